#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/data/FirebaseController.h"
#include "services/clouddb/CloudServices.h"
#include "tests/services/support/CloudTestSupport.h"
#include "tests/support/EngineHarness.h"

namespace data_test {

// One OnCompleteLogin as a subscriber saw it.
struct Announcement {
    talebound::AuthMessageData message;
    std::optional<talebound::AuthUserData> user;
};

// The account and database controllers on a real engine, driven frame by frame, against the
// embedded backend (behind a switch that can cut the database off) and the real preference store.
class CloudControllersTest : public ::testing::Test {
protected:
    void SetUp() override {
        cloud = std::make_unique<cloud_test::EmbeddedCloud>(harness.DataDir() / "client",
                                                            Engine().MainQueue());
        auto store = engine::PreferenceStore::Open(harness.DataDir());
        ASSERT_TRUE(store.Ok()) << store.Message();
        preferences = &Engine().Provide(std::move(store).Value());
        Engine().Provide(std::make_unique<services::CloudServices>(
            services::CloudServices{cloud->auth, cloud->database}));
    }
    void TearDown() override {
        if (HasFailure()) {
            std::cerr << "log:\n" << harness.LogText() << "\n";
        }
        if (firebase) {
            Engine().Destroy(firebase->GetNode());
            harness.Frames(1);
        }
    }

    engine::Engine& Engine() { return harness.Engine(); }

    // Creates the controllers as the game manager does at start-up.
    void Boot() {
        auto& node = Engine().CreateRoot("FirebaseController");
        firebase = &node.AddComponent<talebound::FirebaseController>();
        firebase->Init();
        subscription = Auth().OnCompleteLogin.Subscribe(
            [this](const talebound::AuthMessageData& message,
                   const std::optional<talebound::AuthUserData>& user) {
                announcements.push_back({message, user});
            });
    }

    talebound::AuthController& Auth() { return *firebase->Auth; }
    talebound::DBController& Db() { return *firebase->DataBase; }

    // Runs frames until `done` holds; waits in real time too, since the backend works on threads.
    bool FramesUntil(const std::function<bool()>& done) {
        return cloud_test::StepUntil([this] { harness.Frames(1); }, done);
    }

    // Signs up through the controller and waits until the account state has settled.
    std::string SignUp(const std::string& email) {
        std::optional<talebound::AuthMessageData> answer;
        size_t before = announcements.size();
        Auth().CreateEmailUser(email, "secret-1",
                               [&](const talebound::AuthMessageData& a) { answer = a; });
        EXPECT_TRUE(
            FramesUntil([&] { return answer.has_value() && announcements.size() > before; }));
        EXPECT_TRUE(answer && answer->Success) << (answer ? answer->Message : "no answer");
        return Auth().AuthUserData.ID;
    }

    // What the account's cloud tree holds under `path`, read straight from the service.
    services::ReadAnswer CloudRead(const std::string& path) {
        return cloud_test::ReadNow(Engine().MainQueue(), *cloud->database, path);
    }

    testing_support::EngineHarness harness;
    std::unique_ptr<cloud_test::EmbeddedCloud> cloud;
    engine::PreferenceStore* preferences = nullptr;
    talebound::FirebaseController* firebase = nullptr;
    engine::Subscription subscription;
    std::vector<Announcement> announcements;
};

}  // namespace data_test
