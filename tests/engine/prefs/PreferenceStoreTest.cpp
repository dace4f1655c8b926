/*
 * Checks the store's ordinary behaviour: typed values, deletion, durability, flushing, the
 * in-memory variant and a path that cannot be opened. Some tests write through one store, close it
 * by leaving a scope and read through a second one on the same folder; others look at the file
 * through a raw SQLite connection or open a copy of it. The fixture supplies the folder and
 * captures the log.
 */
#include "engine/prefs/PreferenceStore.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/engine/prefs/StoreFiles.h"
#include "tests/support/TempDir.h"

namespace {

using engine::PreferenceStore;
using testing_support::TempDir;
using namespace prefs_test;

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetTerminalOutput(false);
        engine::Log::StartCapture();
    }
    void TearDown() override { engine::Log::StopCapture(); }

    // GoogleTest builds a new fixture for each test, so the folder starts fresh. As a member it
    // also outlives the stores, which are locals of the test bodies.
    TempDir _dir;
};

TEST_F(PreferenceStoreTest, ValuesOfEachKindSurviveReopening) {
    // The explicit length keeps the zero byte and the b after it; without it the string would end
    // at a.
    const std::string withNul("a\0b", 3);
    const std::string longText(100'000, 'x');
    const int ints[] = {0, 1, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    const float floats[] = {0.0f,
                            -0.0f,
                            1.5f,
                            -2.25e-7f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    // The last text would do damage if values were pasted into an SQL statement, so it checks that
    // they are passed as data.
    const std::string texts[] = {"",      "plain",  "Привет, мир",
                                 withNul, longText, "'); DROP TABLE prefs; --"};
    {
        auto store = OpenOrDie(_dir.Path());
        ASSERT_TRUE(store);
        for (size_t i = 0; i < std::size(ints); ++i) {
            ASSERT_TRUE(store->SetInt("int" + std::to_string(i), ints[i]));
        }
        for (size_t i = 0; i < std::size(floats); ++i) {
            ASSERT_TRUE(store->SetFloat("float" + std::to_string(i), floats[i]));
        }
        for (size_t i = 0; i < std::size(texts); ++i) {
            ASSERT_TRUE(store->SetString("text" + std::to_string(i), texts[i]));
        }
        // NaN is kept out of the table because it is checked with isnan, not by its exact bits.
        ASSERT_TRUE(store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN()));
        ASSERT_TRUE(store->SetInt("", 42));
    }
    auto store = OpenOrDie(_dir.Path());
    ASSERT_TRUE(store);
    for (size_t i = 0; i < std::size(ints); ++i) {
        // The defaults 7, 7.0 and "default" occur in none of the written values, so a lost key
        // cannot pass for a stored one.
        EXPECT_EQ(store->GetInt("int" + std::to_string(i), 7), ints[i]) << i;
    }
    for (size_t i = 0; i < std::size(floats); ++i) {
        float read = store->GetFloat("float" + std::to_string(i), 7.0f);
        // Bit for bit, so that -0 and 0 are told apart.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(read), std::bit_cast<std::uint32_t>(floats[i]))
            << i << ": " << read;
    }
    for (size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(store->GetString("text" + std::to_string(i), "default"), texts[i]) << i;
    }
    EXPECT_TRUE(std::isnan(store->GetFloat("nan", 7.0f)));
    EXPECT_EQ(store->GetInt("", 0), 42);
    EXPECT_EQ(store->GetString("text0", "default"), "")
        << "an empty text is a value, not a missing key";
    EXPECT_EQ(engine::Log::Captured(), "");
}

// Which reads see a key written as one kind: only a read of the same kind gets the value.
TEST_F(PreferenceStoreTest, ReadingAnotherKindGivesTheDefault) {
    struct Case {
        const char* name;
        // Returns void because ASSERT_TRUE leaves its function with a bare return; a failure ends
        // the lambda, not the test.
        void (*write)(PreferenceStore&);
        bool asInt, asFloat, asText;
    };
    // Rewriting a key replaces its kind as well: after "int then text", GetInt gives -9, GetFloat
    // -9.0 and GetString "5".
    const Case cases[] = {
        {"int", [](PreferenceStore& s) { ASSERT_TRUE(s.SetInt("k", 5)); }, true, false, false},
        {"float", [](PreferenceStore& s) { ASSERT_TRUE(s.SetFloat("k", 5.0f)); }, false, true,
         false},
        {"text", [](PreferenceStore& s) { ASSERT_TRUE(s.SetString("k", "5")); }, false, false,
         true},
        {"int then text",
         [](PreferenceStore& s) {
             ASSERT_TRUE(s.SetInt("k", 5));
             ASSERT_TRUE(s.SetString("k", "5"));
         },
         false, false, true},
        {"text then float",
         [](PreferenceStore& s) {
             ASSERT_TRUE(s.SetString("k", "5"));
             ASSERT_TRUE(s.SetFloat("k", 5.0f));
         },
         false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so k holds nothing from the one before.
        TempDir dir;
        auto store = OpenOrDie(dir.Path());
        ASSERT_TRUE(store);
        c.write(*store);
        EXPECT_TRUE(store->HasKey("k"));
        EXPECT_EQ(store->GetInt("k", -9), c.asInt ? 5 : -9);
        EXPECT_EQ(store->GetFloat("k", -9.0f), c.asFloat ? 5.0f : -9.0f);
        EXPECT_EQ(store->GetString("k", "none"), c.asText ? "5" : "none");
    }
}

TEST_F(PreferenceStoreTest, DeletingOneKeyOrAllOfThemLasts) {
    {
        auto store = OpenOrDie(_dir.Path());
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->HasKey("a"));
        ASSERT_TRUE(store->SetInt("a", 1));
        ASSERT_TRUE(store->SetString("b", "two"));
        ASSERT_TRUE(store->SetFloat("c", 3.0f));
        EXPECT_TRUE(store->HasKey("a"));
        ASSERT_TRUE(store->DeleteKey("a"));
        // Deleting a key that does not exist counts as success.
        ASSERT_TRUE(store->DeleteKey("never written"));
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_EQ(store->GetInt("a", 11), 11);
        EXPECT_TRUE(store->HasKey("b"));
    }
    {
        auto store = OpenOrDie(_dir.Path());
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_EQ(store->GetString("b"), "two");
        ASSERT_TRUE(store->DeleteAll());
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_FALSE(store->HasKey("c"));
        ASSERT_TRUE(store->SetInt("d", 4)) << "the store stays usable after DeleteAll";
    }
    // The third opening shows that DeleteAll reached the file and did not take the later write of
    // d with it.
    auto store = OpenOrDie(_dir.Path());
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_FALSE(store->HasKey("c"));
    EXPECT_EQ(store->GetInt("d"), 4);
}

TEST_F(PreferenceStoreTest, AWriteIsCommittedInWalModeWhenTheCallReturns) {
    // Neither folder exists yet, so opening has to create both levels.
    auto store = OpenOrDie(_dir / "nested" / "data");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->FilePath(), _dir / "nested" / "data" / "prefs.db");
    ASSERT_TRUE(store->SetInt("diamonds", 120));
    ASSERT_TRUE(store->SetString("ui_lang", "RU"));

    // Another connection sees the rows while the store is still open: nothing waits in a
    // transaction.
    RawDatabase raw(store->FilePath());
    // WAL mode is recorded in the database file, so a second connection reports it too.
    EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.Text("SELECT value FROM prefs WHERE key = 'diamonds'"), "120");
    EXPECT_EQ(raw.Text("SELECT value FROM prefs WHERE key = 'ui_lang'"), "RU");

    ASSERT_TRUE(store->DeleteKey("ui_lang"));
    // A count yields a row even when nothing matches, whereas selecting the value would give Text
    // no row and so a message in angle brackets.
    EXPECT_EQ(raw.Text("SELECT count(*) FROM prefs WHERE key = 'ui_lang'"), "0");
}

TEST_F(PreferenceStoreTest, FlushLeavesEverythingInTheDatabaseFileAlone) {
    auto store = OpenOrDie(_dir / "live");
    ASSERT_TRUE(store);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(store->SetInt("k" + std::to_string(i), i * 3));
    }
    // In WAL mode new rows may wait in a side file that the copy below leaves behind; Flush has to
    // bring them into prefs.db while the store stays open.
    ASSERT_TRUE(store->Flush());

    // Copy only the main file, as a backup of the bare database would.
    std::filesystem::create_directories(_dir / "copy");
    std::filesystem::copy_file(store->FilePath(), _dir / "copy" / "prefs.db");
    auto copy = OpenOrDie(_dir / "copy");
    ASSERT_TRUE(copy);
    for (int i = 0; i < 50; ++i) {
        // -1 marks a missing key: the written values run from 0 to 147.
        EXPECT_EQ(copy->GetInt("k" + std::to_string(i), -1), i * 3) << i;
    }
}

TEST_F(PreferenceStoreTest, InMemoryStoreWorksAndKeepsNoFile) {
    auto store = PreferenceStore::OpenInMemory();
    ASSERT_TRUE(store) << store.Message();
    ASSERT_TRUE((*store)->SetString("a", "b"));
    EXPECT_EQ((*store)->GetString("a"), "b");
    // With no file behind the store the path is empty, and Flush still reports success.
    EXPECT_TRUE((*store)->FilePath().empty());
    EXPECT_TRUE((*store)->Flush());
}

TEST_F(PreferenceStoreTest, AFolderInTheWayIsAnErrorNotACrash) {
    std::filesystem::create_directories(_dir / "prefs.db" / "inside");
    // Open is called directly because OpenOrDie would record the expected error as a test failure.
    auto store = PreferenceStore::Open(_dir.Path());
    EXPECT_FALSE(store);
    EXPECT_TRUE(std::filesystem::is_directory(_dir / "prefs.db" / "inside"))
        << "nothing of the user's is moved";
}

}  // namespace
