#include "shell/AdmobBanner.h"

#include "BuildSettings.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "shell/DailyPuzzle.h"
#include "shell/LevelShare.h"
#include "shell/Pages.h"

void AdmobBanner::Start() {
    if (init == 0) {
        engine::ads::Initialize(engine(), [] {});
        init = 1;
        adaptiveSize = engine::ads::AnchoredAdaptiveBannerSize(engine(), engine::ads::AdSize::kFullWidth);
    }
    RequestBanner();
    engine::GameObject* cam = Find("Main Camera");
    cameraObj = cam ? cam->ref() : engine::Ref<engine::GameObject>();
}

void AdmobBanner::RequestBanner() {
    if (bannerView) return;
    bannerView = std::make_shared<engine::ads::BannerView>(build::kBannerAdUnit, adaptiveSize,
                                                           engine::ads::AdPosition::Bottom);
    failedSubscription_ = bannerView->onAdFailedToLoad.Subscribe(&AdmobBanner::HandleOnAdFailedToLoad);
    bannerView->LoadAd(engine(), engine::ads::AdRequest{});
}

void AdmobBanner::HandleOnAdFailedToLoad(const std::string&) {
    if (!bannerView) return;
    bannerView->onAdFailedToLoad.Unsubscribe(failedSubscription_);
    bannerView->Destroy();
    bannerView.reset();
}

void AdmobBanner::BackKey() {
    if (!engine().input().backKeyUp()) return;
    struct Step {
        float pageX;
        float backX;  // kQuit on the menu
    };
    constexpr float kQuit = 1e30f;
    constexpr Step kSteps[] = {{pages::kMenuX, kQuit},
                               {pages::kCategoriesX, pages::kMenuX},
                               {pages::kLevelsX, pages::kCategoriesX},
                               {pages::kQuizX, pages::kLevelsX},
                               {pages::kStatsX, pages::kMenuX}};
    for (const Step& s : kSteps) {
        engine::GameObject* cam = cameraObj.get();
        if (!cam) return;
        const engine::Vector3 p = cam->transform().position();
        const float dx = p.x - s.pageX, dy = p.y, dz = p.z + 10;
        if (dx * dx + dy * dy + dz * dz >= 9.9999994e-11f) continue;
        // The daily puzzle was opened from the menu; a challenge's level page is locked.
        const bool apart = DailyPuzzle::playing || LevelShare::challenge;
        const float backX = s.pageX == pages::kQuizX && apart ? pages::kMenuX : s.backX;
        if (backX == kQuit) {
            engine().Quit();
        } else {
            cam->transform().SetPosition({backX, 0, -10});
            engine().ReloadScene();
        }
    }
}
