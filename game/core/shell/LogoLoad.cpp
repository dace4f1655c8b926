#include "game/core/shell/LogoLoad.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Node.h"
#include "engine/ui/LayoutGroup.h"

namespace talebound {

void LogoLoad::SetFill(float progress) {
    if (fill) {
        fill->fillAmount = progress;
    }
    if (baseFilling) {
        baseFilling->fillAmount = 1.0f - progress;
        // An image fills from its left edge, so the rest of the bar is drawn from where the filled
        // part ends: the node moves right by the filled share of its width.
        engine::Node& rest = baseFilling->GetNode();
        rest.Rect().anchoredPosition.x = progress * engine::ui::LocalSize(rest).x;
    }
}

bool LogoLoad::IsShown() const {
    return GetNode().ActiveSelf();
}

void LogoLoad::ShowEmpty() {
    GetNode().SetActive(true);
    SetFill(0);
}

void LogoLoad::StartScreen(bool show) {
    StopAllRoutines();
    if (!show) {
        GetNode().SetActive(false);
        return;
    }
    ShowEmpty();
    StartRoutine(StandAloneProgress());
}

void LogoLoad::StartScreen(const LogoProcess& process) {
    StopAllRoutines();
    ShowEmpty();
    StartRoutine(process(loading, [self = engine::Handle<LogoLoad>(this)](float progress) {
        if (self) {
            self->SetFill(progress);
        }
    }));
}

engine::Routine LogoLoad::StandAloneProgress() {
    int progress = 0;
    if (loading) {
        loading->SetText("0 %");
    }
    SetFill(0);
    std::uniform_real_distribution<double> pause(0.02, 0.15);
    std::uniform_int_distribution<int> step(1, 14);
    while (progress < 100) {
        co_await engine::WaitForSeconds(pause(_random));
        progress = std::clamp(progress + step(_random), 0, 100);
        SetFill(static_cast<float>(progress) / 100.0f);
        if (loading) {
            loading->SetText(fmt::format("{} %", progress));
        }
    }
}

}  // namespace talebound
