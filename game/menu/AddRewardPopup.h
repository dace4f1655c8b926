/*
 * Declares a popup that reports its dismissal through a callback; the text and the button may each
 * be left unset.
 */
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace talebound {

// "+N" after a rewarded advert; whoever shows it pays in `onClose`.
class AddRewardPopup final : public engine::Component {
public:
    engine::Handle<engine::ui::Text> diamondsCount;
    engine::Handle<engine::ui::Button> closeButton;

    void Show(int rewardCount, std::function<void()> onClose);
    void Close();
    bool IsShown() const { return GetNode().ActiveSelf(); }

private:
    // Filled by Show and emptied by Close.
    std::function<void()> _onClose;
    // Each Show replaces it.
    engine::Subscription _closeBinding;
};

}  // namespace talebound
