/*
 * Covers the two rare ends of the watch: recording the command that broke the per-frame limit, and
 * wording why the chapter is stuck.
 */
#include "tools/storyctl/PlayWatch.h"

#include <fmt/format.h>

namespace storyctl {

bool PlayWatch::NoteLoop(const std::string& block, int index, const std::string& type) {
    // Nothing resets this flag, so the watch stays stuck even after NoteLine or NoteFrame clears
    // the counters.
    _looping = true;
    _lastCommand = fmt::format("{}:{} {}", block, index, type);
    return false;
}

std::string PlayWatch::Verdict() const {
    if (_looping) {
        return fmt::format(
            "blocks call each other without waiting for anything ({} commands in one frame, the "
            "last {})",
            _commandsPerFrameLimit, _lastCommand);
    }
    // Frames are a thirtieth of a second of game time.
    return fmt::format(
        "the chapter waits on something that never comes (nothing said or offered for {} frames, "
        "{} seconds of game time)",
        _silentFrameLimit, _silentFrameLimit / 30);
}

}  // namespace storyctl
