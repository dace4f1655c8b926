#pragma once

#include <string>
#include <vector>

#include "engine/flow/SaveManager.h"
#include "game/data/progress/StoryDataHandler.h"
#include "tests/game/data/CloudControllersFixture.h"

namespace progress_test {

// A save history of the save manager's format with this many save points.
inline std::string History(int savePoints, const std::string& tag = "p") {
    std::string text = R"({"version":1,"savePoints":[)";
    for (int i = 0; i < savePoints; ++i) {
        text += (i > 0 ? "," : "");
        text += R"({"key":")" + tag + std::to_string(i) +
                R"(","description":"","flowchart":"c","block":"Start","command":0,"variables":[]})";
    }
    return text + R"(],"executionCounts":{}})";
}

// The account and database controllers with one story's progress store, "s1", registered as the
// catalogue does, against the real preference store and the embedded cloud.
class ProgressTest : public data_test::CloudControllersTest {
protected:
    void BootWithStory() {
        Boot();
        store = &Db().AddStoryDataHandler<talebound::StoryDataHandler>("s1");
        seriesSubscription =
            store->OnChangeSeries.Subscribe([this](int s) { raised.push_back(s); });
        ASSERT_TRUE(FramesUntil([&] { return Auth().IsLoaded() && Db().IsLoaded(); }));
        raised.clear();
    }
    // Everything loaded again, as after a change of account.
    void Reload() {
        Db().UpdateUserData();
        ASSERT_TRUE(FramesUntil([&] { return Db().IsLoaded(); }));
    }
    engine::flow::SaveManager& Saves() { return engine::flow::SaveManager::For(Engine()); }
    // The value under users/{uid}/s1/{path}, as raw JSON ("null" when absent).
    std::string Cloud(const std::string& uid, const std::string& path) {
        return CloudRead("users/" + uid + "/s1/" + path).Snapshot.GetRawJsonValue();
    }
    void PutCloud(const std::string& uid, const std::string& path, const std::string& json) {
        ASSERT_TRUE(cloud_test::WriteNow(Engine().MainQueue(), *cloud->database,
                                         "users/" + uid + "/s1/" + path, json)
                        .Stored());
    }
    // The log so far without its colour markup.
    std::string PlainLog() {
        std::string log = harness.LogText();
        std::string plain;
        for (size_t i = 0; i < log.size();) {
            if (log.compare(i, 7, "<color=") == 0 && log.find('>', i) != std::string::npos) {
                i = log.find('>', i) + 1;
            } else if (log.compare(i, 8, "</color>") == 0) {
                i += 8;
            } else {
                plain += log[i++];
            }
        }
        return plain;
    }
    bool Logged(const std::string& text) { return PlainLog().find(text) != std::string::npos; }

    talebound::StoryDataHandler* store = nullptr;
    std::vector<int> raised;
    engine::Subscription seriesSubscription;
};

}  // namespace progress_test
