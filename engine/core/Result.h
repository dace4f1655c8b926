#pragma once

#include <string>
#include <utility>
#include <variant>

namespace engine {

// An error that crosses a layer boundary: a message a person can act on.
struct Error {
    std::string message;
};

// A value or an error of type E; the standard library here has no std::expected.
template <typename T, typename E>
class [[nodiscard]] Expected {
public:
    Expected(T value) : _state(std::in_place_index<0>, std::move(value)) {}
    Expected(E error) : _state(std::in_place_index<1>, std::move(error)) {}

    bool Ok() const { return _state.index() == 0; }
    explicit operator bool() const { return Ok(); }

    T& Value() & { return std::get<0>(_state); }
    const T& Value() const& { return std::get<0>(_state); }
    T&& Value() && { return std::get<0>(std::move(_state)); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() { return Value(); }

    const E& Error() const { return std::get<1>(_state); }
    const E& GetError() const { return std::get<1>(_state); }
    // The error's text, for errors that carry one.
    const std::string& Message() const requires requires(const E& e) { e.message; }
    { return GetError().message; }

private:
    std::variant<T, E> _state;
};

// A value or an engine error.
template <typename T>
using Result = Expected<T, Error>;

// Success or an error, for operations that return nothing.
class [[nodiscard]] Status {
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
