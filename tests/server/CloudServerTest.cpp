// talebound-cloud over HTTP, as a child process on 127.0.0.1.
#include "tests/cloud/PgTestServer.h"
#include "tests/server/CloudProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

using nlohmann::json;
using testing_support::CloudProcess;
using testing_support::PgTestServer;
using testing_support::TempDir;

namespace {

// The json member's generated move may throw by its declaration only.
struct Reply {  // NOLINT(bugprone-exception-escape)
    // Stays 0 when no HTTP reply arrived, which matches no status a test expects.
    int status = 0;
    json body;
    std::string text;
};

// Wraps one HTTP client for one server port. Tests that write from several threads build one per
// thread, so that the requests really overlap on separate connections.
class Api {
public:
    explicit Api(int port) : _client("127.0.0.1", port) {
        _client.set_tcp_nodelay(true);
        _client.set_read_timeout(30, 0);
    }

    // The body is sent with PUT and POST only; GET drops it, and a method that is none of these
    // three goes out as DELETE. An empty token leaves the Authorization header out altogether,
    // which is how the tests make an anonymous request.
    Reply Call(const std::string& method, const std::string& path, const std::string& body = "",
               const std::string& token = "") {
        httplib::Headers headers;
        if (!token.empty())
            headers.emplace("Authorization", "Bearer " + token);
        httplib::Result r =
            method == "GET"    ? _client.Get(path.c_str(), headers)
            : method == "PUT"  ? _client.Put(path.c_str(), headers, body, "application/json")
            : method == "POST" ? _client.Post(path.c_str(), headers, body, "application/json")
                               : _client.Delete(path.c_str(), headers);
        Reply reply;
        // The result is false when the connection failed or timed out; the reply then keeps status
        // 0 and a null body.
        if (!r)
            return reply;
        reply.status = r->status;
        reply.text = r->body;
        // With exceptions off, text that is not JSON gives a discarded value, which is neither
        // null nor an object. Bare scalars parse too, so a test can compare the body with 100
        // directly.
        reply.body = json::parse(r->body, nullptr, false);
        return reply;
    }
    Reply CallJson(const std::string& method, const std::string& path, const json& body,
                   const std::string& token = "") {
        return Call(method, path, body.dump(), token);
    }

    // Signs up and returns the session body; fails the test when it does not work.
    json SignUp(const std::string& email, const std::string& password = "secret-pw") {
        Reply r =
            CallJson("POST", "/v1/accounts/signup", json{{"email", email}, {"password", password}});
        // An ASSERT cannot be used in a function that returns a value, so a failed sign-up is
        // recorded here and the caller goes on with whatever body came back.
        EXPECT_EQ(r.status, 200) << r.text;
        return r.body;
    }

private:
    httplib::Client _client;
};

// Errors have the form {"error":{"code":...,"message":...}}. A reply of another form gives an
// empty string, so comparing it with an expected code fails without throwing.
std::string CodeOf(const Reply& r) {
    if (!r.body.is_object() || !r.body.contains("error"))
        return "";
    return r.body["error"].value("code", "");
}

class CloudServer : public testing::Test {
protected:
    // The default limits are small enough to be reached cheaply: a body of 5000 characters is too
    // large, and a fourth sign-in after three failures is throttled. A test that passes its own
    // arguments replaces these limits rather than adding to them.
    void Start(const std::vector<std::string>& args = {"--max-body", "4096", "--max-failed-signins",
                                                       "3"}) {
        // The new server starts before the old object is destroyed, so a test that restarts on the
        // same directory must stop the first server itself.
        _process = std::make_unique<CloudProcess>(_dir.Path().string(), args);
        ASSERT_TRUE(_process->Running()) << _process->StartError();
        // Each start listens on a port the system picks, so the client has to be rebuilt with it.
        _api = std::make_unique<Api>(_process->Port());
    }

    // Declared first and therefore destroyed last: the server is killed before its data directory
    // goes away.
    TempDir _dir;
    std::unique_ptr<CloudProcess> _process;
    std::unique_ptr<Api> _api;
};

// Follows one account from sign-up through reading, writing and deleting data to the exchange of
// its refresh token.
TEST_F(CloudServer, AccountAndDataFlow) {
    Start();
    EXPECT_EQ(_api->Call("GET", "/healthz").status, 200);
    json s = _api->SignUp("Flow@Example.org", "secret-pw");
    ASSERT_TRUE(s.is_object());
    std::string uid = s["uid"], token = s["idToken"], refresh = s["refreshToken"];
    EXPECT_EQ(s["expiresIn"], 3600);
    // The address was signed up with capitals; it is stored and returned in lower case, and the
    // sign-in below uses that form.
    EXPECT_EQ(s["email"], "flow@example.org");

    Reply in = _api->CallJson("POST", "/v1/accounts/signin",
                              json{{"email", "flow@example.org"}, {"password", "secret-pw"}});
    ASSERT_EQ(in.status, 200) << in.text;
    EXPECT_EQ(in.body["uid"], uid);
    Reply me = _api->Call("GET", "/v1/accounts/me", "", in.body["idToken"]);
    ASSERT_EQ(me.status, 200) << me.text;
    EXPECT_EQ(me.body["uid"], uid);
    EXPECT_EQ(me.body["email"], "flow@example.org");

    std::string root = "/v1/db/users/" + uid;
    Reply put = _api->CallJson("PUT", root + "/data",
                               json{{"diamonds", 100}, {"cards", 2}, {"rew_t", ""}}, token);
    ASSERT_EQ(put.status, 200) << put.text;
    EXPECT_EQ(_api->Call("GET", root + "/data/diamonds", "", token).body, 100);
    // A read of the parent returns the nested object built from what was written below it; the
    // empty string must survive as a value and not make its key vanish.
    EXPECT_EQ(_api->Call("GET", root, "", token).body,
              (json{{"data", {{"diamonds", 100}, {"cards", 2}, {"rew_t", ""}}}}));
    // The body is a JSON string with escaped quotes, so the value read back is the text save "one"
    // without the escapes.
    ASSERT_EQ(
        _api->Call("PUT", root + "/story1/s0/data/json_data", R"("save \"one\"")", token).status,
        200);
    EXPECT_EQ(_api->Call("GET", root + "/story1/s0/data/json_data", "", token).body,
              "save \"one\"");
    ASSERT_EQ(_api->Call("DELETE", root + "/data", "", token).status, 200);
    EXPECT_TRUE(_api->Call("GET", root + "/data", "", token).body.is_null());
    Reply absent = _api->Call("GET", root + "/nothing/here", "", token);
    // Reading a path that holds nothing is a success with the value null, not a 404. The raw text
    // is checked because a null body alone would also result from a request without a reply.
    EXPECT_EQ(absent.status, 200);
    EXPECT_EQ(absent.text, "null");

    Reply next = _api->CallJson("POST", "/v1/token", json{{"refreshToken", refresh}});
    ASSERT_EQ(next.status, 200) << next.text;
    EXPECT_EQ(next.body["uid"], uid);
    // A refresh token works once: the exchange issues a different one, and presenting the old one
    // again below gives 401.
    EXPECT_NE(next.body["refreshToken"], refresh);
    EXPECT_EQ(_api->Call("GET", root + "/story1", "", next.body["idToken"]).status, 200);
    Reply reused = _api->CallJson("POST", "/v1/token", json{{"refreshToken", refresh}});
    EXPECT_EQ(reused.status, 401);
    EXPECT_EQ(CodeOf(reused), "INVALID_TOKEN");
}

// Sends one bad request after another to a single server and checks status, code and message of
// each, then that nothing was stored.
TEST_F(CloudServer, ErrorsHaveTheirStatusAndCode) {
    Start();
    json a = _api->SignUp("a@x.org");
    json b = _api->SignUp("b@x.org");
    std::string ta = a["idToken"], ua = a["uid"], ub = b["uid"];
    std::string tampered = ta;
    // Changes one character in the middle of the token; when that is already x it becomes y, so
    // the result always differs from the real token.
    tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'x' ? 'y' : 'x';
    auto cred = [](const char* e, const char* p) {
        return json{{"email", e}, {"password", p}}.dump();
    };
    struct Case {
        const char* name;
        std::string method, path, body, token;
        int status;
        std::string code;
    };
    const Case cases[] = {
        {"weak password", "POST", "/v1/accounts/signup", cred("new@x.org", "12345"), "", 400,
         "WEAK_PASSWORD"},
        {"e-mail in use", "POST", "/v1/accounts/signup", cred("A@x.org", "secret-pw"), "", 409,
         "EMAIL_IN_USE"},
        {"invalid e-mail", "POST", "/v1/accounts/signup", cred("not-an-address", "secret-pw"), "",
         400, "INVALID_EMAIL"},
        {"missing e-mail", "POST", "/v1/accounts/signup", R"({"password":"secret-pw"})", "", 400,
         "MISSING_EMAIL"},
        {"missing password", "POST", "/v1/accounts/signin", R"({"email":"a@x.org"})", "", 400,
         "MISSING_PASSWORD"},
        {"wrong password", "POST", "/v1/accounts/signin", cred("a@x.org", "wrong-pw"), "", 400,
         "WRONG_PASSWORD"},
        {"unknown user", "POST", "/v1/accounts/signin", cred("c@x.org", "secret-pw"), "", 404,
         "USER_NOT_FOUND"},
        {"body not JSON", "POST", "/v1/accounts/signup", "email=a", "", 400, "BAD_JSON"},
        {"e-mail not a string", "POST", "/v1/accounts/signup", R"({"email":5,"password":"x"})", "",
         400, "BAD_JSON"},
        {"bad refresh token", "POST", "/v1/token", R"({"refreshToken":"nope"})", "", 401,
         "INVALID_TOKEN"},
        {"read another user", "GET", "/v1/db/users/" + ub + "/data", "", ta, 403, "FORBIDDEN"},
        {"write another user", "PUT", "/v1/db/users/" + ub + "/data", "1", ta, 403, "FORBIDDEN"},
        {"remove another user", "DELETE", "/v1/db/users/" + ub, "", ta, 403, "FORBIDDEN"},
        {"read everyone", "GET", "/v1/db/users", "", ta, 403, "FORBIDDEN"},
        {"read outside users", "GET", "/v1/db/config/" + ua, "", ta, 403, "FORBIDDEN"},
        {"no token", "GET", "/v1/db/users/" + ua, "", "", 401, "INVALID_TOKEN"},
        {"tampered token", "GET", "/v1/db/users/" + ua, "", tampered, 401, "INVALID_TOKEN"},
        {"tampered token, me", "GET", "/v1/accounts/me", "", tampered, 401, "INVALID_TOKEN"},
        {"tampered token, delete", "DELETE", "/v1/accounts/me", "", tampered, 401, "INVALID_TOKEN"},
        {"malformed JSON", "PUT", "/v1/db/users/" + ua + "/data", "{\"a\":", ta, 400, "BAD_JSON"},
        {"body over the limit", "PUT", "/v1/db/users/" + ua + "/data",
         "\"" + std::string(5000, 'x') + "\"", ta, 413, "TOO_LARGE"},
        {"dot-dot segment", "GET", "/v1/db/users/" + ua + "/%2e%2e/" + ub, "", ta, 400, "BAD_PATH"},
        {"empty segment", "GET", "/v1/db/users/" + ua + "//data", "", ta, 400, "BAD_PATH"},
        {"space in a key", "PUT", "/v1/db/users/" + ua, R"({"a b":1})", ta, 400, "BAD_PATH"},
        {"unknown endpoint", "GET", "/v1/nothing", "", "", 404, "NOT_FOUND"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reply r = _api->Call(c.method, c.path, c.body, c.token);
        EXPECT_EQ(r.status, c.status) << r.text;
        EXPECT_EQ(CodeOf(r), c.code) << r.text;
        // Beside its code, each error must carry a message for people.
        EXPECT_FALSE(r.body["error"].value("message", "").empty()) << r.text;
    }
    // None of the refused writes reached b's tree or a's.
    EXPECT_TRUE(_api->Call("GET", "/v1/db/users/" + ua, "", ta).body.is_null());
    // Read with b's own token, since a's would only get a 403 and say nothing about the contents.
    EXPECT_TRUE(_api->Call("GET", "/v1/db/users/" + ub, "", b["idToken"]).body.is_null());
}

TEST_F(CloudServer, ExpiredTokensAreRefused) {
    // With a lifetime of 0 a token has expired by the time it is first used, so the test needs no
    // waiting.
    Start({"--token-ttl", "0"});
    json s = _api->SignUp("ttl@x.org");
    std::string uid = s["uid"];
    // The first element names its type so that the list's type can be deduced; the plain braces of
    // the others then convert to it.
    for (auto [method, path] : {std::pair<const char*, std::string>{"GET", "/v1/db/users/" + uid},
                                {"PUT", "/v1/db/users/" + uid + "/a"},
                                {"GET", "/v1/accounts/me"}}) {
        Reply r = _api->Call(method, path, "1", s["idToken"]);
        EXPECT_EQ(r.status, 401) << path;
        // An expired token has a code of its own, distinct from the INVALID_TOKEN of a damaged
        // one.
        EXPECT_EQ(CodeOf(r), "TOKEN_EXPIRED") << path;
    }
}

TEST_F(CloudServer, RepeatedFailedSignInsAreThrottled) {
    Start();
    _api->SignUp("target@x.org");
    auto signIn = [&](const char* password) {
        return _api->CallJson("POST", "/v1/accounts/signin",
                              json{{"email", "target@x.org"}, {"password", password}});
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(signIn("wrong-pw").status, 400);
    // The fourth attempt has the right password and is still refused, so the count of failures
    // outweighs a correct password.
    Reply r = signIn("secret-pw");
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(CodeOf(r), "TOO_MANY_ATTEMPTS");
}

// After the deletion the id token has not yet expired, so the test checks what it can still do,
// then that neither the refresh token nor the password brings the account back.
TEST_F(CloudServer, DeletingTheAccountRemovesItsTree) {
    Start();
    json s = _api->SignUp("gone@x.org");
    std::string uid = s["uid"], token = s["idToken"];
    ASSERT_EQ(_api->Call("PUT", "/v1/db/users/" + uid,
                         R"({"data":{"diamonds":7},"st":{"s1":{"data":{"v":"x"}}}})", token)
                  .status,
              200);
    Reply del = _api->Call("DELETE", "/v1/accounts/me", "", token);
    ASSERT_EQ(del.status, 200) << del.text;
    // The old token still passes the check and the read answers null, which shows that the tree
    // itself is gone.
    EXPECT_TRUE(_api->Call("GET", "/v1/db/users/" + uid, "", token).body.is_null());
    EXPECT_EQ(_api->Call("GET", "/v1/accounts/me", "", token).status, 404);
    // A write must not bring back a tree for an account that no longer exists, even with a token
    // that has not expired.
    EXPECT_EQ(_api->Call("PUT", "/v1/db/users/" + uid + "/data/diamonds", "1", token).status, 404);
    EXPECT_EQ(_api->CallJson("POST", "/v1/token", json{{"refreshToken", s["refreshToken"]}}).status,
              401);
    EXPECT_EQ(_api->CallJson("POST", "/v1/accounts/signin",
                             json{{"email", "gone@x.org"}, {"password", "secret-pw"}})
                  .status,
              404);
    json again = _api->SignUp("gone@x.org");
    // The same address gets a new uid, so tokens and paths of the deleted account do not lead into
    // the new one.
    EXPECT_NE(again["uid"], uid);
    EXPECT_TRUE(_api->Call("GET", "/v1/db/users/" + std::string(again["uid"]), "", again["idToken"])
                    .body.is_null());
}

// The store under a SIGKILLed server: every PUT that was answered 200 is there after a restart.
class Durability : public CloudServer, public testing::WithParamInterface<const char*> {
protected:
    // Gives the store arguments for the current parameter. SQLite needs none, being what the
    // server uses by default; for PostgreSQL repeated calls in one test return the same URL.
    std::vector<std::string> StoreArgs() {
        if (std::string(GetParam()) == "SQLite")
            return {};
        PgTestServer* pg = PgTestServer::Shared();
        if (!pg)
            return {"--store", "unavailable"};
        // Asked for once per test: the restarted server must open the schema that the killed one
        // wrote to.
        if (_pgUrl.empty())
            _pgUrl = pg->FreshSchemaUrl();
        return {"--store", _pgUrl};
    }
    std::string _pgUrl;
};

// Writes from several threads, kills the server without warning, restarts it on the same store and
// compares every value.
TEST_P(Durability, AcknowledgedWritesSurviveSigkill) {
    if (std::string(GetParam()) != "SQLite")
        TB_REQUIRE_POSTGRES(PgTestServer::Shared());
    Start(StoreArgs());
    json s = _api->SignUp("durable@x.org");
    std::string uid = s["uid"], token = s["idToken"];
    constexpr int kThreads = 4, kEach = 25;
    std::atomic<int> acknowledged{0};
    std::vector<std::thread> writers;
    writers.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            Api api(_process->Port());
            for (int i = 0; i < kEach; ++i) {
                // Numbers do not overlap between threads: thread 2 at step 3 writes 2 * 25 + 3 =
                // 53 under k53. The check after the restart can therefore derive each value from
                // its key.
                std::string key = "k" + std::to_string(t * kEach + i);
                std::string path = "/v1/db/users/" + uid;
                path += "/w/" + key;
                if (api.Call("PUT", path, std::to_string(t * kEach + i), token).status == 200)
                    ++acknowledged;
            }
        });
    for (auto& w : writers)
        w.join();
    // All 100 writes must have been answered with 200, otherwise the full count expected after the
    // restart would prove nothing.
    ASSERT_EQ(acknowledged.load(), kThreads * kEach);
    // SIGKILL cannot be caught, so the server gets no chance to flush anything on its way out.
    int status = _process->StopWith(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status));

    Start(StoreArgs());
    // Uses the token from before the kill, so whatever the server checks tokens with must outlive
    // the process as well.
    json all = _api->Call("GET", "/v1/db/users/" + uid + "/w", "", token).body;
    ASSERT_TRUE(all.is_object());
    // The size rules out extra keys; the loop below rules out missing or wrong values.
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
    for (int n = 0; n < kThreads * kEach; ++n)
        EXPECT_EQ(all["k" + std::to_string(n)], n) << n;
    EXPECT_EQ(_api->Call("GET", "/v1/accounts/me", "", token).status, 200);
}

INSTANTIATE_TEST_SUITE_P(Stores, Durability, testing::Values("SQLite", "PostgreSQL"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // Becomes the last part of the test's name, where GoogleTest accepts
                             // only letters, digits and underscores.
                             return std::string(info.param);
                         });

// Writes leave nothing behind that outlives the server: it stops cleanly right after a burst.
TEST_F(CloudServer, StopsCleanlyAfterConcurrentWrites) {
    Start();
    json s = _api->SignUp("burst@x.org");
    std::string uid = s["uid"], token = s["idToken"];
    std::vector<std::thread> writers;
    writers.reserve(8);
    std::atomic<int> acknowledged{0};
    for (int t = 0; t < 8; ++t)
        writers.emplace_back([&, t] {
            Api api(_process->Port());
            // Each thread overwrites its own key 20 times, so 8 threads make 160 writes to just 8
            // keys.
            for (int i = 0; i < 20; ++i)
                if (api.Call("PUT", "/v1/db/users/" + uid + "/b/t" + std::to_string(t), "1", token)
                        .status == 200)
                    ++acknowledged;
        });
    for (auto& w : writers)
        w.join();
    EXPECT_EQ(acknowledged.load(), 160);
    // Sent as soon as the writers have joined, with no pause in which the server could settle.
    int status = _process->StopWith(SIGTERM);
    // Requires a normal exit with code 0; death by the signal itself would fail WIFEXITED.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << _process->Stderr();
}

TEST_F(CloudServer, StopsCleanlyOnSigtermAndLogsNoSecrets) {
    Start();
    // The passwords are distinctive, so finding one in the log cannot be a coincidence.
    json s = _api->SignUp("quiet@x.org", "my-very-secret-password");
    _api->CallJson("POST", "/v1/accounts/signin",
                   json{{"email", "quiet@x.org"}, {"password", "wrong-password-9"}});
    Reply in =
        _api->CallJson("POST", "/v1/accounts/signin",
                       json{{"email", "quiet@x.org"}, {"password", "my-very-secret-password"}});
    ASSERT_EQ(in.status, 200);
    Reply next =
        _api->CallJson("POST", "/v1/token", json{{"refreshToken", in.body["refreshToken"]}});
    ASSERT_EQ(next.status, 200);
    ASSERT_EQ(
        _api->Call("PUT", "/v1/db/users/" + std::string(s["uid"]) + "/a", "1", s["idToken"]).status,
        200);

    int status = _process->StopWith(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Read after the process has ended, so the log includes what was written during shutdown.
    std::string log = _process->Stderr();
    // Also shows that the log was captured at all; an empty one would pass the search for secrets
    // without proving anything.
    EXPECT_NE(log.find("stopped"), std::string::npos) << log;
    std::ifstream keyFile(_dir / "token-secret");
    std::string key((std::istreambuf_iterator<char>(keyFile)), {});
    // An empty string is found at position 0 of any text, so an unread key would look like a leak
    // below.
    ASSERT_FALSE(key.empty());
    // Covers the right and the wrong password, tokens from sign-up, sign-in and refresh, and the
    // contents of the key file.
    for (const std::string& secret :
         {std::string("my-very-secret-password"), std::string("wrong-password-9"),
          std::string(s["idToken"]), std::string(s["refreshToken"]),
          std::string(in.body["refreshToken"]), std::string(next.body["idToken"]), key})
        EXPECT_EQ(log.find(secret), std::string::npos) << "a secret is in the log";
}

}  // namespace
