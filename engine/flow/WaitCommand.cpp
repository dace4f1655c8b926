/*
 * Waits for a duration in game or real time, then calls Continue. OnEnter either hands the wait to
 * a routine that ends in Continue or, with nothing to wait for, calls it directly.
 */
#include "engine/flow/WaitCommand.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/flow/Block.h"
#include "engine/flow/FieldReader.h"
#include "engine/flow/Flowchart.h"

namespace engine::flow {

void WaitCommand::Load(FieldReader& fields) {
    _duration = fields.FloatOp("duration", 1.0f);
    _realtime = fields.Bool("realtime", false);
}

Routine WaitCommand::Wait(double seconds, bool realtime) {
    if (realtime) {
        co_await WaitForSecondsRealtime(seconds);
    } else {
        co_await WaitForSeconds(seconds);
    }
    Continue();
}

void WaitCommand::OnEnter() {
    // Read once on entry, so a later change of the bound variable does not alter a wait under way.
    double seconds = _duration.Get();
    if (seconds <= 0 || !StartRoutine(Wait(seconds, _realtime))) {
        Continue();
    }
}

std::string WaitCommand::GetSummary() const {
    return fmt::format("{} s{}", _duration.Description(), _realtime ? " (real time)" : "");
}

bool WaitCommand::HasReference(const Variable& variable) const {
    return _duration.BoundVariable() == &variable;
}

}  // namespace engine::flow
