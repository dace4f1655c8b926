/*
 * Runs posted jobs one after another on a thread that the constructor starts, with one mutex
 * guarding both the queue and the stop flag.
 */
#include "services/auth/Worker.h"

namespace services {

Worker::Worker() : _thread([this] { Run(); }) {}

Worker::~Worker() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
}

void Worker::Post(std::function<void()> job) {
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
}

void Worker::Run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            if (_jobs.empty()) {
                return;
            }
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        // Runs without the lock, so a long job does not block Post and a job may itself post
        // another.
        job();
    }
}

}  // namespace services
