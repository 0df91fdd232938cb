#include "ShellFixture.h"

// The desktop stand-in: every load fails after the delay, once, and never after Destroy.
TEST(AdsStandIn, LoadsFailLaterAndDestroyedAdsHearNothing) {
    ShellRun run;
    engine::ads::Initialize(run.e(), nullptr);
    auto interstitial = std::make_shared<engine::ads::InterstitialAd>("unit-i");
    auto banner = std::make_shared<engine::ads::BannerView>(
        "unit-b", engine::ads::AnchoredAdaptiveBannerSize(run.e(), engine::ads::AdSize::kFullWidth),
        engine::ads::AdPosition::Bottom);
    EXPECT_EQ(banner->size.width, 720);
    int interstitialFailures = 0, bannerFailures = 0;
    interstitial->onAdFailedToLoad.Subscribe([&](const std::string&) { ++interstitialFailures; });
    banner->onAdFailedToLoad.Subscribe([&](const std::string&) { ++bannerFailures; });
    interstitial->LoadAd(run.e(), {});
    banner->LoadAd(run.e(), {});
    banner->Destroy();
    run.h.Step();
    EXPECT_EQ(interstitialFailures, 0);
    run.h.StepSeconds(engine::ads::loadFailDelay + 0.1f);
    EXPECT_EQ(interstitialFailures, 1);
    EXPECT_EQ(bannerFailures, 0);
    EXPECT_FALSE(interstitial->IsLoaded());
    interstitial->Show();
    EXPECT_TRUE(engine::log::Contains(engine::LogLevel::Warning, "is not loaded"));
    run.h.StepSeconds(1);
    EXPECT_EQ(interstitialFailures, 1);
}
