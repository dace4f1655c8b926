/*
 * Loads the story catalogue through a real AssetLoader and checks what is kept, what is refused
 * and what is requested again. Loading goes in stages: the list gives references to the stories,
 * GetStoriesDatas loads those entries, and an entry then loads its items and chapter on request.
 * Since the loader works on other threads, a test has to run frames until a load is done before it
 * reads the result. After a failure the matching release call comes before the next attempt.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/AssetLoader.h"
#include "game/story/catalogue/StoriesCollectList.h"
#include "tests/services/support/CloudTestSupport.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/TempDir.h"

namespace {

using talebound::AssetLoad;
using talebound::StoriesCollectList;
using talebound::StoryDataInfo;
using talebound::StoryGroup;

// The catalogue fixture copied into a content root of its own, so a test can break its files,
// loaded through a real asset loader on worker threads.
class CatalogueLoadTest : public ::testing::Test {
protected:
    // The loader member already exists at this point but has been asked for nothing, so the files
    // are in place before its first request.
    void SetUp() override {
        std::filesystem::copy(TB_CATALOGUE_FIXTURE, content.Path(),
                              std::filesystem::copy_options::recursive);
    }
    // Replaces the file's contents. The temporary stream is closed at the end of the statement, so
    // a load started on the next line reads the complete text.
    void Write(const std::string& address, const std::string& text) {
        std::ofstream(content.Path() / address) << text;
    }
    // Frames until `done`, in real time as well: the loader works on its own threads.
    bool FramesUntil(const std::function<bool()>& done) {
        return cloud_test::StepUntil([this] { harness.Frames(1); }, done);
    }
    // False for a null load, which the entries return when there is nothing to request. Done
    // covers failure as well as success, so callers still have to ask which one it was.
    template <typename T>
    bool Finish(const std::shared_ptr<AssetLoad<T>>& load) {
        return load && FramesUntil([&] { return load->Done(); });
    }
    // Brings in only the list; the entries are left to LoadEntries. It uses EXPECT because a fatal
    // ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<StoriesCollectList> LoadList() {
        engine::AssetReference reference("catalogue/EN.json");
        auto load = talebound::LoadStoriesCollectList(reference, loader);
        EXPECT_TRUE(Finish(load));
        EXPECT_TRUE(load->Succeeded()) << load->Error();
        return load->Result();
    }
    // Loads every entry; true when all succeeded.
    bool LoadEntries(StoriesCollectList& list, std::vector<std::string>* errors = nullptr) {
        // All loads are started before the first wait, so they run side by side. A failure does
        // not end the loop: the others are still waited for, and their errors are added when the
        // caller passed a list.
        auto loads = list.GetStoriesDatas(loader);
        bool ok = true;
        for (const auto& load : loads) {
            EXPECT_TRUE(Finish(load));
            if (load->Failed() && errors) {
                errors->push_back(load->Error());
            }
            ok = ok && load->Succeeded();
        }
        // Callers read StoryInfos right after this helper, so one more frame runs once the last
        // load has finished.
        harness.Frames(1);
        return ok;
    }

    // The order of these members matters. The loader is built from the content path and the
    // engine's main queue, so it has to come after both, and it is destroyed before them.
    testing_support::EngineHarness harness;
    testing_support::TempDir content;
    engine::AssetLoader loader{content.Path(), harness.Engine().MainQueue()};
};

TEST_F(CatalogueLoadTest, TheListAndEveryEntryLoadByReferenceInCatalogueOrder) {
    auto list = LoadList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->StoryInfosAsset().size(), 2u);
    // The references are known as soon as the list is read, while the story entries themselves
    // appear only after their own loads.
    EXPECT_TRUE(list->StoryInfos().empty());
    ASSERT_TRUE(LoadEntries(*list));
    ASSERT_EQ(list->StoryInfos().size(), 2u);

    // Index 0 is the first story of the list, whichever of the two loads finished first on the
    // worker threads.
    const StoryDataInfo& tide = *list->StoryInfos()[0];
    EXPECT_EQ(tide.StoryName(), "Low Tide");
    EXPECT_EQ(tide.StoryID(), "tide");
    EXPECT_EQ(tide.Tags(), std::vector<std::string>{"sea"});
    EXPECT_EQ(tide.MainMenuGroups(),
              (std::vector<StoryGroup>{StoryGroup::Ongoing, StoryGroup::Fantasy}));
    EXPECT_EQ(tide.Header(), "art/tide/header.svg");
    EXPECT_EQ(tide.LoadingBackgrounds().size(), 2u);
    EXPECT_FLOAT_EQ(tide.ChangeInterval(), 2.5f);
    EXPECT_FLOAT_EQ(tide.FadeTime(), 1.0f);  // the default
    EXPECT_TRUE(tide.IsNew());
    EXPECT_EQ(tide.TotalSeriesCount(), 3);
    EXPECT_EQ(tide.seasons[1].Series()[0].ChapterName(), "The Return");
    // Only the address is known at this stage; the items are loaded by a separate request.
    EXPECT_EQ(tide.itemsAsset.Address(), "stories/tide/items.json");

    const StoryDataInfo& glade = *list->StoryInfos()[1];
    EXPECT_TRUE(glade.InGroup(StoryGroup::Completed));
    EXPECT_FALSE(glade.IsNew());
    EXPECT_TRUE(glade.Tags().empty());

    // Loaded once: asking again starts nothing.
    EXPECT_TRUE(list->GetStoriesDatas(loader).empty());
}

TEST_F(CatalogueLoadTest, AFailedEntryLeavesTheCatalogueEmptyUntilTheWholeLoadIsRetried) {
    auto list = LoadList();
    // The count of 1 makes just the next request fail, so the retry below succeeds with unchanged
    // files.
    loader.FailAddress("stories/glade/story.EN.json", 1);
    std::vector<std::string> errors;
    EXPECT_FALSE(LoadEntries(*list, &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("stories/glade/story.EN.json"), std::string::npos) << errors[0];
    // The other story did load, yet it is not offered alone: the catalogue is filled completely or
    // not at all.
    EXPECT_TRUE(list->StoryInfos().empty());

    // Drops the failed attempt, so that GetStoriesDatas has loads to start again.
    list->ReleaseAssets();
    ASSERT_TRUE(LoadEntries(*list));
    EXPECT_EQ(list->StoryInfos().size(), 2u);
}

TEST_F(CatalogueLoadTest, AnEntryThatDoesNotParseFailsItsLoadWithTheFileAndThePlace) {
    auto list = LoadList();
    Write("stories/glade/story.EN.json", R"({"format": 1, "storyName": "G"})");
    std::vector<std::string> errors;
    EXPECT_FALSE(LoadEntries(*list, &errors));
    ASSERT_EQ(errors.size(), 1u);
    // The message is built from the address, the field and the problem, and is compared in full to
    // hold that form.
    EXPECT_EQ(errors[0], "stories/glade/story.EN.json: storyID: missing");
    EXPECT_TRUE(list->StoryInfos().empty());

    // Two stories under one identifier: the catalogue does not load.
    std::ifstream tide(content.Path() / "stories/tide/story.EN.json");
    // Copies the whole file into a string. The extra parentheses around the first argument keep
    // the line from being parsed as a function declaration.
    std::string text((std::istreambuf_iterator<char>(tide)), std::istreambuf_iterator<char>());
    Write("stories/glade/story.EN.json", text);
    list->ReleaseAssets();
    errors.clear();
    EXPECT_FALSE(LoadEntries(*list, &errors));
    ASSERT_EQ(errors.size(), 1u);
    // The fragment stops at "stories/" because either file may be the one that got the identifier
    // first.
    EXPECT_NE(errors[0].find("storyID: \"tide\" is already the identifier of stories/"),
              std::string::npos)
        << errors[0];
    EXPECT_TRUE(list->StoryInfos().empty());
}

TEST_F(CatalogueLoadTest, ACatalogueFileThatDoesNotParseFailsItsLoad) {
    // The list is refused when it is parsed, so it does not matter that a.json does not exist. The
    // second mention, stories[1], is the one reported.
    Write("catalogue/EN.json",
          R"({"format": 1, "language": "EN", "stories": ["a.json", "a.json"]})");
    engine::AssetReference reference("catalogue/EN.json");
    auto load = talebound::LoadStoriesCollectList(reference, loader);
    ASSERT_TRUE(Finish(load));
    EXPECT_TRUE(load->Failed());
    EXPECT_EQ(load->Error(), "catalogue/EN.json: stories[1]: \"a.json\" is listed twice");
    EXPECT_FALSE(load->Result());
}

TEST_F(CatalogueLoadTest, ItemsAndChaptersLoadOnceAndAreKept) {
    auto list = LoadList();
    ASSERT_TRUE(LoadEntries(*list));
    StoryDataInfo& tide = *list->StoryInfos()[0];

    // A load that is not null means that a request was started; the null results further down mean
    // that none was needed.
    auto items = tide.LoadItems(loader);
    ASSERT_TRUE(items);
    auto chapter = tide.CurrentSeriesInfo().LoadStoryPrefab(loader);
    ASSERT_TRUE(chapter);
    // Nobody polls the loads: the entry's own waits keep the results.
    ASSERT_TRUE(FramesUntil([&] { return tide.Items() && tide.CurrentSeriesInfo().StoryGO(); }));
    EXPECT_TRUE(items->Succeeded());
    EXPECT_EQ(tide.Items()->CharacterSkins()[0].GetID(), "skin_nell");
    EXPECT_EQ(tide.Items()->AllItems().size(), 4u);
    EXPECT_EQ(tide.CurrentSeriesInfo().StoryGO()->address, "stories/tide/chapters/s1e1.json");
    EXPECT_NE(tide.CurrentSeriesInfo().StoryGO()->text.find("s1e1 begins."), std::string::npos);

    // Once loaded nothing is requested again, even when the files would now fail.
    loader.FailAddress("stories/tide/items.json");
    loader.FailAddress("stories/tide/chapters/s1e1.json");
    EXPECT_FALSE(tide.LoadItems(loader));
    EXPECT_FALSE(tide.CurrentSeriesInfo().LoadStoryPrefab(loader));
    // The next series is loaded when the story is opened on it.
    EXPECT_FALSE(tide.seasons[0].Series()[1].StoryGO());
}

TEST_F(CatalogueLoadTest, ItemsOrAChapterThatDoNotParseFailTheirLoadAndAreAskedForAgain) {
    auto list = LoadList();
    ASSERT_TRUE(LoadEntries(*list));
    StoryDataInfo& tide = *list->StoryInfos()[0];
    // Both replacement files are valid JSON and fail on their content: there is no skin for the
    // heroine, and the chapter has no blocks.
    Write("stories/tide/items.json", R"({"format": 1, "characterSkins": [], "items": []})");
    Write("stories/tide/chapters/s1e1.json", R"({"format": 1, "name": "x"})");

    auto items = tide.LoadItems(loader);
    auto chapter = tide.CurrentSeriesInfo().LoadStoryPrefab(loader);
    ASSERT_TRUE(Finish(items));
    ASSERT_TRUE(Finish(chapter));
    EXPECT_TRUE(items->Failed());
    EXPECT_EQ(items->Error(), "stories/tide/items.json: characterSkins: the heroine needs a skin");
    EXPECT_TRUE(chapter->Failed());
    EXPECT_EQ(chapter->Error(),
              "stories/tide/chapters/s1e1.json: blocks: a chapter needs a list of blocks");
    // Failed results are not stored, so the entry still counts as having no items and no chapter.
    EXPECT_FALSE(tide.Items());
    EXPECT_FALSE(tide.CurrentSeriesInfo().StoryGO());

    // A request that fails on the way (no file) fails the same way.
    std::filesystem::remove(content.Path() / "stories/tide/items.json");
    // Clears the failed load first, so that LoadItems makes a new request.
    tide.ReleaseItems();
    items = tide.LoadItems(loader);
    ASSERT_TRUE(Finish(items));
    EXPECT_TRUE(items->Failed());
    // Only the presence of a text is checked, as its wording depends on how the missing file is
    // reported.
    EXPECT_FALSE(items->Error().empty());

    // The file was removed above, which matters because a plain filesystem copy reports an error
    // when the target already exists.
    std::filesystem::copy(std::filesystem::path(TB_CATALOGUE_FIXTURE) / "stories/tide/items.json",
                          content.Path() / "stories/tide/items.json");
    tide.ReleaseItems();
    items = tide.LoadItems(loader);
    ASSERT_TRUE(Finish(items));
    EXPECT_TRUE(items->Succeeded()) << items->Error();
    EXPECT_TRUE(tide.Items());
}

}  // namespace
