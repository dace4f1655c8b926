#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/data/PPSave/BasePlayerPrefsHandler.h"
#include "tests/support/TempDir.h"

namespace ppsave_test {

// A real store in a temporary folder, handed to the values, with the log captured.
class PPSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetTerminalOutput(false);
        auto opened = engine::PreferenceStore::Open(_dir.Path());
        ASSERT_TRUE(opened) << opened.Message();
        _store = std::move(opened.Value());
        Nivrel::GameData::PPSave::BasePlayerPrefsHandler::UseStore(_store.get());
        engine::Log::StartCapture();
    }

    void TearDown() override {
        engine::Log::StopCapture();
        Nivrel::GameData::PPSave::BasePlayerPrefsHandler::UseStore(nullptr);
        Nivrel::GameData::BaseDataEditorCommand::CanSaveData = true;
        Nivrel::GameData::PPSave::BasePlayerPrefsHandler::_dontLoadOldData = false;
    }

    // What was logged since the last call.
    std::string TakeLog() {
        std::string text = engine::Log::Captured();
        engine::Log::StartCapture();
        return text;
    }

    testing_support::TempDir _dir;
    std::unique_ptr<engine::PreferenceStore> _store;
};

inline std::string SaveLine(const std::string& key, const std::string& value) {
    return "<color=#FFEB04>" + key + " save value " + value + "!</color>\n";
}

inline std::string WrongTypeLine(const std::string& typeName) {
    return "<color=#7F7F7F>" + typeName +
           " is wrong type for PlayerPrefs! Если так задумано и нет конфликтов - все нормально, "
           "забей</color>\n";
}

}  // namespace ppsave_test
