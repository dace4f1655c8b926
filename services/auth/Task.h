#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/auth/Failure.h"

namespace services {

class Worker;

enum class TaskStatus { Running, RanToCompletion, Canceled, Faulted };

// Nothing, for tasks that only succeed or fail.
struct Unit {};

// The outcome of an asynchronous request of a cloud service. It completes once, on the service's
// own thread: cancelled, faulted with a failure, or with a result. Completion is published with
// release ordering, so a reader that sees IsCompleted() also sees the result.
template <typename T>
class Task {
public:
    using Continuation = std::function<void(const Task<T>&)>;

    Task() = default;

    bool Valid() const { return static_cast<bool>(_state); }
    TaskStatus Status() const { return _state->status.load(std::memory_order_acquire); }
    bool IsCompleted() const { return Status() != TaskStatus::Running; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    // Only after completion.
    const T& Result() const { return *_state->result; }
    const Failure& Exception() const { return *_state->failure; }

    // Runs `next` once the task completes, on the service's thread; at once on the caller's thread
    // when the task has already completed.
    void ContinueWith(Continuation next) const {
        {
            std::lock_guard lock(_state->mutex);
            if (!IsCompleted()) {
                _state->continuations.push_back(std::move(next));
                return;
            }
        }
        next(*this);
    }

private:
    template <typename>
    friend class TaskSource;
    struct State {
        std::atomic<TaskStatus> status{TaskStatus::Running};
        std::optional<T> result;
        std::optional<Failure> failure;
        std::mutex mutex;
        std::vector<Continuation> continuations;
    };
    explicit Task(std::shared_ptr<State> state) : _state(std::move(state)) {}
    std::shared_ptr<State> _state;
};

// The producing side of a Task: the service completes it exactly once.
template <typename T>
class TaskSource {
public:
    TaskSource() : _state(std::make_shared<typename Task<T>::State>()) {}

    Task<T> GetTask() const { return Task<T>(_state); }

    void SetResult(T value) {
        _state->result.emplace(std::move(value));
        Complete(TaskStatus::RanToCompletion);
    }
    void SetException(Failure failure) {
        _state->failure.emplace(std::move(failure));
        Complete(TaskStatus::Faulted);
    }
    void SetCanceled() { Complete(TaskStatus::Canceled); }

private:
    void Complete(TaskStatus status) {
        std::vector<typename Task<T>::Continuation> continuations;
        {
            std::lock_guard lock(_state->mutex);
            _state->status.store(status, std::memory_order_release);
            continuations.swap(_state->continuations);
        }
        Task<T> task(_state);
        for (auto& next : continuations) {
            next(task);
        }
    }
    std::shared_ptr<typename Task<T>::State> _state;
};

}  // namespace services
