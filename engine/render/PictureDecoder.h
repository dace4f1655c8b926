#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;

namespace engine {

// Decodes pictures on worker threads, each within a time budget. A job still running when its
// budget is spent is given up: it is reported as failed, its thread is left to finish alone (its
// result is then thrown away) and a fresh thread takes its place, so that no picture can hold up
// the others or the game. Post, Collect and WaitForAny are for one (the main) thread.
class PictureDecoder {
public:
    using Clock = std::chrono::steady_clock;
    // Runs on a worker: a surface, or null with a reason in `error`.
    using Work = std::function<SDL_Surface*(std::string& error)>;
    struct Done {
        std::string key;
        SDL_Surface* surface = nullptr;  // owned by the caller once collected
        std::string error;
    };
    struct Options {
        int threads = 2;
        std::chrono::milliseconds budget{2000};
        std::function<Clock::time_point()> now = [] { return Clock::now(); };
    };

    explicit PictureDecoder(Options options);
    // Drops queued jobs and waits up to one budget for running ones; later ones finish alone.
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    void Post(std::string key, Work work);
    // Jobs finished (or given up) since the last call.
    std::vector<Done> Collect();
    // Waits until a job has finished or `deadline` passes; true when one has.
    bool WaitForAny(Clock::time_point deadline);
    // Jobs queued or running that are not yet collected.
    std::size_t Pending() const { return _pending; }
    // Threads still working on a job that was given up (for tests and the log).
    std::size_t AbandonedThreads() const;

private:
    struct State;
    void StartThread();

    Options _options;
    std::shared_ptr<State> _state;
    std::size_t _pending = 0;
};

}  // namespace engine
