#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace Nivrel::Analytics {

// The stored play-time record. Two records are the same (0) when their total time and last
// reported minute are; the other fields do not take part.
struct AnalitycData {
    std::int64_t FirstRunDate = 0;  // UTC ticks of the first Begin; 0 until then
    double TotalTimeStorage = 0;    // seconds of play as of the last session end
    std::int32_t LastReportedMinutes = 0;
    std::int32_t SessionsNum = 0;
    std::int64_t LastSessionTime = 0;  // UTC ticks of the last session end; 0 until then

    int CompareTo(const AnalitycData& other) const {
        return TotalTimeStorage == other.TotalTimeStorage &&
                       LastReportedMinutes == other.LastReportedMinutes
                   ? 0
                   : 1;
    }
};

// Absent or mistyped fields read as 0, so a damaged record never stops the game.
inline void to_json(nlohmann::ordered_json& j, const AnalitycData& d) {
    j = nlohmann::ordered_json{{"FirstRunDate", d.FirstRunDate},
                               {"TotalTimeStorage", d.TotalTimeStorage},
                               {"LastReportedMinutes", d.LastReportedMinutes},
                               {"SessionsNum", d.SessionsNum},
                               {"LastSessionTime", d.LastSessionTime}};
}

template <typename T>
T FieldOr(const nlohmann::ordered_json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_number()) {
        return T{};
    }
    return it->get<T>();
}

inline void from_json(const nlohmann::ordered_json& j, AnalitycData& d) {
    d.FirstRunDate = FieldOr<std::int64_t>(j, "FirstRunDate");
    d.TotalTimeStorage = FieldOr<double>(j, "TotalTimeStorage");
    d.LastReportedMinutes = FieldOr<std::int32_t>(j, "LastReportedMinutes");
    d.SessionsNum = FieldOr<std::int32_t>(j, "SessionsNum");
    d.LastSessionTime = FieldOr<std::int64_t>(j, "LastSessionTime");
}

}  // namespace Nivrel::Analytics
