/*
 * Runs a real PostgreSQL server for the tests by calling its command-line tools through the shell.
 * Start finds the binaries, makes a temporary directory, settles the user to run as, creates the
 * cluster and tries ports until StartOnPort succeeds. Shared keeps one such server per program,
 * while StartPrivate gives its caller a new one. Later commands reuse the directory, user prefix
 * and port that Start settled. Tests on one server stay apart through the schemas that
 * FreshSchemaUrl makes.
 */
#include "tests/cloud/PgTestServer.h"

#include <pqxx/pqxx>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_support {
namespace {

// Filled by Shared() alone; StartPrivate reports through its caller's string.
std::string g_error;

// Binding to port 0 makes the kernel pick an unused port, which getsockname reads back; 0 means
// that failed. The socket is closed before the server starts, so another process can take the port
// in between, which the retries in Start cover.
int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t length = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

std::string FindBinDir() {
    std::error_code ec;
    // With ec, a missing directory gives an empty loop, and so an empty result, instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        auto bin = entry.path() / "bin";
        if (std::filesystem::exists(bin / "pg_ctl"))
            return bin.string();
    }
    return {};
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

const std::string& PgTestServer::Error() {
    return g_error;
}

PgTestServer* PgTestServer::Shared() {
    // Initialised once, even when threads call together. A failed start is kept as null, so later
    // calls do not try again.
    static std::unique_ptr<PgTestServer> server = [] {
        std::unique_ptr<PgTestServer> s(new PgTestServer());
        if (!s->Start(g_error))
            s.reset();
        return s;
    }();
    return server.get();
}

bool PgTestServer::Start(std::string& error) {
    _bin = FindBinDir();
    if (_bin.empty()) {
        error = "no PostgreSQL binaries under /usr/lib/postgresql (install the postgresql package)";
        return false;
    }
    _dir = std::make_unique<TempDir>();
    std::string dir = _dir->Path().string();
    if (::geteuid() == 0) {
        // PostgreSQL refuses to run as root: use a system user made for the tests.
        // Test programs start in parallel: the lock makes one of them add the user and the others
        // wait for it (parallel useradd calls can overwrite each other's entry).
        bool haveUser =
            std::system(
                "flock /tmp/talebound-tbtest.lock sh -c 'id -u tbtest >/dev/null 2>&1 || "
                "useradd --system --no-create-home tbtest >/dev/null 2>&1'") == 0 &&
            std::system("id -u tbtest >/dev/null 2>&1") == 0;
        if (!haveUser) {
            error = "cannot create the user tbtest";
            return false;
        }
        // initdb and the server run as tbtest and create their files in here.
        if (std::system(("chown tbtest " + dir).c_str()) != 0) {
            error = "cannot hand " + dir + " to tbtest";
            return false;
        }
        _runAs = "runuser -u tbtest -- ";
    }
    std::string log = dir + "/initdb.log";
    std::string initdb = _runAs + _bin + "/initdb -D " + dir +
                         "/data -U postgres --auth=trust -E UTF8 " + "--no-sync >" + dir +
                         "/initdb.log 2>&1";
    if (std::system(initdb.c_str()) != 0) {
        error = "initdb failed: " + ReadFile(log);
        return false;
    }
    for (int attempt = 0; attempt < 5 && !_running; ++attempt) {
        _port = FreePort();
        _running = StartOnPort();
    }
    if (!_running)
        error = "pg_ctl start failed: " + ReadFile(dir + "/server.log");
    return _running;
}

bool PgTestServer::StartOnPort() {
    std::string dir = _dir->Path().string();
    {
        std::string start = _runAs;
        for (const std::string& part :
             {_bin, std::string("/pg_ctl -D "), dir, std::string("/data -l "), dir,
              std::string("/server.log -w -t 60 -o \"-p "), std::to_string(_port),
              std::string(" -k "), dir})
            start += part;
        // The socket goes into the temporary directory (-k), and -w waits until the server accepts
        // connections, so exit status 0 means it is ready to use.
        start += " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200\" start ";
        start += ">/dev/null 2>&1";
        return std::system(start.c_str()) == 0;
    }
}

std::unique_ptr<PgTestServer> PgTestServer::StartPrivate(std::string& error) {
    std::unique_ptr<PgTestServer> s(new PgTestServer());
    if (!s->Start(error))
        s.reset();
    return s;
}

bool PgTestServer::Stop() {
    if (!_running)
        return true;
    std::string stop = _runAs + _bin + "/pg_ctl -D " + _dir->Path().string() +
                       "/data -m immediate -w stop >/dev/null 2>&1";
    // When pg_ctl fails the server still counts as running, so the destructor tries to stop it
    // again.
    _running = std::system(stop.c_str()) != 0;
    return !_running;
}

bool PgTestServer::Restart() {
    if (_running)
        return true;
    // _port is unchanged, so URLs handed out before the stop work again.
    _running = StartOnPort();
    return _running;
}

std::string PgTestServer::BaseUrl() const {
    return "postgresql://postgres@127.0.0.1:" + std::to_string(_port) + "/postgres";
}

PgTestServer::~PgTestServer() {
    // The body runs before the members are destroyed, so _dir still exists for pg_ctl.
    if (_running) {
        std::string stop = _runAs + _bin + "/pg_ctl -D " + _dir->Path().string() +
                           "/data -m immediate -w stop" + " >/dev/null 2>&1";
        (void)std::system(stop.c_str());
    }
}

std::string PgTestServer::FreshSchemaUrl() {
    std::string base = BaseUrl();
    // The process id and the counter give names such as t4711_1, then t4711_2.
    std::string schema = "t" + std::to_string(::getpid()) + "_" + std::to_string(++_schemas);
    pqxx::connection c(base);
    pqxx::work w(c);
    w.exec("CREATE SCHEMA " + w.quote_name(schema));
    w.commit();
    // %3D is an encoded "=": each connection made with this URL starts with search_path set to the
    // schema, so unqualified table names resolve there.
    return base + "?options=-csearch_path%3D" + schema;
}

}  // namespace testing_support
