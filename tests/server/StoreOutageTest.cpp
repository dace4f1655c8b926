// talebound-cloud while its PostgreSQL server goes away and comes back.
#include "tests/cloud/PgTestServer.h"
#include "tests/server/CloudProcess.h"
#include "tests/server/RawHttp.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <sstream>

using nlohmann::json;
using testing_support::CloudProcess;
using testing_support::PgTestServer;
using testing_support::RawHttp;
using testing_support::TempDir;

namespace {

// Sends one request on a connection of its own. Content-Length goes out even for an empty body.
// The result of Send is not looked at, because a connection that fails before a full answer shows
// up as status 0, which no check here accepts.
RawHttp::Reply Call(int port, const std::string& method, const std::string& path,
                    const std::string& body = "", const std::string& token = "") {
    RawHttp http(port);
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: t\r\n";
    if (!token.empty())
        request += "Authorization: Bearer " + token + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    http.Send(request);
    return http.Read();
}

// The false argument makes parse return a discarded value instead of throwing, so a body that is
// not JSON gives an empty code and a readable test failure.
std::string CodeOf(const RawHttp::Reply& reply) {
    json body = json::parse(reply.body, nullptr, false);
    return body.is_object() && body.contains("error") ? body["error"].value("code", "") : "";
}

TEST(StoreOutage, AStoreThatIsDownAnswers503AndTheServerRecoversWhenItIsBack) {
    std::string error;
    auto pg = PgTestServer::StartPrivate(error);
    if (!pg) {
        const char* ci = std::getenv("CI");
        // With CI set to "true" a missing PostgreSQL fails the test; elsewhere it only skips it.
        // Both macros return from the test, so pg is set below this block.
        if (ci && std::string(ci) == "true")
            FAIL() << "PostgreSQL is required here: " << error;
        GTEST_SKIP() << "PostgreSQL cannot start: " << error;
    }
    TempDir dir;
    CloudProcess server(dir.Path().string(), {"--store", pg->BaseUrl(), "--read-connections", "4"});
    ASSERT_TRUE(server.Running()) << server.StartError();
    int port = server.Port();
    auto up = Call(port, "POST", "/v1/accounts/signup",
                   json{{"email", "outage@x.org"}, {"password", "secret-pw"}}.dump());
    ASSERT_EQ(up.status, 200) << up.body;
    json session = json::parse(up.body);
    std::string token = session["idToken"], uid = session["uid"];
    std::string tree = "/v1/db/users/" + uid;
    // This value is written before the outage and must still be in the tree after both restarts.
    ASSERT_EQ(Call(port, "PUT", tree + "/a", "1", token).status, 200);

    ASSERT_TRUE(pg->Stop());
    // Takes what follows the last colon, up to a slash if there is one: a URL ending in ":5433/x"
    // or in ":5433" gives "5433".
    std::string pgPort = pg->BaseUrl().substr(pg->BaseUrl().rfind(':') + 1);
    pgPort = pgPort.substr(0, pgPort.find('/'));
    // Rotates through a write, a sign-in and a read, ten of each, so that each of these paths
    // meets the dead store more than once.
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        auto reply = i % 3 == 0 ? Call(port, "PUT", tree + "/b", "2", token)
                     : i % 3 == 1
                         ? Call(port, "POST", "/v1/accounts/signin",
                                json{{"email", "outage@x.org"}, {"password", "secret-pw"}}.dump())
                         : Call(port, "GET", tree, "", token);
        EXPECT_EQ(reply.status, 503) << reply.body;
        EXPECT_EQ(CodeOf(reply), "UNAVAILABLE") << reply.body;
        EXPECT_FALSE(reply.Header("Retry-After").empty()) << reply.head;
        // Nothing of the database's own text reaches the client.
        for (const std::string& secret :
             {std::string("127.0.0.1"), pgPort, std::string("server"), std::string("connection")})
            EXPECT_EQ(reply.body.find(secret), std::string::npos) << reply.body;
    }
    // Taken before the restart, so the counts below cover the outage and not the recovery.
    std::string log = server.Stderr();
    std::istringstream lines(log);
    std::string line;
    int errorLines = 0;
    static const std::regex stamped(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z .*)");
    while (std::getline(lines, line)) {
        EXPECT_TRUE(std::regex_match(line, stamped)) << line;
        if (line.find("error:") != std::string::npos)
            ++errorLines;
    }
    // Thirty failures, told once per kind of failure rather than thirty times.
    EXPECT_GE(errorLines, 1) << log;
    // The upper bound leaves room for several kinds of failure while staying far below one line
    // per request.
    EXPECT_LE(errorLines, 6) << log;

    ASSERT_TRUE(pg->Restart());
    // The first write and every pooled reader work again at once.
    EXPECT_EQ(Call(port, "PUT", tree + "/c", "3", token).status, 200);
    // Eight reads are twice the four read connections the server was started with, so a stale one
    // has a good chance of being used.
    for (int i = 0; i < 8; ++i) {
        auto reply = Call(port, "GET", tree, "", token);
        EXPECT_EQ(reply.status, 200) << i << ": " << reply.body;
        // There is no "b": a write answered with 503 must not turn up in the tree later.
        EXPECT_EQ(reply.body, R"({"a":1,"c":3})");
    }

    // A restart that no request saw: every pooled connection is stale, and none fails a request.
    ASSERT_TRUE(pg->Stop());
    ASSERT_TRUE(pg->Restart());
    EXPECT_EQ(Call(port, "PUT", tree + "/d", "4", token).status, 200);
    for (int i = 0; i < 8; ++i) {
        auto reply = Call(port, "GET", tree, "", token);
        EXPECT_EQ(reply.status, 200) << i << ": " << reply.body;
        EXPECT_EQ(reply.body, R"({"a":1,"c":3,"d":4})");
    }
}

}  // namespace
