// What the server does with requests that break HTTP's rules or try to exhaust it.
#include "tests/server/CloudProcess.h"
#include "tests/server/RawHttp.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/socket.h>

#include <memory>
#include <vector>

using nlohmann::json;
using testing_support::CloudProcess;
using testing_support::RawHttp;
using testing_support::TempDir;

namespace {

// Returns an empty string when the body is not a JSON object with an error in it, so a mismatch
// shows up as a failed comparison and not as an exception.
std::string CodeOf(const RawHttp::Reply& reply) {
    json body = json::parse(reply.body, nullptr, false);
    if (!body.is_object() || !body.contains("error"))
        return "";
    return body["error"].value("code", "");
}

// Builds a complete request by hand. The length counts bytes, so it stays right for bodies with
// invalid UTF-8.
std::string Post(const std::string& path, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Starts a server with limits chosen by each test and talks to it over plain sockets, because an
// HTTP client library would not send requests this malformed.
class HttpLimits : public testing::Test {
protected:
    void Start(const std::vector<std::string>& args) {
        _process = std::make_unique<CloudProcess>(_dir.Path().string(), args);
        ASSERT_TRUE(_process->Running()) << _process->StartError();
    }
    // Signs up over a raw connection; the id token and uid.
    std::pair<std::string, std::string> SignUp(const std::string& email) {
        RawHttp http(_process->Port());
        http.Send(
            Post("/v1/accounts/signup", json{{"email", email}, {"password", "secret-pw"}}.dump()));
        auto reply = http.Read();
        EXPECT_EQ(reply.status, 200) << reply.body;
        json body = json::parse(reply.body, nullptr, false);
        // Both strings are empty when the reply is no JSON object; the failed status check above
        // has already been recorded.
        if (!body.is_object())
            return {};
        return {body.value("idToken", ""), body.value("uid", "")};
    }

    // Must be declared before the process, so that the directory is removed only after the server
    // has been killed.
    TempDir _dir;
    std::unique_ptr<CloudProcess> _process;
};

TEST_F(HttpLimits, MalformedOrUnsafeRequestsAreRefusedWithAReadableError) {
    Start({"--max-body", "4096", "--max-header", "2048"});
    auto [token, uid] = SignUp("framing@x.org");
    std::string auth = "Authorization: Bearer " + token + "\r\n";
    // Ends after a header line and without the blank one, so that each case can add its own
    // headers before closing the header block.
    std::string put = "PUT /v1/db/users/" + uid + "/v HTTP/1.1\r\nHost: t\r\n" + auth;
    auto putBody = [&](const std::string& body) {
        return put + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    // Eight chunks of hexadecimal 400, or 1024 bytes, make 8192 against a limit of 4096. The
    // closing zero chunk is left out, so the refusal has to come from counting and not from
    // reaching the end.
    std::string chunkedOverLimit;
    for (int i = 0; i < 8; ++i)
        chunkedOverLimit += "400\r\n" + std::string(1024, ' ') + "\r\n";
    struct Case {
        const char* name;
        std::string request;
        int status;
        std::string code;
    };
    // Repeated equal lengths are refused just as differing ones are, but with another code. The
    // declared length of 5000 comes with no body, so the headers alone must be enough for the 413.
    // 1e400 is valid JSON syntax but beyond the largest double, about 1.8e308.
    const Case cases[] = {
        {"two different lengths", put + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n12", 400,
         "BAD_REQUEST"},
        {"the same length twice", put + "Content-Length: 1\r\nContent-Length: 1\r\n\r\n1", 400,
         "BAD_FRAMING"},
        {"a length beside chunked",
         put + "Content-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\n1\r\n0\r\n\r\n", 400,
         "BAD_REQUEST"},
        {"chunked beside a length",
         put + "Transfer-Encoding: chunked\r\nContent-Length: 1\r\n\r\n1\r\n1\r\n0\r\n\r\n", 400,
         "BAD_REQUEST"},
        {"a transfer coding other than chunked", put + "Transfer-Encoding: gzip\r\n\r\n", 400,
         "BAD_FRAMING"},
        {"a brotli body", put + "Content-Encoding: br\r\nContent-Length: 1\r\n\r\n1", 415,
         "UNSUPPORTED_ENCODING"},
        {"a gzip body", put + "Content-Encoding: gzip\r\nContent-Length: 1\r\n\r\n1", 415,
         "UNSUPPORTED_ENCODING"},
        {"a range", "GET /healthz HTTP/1.1\r\nHost: t\r\nRange: bytes=0-0,1-1\r\n\r\n", 416,
         "RANGE_NOT_SUPPORTED"},
        {"a long header line",
         "GET /healthz HTTP/1.1\r\nHost: t\r\nX-Long: " + std::string(4096, 'a') + "\r\n\r\n", 431,
         "HEADER_TOO_LARGE"},
        {"a long request line", "GET /" + std::string(4096, 'a') + " HTTP/1.1\r\nHost: t\r\n\r\n",
         431, "HEADER_TOO_LARGE"},
        {"a declared length over the limit", put + "Content-Length: 5000\r\n\r\n", 413,
         "TOO_LARGE"},
        {"a chunked body over the limit",
         put + "Transfer-Encoding: chunked\r\n\r\n" + chunkedOverLimit, 413, "TOO_LARGE"},
        {"a malformed chunk", put + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", 400, "BAD_REQUEST"},
        {"a number out of range", putBody("1e400"), 400, "BAD_JSON"},
        {"invalid UTF-8 in a value", putBody("\"\xff\xfe\""), 400, "BAD_JSON"},
        {"invalid UTF-8 in sign-up",
         Post("/v1/accounts/signup", "{\"email\":\"\xff@x.org\",\"password\":\"secret-pw\"}"), 400,
         "BAD_JSON"},
        {"a malformed escape in the path",
         "GET /v1/db/users/%zz HTTP/1.1\r\nHost: t\r\n" + auth + "\r\n", 400, "BAD_PATH"},
        {"an escaped NUL in the path",
         "GET /v1/db/users/" + uid + "/a%00b HTTP/1.1\r\nHost: t\r\n" + auth + "\r\n", 400,
         "BAD_PATH"},
        {"an unknown Expect", put + "Expect: magic\r\nContent-Length: 1\r\n\r\n1", 417,
         "BAD_REQUEST"},
        {"not HTTP", "HELLO\r\n\r\n", 400, "BAD_REQUEST"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new connection, so leftover bytes of a refused request cannot be taken
        // for the start of the next.
        RawHttp http(_process->Port());
        ASSERT_TRUE(http.Connected());
        http.Send(c.request);
        auto reply = http.Read();
        EXPECT_EQ(reply.status, c.status) << reply.head << reply.body;
        EXPECT_EQ(CodeOf(reply), c.code) << reply.body;
        json body = json::parse(reply.body, nullptr, false);
        ASSERT_TRUE(body.is_object()) << reply.body;
        EXPECT_FALSE(body["error"].value("message", "").empty());
    }
    // The server is still well, and no refused request was written or logged as a failure.
    RawHttp http(_process->Port());
    // Nearly all the refused PUTs aimed below this uid, so a null tree shows that none of them was
    // stored.
    http.Send("GET /v1/db/users/" + uid + " HTTP/1.1\r\nHost: t\r\n" + auth + "\r\n");
    auto reply = http.Read();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "null");
    EXPECT_EQ(_process->Stderr().find("error"), std::string::npos) << _process->Stderr();
}

// Plays the client's side of Expect: 100-continue, holding the body back until the interim reply
// is there.
TEST_F(HttpLimits, AnExpectedBodyIsAskedForAndAnswered) {
    Start({});
    auto [token, uid] = SignUp("expect@x.org");
    RawHttp http(_process->Port());
    http.Send("PUT /v1/db/users/" + uid + "/v HTTP/1.1\r\nHost: t\r\nAuthorization: Bearer " +
              token + "\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n");
    // The body goes out only once the server asked for it.
    std::string interim;
    char c;
    // Reads one byte at a time and stops at the blank line, so that nothing of the final reply is
    // taken away from Read below.
    while (interim.find("\r\n\r\n") == std::string::npos && ::recv(http.Fd(), &c, 1, 0) == 1)
        interim += c;
    EXPECT_EQ(interim.rfind("HTTP/1.1 100", 0), 0u) << interim;
    // Exactly the two bytes that Content-Length announced.
    http.Send("42");
    auto reply = http.Read();
    EXPECT_EQ(reply.status, 200) << reply.body;
}

// A client streaming an endless chunked body is cut off at the limit, not read to its end.
TEST_F(HttpLimits, AnEndlessChunkedBodyIsStoppedAtTheLimit) {
    Start({"--max-body", "65536"});
    RawHttp http(_process->Port());
    ASSERT_TRUE(http.Send(
        "POST /v1/accounts/signup HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n"));
    // Hexadecimal 10000 is 65536, so the first chunk fills the limit exactly and the second one
    // exceeds it.
    const std::string chunk = "10000\r\n" + std::string(65536, ' ') + "\r\n";
    std::size_t sent = 0;
    // 256 MiB bounds the loop, so a server that never refuses makes the test fail instead of hang.
    constexpr std::size_t kEnough = std::size_t{256} << 20;
    // Stops as soon as a reply is waiting or the connection no longer takes data, whichever the
    // refusal causes first.
    while (sent < kEnough && !http.Readable() && http.Send(chunk))
        sent += chunk.size();
    // The bound is 32 MiB and not the limit itself, because socket buffers accept data that the
    // server has not read.
    EXPECT_LT(sent, kEnough / 8) << "the server kept reading";
    auto reply = http.Read();
    EXPECT_EQ(reply.status, 413) << reply.head;
    EXPECT_EQ(CodeOf(reply), "TOO_LARGE");
}

// Idle connections and clients that send their header a byte at a time hold no request thread:
// with two threads and far more such connections, another client is still served.
TEST_F(HttpLimits, IdleAndSlowClientsDoNotStopOthers) {
    // The long timeouts keep the server from closing the held connections during the test, which
    // would free its threads and hide a problem.
    Start({"--threads", "2", "--request-timeout", "600", "--keep-alive", "600"});
    // Owning the connections here keeps all 200 open until the test ends: 100 silent and 100
    // stopped inside a header.
    std::vector<std::unique_ptr<RawHttp>> held;
    for (int i = 0; i < 200; ++i) {
        held.push_back(std::make_unique<RawHttp>(_process->Port()));
        ASSERT_TRUE(held.back()->Connected());
        if (i % 2 == 1)  // half of them are in the middle of a header
            held.back()->Send("POST /v1/accounts/signin HTTP/1.1\r\nHost: t\r\nX-Slow: a");
    }
    auto [token, uid] = SignUp("patient@x.org");
    ASSERT_FALSE(token.empty());
    RawHttp http(_process->Port());
    http.Send("GET /v1/db/users/" + uid + " HTTP/1.1\r\nHost: t\r\nAuthorization: Bearer " + token +
              "\r\n\r\n");
    EXPECT_EQ(http.Read().status, 200);
    // Keep-alive: one connection carries several requests, pipelined ones too.
    std::string get = "GET /healthz HTTP/1.1\r\nHost: t\r\n\r\n";
    // Both requests leave in one send, so the server must keep the second while it answers the
    // first; each Read then takes one reply.
    http.Send(get + get);
    EXPECT_EQ(http.Read().status, 200);
    EXPECT_EQ(http.Read().status, 200);
}

}  // namespace
