#pragma once

#include "engine/core/Result.h"
#include "services/auth/Failure.h"

namespace services {

// A value, or the failure of the service that was asked for it.
template <typename T>
class Outcome : public engine::Expected<T, Failure> {
public:
    using engine::Expected<T, Failure>::Expected;
    // The service's error number, or 0 when it gave none.
    int Code() const { return this->Ok() ? 0 : this->Error().errorCode.value_or(0); }
};

}  // namespace services
