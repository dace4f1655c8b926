/*
 * Turns a message into one timestamped line for the engine's log, holding back exact repeats. The
 * public methods differ only in the level they pass to Write, which consults one process-wide
 * filter under its mutex and then formats and writes outside the lock.
 */
#include "cloud/CloudLog.h"

#include <engine/core/Log.h>

#include <cstdio>
#include <ctime>
#include <list>
#include <mutex>
#include <unordered_map>

namespace cloud {
namespace {

struct Tracked {
    std::chrono::steady_clock::time_point shownAt;
    std::size_t leftOut = 0;
    // Points at this line's own node in `ages`; splicing moves the node without invalidating it.
    std::list<std::string>::iterator age;
};

// Lines seen lately, newest at the front of `ages`, so the oldest is dropped in constant time.
struct RepeatFilter {
    std::mutex mutex;
    std::unordered_map<std::string, Tracked> lines;
    std::list<std::string> ages;
};

RepeatFilter& Filter() {
    static RepeatFilter filter;
    return filter;
}

void Write(engine::LogLevel level, std::string_view text) {
    auto now = std::chrono::steady_clock::now();
    // The key leaves out the level, so the same text logged as Info and as Error shares one entry.
    std::string key(text);
    std::size_t leftOut = 0;
    {
        auto& f = Filter();
        std::lock_guard lock(f.mutex);
        auto it = f.lines.find(key);
        if (it != f.lines.end()) {
            f.ages.splice(f.ages.begin(), f.ages, it->second.age);
            // A held-back repeat leaves shownAt alone, so a constantly repeating line still
            // appears once per window: written at 0 s, repeated at 3 s and 9 s, it is written at
            // 12 s with "(and 2 more like it, not shown)".
            if (now - it->second.shownAt < CloudLog::kRepeatWindow) {
                ++it->second.leftOut;
                return;
            }
            leftOut = it->second.leftOut;
            it->second = {now, 0, f.ages.begin()};
        } else {
            if (f.lines.size() >= CloudLog::kMaxTracked) {
                // Erase before pop_back, because the key is read from the list node. The dropped
                // line's leftOut count goes with it.
                f.lines.erase(f.ages.back());
                f.ages.pop_back();
            }
            f.ages.push_front(key);
            f.lines.emplace(key, Tracked{now, 0, f.ages.begin()});
        }
    }
    // The time leads the line, before the level's tag, so that logs sort and merge by it.
    std::string line = CloudLog::Timestamp(std::chrono::system_clock::now());
    line += level == engine::LogLevel::Error     ? " error: "
            : level == engine::LogLevel::Warning ? " warning: "
                                                 : " ";
    // One entry, one line: a multi-line message (libpq's) is joined.
    for (char c : text)
        line += c == '\n' || c == '\r' ? ' ' : c;
    if (leftOut > 0)
        line += " (and " + std::to_string(leftOut) + " more like it, not shown)";
    engine::Log::Write(engine::LogLevel::Info, line);
}

}  // namespace

void CloudLog::Info(std::string_view line) {
    Write(engine::LogLevel::Info, line);
}
void CloudLog::Warning(std::string_view line) {
    Write(engine::LogLevel::Warning, line);
}
void CloudLog::Error(std::string_view line) {
    Write(engine::LogLevel::Error, line);
}

std::string CloudLog::Timestamp(std::chrono::system_clock::time_point at) {
    auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    // Zero-padded to three digits: 1005 ms gives second 1 and ".005Z".
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(millis % 1000));
    return text;
}

}  // namespace cloud
