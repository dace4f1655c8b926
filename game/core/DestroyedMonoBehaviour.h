#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

namespace talebound {

// A component that lets go of what it holds when it is destroyed: its lists and maps are emptied
// and its references dropped, so that nothing a destroyed screen pointed at is kept alive through
// it. Without reflection, the fields to drop are declared as Dropped<T> members, which register
// with their owner in declaration order; plain numbers and flags are left as they are.
class DestroyedMonoBehaviour : public engine::Component {
public:
    template <typename T>
    class Dropped {
    public:
        template <typename... Init>
        explicit Dropped(DestroyedMonoBehaviour* owner, Init&&... init)
            : value(std::forward<Init>(init)...) {
            owner->_droppers.push_back([this] { DropValue(value); });
        }
        Dropped(const Dropped&) = delete;
        Dropped& operator=(const Dropped&) = delete;

        T& operator*() { return value; }
        const T& operator*() const { return value; }
        T* operator->() { return &value; }
        const T* operator->() const { return &value; }

        T value;
    };

    // How many fields this component drops when destroyed.
    size_t DroppedFieldCount() const { return _droppers.size(); }

protected:
    // Derived classes that override this call it last.
    void OnDestroy() override {
        for (auto& drop : _droppers) {
            drop();
        }
    }

private:
    template <typename T>
    static void DropValue(T& value) {
        if constexpr (requires { value.clear(); }) {
            // Lists, maps and texts: emptied and their memory returned.
            value.clear();
            T().swap(value);
        } else if constexpr (requires { value.reset(); }) {
            // Shared and unique pointers, optionals.
            value.reset();
        } else if constexpr (requires { value.Reset(); }) {
            // Engine handles and subscriptions.
            value.Reset();
        } else if constexpr (std::is_pointer_v<T>) {
            value = nullptr;
        } else if constexpr (std::is_default_constructible_v<T> && std::is_move_assignable_v<T>) {
            value = T();
        }
    }

    std::vector<std::function<void()>> _droppers;
};

}  // namespace talebound
