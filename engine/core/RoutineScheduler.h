#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

// Runs routines: each started routine is resumed once per frame when what it waits for is over.
// Nested routines run through this loop, never by recursion, so a long chain of children that end
// at once cannot grow the stack.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Takes the routine and runs it at once up to its first wait. The host's death stops it.
    RoutineHandle Start(Routine routine, std::shared_ptr<ObjectLife> host);
    // Ends the routine now, running the destructors of its frames; a routine that is executing
    // ends when it next suspends. Unknown or finished handles are ignored.
    void Stop(RoutineHandle handle);
    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const { return _routines.size(); }

    // Sets the frame and clocks that waits started from now on measure from.
    void SetNow(std::uint64_t frame, Micros gameTime, Micros realTime);
    // The frame and clocks set by the last SetNow or Step.
    std::uint64_t Frame() const { return _frame; }
    Micros GameTime() const { return _gameTime; }
    Micros RealTime() const { return _realTime; }
    // One pass of the frame: resumes every routine whose wait is over.
    void Step(std::uint64_t frame, Micros gameTime, Micros realTime);
    void StopAll();

private:
    struct Running {
        Routine::Handle root;
        std::shared_ptr<ObjectLife> host;
        bool executing = false;
        bool stopRequested = false;
    };
    bool WaitIsOver(const RoutineWait& wait) const;
    // Runs a routine until it suspends on a wait that is not over; false once it has finished.
    bool Drive(Running& running);
    void Destroy(std::uint64_t id);

    std::unordered_map<std::uint64_t, Running> _routines;
    std::vector<std::uint64_t> _order;
    std::uint64_t _nextId = 1;
    std::uint64_t _frame = 0;
    Micros _gameTime = 0;
    Micros _realTime = 0;
};

}  // namespace engine
