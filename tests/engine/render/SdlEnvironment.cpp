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

// Up to GCC 13 the sanitizer runtime's __tls_get_addr hook can take a dynamic TLS block (the GL
// driver's threads make many) for an old glibc layout and hand the leak checker a nonsense range:
// the checker then crashes at exit, whatever the tests did, depending only on where malloc put the
// block. Without the hook, dynamic TLS is still scanned through glibc's own bookkeeping.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer's hook has this name
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
