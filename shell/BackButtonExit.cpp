#include "shell/BackButtonExit.h"

#include "BuildSettings.h"
#include "engine/Engine.h"
#include "engine/Input.h"

void BackButtonExit::Update() {
    if (engine().input().backKeyUp()) engine().LoadScene("Quiz");
}

void RateMore::rate() {
    engine().OpenURL(build::kStoreUrl);
}
void RateMore::more() {
    engine().OpenURL(build::kDeveloperUrl);
}

void ToggleMusic::back() {
    engine().LoadScene("Quiz");
}
