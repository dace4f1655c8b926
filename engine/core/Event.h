#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// Keeps a handler subscribed while it lives; destroying or resetting it unsubscribes.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> unsubscribe)
        : _unsubscribe(std::move(unsubscribe)) {}
    Subscription(Subscription&& other) noexcept
        : _unsubscribe(std::exchange(other._unsubscribe, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _unsubscribe = std::exchange(other._unsubscribe, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (auto f = std::exchange(_unsubscribe, {})) {
            f();
        }
    }
    bool Active() const { return static_cast<bool>(_unsubscribe); }

private:
    std::function<void()> _unsubscribe;
};

// A multicast callback list. Handlers run in subscription order; a handler may subscribe or
// unsubscribe others (or itself) while the event is raised: removed handlers are skipped, added
// ones wait for the next raise. The event may die before its subscriptions.
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : _list(std::make_shared<List>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Subscription Subscribe(Handler handler) {
        int id = AddForever(std::move(handler));
        std::weak_ptr<List> weak = _list;
        return Subscription([weak, id] {
            if (auto list = weak.lock()) {
                list->Remove(id);
            }
        });
    }

    // For handlers whose owner lives as long as the event; returns an id for Remove.
    int AddForever(Handler handler) {
        int id = ++_list->nextId;
        _list->entries.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }
    void Remove(int id) { _list->Remove(id); }

    void operator()(Args... args) const { Raise(args...); }
    void Raise(Args... args) const {
        auto snapshot = _list->entries;
        for (auto& entry : snapshot) {
            if (_list->Contains(entry.id)) {
                (*entry.handler)(args...);
            }
        }
    }

    bool HasSubscribers() const { return !_list->entries.empty(); }
    size_t Count() const { return _list->entries.size(); }
    void Clear() { _list->entries.clear(); }

private:
    struct Entry {
        int id;
        std::shared_ptr<Handler> handler;
    };
    struct List {
        std::vector<Entry> entries;
        int nextId = 0;
        void Remove(int id) {
            std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
        }
        bool Contains(int id) const {
            return std::any_of(entries.begin(), entries.end(),
                               [id](const Entry& e) { return e.id == id; });
        }
    };
    std::shared_ptr<List> _list;
};

}  // namespace engine
