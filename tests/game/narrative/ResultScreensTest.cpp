/*
 * Shows the stats screen and the end screen for a heroine whose stats are bound to flowchart
 * variables, and checks the listed rows, the card's height and when the diamonds are paid. The
 * fixture sets the variables before GiveStats binds stats to them, and keeps the last saved
 * balance in a field. Each test builds its screen, gives it the heroine and calls Init before
 * Show. On the end screen the reward is only announced by Show and reaches the balance when the
 * screen is closed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/flow/Flowchart.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/UiSystem.h"
#include "game/character/presenter/MainCharacterController.h"
#include "game/character/presenter/PresenterComponents.h"
#include "game/data/IntegerHandler.h"
#include "game/narrative/dialogs/DialogComponents.h"
#include "game/narrative/screens/EndScreen.h"
#include "game/narrative/screens/ScreenComponents.h"
#include "game/narrative/screens/StatsScreen.h"
#include "tests/support/EngineHarness.h"

namespace talebound {
namespace {

// The stats and end screens from their prefabs, listing the stats of a heroine whose values live
// in a flowchart's variables.
class ResultScreens : public testing_support::EngineTest {
protected:
    // The handler works without real storage: saving writes the value into the field saved, and
    // loading answers at once with the value it is passed. The field is declared before the
    // handler, so it is initialised first and outlives it.
    ResultScreens()
        : diamonds(
              "diamonds", 100, [this](const std::string&, int value) { saved = value; },
              [](const std::string&, const std::function<void(LoadedValue<int>)>& done, int value) {
                  LoadedValue<int> loaded;
                  loaded.value = value;
                  done(loaded);
              },
              nullptr) {
        harness.InstallStandardServices();
        engine::ui::UiSystem::Install(engine());
        auto& loader = engine::ui::PrefabLoader::Of(engine());
        RegisterPresenterComponents(loader);
        RegisterScreenComponents(loader);
        RegisterDialogComponents(loader);
        canvas = &engine().CreateRoot("Canvas");
        canvas->Rect().Stretch();
        chart = &canvas->AddComponent<engine::flow::Flowchart>();
        // The chart only holds variables here and has no story to run.
        chart->autoStart = false;
        chart->SetIntegerVariable("courage", 4);
        chart->SetIntegerVariable("kindness", 7);
        chart->SetIntegerVariable("secret", 1);
        heroine = &Build<MainCharacterController>("ui/story/Heroine.json");
        // Loading comes first, so the balance of 10 set next is the one that counts.
        diamonds.Load();
        diamonds.SetValue(10);
    }
    // Takes the component from the prefab's root node only; children are not searched.
    template <typename T>
    T& Build(const char* prefab) {
        auto built = engine::ui::PrefabLoader::Of(engine()).Instantiate(prefab, *canvas);
        EXPECT_TRUE(built.Ok()) << built.Message();
        return *(*built)->GetComponent<T>();
    }
    Stat MakeStat(const char* name, const char* variable, bool visible) {
        Stat stat;
        stat.name = name;
        // The operand is bound to the variable found by name, so the variable must already exist
        // in the chart.
        stat.value = engine::flow::IntegerOperand::Bound(chart->FindVariable(variable));
        stat.isVisible = visible;
        return stat;
    }
    void GiveStats() {
        heroine->SetStats(
            {MakeStat("Courage", "courage", true), MakeStat("Secret", "secret", false),
             MakeStat("Kindness", "kindness", true)},
            {});
    }
    std::vector<std::pair<std::string, std::string>> Rows(const StatsScreen& screen) const {
        std::vector<std::pair<std::string, std::string>> rows;
        for (const auto& row : screen.Rows()) {
            rows.emplace_back(row->statName->GetText(), row->statValue->GetText());
        }
        return rows;
    }

    // Stays at -1 until something is saved, a value none of these balances takes.
    int saved = -1;
    IntegerHandler diamonds;
    engine::Node* canvas = nullptr;
    engine::flow::Flowchart* chart = nullptr;
    MainCharacterController* heroine = nullptr;
};

using RowList = std::vector<std::pair<std::string, std::string>>;

TEST_F(ResultScreens, StatsListTheVisibleStatsOnceEachOnACardThatFitsThem) {
    auto& stats = Build<StatsScreen>("ui/story/StatsScreen.json");
    stats.heroine = heroine;
    Advance(0.04);
    stats.Init();
    EXPECT_FALSE(stats.IsShown());
    float base = stats.BaseSize();

    // The first showing comes before any stats are given, to pin down the height of an empty card.
    stats.Show();
    EXPECT_TRUE(stats.IsShown());
    EXPECT_FLOAT_EQ(stats.background->Rect().sizeDelta.y, base) << "no stats: the base height";
    EXPECT_TRUE(stats.Rows().empty());

    GiveStats();
    stats.Show();
    Advance(0.04);
    // The second showing must replace the rows of the first and not add to them: two rows and a
    // height of base plus two row sizes, not four.
    stats.Show();
    Advance(0.04);
    EXPECT_EQ(Rows(stats), (RowList{{"Courage", "4"}, {"Kindness", "7"}}));
    EXPECT_FLOAT_EQ(stats.background->Rect().sizeDelta.y, base + 2 * stats.AnyStatSize());
    EXPECT_EQ(stats.baseStats->ChildCount(), 2u) << "the rows of the first showing are gone";

    stats.closeButton->Press();
    EXPECT_FALSE(stats.IsShown());
}

TEST_F(ResultScreens, EndScreenPaysItsDiamondsWithItsCompletion) {
    auto& end = Build<EndScreen>("ui/story/EndScreen.json");
    end.heroine = heroine;
    end.SetDiamondHandler(&diamonds);
    Advance(0.04);
    end.Init();
    end.SetBackground("art/ending.svg");
    EXPECT_EQ(end.backgroundImage->sprite, "art/ending.svg");
    int completions = 0;
    end.OnComplete.AddForever([&] { ++completions; });

    GiveStats();
    end.Show();
    // Shown now, paid with the completion: a game that dies here shows the screen again.
    EXPECT_EQ(diamonds.Value(), 10);
    // The label adds the reward of 3 to the balance of 10, although the balance itself has not
    // changed yet.
    EXPECT_EQ(end.diamondsCount->GetText(), "13 (+3)");
    EXPECT_EQ(Rows(end).size(), 2u);
    // The diamonds line has to stay the last child of its parent, below the rows added for the
    // stats.
    EXPECT_EQ(end.baseDiamondsInfo->Parent()->Children().back().get(), end.baseDiamondsInfo.Get());
    // No advert controller exists: the bonus button is never offered.
    EXPECT_FALSE(end.adsButton->GetNode().ActiveSelf());

    // An advert that was not watched to its reward changes nothing.
    end.RewardResult(false);
    EXPECT_EQ(end.diamondsCount->GetText(), "13 (+3)");
    // The bonus of 3 goes straight into the balance, 10 + 3 = 13. The first reward is still owed,
    // so the label shows 16 and a total gain of 6.
    end.RewardResult(true);
    EXPECT_EQ(diamonds.Value(), 13) << "the advert's bonus is paid at once";
    EXPECT_EQ(end.diamondsCount->GetText(), "16 (+6)");

    // Closing pays the reward still owed, 13 + 3 = 16, and the new balance is saved as well.
    end.closeButton->Press();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(diamonds.Value(), 16);
    EXPECT_EQ(saved, 16);
    EXPECT_TRUE(end.IsShown()) << "the story goes away, not the screen";
}

}  // namespace
}  // namespace talebound
