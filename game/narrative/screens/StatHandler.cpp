/*
 * Writes a stat's name and value into one row as text; a later change shows only after another
 * Init.
 */
#include "game/narrative/screens/StatHandler.h"

#include <string>

namespace talebound {

void StatHandler::Init(const Stat& stat) {
    if (auto* name = statName.Get()) {
        name->SetText(stat.Name());
    }
    if (auto* value = statValue.Get()) {
        value->SetText(std::to_string(stat.Value().Get()));
    }
}

}  // namespace talebound
