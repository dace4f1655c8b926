/*
 * Tests the journal that keeps writes on disk until the database has answered for them. Append
 * returns a positive sequence number, which later goes to Acknowledge or Refused; Oldest,
 * Overlapping and Count show what is still waiting for an account. The tests follow that cycle
 * through superseding, reopening and account deletion, then check that one journal has one holder
 * at a time and that a damaged file is replaced by a working one. Each case uses its own temporary
 * directory, so no rows carry over.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/Log.h"

#include "services/clouddb/PendingWrites.h"
#include "tests/support/TempDir.h"

namespace {

using services::PendingWrites;

// The arguments of one Append; `json` is empty for a removal.
struct Step {
    const char* uid;
    const char* path;
    bool remove;
    const char* json;
};

// What is left, oldest first, as "uid path set|remove".
std::vector<std::string> Remaining(PendingWrites& journal, const std::string& uid) {
    std::vector<std::string> rows;
    // The empty path is above every other, so this returns all the account's waiting writes.
    for (const auto& write : journal.Overlapping(uid, "")) {
        // A value gives `u/a/b = 1` and a removal gives the path followed by `remove`; the uid is
        // not part of the row.
        rows.push_back(write.path + (write.remove ? " remove" : " = " + write.jsonText));
    }
    return rows;
}

// Every write waits in order until the database answers for it: a later write supersedes the
// earlier ones it replaces only once it is acknowledged, and a refused one supersedes nothing.
TEST(PendingWrites, WritesSupersedeEarlierOnesOnlyWhenAcknowledged) {
    // `answered` is an index into `steps`, and -1 leaves every step unanswered, in which case
    // `accepted` is not looked at.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int answered;                       // the step answered last (by index)
        bool accepted;                      // acknowledged, or refused
        std::vector<std::string> expected;  // of account "a"
    };
    // An answered write leaves the journal either way; acknowledgement also drops the account's
    // earlier writes at or below its path. In the removal case, step 2 takes `s1/data` away: step
    // 0 is earlier and below it, so it goes; step 1 is under `const`, so it stays; step 3 is below
    // it but later, so it stays too.
    const Case cases[] = {
        {"the same path: every value waits",
         {{"a", "u/a/data/diamonds", false, "1"},
          {"a", "u/a/data/diamonds", false, "2"},
          {"a", "u/a/data/diamonds", false, "3"}},
         -1,
         true,
         {"u/a/data/diamonds = 1", "u/a/data/diamonds = 2", "u/a/data/diamonds = 3"}},
        {"an acknowledged removal supersedes writes below it but not beside it",
         {{"a", "u/a/s/s1/data/json_data", false, "\"h\""},
          {"a", "u/a/s/s1/const/selected_menus", false, "\"m\""},
          {"a", "u/a/s/s1/data", true, ""},
          {"a", "u/a/s/s1/data/variables", false, "\"v\""}},
         2,
         true,
         {"u/a/s/s1/const/selected_menus = \"m\"", "u/a/s/s1/data/variables = \"v\""}},
        {"an acknowledged subtree write supersedes earlier writes below it",
         {{"a", "u/a/x/b", false, "1"}, {"a", "u/a/x", false, "{\"c\":2}"}},
         1,
         true,
         {}},
        {"a refused write supersedes nothing",
         {{"a", "u/a/b", false, "1"}, {"a", "u/a", false, "{\"b c\":1}"}},
         1,
         false,
         {"u/a/b = 1"}},
        {"a sibling whose name extends the path is not below it",
         {{"a", "u/a/data1", false, "1"},
          {"a", "u/a/data/x", false, "2"},
          {"a", "u/a/data", true, ""}},
         2,
         true,
         {"u/a/data1 = 1"}},
        {"another account's writes are untouched",
         {{"b", "u/a/data", false, "7"}, {"a", "u/a/data", false, "8"}, {"a", "u/a", true, ""}},
         2,
         true,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        auto journal = PendingWrites::Open(dir / "pending.db");
        ASSERT_TRUE(journal.Ok()) << journal.Message();
        std::vector<std::int64_t> seqs;
        for (const auto& step : c.steps) {
            // Sequence numbers are collected in step order, so that `answered` can pick one; a
            // result of 0 or less would mean the write was not recorded.
            seqs.push_back((*journal)->Append(step.uid, step.path, step.remove, step.json));
            ASSERT_GT(seqs.back(), 0);
        }
        if (c.answered >= 0) {
            auto seq = seqs[static_cast<size_t>(c.answered)];
            c.accepted ? (*journal)->Acknowledge(seq) : (*journal)->Refused(seq);
        }
        EXPECT_EQ(Remaining(**journal, "a"), c.expected);
        // Only the last case has a write of account "b", as its first step. It must outlive the
        // removal of `u/a` by account "a" although its path lies below.
        EXPECT_EQ((*journal)->Count("b"), c.steps[0].uid == std::string("b") ? 1 : 0);
    }
}

TEST(PendingWrites, SurvivesReopeningAndDropsOnlyTheDeletedAccount) {
    testing_support::TempDir dir;
    {
        // The inner scope closes the journal, since a second opening is turned away while the
        // first is held.
        auto journal = PendingWrites::Open(dir / "pending.db");
        ASSERT_TRUE(journal.Ok());
        (*journal)->Append("a", "users/a/data/cards", false, "4");
        (*journal)->Append("b", "users/b/data/cards", false, "5");
        (*journal)->Append("a", "users/a/data/diamonds", false, "6");
    }
    auto journal = PendingWrites::Open(dir / "pending.db");
    ASSERT_TRUE(journal.Ok());
    // Oldest goes by order of appending, per account: `cards` comes first, and `diamonds` follows
    // once `cards` is acknowledged.
    auto oldest = (*journal)->Oldest("a");
    ASSERT_TRUE(oldest);
    EXPECT_EQ(oldest->path, "users/a/data/cards");
    EXPECT_EQ(oldest->jsonText, "4");
    (*journal)->Acknowledge(oldest->seq);
    EXPECT_EQ((*journal)->Oldest("a")->path, "users/a/data/diamonds");

    (*journal)->DropAccount("a");
    EXPECT_EQ((*journal)->Count("a"), 0);
    EXPECT_EQ((*journal)->Count("b"), 1);
}

TEST(PendingWrites, OverlappingFindsWritesAboveAtAndBelowAPath) {
    testing_support::TempDir dir;
    auto journal = PendingWrites::Open(dir / "pending.db");
    ASSERT_TRUE(journal.Ok());
    (*journal)->Append("a", "users/a", false, "{}");
    (*journal)->Append("a", "users/a/st/data/x", false, "1");
    (*journal)->Append("a", "users/a/st/data", false, "{}");
    (*journal)->Append("a", "users/a/st/database", false, "2");
    (*journal)->Append("a", "users/a/other", false, "3");
    std::vector<std::string> paths;
    // A write overlaps when its path is above, at or below the one asked for.
    // `users/a/st/database` only shares leading letters with `users/a/st/data`, and
    // `users/a/other` is beside it, so both are left out.
    for (const auto& write : (*journal)->Overlapping("a", "users/a/st/data")) {
        paths.push_back(write.path);
    }
    // The order is that of appending and not of the paths: `data/x` was written before `data`.
    EXPECT_EQ(paths, (std::vector<std::string>{"users/a", "users/a/st/data/x", "users/a/st/data"}));
}

// One data directory has one game process: a second opening of the journal is turned away with
// a message, and the first keeps working.
TEST(PendingWrites, ASecondOpeningOfTheJournalIsTurnedAway) {
    testing_support::TempDir dir;
    auto first = PendingWrites::Open(dir / "pending.db");
    ASSERT_TRUE(first.Ok()) << first.Message();
    auto second = PendingWrites::Open(dir / "pending.db");
    ASSERT_FALSE(second.Ok());
    EXPECT_NE(second.Message().find("Another game process"), std::string::npos) << second.Message();
    // The failed opening must not have disturbed the journal that is already open.
    EXPECT_GT((*first)->Append("a", "users/a/x", false, "1"), 0);
    // Assigning an error replaces the journal held in `first` and so destroys it, which frees the
    // file for the opening below.
    first = engine::Error{"closed"};
    EXPECT_TRUE(PendingWrites::Open(dir / "pending.db").Ok()) << "the lock goes with its holder";
}

// A journal that cannot be read is moved aside, what can still be read of it is kept, and the
// journal works again.
TEST(PendingWrites, ACorruptJournalIsMovedAsideAndItsReadableWritesAreKept) {
    constexpr int kWrites = 300;
    // Each value takes 902 bytes with its quotes, so about four fit in a 4096-byte page and 300
    // writes spread over many pages.
    const std::string value = "\"" + std::string(900, 'v') + "\"";  // a few rows per page
    enum class Damage { RandomBytes, Truncated, OnePage };
    struct Case {
        const char* what;
        Damage damage;
        int atLeastKept;
        int atMostKept;
    };
    // The bounds say how much must survive. Random bytes leave nothing; a cut file may leave any
    // number; one bad page must cost at least one write and at most 20, so 280 to 299 are kept.
    const Case cases[] = {
        {"random bytes", Damage::RandomBytes, 0, 0},
        {"cut in half", Damage::Truncated, 0, kWrites},
        {"one damaged page", Damage::OnePage, kWrites - 20, kWrites - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        const auto file = dir / "pending.db";
        {
            // The journal is closed at the end of this scope, so the damage is done to a file that
            // nobody has open.
            auto journal = PendingWrites::Open(file);
            ASSERT_TRUE(journal.Ok());
            for (int i = 0; i < kWrites; ++i) {
                ASSERT_GT((*journal)->Append("a", "users/a/v" + std::to_string(i), false, value),
                          0);
            }
        }
        auto size = std::filesystem::file_size(file);
        {
            // Opening for both reading and writing keeps the contents, so a single page can be
            // overwritten in place.
            std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
            if (c.damage == Damage::RandomBytes) {
                // A fixed seed makes the same garbage on every run.
                std::mt19937 random(7);
                for (std::uintmax_t i = 0; i < size; ++i) {
                    bytes.put(static_cast<char>(random()));
                }
            } else if (c.damage == Damage::OnePage) {
                // Integer division rounds the middle of the file down to a page boundary: for
                // 400000 bytes, 200000 / 4096 is 48, and the damage starts at 196608. It therefore
                // fills exactly one page.
                bytes.seekp(static_cast<std::streamoff>(size / 2 / 4096 * 4096));
                for (int i = 0; i < 4096; ++i) {
                    bytes.put(static_cast<char>(0xA5));
                }
            }
        }
        if (c.damage == Damage::Truncated) {
            // The cut comes after the stream above is closed, so no buffered bytes can be written
            // behind it.
            std::filesystem::resize_file(file, size / 2);
        }

        // Only the opening is captured, so the message looked for below comes from the recovery.
        engine::Log::StartCapture();
        auto journal = PendingWrites::Open(file);
        std::string log = engine::Log::Captured();
        engine::Log::StopCapture();
        ASSERT_TRUE(journal.Ok()) << journal.Message();
        EXPECT_NE(log.find("was moved to"), std::string::npos) << log;
        int kept = static_cast<int>((*journal)->Count("a"));
        // Salvaged reports how many writes were carried over, which must match the rows now in the
        // new journal.
        EXPECT_EQ(kept, (*journal)->Salvaged());
        EXPECT_GE(kept, c.atLeastKept);
        EXPECT_LE(kept, c.atMostKept);
        int aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            // The name is matched by its beginning, because what follows `corrupt-` is not fixed
            // here.
            aside += entry.path().filename().string().starts_with("pending.db.corrupt-") ? 1 : 0;
        }
        EXPECT_GE(aside, 1) << "the damaged file is kept beside the new one";
        // What was kept stays in order, and new writes are taken.
        auto oldest = (*journal)->Oldest("a");
        // With nothing kept there is no oldest write to check, which is the normal result for
        // random bytes.
        if (kept > 0) {
            ASSERT_TRUE(oldest);
            EXPECT_EQ(oldest->path.rfind("users/a/v", 0), 0u);
        }
        // Recovery must leave a journal that still accepts writes, even when none of the old ones
        // were kept.
        EXPECT_GT((*journal)->Append("a", "users/a/new", false, "1"), 0);
    }
}

}  // namespace
