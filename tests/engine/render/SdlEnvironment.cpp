#include <SDL.h>

#include <gtest/gtest.h>

namespace {

// SDL keeps per-thread state (its error text) until SDL_Quit; the game calls it at exit, and so
// does this test program once every test has run.
class SdlEnvironment : public ::testing::Environment {
public:
    void TearDown() override { SDL_Quit(); }
};

[[maybe_unused]] ::testing::Environment* const Registered =
    ::testing::AddGlobalTestEnvironment(new SdlEnvironment);

}  // namespace

// SDL's X11 video opens D-Bus, which keeps a buffer until the process ends; not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
