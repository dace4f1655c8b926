#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "game/data/AuthController.h"
#include "services/auth/AuthService.h"
#include "tests/support/EngineHarness.h"

namespace {

using talebound::AuthController;
using talebound::AuthMessageData;

// An account service whose requests complete on its own thread moments after they are made: each
// completion waits a random few microseconds first (a busy wait, to spread completions over the
// controller's handling of the request, so that some land between any two of its steps). Passwords
// starting with "ok" sign in; the others fail with the wrong-password error. Nobody is ever signed
// in, so no state change follows.
class InstantAuthService final : public services::AuthService {
public:
    InstantAuthService() : _thread([this] { Run(); }) {}
    ~InstantAuthService() override {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _thread.join();
    }
    InstantAuthService(const InstantAuthService&) = delete;
    InstantAuthService& operator=(const InstantAuthService&) = delete;

    std::shared_ptr<services::AuthUser> CurrentUser() const override { return nullptr; }
    services::Task<services::SignInResult> CreateUserWithEmailAndPasswordAsync(
        std::string /*email*/, std::string password) override {
        return Complete(password);
    }
    services::Task<services::SignInResult> SignInWithEmailAndPasswordAsync(
        std::string /*email*/, std::string password) override {
        return Complete(password);
    }
    void SignOut() override {}

    // Waits until every request made so far has completed, continuations included.
    void WaitUntilIdle() {
        std::unique_lock lock(_mutex);
        _idle.wait(lock, [this] { return _jobs.empty() && !_running; });
    }

private:
    services::Task<services::SignInResult> Complete(const std::string& password) {
        services::TaskSource<services::SignInResult> source;
        auto task = source.GetTask();
        bool succeeds = password.rfind("ok", 0) == 0;
        {
            std::lock_guard lock(_mutex);
            auto spread = std::chrono::nanoseconds(_draw(_random));
            _jobs.push_back([source, succeeds, spread]() mutable {
                auto until = std::chrono::steady_clock::now() + spread;
                while (std::chrono::steady_clock::now() < until) {
                }
                if (succeeds) {
                    source.SetResult(services::SignInResult{});
                } else {
                    source.SetException(services::Failure::Wrap(
                        "Sign-in failed", {"wrong password",
                                           static_cast<int>(services::AuthErrorCode::WrongPassword),
                                           {}}));
                }
            });
        }
        return task;
    }

    void Run() {
        for (;;) {
            std::function<void()> job;
            {
                // Spins rather than sleeps, so a request is taken up within moments.
                std::unique_lock lock(_mutex);
                if (_jobs.empty()) {
                    if (_stopping) {
                        return;
                    }
                    lock.unlock();
                    std::this_thread::yield();
                    continue;
                }
                job = std::move(_jobs.front());
                _jobs.pop_front();
                _running = true;
            }
            job();
            {
                std::lock_guard lock(_mutex);
                _running = false;
            }
            _idle.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _idle;
    std::mt19937 _random{12345};
    std::uniform_int_distribution<int> _draw{0, 3000};
    bool _running = false;
    std::deque<std::function<void()>> _jobs;
    bool _stopping = false;
    std::thread _thread;
};

class Host : public engine::Component {};

// The callback must always see the whole outcome of its own request: the result is filled before
// the request counts as finished, however soon the service completes it.
TEST(AuthControllerRace, EverySignInSeesItsWholeResultWhenTheServiceCompletesAtOnce) {
    testing_support::EngineHarness harness;
    auto service = std::make_shared<InstantAuthService>();
    auto& host = harness.Engine().CreateRoot("Firebase").AddComponent<Host>();
    AuthController auth(host, service);
    harness.Frames(2);

    constexpr int kSignIns = 10000;
    int wrong = 0;
    for (int i = 0; i < kSignIns; ++i) {
        bool succeeds = i % 2 == 0;
        std::optional<AuthMessageData> answer;
        auth.SignInEmailUser("player@example.com", succeeds ? "ok-secret" : "bad-secret",
                             [&](const AuthMessageData& a) { answer = a; });
        service->WaitUntilIdle();
        // Once the service is done, the routine sees the request finished at its next poll.
        for (int frame = 0; frame < 3 && !answer; ++frame) {
            harness.Frames(1);
        }
        ASSERT_TRUE(answer.has_value()) << "sign-in " << i << " never called back";
        AuthMessageData expected = succeeds ? AuthMessageData{"Аккаунт создан", true}
                                            : AuthMessageData{"Неверный пароль", false};
        if (*answer != expected) {
            ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "of " << kSignIns << " sign-ins";
}

}  // namespace
