#include "engine/ui/RectFields.h"

#include <set>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/ui/PrefabJson.h"

namespace engine::ui {

void ApplyRectFields(const nlohmann::json& j, RectTransform& r, const std::string& where,
                     std::string& error) {
    auto fail = [&](const std::string& field, const std::string& msg) {
        if (error.empty())
            error = fmt::format("{}: rect.{}: {}", where, field, msg);
    };
    if (!j.is_object()) {
        fail("", "expected an object, found " + DescribeJson(j));
        return;
    }
    static const std::set<std::string> keys = {"anchorMin",        "anchorMax", "pivot",
                                               "anchoredPosition", "sizeDelta", "scale",
                                               "offsetMin",        "offsetMax", "stretch"};
    for (const auto& [key, value] : j.items()) {
        if (!keys.contains(key))
            fail(key, "unknown field");
    }
    if (auto it = j.find("stretch"); it != j.end()) {
        if (!it->is_boolean())
            fail("stretch", "expected true or false, found " + DescribeJson(*it));
        else if (it->get<bool>())
            r.Stretch();
    }
    auto vec = [&](const char* key, Vec2& out) {
        if (auto it = j.find(key); it != j.end()) {
            std::vector<float> v;
            if (ReadNumbers(*it, 2, 2, v))
                out = {v[0], v[1]};
            else
                fail(key, "expected [x, y], found " + DescribeJson(*it));
        }
    };
    vec("anchorMin", r.anchorMin);
    vec("anchorMax", r.anchorMax);
    vec("pivot", r.pivot);
    vec("anchoredPosition", r.anchoredPosition);
    vec("sizeDelta", r.sizeDelta);
    if (auto it = j.find("scale"); it != j.end()) {
        std::vector<float> v;
        if (ReadNumbers(*it, 2, 3, v))
            r.localScale = {v[0], v[1], v.size() == 3 ? v[2] : 1.0f};
        else
            fail("scale", "expected [x, y] or [x, y, z], found " + DescribeJson(*it));
    }
    if (j.contains("offsetMin") || j.contains("offsetMax")) {
        Vec2 min = r.OffsetMin(), max = r.OffsetMax();
        vec("offsetMin", min);
        vec("offsetMax", max);
        r.SetOffsets(min, max);
    }
}

}  // namespace engine::ui
