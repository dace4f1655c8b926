// A game-like client for the crash tests: it signs in and writes values to the cloud database,
// printing each value's number once the call that wrote it has returned, so the test that kills
// it knows which writes were made; or it only delivers what is pending and exits.
//
//   cloud-write-client write DATA_DIR CLOUD EMAIL PASSWORD FIRST COUNT
//   cloud-write-client deliver DATA_DIR CLOUD EMAIL PASSWORD
//
// Values go to users/{uid}/k/v{n % 7}; the value is n.
#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "services/auth/CloudIdentity.h"
#include "services/clouddb/CloudDatabase.h"
#include "services/clouddb/CloudServices.h"
#include "tests/services/support/CloudTestSupport.h"

namespace {

int Fail(const std::string& why) {
    std::fprintf(stderr, "cloud-write-client: %s\n", why.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        return Fail("usage: write|deliver DATA_DIR CLOUD EMAIL PASSWORD [FIRST COUNT]");
    }
    const std::string mode = argv[1];
    // The log goes to the terminal, which is the test's log file of the client.
    engine::MainThreadQueue queue;
    auto made = services::MakeCloudServices(argv[3], argv[2], queue);
    if (!made.Ok()) {
        return Fail(made.Message());
    }
    auto cloud = made.Value();
    if (!cloud.auth->CurrentUser()) {
        auto task = cloud.auth->SignInWithEmailAndPasswordAsync(argv[4], argv[5]);
        if (!cloud_test::Wait(queue, task) || task.IsFaulted()) {
            return Fail("cannot sign in");
        }
    }
    const std::string uid = cloud.auth->CurrentUser()->UserId();
    auto* database = dynamic_cast<services::CloudDatabase*>(cloud.database.get());
    if (database == nullptr) {
        return Fail("not a cloud database");
    }
    if (mode == "deliver") {
        // A client killed while refreshing its token may have left the remembered session behind
        // (the server rotated the refresh token, the answer died with the process): the player
        // then signs in again, and the account's pending writes go out.
        for (int attempt = 0; attempt < 3; ++attempt) {
            cloud_test::PumpUntil(queue, [&] {
                return database->PendingCount(uid) == 0 || !cloud.auth->CurrentUser();
            });
            if (database->PendingCount(uid) == 0) {
                return 0;
            }
            if (!cloud.auth->CurrentUser()) {
                auto task = cloud.auth->SignInWithEmailAndPasswordAsync(argv[4], argv[5]);
                if (!cloud_test::Wait(queue, task) || task.IsFaulted()) {
                    return Fail("cannot sign in again");
                }
            }
        }
        return 3;
    }
    if (mode != "write" || argc < 8) {
        return Fail("write needs FIRST and COUNT");
    }
    const long first = std::stol(argv[6]);
    const long count = std::stol(argv[7]);
    for (long n = first; n < first + count; ++n) {
        database->Set("users/" + uid + "/k/v" + std::to_string(n % 7), std::to_string(n), {});
        std::printf("%ld\n", n);
        std::fflush(stdout);
        queue.Drain();
    }
    return 0;
}
