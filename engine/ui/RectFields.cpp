/*
 * Copies a prefab's rect object onto a RectTransform in a fixed order, whatever the order in the
 * JSON: stretch, then anchors, pivot, position, size and scale, and offsets last. Errors do not
 * stop the work; the first message is kept and valid fields are still applied, so the transform
 * may be partly changed when error is set.
 */
#include "engine/ui/RectFields.h"

#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/json/JsonValue.h"

namespace engine::ui {

void ApplyRectFields(const nlohmann::json& j, RectTransform& r, const std::string& where,
                     std::string& error) {
    auto fail = [&](const std::string& field, const std::string& msg) {
        if (error.empty())
            error = fmt::format("{}: rect.{}: {}", where, field, msg);
    };
    if (!j.is_object()) {
        fail("", fmt::format("expected an object, found {}", json::Describe(j)));
        return;
    }
    // A new field must be listed here as well as read below, or it is reported as unknown.
    static const std::set<std::string> keys = {"anchorMin",        "anchorMax", "pivot",
                                               "anchoredPosition", "sizeDelta", "scale",
                                               "offsetMin",        "offsetMax", "stretch"};
    for (const auto& [key, value] : j.items()) {
        if (!keys.contains(key))
            fail(key, "unknown field");
    }
    // Stretch goes first so that explicit anchors or sizes in the same object override what it
    // sets.
    if (auto it = j.find("stretch"); it != j.end()) {
        if (!it->is_boolean())
            fail("stretch", fmt::format("expected true or false, found {}", json::Describe(*it)));
        else if (it->get<bool>())
            r.Stretch();
    }
    auto vec = [&](const char* key, Vec2& out) {
        if (auto it = j.find(key); it != j.end()) {
            if (auto v = json::NumberList(*it, 2, 2))
                out = {(*v)[0], (*v)[1]};
            else
                fail(key, fmt::format("expected [x, y], found {}", json::Describe(*it)));
        }
    };
    vec("anchorMin", r.anchorMin);
    vec("anchorMax", r.anchorMax);
    vec("pivot", r.pivot);
    vec("anchoredPosition", r.anchoredPosition);
    vec("sizeDelta", r.sizeDelta);
    if (auto it = j.find("scale"); it != j.end()) {
        // Two numbers leave z at 1, so [2, 3] gives a scale of (2, 3, 1).
        if (auto v = json::NumberList(*it, 2, 3))
            r.localScale = {(*v)[0], (*v)[1], v->size() == 3 ? (*v)[2] : 1.0f};
        else
            fail("scale",
                 fmt::format("expected [x, y] or [x, y, z], found {}", json::Describe(*it)));
    }
    // Both corners are set together, so the one that is absent or malformed keeps the value the
    // fields above gave it.
    if (j.contains("offsetMin") || j.contains("offsetMax")) {
        Vec2 min = r.OffsetMin(), max = r.OffsetMax();
        vec("offsetMin", min);
        vec("offsetMax", max);
        r.SetOffsets(min, max);
    }
}

}  // namespace engine::ui
