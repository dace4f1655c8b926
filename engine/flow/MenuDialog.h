#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine::flow {

class Block;
class Flowchart;
class FlowInstances;

// One cached option button of a menu dialog.
struct MenuOption {
    bool active = false;  // shown in the menu now
    std::string text;
    bool interactable = true;
    Block* targetBlock = nullptr;
    std::function<void()> action;
};

// What a menu dialog shows, for whoever draws it.
class MenuDialogView {
public:
    virtual ~MenuDialogView() = default;
    virtual void OnShown(bool visible) { (void)visible; }
    // Called after every change of the options (added, cleared).
    virtual void OnOptionsChanged(const std::vector<MenuOption>& options) { (void)options; }
};

// The logic of the choice menu: a configured number of cached option buttons, filled in order by
// AddOption since the last Clear (an option beyond them is not added), and the chosen option's
// action. The plain action of an option with a target block clears the menu, hides the say dialog
// and executes the block on its flowchart.
class MenuDialog : public Component {
public:
    int optionButtonCount = 6;  // configured: the cached option buttons

    MenuDialog() = default;
    ~MenuDialog() override;

    // Clears every menu dialog of the engine that offers a block of the flowchart, as when it
    // goes away.
    static void ForgetFlowchart(FlowInstances& instances, const Flowchart& flowchart);

    void SetView(MenuDialogView* view) { _view = view; }

    // Adds an option that executes the target block. False when hidden or out of buttons.
    virtual bool AddOption(const std::string& text, bool interactable, bool hideOption,
                           Block* targetBlock);
    // Adds an option with its own click action.
    bool AddOption(const std::string& text, bool interactable, bool hideOption,
                   std::function<void()> action);
    // Options added since the last clear.
    int DisplayedOptionsCount() const { return _count; }
    // Removes every option.
    virtual void Clear();
    // Hides the runtime's active say dialog.
    void HideSayDialog();
    void SetVisible(bool visible);
    bool Visible() const;

    // All cached buttons; those with active set are shown.
    const std::vector<MenuOption>& Options() const { return _options; }
    // Presses the index-th shown option. False when there is none or it is not interactable.
    bool Choose(int shownIndex);
    // Executes the block on its flowchart; the plain options' action.
    void CallBlock(Block& block);

    std::string DebugDescription() const override;

protected:
    // Joins the engine's menu dialogs (FlowInstances); a derived dialog's Awake calls it.
    void Awake() override;
    void OnDestroy() override;

private:
    void EnsureButtons();
    void Notify();

    FlowInstances* _instances = nullptr;
    MenuDialogView* _view = nullptr;
    std::vector<MenuOption> _options;
    int _count = 0;
};

}  // namespace engine::flow
