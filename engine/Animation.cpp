#include "engine/Animation.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Rendering.h"

namespace engine {

bool Animation::Play(const std::string& name) {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) {
            // Calm motion: a clip shows where it ends at once (a looping one, where it starts).
            if (engine().calmMotion()) {
                playing_ = -1;
                Sample(clips[i], clips[i].loop ? 0 : clips[i].length);
                return true;
            }
            playing_ = static_cast<int>(i);
            time_ = 0;
            Sample(clips[i], 0);
            return true;
        }
    log::Error("Animation.Play: \"" + gameObject()->path() + "\" has no clip \"" + name + "\"");
    return false;
}

void Animation::Stop() { playing_ = -1; }

bool Animation::IsPlaying(const std::string& name) const {
    return playing_ >= 0 && clips[static_cast<size_t>(playing_)].name == name;
}

void Animation::Start() {
    if (!playAutomatically.empty() && playing_ < 0) Play(playAutomatically);
}

void Animation::Update() {
    if (playing_ < 0 || playing_ >= static_cast<int>(clips.size())) return;
    const AnimationClip& clip = clips[static_cast<size_t>(playing_)];
    engine().KeepAwake();
    time_ += engine().time().deltaTime();
    if (time_ >= clip.length) {
        if (clip.loop && clip.length > 0) {
            while (time_ >= clip.length) time_ -= clip.length;
        } else {
            Sample(clip, clip.length);
            playing_ = -1;
            return;
        }
    }
    Sample(clip, time_);
}

void Animation::Sample(const AnimationClip& clip, float t) {
    for (const auto& track : clip.tracks) {
        if (track.keys.empty()) continue;
        GameObject* target = track.path.empty() ? gameObject() : transform().Find(track.path);
        if (!target) continue;
        Vector4 v = track.keys.front().value;
        if (t >= track.keys.back().time) {
            v = track.keys.back().value;
        } else {
            for (size_t i = 1; i < track.keys.size(); ++i) {
                const auto& a = track.keys[i - 1];
                const auto& b = track.keys[i];
                if (t <= b.time) {
                    const float span = b.time - a.time;
                    const float f = span > 0 ? (t - a.time) / span : 1.0f;
                    v = {Lerp(a.value.x, b.value.x, f), Lerp(a.value.y, b.value.y, f), Lerp(a.value.z, b.value.z, f),
                         Lerp(a.value.w, b.value.w, f)};
                    break;
                }
            }
        }
        Transform& tr = target->transform();
        switch (track.property) {
            case AnimationTrack::Property::Position: tr.localPosition = {v.x, v.y, v.z}; break;
            case AnimationTrack::Property::Scale: tr.localScale = {v.x, v.y, v.z}; break;
            case AnimationTrack::Property::Rotation: tr.localEulerAngles = {v.x, v.y, v.z}; break;
            case AnimationTrack::Property::Color:
                if (auto* s = target->GetComponent<SpriteRenderer>()) s->color = {v.x, v.y, v.z, v.w};
                if (auto* m = target->GetComponent<TextMesh>()) m->color = {v.x, v.y, v.z, v.w};
                break;
        }
    }
}

}  // namespace engine
