#pragma once

#include <string_view>

namespace engine {

// Prints where and why a programmer error was found, then aborts. Used through TB_VERIFY.
[[noreturn]] void VerifyFailed(const char* condition, std::string_view message, const char* file,
                               int line);

}  // namespace engine

// Checks an invariant in every build type (asserts vanish in release builds): when the condition
// is false, prints the condition, the message and the place to stderr and the log, and aborts.
// The message is evaluated only on failure.
#define TB_VERIFY(condition, message)                                          \
    do {                                                                       \
        if (!(condition)) [[unlikely]]                                         \
            ::engine::VerifyFailed(#condition, (message), __FILE__, __LINE__); \
    } while (false)
