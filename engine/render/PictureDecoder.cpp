/*
 * Runs picture jobs on detached threads and hands the results back to one owning thread through a
 * state guarded by a mutex. Post queues a job, a worker runs it with the mutex released, and its
 * result waits in `done` for Collect. Collect also judges the time: it stamps the start of running
 * jobs, gives up the overdue ones and starts replacement threads. A budget therefore takes effect
 * only while Collect is being called.
 */
#include "engine/render/PictureDecoder.h"

#include <SDL.h>
#include <fmt/format.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace engine {

// Shared with the threads, which may outlive the decoder.
struct PictureDecoder::State {
    struct Job {
        std::string key;
        Work work;
    };
    // What one thread is doing.
    struct Slot {
        bool busy = false;
        bool abandoned = false;
        std::string key;
        Clock::time_point started;
    };
    std::mutex mutex;
    std::condition_variable wake;      // jobs or stop, for the threads
    std::condition_variable finished;  // results, and threads going idle, for the main thread
    std::deque<Job> jobs;
    std::vector<Done> done;
    std::vector<std::shared_ptr<Slot>> slots;
    std::size_t abandonedRunning = 0;
    bool stop = false;
};

PictureDecoder::PictureDecoder(Options options)
    : _options(std::move(options)), _state(std::make_shared<State>()) {
    // At least one thread is started, even for a count of zero or less, or posted jobs would wait
    // for ever.
    for (int i = 0; i < std::max(1, _options.threads); ++i)
        StartThread();
}

PictureDecoder::~PictureDecoder() {
    std::unique_lock lock(_state->mutex);
    // Set under the mutex, so a job that finishes later frees its own surface instead of adding it
    // to `done`.
    _state->stop = true;
    _state->jobs.clear();
    _state->wake.notify_all();
    auto busy = [this] {
        for (auto& slot : _state->slots) {
            if (slot->busy && !slot->abandoned)
                return true;
        }
        return false;
    };
    // Waiting releases the mutex, which the workers need in order to report that they are idle.
    _state->finished.wait_for(lock, _options.budget, [&] { return !busy(); });
    for (Done& d : _state->done) {
        if (d.surface != nullptr)
            SDL_FreeSurface(d.surface);
    }
    _state->done.clear();
}

void PictureDecoder::StartThread() {
    auto slot = std::make_shared<State::Slot>();
    _state->slots.push_back(slot);
    // The thread holds the state and its slot by shared pointer and does not capture `this`, so
    // both last until it ends, even after Collect has erased the slot.
    std::thread([state = _state, slot] {
        std::unique_lock lock(state->mutex);
        while (true) {
            state->wake.wait(lock, [&] { return state->stop || !state->jobs.empty(); });
            // Tested before the queue is read, because a stop also wakes the thread with no job to
            // take.
            if (state->stop)
                break;
            State::Job job = std::move(state->jobs.front());
            state->jobs.pop_front();
            slot->busy = true;
            slot->key = job.key;
            // The start is stamped by the main thread's clock when it next looks (see Collect),
            // so that a test's clock decides when the budget is spent.
            slot->started = Clock::time_point::min();
            lock.unlock();
            std::string error;
            SDL_Surface* surface = job.work(error);
            lock.lock();
            slot->busy = false;
            if (slot->abandoned || state->stop) {
                // Given up already: nobody waits for this picture any more.
                if (surface != nullptr)
                    SDL_FreeSurface(surface);
                if (slot->abandoned)
                    --state->abandonedRunning;
                state->finished.notify_all();
                break;
            }
            // Reached only by a job that was not given up, so a job is reported once: by its
            // worker or by Collect.
            state->done.push_back({std::move(job.key), surface, std::move(error)});
            state->finished.notify_all();
        }
        lock.unlock();
        // SDL keeps a thread's error text in storage it frees by itself only for its own threads.
        SDL_TLSCleanup();
    }).detach();
}

void PictureDecoder::Post(std::string key, Work work) {
    std::lock_guard lock(_state->mutex);
    _state->jobs.push_back({std::move(key), std::move(work)});
    ++_pending;
    _state->wake.notify_one();
}

std::vector<PictureDecoder::Done> PictureDecoder::Collect() {
    std::vector<Done> out;
    int replace = 0;
    {
        std::lock_guard lock(_state->mutex);
        auto now = _options.now();
        for (auto it = _state->slots.begin(); it != _state->slots.end();) {
            State::Slot& slot = **it;
            if (slot.busy && slot.started == Clock::time_point::min())
                slot.started = now;
            // The budget counts from the Collect that first saw the job running. With 2000 ms and
            // a stamp at 100 ms, the job is given up by the first Collect after 2100 ms.
            if (slot.busy && now - slot.started > _options.budget) {
                slot.abandoned = true;
                ++_state->abandonedRunning;
                _state->done.push_back(
                    {slot.key, nullptr,
                     fmt::format("took longer than {} ms to decode and was given up; simplify "
                                 "the picture",
                                 _options.budget.count())});
                it = _state->slots.erase(it);
                ++replace;
            } else {
                ++it;
            }
        }
        out.swap(_state->done);
    }
    // Done after the mutex is released, since a new thread begins by locking it.
    for (int i = 0; i < replace; ++i)
        StartThread();
    _pending -= std::min(_pending, out.size());
    return out;
}

bool PictureDecoder::WaitForAny(Clock::time_point deadline) {
    std::unique_lock lock(_state->mutex);
    // A job over its budget does not end this wait, as only Collect gives jobs up. The deadline is
    // compared with the real steady clock, not with the `now` option.
    return _state->finished.wait_until(lock, deadline, [&] { return !_state->done.empty(); });
}

std::size_t PictureDecoder::AbandonedThreads() const {
    std::lock_guard lock(_state->mutex);
    return _state->abandonedRunning;
}

}  // namespace engine
