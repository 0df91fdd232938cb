#pragma once
#include "engine/Component.h"

/// Every frame: a release of the back key loads the scene "Quiz".
class BackButtonExit : public engine::Component {
  protected:
    void Update() override;
};

/// Links to the store pages, bound to buttons.
class RateMore : public engine::Component {
  public:
    /// The app's store page.
    void rate();
    /// The developer's store page.
    void more();
};

/// The back button of a scene without the quiz: loads the scene "Quiz".
class ToggleMusic : public engine::Component {
  public:
    void back();
};
