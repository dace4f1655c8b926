// talebound-cloud: the backend's HTTP server.
#include "cloud/CloudCore.h"
#include "server/CloudServer.h"

#include <engine/core/Log.h>

#include <CLI/CLI.hpp>

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

namespace {

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (std::filesystem::path(xdg) / "talebound-cloud").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (std::filesystem::path(home) / ".local/share/talebound-cloud").string();
    return "talebound-cloud-data";
}

// "HOST:PORT" (the host may be a bracketed IPv6 address).
bool SplitListen(const std::string& listen, std::string& host, int& port) {
    auto colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    host = listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    try {
        size_t used = 0;
        port = std::stoi(listen.substr(colon + 1), &used);
        return used == listen.size() - colon - 1 && port >= 0 && port <= 65535;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

static int Run(int argc, char** argv) {
    CLI::App app{"talebound-cloud: accounts and the per-user JSON tree database of Talebound"};
    std::string listen = "127.0.0.1:8787";
    cloud::CloudOptions options;
    options.dataDir = DefaultDataDir();
    server::ServerOptions serverOptions;
    app.add_option("--listen", listen, "HOST:PORT to serve on (port 0 picks a free one)");
    app.add_option("--store", options.store,
                   "sqlite:PATH or postgresql://... (default: SQLite in the data dir)");
    app.add_option(
        "--secret-file", options.secretFile,
        "file with the token signing key (default: generated into the data dir, mode 0600)");
    app.add_option("--data-dir", options.dataDir, "directory for the default store and key");
    app.add_option("--max-body", serverOptions.maxBodyBytes, "largest request body in bytes")
        ->check(CLI::PositiveNumber);
    app.add_option("--token-ttl", options.tokenTtlSeconds, "id token lifetime in seconds")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--threads", serverOptions.threads, "worker threads (one per open connection)")
        ->check(CLI::Range(2, 4096));
    app.add_option("--read-connections", options.readConnections, "database connections for reads")
        ->check(CLI::Range(1, 256));
    app.add_option("--hash-slots", options.maxConcurrentHashes,
                   "password hashes run at once, 64 MiB each (default: cores, at most 4)")
        ->check(CLI::Range(1, 256));
    app.add_option("--max-failed-signins", options.maxFailedSignIns,
                   "failed sign-ins per address before it is throttled")
        ->check(CLI::Range(1, 1000000));
    app.add_option("--signin-window", options.signInWindowSeconds, "throttling window in seconds")
        ->check(CLI::Range(1, 86400 * 30));
    CLI11_PARSE(app, argc, argv);
    options.maxValueBytes = serverOptions.maxBodyBytes;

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
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    auto core = cloud::CloudCore::Open(options);
    if (!core) {
        engine::Log::Error("talebound-cloud: " + core.Error().message);
        return 1;
    }
    int exitCode = 0;
    {
        server::CloudServer http(*core.Value(), serverOptions);
        int bound = http.Bind(host, port);
        if (bound < 0) {
            engine::Log::Error("talebound-cloud: cannot listen on " + listen);
            return 1;
        }
        std::thread stopper([&] {
            int received = 0;
            sigwait(&stopSignals, &received);
            if (received == SIGTERM || received == SIGINT)
                engine::Log::Info("talebound-cloud: stopping");
            http.Stop();
        });
        bool isPostgres = !options.store.empty() && options.store.rfind("sqlite:", 0) != 0;
        // Scripts and tests read the bound port from this line on standard output.
        std::printf("talebound-cloud listening on %s:%d (%s store)\n", host.c_str(), bound,
                    isPostgres ? "PostgreSQL" : "SQLite");
        std::fflush(stdout);
        if (!http.Serve())
            exitCode = 1;
        pthread_kill(stopper.native_handle(), SIGUSR1);
        stopper.join();
    }
    core.Value().reset();  // commits queued writes and closes the store
    engine::Log::Info("talebound-cloud: stopped");
    return exitCode;
}

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "talebound-cloud: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "talebound-cloud: unknown failure\n");
    }
    return 1;
}
