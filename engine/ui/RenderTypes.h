#pragma once

// The draw list and platform events shared with the renderer. The draw list's helpers leave
// fields to their defaults in designated initialisers, which -Wextra reports; that is intended.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "engine/render/DrawList.h"
#include "engine/render/PlatformEvent.h"
#pragma GCC diagnostic pop
