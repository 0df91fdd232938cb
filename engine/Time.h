#pragma once

namespace engine {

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
