#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

/// One animated property of one object of the animated hierarchy.
struct AnimationTrack {
    enum class Property { Position, Scale, Rotation, Color };
    /// Child path relative to the animated object; "" is the object itself.
    std::string path;
    Property property = Property::Position;
    struct Key {
        float time;
        Vector4 value;
    };
    /// Sorted by time; values between keys are interpolated linearly.
    std::vector<Key> keys;
};

/// A named clip of keyframed position, scale, rotation (Euler degrees) and colour.
struct AnimationClip {
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
};

/// Plays named clips on its object. Colour tracks tint the sprite or text of the target.
class Animation : public Component {
public:
    std::vector<AnimationClip> clips;
    /// Name of the clip played when the component starts, "" for none.
    std::string playAutomatically;

    /// Starts a clip from its beginning; false and an error line when there is no such clip. While
    /// motion is calm (Engine::calmMotion) the clip is not played: its end is shown at once (a looping
    /// clip's start).
    bool Play(const std::string& name);
    /// Play() for scene bindings.
    void PlayByName(std::string name) { Play(name); }
    void Stop();
    bool IsPlaying(const std::string& name) const;
    bool isPlaying() const { return playing_ >= 0; }

protected:
    void Start() override;
    void Update() override;

private:
    void Sample(const AnimationClip& clip, float t);
    int playing_ = -1;
    float time_ = 0;
};

}  // namespace engine
