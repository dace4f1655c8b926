#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace talebound {

class IntegerHandler;

// A debug aid placed on a widget: every tap adds 10 diamonds while the menu binds it, which it
// does only when the debug buttons are on.
class TestAddDiamonds final : public engine::Component, public engine::ui::IPointerClickHandler {
public:
    static constexpr int Amount = 10;
    // Set by the menu; nullptr leaves taps without effect.
    IntegerHandler* diamondHandler = nullptr;

    void OnPointerClick(engine::ui::PointerEventData& e) override;
};

}  // namespace talebound
