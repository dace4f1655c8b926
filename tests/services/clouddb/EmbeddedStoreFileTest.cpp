#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "engine/core/Log.h"
#include "services/clouddb/CloudServices.h"
#include "tests/services/support/CloudTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using services::CloudServices;

int FilesStartingWith(const std::filesystem::path& dir, const std::string& prefix) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        count += entry.path().filename().string().starts_with(prefix) ? 1 : 0;
    }
    return count;
}

class EmbeddedStoreFileTest : public ::testing::Test {
protected:
    // Starts the embedded cloud of `dataDir` and returns its log lines.
    std::string Open(CloudServices& into) {
        engine::Log::StartCapture();
        auto made = services::MakeCloudServices("embedded", data.Path(), queue);
        std::string log = engine::Log::Captured();
        engine::Log::StopCapture();
        EXPECT_TRUE(made.Ok()) << made.Message();
        if (made.Ok()) {
            into = made.Value();
        }
        return log;
    }
    // Signs up (or in, when `existing`) and returns the account's id, empty on a failure.
    std::string Account(const CloudServices& cloud, const std::string& email, bool existing) {
        auto task = existing ? cloud.auth->SignInWithEmailAndPasswordAsync(email, "secret-1")
                             : cloud.auth->CreateUserWithEmailAndPasswordAsync(email, "secret-1");
        if (!cloud_test::Wait(queue, task) || task.IsFaulted()) {
            return {};
        }
        return task.Result().User->UserId();
    }

    testing_support::TempDir data;
    engine::MainThreadQueue queue;
    std::filesystem::path file = data / "cloud" / "cloud.db";
};

// A cloud database file that cannot be read is moved aside with one line that names it, and the
// cloud starts on a fresh file: accounts and writes work again in the same run and the next.
TEST_F(EmbeddedStoreFileTest, AnUnreadableDatabaseIsMovedAsideAndTheCloudStartsFresh) {
    enum class Damage { None, Truncated, Garbage };
    struct Case {
        const char* what;
        Damage damage;
    };
    const Case cases[] = {
        {"a healthy file is kept", Damage::None},
        {"a file cut short", Damage::Truncated},
        {"a file of garbage", Damage::Garbage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(data.Path());
        std::filesystem::create_directories(data.Path());
        const std::string email = cloud_test::NewEmail();
        {
            CloudServices cloud;
            Open(cloud);
            ASSERT_TRUE(cloud.Enabled());
            const std::string uid = Account(cloud, email, false);
            ASSERT_FALSE(uid.empty());
            // Enough rows for several pages, so that a cut loses pages the tree points at.
            const std::string value = "\"" + std::string(900, 'v') + "\"";
            for (int i = 0; i < 60; ++i) {
                auto written = cloud_test::WriteNow(
                    queue, *cloud.database, "users/" + uid + "/v" + std::to_string(i), value);
                ASSERT_TRUE(written.Stored());
            }
        }
        const auto size = std::filesystem::file_size(file);
        ASSERT_GT(size, 8u * 4096u);
        if (c.damage == Damage::Truncated) {
            std::filesystem::resize_file(file, size / 2);
        } else if (c.damage == Damage::Garbage) {
            std::ofstream bytes(file, std::ios::binary | std::ios::trunc);
            std::mt19937 random(11);
            for (std::uintmax_t i = 0; i < size; ++i) {
                bytes.put(static_cast<char>(random()));
            }
        }

        CloudServices cloud;
        const std::string log = Open(cloud);
        ASSERT_TRUE(cloud.Enabled()) << "the cloud is on after any damage";
        const bool damaged = c.damage != Damage::None;
        const bool said = log.find("[CloudDB] The embedded cloud database " + file.string() +
                                   " could not be read") != std::string::npos;
        EXPECT_EQ(said, damaged) << log;
        EXPECT_EQ(log.find("moved to") != std::string::npos, damaged) << log;
        EXPECT_EQ(FilesStartingWith(file.parent_path(), "cloud.db.corrupt-"), damaged ? 1 : 0);
        // A healthy file keeps its account; a fresh one has none, and takes a new sign-up.
        EXPECT_EQ(Account(cloud, email, true).empty(), damaged);
        const std::string uid =
            damaged ? Account(cloud, email, false) : Account(cloud, email, true);
        ASSERT_FALSE(uid.empty());
        auto written = cloud_test::WriteNow(queue, *cloud.database, "users/" + uid + "/k", "7");
        EXPECT_TRUE(written.Stored());
        cloud = {};

        // The next run finds the fresh file healthy: no second move, the value is there.
        CloudServices again;
        const std::string next = Open(again);
        EXPECT_EQ(next.find("could not be read"), std::string::npos) << next;
        ASSERT_FALSE(Account(again, email, true).empty());
        EXPECT_EQ(cloud_test::ReadNow(queue, *again.database, "users/" + uid + "/k")
                      .Snapshot.Json()
                      .dump(),
                  "7");
    }
}

}  // namespace
