// The operations guide's nginx block in front of talebound-cloud, with a self-signed certificate,
// and the game's client services talking to it over HTTPS.
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "services/clouddb/CloudServices.h"
#include "tests/server/CloudProcess.h"
#include "tests/server/RawHttp.h"
#include "tests/services/support/CloudTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using testing_support::CloudProcess;
using testing_support::TempDir;

namespace {

// A file that cannot be opened gives an empty string, not an error, so the result can go straight
// into a failure message.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Changes the first match only. The assertion comes before text.replace because a position of npos
// would make that throw. When it fails it returns from this function alone; the test is marked as
// failed but its caller runs on.
void Replace(std::string& text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << "the guide's nginx block no longer has: " << from;
    text.replace(at, from.size(), to);
}

// Binding with port 0 lets the kernel choose an unused port, and getsockname tells which one it
// took. The socket is closed again so that nginx can bind the same number. A result of 0 means
// that one of the two calls failed.
int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// nginx in the foreground as a child process; stopped when this goes.
class Nginx {
public:
    // The child turns into nginx. If exec fails, _exit ends it without running the exit handlers
    // and destructors copied from the test process. The parent does not see that failure here; it
    // shows later as a port that never accepts a connection.
    Nginx(const std::string& binary, const std::filesystem::path& conf,
          const std::filesystem::path& prefix) {
        _pid = ::fork();
        if (_pid == 0) {
            ::execl(binary.c_str(), binary.c_str(), "-c", conf.c_str(), "-p", prefix.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    // The test for a positive pid matters: after a failed fork _pid is -1, and kill(-1) would
    // signal every process this user may signal. waitpid then reaps the child, so nginx is gone
    // before the directories it writes to are removed.
    ~Nginx() {
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            ::waitpid(_pid, nullptr, 0);
        }
    }
    // A copy would signal and wait for the same pid a second time.
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;

private:
    pid_t _pid = -1;
};

TEST(TlsProxy, ClientServicesWorkThroughNginxOverHttps) {
    const std::string nginx = "/usr/sbin/nginx";
    if (!std::filesystem::exists(nginx) || std::system("command -v openssl >/dev/null") != 0) {
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true")
            FAIL() << "nginx and openssl are required here";
        GTEST_SKIP() << "nginx or openssl is not installed";
    }
    // Declared before the server and the proxy, so these directories are destroyed after the
    // processes that use them.
    TempDir serverDir, proxyDir, clientDir;
    CloudProcess server(serverDir.Path().string(), {"--trust-forwarded-for"});
    ASSERT_TRUE(server.Running()) << server.StartError();

    // A certificate for 127.0.0.1, trusted by the client through OpenSSL's default CA file.
    const auto& dir = proxyDir.Path();
    // The address is given as a subjectAltName because the client connects by IP address and the
    // certificate has to match that. -nodes leaves the key without a passphrase, so nginx can load
    // it unattended.
    std::string makeCert =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout " +
        (dir / "key.pem").string() + " -out " + (dir / "cert.pem").string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(makeCert.c_str()), 0);
    ::setenv("SSL_CERT_FILE", (dir / "cert.pem").c_str(), 1);

    // The guide's block as it stands, with this test's ports and files.
    std::string guide = ReadFile(std::filesystem::path(TB_SOURCE_DIR) / "docs/operations.md");
    auto start = guide.find("```nginx\n");
    ASSERT_NE(start, std::string::npos);
    // Steps over the opening fence: three backticks, "nginx" and the newline make 9 characters.
    // The block then runs to the next fence.
    start += 9;
    std::string site = guide.substr(start, guide.find("```", start) - start);
    int port = FreePort();
    Replace(site, "server 127.0.0.1:8787;",
            "server 127.0.0.1:" + std::to_string(server.Port()) + ";");
    // Moves the site to the loopback address and to a port that an ordinary user may bind, which
    // 443 usually is not.
    Replace(site, "listen 443 ssl", "listen 127.0.0.1:" + std::to_string(port) + " ssl");
    Replace(site, "/etc/letsencrypt/live/cloud.example.org/fullchain.pem",
            (dir / "cert.pem").string());
    Replace(site, "/etc/letsencrypt/live/cloud.example.org/privkey.pem",
            (dir / "key.pem").string());
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before nginx reads it. The same holds for nginx.conf below.
    std::ofstream(dir / "site.conf") << site;
    std::ofstream(dir / "nginx.conf")
        << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
        << "pid " << (dir / "nginx.pid").string() << ";\n"
        << "error_log " << (dir / "error.log").string() << " warn;\n"
        << "events { worker_connections 128; }\n"
        << "http {\n  access_log off;\n"
        << "  client_body_temp_path " << (dir / "body").string() << ";\n"
        << "  proxy_temp_path " << (dir / "proxy").string() << ";\n"
        << "  fastcgi_temp_path " << (dir / "fastcgi").string() << ";\n"
        << "  uwsgi_temp_path " << (dir / "uwsgi").string() << ";\n"
        << "  scgi_temp_path " << (dir / "scgi").string() << ";\n"
        << "  include " << (dir / "site.conf").string() << ";\n}\n";
    // Lets nginx check the configuration first, so a mistake in the guide's block is reported with
    // nginx's own message and not as a proxy that never starts listening.
    std::string check = nginx + " -t -q -c " + (dir / "nginx.conf").string() + " -p " +
                        dir.string() + " 2>" + (dir / "check.log").string();
    ASSERT_EQ(std::system(check.c_str()), 0) << ReadFile(dir / "check.log");

    // With "daemon off" and "master_process off" nginx stays one process under the forked pid, so
    // the signal from the destructor reaches the process that serves.
    Nginx proxy(nginx, dir / "nginx.conf", dir);
    bool listening = false;
    // Tries for about ten seconds, 200 times 50 ms. A plain TCP connection is enough to show that
    // nginx is listening; each probe closes at the end of its round without starting TLS.
    for (int i = 0; i < 200 && !listening; ++i) {
        testing_support::RawHttp probe(port);
        listening = probe.Connected();
        if (!listening)
            ::usleep(50000);
    }
    ASSERT_TRUE(listening) << ReadFile(dir / "error.log");

    engine::Log::SetTerminalOutput(false);
    engine::MainThreadQueue queue;
    // SSL_CERT_FILE has to be set before this point, so that the client finds the test certificate
    // when OpenSSL loads its default CA file.
    auto made = services::MakeCloudServices("https://127.0.0.1:" + std::to_string(port),
                                            clientDir.Path(), queue);
    ASSERT_TRUE(made.Ok()) << made.Message();
    auto services = made.Value();
    auto task = services.auth->CreateUserWithEmailAndPasswordAsync("tls@x.org", "secret-1");
    ASSERT_TRUE(cloud_test::Wait(queue, task));
    ASSERT_FALSE(task.IsFaulted()) << task.Exception().FullDescription();
    std::string root = "users/" + task.Result().User->UserId();
    ASSERT_TRUE(cloud_test::WriteNow(queue, *services.database, root + "/data",
                                     R"({"diamonds":100,"cards":2})")
                    .Stored());
    // Reads a single leaf of the object written above, which shows that the store took it as a
    // tree and not as one opaque value.
    auto read = cloud_test::ReadNow(queue, *services.database, root + "/data/diamonds");
    ASSERT_FALSE(read.IsFaulted) << read.Error;
    EXPECT_EQ(read.Snapshot.GetRawJsonValue(), "100");
    // A wrong password comes back through the proxy with the game's code.
    auto wrong = services.auth->SignInWithEmailAndPasswordAsync("tls@x.org", "wrong-pw");
    ASSERT_TRUE(cloud_test::Wait(queue, wrong));
    EXPECT_TRUE(wrong.IsFaulted());
    services = {};
    ::unsetenv("SSL_CERT_FILE");
}

}  // namespace
