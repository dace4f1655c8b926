#include "engine/core/Verify.h"

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {

void VerifyFailed(const char* condition, std::string_view message, const char* file, int line) {
    std::string text =
        fmt::format("VERIFY({}) failed at {}:{}: {}", condition, file, line, message);
    // The log may be what is broken, so stderr comes first and is flushed.
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    Log::Error(text);
    std::abort();
}

}  // namespace engine
