/*
 * Raises the bound counter by Amount on each tap, so 5 becomes 15.
 */
#include "game/menu/TestAddDiamonds.h"

#include "game/data/IntegerHandler.h"

namespace talebound {

void TestAddDiamonds::OnPointerClick(engine::ui::PointerEventData& /*e*/) {
    if (diamondHandler != nullptr) {
        diamondHandler->SetValue(diamondHandler->Value() + Amount);
    }
}

}  // namespace talebound
