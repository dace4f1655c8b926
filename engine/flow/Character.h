#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"

namespace engine::flow {

// Where a character stands on the stage now. The stage writes it; a derived stage or the portrait
// object reads it to draw.
struct PortraitState {
    bool onScreen = false;
    // The node that holds the character's portrait; made by the stage's CreatePortraitObject.
    Handle<Node> holder;
    // The node the current portrait is drawn on, when a presenter draws it itself.
    Handle<Node> portraitImage;
    std::string portrait;
    std::string position;
    Vec2 anchoredPosition{0, 0};
    float alpha = 0;
};

// A speaking character of a chapter: the name shown in the say dialog, its colour, and its
// named portraits (image addresses under the content root).
struct Character {
    std::string id;
    std::string nameText;
    Color nameColor = Color::White();
    std::vector<std::pair<std::string, std::string>> portraits;
    PortraitState state;

    // The image address of a portrait by name; empty when the character has no such portrait.
    std::string PortraitImage(const std::string& name) const {
        for (const auto& [portraitName, image] : portraits) {
            if (portraitName == name) {
                return image;
            }
        }
        return {};
    }
    bool HasPortrait(const std::string& name) const {
        for (const auto& entry : portraits) {
            if (entry.first == name) {
                return true;
            }
        }
        return false;
    }
};

}  // namespace engine::flow
