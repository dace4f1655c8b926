/*
 * Checks the parts of the menu that turn by themselves, the featured carousel and the row of tips,
 * together with the cards' lookup of their stories and the debug diamond widget. The fixture boots
 * the menu, then puts the names of the two fixture stories on the cards and calls ResolveFeatured,
 * which has to come after the names are set. Waits are tested by running the frames to just short
 * of a turn and then just past it.
 */
#include <cmath>
#include <string>

#include "engine/ui/PointerEvents.h"
#include "game/menu/AutoScroller.h"
#include "game/menu/ContentChanger.h"
#include "game/menu/FeaturedStoryItem.h"
#include "game/menu/TestAddDiamonds.h"
#include "game/ui/localization/UILocalizationManager.h"
#include "game/ui/themes/Point.h"
#include "tests/game/menu/MenuFixture.h"

namespace menu_test {
namespace {

// The featured carousel of the menu, over the fixture catalogue, its cards naming the fixture's
// two stories.
class FeaturedTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        Menu().firstFeaturedNameEN = "The Lighthouse";
        Menu().secondFeaturedNameEN = "The Orchard";
        Menu().ResolveFeatured();
        Frames(1);
    }
    engine::Node& Featured() { return *Menu().GetNode().Find("Page/Content/Featured"); }
    talebound::AutoScroller& Scroller() {
        return *Featured().Find("Carousel")->GetComponent<talebound::AutoScroller>();
    }
    talebound::ContentChanger& Tips() {
        return *Featured().Find("Tips")->GetComponent<talebound::ContentChanger>();
    }
    void Seconds(double seconds) { Frames(static_cast<int>(std::lround(seconds * 30))); }
};

TEST_F(FeaturedTest, TheCardsFindTheirStoriesByNameInTheLanguageOrTheOtherAndOpenThePage) {
    struct Case {
        const char* what;
        const char* language;
        const char* en;
        const char* ru;
        const char* found;  // story id, or "" for none
    };
    // A card tries the name for the current language first and the other one after it. The third
    // case is in Russian, but its Russian name matches no story, so the English name finds it.
    const Case cases[] = {
        {"the English name", "EN", "The Lighthouse", "Маяк", "lighthouse"},
        {"the Russian name", "RU", "Nothing", "The Orchard", "orchard"},
        {"the Russian name missing: the English one", "RU", "The Lighthouse", "Маяк", "lighthouse"},
        {"no name matches", "EN", "Nothing", "Ничего", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        talebound::UILocalizationManager::Instance()->SetLanguage(c.language);
        Menu().firstFeaturedNameEN = c.en;
        Menu().firstFeaturedNameRU = c.ru;
        // The names were changed after the language, so the cards have to be resolved again by
        // hand.
        Menu().ResolveFeatured();
        auto found = Menu().FirstFeatured();
        EXPECT_EQ(found ? found->StoryID() : std::string(), c.found);
        // Closes the page an earlier case may have opened, so that what is shown afterwards comes
        // from this tap alone.
        Page().ForceHide();
        Frames(1);
        Menu().firstFeaturedItem->readButton->Press();
        Frames(2);
        EXPECT_EQ(Page().IsShown(), found != nullptr) << "an unresolved card does nothing";
        EXPECT_TRUE(Featured().ActiveSelf()) << "the second card still has its story";
        if (found) {
            EXPECT_EQ(Menu().firstFeaturedItem->title->GetText(), found->StoryName());
            EXPECT_EQ(Menu().firstFeaturedItem->header->sprite, found->Header());
        }
    }
    // With neither story found the carousel is not shown at all.
    Menu().secondFeaturedNameEN = "Nothing";
    // The first card still holds the unmatched names of the last case, so now neither card has a
    // story.
    Menu().ResolveFeatured();
    EXPECT_FALSE(Featured().ActiveSelf());
    // A language change re-resolves the cards by itself.
    Menu().secondFeaturedNameEN = "Nothing";
    Menu().secondFeaturedNameRU = "The Orchard";
    talebound::UILocalizationManager::Instance()->SetLanguage("EN");
    // ResolveFeatured is not called here: setting the language has to be enough for the card to
    // find its story, through the Russian name because the English one matches nothing.
    Frames(1);
    ASSERT_NE(Menu().SecondFeatured(), nullptr);
    EXPECT_EQ(Menu().SecondFeatured()->StoryID(), "orchard");
}

TEST_F(FeaturedTest, TheCarouselPagesOnByItselfAndATouchHoldsItUntilReleased) {
    auto& snap = *Scroller().simpleScrollSnap;
    ASSERT_EQ(snap.PageCount(), 2);
    int start = snap.CurrentPage();
    // Stops 0.2 s before the turn; the 0.4 s that follow end 0.2 s after it. Asking for the
    // remaining time makes the test independent of how much of the wait the setup has used.
    Seconds(Scroller().SecondsToNextPage() - 0.2);
    EXPECT_EQ(snap.CurrentPage(), start);
    Seconds(0.4);
    EXPECT_EQ(snap.CurrentPage(), (start + 1) % 2);
    EXPECT_EQ(Scroller().pageDots[static_cast<size_t>(snap.CurrentPage())]->color,
              Scroller().activeDot);
    Seconds(5.0);
    EXPECT_EQ(snap.CurrentPage(), start) << "past the last page comes the first";

    snap.OnPointerDownEvent.Raise();
    // Long enough for two turns of about 5 s, had the touch not held the page.
    Seconds(12);
    EXPECT_EQ(snap.CurrentPage(), start);
    snap.OnPointerUpEvent.Raise();
    Seconds(4.8);
    EXPECT_EQ(snap.CurrentPage(), start) << "the wait starts again from zero";
    Seconds(0.4);
    EXPECT_EQ(snap.CurrentPage(), (start + 1) % 2);
}

TEST_F(FeaturedTest, TheTipsRotateWithTheirDotsAndTheArrowsRestartTheWait) {
    auto& tips = Tips();
    ASSERT_EQ(tips.contentAndPoints.size(), 3u);
    // Writes two characters per tip: X for a visible text, * for a dot in its active colour. With
    // the second of three current this gives "-.X*-.", so one comparison also shows that the other
    // tips are off.
    auto shown = [&] {
        std::string state;
        for (auto& entry : tips.contentAndPoints) {
            state += entry.textContent->ActiveSelf() ? "X" : "-";
            state +=
                entry.point && entry.point->image->color == entry.point->activeColor ? "*" : ".";
        }
        return state;
    };
    int index = tips.CurrentIndex();
    Seconds(6.1);
    EXPECT_EQ(tips.CurrentIndex(), (index + 1) % 3);
    tips.SetNextContentClick();
    EXPECT_EQ(tips.CurrentIndex(), (index + 2) % 3);
    tips.SetNextContentClick();
    EXPECT_EQ(tips.CurrentIndex(), index) << "past the last comes the first";
    // Three steps back in a ring of three end where they began, and one of them has to cross from
    // the first tip to the last.
    tips.SetPreviousContentClick();
    tips.SetPreviousContentClick();
    tips.SetPreviousContentClick();
    EXPECT_EQ(tips.CurrentIndex(), index) << "before the first comes the last";
    // 5.8 s and a further 0.4 s enclose the 6 s wait, counted from the last step by hand.
    Seconds(5.8);
    EXPECT_EQ(tips.CurrentIndex(), index) << "a step by hand restarts the wait";
    Seconds(0.4);
    EXPECT_EQ(tips.CurrentIndex(), (index + 1) % 3);
    std::string expected = "-.-.-.";
    // A tip owns two characters, so its text mark is at twice its index and its dot mark right
    // after.
    expected[static_cast<size_t>(tips.CurrentIndex()) * 2] = 'X';
    expected[static_cast<size_t>(tips.CurrentIndex()) * 2 + 1] = '*';
    EXPECT_EQ(shown(), expected);
}

TEST_F(FeaturedTest, TheDebugDiamondWidgetPaysTenATapOnlyWithTheDebugButtonsOn) {
    auto* widget = Menu().GetNode().GetComponentInChildren<talebound::TestAddDiamonds>();
    ASSERT_NE(widget, nullptr);
    auto& diamonds = Manager().FirebaseController()->DataBase->DiamondHandler();
    engine::ui::PointerEventData tap;
    widget->OnPointerClick(tap);
    EXPECT_EQ(diamonds.Value(), 100);
    Menu().showDebug = true;
    // The flag alone is not relied on: the widget is bound again after the change, and the two
    // taps then take 100 to 120.
    Menu().BindDebugDiamonds();
    widget->OnPointerClick(tap);
    widget->OnPointerClick(tap);
    EXPECT_EQ(diamonds.Value(), 120);
}

}  // namespace
}  // namespace menu_test
