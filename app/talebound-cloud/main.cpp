// talebound-cloud: the backend's HTTP server.
#include "cloud/CloudCore.h"
#include "server/CloudServer.h"

#include "cloud/CloudLog.h"

#include <sys/resource.h>

#include <CLI/CLI.hpp>

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

namespace {

// A variable that is set but empty counts as unset. With neither usable, the result is a relative
// path under the working directory.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (std::filesystem::path(xdg) / "talebound-cloud").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (std::filesystem::path(home) / ".local/share/talebound-cloud").string();
    return "talebound-cloud-data";
}

// "HOST:PORT" (the host may be a bracketed IPv6 address).
bool SplitListen(const std::string& listen, std::string& host, int& port) {
    // Searching from the end leaves the colons of an IPv6 host alone: "[::1]:8787" splits into
    // "[::1]" and "8787".
    auto colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    host = listen.substr(0, colon);
    // The brackets belong to the notation, not to the address, so "[::1]" becomes "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    try {
        size_t used = 0;
        port = std::stoi(listen.substr(colon + 1), &used);
        // stoi stops at the first character it cannot use and reports how many it took, so "87x"
        // uses 2 of 3 and is refused. An empty or oversized number makes it throw, which the
        // handler turns into false. By then host has already been overwritten.
        return used == listen.size() - colon - 1 && port >= 0 && port <= 65535;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

static int Run(int argc, char** argv) {
    CLI::App app{"talebound-cloud: accounts and the per-user JSON tree database of Talebound"};
    // Options copy this setting when they are added, so it comes before the first add_option. Each
    // variable must already hold its default at that point too, as dataDir does, for the help text
    // to show it.
    app.option_defaults()->always_capture_default();
    std::string listen = "127.0.0.1:8787";
    cloud::CloudOptions options;
    options.dataDir = DefaultDataDir();
    server::ServerOptions serverOptions;
    app.add_option("--listen", listen, "HOST:PORT to serve on (port 0 picks a free one)");
    app.add_option("--store", options.store,
                   "sqlite:PATH or postgresql://... (empty: SQLite at DATA_DIR/cloud.db)");
    app.add_option("--secret-file", options.secretFile,
                   "file with the token signing key (empty: DATA_DIR/token-secret, generated "
                   "with mode 0600)");
    app.add_option("--data-dir", options.dataDir, "directory for the default store and key");
    app.add_option("--max-body", serverOptions.maxBodyBytes, "largest request body in bytes")
        ->check(CLI::PositiveNumber);
    app.add_option("--max-header", serverOptions.maxHeaderBytes,
                   "largest request line and header in bytes")
        ->check(CLI::Range(1024, 1 << 20));
    app.add_option("--token-ttl", options.tokenTtlSeconds, "id token lifetime in seconds")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--threads", serverOptions.threads,
                   "request threads (they wait for the store and for password hashes)")
        ->check(CLI::Range(1, 4096));
    app.add_option("--io-threads", serverOptions.ioThreads,
                   "threads that read and write sockets and answer reads (2 with PostgreSQL)")
        ->check(CLI::Range(1, 256));
    app.add_option("--max-connections", serverOptions.maxConnections, "open connections at most")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--max-queued", serverOptions.maxQueuedRequests,
                   "requests waiting for a thread before more are answered 503")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--request-timeout", serverOptions.requestSeconds,
                   "seconds for a whole request to arrive from its first byte")
        ->check(CLI::Range(1, 3600));
    app.add_option("--keep-alive", serverOptions.keepAliveSeconds,
                   "seconds an idle keep-alive connection stays open")
        ->check(CLI::Range(1, 3600));
    app.add_flag("--trust-forwarded-for", serverOptions.trustForwardedFor,
                 "take the client address from the last X-Forwarded-For entry (only behind "
                 "your own proxy)");
    app.add_option("--read-connections", options.readConnections, "database connections for reads")
        ->check(CLI::Range(1, 256));
    app.add_option("--write-connections", options.writeConnections,
                   "PostgreSQL connections for writes (one user's writes keep their order)")
        ->check(CLI::Range(1, 64));
    app.add_option("--hash-slots", options.maxConcurrentHashes,
                   "password hashes run at once, 64 MiB each (0: cores, at most 4)")
        ->check(CLI::Range(0, 256));
    app.add_option("--max-failed-signins", options.maxFailedSignIns,
                   "failed sign-ins of one client network on one account per window")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--max-failed-per-network", options.maxFailedPerNetwork,
                   "failed sign-ins of one client network (/24, /64) per window")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--max-failed-per-account", options.maxFailedPerAccount,
                   "failed sign-ins on one account per window before only clients that have "
                   "not failed may try it")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--max-signups-per-network", options.maxSignUpsPerNetwork,
                   "sign-ups of one client network per window")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--signin-window", options.signInWindowSeconds, "throttling window in seconds")
        ->check(CLI::Range(1, 86400 * 30));
    app.add_option("--quota-leaves", options.maxTreeLeaves, "leaves one user's tree may hold")
        ->check(CLI::Range(1, 1 << 30));
    app.add_option("--quota-bytes", options.maxTreeBytes,
                   "bytes of JSON values one user's tree may hold")
        ->check(CLI::PositiveNumber);
    app.add_option("--max-read", options.maxReadBytes, "largest answer to a read in bytes")
        ->check(CLI::PositiveNumber);
    // The macro returns from Run by itself on a parse error and also on --help, so nothing below
    // runs with half-read options.
    CLI11_PARSE(app, argc, argv);
    // Copied only after parsing, so the limit on a stored value follows the --max-body that was
    // given.
    options.maxValueBytes = serverOptions.maxBodyBytes;
    // rfind with start 0 matches only at the front, which makes it a prefix test. An empty store
    // means SQLite; other text without the sqlite: prefix counts as PostgreSQL here.
    bool isPostgres = !options.store.empty() && options.store.rfind("sqlite:", 0) != 0;
    // A PostgreSQL store answers tree reads from its own reader threads, so the I/O threads never
    // wait for the database: more of them would only take turns on the same cores.
    if (isPostgres && app.count("--io-threads") == 0)
        serverOptions.ioThreads = 2;

    std::string host;
    int port = 0;
    if (!SplitListen(listen, host, port)) {
        std::cerr << "talebound-cloud: --listen must be HOST:PORT\n";
        return 2;
    }

    // SIGTERM and SIGINT are taken by one thread with sigwait, so no handler runs in a worker.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGUSR1);  // sent to the waiter when serving ends by itself
    // Threads inherit the mask of the thread that starts them, so the signals are blocked before
    // the core, the server or the stopper can start any. An unmasked thread could receive SIGTERM
    // and end the process by the default action, skipping the orderly stop.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a socket whose peer has gone then fails with EPIPE instead of killing the server.
    signal(SIGPIPE, SIG_IGN);

    // Every open connection takes a descriptor: allow as many as the system lets this process.
    rlimit files{};
    // A process may raise its soft limit up to the hard one without privileges. If either call
    // fails, the server goes on with the limit it had.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    auto core = cloud::CloudCore::Open(options);
    if (!core) {
        cloud::CloudLog::Error("talebound-cloud: " + core.Error().message);
        return 1;
    }
    int exitCode = 0;
    {
        // The server is built on the core, so the inner block destroys it before the core is reset
        // below.
        server::CloudServer http(*core.Value(), serverOptions);
        // The result is the port in use, which differs from the requested one when that is 0; a
        // negative result means failure. Returning at that point needs no join, since the stopper
        // does not exist yet.
        int bound = http.Bind(host, port);
        if (bound < 0) {
            cloud::CloudLog::Error("talebound-cloud: cannot listen on " + listen);
            return 1;
        }
        // The lambda uses http and stopSignals by reference, so the thread must be joined before
        // this block ends.
        std::thread stopper([&] {
            int received = 0;
            sigwait(&stopSignals, &received);
            if (received == SIGTERM || received == SIGINT)
                cloud::CloudLog::Info("talebound-cloud: stopping");
            http.Stop();
        });
        // Scripts and tests read the bound port from this line on standard output.
        std::printf("talebound-cloud listening on %s:%d (%s store)\n", host.c_str(), bound,
                    isPostgres ? "PostgreSQL" : "SQLite");
        // Output to a pipe is fully buffered, so without the flush a waiting script would not see
        // the line while the server runs.
        std::fflush(stdout);
        if (!http.Serve())
            exitCode = 1;
        // If Serve returned without a stop signal, the stopper is still in sigwait and the join
        // would not return. The signal goes to that thread alone and is sent before the join,
        // after which the handle is no longer valid.
        pthread_kill(stopper.native_handle(), SIGUSR1);
        stopper.join();
    }
    core.Value().reset();  // commits queued writes and closes the store
    cloud::CloudLog::Info("talebound-cloud: stopped");
    return exitCode;
}

int main(int argc, char** argv) {
    // An exception that leaves Run becomes a line on stderr and exit code 1, the code of a failed
    // start; a malformed --listen gives 2.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "talebound-cloud: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "talebound-cloud: unknown failure\n");
    }
    return 1;
}
