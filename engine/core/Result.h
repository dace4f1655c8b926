#pragma once

#include <string>
#include <utility>
#include <variant>

namespace engine {

// An error that crosses a layer boundary: a message a person can act on.
struct Error {
    std::string message;
};

// A value or an error; the standard library here has no std::expected.
template <typename T>
class Result {
public:
    Result(T value) : _state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : _state(std::in_place_index<1>, std::move(error)) {}

    bool Ok() const { return _state.index() == 0; }
    explicit operator bool() const { return Ok(); }

    T& Value() & { return std::get<0>(_state); }
    const T& Value() const& { return std::get<0>(_state); }
    T&& Value() && { return std::get<0>(std::move(_state)); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() { return Value(); }

    const Error& GetError() const { return std::get<1>(_state); }
    const std::string& Message() const { return GetError().message; }

private:
    std::variant<T, Error> _state;
};

// Success or an error, for operations that return nothing.
class Status {
public:
    Status() = default;
    Status(Error error) : _error(std::move(error.message)), _failed(true) {}
    static Status Success() { return {}; }

    bool Ok() const { return !_failed; }
    explicit operator bool() const { return Ok(); }
    const std::string& Message() const { return _error; }

private:
    std::string _error;
    bool _failed = false;
};

}  // namespace engine
