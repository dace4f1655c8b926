#pragma once

#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace engine::ui {

// The system clipboard through SDL when a video subsystem runs; otherwise a clipboard of the
// process, so that copy and paste still work headless.
class Clipboard {
public:
    static std::string Get();
    static void Set(std::string_view text);
};

// Opens an http or https address in the desktop's browser (xdg-open), started directly with the
// address as its one argument, never through a shell. Anything else is refused.
Status OpenUrl(std::string_view url);
// True for addresses OpenUrl accepts: http(s), a host, no white space or control characters.
bool IsWebAddress(std::string_view url);
// The program OpenUrl starts (default "xdg-open"); tests point it at a recorder.
void SetUrlOpener(std::string program);

}  // namespace engine::ui
