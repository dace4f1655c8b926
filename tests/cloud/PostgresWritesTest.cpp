// Writes through the PostgreSQL store's one-statement paths: what they must keep of the general
// one.
#include "cloud/CloudCore.h"
#include "cloud/Store.h"
#include "cloud/SubtreeWriteSet.h"
#include "tests/cloud/PgTestServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <pqxx/pqxx>

#include <map>
#include <tuple>

using namespace cloud;
using testing_support::PgTestServer;
using testing_support::TempDir;

namespace {

struct QuotaOfThree {
    explicit QuotaOfThree(const std::string& url) {
        CloudOptions options;
        options.store = url;
        options.dataDir = dir.Path().string();
        options.maxConcurrentHashes = 2;
        options.maxTreeLeaves = 3;
        auto opened = CloudCore::Open(options);
        EXPECT_TRUE(opened.Ok()) << opened.Error().message;
        core = std::move(opened.Value());
        auto signedUp = core->SignUp("sizes@x.org", "password1");
        EXPECT_TRUE(signedUp.Ok());
        session = signedUp.Value();
        root = "users/" + session.uid;
    }
    TempDir dir;
    std::unique_ptr<CloudCore> core;
    Session session;
    std::string root;
};

TEST(PostgresWrites, ATreeWithoutASizeRecordIsCountedWithTheWriteThatFindsIt) {
    PgTestServer* pg = PgTestServer::Shared();
    TB_REQUIRE_POSTGRES(pg);
    std::string url = pg->FreshSchemaUrl();
    QuotaOfThree cloud(url);
    ASSERT_TRUE(cloud.core->Set(cloud.session.idToken, cloud.root + "/a", "1").Ok());
    ASSERT_TRUE(cloud.core->Set(cloud.session.idToken, cloud.root + "/b", "2").Ok());
    {
        // As a tree written before sizes were kept.
        pqxx::connection c(url);
        pqxx::nontransaction(c).exec("DELETE FROM tree_sizes");
    }
    // Counted from the leaves, the new one included: three fit, a fourth does not.
    EXPECT_TRUE(cloud.core->Set(cloud.session.idToken, cloud.root + "/c", "3").Ok());
    EXPECT_EQ(cloud.core->Set(cloud.session.idToken, cloud.root + "/d", "4").Code(),
              ErrorCode::QuotaExceeded);
    // Overwriting in place, and a subtree that replaces leaves, keep the count exact.
    EXPECT_TRUE(cloud.core->Set(cloud.session.idToken, cloud.root + "/c", "33").Ok());
    EXPECT_TRUE(cloud.core->Set(cloud.session.idToken, cloud.root, R"({"x":{"y":1,"z":2}})").Ok());
    EXPECT_TRUE(cloud.core->Set(cloud.session.idToken, cloud.root + "/w", "5").Ok());
    EXPECT_EQ(cloud.core->Set(cloud.session.idToken, cloud.root + "/v", "6").Code(),
              ErrorCode::QuotaExceeded);
    EXPECT_EQ(cloud.core->Get(cloud.session.idToken, cloud.root).Value(),
              R"({"w":5,"x":{"y":1,"z":2}})");
    pqxx::connection c(url);
    auto sizes = pqxx::nontransaction(c).exec("SELECT leaves, bytes FROM tree_sizes");
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0][0].as<int>(), 3);
    EXPECT_EQ(sizes[0][1].as<int>(), 3);
}

// One write of a batch below: a user, a path and its leaves.
struct BatchWrite {
    std::string uid, path;
    std::vector<Leaf> leaves;
};

// What each write's judge was given, as a tuple, and what the trees hold after the batch.
struct BatchOutcome {
    std::vector<std::tuple<bool, int64_t, int64_t, int64_t, int64_t>> judged;
    std::vector<bool> ok;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> trees;
};

BatchOutcome RunWrites(Store& store, const std::vector<BatchWrite>& writes, int refused) {
    BatchOutcome outcome;
    outcome.judged.resize(writes.size());
    std::vector<WriteOperation> operations;
    for (std::size_t i = 0; i < writes.size(); ++i)
        operations.push_back(SubtreeWriteOperation(
            writes[i].uid, writes[i].path, writes[i].leaves,
            [&outcome, i, refused](const SubtreeWrite& w) -> Ack {
                // The last call counts: a store may judge a write again after a rollback.
                outcome.judged[i] = {w.accountExists, w.change.leaves, w.change.bytes,
                                     w.size.leaves, w.size.bytes};
                if (static_cast<int>(i) == refused)
                    return MakeError(ErrorCode::QuotaExceeded, "refused");
                return Done{};
            }));
    for (const auto& result : store.RunBatch(operations))
        outcome.ok.push_back(result.Ok());
    for (const char* uid : {"u1", "u2", "u3"}) {
        auto leaves = store.ReadSubtree(uid, "", 1 << 20);
        EXPECT_TRUE(leaves.Ok());
        for (const auto& leaf : leaves.Value())
            outcome.trees[uid].emplace_back(leaf.path, leaf.json);
    }
    return outcome;
}

// Many writes in one batch, sharing ancestors, overwriting, replacing each other and written by
// users with and without an account, give what SQLite gives running them one after another.
TEST(PostgresWrites, ABatchOfWritesEndsAsTheSameWritesOneByOne) {
    PgTestServer* pg = PgTestServer::Shared();
    TB_REQUIRE_POSTGRES(pg);
    TempDir dir;
    const std::vector<BatchWrite> before = {
        {"u1", "/a", {{"/a", "5"}}},   {"u1", "/b", {{"/b/c", "1"}, {"/b/d", "2"}}},
        {"u1", "/s1", {{"/s1", "1"}}}, {"u1", "/s10", {{"/s10", "2"}}},
        {"u2", "/a", {{"/a", "1"}}},
    };
    const std::vector<BatchWrite> all = {
        {"u1", "/a/x", {{"/a/x/y", "1"}}},              // removes the leaf /a above it
        {"u1", "/a/z", {{"/a/z", "3"}}},                // finds /a already gone
        {"u1", "/b/c", {{"/b/c", "10"}}},               // overwrites in place
        {"u2", "/a", {{"/a/k", "1"}, {"/a/m", "22"}}},  // another user's /a
        {"u1", "/s1", {}},                              // removes /s1, not /s10
        {"u3", "/q", {{"/q", "1"}}},                    // no account
        {"u1", "/a/x", {{"/a/x", "7"}}},                // the same path again
        {"u1", "/b", {{"/b", "[1,2]"}}},                // above an earlier write
        {"u1", "/a", {{"/a", "\"s\""}}},                // above several
        {"u1", "/n/deep/leaf", {{"/n/deep/leaf", "1"}}},
        {"u1", "", {{"/r", "1"}, {"/n/deep/leaf", "2"}}},  // the root, above everything
        {"u1", "/r", {{"/r", "3"}}},
    };
    // The same batch without writing one path twice, so that nothing in it fails on its own.
    std::vector<BatchWrite> apart = all;
    apart.erase(apart.begin() + 6);
    int run = 0;
    for (auto [batch, refused] : {std::pair{&all, -1},
                                  {&all, 0},
                                  {&all, 4},
                                  {&all, 8},
                                  {&all, 11},
                                  {&apart, -1},
                                  {&apart, 7}}) {
        SCOPED_TRACE("batch of " + std::to_string(batch->size()) + ", refused write " +
                     std::to_string(refused));
        BatchOutcome outcomes[2];
        std::string urls[2] = {"sqlite:" + (dir / ("c" + std::to_string(++run) + ".db")).string(),
                               pg->FreshSchemaUrl()};
        for (int k = 0; k < 2; ++k) {
            auto opened = OpenStore(urls[k], 2);
            ASSERT_TRUE(opened.Ok()) << opened.Error().message;
            Store& store = *opened.Value();
            std::vector<WriteOperation> accounts;
            for (const char* uid : {"u1", "u2"})
                accounts.push_back(
                    {uid, [uid](StoreWriter& w) -> Ack {
                         w.InsertAccount({uid, std::string(uid) + "@x.org", "h", "", 0});
                         return Done{};
                     }});
            ASSERT_TRUE(store.RunBatch(accounts)[0].Ok());
            for (const auto& write : before)  // one by one, so every tree has a size record
                ASSERT_TRUE(RunWrites(store, {write}, -1).ok[0]);
            outcomes[k] = RunWrites(store, *batch, refused);
        }
        EXPECT_EQ(outcomes[1].ok, outcomes[0].ok);
        EXPECT_EQ(outcomes[1].trees, outcomes[0].trees);
        for (std::size_t i = 0; i < batch->size(); ++i)
            EXPECT_EQ(outcomes[1].judged[i], outcomes[0].judged[i]) << "write " << i;
        // What one after another gives, spelled out once.
        if (refused == -1) {
            EXPECT_EQ(outcomes[0].trees["u1"], (std::vector<std::pair<std::string, std::string>>{
                                                   {"/n/deep/leaf", "2"}, {"/r", "3"}}));
        }
        EXPECT_EQ(outcomes[0].trees["u2"], (std::vector<std::pair<std::string, std::string>>{
                                               {"/a/k", "1"}, {"/a/m", "22"}}));
        EXPECT_TRUE(outcomes[0].trees["u3"].empty());
    }
}

// Writes that one statement may run together: none at, above or below another's path in the
// same tree.
TEST(PostgresWrites, WritesRunTogetherOnlyWhenTheirSubtreesAreApart) {
    struct Case {
        std::string uid, path;
        bool admitted;
    };
    const Case cases[] = {
        {"u1", "/a/b", true},    {"u1", "/a/c", true},    {"u1", "/a/b", false},
        {"u1", "/a", false},     {"u1", "/a/b/c", false}, {"u1", "", false},
        {"u2", "/a/b", true},    {"u1", "/a/bc", true},   {"u1", "/a/b0", true},
        {"u2", "/a/b/x", false},
    };
    SubtreeWriteSet set;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.uid + " " + k.path);
        EXPECT_EQ(set.Admits(k.uid, k.path), k.admitted);
        if (k.admitted)
            set.Add(k.uid, k.path);
    }
}

}  // namespace
