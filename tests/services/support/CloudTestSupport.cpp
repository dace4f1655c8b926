/*
 * Gives tests a cloud in two forms: a child server process steered by signals, and an in-process
 * core whose database calls pass through a backend with failure switches. The blocking helpers at
 * the end start an asynchronous call and drain the main-thread queue until its answer arrives or
 * the patience runs out.
 */
#include "tests/services/support/CloudTestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "cloud/CloudCore.h"
#include "services/auth/EmbeddedAuthBackend.h"
#include "services/clouddb/EmbeddedDatabaseBackend.h"

namespace cloud_test {

namespace {
constexpr auto kPatience = std::chrono::seconds(60);

services::Failure Unreachable() {
    return services::Failure{"connection refused (cut off by the test)",
                             static_cast<int>(services::AuthErrorCode::NetworkRequestFailed),
                             {}};
}

services::Failure Refused() {
    return services::Failure{"the user's tree is over its quota (by the test)",
                             static_cast<int>(services::AuthErrorCode::Forbidden),
                             {}};
}

services::Failure TokenRefused() {
    return services::Failure{"the token was refused (by the test)",
                             static_cast<int>(services::AuthErrorCode::InvalidToken),
                             {}};
}
}  // namespace

CloudServerProcess::CloudServerProcess(std::filesystem::path dataDir)
    : _dataDir(std::move(dataDir)) {
    std::filesystem::create_directories(_dataDir);
}

CloudServerProcess::~CloudServerProcess() {
    Stop();
}

// The child's stdout is a pipe, and its first line tells the parent both that the server is up and
// which port it got, which with port 0 is known no other way. Stop a running server before calling
// this again, since `_pid` holds a single child.
bool CloudServerProcess::Start(int port) {
    int out[2];
    if (::pipe(out) != 0) {
        return false;
    }
    std::string listen = "127.0.0.1:" + std::to_string(port);
    std::string store = "sqlite:" + (_dataDir / "server.db").string();
    std::string dataDir = _dataDir.string();
    std::string log = (_dataDir / "server.log").string();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (err >= 0) {
            ::dup2(err, STDERR_FILENO);
        }
        ::close(out[0]);
        ::close(out[1]);
        // If execv fails, the child leaves through _exit, which skips the exit handlers and stdio
        // buffers copied from the test process. The parent then reads end of file and returns
        // false.
        std::vector<const char*> args{
            TB_CLOUD_SERVER_BINARY, "--listen",   listen.c_str(),  "--store",
            store.c_str(),          "--data-dir", dataDir.c_str(), nullptr};
        ::execv(TB_CLOUD_SERVER_BINARY, const_cast<char* const*>(args.data()));
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        return false;
    }
    // Recorded before the wait, so that Stop can end and reap a child that never reports an
    // address.
    _pid = pid;
    std::string text;
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    // A read may bring only part of the line, so pieces are gathered until a newline. The 100 ms
    // poll lets the deadline be checked even while the server stays silent.
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{out[0], POLLIN, 0};
        if (::poll(&fd, 1, 100) > 0) {
            char buffer[256];
            auto n = ::read(out[0], buffer, sizeof buffer);
            // End of file shows up here when the child dies early, because the parent has closed
            // its own copy of the write end.
            if (n <= 0) {
                break;
            }
            text.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(out[0]);
    auto at = text.find("127.0.0.1:");
    if (at == std::string::npos) {
        Stop();
        return false;
    }
    _port = std::atoi(text.c_str() + at + std::strlen("127.0.0.1:"));
    return _port > 0;
}

void CloudServerProcess::Stop() {
    // Lets the destructor follow an explicit Stop. It also keeps -1 away from kill, which would
    // take it as every process the user may signal.
    if (_pid <= 0) {
        return;
    }
    ::kill(_pid, SIGTERM);
    ::kill(_pid, SIGCONT);  // a frozen server must wake to end
    int status = 0;
    ::waitpid(_pid, &status, 0);
    // Once reaped, the pid may be reused by the system, so it is forgotten here. `_port` stays,
    // and Url() keeps naming the last address.
    _pid = -1;
}

void CloudServerProcess::Freeze() {
    if (_pid > 0) {
        ::kill(_pid, SIGSTOP);
    }
}

void CloudServerProcess::Thaw() {
    if (_pid > 0) {
        ::kill(_pid, SIGCONT);
    }
}

void SwitchableBackend::Hold() {
    std::lock_guard lock(_holdMutex);
    _held = true;
}

void SwitchableBackend::Release() {
    {
        // The flag changes under the mutex so that a waiter cannot miss it between its check and
        // its sleep. The lock is dropped before the notification, and all held calls wake
        // together.
        std::lock_guard lock(_holdMutex);
        _held = false;
    }
    _released.notify_all();
}

void SwitchableBackend::WaitWhileHeld() {
    std::unique_lock lock(_holdMutex);
    // Returns at once when nothing is held, and sleeps again after a spurious wakeup. The lock
    // ends with this method, so calls to the real backend run without it.
    _released.wait(lock, [this] { return !_held; });
}

services::Outcome<std::string> SwitchableBackend::Get(const std::string& idToken,
                                                      const std::string& path) {
    // Counted before the wait and the switches, so held and failed reads are included.
    ++reads;
    WaitWhileHeld();
    // The switches are read after the wait, so a held call follows the values set by the time it
    // is released. A cut wins over a refused token when both are on.
    if (readsFail) {
        return Unreachable();
    }
    if (tokensRefused) {
        return TokenRefused();
    }
    return _real->Get(idToken, path);
}

services::Outcome<services::Unit> SwitchableBackend::Set(const std::string& idToken,
                                                         const std::string& path,
                                                         const std::string& jsonText) {
    WaitWhileHeld();
    if (writesFail) {
        return Unreachable();
    }
    if (writesRefused) {
        return Refused();
    }
    return _real->Set(idToken, path, jsonText);
}

services::Outcome<services::Unit> SwitchableBackend::Remove(const std::string& idToken,
                                                            const std::string& path) {
    WaitWhileHeld();
    if (writesFail) {
        return Unreachable();
    }
    return _real->Remove(idToken, path);
}

EmbeddedCloud::EmbeddedCloud(const std::filesystem::path& dataDir,
                             engine::MainThreadQueue& mainThread) {
    cloud::CloudOptions options;
    options.dataDir = (dataDir / "cloud").string();
    options.store = "sqlite:" + (dataDir / "cloud" / "cloud.db").string();
    // SQLite creates a missing database file but not the directory above it.
    std::filesystem::create_directories(dataDir / "cloud");
    auto opened = cloud::CloudCore::Open(options);
    if (!opened.Ok()) {
        throw std::runtime_error("cannot open the embedded cloud: " + opened.Error().message);
    }
    core = std::move(opened).Value();
    auth = services::CloudAuthService::Create(std::make_unique<services::EmbeddedAuthBackend>(core),
                                              mainThread, dataDir / "account.json");
    auto switchable = std::make_unique<SwitchableBackend>(
        std::make_unique<services::EmbeddedDatabaseBackend>(core));
    // A plain pointer kept for the tests to flip switches; ownership moves into the database
    // below, so it must not be used once the database is gone.
    network = switchable.get();
    auto created = services::CloudDatabase::Create(std::move(switchable), auth, mainThread,
                                                   dataDir / "pending.db");
    if (!created.Ok()) {
        // The destructor does not run when a constructor throws, but the members already built are
        // destroyed in reverse order of declaration, so auth still goes before core.
        throw std::runtime_error(created.Message());
    }
    database = std::move(created).Value();
}

// Lets go in the reverse order of construction, each user before what it was built on.
EmbeddedCloud::~EmbeddedCloud() {
    database.reset();
    auth.reset();
    core.reset();
}

bool PumpUntil(engine::MainThreadQueue& queue, const std::function<bool()>& done) {
    return StepUntil([&] { queue.Drain(); }, done);
}

// A condition that already holds costs no step. The deadline is looked at only between steps, so a
// step that blocks is not interrupted.
bool StepUntil(const std::function<void()>& step, const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

services::ReadAnswer ReadNow(engine::MainThreadQueue& queue, services::RealtimeDatabase& database,
                             const std::string& path) {
    std::optional<services::ReadAnswer> answer;
    database.Get(path, [&](const services::ReadAnswer& a) { answer = a; });
    PumpUntil(queue, [&] { return answer.has_value(); });
    return answer.value_or(services::ReadAnswer{true, "no answer", {}});
}

services::WriteAnswer WriteNow(engine::MainThreadQueue& queue, services::RealtimeDatabase& database,
                               const std::string& path, const std::string& jsonText) {
    std::optional<services::WriteAnswer> answer;
    database.Set(path, jsonText, [&](const services::WriteAnswer& a) { answer = a; });
    PumpUntil(queue, [&] { return answer.has_value(); });
    // Running out of time looks to the caller like a rejected write with the message "no answer".
    return answer.value_or(
        services::WriteAnswer{services::WriteAnswer::State::Rejected, "no answer", {}});
}

std::string NewEmail() {
    // The process id keeps test processes running side by side apart, and the atomic counter does
    // the same for calls within one: process 4210 gets player4210-1, then player4210-2.
    static std::atomic<int> counter{0};
    return "player" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "@example.com";
}

}  // namespace cloud_test
