#pragma once

#include <utility>

#include "engine/flow/Command.h"

namespace engine::flow {

// Base of If, ElseIf, Else and End: the loader links each to the next branch of its structure
// and to its End, so that executing one is a jump and never a search.
class ConditionalCommand : public Command {
public:
    void SetBranches(int nextBranch, int end) {
        _nextBranch = nextBranch;
        _end = end;
    }
    int NextBranch() const { return _nextBranch; }
    int EndIndex() const { return _end; }

protected:
    // Goes into the branch after this command, or on to the next branch, which then tests its
    // own condition.
    void Branch(bool taken);
    // After a taken branch: to the command after End.
    void SkipToEnd() { Continue(_end + 1); }
    // True when the block came here from a skipped branch above, not by running through one.
    bool TakeEnteredFromSkip() { return std::exchange(_enteredFromSkip, false); }

private:
    int _nextBranch = 0;
    int _end = 0;
    bool _enteredFromSkip = false;
};

}  // namespace engine::flow
