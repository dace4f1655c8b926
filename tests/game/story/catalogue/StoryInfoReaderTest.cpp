/*
 * Checks that the readers of story infos and catalogues refuse malformed text with a message that
 * names the file, then the place, then the reason. The story info test starts from a good fixture
 * and breaks it in one way per case, while the catalogue test spells out its short documents in
 * full. Both tables pair an input with the part of the message it must produce, and both tests
 * also read a good document.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/story/catalogue/StoriesCollectList.h"
#include "game/story/catalogue/StoryInfoReader.h"

namespace {

using Json = nlohmann::json;

// The address is taken relative to the fixture root. A file that cannot be opened makes the parse
// throw, so the test fails here and not on a later comparison.
Json Fixture(const std::string& address) {
    std::ifstream file(std::string(TB_CATALOGUE_FIXTURE) + "/" + address);
    return Json::parse(file);
}

TEST(StoryInfoReaderTest, AStoryInfoThatBreaksTheFormatIsRefusedWithTheFileAndThePlace) {
    const Json good = Fixture("stories/tide/story.EN.json");
    // The unbroken fixture has to pass first; otherwise a case could be refused for a reason that
    // has nothing to do with its change.
    ASSERT_TRUE(talebound::ReadStoryInfo(good.dump(), "story.json").Ok());
    struct Case {
        std::function<void(Json&)> change;
        std::string error;
    };
    // Places in the messages count from 0, so seasons[1] is the second season. The 65 letters in
    // the storyID case are one more than the limit of 64.
    const std::vector<Case> cases = {
        {[](Json& j) { j["format"] = 2; }, "format: version 2 is not known"},
        {[](Json& j) { j.erase("storyName"); }, "storyName: missing"},
        {[](Json& j) { j["storyName"] = ""; }, "storyName: must not be empty"},
        {[](Json& j) { j["storyID"] = "my story"; }, "storyID: \"my story\" must be 1 to 64"},
        {[](Json& j) { j["storyID"] = "a/b"; }, "storyID: \"a/b\" must be"},
        {[](Json& j) { j["storyID"] = std::string(65, 'a'); }, "storyID: "},
        {[](Json& j) { j["description"] = "x"; }, "description: unknown member"},
        {[](Json& j) {
             // A braced list of plain strings becomes a JSON array; the library builds an object
             // only when every element is itself a pair that starts with a string.
             j["mainMenuGroups"] = {"Ongoing", "Romance"};
         },
         "mainMenuGroups[1]: \"Romance\" is not a menu group"},
        {[](Json& j) {
             j["mainMenuGroups"] = {"Spicy", "Spicy"};
         },
         "mainMenuGroups[1]: \"Spicy\" is listed twice"},
        {[](Json& j) { j["tags"] = {1}; }, "tags[0]: must be a text"},
        {[](Json& j) { j["header"] = "/abs/header.svg"; },
         "header: \"/abs/header.svg\" is not a file"},
        {[](Json& j) { j["image"] = "art/./cover.svg"; },
         "image: \"art/./cover.svg\" is not a file"},
        {[](Json& j) { j["loadingBackgrounds"] = Json::array(); },
         "loadingBackgrounds: needs at least one picture"},
        {[](Json& j) {
             // The first name is acceptable, so the message must carry index 1. The second holds a
             // single backslash once the C++ escape is resolved.
             j["loadingBackgrounds"] = {"a.svg", "..\\b.svg"};
         },
         "loadingBackgrounds[1]: \"..\\b.svg\" is not a file"},
        {[](Json& j) { j["changeInterval"] = 0; }, "changeInterval: must be more than 0"},
        {[](Json& j) { j["fadeTime"] = -1; }, "fadeTime: must be 0 seconds or more"},
        {[](Json& j) { j["fadeTime"] = "1"; }, "fadeTime: must be a number"},
        {[](Json& j) { j["isNew"] = "yes"; }, "isNew: must be true or false"},
        {[](Json& j) { j["seasons"] = Json::array(); },
         "seasons: a story needs at least one season"},
        {[](Json& j) { j["seasons"][1]["seriesInfo"] = Json::array(); },
         "seasons[1].seriesInfo: a season needs at least one series"},
        {[](Json& j) { j["seasons"][0]["seriesInfo"][1].erase("storyPrefabAsset"); },
         "seasons[0].seriesInfo[1].storyPrefabAsset: missing"},
        {[](Json& j) { j["seasons"][0]["seriesInfo"][0]["name"] = "x"; },
         "seasons[0].seriesInfo[0].name: unknown member"},
        {[](Json& j) { j["seasons"][0]["chapters"] = 1; }, "seasons[0].chapters: unknown member"},
        {[](Json& j) { j.erase("itemsAsset"); }, "itemsAsset: missing"},
    };
    for (const auto& c : cases) {
        // The change is made in place, so each case needs its own copy or the faults would pile
        // up.
        Json broken = good;
        c.change(broken);
        auto read = talebound::ReadStoryInfo(broken.dump(), "stories/x/story.EN.json");
        ASSERT_FALSE(read.Ok()) << c.error;
        // Searching backwards from position 0 can match only at the very start, so this demands
        // that the message begins with the file.
        EXPECT_EQ(read.Message().rfind("stories/x/story.EN.json: ", 0), 0u) << read.Message();
        // The wanted text may be just a part of the message, because several cases leave out its
        // end.
        EXPECT_NE(read.Message().find(c.error), std::string::npos)
            << "wanted: " << c.error << "\n   got: " << read.Message();
    }
    // Text that does not parse has no place to name, so the whole message is the file and the
    // reason.
    auto notJson = talebound::ReadStoryInfo("{", "story.json");
    ASSERT_FALSE(notJson.Ok());
    EXPECT_EQ(notJson.Message(), "story.json: not JSON");
}

TEST(StoryInfoReaderTest, ACatalogueThatBreaksTheFormatIsRefused) {
    struct Case {
        std::string text;
        std::string error;
    };
    // The "version" case has every required member right, so the extra member alone must cause the
    // refusal.
    const std::vector<Case> cases = {
        {R"({"format": 1, "language": "DE", "stories": ["a.json"]})",
         "language: \"DE\" is not EN or RU"},
        {R"({"format": 1, "language": "EN", "stories": []})",
         "stories: a catalogue needs at least one"},
        {R"({"format": 1, "language": "EN", "stories": [3]})", "stories[0]: must be a text"},
        {R"({"format": 1, "language": "EN", "stories": ["../x.json"]})",
         "stories[0]: \"../x.json\" is not a file"},
        {R"({"format": 1, "language": "EN", "stories": "a.json"})", "stories: must be a list"},
        {R"({"format": 1, "language": "EN", "stories": ["a.json"], "version": 2})",
         "version: unknown member"},
        {R"({"language": "EN", "stories": ["a.json"]})", "format: missing"},
    };
    for (const auto& c : cases) {
        auto read = talebound::ReadStoriesCollectList(c.text, "catalogue/EN.json");
        ASSERT_FALSE(read.Ok()) << c.text;
        // File and place are searched as one string, so nothing may stand between them.
        EXPECT_NE(read.Message().find("catalogue/EN.json: " + c.error), std::string::npos)
            << "wanted: " << c.error << "\n   got: " << read.Message();
    }
    auto good = talebound::ReadStoriesCollectList(
        R"({"format": 1, "language": "RU", "stories": ["stories/a/story.RU.json", "b.json"]})",
        "RU.json");
    ASSERT_TRUE(good.Ok()) << good.Message();
    ASSERT_EQ(good.Value()->StoryInfosAsset().size(), 2u);
    EXPECT_EQ(good.Value()->StoryInfosAsset()[0].Address(), "stories/a/story.RU.json");
}

}  // namespace
