// The same contract for every tree store: run against SQLite and against a real PostgreSQL.
#include "cloud/CloudCore.h"
#include "cloud/Store.h"
#include "tests/cloud/PgTestServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace cloud;
using nlohmann::json;
using testing_support::PgTestServer;
using testing_support::TempDir;

namespace {

enum class Backend { Sqlite, Postgres };

// Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
std::string NameOf(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

// GoogleTest builds a new fixture for each test, so every test starts on an empty store: a new
// SQLite file in its own directory, or a new schema on the shared server. Tests can therefore
// reuse e-mail addresses without meeting each other's accounts.
class StoreContract : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Sqlite) {
            _url = "sqlite:" + (_dir / "cloud.db").string();
        } else {
            PgTestServer* pg = PgTestServer::Shared();
            // The macro returns from SetUp after marking the test skipped or failed, and
            // GoogleTest then does not run the test body. This works only directly in a function
            // that returns void.
            TB_REQUIRE_POSTGRES(pg);
            _url = pg->FreshSchemaUrl();
        }
        Reopen();
    }

    // Closes the core and opens a new one on the same URL and data directory, which is how the
    // tests imitate a server restart. What a test sees afterwards has to come from what was
    // stored, not from the old core's memory.
    void Reopen() {
        // The old core is gone before the new one opens the same store, so the two never overlap
        // here.
        _core.reset();
        CloudOptions options;
        options.store = _url;
        options.dataDir = _dir.Path().string();
        options.maxConcurrentHashes = 4;
        // Applied at every opening, so limits set by a test still hold after a later restart.
        if (_tweak)
            _tweak(options);
        auto core = CloudCore::Open(options);
        ASSERT_TRUE(core.Ok()) << core.Error().message;
        _core = std::move(core.Value());
    }

    // Signs up with the password that the sign-in tests use again. Since it returns a value it
    // cannot use ASSERT: a failure is recorded, and the caller goes on with an empty Session.
    Session NewAccount(const std::string& email) {
        auto session = _core->SignUp(email, "password1");
        EXPECT_TRUE(session.Ok()) << (session.Ok() ? "" : session.Error().message);
        return session.Ok() ? session.Value() : Session{};
    }

    // Declared before _core and so destroyed after it: the files are still there while the core
    // closes.
    TempDir _dir;
    std::string _url;
    std::unique_ptr<CloudCore> _core;
    // Set it before calling Reopen(); SetUp has already opened a core with the default limits by
    // the time a test body runs.
    std::function<void(CloudOptions&)> _tweak;
};

// One step of a tree scenario; paths are below users/{uid}, "" being the user's root.
struct Step {
    enum Kind { Set, Remove, Expect } kind;
    // Appended as it stands to users/{uid}, so it is either empty or starts with a slash.
    std::string path;
    std::string json;  // written, or expected on read
};

// The steps run in order on one new account, each seeing the tree the earlier ones left.
struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

// Some values are picked for their edges. In the sibling scenario "-" and "." sort just before "/"
// and "0" just after it, so a range or prefix match that is slightly too wide would take /s1-x or
// /s10 along with /s1. Among the value types, 9007199254740993 is 2^53 + 1, which a double cannot
// hold: a store that passed numbers through doubles would give back a different one. A null within
// an array stays, although a null member of an object removes its path.
const std::vector<Scenario> kScenarios = {
    {"leaf and its parent",
     {{Step::Set, "/data/diamonds", "100"},
      {Step::Expect, "/data/diamonds", "100"},
      {Step::Expect, "/data", R"({"diamonds":100})"},
      {Step::Expect, "", R"({"data":{"diamonds":100}})"}}},
    {"absent paths read null",
     {{Step::Expect, "/nothing", "null"},
      {Step::Set, "/a", "5"},
      {Step::Expect, "/a/below/a/scalar", "null"},
      {Step::Expect, "/b", "null"}}},
    {"set replaces the subtree",
     {{Step::Set, "/data", R"({"a":1,"b":{"c":2}})"},
      {Step::Set, "/data", R"({"d":3})"},
      {Step::Expect, "/data", R"({"d":3})"},
      {Step::Expect, "/data/b/c", "null"}}},
    {"a write below a leaf turns it into an object",
     {{Step::Set, "/a", "5"},
      {Step::Set, "/a/b/c", "1"},
      {Step::Expect, "/a", R"({"b":{"c":1}})"}}},
    {"a leaf replaces a subtree",
     {{Step::Set, "/a", R"({"b":1,"c":{"d":2}})"},
      {Step::Set, "/a", "7"},
      {Step::Expect, "/a", "7"},
      {Step::Expect, "/a/c/d", "null"}}},
    {"remove takes the subtree and nothing else",
     {{Step::Set, "", R"({"x":{"y":1,"z":{"q":2}},"w":3})"},
      {Step::Remove, "/x", ""},
      {Step::Expect, "", R"({"w":3})"},
      {Step::Remove, "/absent", ""},
      {Step::Expect, "", R"({"w":3})"}}},
    {"siblings that share a prefix stay apart",
     {{Step::Set, "/s1", R"({"a":1})"},
      {Step::Set, "/s10", "2"},
      {Step::Set, "/s1-x", "3"},
      {Step::Set, "/s1.y", "4"},
      {Step::Set, "/s1_z", "5"},
      {Step::Expect, "/s1", R"({"a":1})"},
      {Step::Remove, "/s1", ""},
      {Step::Expect, "", R"({"s10":2,"s1-x":3,"s1.y":4,"s1_z":5})"}}},
    {"null and empty objects remove",
     {{Step::Set, "/a", R"({"b":1})"},
      {Step::Set, "/a", "null"},
      {Step::Expect, "/a", "null"},
      {Step::Set, "/c", R"({"d":1})"},
      {Step::Set, "/c", "{}"},
      {Step::Expect, "/c", "null"},
      {Step::Set, "/e", R"({"f":null,"g":{}, "h":1})"},
      {Step::Expect, "/e", R"({"h":1})"}}},
    {"value types survive",
     {{Step::Set, "/v",
       R"({"text":"Привет\t\"x\"\n","float":1.5,"neg":-42,"big":9007199254740993,"yes":true,"no":false,"arr":[1,"two",{"k":null}],"empty":""})"},
      {Step::Expect, "/v",
       R"({"text":"Привет\t\"x\"\n","float":1.5,"neg":-42,"big":9007199254740993,"yes":true,"no":false,"arr":[1,"two",{"k":null}],"empty":""})"},
      {Step::Expect, "/v/empty", R"("")"}}},
    {"the user's root",
     {{Step::Set, "", R"({"data":{"d":1},"story":{"s0":{"data":{"json_data":"x"}}}})"},
      {Step::Expect, "/story/s0/data/json_data", R"("x")"},
      {Step::Remove, "", ""},
      {Step::Expect, "", "null"}}},
};

TEST_P(StoreContract, TreeScenarios) {
    for (const auto& scenario : kScenarios) {
        SCOPED_TRACE(scenario.name);
        Session user = NewAccount(std::string("tree-") +
                                  std::to_string(&scenario - kScenarios.data()) + "@x.org");
        std::string root = "users/" + user.uid;
        for (const auto& step : scenario.steps) {
            SCOPED_TRACE(step.path);
            if (step.kind == Step::Set) {
                auto done = _core->Set(user.idToken, root + step.path, step.json);
                ASSERT_TRUE(done.Ok()) << done.Error().message;
            } else if (step.kind == Step::Remove) {
                auto done = _core->Remove(user.idToken, root + step.path);
                ASSERT_TRUE(done.Ok()) << done.Error().message;
            } else {
                auto value = _core->Get(user.idToken, root + step.path);
                ASSERT_TRUE(value.Ok()) << value.Error().message;
                // Compared as parsed JSON, so the order of keys and the spacing do not matter.
                EXPECT_EQ(json::parse(value.Value()), json::parse(step.json));
            }
        }
    }
}

// Both users write the same relative path, so a statement that forgot the user would show up as a
// changed or missing value in the other tree.
TEST_P(StoreContract, UsersAreKeptApart) {
    Session a = NewAccount("a@x.org");
    Session b = NewAccount("b@x.org");
    ASSERT_TRUE(_core->Set(a.idToken, "users/" + a.uid + "/data", R"({"diamonds":1})").Ok());
    ASSERT_TRUE(_core->Set(b.idToken, "users/" + b.uid + "/data", R"({"diamonds":2})").Ok());
    ASSERT_TRUE(_core->Remove(a.idToken, "users/" + a.uid).Ok());
    EXPECT_EQ(_core->Get(b.idToken, "users/" + b.uid + "/data/diamonds").Value(), "2");
    EXPECT_EQ(_core->Get(a.idToken, "users/" + b.uid).Code(), ErrorCode::Forbidden);
    EXPECT_EQ(_core->Set(a.idToken, "users/" + b.uid + "/data", "1").Code(), ErrorCode::Forbidden);
    EXPECT_EQ(_core->Remove(a.idToken, "users/" + b.uid).Code(), ErrorCode::Forbidden);
    // Read again after the refusals: had the forbidden write of "1" to /data landed, diamonds
    // would now be null, and after the forbidden removal too.
    EXPECT_EQ(_core->Get(b.idToken, "users/" + b.uid + "/data/diamonds").Value(), "2");
}

TEST_P(StoreContract, AccountsSignUpSignInAndRefresh) {
    // The capitals and the trailing space must be gone from the stored address; the calls below
    // then spell it in other ways and must reach the same account.
    Session first = NewAccount("Reader@Example.org ");
    EXPECT_EQ(first.email, "reader@example.org");
    EXPECT_EQ(first.expiresIn, 3600);
    EXPECT_EQ(_core->SignUp("reader@EXAMPLE.org", "another1").Code(), ErrorCode::EmailInUse);

    auto signedIn = _core->SignIn("READER@example.org", "password1");
    ASSERT_TRUE(signedIn.Ok()) << signedIn.Error().message;
    EXPECT_EQ(signedIn->uid, first.uid);
    EXPECT_EQ(_core->SignIn("reader@example.org", "password2").Code(), ErrorCode::WrongPassword);
    EXPECT_EQ(_core->SignIn("nobody@example.org", "password1").Code(), ErrorCode::UserNotFound);
    EXPECT_EQ(_core->Me(signedIn->idToken).Value().email, "reader@example.org");

    // Refresh tokens rotate: each works once, and every session keeps its own.
    auto refreshed = _core->Refresh(first.refreshToken);
    ASSERT_TRUE(refreshed.Ok()) << refreshed.Error().message;
    EXPECT_EQ(refreshed->uid, first.uid);
    EXPECT_NE(refreshed->refreshToken, first.refreshToken);
    // The token was spent by the refresh above. Its successor and the token of the separate
    // sign-in must still work, which the next calls check.
    EXPECT_EQ(_core->Refresh(first.refreshToken).Code(), ErrorCode::InvalidToken);
    EXPECT_TRUE(_core->Refresh(refreshed->refreshToken).Ok());
    EXPECT_TRUE(_core->Refresh(signedIn->refreshToken).Ok());
    EXPECT_EQ(_core->Refresh("made-up").Code(), ErrorCode::InvalidToken);
    // An id token stays usable after the refresh token issued with it has been spent.
    EXPECT_TRUE(_core->Set(refreshed->idToken, "users/" + first.uid + "/data/cards", "2").Ok());
}

TEST_P(StoreContract, AnAccountKeepsItsNewestRefreshTokens) {
    std::vector<std::string> tokens = {NewAccount("devices@x.org").refreshToken};
    // The sign-up gave one token and this loop adds kRefreshTokensPerUser + 2, so there are three
    // more than an account may keep. With a limit of 10 that would be 13 tokens, of which those at
    // index 0, 1 and 2 must be refused.
    for (int i = 1; i < kRefreshTokensPerUser + 3; ++i) {
        auto session = _core->SignIn("devices@x.org", "password1");
        ASSERT_TRUE(session.Ok());
        tokens.push_back(session->refreshToken);
    }
    // Signed up after the other account went over its limit; its single token shows that the limit
    // is counted per account.
    Session other = NewAccount("other-device@x.org");
    // The three oldest sessions were dropped; the newest ones and other accounts are untouched.
    for (size_t i = 0; i < tokens.size(); ++i)
        EXPECT_EQ(_core->Refresh(tokens[i]).Ok(), i >= 3) << i;
    EXPECT_TRUE(_core->Refresh(other.refreshToken).Ok());
}

TEST_P(StoreContract, DeletingTheAccountRemovesEverything) {
    Session user = NewAccount("leaving@x.org");
    Session other = NewAccount("staying@x.org");
    ASSERT_TRUE(_core
                    ->Set(user.idToken, "users/" + user.uid,
                          R"({"data":{"diamonds":5},"st":{"s0":{"a":1}}})")
                    .Ok());
    ASSERT_TRUE(_core->Set(other.idToken, "users/" + other.uid + "/data/diamonds", "9").Ok());
    ASSERT_TRUE(_core->DeleteAccount(user.idToken).Ok());

    // The id token still opens its own path after the deletion, so the answer is an empty tree and
    // not an error. Calls that need the account itself report UserNotFound instead.
    EXPECT_EQ(_core->Get(user.idToken, "users/" + user.uid).Value(), "null");
    EXPECT_EQ(_core->Me(user.idToken).Code(), ErrorCode::UserNotFound);
    EXPECT_EQ(_core->Refresh(user.refreshToken).Code(), ErrorCode::InvalidToken);
    EXPECT_EQ(_core->SignIn("leaving@x.org", "password1").Code(), ErrorCode::UserNotFound);
    // The id token is still signed, but it must not plant a tree for an account that is gone.
    EXPECT_EQ(_core->Set(user.idToken, "users/" + user.uid + "/data/diamonds", "1").Code(),
              ErrorCode::UserNotFound);
    EXPECT_EQ(_core->Get(user.idToken, "users/" + user.uid).Value(), "null");
    // Deleting twice is an error, not a silent success.
    EXPECT_EQ(_core->DeleteAccount(user.idToken).Code(), ErrorCode::UserNotFound);
    EXPECT_EQ(_core->Get(other.idToken, "users/" + other.uid + "/data/diamonds").Value(), "9");

    // The address is free again, but the new account gets another uid, so nothing stored under the
    // old one can appear in its tree.
    Session again = NewAccount("leaving@x.org");
    EXPECT_NE(again.uid, user.uid);
    EXPECT_EQ(_core->Get(again.idToken, "users/" + again.uid).Value(), "null");
}

// Eight threads write 40 keys each through one core, 320 leaves in all. Every thread has its own
// branch, so no write may replace another and the final tree must hold all of them.
TEST_P(StoreContract, ConcurrentWritersAllLand) {
    Session user = NewAccount("busy@x.org");
    constexpr int kThreads = 8, kEach = 40;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                std::string path =
                    "users/" + user.uid + "/t" + std::to_string(t) + "/k" + std::to_string(i);
                // The value names its writer and key: thread 3 writes 3007 to k7. No two writes
                // share a value, so an answer that belongs to another key cannot pass.
                if (!_core->Set(user.idToken, path, std::to_string(t * 1000 + i)).Ok())
                    ++failures;
                // A write that was reported as done must be visible to the next read of the same
                // thread.
                if (_core->Get(user.idToken, path).Value() != std::to_string(t * 1000 + i))
                    ++failures;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    json all = json::parse(_core->Get(user.idToken, "users/" + user.uid).Value());
    ASSERT_EQ(all.size(), static_cast<size_t>(kThreads));
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(all["t" + std::to_string(t)].size(), static_cast<size_t>(kEach));
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(all["t" + std::to_string(t)]["k" + std::to_string(i)], t * 1000 + i);
    }
}

TEST_P(StoreContract, DataAndTokensOutliveARestart) {
    Session user = NewAccount("restart@x.org");
    ASSERT_TRUE(_core->Set(user.idToken, "users/" + user.uid + "/data/cards", "3").Ok());
    Reopen();
    // The id token was issued before the restart, so whatever is needed to check it has to outlive
    // the core as well.
    EXPECT_EQ(_core->Get(user.idToken, "users/" + user.uid + "/data/cards").Value(), "3");
    EXPECT_TRUE(_core->Refresh(user.refreshToken).Ok());
    EXPECT_TRUE(_core->SignIn("restart@x.org", "password1").Ok());
}

// Several server nodes on one database: each has its own core and writer. Writes of both to the
// same subtree must neither fail nor interleave; whichever commits last wins whole.
TEST_P(StoreContract, TwoNodesWritingOneTreeDoNotMix) {
    Session user = NewAccount("nodes@x.org");
    CloudOptions options;
    options.store = _url;
    options.dataDir = _dir.Path().string();
    // Opened while the first core is still running. It shares the data directory too, and must
    // accept the id token that the first core issued.
    auto second = CloudCore::Open(options);
    ASSERT_TRUE(second.Ok()) << second.Error().message;
    CloudCore* nodes[2] = {_core.get(), second.Value().get()};
    std::string path = "users/" + user.uid + "/shared";
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    threads.reserve(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 30; ++i) {
                // Each value carries its writer in three places. Write 12 of thread 5 is
                // {"by":5,"n5":12,"same":{"leaf":512}}, so parts of two writes put together would
                // contradict each other.
                json value = {
                    {"by", t}, {"n" + std::to_string(t), i}, {"same", {{"leaf", t * 100 + i}}}};
                // Even threads write through the first core and odd ones through the second, so
                // the two compete for the same path all the time.
                auto done = nodes[t % 2]->Set(user.idToken, path, value.dump());
                if (!done.Ok()) {
                    ++failures;
                    ADD_FAILURE() << done.Error().message;
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    // Any thread may have committed last, so the checks ask only whether the result is one
    // complete write, not whose it is.
    json last = json::parse(_core->Get(user.idToken, path).Value());
    ASSERT_TRUE(last.is_object());
    // The n key differs between threads: a leftover from another writer would make four members or
    // more.
    EXPECT_EQ(last.size(), 3u) << last.dump();
    int by = last["by"];
    EXPECT_TRUE(last.contains("n" + std::to_string(by))) << last.dump();
    // i stays below 30, so dividing by 100 gives back the thread: 512 / 100 is 5.
    EXPECT_EQ(last["same"]["leaf"].get<int>() / 100, by) << last.dump();
}

// A batch commits once; an operation that fails is rolled back alone.
TEST_P(StoreContract, AFailedOperationIsRolledBackAlone) {
    // This test drives the store directly, below the core, so the core lets go of the database
    // first.
    _core.reset();
    auto store = OpenStore(_url, 2);
    ASSERT_TRUE(store.Ok()) << store.Error().message;
    Store& s = *store.Value();
    std::vector<WriteOperation> operations = {
        {"u1",
         [](StoreWriter& w) -> Ack {
             w.ReplaceSubtree("u1", "/a", {{"/a", "1"}});
             return Done{};
         }},
        {"u1",
         [](StoreWriter& w) -> Ack {
             w.ReplaceSubtree("u1", "/b", {{"/b", "2"}});
             w.RemoveSubtree("u1", "/a");
             // The error comes after two writes that must both be undone: /b may not appear, and
             // /a must be back as the first operation left it.
             return MakeError(ErrorCode::Forbidden, "refused after writing");
         }},
        {"u1",
         [](StoreWriter& w) -> Ack {
             // Runs after the failed operation, in the same batch, and must be kept: a rollback
             // may not take its neighbours along.
             w.InsertAccount({"u1", "dup@x.org", "h", "", 0});
             w.InsertAccount({"u2", "dup@x.org", "h", "", 0});  // the address is taken: a no-op
             w.ReplaceSubtree("u1", "/c", {{"/c/d", "3"}});
             return Done{};
         }},
    };
    auto results = s.RunBatch(operations);
    // There is one result for each operation, in the order they were given.
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0].Ok());
    EXPECT_EQ(results[1].Code(), ErrorCode::Forbidden);
    EXPECT_TRUE(results[2].Ok());
    auto leaves = s.ReadSubtree("u1", "", 1 << 20);
    ASSERT_TRUE(leaves.Ok());
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& leaf : leaves.Value())
        got.emplace_back(leaf.path, leaf.json);
    // /a is there again, /b is not, and /c/d has landed.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"/a", "1"}, {"/c/d", "3"}}));
    EXPECT_TRUE(s.FindAccountByUid("u1").Value().has_value());
    // The second insert did nothing and did not fail its operation, so u2 does not exist although
    // the operation succeeded.
    EXPECT_FALSE(s.FindAccountByUid("u2").Value().has_value());
}

TEST_P(StoreContract, ATreeStaysWithinItsQuotaAndLargeReadsAreRefused) {
    _tweak = [](CloudOptions& o) {
        o.maxTreeLeaves = 10;
        o.maxTreeBytes = 200;
        o.maxReadBytes = 60;
    };
    // The core from SetUp was opened before the limits were set; only a new one has them.
    Reopen();
    Session user = NewAccount("quota@x.org");
    std::string root = "users/" + user.uid;
    // Eight leaves, k0 to k7, each with one digit.
    json eight;
    for (int i = 0; i < 8; ++i)
        eight["k" + std::to_string(i)] = i;
    ASSERT_TRUE(_core->Set(user.idToken, root + "/a", eight.dump()).Ok());
    // An array is stored as a single leaf, so this is the ninth and not the ninth and tenth.
    ASSERT_TRUE(_core->Set(user.idToken, root + "/b", "[1,2]").Ok());
    ASSERT_TRUE(_core->Set(user.idToken, root + "/c", "3").Ok());  // ten leaves
    // The eleventh leaf, refused for its count: the bytes are still far below 200.
    auto over = _core->Set(user.idToken, root + "/d", "4");
    EXPECT_EQ(over.Code(), ErrorCode::QuotaExceeded);
    EXPECT_EQ(over.Error().httpStatus, 507);
    // Replacing keeps the count; what shrinks is always let through; removing makes room.
    EXPECT_TRUE(_core->Set(user.idToken, root + "/c", "33").Ok());
    // Writing null removes the leaf, so nine remain; /d makes ten again and /e is refused as the
    // eleventh.
    EXPECT_TRUE(_core->Set(user.idToken, root + "/a/k0", "null").Ok());
    EXPECT_TRUE(_core->Set(user.idToken, root + "/d", "4").Ok());
    EXPECT_EQ(_core->Set(user.idToken, root + "/e", "5").Code(), ErrorCode::QuotaExceeded);
    // Takes the seven leaves left below /a, leaving /b, /c and /d. From here on the byte limit
    // decides, not the number of leaves.
    ASSERT_TRUE(_core->Remove(user.idToken, root + "/a").Ok());
    // 302 bytes with its quotes, over the limit of 200 by itself.
    EXPECT_EQ(_core->Set(user.idToken, root + "/e", "\"" + std::string(300, 'x') + "\"").Code(),
              ErrorCode::QuotaExceeded);
    // 102 bytes beside the 8 of [1,2], 33 and 4 make 110, which fits. The same again in /f would
    // make 212 and is refused.
    EXPECT_TRUE(_core->Set(user.idToken, root + "/e", "\"" + std::string(100, 'x') + "\"").Ok());
    EXPECT_EQ(_core->Set(user.idToken, root + "/f", "\"" + std::string(100, 'x') + "\"").Code(),
              ErrorCode::QuotaExceeded);

    // The recorded size outlives a restart.
    Reopen();
    EXPECT_EQ(_core->Set(user.idToken, root + "/f", "\"" + std::string(100, 'x') + "\"").Code(),
              ErrorCode::QuotaExceeded);
    // The value of /e alone is longer than the 60 bytes a read may return. The limit goes by what
    // is read, so the small leaves below still come back.
    EXPECT_EQ(_core->Get(user.idToken, root).Code(), ErrorCode::TooLarge);
    EXPECT_EQ(_core->Get(user.idToken, root + "/b").Value(), "[1,2]");
    EXPECT_EQ(_core->Get(user.idToken, root + "/c").Value(), "33");
    // Without /e the whole tree is 24 characters of JSON and can be read at once.
    ASSERT_TRUE(_core->Remove(user.idToken, root + "/e").Ok());
    EXPECT_EQ(_core->Get(user.idToken, root).Value(), R"({"b":[1,2],"c":33,"d":4})");
    // A new account under the same address starts empty.
    ASSERT_TRUE(_core->DeleteAccount(user.idToken).Ok());
    // Ten leaves are exactly the limit, so a size left over from the deleted account would make
    // one of these writes fail.
    Session again = NewAccount("quota@x.org");
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(
            _core->Set(again.idToken, "users/" + again.uid + "/k" + std::to_string(i), "1").Ok());
}

// Reads in flight together (a store may send them in one round trip) each get their own answer:
// values, absent paths, paths above a leaf, a read over the limit and a read refused before it
// reaches the store, from two users.
TEST_P(StoreContract, ReadsInFlightTogetherEachGetTheirOwnAnswer) {
    _tweak = [](CloudOptions& o) { o.maxReadBytes = 100; };
    Reopen();
    Session users[2] = {NewAccount("r1@x.org"), NewAccount("r2@x.org")};
    constexpr int kKeys = 40;
    for (int u = 0; u < 2; ++u) {
        std::string root = "users/" + users[u].uid;
        json tree;
        // User 0 has 7 in k7 and user 1 has 1007, so an answer handed to the wrong user or the
        // wrong key is noticed.
        for (int k = 0; k < kKeys; ++k)
            tree["k" + std::to_string(k)] = u * 1000 + k;
        ASSERT_TRUE(_core->Set(users[u].idToken, root + "/keys", tree.dump()).Ok());
        // 152 bytes with its quotes, more than the 100 a read may return. It is there to make the
        // read of the whole tree fail, while the single keys stay readable.
        ASSERT_TRUE(
            _core->Set(users[u].idToken, root + "/big", "\"" + std::string(150, 'x') + "\"").Ok());
    }
    struct Read {
        int user;
        std::string path;  // below the user's root, or a whole path when it starts with "users/"
        std::string expected;  // the value, or the error code's name
    };
    std::vector<Read> reads;
    // Each round asks 44 questions for each of the two users, 264 in all, with the failing reads
    // placed between the good ones: an error must not shift or spoil the answers around it.
    for (int round = 0; round < 3; ++round) {
        for (int u = 0; u < 2; ++u) {
            for (int k = 0; k < kKeys; ++k)
                reads.push_back({u, "/keys/k" + std::to_string(k), std::to_string(u * 1000 + k)});
            reads.push_back({u, "/keys/absent", "null"});
            reads.push_back({u, "/keys/k1/below", "null"});
            reads.push_back({u, "", "TOO_LARGE"});
            reads.push_back({u, "users/" + users[1 - u].uid + "/keys/k1", "FORBIDDEN"});
        }
    }
    // Sized in advance, so every callback writes to an element of its own and the vector never
    // moves.
    std::vector<std::string> answers(reads.size());
    std::atomic<std::size_t> answered{0};
    std::mutex mutex;
    std::condition_variable allAnswered;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        const Read& read = reads[i];
        // rfind with position 0 can match only at the start, so this asks whether the path begins
        // with "users/".
        std::string path = read.path.rfind("users/", 0) == 0
                               ? read.path
                               : "users/" + users[read.user].uid + read.path;
        // Returns without the answer being needed yet, so many reads are open at once. The
        // callback refers to locals of this test, which is why the test must not leave before the
        // last one has been answered.
        _core->GetAsync(users[read.user].idToken, path, [&, i](const Outcome<std::string>& value) {
            // Errors are stored by name, the form that the expected field uses.
            answers[i] = value ? value.Value() : ErrorCodeName(value.Error().code);
            // The answer is written before the lock is taken, so once the waiting thread has seen
            // the full count under the same mutex, it sees all the answers too. Notifying under
            // the lock keeps the test from leaving the wait, and destroying the condition
            // variable, during the call.
            std::lock_guard lock(mutex);
            if (++answered == reads.size())
                allAnswered.notify_one();
        });
    }
    std::unique_lock lock(mutex);
    // The count is checked before sleeping, so nothing is lost when the last answer came before
    // the wait began.
    allAnswered.wait(lock, [&] { return answered == reads.size(); });
    for (std::size_t i = 0; i < reads.size(); ++i)
        EXPECT_EQ(answers[i], reads[i].expected) << reads[i].user << " " << reads[i].path;
}

// Runs every TEST_P above once for each backend.
INSTANTIATE_TEST_SUITE_P(Stores, StoreContract, testing::Values(Backend::Sqlite, Backend::Postgres),
                         NameOf);

}  // namespace
