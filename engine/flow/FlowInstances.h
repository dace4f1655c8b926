#pragma once

#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace engine::flow {

class Flowchart;
class MenuDialog;
class SayDialog;
class Stage;

// The flowcharts, dialogs and stages alive in one engine, and the dialogs chapters speak through.
// Each of those components joins its engine's list when it wakes and leaves it when it dies, so
// two engines in one process never see each other's. One per engine.
class FlowInstances {
public:
    // The engine's lists, made on first use.
    static FlowInstances& For(Engine& engine);

    // Live flowcharts, oldest first.
    const std::vector<Flowchart*>& Flowcharts() const { return _flowcharts; }
    // The newest live flowchart of that name whose node is not being destroyed.
    Flowchart* FindFlowchart(std::string_view name) const;

    // Say dialogs, oldest first, and the one said lines go to.
    const std::vector<SayDialog*>& SayDialogs() const { return _sayDialogs; }
    SayDialog* ActiveSayDialog() const { return _activeSay; }
    void SetActiveSayDialog(SayDialog* dialog) { _activeSay = dialog; }
    // The active say dialog, or else the oldest one, which becomes active; nullptr when none.
    SayDialog* GetSayDialog();
    // Forgets every say dialog until each wakes again.
    void ClearSayDialogs();

    const std::vector<MenuDialog*>& MenuDialogs() const { return _menuDialogs; }
    MenuDialog* ActiveMenuDialog() const { return _activeMenu; }
    void SetActiveMenuDialog(MenuDialog* dialog) { _activeMenu = dialog; }

    const std::vector<Stage*>& Stages() const { return _stages; }
    // The oldest stage, where portraits go; nullptr when none.
    Stage* ActiveStage() const { return _stages.empty() ? nullptr : _stages.front(); }

    // For the components themselves.
    void Add(Flowchart& flowchart);
    void Remove(const Flowchart& flowchart);
    void Add(SayDialog& dialog);
    void Remove(const SayDialog& dialog);
    void Add(MenuDialog& dialog);
    void Remove(const MenuDialog& dialog);
    void Add(Stage& stage);
    void Remove(const Stage& stage);

private:
    std::vector<Flowchart*> _flowcharts;
    std::vector<SayDialog*> _sayDialogs;
    std::vector<MenuDialog*> _menuDialogs;
    std::vector<Stage*> _stages;
    SayDialog* _activeSay = nullptr;
    MenuDialog* _activeMenu = nullptr;
};

}  // namespace engine::flow
