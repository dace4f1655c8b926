#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/ui/localization/UILocalizationManager.h"
#include "tests/support/EngineHarness.h"

namespace localization_test {

// An engine with the real preference store, and a manager created from a CSV text as the game
// creates it at start-up. The device's language is whatever the test says.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness.InstallStandardServices();
        talebound::UILocalizationManager::SystemLanguage() = [this] { return deviceLanguage; };
    }
    void TearDown() override {
        talebound::UILocalizationManager::SystemLanguage() = {};
        if (manager != nullptr) {
            harness.Engine().Destroy(manager->GetNode());
            harness.Frames(1);
        }
    }

    talebound::UILocalizationManager& Create(std::optional<std::string> csv) {
        auto& node = harness.Engine().CreateRoot("Localization");
        node.SetActive(false);
        manager = &node.AddComponent<talebound::UILocalizationManager>();
        manager->csvFile = std::move(csv);
        node.SetActive(true);
        return *manager;
    }

    engine::PreferenceStore& Prefs() { return harness.Engine().Service<engine::PreferenceStore>(); }

    testing_support::EngineHarness harness;
    std::string deviceLanguage = "en";
    talebound::UILocalizationManager* manager = nullptr;
};

}  // namespace localization_test
