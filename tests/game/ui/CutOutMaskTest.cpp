/*
 * Checks the draw command that a cut-out image produces: under a masked parent it carries the
 * parent's shape to remove, and without one it produces no cut-out command. The test builds nodes,
 * runs a frame and inspects the UI's draw list, so no renderer is needed.
 */
#include "game/ui/CutOutMask.h"

#include <gtest/gtest.h>

#include "engine/ui/Masks.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/EngineHarness.h"

namespace {

using testing_support::EngineTest;

// Returns the first command of that kind in list order, or null if there is none. The pointer
// leads into the list itself, not to a copy.
const engine::DrawCommand* FindKind(const engine::DrawList& list, engine::DrawCommand::Kind kind) {
    for (auto& c : list.Commands()) {
        if (c.kind == kind) {
            return &c;
        }
    }
    return nullptr;
}

TEST_F(EngineTest, CutOutMaskIsDrawnWithTheShapeOfItsMaskRemoved) {
    auto& ui = engine::ui::UiSystem::Install(engine());
    auto& root = engine().CreateRoot("Root");
    root.Rect().Stretch();
    auto& portrait = root.AddChild("Portrait");
    portrait.Rect().sizeDelta = {400, 600};
    portrait.AddComponent<engine::ui::Image>().sprite = "art/engine/circle.svg";
    portrait.AddComponent<engine::ui::Mask>();
    auto& frame = portrait.AddChild("Frame");
    // The frame is 100 units larger than the portrait in both directions, so the rectangle check
    // below can tell the mask's rectangle from the frame's own.
    frame.Rect().sizeDelta = {500, 700};
    auto& cut = frame.AddComponent<talebound::CutOutMask>();
    cut.color = {1, 0, 0, 1};

    harness.Frames(1);
    const auto* command = FindKind(ui.Frame(), engine::DrawCommand::Kind::CutOut);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->mask, "art/engine/circle.svg");
    EXPECT_EQ(command->maskRect, portrait.WorldRect());
    EXPECT_EQ(command->color, (engine::Color{1, 0, 0, 1}));

    // Outside a mask it is an ordinary image.
    auto& loose = root.AddChild("Loose");
    loose.AddComponent<talebound::CutOutMask>();
    harness.Frames(1);
    // The framed image is still in the scene and gives one cut-out. A total of 1 therefore means
    // that the loose image added none.
    int cutOuts = 0;
    for (auto& c : ui.Frame().Commands()) {
        cutOuts += c.kind == engine::DrawCommand::Kind::CutOut;
    }
    EXPECT_EQ(cutOuts, 1);
}

}  // namespace
