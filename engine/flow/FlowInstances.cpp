/*
 * Keeps plain pointers to the live flow components of one engine and owns none of them. Each list
 * stays in joining order, and lookups rely on that: names are searched from the newest end, while
 * the fallback say dialog is the oldest. Joining twice changes nothing, and a dialog that leaves
 * also stops being the active one, so no stale pointer stays behind.
 */
#include "engine/flow/FlowInstances.h"

#include <algorithm>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/flow/Flowchart.h"

namespace engine::flow {
namespace {
// Compares addresses, not contents, so an item that joins again keeps its first place in the
// order.
template <typename T>
void AddOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) {
        list.push_back(&item);
    }
}
}  // namespace

FlowInstances& FlowInstances::For(Engine& engine) {
    return engine.Get<FlowInstances>();
}

Flowchart* FlowInstances::FindFlowchart(std::string_view name) const {
    // The newest wins, and one whose node is on its way out never does: after a scene change the
    // old chapter may live until the end of the frame.
    for (auto it = _flowcharts.rbegin(); it != _flowcharts.rend(); ++it) {
        Flowchart* flowchart = *it;
        // An ancestor awaiting destruction counts as much as the flowchart's own node, so the walk
        // goes up to the root.
        bool leaving = false;
        for (Node* node = flowchart->NodePtr(); node != nullptr; node = node->Parent()) {
            leaving = leaving || node->DestroyPending();
        }
        if (flowchart->Name() == name && !leaving) {
            return flowchart;
        }
    }
    return nullptr;
}

SayDialog* FlowInstances::GetSayDialog() {
    // The fallback is stored, so a dialog that joins later does not displace it.
    if (_activeSay == nullptr && !_sayDialogs.empty()) {
        _activeSay = _sayDialogs.front();
    }
    return _activeSay;
}

void FlowInstances::ClearSayDialogs() {
    _sayDialogs.clear();
    _activeSay = nullptr;
}

void FlowInstances::Add(Flowchart& flowchart) {
    AddOnce(_flowcharts, flowchart);
}
void FlowInstances::Remove(const Flowchart& flowchart) {
    std::erase(_flowcharts, &flowchart);
}

void FlowInstances::Add(SayDialog& dialog) {
    AddOnce(_sayDialogs, dialog);
}
void FlowInstances::Remove(const SayDialog& dialog) {
    std::erase(_sayDialogs, &dialog);
    if (_activeSay == &dialog) {
        _activeSay = nullptr;
    }
}

void FlowInstances::Add(MenuDialog& dialog) {
    AddOnce(_menuDialogs, dialog);
}
void FlowInstances::Remove(const MenuDialog& dialog) {
    std::erase(_menuDialogs, &dialog);
    if (_activeMenu == &dialog) {
        _activeMenu = nullptr;
    }
}

void FlowInstances::Add(Stage& stage) {
    AddOnce(_stages, stage);
}
void FlowInstances::Remove(const Stage& stage) {
    std::erase(_stages, &stage);
}

}  // namespace engine::flow
