/*
 * Installs the standard services on the harness's engine and uses them together: preferences store
 * under the harness's data directory, and a tween from CurrentTweens moves as frames advance.
 */
#include "engine/runtime/StandardServices.h"

#include <gtest/gtest.h>

#include "engine/assets/AssetLoader.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/tween/EngineTweens.h"
#include "engine/tween/TweenManager.h"
#include "tests/support/EngineHarness.h"

namespace {

using testing_support::EngineTest;

TEST_F(EngineTest, ServicesAreFoundAndTweensMoveWithTheFrames) {
    harness.InstallStandardServices();
    auto& prefs = engine().Service<engine::PreferenceStore>();
    ASSERT_TRUE(prefs.SetInt("cards", 2).Ok());
    EXPECT_EQ(prefs.FilePath().parent_path(), harness.DataDir());
    EXPECT_NE(engine().Find<engine::AssetLoader>(), nullptr);

    float value = 0;
    engine::CurrentTweens().To<float>([&] { return value; }, [&](float v) { value = v; }, 10.0f,
                                      1.0);
    harness.Advance(0.5);
    EXPECT_GT(value, 0.0f);
    EXPECT_LT(value, 10.0f);
    // The run is now 1.1 s against a 1.0 s tween, so the end value must be met exactly; at 0.5 s
    // just the open range is checked, because no ease is set.
    harness.Advance(0.6);
    EXPECT_FLOAT_EQ(value, 10.0f);
}

}  // namespace
