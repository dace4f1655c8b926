#pragma once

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
    // Goes into the branch after this command, or skips to the next branch.
    void Branch(bool taken) { Continue(taken ? CommandIndex() + 1 : _nextBranch); }
    // After a taken branch: to the command after End.
    void SkipToEnd() { Continue(_end + 1); }

private:
    int _nextBranch = 0;
    int _end = 0;
};

}  // namespace engine::flow
