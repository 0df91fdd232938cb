#include "engine/Audio.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    if (!clip) return;
    Backend& b = engine().backend();
    if (voice_ >= 0) b.StopVoice(voice_);
    voice_ = b.PlayVoice(*clip, loop, mute ? 0.0f : volume);
}

void AudioSource::Stop() {
    if (voice_ >= 0) engine().backend().StopVoice(voice_);
    voice_ = -1;
}

bool AudioSource::isPlaying() const { return voice_ >= 0 && engine().backend().IsVoicePlaying(voice_); }

void AudioSource::PlayOneShot(const AudioClip& c, float volumeScale) {
    Backend& b = engine().backend();
    std::erase_if(oneShots_, [&](int v) { return !b.IsVoicePlaying(v); });
    const int v = b.PlayVoice(c, false, mute ? 0.0f : volume * volumeScale);
    if (v >= 0) oneShots_.push_back(v);
}

void AudioSource::SetMute(bool m) {
    mute = m;
    if (voice_ >= 0) engine().backend().SetVoiceVolume(voice_, mute ? 0.0f : volume);
}

void AudioSource::OnDestroy() {
    Backend& b = engine().backend();
    if (voice_ >= 0) b.StopVoice(voice_);
    for (int v : oneShots_) b.StopVoice(v);
    voice_ = -1;
    oneShots_.clear();
}

}  // namespace engine
