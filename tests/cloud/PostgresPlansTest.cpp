// Every statement of the PostgreSQL store runs on an index that fits it, with the statistics a
// large tree gives the planner after ANALYZE, in generic plans (prepared statements) and custom.
#include "cloud/PostgresConnection.h"
#include "tests/cloud/PgTestServer.h"

#include <gtest/gtest.h>
#include <pqxx/pqxx>

using testing_support::PgTestServer;

namespace {

std::string Plan(pqxx::connection& c, const std::string& execute) {
    pqxx::nontransaction n(c);
    std::string plan;
    for (const auto& row : n.exec("EXPLAIN " + execute))
        plan += row[0].as<std::string>() + "\n";
    return plan;
}

void Fill(pqxx::connection& c) {
    // One user with a tree of 70,000 leaves beside 2,000 small users, and their tokens.
    pqxx::work w(c);
    w.exec(
        "INSERT INTO accounts SELECT 'u' || g, 'u' || g || '@x.org', 'h', '', 0 "
        "FROM generate_series(0, 1999) g");
    w.exec("INSERT INTO leaves SELECT 'u0', '/w/k' || g, g::text FROM generate_series(1, 70000) g");
    w.exec(
        "INSERT INTO leaves SELECT 'u' || (g % 2000), '/data/k' || g, g::text "
        "FROM generate_series(1, 20000) g");
    w.exec(
        "INSERT INTO refresh_tokens(token_hash, uid, expires_at) "
        "SELECT 't' || g, 'u' || (g % 2000), 0 FROM generate_series(1, 40000) g");
    w.commit();
}

void ExpectFittingPlans(pqxx::connection& c) {
    struct Case {
        std::string execute;
        std::string index;  // the plan must use it, and never scan a table whole
    };
    const Case cases[] = {
        {"account_by_email('u5@x.org')", "accounts_email_key"},
        {"account_by_uid('u5')", "accounts_pkey"},
        {"account_exists('u5')", "accounts_pkey"},
        {R"(read_subtree('u0', E'\n/w\n/w/k5', '/w/k5/', '/w/k50', 1000))", "leaves_pkey"},
        {R"(read_subtree('u0', E'\n/w', '/w/', '/w0', 1000))", "leaves_pkey"},
        {R"(delete_exact('u0', E'\n/w\n/w/k5'))", "leaves_pkey"},
        {"delete_below('u0', '/w/k5/', '/w/k50')", "leaves_pkey"},
        {"delete_below('u7', '/', '0')", "leaves_pkey"},
        {"delete_leaves_of('u7')", "leaves_pkey"},
        {"delete_tokens_of('u7')", "refresh_tokens_uid"},
        {"delete_account('u7')", "accounts_pkey"},
        {"prune_tokens('u7', 20)", "refresh_tokens_uid"},
        {"take_token('t77')", "refresh_tokens_pkey"},
        {"add_tree_size('u7', 1, 10)", "tree_sizes_pkey"},
        {"count_tree_size('u7')", "leaves_pkey"},
        {"delete_tree_size_of('u7')", "tree_sizes_pkey"},
        {R"(write_subtree('u0', E'\n/w\n/w/k5', '/w/k5/', '/w/k50', 'p/w/k5', '1'))",
         "leaves_pkey"},
        {R"(write_subtree('u7', E'\n/data', '/data/', '/data0', E'p/data/a\np/data/b', E'1\n2'))",
         "tree_sizes_pkey"},
        // Three writes of two users: the first replaces a subtree of the large tree, the second
        // writes below a leaf, the third removes.
        {R"(write_subtrees(E'u0\nu7\nu0', E'/w/k5/\n/data/x/\n/v/', E'/w/k50\n/data/x0\n/v0', )"
         R"(E'1\n1\n1\n2\n2\n2\n3\n3', E'p\np/w\np/w/k5\np\np/data\np/data/x\np\np/v', )"
         R"(E'1\n1\n2', E'p/w/k5/a\np/w/k5/b\np/data/x', E'1\n2\n3'))",
         "leaves_pkey"},
        {R"(write_subtrees('u7', '/data/', '/data0', E'1\n1', E'p\np/data', '', '', ''))",
         "tree_sizes_pkey"},
    };
    for (const auto& k : cases)
        c.prepare_now(k.execute.substr(0, k.execute.find('(')));
    for (const char* mode : {"force_generic_plan", "force_custom_plan"}) {
        pqxx::nontransaction(c).exec(std::string("SET plan_cache_mode = ") + mode);
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(mode) + " " + k.execute);
            std::string plan = Plan(c, "EXECUTE " + k.execute);
            EXPECT_NE(plan.find(k.index), std::string::npos) << plan;
            EXPECT_EQ(plan.find("Seq Scan"), std::string::npos) << plan;
            EXPECT_EQ(plan.find("Bitmap"), std::string::npos) << plan;
            // A filter on the path means every leaf of the user is read to find a few.
            EXPECT_EQ(plan.find("Filter: (path"), std::string::npos) << plan;
        }
    }
}

TEST(PostgresPlans, EveryStatementUsesAFittingIndexWithYoungStatistics) {
    PgTestServer* pg = PgTestServer::Shared();
    TB_REQUIRE_POSTGRES(pg);
    std::string url = pg->FreshSchemaUrl();
    cloud::CreateSchema(url);
    {
        // Statistics taken while the tables held a row each, as on a new database that then
        // grows.
        pqxx::connection c(url);
        pqxx::nontransaction(c).exec(
            "INSERT INTO accounts VALUES ('x', 'x@x.org', 'h', '', 0); "
            "INSERT INTO leaves VALUES ('u0', '/a', '1'); "
            "INSERT INTO refresh_tokens(token_hash, uid, expires_at) VALUES ('tx', 'x', 0); "
            "INSERT INTO tree_sizes VALUES ('x', 1, 1); "
            "ANALYZE");
        Fill(c);
    }
    ExpectFittingPlans(*cloud::Connect(url));
}

TEST(PostgresPlans, EveryStatementUsesAFittingIndexAfterAnalyze) {
    PgTestServer* pg = PgTestServer::Shared();
    TB_REQUIRE_POSTGRES(pg);
    std::string url = pg->FreshSchemaUrl();
    cloud::CreateSchema(url);
    {
        pqxx::connection c(url);
        Fill(c);
        pqxx::nontransaction(c).exec("ANALYZE");
    }
    ExpectFittingPlans(*cloud::Connect(url));
}

}  // namespace
