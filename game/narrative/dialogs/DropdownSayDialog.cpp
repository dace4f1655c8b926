/*
 * Shows story lines in a box whose height follows the text. Say measures the text with a text
 * component that is never drawn, retargets the height animation, and then lets the base dialog
 * type it. While typing, Update holds the base dialog back as long as something covers the tap
 * area. LateUpdate keeps the dialog opaque under a menu and refits the name tab when the name
 * changes. Init must come before the rest, so both forms of Say call it themselves.
 */
#include "game/narrative/dialogs/DropdownSayDialog.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/flow/FlowInstances.h"
#include "engine/flow/TextTags.h"
#include "engine/flow/widgets/SayDialogWidgets.h"
#include "engine/tween/EngineTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiSystem.h"

namespace talebound {

void DropdownSayDialog::Awake() {
    SayDialog::Awake();
    Init();
}

void DropdownSayDialog::Init() {
    // Runs from Awake or from the first Say, whichever comes first. Without this guard a later
    // Awake would hide a line already being said.
    if (_isInited) {
        return;
    }
    _isInited = true;
    // The base dialog's own start-up: its widgets draw it.
    if (auto* widgets = GetNode().GetComponent<engine::flow::SayDialogWidgets>()) {
        widgets->Bind(*this);
    }
    SetVisible(false);
    if (engine::Node* box = baseDialog.Get()) {
        // Starts out aimed at the size the box already has, and paused; Say gives it a real
        // target.
        _showTweener = engine::Tweens::Size(engine::TweensOf(GetEngine()), *box,
                                            box->Rect().sizeDelta, showTime)
                           .SetEase(engine::Ease::OutQuad)
                           .Keep()
                           .Pause();
    }
}

std::string DropdownSayDialog::WaitTag() const {
    // Doubled braces print as single ones; the middle pair takes printDelay.
    return fmt::format("{{w={}}}", printDelay);
}

void DropdownSayDialog::Say(const std::string& speaker, const std::string& text, bool clearPrevious,
                            bool waitForInput, bool fadeWhenDone, const std::string& voiceOverClip,
                            std::function<void()> onComplete) {
    Init();
    SetVisible(true);
    // The two false values mean that this form neither stops a voice-over nor waits for one.
    Say(WaitTag() + text, clearPrevious, waitForInput, fadeWhenDone, false, false, voiceOverClip,
        std::move(onComplete));
    SetCharacterName(speaker, engine::Color::White());
}

void DropdownSayDialog::Say(const std::string& said, bool clearPrevious, bool waitForInput,
                            bool fadeWhenDone, bool stopVoiceover, bool waitForVoiceOver,
                            const std::string& voiceOverClip, std::function<void()> onComplete) {
    Init();
    std::string text = said;
    engine::Node* box = baseDialog.Get();
    engine::Vec2 size = box != nullptr ? box->Rect().sizeDelta : engine::Vec2{0, 0};
    // Commands that stop a line look up the active dialog, so it has to be this one before the
    // text starts.
    engine::flow::FlowInstances::For(GetEngine()).SetActiveSayDialog(this);
    float baseHeight = size.y;
    // New text grows the box from minSize, whatever the previous line needed. Added text grows it
    // from its present height: at 280, a one-line addition leaves it at 280.
    if (clearPrevious) {
        if (box != nullptr) {
            box->Rect().sizeDelta = {size.x, minSize};
        }
        SetMode(false);
        if (!text.empty() && text.front() == '~') {
            text.erase(0, 1);
        }
        baseHeight = minSize;
    }
    float extra = CalculateNewSize(MeasureText(text));
    if (box != nullptr) {
        _showTweener.Retarget({size.x, baseHeight + extra});
    }
    SetClickAreaActive(true);
    SetVisible(true);
    // The base dialog starts last, when the box, tap area and visibility are ready for the text.
    SayDialog::Say(WaitTag() + text, clearPrevious, waitForInput, fadeWhenDone, stopVoiceover,
                   waitForVoiceOver, voiceOverClip, std::move(onComplete));
}

engine::ui::TextMetrics DropdownSayDialog::MeasureText(const std::string& text) const {
    engine::ui::Text* measure = storyInputText.Get();
    if (measure == nullptr) {
        return {};
    }
    // Rich text must be on, or the markup made from the tags would be measured as visible letters.
    measure->style.richText = true;
    measure->SetText(engine::flow::TagsToRichText(text));
    return measure->Measure();
}

float DropdownSayDialog::CalculateNewSize(const engine::ui::TextMetrics& textInfo) const {
    int extraLines = std::clamp(textInfo.LineCount() - 1, 0, 15);
    return (textInfo.firstLineHeight - _sidePerLine) * static_cast<float>(extraLines);
}

void DropdownSayDialog::SetClickAreaActive(bool enabled) {
    if (auto* area = clickArea.Get()) {
        area->GetNode().SetActive(enabled);
    }
}

void DropdownSayDialog::KeepShown(bool keep) {
    if (keep == _keepShown) {
        return;
    }
    _keepShown = keep;
    if (keep) {
        SetVisible(true);
    }
    // Letting go hands the group back to the dialog's own alpha, so a line that has already faded
    // does not stay on screen.
    ShowOpaque(keep ? 1.0f : Alpha());
}

void DropdownSayDialog::ShowOpaque(float alpha) {
    auto* widgets = GetNode().GetComponent<engine::flow::SayDialogWidgets>();
    if (widgets != nullptr && widgets->canvasGroup) {
        widgets->canvasGroup->alpha = alpha;
    }
}

void DropdownSayDialog::Update() {
    // A line typed under a cover would be done before the player sees it, and the tap meant for
    // it would land on the cover.
    if (IsWriting() && IsCovered()) {
        return;
    }
    SayDialog::Update();
}

bool DropdownSayDialog::IsCovered() const {
    engine::ui::Button* area = clickArea.Get();
    auto* ui = GetEngine().Find<engine::ui::UiSystem>();
    // With no tap area to test, or an inactive one, the dialog counts as uncovered, so the text is
    // not held back.
    if (area == nullptr || ui == nullptr || !area->GetNode().ActiveInHierarchy()) {
        return false;
    }
    engine::Rect rect = area->GetNode().WorldRect();
    // Tests one point, the centre: x 100 and width 200 give 200.
    engine::Node* hit = ui->Raycast({rect.x + rect.width / 2, rect.y + rect.height / 2});
    // Climbs from the node that was hit towards the root, so a hit on a child of the tap area,
    // such as a label, still counts as the area itself.
    for (engine::Node* node = hit; node != nullptr; node = node->Parent()) {
        if (node == &area->GetNode()) {
            return false;
        }
    }
    // A hit outside the area is a cover; no hit at all means nothing there takes the tap.
    return hit != nullptr;
}

void DropdownSayDialog::LateUpdate() {
    if (_keepShown) {
        ShowOpaque(1.0f);
    }
    FitNameTab();
}

void DropdownSayDialog::FitNameTab() {
    engine::Node* tab = nameTab.Get();
    // The flag lets the first pass through even when the name is empty and equals the empty
    // _tabName; otherwise the tab would not be hidden at the start.
    if (tab == nullptr || (_tabFitted && _tabName == NameText())) {
        return;
    }
    _tabFitted = true;
    _tabName = NameText();
    tab->SetActive(!_tabName.empty());
    engine::ui::Text* name = nameText.Get();
    if (_tabName.empty() || name == nullptr) {
        return;
    }
    float width = name->PreferredWidth() + 2 * nameTabPadding;
    engine::Vec2& size = tab->Rect().sizeDelta;
    // With the defaults, a name 100 wide gives 100 + 2 * 32 = 164, one 50 wide gives 160 and one
    // 1000 wide gives 904. The inner max keeps the upper bound from falling below the lower one,
    // for which std::clamp is undefined.
    size.x = std::clamp(width, nameTabMinWidth, std::max(nameTabMinWidth, nameTabMaxWidth));
}

void DropdownSayDialog::SetMode(bool think) {
    if (engine::Node* say = sayMode.Get()) {
        say->SetActive(!think);
    }
    if (engine::Node* thought = thinkMode.Get()) {
        thought->SetActive(think);
    }
}

void DropdownSayDialog::OnCompleteText() {
    SayDialog::OnCompleteText();
}

void DropdownSayDialog::OnDestroy() {
    // The animation works on the box's node, so it must not outlive this dialog.
    _showTweener.Kill();
    SayDialog::OnDestroy();
}

}  // namespace talebound
