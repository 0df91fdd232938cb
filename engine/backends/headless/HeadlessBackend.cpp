#include "engine/backends/headless/HeadlessBackend.h"

#include <algorithm>

#include "engine/Utf8.h"

namespace engine {

Vector2 HeadlessBackend::MeasureText(std::string_view text, float px) {
    float lineWidth = 0, widest = 0;
    int lines = 1;
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = utf8::Next(text, i);
        if (cp == U'\n') {
            widest = std::max(widest, lineWidth);
            lineWidth = 0;
            ++lines;
        } else {
            lineWidth += cp >= 0x800 ? px : px * 0.55f;
        }
    }
    return {std::max(widest, lineWidth), static_cast<float>(lines) * px * 1.2f};
}

int HeadlessBackend::PlayVoice(const AudioClip& clip, bool loop, float volume) {
    voices.push_back({clip.name, loop, volume, true});
    return static_cast<int>(voices.size()) - 1;
}

void HeadlessBackend::StopVoice(int v) {
    if (v >= 0 && v < static_cast<int>(voices.size())) voices[static_cast<size_t>(v)].playing = false;
}

void HeadlessBackend::SetVoiceVolume(int v, float volume) {
    if (v >= 0 && v < static_cast<int>(voices.size())) voices[static_cast<size_t>(v)].volume = volume;
}

bool HeadlessBackend::IsVoicePlaying(int v) {
    // One-shots end as soon as they start here; loops play until stopped.
    if (v < 0 || v >= static_cast<int>(voices.size())) return false;
    return voices[static_cast<size_t>(v)].playing && voices[static_cast<size_t>(v)].loop;
}

}  // namespace engine
