/*
 * Walks through the gallery scene as a user would, finding and tapping pieces by their
 * accessibility labels and checking the labels that appear in response. The steps share one
 * running scene, so each starts from the state the one before left.
 */
#include "engine/gallery/GalleryScreen.h"

#include <gtest/gtest.h>

#include "engine/ui/Accessibility.h"
#include "engine/ui/ModalDialog.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/EngineHarness.h"

namespace {

using engine::ui::Accessibility;

class GalleryTest : public testing_support::EngineTest {
protected:
    // The scene must be registered before scene 0 is loaded. The two frames after that let the
    // interface settle before labels are looked up.
    void SetUp() override {
        harness.InstallStandardServices();
        ui = &engine::ui::UiSystem::Install(engine());
        engine::gallery::RegisterGalleryScene(engine());
        engine().LoadSceneNow(0);
        harness.Frames(2);
    }
    bool Shows(const std::string& label) {
        return Accessibility::Find(Accessibility::Tree(*ui), label) != nullptr;
    }
    void Tap(const std::string& label) {
        auto status = Accessibility::Tap(*ui, label);
        // A failed ASSERT leaves only this helper, so the test body goes on after it.
        ASSERT_TRUE(status.Ok()) << status.Message();
        harness.Frames(2);
    }
    engine::ui::UiSystem* ui = nullptr;
};

TEST_F(GalleryTest, EveryPieceLoadsAndTheButtonsWork) {
    EXPECT_EQ(harness.LogText().find("error"), std::string::npos) << harness.LogText();
    EXPECT_TRUE(Shows("Talebound engine gallery"));
    EXPECT_TRUE(Shows("Taps: 0"));
    Tap("Tap me");
    Tap("Tap me");
    EXPECT_TRUE(Shows("Taps: 2"));
    // The tap itself must succeed, yet the counter stays at 2.
    Tap("Disabled");
    EXPECT_TRUE(Shows("Taps: 2"));

    Tap("Open dialog");
    EXPECT_TRUE(Shows("A modal dialog"));
    Tap("Say hi");
    EXPECT_FALSE(Shows("A modal dialog"));
    EXPECT_TRUE(Shows("Hi from the dialog"));

    Tap("Type your name");
    ASSERT_TRUE(Accessibility::Type(*ui, "Anna").Ok());
    harness.Frames(1);
    EXPECT_TRUE(Shows("Hello, Anna!"));

    Tap("Next page");
    harness.Advance(0.5);
    EXPECT_TRUE(Shows("Page 2 of 3"));

    Tap("Transition");
    harness.Advance(2.0);
    EXPECT_TRUE(Shows("Transition done"));
}

}  // namespace
