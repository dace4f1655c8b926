/*
 * Checks that the menu lists the catalogue's stories under their groups, opens the preview page
 * from a tile, remembers the story last played, and scrolls correctly under a finger. The story
 * tests press buttons and call the menu directly. The drag tests send pointer events through the
 * UI system instead, so that the choice between a tap, a list scroll and a page scroll is tested
 * as well. Nodes are found by path strings, so renaming or moving one in the menu's layout means
 * changing the paths here.
 */
#include <limits>
#include <string>

#include "engine/render/PlatformEvent.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"
#include "tests/game/menu/MenuFixture.h"

namespace menu_test {
namespace {

using talebound::StoryGroup;

// Returns story ids in the order of the tile nodes, so comparing the result with a list checks the
// order as well as the content. Children without a StoryUIHandler are passed over.
std::vector<std::string> TilesIn(talebound::MainMenu& menu, StoryGroup group) {
    std::vector<std::string> tiles;
    for (auto& scroll : menu.scrolls) {
        if (scroll.storyGroup != group) {
            continue;
        }
        for (auto& child : scroll.scrollRect->content->Children()) {
            if (auto* tile = child->GetComponent<talebound::StoryUIHandler>()) {
                tiles.push_back(tile->HandledStory()->StoryID());
            }
        }
    }
    return tiles;
}

TEST_F(MenuTest, EveryGroupListsItsStoriesInCatalogueOrder) {
    struct Case {
        StoryGroup group;
        std::vector<std::string> stories;
        bool sectionShown;
    };
    // The lighthouse story belongs to two groups and is expected in both. A group without stories
    // has its whole section hidden.
    const std::vector<Case> cases = {
        {StoryGroup::Ongoing, {"lighthouse"}, true},
        {StoryGroup::Fantasy, {"lighthouse"}, true},
        {StoryGroup::Spicy, {}, false},
        {StoryGroup::BonusChapters, {}, false},
        {StoryGroup::Completed, {"orchard"}, true},
    };
    // A group added to the menu but not to this table fails here instead of going untested.
    ASSERT_EQ(Menu().scrolls.size(), cases.size());
    for (const auto& c : cases) {
        EXPECT_EQ(TilesIn(Menu(), c.group), c.stories) << static_cast<int>(c.group);
        for (auto& scroll : Menu().scrolls) {
            if (scroll.storyGroup == c.group) {
                EXPECT_EQ(scroll.section->ActiveSelf(), c.sectionShown);
            }
        }
    }
    // One tile each under Ongoing, Fantasy and Completed, from two stories.
    EXPECT_EQ(Menu().StoryHandlers().size(), 3u) << "a story in two groups has two tiles";
}

TEST_F(MenuTest, ATileShowsItsStoryAndOpensItsPreviewPage) {
    // A tile's node is named after the id of its story, which is what makes it findable by path.
    auto* lighthouse = Engine().Find(
        "GameManager/UI/Menus/MainMenu/Page/Content/Ongoing/List/"
        "Content/Tile_lighthouse");
    auto* orchard = Engine().Find(
        "GameManager/UI/Menus/MainMenu/Page/Content/Completed/List/"
        "Content/Tile_orchard");
    ASSERT_NE(lighthouse, nullptr);
    ASSERT_NE(orchard, nullptr);
    auto* tile = lighthouse->GetComponent<talebound::StoryUIHandler>();
    EXPECT_EQ(tile->storyName->GetText(), "The Lighthouse");
    EXPECT_EQ(tile->storyImage->sprite, "art/lighthouse/cover.svg");
    EXPECT_TRUE(tile->newMarker->ActiveSelf());
    EXPECT_FALSE(orchard->GetComponent<talebound::StoryUIHandler>()->newMarker->ActiveSelf());

    EXPECT_FALSE(Page().IsShown());
    tile->clickButton->Press();
    Frames(1);
    ASSERT_TRUE(Page().IsShown());
    EXPECT_EQ(Page().CurrentStory()->StoryID(), "lighthouse");

    Menu().UpdateWindow();
    EXPECT_FALSE(Page().IsShown()) << "showing the menu again closes the page";
}

TEST_F(MenuTest, ThePlayedStoryIsTheOneShownWhenThePlayerComesBack) {
    int selected = 0;
    auto sub = Menu().OnSelectStory.Subscribe(
        [&](const std::shared_ptr<talebound::StoryDataInfo>&) { ++selected; });
    Menu().ShowLastStory();
    EXPECT_FALSE(Page().IsShown()) << "nothing was played yet";

    Menu().SelectStory(Story("orchard"));
    EXPECT_EQ(selected, 1);
    // SelectStory announces the story but leaves the remembered one alone; PlayStory does both, as
    // the second announcement and the stored story show.
    EXPECT_EQ(Menu().LastStoryInfo(), nullptr) << "selecting does not remember";
    Menu().PlayStory(Story("lighthouse"));
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(Menu().LastStoryInfo(), Story("lighthouse"));
    Menu().ShowLastStory();
    ASSERT_TRUE(Page().IsShown());
    EXPECT_EQ(Page().CurrentStory(), Story("lighthouse"));
}

}  // namespace
}  // namespace menu_test

namespace menu_test {
namespace {

class MenuDragTest : public MenuTest {
protected:
    // Drags the pointer from `from` by `by` in small steps, a frame between each, as a finger
    // would.
    void DragBy(engine::Vec2 from, engine::Vec2 by) {
        // Events go through Dispatch as real input would, so the UI system itself decides what the
        // touch lands on.
        auto& ui = *engine::ui::UiSystem::Find();
        auto pointer = [](engine::PlatformEvent::Type type, engine::Vec2 at) {
            engine::PlatformEvent event;
            event.type = type;
            event.position = at;
            return event;
        };
        ui.Dispatch(pointer(engine::PlatformEvent::Type::PointerDown, from));
        constexpr int Steps = 10;
        for (int i = 1; i <= Steps; ++i) {
            // Each position is worked out from the start point, so rounding does not add up. A
            // drag by {12, 300} moves 1.2 across and 30 up per step.
            engine::Vec2 at{from.x + by.x * i / Steps, from.y + by.y * i / Steps};
            ui.Dispatch(pointer(engine::PlatformEvent::Type::PointerMove, at));
            Frames(1);
        }
        // Released exactly at the end point, where the last move already was, so letting go adds
        // no movement.
        ui.Dispatch(
            pointer(engine::PlatformEvent::Type::PointerUp, {from.x + by.x, from.y + by.y}));
        Frames(1);
    }
    // Hides the fixture's Page, which is the story preview. Tests of this class reach the preview
    // through Menu().storyPreviewPage.
    engine::ui::ScrollRect& Page() {
        return *Engine()
                    .Find("GameManager/UI/Menus/MainMenu/Page")
                    ->GetComponent<engine::ui::ScrollRect>();
    }
    engine::ui::ScrollRect& OngoingList() {
        return *Engine()
                    .Find("GameManager/UI/Menus/MainMenu/Page/Content/Ongoing/List")
                    ->GetComponent<engine::ui::ScrollRect>();
    }
};

TEST_F(MenuDragTest, AnUpwardDragOnAStoryListScrollsThePageAndOpensNothing) {
    auto* tile = Engine().Find(
        "GameManager/UI/Menus/MainMenu/Page/Content/Ongoing/List/Content/Tile_lighthouse");
    ASSERT_NE(tile, nullptr);
    engine::Rect r = tile->WorldRect();
    // Starts on the tile itself, where the tile, its sideways list and the page around it could
    // all claim the touch.
    engine::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    float pageBefore = Page().VerticalNormalizedPosition();
    float listBefore = OngoingList().HorizontalNormalizedPosition();
    EXPECT_FLOAT_EQ(pageBefore, 1.0f) << "the page starts at its top";

    // Mostly upward with a slight sideways drift, as a finger moves. The drift must not reach the
    // list, and the page's position falls from 1 at the top towards 0 at the end.
    DragBy(centre, {12, 300});
    EXPECT_LT(Page().VerticalNormalizedPosition(), pageBefore) << "the page scrolled";
    EXPECT_FLOAT_EQ(OngoingList().HorizontalNormalizedPosition(), listBefore);
    EXPECT_FALSE(Menu().storyPreviewPage->IsShown()) << "a drag is not a tap";
}

// At the end of the page the last row of covers, titles included, sits above the bonus and advert
// buttons that float over the page's bottom, so that every story can be seen whole.
TEST_F(MenuDragTest, TheLastRowClearsTheFloatingButtonsAtThePagesEnd) {
    // A vertical position of 0 is the end of the page.
    Page().SetNormalizedPosition({0, 0});
    Frames(2);
    ASSERT_FLOAT_EQ(Page().VerticalNormalizedPosition(), 0.0f);
    // Starts at the largest float, so the first visible tile replaces it.
    float lowest = std::numeric_limits<float>::max();
    std::string lowestTile;
    auto* content = Engine().Find("GameManager/UI/Menus/MainMenu/Page/Content");
    ASSERT_NE(content, nullptr);
    for (const auto& section : content->Children()) {
        auto* tiles = section->Find("List/Content");
        // Hidden sections take no part, and neither do children of the page without a story list.
        if (!section->ActiveSelf() || tiles == nullptr) {
            continue;
        }
        for (const auto& tile : tiles->Children()) {
            // A rectangle's y is its bottom edge, so the smallest one belongs to the lowest tile.
            if (tile->ActiveSelf() && tile->WorldRect().y < lowest) {
                lowest = tile->WorldRect().y;
                lowestTile = tile->Name();
            }
        }
    }
    // Without a tile, lowest would still be the largest float and the comparisons below would pass
    // without testing anything.
    ASSERT_FALSE(lowestTile.empty()) << "no tile on the page";
    for (const char* floating : {"BonusButton", "AdButton"}) {
        auto* button = Engine().Find(std::string("GameManager/UI/Menus/MainMenu/") + floating);
        ASSERT_NE(button, nullptr) << floating;
        engine::Rect r = button->WorldRect();
        // The tile's bottom edge must be at or above the button's top edge: a button at y 40 with
        // a height of 100 needs a tile at 140 or higher.
        EXPECT_GE(lowest, r.y + r.height) << lowestTile << " is under " << floating;
    }
}

}  // namespace
}  // namespace menu_test
