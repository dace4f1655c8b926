/*
 * Checks that a tap makes a button swell briefly and settle at its own rest scale, which is 2 here
 * so that a return to 1 would be noticed.
 */
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/menu/ButtonPunch.h"
#include "tests/support/EngineHarness.h"

namespace menu_test {
namespace {

class ButtonPunchTest : public testing_support::EngineTest {
protected:
    ButtonPunchTest() { harness.InstallStandardServices(); }
};

TEST_F(ButtonPunchTest, ATapPunchesTheScaleAndItComesBackToRest) {
    auto& node = engine().CreateRoot("Button");
    node.AddComponent<engine::ui::Image>();
    auto& button = node.AddComponent<engine::ui::Button>();
    node.AddComponent<talebound::ButtonPunch>();
    node.Rect().localScale = {2, 2, 1};

    button.Press();
    harness.Frames(3);
    EXPECT_GT(node.Rect().localScale.x, 2.0f) << "the punch swells the button first";
    // The swell may reach 0.06 above rest; 1e-4 allows for float rounding.
    EXPECT_LE(node.Rect().localScale.x, 2.0f + 0.06f + 1e-4f);

    button.Press();  // a second tap mid-punch starts again from the rest scale
    harness.Advance(0.5);
    // Had the second tap taken the swollen scale as its rest, the button would settle above 2.
    EXPECT_FLOAT_EQ(node.Rect().localScale.x, 2.0f);
    EXPECT_FLOAT_EQ(node.Rect().localScale.y, 2.0f);
}

}  // namespace
}  // namespace menu_test
