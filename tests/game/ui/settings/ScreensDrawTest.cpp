/*
 * Draws the settings screen and then the sign-in window to picture files, checks the card colour
 * at one point of each, and checks whether the localised texts fit. For each pair of language and
 * theme, Start builds a new run and a headless renderer, Shoot draws and reloads the picture, At
 * reads a pixel and CheckFits walks the canvas. The English results are kept across the cases and
 * are the measure for Russian, so the English cases have to run first.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/ui/RenderTextMeasurer.h"
#include "game/ui/localization/UILocalizedTMP.h"
#include "game/ui/signin/SignInPrefabTypes.h"
#include "game/ui/signin/SignInWindow.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/game/ui/TextFits.h"
#include "tests/game/ui/settings/SettingsFixture.h"

namespace settings_test {
namespace {

struct Pixel {
    int r = 0, g = 0, b = 0;
};

// The settings screen and the sign-in window drawn by the real renderer offscreen, in both themes
// and both languages. The pictures go to TB_SCREENSHOT_DIR when it is set (for looking at them),
// else into the test's data directory.
class ScreensDrawTest : public ::testing::Test {
protected:
    void SetUp() override { talebound::ThemeState::Reset(); }
    void TearDown() override {
        run.reset();
        talebound::ThemeState::Reset();
    }

    void Start(const std::string& language, int theme) {
        run = std::make_unique<SettingsRun>(dataDir.Path());
        // Both choices are stored before Init, so that the screen comes up in them instead of
        // being switched afterwards.
        ASSERT_TRUE(run->Prefs().SetInt("theme", theme).Ok());
        ASSERT_TRUE(run->Prefs().SetInt("ui_lang", language == "RU" ? 1 : 0).Ok());
        engine::RendererOptions options;
        options.mode = engine::RenderMode::Headless;
        // Half the 1080 × 1920 canvas in each direction. At divides by two to match, so the two
        // must change together.
        options.width = 540;
        options.height = 960;
        auto created = engine::Renderer::Create(options);
        ASSERT_TRUE(created.Ok()) << created.Message();
        renderer = std::move(*created);
        render_test::PinLoadedLibraries();
        engine::ui::UseTextLayout(run->harness.Engine(), renderer->SharedText());
        run->Init();
    }
    std::filesystem::path Folder() const {
        const char* wanted = std::getenv("TB_SCREENSHOT_DIR");
        return wanted != nullptr && *wanted != 0 ? std::filesystem::path(wanted)
                                                 : dataDir.Path() / "screens";
    }
    // Records, per localised text of the screens, whether it fits; in Russian a text must fit
    // wherever its English one does.
    void CheckFits(const std::string& language) {
        for (auto* localized : run->harness.Engine()
                                   .Find("Canvas")
                                   ->GetComponentsInChildren<talebound::UILocalizedTMP>()) {
            auto* text = localized->GetNode().GetComponent<engine::ui::Text>();
            // Hidden texts are passed over, so a screen has to be open when its texts are checked.
            if (text == nullptr || !localized->GetNode().ActiveInHierarchy()) {
                continue;
            }
            std::string path = ui_test::PathOf(localized->GetNode());
            bool fits = ui_test::Fits(*text);
            if (language == "EN") {
                // The second theme overwrites the first one's result for the same path. A Russian
                // text is not judged when its path has no English entry or the English text did
                // not fit.
                englishFits[path] = fits;
                EXPECT_TRUE(fits) << path << " \"" << text->GetText() << "\" does not fit";
            } else if (englishFits.count(path) == 1 && englishFits[path]) {
                EXPECT_TRUE(fits) << path << " \"" << text->GetText()
                                  << "\" does not fit where the English text fits";
            }
        }
    }
    // Draws until every picture has arrived, writes the shot and reads it back.
    void Shoot(const std::string& name) {
        auto& ui = engine::ui::UiSystem::Install(run->harness.Engine());
        // Forty rounds with a 5 ms pause give the pictures at least 200 ms of real time to load.
        for (int i = 0; i < 40; ++i) {
            run->harness.Frames(1);
            renderer->Draw(ui.BuildFrame());
            SDL_Delay(5);
        }
        auto file = Folder() / name;
        auto shot = renderer->Screenshot(file);
        ASSERT_TRUE(shot.Ok()) << shot.Message();
        if (image != nullptr) {
            SDL_FreeSurface(image);
        }
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        // RGBA32 puts the bytes in the order red, green, blue, alpha on any machine, and At reads
        // them by position. The conversion makes a new surface, so the loaded one is freed as
        // well.
        image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
    // The pixel under a point of the 1080 × 1920 canvas, y down.
    Pixel At(int x, int y) const {
        // The pitch is the length of a row in bytes, padding included, so rows are stepped in
        // bytes. The canvas point (64, 946) becomes pixel (32, 473), which starts 32 × 4 = 128
        // bytes into row 473. A picture must be loaded and the point must lie on the canvas.
        const auto* row = static_cast<const Uint8*>(image->pixels) + (y / 2) * image->pitch;
        const Uint8* p = row + (x / 2) * 4;
        return {p[0], p[1], p[2]};
    }
    static void ExpectNear(Pixel got, Pixel want, const std::string& what) {
        // The margin allows for small drawing differences: for the dark card's red of 0x22, which
        // is 34, values from 24 to 44 pass.
        EXPECT_NEAR(got.r, want.r, 10) << what;
        EXPECT_NEAR(got.g, want.g, 10) << what;
        EXPECT_NEAR(got.b, want.b, 10) << what;
    }
    void FreeImage() {
        if (image != nullptr) {
            SDL_FreeSurface(image);
            image = nullptr;
        }
    }

    testing_support::TempDir dataDir;
    std::unique_ptr<SettingsRun> run;
    std::unique_ptr<engine::Renderer> renderer;
    SDL_Surface* image = nullptr;
    std::map<std::string, bool> englishFits;
};

TEST_F(ScreensDrawTest, SettingsAndSignInAreDrawnInEachThemeAndLanguage) {
    struct Case {
        const char* language;
        int theme;
        Pixel surface;
    };
    for (const Case& c : {Case{"EN", 1, {0x22, 0x1C, 0x33}}, Case{"EN", 0, {0xFF, 0xFF, 0xFF}},
                          Case{"RU", 1, {0x22, 0x1C, 0x33}}, Case{"RU", 0, {0xFF, 0xFF, 0xFF}}}) {
        std::string suffix = std::string(c.language) + (c.theme == 1 ? "-dark" : "-light");
        SCOPED_TRACE(suffix);
        Start(c.language, c.theme);
        run->menu->ShowMenu();
        Shoot("settings-" + suffix + ".png");
        // Left of the rows, below the language row, the card shows its surface.
        ExpectNear(At(64, 290 + 656), c.surface, "the settings card");
        CheckFits(c.language);

        // Both screens sit on the same canvas, which CheckFits walks as a whole, so the settings
        // screen is closed before the sign-in window opens.
        run->menu->CloseMenu();
        auto& loader = engine::ui::PrefabLoader::Of(run->harness.Engine());
        talebound::RegisterSignInPrefabTypes(loader);
        auto built = loader.Instantiate("ui/signin/SignInWindow.json",
                                        *run->harness.Engine().Find("Canvas"));
        ASSERT_TRUE(built.Ok()) << built.Message();
        auto* window = (*built)->GetComponent<talebound::SignInWindow>();
        window->Init(*run->firebase);
        window->ShowMenu();
        window->email->SetText("reader@mail.com");
        window->password->SetText("five5");
        window->Register();
        Shoot("signin-" + suffix + ".png");
        // Left of the fields, between the error and the sign-in button.
        ExpectNear(At(96, 400 + 720), c.surface, "the sign-in card");
        CheckFits(c.language);
        // The data directory and the English results outlast the case; the engine and renderer do
        // not. Preferences therefore stay on disk, which is why Start writes theme and language
        // each time.
        FreeImage();
        renderer.reset();
        run.reset();
        talebound::ThemeState::Reset();
    }
}

}  // namespace
}  // namespace settings_test
