/*
 * Runs two harness engines side by side in one process and checks that neither sees the other's
 * state. The fixture installs the standard services on both, then the tests drive them by turns,
 * so anything shared between engines would show up as a value in the wrong one. Services,
 * registries, scene roots, clocks, tweens and the current-engine pointer are covered, and the last
 * test destroys one engine while the other goes on.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/assets/AssetLoader.h"
#include "engine/core/Component.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/runtime/StandardServices.h"
#include "engine/tween/EngineTweens.h"
#include "engine/tween/TweenManager.h"
#include "tests/support/EngineHarness.h"

namespace {

using testing_support::EngineHarness;

// Notes which engine Current() names while its frame runs.
class CurrentProbe : public engine::Component {
public:
    engine::Engine* seen = nullptr;
    void Update() override { seen = &engine::Engine::Current(); }
};

class Host : public engine::Component {};

// A registry that a layer above keeps per engine through Engine::Get.
struct NameRegistry {
    std::vector<std::string> names;
};

class TwoEnginesTest : public ::testing::Test {
protected:
    void SetUp() override {
        a->InstallStandardServices();
        b->InstallStandardServices();
    }
    // Held by pointer so that a test can destroy one engine early with reset.
    std::unique_ptr<EngineHarness> a = std::make_unique<EngineHarness>();
    std::unique_ptr<EngineHarness> b = std::make_unique<EngineHarness>();
};

TEST_F(TwoEnginesTest, ServicesTreesAndRegistriesAreTheirOwn) {
    engine::Engine& ea = a->Engine();
    engine::Engine& eb = b->Engine();
    EXPECT_NE(&ea.Service<engine::PreferenceStore>(), &eb.Service<engine::PreferenceStore>());
    EXPECT_NE(&ea.Service<engine::AssetLoader>(), &eb.Service<engine::AssetLoader>());
    EXPECT_NE(&engine::TweensOf(ea), &engine::TweensOf(eb));

    ASSERT_TRUE(ea.Service<engine::PreferenceStore>().SetInt("cards", 3).Ok());
    EXPECT_FALSE(eb.Service<engine::PreferenceStore>().HasKey("cards"));

    ea.Get<NameRegistry>().names.push_back("say");
    // Repeated Get calls must return the same object, or the name pushed above would be lost.
    EXPECT_EQ(&ea.Get<NameRegistry>(), &ea.Get<NameRegistry>());
    EXPECT_EQ(ea.Get<NameRegistry>().names.size(), 1U);
    EXPECT_TRUE(eb.Get<NameRegistry>().names.empty());

    ea.CreateRoot("Menu");
    EXPECT_NE(ea.Find("Menu"), nullptr);
    EXPECT_EQ(eb.Find("Menu"), nullptr);
}

TEST_F(TwoEnginesTest, EachFrameRunsOnItsOwnClocksAndTweens) {
    engine::Engine& ea = a->Engine();
    engine::Engine& eb = b->Engine();
    auto& probeA = ea.CreateRoot("P").AddComponent<CurrentProbe>();
    auto& probeB = eb.CreateRoot("P").AddComponent<CurrentProbe>();
    a->Frames(1);
    b->Frames(1);
    EXPECT_EQ(probeA.seen, &ea);
    EXPECT_EQ(probeB.seen, &eb);

    // B runs two seconds ahead; a one-second wait started in A still counts A's time.
    b->Advance(2.0);
    bool resumed = false;
    auto& host = ea.CreateRoot("H").AddComponent<Host>();
    // The lambda captures nothing and takes the flag as a parameter: captures would die with the
    // temporary lambda, while parameters live in the coroutine frame.
    host.StartRoutine([](bool& done) -> engine::Routine {
        co_await engine::WaitForSeconds(1.0);
        done = true;
    }(resumed));
    b->Advance(2.0);
    EXPECT_FALSE(resumed);
    a->Advance(1.1);
    EXPECT_TRUE(resumed);

    float value = 0;
    engine::TweensOf(eb).To<float>([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0);
    // Two seconds of A would finish this one-second tween if A stepped B's manager.
    a->Advance(2.0);
    EXPECT_EQ(value, 0.0f);
    b->Advance(1.1);
    EXPECT_FLOAT_EQ(value, 10.0f);
}

TEST_F(TwoEnginesTest, OneGoingAwayLeavesTheOtherWhole) {
    engine::Engine& eb = b->Engine();
    auto& probe = eb.CreateRoot("P").AddComponent<CurrentProbe>();
    a.reset();
    // Checked before b runs a frame, so the pointer must name b as soon as a is gone.
    EXPECT_EQ(engine::Engine::CurrentOrNull(), &eb);
    b->Frames(1);
    EXPECT_EQ(probe.seen, &eb);
    EXPECT_TRUE(eb.Service<engine::PreferenceStore>().SetInt("cards", 1).Ok());
}

}  // namespace
