#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "services/clouddb/CloudServices.h"
#include "tests/services/support/CloudTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using Json = nlohmann::json;

// Where the backend is while the client writes: the embedded one in the client's own process, or
// a server that is up, down or frozen (it comes back before the client is started again).
enum class Scenario { Embedded, ServerUp, ServerDown, ServerFrozen };

std::string Name(Scenario scenario) {
    switch (scenario) {
        case Scenario::Embedded:
            return "Embedded";
        case Scenario::ServerUp:
            return "ServerUp";
        case Scenario::ServerDown:
            return "ServerDown";
        case Scenario::ServerFrozen:
            return "ServerFrozen";
    }
    return "?";
}

// A run of the client process, its output read line by line.
class ClientRun {
public:
    explicit ClientRun(const std::vector<std::string>& args, const std::filesystem::path& log) {
        int out[2];
        if (::pipe(out) != 0) {
            return;
        }
        std::vector<const char*> argv{TB_WRITE_CLIENT_BINARY};
        for (const auto& arg : args) {
            argv.push_back(arg.c_str());
        }
        argv.push_back(nullptr);
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0) {
                ::dup2(err, STDERR_FILENO);
            }
            ::close(out[0]);
            ::close(out[1]);
            ::execv(TB_WRITE_CLIENT_BINARY, const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        ::close(out[1]);
        _out = ::fdopen(out[0], "r");
    }
    ~ClientRun() {
        Kill();
        if (_out != nullptr) {
            std::fclose(_out);
        }
    }
    ClientRun(const ClientRun&) = delete;
    ClientRun& operator=(const ClientRun&) = delete;

    // The next number the client printed, or none once it has ended.
    std::optional<long> NextLine() {
        char* line = nullptr;
        size_t size = 0;
        std::optional<long> number;
        if (_out != nullptr && ::getline(&line, &size, _out) > 0) {
            number = std::strtol(line, nullptr, 10);
        }
        std::free(line);
        return number;
    }
    void Kill() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            Wait();
        }
    }
    // The exit code, or -1 when killed or never started.
    int Wait() {
        if (_pid <= 0) {
            return -1;
        }
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t _pid = -1;
    FILE* _out = nullptr;
};

// The client is SIGKILLed at a random moment after some of its writes returned, then started
// again to deliver: every write whose call returned arrives, with the last value written to its
// path (or the one in flight when it died, never an older one).
class KilledWritesTest : public ::testing::TestWithParam<Scenario> {
protected:
    void SetUp() override {
        engine::Log::SetTerminalOutput(false);
        engine::Log::StartCapture();
        if (GetParam() != Scenario::Embedded) {
            server = std::make_unique<cloud_test::CloudServerProcess>(serverDir.Path());
            ASSERT_TRUE(server->Start());
            port = server->Port();
            cloudArg = server->Url();
            auto made = services::MakeCloudServices(cloudArg, readerDir.Path(), queue);
            ASSERT_TRUE(made.Ok()) << made.Message();
            reader = made.Value();
            ASSERT_TRUE(SignUp(reader));
            // The player signed in on this device before: the account is remembered.
            ClientRun first({"deliver", clientDir.Path().string(), cloudArg, email, "secret-1"},
                            clientDir / "client.log");
            ASSERT_EQ(first.Wait(), 0);
        } else {
            cloudArg = "embedded";
            auto made = services::MakeCloudServices(cloudArg, clientDir.Path(), queue);
            ASSERT_TRUE(made.Ok()) << made.Message();
            ASSERT_TRUE(SignUp(made.Value()));
        }
    }
    void TearDown() override {
        if (HasFailure()) {
            std::cerr << "client log:\n" << ClientLog() << "\n";
        }
        reader = {};
        engine::Log::StopCapture();
    }

    bool SignUp(const services::CloudServices& cloud) {
        auto task = cloud.auth->CreateUserWithEmailAndPasswordAsync(email, "secret-1");
        if (!cloud_test::Wait(queue, task) || task.IsFaulted()) {
            return false;
        }
        uid = task.Result().User->UserId();
        return true;
    }

    std::string ClientLog() const {
        std::ifstream in(clientDir / "client.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // What the account's users/{uid}/k holds now.
    Json Stored() {
        const std::string path = "users/" + uid + "/k";
        if (GetParam() != Scenario::Embedded) {
            return cloud_test::ReadNow(queue, *reader.database, path).Snapshot.Json();
        }
        auto made = services::MakeCloudServices(cloudArg, clientDir.Path(), queue);
        if (!made.Ok()) {
            ADD_FAILURE() << made.Message();
            return nullptr;
        }
        return cloud_test::ReadNow(queue, *made.Value().database, path).Snapshot.Json();
    }

    testing_support::TempDir clientDir;
    testing_support::TempDir serverDir;
    testing_support::TempDir readerDir;
    std::unique_ptr<cloud_test::CloudServerProcess> server;
    int port = 0;
    std::string cloudArg;
    engine::MainThreadQueue queue;
    services::CloudServices reader;
    std::string email = cloud_test::NewEmail();
    std::string uid;
};

TEST_P(KilledWritesTest, EveryWriteWhoseCallReturnedArrivesWithItsLastValue) {
    const char* rounds = std::getenv("TB_KILL_ROUNDS");
    const int kRounds = rounds != nullptr ? std::atoi(rounds) : 5;
    std::mt19937 random(20261224 + static_cast<unsigned>(GetParam()));
    std::map<long, long> lastReturned;  // key → the last value whose write returned
    long next = 0;
    long returnedWrites = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (GetParam() == Scenario::ServerDown) {
            server->Stop();
        } else if (GetParam() == Scenario::ServerFrozen) {
            server->Freeze();
        }
        long newest = next - 1;
        {
            ClientRun writer({"write", clientDir.Path().string(), cloudArg, email, "secret-1",
                              std::to_string(next), "1000000"},
                             clientDir / "client.log");
            const int wanted = std::uniform_int_distribution<int>(1, 80)(random);
            for (int line = 0; line < wanted; ++line) {
                auto n = writer.NextLine();
                if (!n) {
                    break;
                }
                lastReturned[*n % 7] = *n;
                newest = *n;
                ++returnedWrites;
            }
            writer.Kill();
            // What it printed before it died, and the test had not read yet, had returned too.
            while (auto n = writer.NextLine()) {
                lastReturned[*n % 7] = *n;
                newest = *n;
                ++returnedWrites;
            }
        }
        // The write in flight when the client died may have been recorded too.
        const long inFlight = newest + 1;
        next = newest + 2;
        if (GetParam() == Scenario::ServerDown) {
            ASSERT_TRUE(server->Start(port));
        } else if (GetParam() == Scenario::ServerFrozen) {
            server->Thaw();
        }
        ClientRun deliverer({"deliver", clientDir.Path().string(), cloudArg, email, "secret-1"},
                            clientDir / "client.log");
        ASSERT_EQ(deliverer.Wait(), 0) << "the restarted client delivers what is pending";

        Json stored = Stored();
        for (auto& [key, value] : lastReturned) {
            const std::string name = "v" + std::to_string(key);
            ASSERT_TRUE(stored.is_object() && stored.contains(name)) << name << " " << stored;
            long got = stored[name].get<long>();
            EXPECT_TRUE(got == value || got == inFlight)
                << name << " holds " << got << ", its last write was " << value;
            // What arrived is the path's value from now on (a write in flight may have landed).
            value = got;
        }
    }
    EXPECT_GT(returnedWrites, 0);
    std::cerr << Name(GetParam()) << ": " << kRounds << " kills, " << returnedWrites
              << " writes returned, none lost\n";
}

INSTANTIATE_TEST_SUITE_P(Backends, KilledWritesTest,
                         ::testing::Values(Scenario::Embedded, Scenario::ServerUp,
                                           Scenario::ServerDown, Scenario::ServerFrozen),
                         [](const auto& info) { return Name(info.param); });

}  // namespace
