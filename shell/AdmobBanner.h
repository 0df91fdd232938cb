#pragma once
#include <memory>
#include <string>

#include "engine/Ads.h"
#include "engine/Component.h"
#include "engine/Ref.h"

/// The bottom banner of the quiz scene (one for the whole run) and the back key: one page back per
/// release, quitting on the menu.
class AdmobBanner : public engine::Component {
  public:
    /// The one banner of the app; empty when none is shown.
    static inline std::shared_ptr<engine::ads::BannerView> bannerView;
    /// 1 once the advertising service was initialised in this run.
    static inline int init = 0;
    static inline engine::ads::AdSize adaptiveSize;
    /// "Main Camera", found at the first frame.
    engine::Ref<engine::GameObject> cameraObj;

    /// Creates and loads the banner unless one exists.
    void RequestBanner();
    /// The banner failed to load: it is dropped; the next load of the scene asks again.
    static void HandleOnAdFailedToLoad(const std::string& message);
    /// Every frame: a back-key release moves one page towards the menu, or quits on it.
    void BackKey();

  protected:
    /// Runs at each first frame: initialises the service once, asks for the banner, keeps the camera.
    void Start() override;
    void Update() override { BackKey(); }

  public:
    /// Puts its class-level values back to their start (engine/ClassValues.h).
    static void ResetClassValues() {
        bannerView.reset();
        init = 0;
        adaptiveSize = {};
        failedSubscription_ = 0;
    }

  private:
    static inline int failedSubscription_ = 0;
};
