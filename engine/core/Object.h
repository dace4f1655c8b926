#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object;

// Shared between an object and every handle to it; the object clears it when it dies.
struct ObjectLife {
    Object* object = nullptr;
};

// Base of nodes and components: an identity and a life that weak handles can watch.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::uint64_t InstanceId() const { return _id; }
    const std::shared_ptr<ObjectLife>& Life() const { return _life; }
    virtual std::string DebugDescription() const;

private:
    std::shared_ptr<ObjectLife> _life;
    std::uint64_t _id;
};

// A weak reference that reads as empty once its object has been destroyed, so "if X exists" is a
// handle check and never a dangling pointer.
template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) : _life(object ? object->Life() : nullptr), _ptr(object) {}
    Handle(T& object) : Handle(&object) {}
    template <typename U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other) : Handle(other.Get()) {}

    T* Get() const { return _life && _life->object ? _ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool Alive() const { return Get() != nullptr; }
    void Reset() {
        _life.reset();
        _ptr = nullptr;
    }

    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    std::shared_ptr<ObjectLife> _life;
    T* _ptr = nullptr;
};

}  // namespace engine
