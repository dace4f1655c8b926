#pragma once

#include <functional>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Text.h"

namespace talebound {

// A loading routine that a loading screen runs on itself: it writes its progress into the
// screen's text field and, on the logo screen, moves the bar through the fill setter.
using FillSetter = std::function<void(float progress)>;
using LogoProcess = std::function<engine::Routine(engine::Handle<engine::ui::Text>, FillSetter)>;
using TextProcess = std::function<engine::Routine(engine::Handle<engine::ui::Text>)>;

}  // namespace talebound
