/*
 * Checks small shared helpers against fixed values: coloured log markup, shuffling, emptiness and
 * float comparison, a rect edge, tween killing and path length. The last test covers a component
 * base class that empties its registered fields on destruction. That component is gone by the time
 * the assertions run, so it copies the state of its fields into an AfterDrop owned by the test.
 */
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"
#include "game/core/DebugX.h"
#include "game/core/DestroyedMonoBehaviour.h"
#include "game/core/Extensions.h"
#include "game/core/LinePathCalculator.h"
#include "tests/support/EngineHarness.h"

namespace {

using talebound::DebugX;
using talebound::Extansions;
using talebound::Extensions;
using testing_support::EngineTest;

TEST(DebugX, ColorPartFormatsTruncatedChannelsAndDefaultsToGrey) {
    struct Case {
        std::optional<engine::Color> color;
        const char* expected;
    };
    // Channels are scaled to 255 and cut off, not rounded: 0.5 gives 127.5 and so 7F, where
    // rounding would give 80. Alpha is left out, so transparent black prints like opaque black.
    std::vector<Case> cases = {
        {DebugX::ErrorColor, "<color=#FF6666>x</color>"},
        {std::nullopt, "<color=#7F7F7F>x</color>"},
        {DebugX::WarningColor, "<color=#FFFF4C>x</color>"},
        {engine::Color{1, 0.92156863f, 0.015686275f, 1}, "<color=#FFEB04>x</color>"},
        {engine::Color{0, 0, 0, 0}, "<color=#000000>x</color>"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(DebugX::ColorPart("x", c.color), c.expected);
    }
}

TEST(DebugX, ColorMessageWritesOneLine) {
    engine::Log::SetTerminalOutput(false);
    engine::Log::StartCapture();
    DebugX::ColorMessage("[REWARD]", DebugX::ErrorColor);
    // The comparison is exact and includes the line end, so a second line or a missing newline
    // would fail.
    EXPECT_EQ(engine::Log::Captured(), "<color=#FF6666>[REWARD]</color>\n");
    engine::Log::StopCapture();
}

TEST(Shuffle, DrawsOneNumberPerPositionFromTheRestOfTheList) {
    std::vector<std::pair<int, int>> draws;
    // The upper bound is exclusive, so hi - 1 is the last valid index. A fixed answer in place of
    // a random one makes the resulting order predictable.
    auto recorder = [&](int lo, int hi) {
        draws.emplace_back(lo, hi);
        return hi - 1;  // always swap with the last element
    };
    std::vector<int> empty, one{7}, two{1, 2}, four{1, 2, 3, 4};
    // The last position has nothing left to swap with and draws no number, so lists of zero or one
    // element never call the generator.
    Extensions::Shuffle(empty, recorder);
    Extensions::Shuffle(one, recorder);
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(one, std::vector<int>{7});
    Extensions::Shuffle(two, recorder);
    EXPECT_EQ(draws, (std::vector<std::pair<int, int>>{{0, 2}}));
    EXPECT_EQ(two, (std::vector<int>{2, 1}));
    draws.clear();
    Extensions::Shuffle(four, recorder);
    EXPECT_EQ(draws, (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}}));
    // Each draw picks index 3: swapping 0 and 3 gives 4 2 3 1, swapping 1 and 3 gives 4 1 3 2, and
    // swapping 2 and 3 gives 4 1 2 3.
    EXPECT_EQ(four, (std::vector<int>{4, 1, 2, 3}));
}

TEST(Shuffle, DefaultRandomKeepsEveryElement) {
    std::vector<std::string> phrases{"a", "b", "c", "d", "e", "f"};
    auto sorted = phrases;
    Extensions::Shuffle(phrases);
    // Sorting removes the random order, so the test compares contents only and cannot fail by
    // chance.
    std::sort(phrases.begin(), phrases.end());
    EXPECT_EQ(phrases, sorted);
}

TEST(Extansions, NullOrEmptyAndFloatEquality) {
    std::vector<int>* absent = nullptr;
    std::vector<int> none;
    std::optional<std::string> noText;
    // An absent pointer or optional counts as empty. A single space or a single zero is content
    // and does not.
    EXPECT_TRUE(Extansions::IsNullOrEmpty(absent));
    EXPECT_TRUE(Extansions::IsNullOrEmpty(none));
    EXPECT_TRUE(Extansions::IsNullOrEmpty(noText));
    EXPECT_TRUE(Extansions::IsNullOrEmpty(std::string("")));
    EXPECT_FALSE(Extansions::IsNullOrEmpty(std::string(" ")));
    EXPECT_FALSE(Extansions::IsNullOrEmpty(std::vector<int>{0}));

    // The tolerance is inclusive: 1.0, 1.5 and 0.5 are exact in binary, so the difference equals
    // the limit and still passes.
    EXPECT_TRUE(Extansions::IsEqFloat(1.0f, 1.5f, 0.5f));
    EXPECT_FALSE(Extansions::IsEqFloat(1.0f, 1.5001f, 0.5f));
    EXPECT_TRUE(Extansions::IsEqFloat(-2.0f, -2.0f, 0.0f));
}

TEST(Extansions, SetBottomMovesOnlyTheLowerEdge) {
    engine::RectTransform rect;
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.SetOffsets({12, 30}, {-5, -40});
    Extansions::SetBottom(rect, 180);
    // Only the lower y changes, from 30 to 180. The left edge at 12 and both upper offsets must
    // survive the call.
    EXPECT_EQ(rect.OffsetMin(), (engine::Vec2{12, 180}));
    EXPECT_EQ(rect.OffsetMax(), (engine::Vec2{-5, -40}));
}

TEST_F(EngineTest, SafeKillKillsWithoutCompletingAndIgnoresAbsentTweens) {
    engine::TweenManager tweens;
    float value = 0;
    bool completed = false;
    auto tween = tweens.To<float>([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0);
    tween.OnComplete([&] { completed = true; });
    tweens.Update(100'000, 100'000);
    Extansions::SafeKill(tween);
    // Goes well past the end of the one-second tween. A tween still alive would reach 1 here and
    // set completed.
    tweens.Update(2'000'000, 2'000'000);
    EXPECT_FALSE(completed);
    EXPECT_LT(value, 1.0f);
    EXPECT_FALSE(tween.IsActive());
    Extansions::SafeKill(tween);  // already killed: nothing happens
    engine::Tween none;
    Extansions::SafeKill(none);
}

TEST(LinePathCalculator, SumsStraightDistances) {
    // The segments are 5 and 12 long, which makes 17. The direct line from the first point to the
    // last would be only 13.
    EXPECT_FLOAT_EQ(Nivrel::Types::LinePathCalculator({{0, 0, 0}, {3, 4, 0}, {3, 4, 12}}).Length(),
                    17.0f);
    // With fewer than two points there is no segment, so the length is zero.
    EXPECT_FLOAT_EQ(Nivrel::Types::LinePathCalculator({{1, 2, 3}}).Length(), 0.0f);
    EXPECT_FLOAT_EQ(Nivrel::Types::LinePathCalculator({}).Length(), 0.0f);
}

// What a Holder's fields looked like right after the base class let go of them.
struct AfterDrop {
    // The flags start as false and the number as 0, so the test fails if OnDestroy never runs.
    bool listEmpty = false, mapEmpty = false, refEmpty = false, nodeEmpty = false,
         textEmpty = false;
    int number = 0;
};

class Holder : public talebound::DestroyedMonoBehaviour {
public:
    // The reference points into the test body, so that AfterDrop must outlive the component.
    explicit Holder(AfterDrop& after) : _after(after) {}
    // Passing this registers the field with the base class, which can then empty it. The plain
    // number below is not wrapped and so is left alone.
    Dropped<std::vector<std::shared_ptr<int>>> list{this};
    Dropped<std::map<std::string, int>> map{this};
    Dropped<std::shared_ptr<int>> reference{this};
    Dropped<engine::Handle<engine::Node>> node{this};
    Dropped<std::string> text{this, "kept until destroyed"};
    int number = 42;

protected:
    void OnDestroy() override {
        // The base call does the emptying and must come first; a snapshot taken before it would
        // show the fields still filled.
        DestroyedMonoBehaviour::OnDestroy();
        _after = {list->empty(), map->empty(), !*reference, !*node, text->empty(), number};
    }

private:
    AfterDrop& _after;
};

TEST_F(EngineTest, DestroyedComponentDropsItsListsMapsAndReferences) {
    auto shared = std::make_shared<int>(5);
    AfterDrop after;
    auto& root = engine().CreateRoot("Root");
    auto& holder = root.AddComponent<Holder>(after);
    holder.list->push_back(shared);
    holder.map->emplace("a", 1);
    *holder.reference = shared;
    *holder.node = engine::Handle<engine::Node>(root);
    // The three owners are the local variable, the list element and the reference field.
    EXPECT_EQ(shared.use_count(), 3);
    EXPECT_EQ(holder.DroppedFieldCount(), 5u);

    holder.Destroy();
    // The component must not be touched after this frame, so the checks below read only the
    // snapshot and the shared count.
    harness.Frames(1);
    EXPECT_EQ(shared.use_count(), 1) << "the destroyed component no longer keeps the value alive";
    EXPECT_TRUE(after.listEmpty);
    EXPECT_TRUE(after.mapEmpty);
    EXPECT_TRUE(after.refEmpty);
    EXPECT_TRUE(after.nodeEmpty);
    EXPECT_TRUE(after.textEmpty);
    EXPECT_EQ(after.number, 42) << "plain numbers keep their values";
}

}  // namespace
