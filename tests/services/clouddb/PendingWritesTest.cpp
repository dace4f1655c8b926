#include <gtest/gtest.h>

#include "services/clouddb/PendingWrites.h"
#include "tests/support/TempDir.h"

namespace {

using services::PendingWrites;

struct Step {
    const char* uid;
    const char* path;
    bool remove;
    const char* json;
};

// What is left, oldest first, as "uid path set|remove".
std::vector<std::string> Remaining(PendingWrites& journal, const std::string& uid) {
    std::vector<std::string> rows;
    for (const auto& write : journal.Overlapping(uid, "")) {
        rows.push_back(write.path + (write.remove ? " remove" : " = " + write.jsonText));
    }
    return rows;
}

TEST(PendingWrites, LaterWritesSupersedeWhatTheyReplaceAndKeepTheRestInOrder) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> expected;  // of account "a"
    };
    const Case cases[] = {
        {"the same path keeps only the last value",
         {{"a", "u/a/data/diamonds", false, "1"},
          {"a", "u/a/data/diamonds", false, "2"},
          {"a", "u/a/data/diamonds", false, "3"}},
         {"u/a/data/diamonds = 3"}},
        {"a removal supersedes writes below it but not beside it",
         {{"a", "u/a/s/s1/data/json_data", false, "\"h\""},
          {"a", "u/a/s/s1/data/variables", false, "\"v\""},
          {"a", "u/a/s/s1/const/selected_menus", false, "\"m\""},
          {"a", "u/a/s/s1/data", true, ""}},
         {"u/a/s/s1/const/selected_menus = \"m\"", "u/a/s/s1/data remove"}},
        {"a set of a subtree supersedes writes below it",
         {{"a", "u/a/x/b", false, "1"}, {"a", "u/a/x", false, "{\"c\":2}"}},
         {"u/a/x = {\"c\":2}"}},
        {"a write below an earlier subtree write comes after it",
         {{"a", "u/a/x", false, "{\"c\":2}"}, {"a", "u/a/x/b", false, "1"}},
         {"u/a/x = {\"c\":2}", "u/a/x/b = 1"}},
        {"a sibling whose name extends the path is not below it",
         {{"a", "u/a/data1", false, "1"},
          {"a", "u/a/data/x", false, "2"},
          {"a", "u/a/data", true, ""}},
         {"u/a/data1 = 1", "u/a/data remove"}},
        {"another account's writes are untouched",
         {{"b", "u/a/data", false, "7"}, {"a", "u/a/data", false, "8"}, {"a", "u/a", true, ""}},
         {"u/a remove"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        auto journal = PendingWrites::Open(dir / "pending.db");
        ASSERT_TRUE(journal.Ok()) << journal.Message();
        for (const auto& step : c.steps) {
            ASSERT_GT((*journal)->Append(step.uid, step.path, step.remove, step.json), 0);
        }
        EXPECT_EQ(Remaining(**journal, "a"), c.expected);
    }
}

TEST(PendingWrites, SurvivesReopeningAndDropsOnlyTheDeletedAccount) {
    testing_support::TempDir dir;
    {
        auto journal = PendingWrites::Open(dir / "pending.db");
        ASSERT_TRUE(journal.Ok());
        (*journal)->Append("a", "users/a/data/cards", false, "4");
        (*journal)->Append("b", "users/b/data/cards", false, "5");
        (*journal)->Append("a", "users/a/data/diamonds", false, "6");
    }
    auto journal = PendingWrites::Open(dir / "pending.db");
    ASSERT_TRUE(journal.Ok());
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
    for (const auto& write : (*journal)->Overlapping("a", "users/a/st/data")) {
        paths.push_back(write.path);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"users/a", "users/a/st/data"}));
}

}  // namespace
