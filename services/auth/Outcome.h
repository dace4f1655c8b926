#pragma once

#include <utility>
#include <variant>

#include "services/auth/Failure.h"

namespace services {

// A value, or the failure of the service that was asked for it.
template <typename T>
class Outcome {
public:
    Outcome(T value) : _state(std::in_place_index<0>, std::move(value)) {}
    Outcome(Failure failure) : _state(std::in_place_index<1>, std::move(failure)) {}

    bool Ok() const { return _state.index() == 0; }
    T& Value() { return std::get<0>(_state); }
    const T& Value() const { return std::get<0>(_state); }
    const Failure& Error() const { return std::get<1>(_state); }
    // The service's error number, or 0 when it gave none.
    int Code() const { return Ok() ? 0 : Error().errorCode.value_or(0); }

private:
    std::variant<T, Failure> _state;
};

}  // namespace services
