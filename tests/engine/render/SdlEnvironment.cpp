#include <SDL.h>

#include <gtest/gtest.h>

namespace {

// SDL keeps per-thread state (its error text) until SDL_Quit; the game calls it at exit, and so
// does this test program once every test has run.
class SdlEnvironment : public ::testing::Environment {
public:
    void TearDown() override { SDL_Quit(); }
};

[[maybe_unused]] ::testing::Environment* const Registered = ::testing::AddGlobalTestEnvironment(new SdlEnvironment);

}  // namespace
