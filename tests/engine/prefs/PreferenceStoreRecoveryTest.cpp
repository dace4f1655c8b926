/*
 * Puts damaged, foreign and harmless files in place of prefs.db and checks what opening the store
 * does with them. For each table row the main test writes the bytes into a fresh folder, opens the
 * store, saves a value and closes it, then compares the folder and the captured log with what the
 * row expects. Two further tests cover a leftover write-ahead log and two recoveries in one
 * folder.
 */
#include <regex>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "tests/engine/prefs/StoreFiles.h"
#include "tests/support/TempDir.h"

namespace {

using engine::PreferenceStore;
using testing_support::TempDir;
using namespace prefs_test;

// The bytes of a real store of several pages holding "old0".."old299", folded into one file.
std::string RealStoreBytes() {
    TempDir dir;
    auto store = OpenOrDie(dir.Path());
    for (int i = 0; i < 300; ++i) {
        EXPECT_TRUE(store->SetString("old" + std::to_string(i),
                                     std::string(100, static_cast<char>('a' + i % 26))));
    }
    // Flush and close come before the read: recent rows may still sit in the write-ahead log, and
    // ReadFile looks at the main file alone.
    EXPECT_TRUE(store->Flush());
    store.reset();
    return ReadFile(dir / "prefs.db");
}

std::string SqliteFileWith(const std::string& sql) {
    TempDir dir;
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open((dir / "x.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    return ReadFile(dir / "x.db");
}

// The whole name must match: eight digits, T, six digits, Z and an optional number such as -1. A
// name with another ending, such as -wal, is not counted.
std::vector<std::filesystem::path> MovedAside(const std::filesystem::path& dir) {
    static const std::regex name(R"(prefs\.db\.corrupt-\d{8}T\d{6}Z(-\d+)?)");
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (std::regex_match(entry.path().filename().string(), name)) {
            found.push_back(entry.path());
        }
    }
    return found;
}

struct Case {
    const char* name;
    // A function instead of ready bytes, so a database is built inside the test that needs it and
    // not while the table is initialised.
    std::string (*bytes)();
    bool movedAside;
};

const Case Cases[] = {
    {"text file", [] { return std::string("diamonds=100\ncards=2\n"); }, true},
    {"random bytes the size of a page",
     [] {
         // The same on each run: 7919 leaves 138 modulo 251, so the bytes begin 0, 138, 25.
         std::string bytes(4096, '\0');
         for (size_t i = 0; i < bytes.size(); ++i)
             bytes[i] = static_cast<char>((i * 7919) % 251);
         return bytes;
     },
     true},
    {"database with its header wiped",
     [] {
         std::string bytes = RealStoreBytes();
         // An SQLite file starts with a 16-byte signature; all that follows it stays intact here.
         std::fill(bytes.begin(), bytes.begin() + 16, '\0');
         return bytes;
     },
     true},
    {"database with garbage over its pages",
     [] {
         std::string bytes = RealStoreBytes();
         // The first 4096 bytes survive, so the header still looks like a database. The damage
         // covers bytes 4096 to 12287, well within a file whose values alone take 30000.
         std::fill(bytes.begin() + 4096, bytes.begin() + 3 * 4096, '\xAB');
         return bytes;
     },
     true},
    {"database cut in half",
     [] {
         std::string bytes = RealStoreBytes();
         return bytes.substr(0, bytes.size() / 2);
     },
     true},
    {"another program's prefs table",
     [] { return SqliteFileWith("CREATE TABLE prefs(name TEXT, data BLOB)"); }, true},
    {"empty file", [] { return std::string(); }, false},
    {"database with other tables too",
     [] { return SqliteFileWith("CREATE TABLE notes(body TEXT)"); }, false},
};

class PreferenceStoreRecovery : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        engine::Log::SetTerminalOutput(false);
        engine::Log::StartCapture();
    }
    void TearDown() override { engine::Log::StopCapture(); }
};

TEST_P(PreferenceStoreRecovery, AnUnusableFileIsMovedAsideAndTheStoreStartsEmpty) {
    const Case& c = GetParam();
    TempDir dir;
    const std::string original = c.bytes();
    WriteFile(dir / "prefs.db", original);

    {
        auto store = OpenOrDie(dir.Path());
        ASSERT_TRUE(store);
        // old0 is a key of the real store, so finding it would mean that rows of the damaged file
        // were carried over.
        EXPECT_FALSE(store->HasKey("old0"));
        ASSERT_TRUE(store->SetInt("diamonds", 100));
    }
    auto moved = MovedAside(dir.Path());
    std::string log = engine::Log::Captured();
    if (c.movedAside) {
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_TRUE(ReadFile(moved[0]) == original) << "the old file is kept byte for byte";
        EXPECT_NE(log.find("error: [PreferenceStore]: "), std::string::npos) << log;
        EXPECT_NE(log.find(moved[0].filename().string()), std::string::npos) << log;
    } else {
        EXPECT_TRUE(moved.empty());
        EXPECT_EQ(log, "");
    }

    // The new store is a normal one: its writes last and it is not moved again.
    auto store = OpenOrDie(dir.Path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("diamonds"), 100);
    EXPECT_EQ(MovedAside(dir.Path()).size(), moved.size());
}

INSTANTIATE_TEST_SUITE_P(Files, PreferenceStoreRecovery, ::testing::ValuesIn(Cases),
                         [](const auto& info) {
                             // GoogleTest wants only letters, digits and underscores here, so
                             // "text file" becomes text_file. The cast matters because isalnum is
                             // undefined for a negative char.
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             }
                             return name;
                         });

// Gives the plain tests a suite name of their own while reusing the log set-up. They must not call
// GetParam, which has a value only in a TEST_P.
class PreferenceStoreRecoveryFiles : public PreferenceStoreRecovery {};

// A leftover log of the broken file must never be read as the fresh file's.
TEST_F(PreferenceStoreRecoveryFiles, TheWriteAheadLogIsMovedWithTheBrokenFile) {
    TempDir dir;
    const std::string wal(8192, '\x5A');
    WriteFile(dir / "prefs.db", "no database here");
    WriteFile(dir / "prefs.db-wal", wal);

    auto store = OpenOrDie(dir.Path());
    ASSERT_TRUE(store);
    auto moved = MovedAside(dir.Path());
    ASSERT_EQ(moved.size(), 1u);
    // The open store may have a log of its own under this name, so only the old bytes count as a
    // failure.
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.db-wal") &&
                 ReadFile(dir / "prefs.db-wal") == wal);
    ASSERT_TRUE(store->SetInt("fresh", 1));
    store.reset();
    store = OpenOrDie(dir.Path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("fresh"), 1);
    EXPECT_EQ(MovedAside(dir.Path()).size(), 1u);
}

TEST_F(PreferenceStoreRecoveryFiles, EachRecoveryKeepsItsOwnCopy) {
    TempDir dir;
    WriteFile(dir / "prefs.db", "first broken file");
    // The returned store is a temporary, closed at the end of this statement, before the file
    // under it is replaced.
    ASSERT_TRUE(OpenOrDie(dir.Path()));
    WriteFile(dir / "prefs.db", "second broken file");
    // Side files of the first fresh store would otherwise be paired with the second broken file.
    // Removing an absent file is no error.
    std::filesystem::remove(dir / "prefs.db-wal");
    std::filesystem::remove(dir / "prefs.db-shm");
    ASSERT_TRUE(OpenOrDie(dir.Path()));

    auto moved = MovedAside(dir.Path());
    ASSERT_EQ(moved.size(), 2u);
    std::vector<std::string> contents{ReadFile(moved[0]), ReadFile(moved[1])};
    // Directory order is unspecified, so the contents are sorted before comparing.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first broken file", "second broken file"}));
}

}  // namespace
