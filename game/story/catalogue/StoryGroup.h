#pragma once

#include <optional>
#include <string_view>

namespace Game {

// The main menu's groups of stories. Completed tells a finished story from one still in writing.
enum class StoryGroup { Ongoing = 0, Fantasy = 1, Spicy = 2, BonusChapters = 3, Completed = 4 };

}  // namespace Game

namespace talebound {

using Game::StoryGroup;

// "Ongoing", "Fantasy", "Spicy", "BonusChapters", "Completed".
std::string_view StoryGroupName(StoryGroup group);
std::optional<StoryGroup> StoryGroupFromName(std::string_view name);

}  // namespace talebound
