/*
 * Gives the tests of stored values an engine with its own preference store and builds the log
 * lines they expect. GoogleTest makes a new fixture object for each test, so neither stored keys
 * nor the log carry over.
 */
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/data/PPSave/BasePlayerPrefsHandler.h"
#include "game/data/PPSave/PlayerPrefsContext.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/TempDir.h"

namespace ppsave_test {

// An engine with a real store in a temporary folder, which the values find through it, and the
// log captured.
class PPSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = engine::PreferenceStore::Open(_dir.Path());
        ASSERT_TRUE(opened) << opened.Message();
        // The engine takes over the store; _store only points to it and is valid while the engine
        // keeps it.
        _store = &Engine().Provide(std::move(opened.Value()));
        // Started last, so messages from opening the store are not in the first TakeLog().
        engine::Log::StartCapture();
    }

    engine::Engine& Engine() { return _harness.Engine(); }
    Nivrel::GameData::PPSave::PlayerPrefsContext& Context() {
        return Nivrel::GameData::PPSave::PlayerPrefsContext::Of(Engine());
    }

    // What was logged since the last call.
    std::string TakeLog() {
        // The text is copied out before the capture is restarted for the next call.
        std::string text = engine::Log::Captured();
        engine::Log::StartCapture();
        return text;
    }

    testing_support::EngineHarness _harness;
    testing_support::TempDir _dir;
    engine::PreferenceStore* _store = nullptr;
};

// Ends with a line break, so the expected lines of several saves can simply be joined with +.
inline std::string SaveLine(const std::string& key, const std::string& value) {
    return "<color=#FFEB04>" + key + " save value " + value + "!</color>\n";
}

inline std::string WrongTypeLine(const std::string& typeName) {
    return "<color=#7F7F7F>" + typeName +
           " is wrong type for PlayerPrefs! Если так задумано и нет конфликтов - все нормально, "
           "забей</color>\n";
}

}  // namespace ppsave_test
