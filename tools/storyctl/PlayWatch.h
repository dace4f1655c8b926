#pragma once

#include <string>

namespace storyctl {

// Tells a chapter that is stuck from one that is long. Progress is what a player would see: a
// said line, a message, a save point, a menu. A chapter is stuck when nothing of the kind
// happens for `silentFrameLimit` frames (a wait that never ends), or when `commandsPerFrameLimit`
// commands start within one frame (blocks that call each other without ever waiting). A chapter
// of any length that keeps saying things is never stuck.
class PlayWatch {
public:
    // How many frames the player runs before the watch looks again.
    static constexpr int FramesPerRun = 1'000;

    PlayWatch(int commandsPerFrameLimit, int silentFrameLimit)
        : _commandsPerFrameLimit(commandsPerFrameLimit), _silentFrameLimit(silentFrameLimit) {}

    void NoteLine() {
        _silentFrames = 0;
        _commandsThisFrame = 0;
    }
    void NoteFrame() {
        ++_silentFrames;
        _commandsThisFrame = 0;
    }
    // False once the frame has started too many commands; the last one is remembered. Called for
    // every command a play starts: the count is all it does until the limit.
    bool NoteCommand(const std::string& block, int index, const std::string& type) {
        return ++_commandsThisFrame <= _commandsPerFrameLimit || NoteLoop(block, index, type);
    }

    bool Stuck() const { return _looping || _silentFrames >= _silentFrameLimit; }
    // Why the chapter is stuck, for the player's last line.
    std::string Verdict() const;

private:
    bool NoteLoop(const std::string& block, int index, const std::string& type);

    int _commandsPerFrameLimit;
    int _silentFrameLimit;
    int _commandsThisFrame = 0;
    int _silentFrames = 0;
    bool _looping = false;
    std::string _lastCommand;
};

}  // namespace storyctl
