#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/ui/PrefabLoader.h"
#include "engine/ui/RenderTextMeasurer.h"
#include "engine/ui/UiSystem.h"
#include "game/core/shell/ShellPrefabTypes.h"
#include "game/story/controller/StoryComponents.h"
#include "game/ui/localization/UILocalizationManager.h"
#include "game/ui/localization/UILocalizedTMP.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/game/ui/TextFits.h"
#include "tests/support/EngineHarness.h"

namespace localization_test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every screen prefab of the game, each built on its own: the folders of the menu, the story,
// the settings, the sign-in window, the rewards and the shell's own screens.
std::vector<std::string> ScreenPrefabs() {
    const fs::path ui = fs::path(TB_SOURCE_DIR) / "assets/ui";
    std::vector<std::string> prefabs;
    for (const char* folder : {"core", "menu", "rewards", "settings", "signin", "story"}) {
        if (!fs::exists(ui / folder)) {
            continue;
        }
        for (const auto& entry : fs::directory_iterator(ui / folder)) {
            // The game manager builds the whole game; its screens are listed one by one here.
            if (entry.path().extension() == ".json" && entry.path().stem() != "GameManager") {
                prefabs.push_back(fs::relative(entry.path(), ui.parent_path()).string());
            }
        }
    }
    return prefabs;
}

// Each screen's localised texts, laid out by the renderer's own text layout: in English they
// fit their boxes, and in Russian they fit wherever the English text fits.
class ScreensFitTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        harness.InstallStandardServices();
        engine::RendererOptions options;
        options.mode = engine::RenderMode::Headless;
        options.width = 540;
        options.height = 960;
        auto created = engine::Renderer::Create(options);
        ASSERT_TRUE(created.Ok()) << created.Message();
        renderer = std::move(*created);
        render_test::PinLoadedLibraries();
        engine::ui::UseTextLayout(engine(), renderer->SharedText());
        ui = &engine::ui::UiSystem::Install(engine());

        talebound::UILocalizationManager::SystemLanguage() = [] { return std::string("en"); };
        auto& localization = engine().CreateRoot("Localization");
        localization.SetActive(false);
        localization.AddComponent<talebound::UILocalizationManager>().csvFile =
            ReadFile(fs::path(TB_SOURCE_DIR) / "assets/localization.csv");
        localization.SetActive(true);
        auto& loader = engine::ui::PrefabLoader::Of(engine());
        talebound::RegisterShellPrefabTypes(loader);
        talebound::RegisterStoryComponents(loader);
    }
    void TearDown() override {
        talebound::UILocalizationManager::SystemLanguage() = {};
        renderer.reset();
    }

    // Path → whether the text fits, for every active localised text on the canvas.
    std::map<std::string, std::pair<bool, std::string>> Measure(engine::Node& canvas) {
        harness.Frames(2);
        ui->BuildFrame();
        std::map<std::string, std::pair<bool, std::string>> found;
        for (auto* localized : canvas.GetComponentsInChildren<talebound::UILocalizedTMP>()) {
            auto* text = localized->GetNode().GetComponent<engine::ui::Text>();
            if (text == nullptr || !localized->GetNode().ActiveInHierarchy()) {
                continue;
            }
            found[ui_test::PathOf(localized->GetNode())] = {ui_test::Fits(*text), text->GetText()};
        }
        return found;
    }

    static void ShowAll(engine::Node& node) {
        node.SetActive(true);
        for (const auto& child : node.Children()) {
            ShowAll(*child);
        }
    }

    std::unique_ptr<engine::Renderer> renderer;
    engine::ui::UiSystem* ui = nullptr;
};

TEST_F(ScreensFitTest, EveryScreensRussianTextsFitWhereTheEnglishOnesFit) {
    auto prefabs = ScreenPrefabs();
    ASSERT_GT(prefabs.size(), 15U) << "the screens were not found";
    auto* manager = talebound::UILocalizationManager::Instance();
    ASSERT_NE(manager, nullptr);
    size_t measured = 0;
    for (const auto& prefab : prefabs) {
        SCOPED_TRACE(prefab);
        auto& canvas = engine().CreateRoot("Canvas");
        canvas.Rect().Stretch();
        auto built = engine::ui::PrefabLoader::Of(engine()).Instantiate(prefab, canvas);
        ASSERT_TRUE(built.Ok()) << built.Message();
        // Parts a screen shows only at times (an error line, the signed-in buttons) are measured
        // too.
        ShowAll(**built);
        manager->SetLanguage("EN");
        auto english = Measure(canvas);
        manager->SetLanguage("RU");
        auto russian = Measure(canvas);
        for (const auto& [path, fit] : english) {
            EXPECT_TRUE(fit.first) << path << " \"" << fit.second << "\" does not fit";
            auto other = russian.find(path);
            ASSERT_TRUE(other != russian.end()) << path << " has no Russian text";
            EXPECT_TRUE(!fit.first || other->second.first)
                << path << " \"" << other->second.second
                << "\" does not fit where the English text fits";
        }
        measured += english.size();
        engine().Destroy(canvas);
        harness.Frames(1);
    }
    EXPECT_GT(measured, 50U) << "too few texts were measured to speak for the screens";
}

}  // namespace
}  // namespace localization_test
