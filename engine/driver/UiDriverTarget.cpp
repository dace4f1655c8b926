/*
 * Carries out the script driver's requests on a live UI. Looking, tapping, typing and key presses
 * go through ui::Accessibility, while frames, clock moves and screenshots go to the callbacks
 * given at construction. The engine and the UI are held by reference and must outlive this object.
 */
#include "engine/driver/UiDriverTarget.h"

#include "engine/core/Engine.h"
#include "engine/ui/Accessibility.h"
#include "engine/ui/UiSystem.h"

namespace engine {

UiDriverTarget::UiDriverTarget(Engine& engine, ui::UiSystem& ui, FrameFn frame,
                               std::function<void(Ticks)> moveUtc, ScreenshotFn screenshot)
    : _engine(engine),
      _ui(ui),
      _frame(std::move(frame)),
      _moveUtc(std::move(moveUtc)),
      _screenshot(std::move(screenshot)) {}

std::vector<DriverElement> UiDriverTarget::Elements() {
    std::vector<DriverElement> elements;
    for (auto& e : ui::Accessibility::Tree(_ui)) {
        elements.push_back({e.path, e.role, e.label, e.bounds});
    }
    return elements;
}

bool UiDriverTarget::Tap(const DriverElement& element, std::string& error) {
    // Tap by path: the driver has already picked the element the script meant.
    auto status = ui::Accessibility::Tap(_ui, element.path);
    // `error` is written only on failure and otherwise keeps what the caller had in it.
    if (!status.Ok()) {
        error = status.Message();
    }
    return status.Ok();
}

void UiDriverTarget::Type(const std::string& text) {
    (void)ui::Accessibility::Type(_ui, text);
}

void UiDriverTarget::Key(const std::string& name) {
    // "Ctrl+Q": the key with the control modifier held.
    constexpr std::string_view ctrl = "Ctrl+";
    // The strict size test leaves "Ctrl+" alone to be passed on whole, not as an empty key name.
    if (name.size() > ctrl.size() && name.starts_with(ctrl)) {
        (void)ui::Accessibility::PressKey(_ui, std::string_view(name).substr(ctrl.size()), true);
        return;
    }
    (void)ui::Accessibility::PressKey(_ui, name);
}

bool UiDriverTarget::Screenshot(const std::filesystem::path& file, std::string& error) {
    // Calling an empty std::function would throw, so a missing callback becomes an ordinary
    // failure with a reason.
    if (!_screenshot) {
        error = "this run has no renderer to take screenshots with";
        return false;
    }
    return _screenshot(file, error);
}

bool UiDriverTarget::QuitRequested() {
    return _engine.QuitRequested();
}

}  // namespace engine
