/*
 * Runs storyctl lint on content written to a temporary directory and compares the exit code and,
 * in most tests, the whole output. ContentRoot lays down a small story with a few of its files
 * left out; a test adds or overwrites a file, lints it and knows which findings to expect.
 * Comparing whole outputs also fixes the order of the findings and shows that correct content goes
 * unreported. One test lints the project's own assets instead.
 */
#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tests/tools/StoryctlRun.h"

namespace {

using storyctl_test::Quoted;
using storyctl_test::Storyctl;
using storyctl_test::WriteFile;

// A content root of one story: its table, its art, its info, collection and chapter.
struct ContentRoot {
    // Has to stay declared before root, whose initialiser uses it. It removes the whole tree when
    // the test ends.
    testing_support::TempDir dir;
    std::filesystem::path root = dir / "assets";

    ContentRoot() {
        // lint looks upward from a file for this table to find the content root, so it has to
        // exist even for tests that check no key. ui_only_en has no RU text, and ui_gone, used
        // further down, has no row at all.
        WriteFile(root / "localization.csv",
                  "key,EN,RU\nui_ok,OK,ОК\nui_only_en,Only,\ngroup_ongoing,Ongoing,Новые\n");
        // The art and audio named below have their files here except loading.svg, ember.svg,
        // calm.svg, attic.svg and theme.ogg. Each of those five is a finding in some test, so
        // adding one here breaks an expected output.
        for (const char* art : {"cover.svg", "header.svg", "preview.svg", "end.svg", "ink.svg",
                                "ink_smile.svg", "coat.svg", "hall.svg"}) {
            WriteFile(root / "art/stories/tale" / art, "<svg xmlns='http://www.w3.org/2000/svg'/>");
        }
        // The seasons list ties the chapter to this story, and itemsAsset ties the story to its
        // collection. lint needs both links to learn which items and skins the chapter can use.
        WriteFile(root / "stories/tale/story.EN.json", R"({"format": 1, "storyName": "Tale",
            "storyID": "tale", "mainMenuGroups": ["Ongoing"], "decription": "A tale.",
            "header": "art/stories/tale/header.svg", "image": "art/stories/tale/cover.svg",
            "background": "art/stories/tale/preview.svg",
            "loadingBackgrounds": ["art/stories/tale/loading.svg"],
            "endScreenBackground": "art/stories/tale/end.svg",
            "seasons": [{"seriesInfo": [
                {"chapterName": "One", "storyPrefabAsset": "stories/tale/chapters/one.EN.json"}]}],
            "itemsAsset": "stories/tale/items.EN.json"})");
        // Ink has pictures for Normal, Smile and the custom emotion soaked, Ember for Normal
        // alone, so an emotion can be present in one skin and absent from the other. Chapters
        // refer to these entries with the type in front: item_Dress_coat, skin_ink.
        WriteFile(root / "stories/tale/items.EN.json", R"({"format": 1,
            "characterSkins": [
              {"skinName": "Ink", "skinID": "ink", "emotions": [
                {"emotion": "Normal", "sprite": "art/stories/tale/ink.svg"},
                {"emotion": "Smile", "sprite": "art/stories/tale/ink_smile.svg"},
                {"emotion": "Custom", "emotionID": "soaked", "sprite": "art/stories/tale/ink.svg"}]},
              {"skinName": "Ember", "skinID": "ember", "emotions": [
                {"emotion": "Normal", "sprite": "art/stories/tale/ember.svg"}]}],
            "items": [{"itemName": "Coat", "itemType": "Dress", "itemID": "coat",
                       "itemSprite": "art/stories/tale/coat.svg"}]})");
        // Findings count commands from 0: hall.svg is command 0 and passes, the missing attic.svg
        // is 1, and the unlock command is 6, where coat and ink are known and item_Hair_bun is
        // not.
        WriteFile(Chapter(), R"({"name": "one",
            "characters": [{"id": "heroine", "name": "You",
                            "portraits": {"calm": "art/stories/tale/calm.svg"}}],
            "blocks": [{"name": "Start", "commands": [
              {"type": "SetBackground", "image": "art/stories/tale/hall.svg"},
              {"type": "SetBackground", "image": "art/stories/tale/attic.svg"},
              {"type": "PlayMusic", "clip": "audio/tale/theme.ogg"},
              {"type": "SetEmotionCommand", "emotion": "Smile"},
              {"type": "SetEmotionCommand", "emotion": "Custom", "emotionId": "soaked"},
              {"type": "SetEmotionCommand", "emotion": "Sad"},
              {"type": "UnlockAwailableItemsCommand", "awailableItemsId": ["item_Dress_coat", "skin_ink", "item_Hair_bun"]}]}]})");
    }
    std::filesystem::path Chapter() const { return root / "stories/tale/chapters/one.EN.json"; }
};

TEST(StoryctlContentLint, ChecksAChaptersAddressesAndItsStorysCollection) {
    ContentRoot content;
    auto run = Storyctl("lint " + Quoted(content.Chapter()));
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    std::string file = content.Chapter().string();
    std::string root = content.root.string();
    std::string items = "stories/tale/items.EN.json";
    // Eight findings in a fixed order: the portrait, the missing addresses, then what the
    // collection lacks. Smile and soaked are missing from ember alone and give one line apiece;
    // Sad is missing from both skins and gives two lines for command 5, in the order of the
    // collection.
    EXPECT_EQ(run.output,
              file +
                  ": character heroine: portrait calm: \"art/stories/tale/calm.svg\" does not "
                  "exist under " +
                  root + "\n" + file +
                  ":Start:1 SetBackground: \"art/stories/tale/attic.svg\" does not exist "
                  "under " +
                  root + "\n" + file +
                  ":Start:2 PlayMusic: \"audio/tale/theme.ogg\" does not exist under " + root +
                  "\n" + file + ":Start:3 SetEmotionCommand: skin \"ember\" of " + items +
                  " has no picture for emotion Smile (its first picture shows instead)\n" + file +
                  ":Start:4 SetEmotionCommand: skin \"ember\" of " + items +
                  " has no picture for emotion Custom \"soaked\" (its first picture shows "
                  "instead)\n" +
                  file + ":Start:5 SetEmotionCommand: skin \"ink\" of " + items +
                  " has no picture for emotion Sad (its first picture shows instead)\n" + file +
                  ":Start:5 SetEmotionCommand: skin \"ember\" of " + items +
                  " has no picture for emotion Sad (its first picture shows instead)\n" + file +
                  ":Start:6 UnlockAwailableItemsCommand: \"item_Hair_bun\" is not in the item "
                  "collection " +
                  items + "\n");
}

TEST(StoryctlContentLint, ChecksTheStoryInfoCollectionAndCatalogueAddresses) {
    ContentRoot content;
    WriteFile(content.root / "catalogue/EN.json",
              R"({"format": 1, "language": "EN", "stories": ["stories/tale/story.EN.json",
                  "stories/gone/story.EN.json"]})");
    std::string root = content.root.string();
    struct Case {
        std::string file;
        std::string output;
    };
    std::string info = (content.root / "stories/tale/story.EN.json").string();
    std::string items = (content.root / "stories/tale/items.EN.json").string();
    std::string catalogue = (content.root / "catalogue/EN.json").string();
    // Each file is linted alone and has one missing address, named by its place in the JSON with
    // indexes from 0. The story info's output says nothing of ember.svg: the faults of the
    // collection it points to are not repeated there.
    const Case cases[] = {
        {info, info +
                   ": loadingBackgrounds[0]: \"art/stories/tale/loading.svg\" does not exist "
                   "under " +
                   root + "\n"},
        {items, items +
                    ": characterSkins[1].emotions[0].sprite: \"art/stories/tale/ember.svg\" "
                    "does not exist under " +
                    root + "\n"},
        {catalogue, catalogue +
                        ": stories[1]: \"stories/gone/story.EN.json\" does not exist "
                        "under " +
                        root + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto run = Storyctl("lint " + Quoted(c.file));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, c.output);
    }
    // A story info the game could not read is one line with the reader's message.
    WriteFile(info, R"({"format": 1, "storyID": "tale"})");
    auto broken = Storyctl("lint " + Quoted(info));
    EXPECT_EQ(broken.exitCode, 1);
    // rfind from position 0 can match only at the start, so this checks that the output begins
    // with the path. The reader's wording is left open.
    EXPECT_EQ(broken.output.rfind(info + ": ", 0), 0u) << broken.output;
    EXPECT_EQ(std::count(broken.output.begin(), broken.output.end(), '\n'), 1) << broken.output;
}

// A chapter belongs to a story because the story info lists it, not because of where it lies:
// stray.json sits beside the listed chapter and still has no collection. Its emotion cannot be
// looked up, and lint reports that instead of passing the file.
TEST(StoryctlContentLint, AChapterNoStoryListsCannotHaveItsItemsChecked) {
    ContentRoot content;
    auto stray = content.root / "stories/tale/chapters/stray.json";
    WriteFile(stray, R"({"name": "stray", "blocks": [{"name": "Start", "commands": [
        {"type": "SetEmotionCommand", "emotion": "Smile"}]}]})");
    auto run = Storyctl("lint " + Quoted(stray));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, stray.string() + ": no story info under " + content.root.string() +
                              "/stories/{storyID}/ lists this chapter, so the items, skins and "
                              "emotions it uses cannot be checked\n");
}

// Keys are checked language by language: one with an empty text is reported for that language, one
// without a row for all the table's languages.
TEST(StoryctlContentLint, ChecksTheLocalisationKeysOfPrefabsAndCode) {
    ContentRoot content;
    auto prefab = content.root / "ui/menu/Menu.json";
    // Title's key has both texts and passes. Label lies two levels down, and its finding names it
    // by the path of object names, Menu/Row/Label.
    WriteFile(prefab, R"({"name": "Menu", "components": [], "children": [
        {"name": "Title", "components": [{"type": "UILocalizedTMP", "key": "group_ongoing"}]},
        {"name": "Row", "children": [{"name": "Label",
          "components": [{"type": "UILocalizedTMP", "key": "group_lost"}]}]}]})");
    auto code = content.dir / "game/menu/Page.cpp";
    // The third line of this source holds both bad keys and gives a finding for each. ui_ok, on
    // the second and fourth, has both texts and goes unreported.
    WriteFile(code,
              "void Page::Show() {\n"
              "    title->SetText(UILocalizationFormat::L(\"ui_ok\"));\n"
              "    UILocalizedModal::Show(\"ui_only_en\", \"ui_gone\",\n"
              "        UILocalizedModal::Btns(UILocalizedModal::Btn(\"ui_ok\")));\n"
              "}\n");
    auto run = Storyctl("lint " + Quoted(prefab) + " " + Quoted(content.dir / "game"));
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_EQ(run.output,
              prefab.string() +
                  ": Menu/Row/Label: localisation key \"group_lost\" has no text in "
                  "EN, RU\n" +
                  code.string() + ":3: localisation key \"ui_only_en\" has no text in RU\n" +
                  code.string() + ":3: localisation key \"ui_gone\" has no text in EN, RU\n");
}

// hall.svg exists under the story's assets but not beside this chapter, so the root alone decides
// whether the address resolves.
TEST(StoryctlContentLint, ResolvesAddressesUnderTheContentRootGiven) {
    ContentRoot content;
    auto chapter = content.dir / "elsewhere/hall.json";
    WriteFile(chapter, R"({"name": "hall", "blocks": [{"name": "Start", "commands": [
        {"type": "SetBackground", "image": "art/stories/tale/hall.svg"}]}]})");
    // Nothing above the chapter holds a localisation table: its own folder is the root.
    auto alone = Storyctl("lint " + Quoted(chapter));
    EXPECT_EQ(alone.exitCode, 1);
    EXPECT_EQ(alone.output, chapter.string() +
                                ":Start:0 SetBackground: \"art/stories/tale/hall.svg\" does not "
                                "exist under " +
                                chapter.parent_path().string() + "\n");
    // With the root given, the same chapter passes. No story lists it, but it uses no item, skin
    // or emotion, so lint has nothing to say about that.
    auto given = Storyctl("lint --content " + Quoted(content.root) + " " + Quoted(chapter));
    EXPECT_EQ(given.exitCode, 0) << given.output;
    EXPECT_EQ(given.output, chapter.string() + ": ok\n");
}

// Only the exit code is checked, so files can be added to these folders without a change here, as
// long as lint finds nothing in them.
TEST(StoryctlContentLint, TheProjectsContentPasses) {
    auto assets = testing_support::SourceDir() / "assets";
    auto run = Storyctl("lint " + Quoted(assets / "samples") + " " + Quoted(assets / "catalogue") +
                        " " + Quoted(assets / "ui"));
    EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
}

}  // namespace

namespace {

// The item screens' identifiers are checked against the story's collection, which is the one
// they must name; a paid option's price must be a whole number the game charges exactly.
TEST(StoryctlContentLint, ChecksItemScreensAndPaidOptions) {
    ContentRoot content;
    // Replaces the chapter that the story info lists, so its items are checked against
    // items.EN.json. The prices 0 and 16777216 are the ends of the allowed range and pass, as
    // commands 8 and 9. 16777217 is one too many. 3000000000 does not fit a signed 32-bit integer:
    // narrowed to one it would turn negative and get the wrong message.
    WriteFile(content.Chapter(), R"({"name": "one", "blocks": [{"name": "Start", "commands": [
        {"type": "InitPersonCommand", "message": "Pick", "itemCollection": "stories/tale/items.EN.json",
         "startItemsId": ["skin_ink", "item_Dress_gown"]},
        {"type": "SelectItemCommand", "message": "Dress", "itemCollection": "stories/tale/items.RU.json",
         "startItemsId": ["item_Dress_coat"], "selectedItemsId": ["item_Dress_coat", "item_Hat_cap"]},
        {"type": "Say", "text": "Pick."},
        {"type": "MenuDiamondCommand", "text": "A", "targetBlock": "Start", "cristallCount": -1},
        {"type": "MenuDiamondCommand", "text": "B", "targetBlock": "Start", "cristallCount": 2.5},
        {"type": "MenuDiamondCommand", "text": "C", "targetBlock": "Start", "cristallCount": "ten"},
        {"type": "MenuDiamondCommand", "text": "D", "targetBlock": "Start", "cristallCount": 16777217},
        {"type": "MenuDiamondCommand", "text": "E", "targetBlock": "Start", "cristallCount": 3000000000},
        {"type": "MenuDiamondCommand", "text": "F", "targetBlock": "Start", "cristallCount": 0},
        {"type": "MenuDiamondCommand", "text": "G", "targetBlock": "Start", "cristallCount": 16777216}]}]})");
    auto run = Storyctl("lint " + Quoted(content.Chapter()));
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    std::string at = content.Chapter().string() + ":Start:";
    std::string items = "stories/tale/items.EN.json";
    // Findings about a command's own fields are listed before those about the collection, so
    // commands 3 to 7 come ahead of 0 and 1. SelectItemCommand names a collection that is not the
    // story's, yet its items are looked up in the story's own: item_Dress_coat passes and
    // item_Hat_cap does not.
    EXPECT_EQ(run.output,
              at +
                  "3 MenuDiamondCommand: cristallCount -1 should be a whole number of diamonds, "
                  "0 or more\n" +
                  at +
                  "4 MenuDiamondCommand: cristallCount 2.5 should be a whole number of "
                  "diamonds, 0 or more\n" +
                  at +
                  "5 MenuDiamondCommand: field \"cristallCount\" should be a number, not "
                  "\"ten\"\n" +
                  at +
                  "6 MenuDiamondCommand: cristallCount 16777217 is more diamonds than the game "
                  "charges exactly (at most 16777216)\n" +
                  at +
                  "7 MenuDiamondCommand: cristallCount 3000000000 is more diamonds than the "
                  "game charges exactly (at most 16777216)\n" +
                  at + "0 InitPersonCommand: \"item_Dress_gown\" is not in the item collection " +
                  items + "\n" + at +
                  "1 SelectItemCommand: itemCollection \"stories/tale/items.RU.json\" is not the "
                  "item collection of stories/tale/story.EN.json (" +
                  items + "), which the game offers the items from\n" + at +
                  "1 SelectItemCommand: \"item_Hat_cap\" is not in the item collection " + items +
                  "\n");
}

}  // namespace

namespace {

// A folder's files are told apart by their parse: what is not JSON, or nests too deep, is a
// chapter the loader says is broken; JSON that is no content is left out unless named.
TEST(StoryctlContentLint, TellsTheFilesOfAFolderByTheirParse) {
    testing_support::TempDir dir;
    WriteFile(dir / "notjson.json", "{\"blocks\": [");
    WriteFile(dir / "deep.json", std::string(100, '[') + std::string(100, ']'));
    WriteFile(dir / "config.json", R"({"setting": 1})");
    auto folder = Storyctl("lint " + Quoted(dir.Path()));
    EXPECT_EQ(folder.exitCode, 1) << folder.errors;
    std::string at = dir.Path().string() + "/";
    // config.json is left out, and deep.json comes first although it was written second. The text
    // of notjson.json is 12 characters long, so 1:13 is the place just after its end.
    EXPECT_EQ(folder.output, at + "deep.json: the chapter nests deeper than 64 levels\n" + at +
                                 "notjson.json:1:13: not a JSON text: The JSON document has an "
                                 "improper structure: missing or superfluous commas, braces, "
                                 "missing keys, etc.\n");
    auto named = Storyctl("lint " + Quoted(dir / "config.json"));
    EXPECT_EQ(named.exitCode, 1);
    EXPECT_EQ(named.output, at + "config.json: the chapter has no \"blocks\" array\n");
}

}  // namespace
