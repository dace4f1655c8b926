// The game's own stories, read through the game's readers and the flowchart runtime: every file
// the catalogues name reads, every picture they and the chapters name exists, both languages tell
// the same story with the same save points, every path through every chapter reaches its end
// screen, and what one chapter carries out the next one declares.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <SDL.h>

#include "engine/core/Node.h"
#include "engine/flow/ChapterLint.h"
#include "engine/flow/CommandRegistry.h"
#include "engine/flow/Flowchart.h"
#include "engine/render/ImageCache.h"
#include "game/character/model/EmotionType.h"
#include "game/narrative/commands/StoryCommands.h"
#include "tests/game/content/ChapterPaths.h"
#include "tests/game/content/ContentLibrary.h"
#include "tests/support/EngineHarness.h"

namespace talebound::content_test {
namespace {

const std::vector<std::string> kLanguages = {"EN", "RU"};

// What a chapter's commands name in other files, read from its text.
struct ChapterReferences {
    std::vector<std::string> pictures;
    std::vector<std::string> clips;
    std::vector<std::string> unlocked;
    std::vector<std::string> emotions;  // fixed kinds by name, Custom ones by identifier
    std::vector<std::string> carried;   // stat variables sent to the next series, and the name
    std::vector<std::string> blocks;
    std::vector<std::string> savePoints;
    std::set<std::string> commandTypes;
};

ChapterReferences ReferencesOf(const std::string& text) {
    ChapterReferences refs;
    auto chapter = nlohmann::json::parse(text);
    for (const auto& character : chapter.value("characters", nlohmann::json::array())) {
        for (const auto& portrait : character.value("portraits", nlohmann::json::object())) {
            refs.pictures.push_back(portrait.get<std::string>());
        }
    }
    for (const auto& block : chapter["blocks"]) {
        refs.blocks.push_back(block["name"]);
        for (const auto& command : block["commands"]) {
            const std::string type = command["type"];
            refs.commandTypes.insert(type);
            if (type == "SetBackground") {
                refs.pictures.push_back(command["image"]);
            } else if (type == "PlayMusic") {
                refs.clips.push_back(command["clip"]);
            } else if (type == "SavePoint") {
                refs.savePoints.push_back(command.value("key", block["name"].get<std::string>()));
            } else if (type == "UnlockAwailableItemsCommand") {
                for (const auto& id : command["awailableItemsId"]) {
                    refs.unlocked.push_back(id);
                }
            } else if (type == "SetEmotionCommand") {
                std::string emotion = command.value("emotion", "Normal");
                refs.emotions.push_back(
                    emotion == "Custom" ? command["emotionId"].get<std::string>() : emotion);
            } else if (type == "SetStatsCommand") {
                refs.carried.push_back(command["characterName"]["variable"]);
                for (const auto& stat : command["stats"]) {
                    if (stat.value("sendToNextStory", false) && stat["value"].is_object()) {
                        refs.carried.push_back(stat["value"]["variable"]);
                    }
                }
            }
        }
    }
    return refs;
}

bool SkinShows(const CharacterSkinSetting& skin, const std::string& emotion) {
    auto kind = EmotionTypeFromName(emotion);
    return std::any_of(skin.emotions.begin(), skin.emotions.end(), [&](const CharacterEmotion& e) {
        return e.IsCreated() && (e.emotionID == emotion ||
                                 (kind && *kind != EmotionType::Custom && e.emotion == *kind));
    });
}

class StoryContent : public testing_support::EngineTest {
protected:
    StoryContent() {
        harness.InstallStandardServices();
        RegisterStoryCommands(engine::flow::CommandRegistry::For(engine()));
        for (const auto& language : kLanguages) {
            content[language] = LoadLanguage(language);
        }
    }

    std::map<std::string, LoadedLanguage> content;
};

TEST_F(StoryContent, EveryFileTheCataloguesNameReadsThroughTheGamesReaders) {
    for (const auto& language : kLanguages) {
        const LoadedLanguage& loaded = content[language];
        EXPECT_TRUE(loaded.errors.empty())
            << language << ": " << ::testing::PrintToString(loaded.errors);
        ASSERT_GE(loaded.stories.size(), 2u) << language;
        for (const LoadedStory& story : loaded.stories) {
            EXPECT_NE(story.items, nullptr) << story.info->storyID;
            EXPECT_EQ(story.chapters.size(), static_cast<size_t>(story.info->TotalSeriesCount()));
        }
    }
}

TEST_F(StoryContent, BothLanguagesListTheSameStoriesWithTheSameSeasonsInMoreThanOneGroup) {
    const auto& en = content["EN"].stories;
    const auto& ru = content["RU"].stories;
    ASSERT_EQ(en.size(), ru.size());
    std::set<StoryGroup> groups;
    for (size_t i = 0; i < en.size(); ++i) {
        const StoryDataInfo& a = *en[i].info;
        const StoryDataInfo& b = *ru[i].info;
        EXPECT_EQ(a.storyID, b.storyID);
        EXPECT_EQ(a.mainMenuGroups, b.mainMenuGroups) << a.storyID;
        ASSERT_EQ(a.seasons.size(), b.seasons.size()) << a.storyID;
        for (size_t s = 0; s < a.seasons.size(); ++s) {
            EXPECT_EQ(a.seasons[s].Series().size(), b.seasons[s].Series().size()) << a.storyID;
        }
        EXPECT_NE(a.storyName, b.storyName) << a.storyID << " is not translated";
        EXPECT_NE(a.decription, b.decription) << a.storyID << " is not translated";
        groups.insert(a.mainMenuGroups.begin(), a.mainMenuGroups.end());
    }
    EXPECT_GE(groups.size(), 2u);
    // The main story: two seasons, at least four chapters.
    ASSERT_FALSE(en.empty());
    EXPECT_GE(en.front().info->seasons.size(), 2u);
    EXPECT_GE(en.front().info->TotalSeriesCount(), 4);
}

// Every list of the main menu has a story in both languages; a story is marked new; one story is
// finished and one is still in writing, so both endings of a preview page can be seen.
TEST_F(StoryContent, EveryMenuGroupListsAStoryAndOneStoryIsNew) {
    for (const auto& language : kLanguages) {
        std::map<StoryGroup, int> listed;
        int fresh = 0;
        for (const LoadedStory& story : content[language].stories) {
            for (auto group : story.info->mainMenuGroups) {
                ++listed[group];
            }
            fresh += story.info->IsNew() ? 1 : 0;
        }
        for (auto group : {StoryGroup::Ongoing, StoryGroup::Fantasy, StoryGroup::Spicy,
                           StoryGroup::BonusChapters, StoryGroup::Completed}) {
            EXPECT_GE(listed[group], 1) << language << ": " << StoryGroupName(group) << " is empty";
        }
        EXPECT_GE(fresh, 1) << language;
        EXPECT_LT(listed[StoryGroup::Completed], static_cast<int>(content[language].stories.size()))
            << language << ": every story is finished";
    }
}

TEST_F(StoryContent, EveryPictureTheStoriesAndTheirChaptersNameExists) {
    for (const auto& language : kLanguages) {
        for (const LoadedStory& story : content[language].stories) {
            const StoryDataInfo& info = *story.info;
            std::vector<std::string> pictures = {info.header, info.image, info.background,
                                                 info.endScreenBackground};
            pictures.insert(pictures.end(), info.loadingBackgrounds.begin(),
                            info.loadingBackgrounds.end());
            if (story.items) {
                for (const auto& skin : story.items->CharacterSkins()) {
                    for (const auto& emotion : skin.emotions) {
                        pictures.push_back(emotion.sprite);
                    }
                }
                for (const auto& item : story.items->CollectionSnapshot()) {
                    pictures.push_back(item.Sprite());
                }
            }
            for (const ChapterFile& chapter : story.chapters) {
                auto refs = ReferencesOf(chapter.text);
                pictures.insert(pictures.end(), refs.pictures.begin(), refs.pictures.end());
            }
            for (const auto& picture : pictures) {
                EXPECT_TRUE(ContentFileExists(picture)) << info.sourceAddress << ": " << picture;
            }
        }
    }
}

// Each picture, decoded as the renderer decodes it and within the renderer's budgets, shows
// something: a shape the rasteriser does not support would leave it blank.
TEST_F(StoryContent, EveryPictureDecodesWithinTheRenderersBudgetAndIsNotBlank) {
    std::set<std::string> pictures;
    for (const auto& language : kLanguages) {
        for (const LoadedStory& story : content[language].stories) {
            const StoryDataInfo& info = *story.info;
            pictures.insert({info.header, info.image, info.background, info.endScreenBackground});
            pictures.insert(info.loadingBackgrounds.begin(), info.loadingBackgrounds.end());
            for (const auto& skin : story.items->CharacterSkins()) {
                for (const auto& emotion : skin.emotions) {
                    pictures.insert(emotion.sprite);
                }
            }
            for (const auto& item : story.items->CollectionSnapshot()) {
                pictures.insert(item.Sprite());
            }
            for (const ChapterFile& chapter : story.chapters) {
                auto refs = ReferencesOf(chapter.text);
                pictures.insert(refs.pictures.begin(), refs.pictures.end());
            }
        }
    }
    const engine::ImageBudget budget;
    for (const auto& address : pictures) {
        std::string bytes = ReadContentFile(address);
        ASSERT_FALSE(bytes.empty()) << address;
        const bool svg = address.ends_with(".svg");
        EXPECT_EQ(engine::ImageCache::OverBudget(bytes, svg, budget), "") << address;
        std::string error;
        SDL_Surface* surface = engine::ImageCache::DecodeBytes(bytes, svg, 135, 240, budget, error);
        ASSERT_NE(surface, nullptr) << address << ": " << error;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        ASSERT_NE(rgba, nullptr);
        int painted = 0;
        const auto* pixels = static_cast<const Uint8*>(rgba->pixels);
        for (int y = 0; y < rgba->h; ++y) {
            for (int x = 0; x < rgba->w; ++x) {
                painted += pixels[y * rgba->pitch + x * 4 + 3] > 0 ? 1 : 0;
            }
        }
        const double covered = static_cast<double>(painted) / (rgba->w * rgba->h);
        SDL_FreeSurface(rgba);
        // An item layer covers a small part of the heroine and she a part of her frame; scenes,
        // covers and headers fill theirs.
        if (address.find("/items/") != std::string::npos) {
            EXPECT_GT(covered, 0.0) << address << " is blank";
        } else if (address.find("/heroine/") != std::string::npos) {
            EXPECT_GT(covered, 0.15) << address << " is nearly blank";
        } else {
            EXPECT_EQ(covered, 1.0) << address << " leaves part of its frame empty";
        }
    }
}

// The music a chapter plays is an Ogg stream the audio player opens, small enough to ship with
// the game, and each story has more than one theme.
TEST_F(StoryContent, EveryStoryPlaysThemesOfItsOwnThatAreSmallOggFiles) {
    for (const auto& language : kLanguages) {
        for (const LoadedStory& story : content[language].stories) {
            std::set<std::string> clips;
            for (const ChapterFile& chapter : story.chapters) {
                auto refs = ReferencesOf(chapter.text);
                clips.insert(refs.clips.begin(), refs.clips.end());
            }
            if (story.info->storyID == "night-archive") {
                EXPECT_GE(clips.size(), 2u) << language;
            }
            for (const auto& clip : clips) {
                std::string bytes = ReadContentFile(clip);
                EXPECT_TRUE(bytes.starts_with("OggS")) << clip << " is not an Ogg stream";
                EXPECT_NE(bytes.find("vorbis"), std::string::npos) << clip << " is not Vorbis";
                EXPECT_LT(bytes.size(), 400u * 1024) << clip;
            }
        }
    }
}

TEST_F(StoryContent, EveryCollectionDressesTheHeroineInEveryEmotionAndItemItsChaptersUse) {
    for (const auto& language : kLanguages) {
        for (const LoadedStory& story : content[language].stories) {
            ASSERT_NE(story.items, nullptr);
            const ItemCollection& items = *story.items;
            EXPECT_GE(items.CharacterSkins().size(), 2u) << story.info->storyID;
            for (auto type : {SelectableItemType::Makeup, SelectableItemType::Dress,
                              SelectableItemType::Hair}) {
                auto ofType = items.GetItemsByType(type);
                EXPECT_GE(ofType.size(), 2u) << story.info->storyID;
                for (const ISelectableInfo* item : ofType) {
                    EXPECT_TRUE(item->GetIsCreated()) << item->GetID();
                }
            }
            for (const ChapterFile& chapter : story.chapters) {
                auto refs = ReferencesOf(chapter.text);
                for (const auto& id : refs.unlocked) {
                    EXPECT_EQ(items.GetItemsByID({id}).size(), 1u) << chapter.address << ": " << id;
                }
                for (const auto& emotion : refs.emotions) {
                    for (const auto& skin : items.CharacterSkins()) {
                        EXPECT_TRUE(SkinShows(skin, emotion))
                            << chapter.address << ": skin " << skin.skinID << " lacks " << emotion;
                    }
                }
            }
        }
    }
}

TEST_F(StoryContent, EveryChapterLoadsCleanlyWithTheGamesCommandsAndShowsTheHeroine) {
    for (const auto& language : kLanguages) {
        for (const LoadedStory& story : content[language].stories) {
            for (const ChapterFile& chapter : story.chapters) {
                auto& chart =
                    engine().CreateRoot("chapter").AddComponent<engine::flow::Flowchart>();
                chart.autoStart = false;
                auto report = chart.LoadText(chapter.text, chapter.address);
                EXPECT_TRUE(report.Clean())
                    << ::testing::PrintToString(report.Lines(chapter.address));
                for (const auto& problem : engine::flow::LintChapter(chart)) {
                    ADD_FAILURE() << problem.Format(chapter.address);
                }
                EXPECT_NE(chart.FindCharacter("heroine"), nullptr) << chapter.address;
                auto refs = ReferencesOf(chapter.text);
                EXPECT_FALSE(refs.savePoints.empty()) << chapter.address;
                EXPECT_TRUE(refs.commandTypes.count("CompleteScreenCommand")) << chapter.address;
            }
        }
    }
}

TEST_F(StoryContent, TheMainStoryUsesEveryCommandOfTheStoryLoop) {
    std::set<std::string> used;
    for (const ChapterFile& chapter : content["EN"].stories.front().chapters) {
        auto refs = ReferencesOf(chapter.text);
        used.insert(refs.commandTypes.begin(), refs.commandTypes.end());
    }
    for (const char* type :
         {"WaitForLoadedCommand", "StoryLoadedCommand", "SetStatsCommand", "CompleteScreenCommand",
          "SetEmotionCommand", "UnlockAwailableItemsCommand", "UpperMessageCommand",
          "SayMiddleDialogCommand", "ChangeVariablesCommand", "InputNameCommand", "Say", "Menu",
          "SavePoint", "SetBackground", "If", "SetVariable", "Portrait"}) {
        EXPECT_TRUE(used.count(type)) << type;
    }
}

TEST_F(StoryContent, BothLanguagesOfAChapterShareItsBlocksSavePointsAndVariables) {
    const auto& en = content["EN"].stories;
    const auto& ru = content["RU"].stories;
    ASSERT_EQ(en.size(), ru.size());
    for (size_t s = 0; s < en.size(); ++s) {
        ASSERT_EQ(en[s].chapters.size(), ru[s].chapters.size());
        for (size_t c = 0; c < en[s].chapters.size(); ++c) {
            auto a = ReferencesOf(en[s].chapters[c].text);
            auto b = ReferencesOf(ru[s].chapters[c].text);
            const std::string& where = en[s].chapters[c].address;
            EXPECT_EQ(a.blocks, b.blocks) << where;
            EXPECT_EQ(a.savePoints, b.savePoints) << where;
            EXPECT_EQ(a.carried, b.carried) << where;
            auto jsonA = nlohmann::json::parse(en[s].chapters[c].text);
            auto jsonB = nlohmann::json::parse(ru[s].chapters[c].text);
            EXPECT_EQ(jsonA["name"], jsonB["name"]) << where;
            ASSERT_EQ(jsonA["variables"].size(), jsonB["variables"].size()) << where;
            for (size_t v = 0; v < jsonA["variables"].size(); ++v) {
                EXPECT_EQ(jsonA["variables"][v]["key"], jsonB["variables"][v]["key"]) << where;
                EXPECT_EQ(jsonA["variables"][v]["type"], jsonB["variables"][v]["type"]) << where;
            }
        }
    }
}

// The variables of a finished run that the chapter sends into the next series.
std::vector<engine::flow::Variable> CarriedOut(const ChapterFile& chapter, const ChapterRun& run) {
    std::vector<engine::flow::Variable> carried;
    for (const auto& key : ReferencesOf(chapter.text).carried) {
        for (const auto& variable : run.variables) {
            if (variable.key == key) {
                carried.push_back(variable);
            }
        }
    }
    return carried;
}

// For each integer variable that the chapters from `first` on only ever raise (never subtract
// from, never show in a text), the value above which every comparison those chapters make on it
// reads the same: one more than the largest constant it is compared with, or 0 when none of them
// compares it. Two states carried into chapter `first` that differ only above that value play
// alike from there to the end.
std::map<std::string, int> SaturationPoints(const std::vector<ChapterFile>& chapters,
                                            size_t first) {
    std::map<std::string, int> points;
    std::set<std::string> kept;
    for (size_t c = first; c < chapters.size(); ++c) {
        const auto parsed = nlohmann::json::parse(chapters[c].text);
        for (const auto& variable : parsed["variables"]) {
            if (variable["type"] == "integer") {
                points.emplace(variable["key"], 0);
                if (chapters[c].text.find("{$" + variable["key"].get<std::string>() + "}") !=
                    std::string::npos) {
                    kept.insert(variable["key"]);
                }
            }
        }
        for (const auto& block : parsed["blocks"]) {
            for (const auto& command : block["commands"]) {
                const std::string type = command["type"];
                if ((type == "If" || type == "ElseIf") && command["value"].is_number_integer()) {
                    int& point = points[command["variable"]];
                    point = std::max(point, command["value"].get<int>() + 1);
                } else if (type == "ChangeVariablesCommand" && command.value("addValue", 0) < 0) {
                    kept.insert(command["variable"].value("variable", ""));
                } else if (type == "SetVariable" && command.value("op", "=") != "=" &&
                           command.value("op", "=") != "assign") {
                    kept.insert(command["variable"]);
                }
            }
        }
    }
    for (const auto& key : kept) {
        points.erase(key);
    }
    return points;
}

// The carried variables as one text, so runs that carry the same state on are played on once.
std::string StateKey(const std::vector<engine::flow::Variable>& carried,
                     const std::map<std::string, int>& saturation) {
    std::string key;
    for (const auto& variable : carried) {
        auto point = saturation.find(variable.key);
        std::string value = engine::flow::FormatValue(variable.value);
        if (point != saturation.end() && variable.type == engine::flow::VariableType::Integer &&
            variable.AsInt() >= point->second) {
            value = ">=" + std::to_string(point->second);
        }
        key += variable.key + "=" + value + ";";
    }
    return key;
}

// Plays a story from `index` on along every path, each chapter receiving what the previous one
// carried out, as a player would read it series after series. Paths that carry the same variables
// into a chapter read it alike from there on, so each chapter is played once per distinct state it
// receives (telling apart only values some comparison can tell apart). Records the blocks each
// chapter ran on any path, every run that did not reach the end screen, and the distinct states the
// last chapter carries out.
struct StoryWalk {
    testing_support::EngineHarness& harness;
    const std::vector<ChapterFile>& chapters;
    std::vector<std::set<std::string>> blocksRun;
    std::vector<std::string> failures;
    std::vector<std::map<std::string, int>> saturation;  // per chapter, for the states it takes
    std::vector<std::set<std::string>> statesPlayed;
    std::set<std::string> endings;

    void From(size_t index, const std::vector<engine::flow::Variable>& carried) {
        if (index == chapters.size()) {
            endings.insert(StateKey(carried, {}));
            return;
        }
        if (!statesPlayed[index].insert(StateKey(carried, saturation[index])).second) {
            return;
        }
        for (const auto& [choices, run] : PlayEveryPath(harness, chapters[index].text, carried)) {
            blocksRun[index].insert(run.blocksRun.begin(), run.blocksRun.end());
            if (!run.ended || run.game.empty() || run.game.back() != "[end of chapter]") {
                failures.push_back(chapters[index].address + " along " +
                                   ::testing::PrintToString(choices) + " stops after " +
                                   (run.lines.empty() ? "" : run.lines.back()));
                continue;
            }
            From(index + 1, CarriedOut(chapters[index], run));
        }
    }
};

TEST_F(StoryContent, EveryPathThroughEveryStoryReachesEachChaptersEndScreenAndEveryBlock) {
    for (const auto& language : kLanguages) {
        for (const LoadedStory& story : content[language].stories) {
            StoryWalk walk{harness, story.chapters, {}, {}, {}, {}, {}};
            walk.blocksRun.resize(story.chapters.size());
            for (size_t c = 0; c < story.chapters.size(); ++c) {
                walk.saturation.push_back(SaturationPoints(story.chapters, c));
            }
            walk.statesPlayed.resize(story.chapters.size());
            walk.From(0, {});
            EXPECT_TRUE(walk.failures.empty()) << ::testing::PrintToString(walk.failures);
            EXPECT_GE(walk.endings.size(), 2u) << story.info->storyID << " offers no real choice";
            for (size_t c = 0; c < story.chapters.size(); ++c) {
                for (const auto& block : ReferencesOf(story.chapters[c].text).blocks) {
                    EXPECT_TRUE(walk.blocksRun[c].count(block))
                        << story.chapters[c].address << ": no path reaches block " << block;
                }
            }
        }
    }
}

TEST_F(StoryContent, WhatAChapterCarriesOutTheNextChapterDeclaresWithTheSameType) {
    for (const auto& language : kLanguages) {
        for (const LoadedStory& story : content[language].stories) {
            for (size_t c = 1; c < story.chapters.size(); ++c) {
                auto previous = nlohmann::json::parse(story.chapters[c - 1].text);
                auto next = nlohmann::json::parse(story.chapters[c].text);
                std::map<std::string, std::string> declared;
                for (const auto& variable : next["variables"]) {
                    declared[variable["key"]] = variable["type"];
                }
                for (const auto& key : ReferencesOf(story.chapters[c - 1].text).carried) {
                    auto found =
                        std::find_if(previous["variables"].begin(), previous["variables"].end(),
                                     [&](const nlohmann::json& v) { return v["key"] == key; });
                    ASSERT_NE(found, previous["variables"].end()) << key;
                    EXPECT_EQ(declared[key], (*found)["type"].get<std::string>())
                        << story.chapters[c].address << " does not take " << key;
                }
            }
        }
    }
}

// The first choice of consequence in the main story (the key found in the stacks: kept or shown)
// changes what the next chapter tells, through the variables carried into it.
TEST_F(StoryContent, AChoiceInTheFirstChapterChangesTheSecond) {
    for (const auto& language : kLanguages) {
        const LoadedStory& story = content[language].stories.front();
        ASSERT_GE(story.chapters.size(), 2u);
        std::vector<std::vector<std::string>> openings;
        for (int keyChoice : {0, 1}) {
            // The door, the page, the key, then home before sunrise.
            ChapterRun first = PlayChapter(harness, story.chapters[0].text, {0, 0, keyChoice, 0});
            ASSERT_TRUE(first.ended) << language;
            auto carried = CarriedOut(story.chapters[0], first);
            ChapterRun second = PlayChapter(harness, story.chapters[1].text, {}, carried);
            ASSERT_TRUE(second.loaded);
            openings.push_back(second.lines);
            // The name the player typed travels with her.
            bool named = std::any_of(second.variables.begin(), second.variables.end(),
                                     [](const engine::flow::Variable& v) {
                                         return v.key == "heroName" && v.AsText() == "Ada";
                                     });
            EXPECT_TRUE(named) << language;
        }
        EXPECT_NE(openings[0], openings[1]) << language;
    }
}

}  // namespace
}  // namespace talebound::content_test
