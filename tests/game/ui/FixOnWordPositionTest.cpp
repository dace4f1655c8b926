/*
 * Moves a parent node and checks that a pinned child keeps its world position while its entry's
 * fix flag is set. The position is captured and cleared as frames run, so each change of the flag
 * is followed by a frame before the parent moves again.
 */
#include "game/ui/FixOnWordPosition.h"

#include <optional>

#include <gtest/gtest.h>

#include "tests/support/EngineHarness.h"

namespace {

using testing_support::EngineTest;

TEST_F(EngineTest, FixOnWordPositionHoldsAnObjectWhileItsParentMoves) {
    auto& root = engine().CreateRoot("Root");
    auto& parent = root.AddChild("Parent");
    auto& pinned = parent.AddChild("Pinned");
    auto& fixer = root.AddComponent<Nivrel::Types::FixOnWordPosition>();
    // The entry starts with fix on and no stored position, so the first frame records where the
    // child stands.
    fixer.fixedObjects.push_back({engine::Handle<engine::Node>(pinned), true, std::nullopt});
    harness.Frames(1);
    engine::Vec2 start = pinned.WorldPosition();
    parent.Rect().anchoredPosition = {300, -200};
    harness.Frames(1);
    EXPECT_EQ(pinned.WorldPosition(), start);
    ASSERT_TRUE(fixer.fixedObjects[0].wordPosition.has_value());

    fixer.fixedObjects[0].fix = false;
    harness.Frames(1);
    EXPECT_FALSE(fixer.fixedObjects[0].wordPosition.has_value());
    // No frame runs between this move and the reading, so the child simply follows its parent to a
    // new place.
    parent.Rect().anchoredPosition = {500, 0};
    engine::Vec2 moved = pinned.WorldPosition();
    EXPECT_NE(moved, start);
    fixer.fixedObjects[0].fix = true;
    // This frame records the new place. Without it the parent would move first, and the position
    // held would be the one after the move.
    harness.Frames(1);
    parent.Rect().anchoredPosition = {0, 0};
    harness.Frames(1);
    EXPECT_EQ(pinned.WorldPosition(), moved) << "pinned again where it was when fix came back";
}

}  // namespace
