#pragma once

#include <string>

#include "engine/flow/Command.h"

namespace talebound {

// Opens a chapter's set-up: waits until the story controller has restored the save point and
// applied the carried variables.
class WaitForLoadedCommand : public engine::flow::Command {
public:
    void OnEnter() override;
    std::string GetSummary() const override { return "Завершение инициализации истории"; }
};

// Closes a chapter's set-up: a chapter restored from a save point stops its starting block here,
// since the runtime resumes it at the save point by itself.
class StoryLoadedCommand : public engine::flow::Command {
public:
    void OnEnter() override;
    std::string GetSummary() const override { return "Завершение инициализации истории"; }
};

// Shows the end screen; the chapter ends when the screen closes.
class CompleteScreenCommand : public engine::flow::Command {
public:
    void OnEnter() override;
    std::string GetSummary() const override { return "Завершение истории"; }
};

}  // namespace talebound
