#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/UiSystem.h"
#include "services/ads/HouseAds.h"
#include "tests/support/EngineHarness.h"

namespace {

using services::ads::AdFormat;
using services::ads::HouseAds;

// A load asked for before the game has told the service what to promote (the catalogue is still
// loading) waits for the promotions instead of failing: a failure would make the placement back
// off for seconds at every start.
TEST(HouseAdsTest, ALoadBeforeThereIsAnythingToPromoteIsAnsweredOnceThereIs) {
    testing_support::EngineHarness harness;
    harness.InstallStandardServices();
    engine::ui::UiSystem::Install(harness.Engine());
    auto& ads = HouseAds::Of(harness.Engine());
    services::ads::AdsSettings settings;
    settings.fillRate = 1;
    settings.latencySeconds = 0.5;
    ads.Configure(settings);
    std::vector<std::string> answers;
    auto loaded = ads.Events(AdFormat::Rewarded)
                      .OnAdLoadedEvent.Subscribe([&](const std::string&, const auto& info) {
                          answers.push_back("loaded " + info.storyId);
                      });
    auto failed = ads.Events(AdFormat::Rewarded)
                      .OnAdLoadFailedEvent.Subscribe(
                          [&](const std::string&, const auto&) { answers.push_back("failed"); });

    ads.LoadAd(AdFormat::Rewarded, "unit");
    harness.Advance(3);
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(ads.IsAdReady(AdFormat::Rewarded, "unit"));
    ads.LoadAd(AdFormat::Rewarded, "unit");  // still loading: not asked twice

    ads.SetPromotions({{"night-archive", "The Night Archive", "art/header.svg"}});
    harness.Advance(0.4);
    EXPECT_TRUE(answers.empty()) << "the answer still takes the latency";
    harness.Advance(0.2);
    EXPECT_EQ(answers, std::vector<std::string>{"loaded night-archive"});
    EXPECT_TRUE(ads.IsAdReady(AdFormat::Rewarded, "unit"));
    EXPECT_NE(ads.DebuggerText().find("loads answered 1, filled 1"), std::string::npos);
}

}  // namespace
