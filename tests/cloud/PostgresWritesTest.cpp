// Writes through the PostgreSQL store's one-statement path: what it must keep of the general one.
#include "cloud/CloudCore.h"
#include "tests/cloud/PgTestServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <pqxx/pqxx>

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

}  // namespace
