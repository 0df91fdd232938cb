#pragma once
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Texture.h"

namespace engine {

/// Plays its clip (music, looping) and one-shot clips that overlap. Voices stop when it is destroyed.
class AudioSource : public Component {
public:
    std::optional<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
    float volume = 1;

    void Play();
    void Stop();
    bool isPlaying() const;
    /// Plays a clip once over whatever is playing.
    void PlayOneShot(const AudioClip& c, float volumeScale = 1);
    void SetMute(bool m);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int voice_ = -1;
    std::vector<int> oneShots_;
};

}  // namespace engine
