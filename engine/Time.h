#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

/// A main loop's frame time from the wall clock: the seconds since the last frame, up to a tenth of
/// a second (a window held still by the system or a hidden page does not leap the game ahead), or
/// up to the sleep the game asked for and a tenth (a timer that slept 3 s sees its 3 s).
inline float FrameSeconds(double elapsedSeconds, double plannedSleep) {
    const double cap = std::isfinite(plannedSleep) ? std::max(0.1, plannedSleep + 0.1) : 0.1;
    return static_cast<float>(std::min(cap, std::max(0.0, elapsedSeconds)));
}

/// The frame clock. The engine advances it once per frame by the frame's delta; tests drive it.
class Time {
public:
    /// Seconds since the previous frame, scaled by timeScale. Usually 1/60.
    float deltaTime() const { return deltaTime_; }
    /// Unscaled seconds since the previous frame.
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    /// Game seconds since the engine started.
    double time() const { return time_; }
    /// Number of frames stepped so far.
    long long frameCount() const { return frameCount_; }
    float timeScale = 1.0f;

private:
    friend class Engine;
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    double time_ = 0;
    long long frameCount_ = 0;
};

}  // namespace engine
