#pragma once

#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace talebound {

struct GameSceneOptions {
    // Draws the debug buttons of the menu and the story.
    bool showDebug = false;
    // The GameManager prefab, under the content root.
    const char* gameManagerPrefab = "ui/core/GameManager.json";
    // The house adverts' settings file under the content root, and "name=value" overrides of it.
    std::string adsSettings = "config/ads.json";
    std::vector<std::string> adsOverrides;
};

// Registers the game's two scenes: the start scene (0) with the localisation manager, the game
// manager and its screens, the dialogs and the transition; and the story scene (1), the anchor
// under which an opened chapter is built.
void RegisterGameScenes(engine::Engine& engine, const GameSceneOptions& options = {});

// Build indices.
inline constexpr int StartSceneIndex = 0;
inline constexpr int StorySceneIndex = 1;

}  // namespace talebound
