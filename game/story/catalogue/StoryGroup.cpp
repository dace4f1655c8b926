/*
 * Translates menu groups to their names and back through one table. The enum value is the table
 * index, so both must keep the same order; an unknown name gives nullopt.
 */
#include "game/story/catalogue/StoryGroup.h"

#include <array>

namespace talebound {

namespace {
constexpr std::array<std::string_view, 5> Names{"Ongoing", "Fantasy", "Spicy", "BonusChapters",
                                                "Completed"};
}

std::string_view StoryGroupName(StoryGroup group) {
    return Names.at(static_cast<size_t>(group));
}

std::optional<StoryGroup> StoryGroupFromName(std::string_view name) {
    for (size_t i = 0; i < Names.size(); ++i) {
        if (Names[i] == name) {
            return static_cast<StoryGroup>(i);
        }
    }
    return std::nullopt;
}

}  // namespace talebound
