#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/Backend.h"

namespace engine {

/// A backend without window or sound: a virtual wall clock, recorded draw lists and sounds, scripted
/// events. Tests and scripted runs use it.
class HeadlessBackend : public Backend {
public:
    HeadlessBackend(int width = 1080, int height = 1920) : width_(width), height_(height) {}

    void PollEvents(Input&) override {}
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    void SetScreenSize(int w, int h) {
        width_ = w;
        height_ = h;
    }
    void Present(const DrawList& list) override { ++framesPresented; (void)list; }
    /// Approximates a text box: CJK and emoji one em wide, others half an em.
    Vector2 MeasureText(std::string_view text, float fontPixels) override;

    int PlayVoice(const AudioClip& clip, bool loop, float volume) override;
    void StopVoice(int voice) override;
    void SetVoiceVolume(int voice, float volume) override;
    bool IsVoicePlaying(int voice) override;

    void OpenURL(std::string_view url) override { openedUrls.emplace_back(url); }
    void Vibrate(int milliseconds) override { vibrations.push_back(milliseconds); }
    bool PrefersReducedMotion() const override { return reducedMotion; }
    bool quitRequested() const override { return quit; }
    double WallClockMs() override { return wallClockMs; }
    int LocalDay() override { return localDay; }
    void PersistentDataChanged() override { ++persistentDataChanges; }
    bool ShareText(std::string_view text) override {
        sharedTexts.emplace_back(text);
        return true;
    }
    /// The next scripted answer, or nullopt when none is left (a cancelled question).
    std::optional<std::string> AskText(std::string_view prompt) override {
        askedTexts.emplace_back(prompt);
        if (textAnswers.empty()) return std::nullopt;
        std::string answer = textAnswers.front();
        textAnswers.erase(textAnswers.begin());
        return answer;
    }
    bool ShowsControls() const override { return showsControls; }
    void ShowControls(const std::vector<AccessibleControl>& list) override {
        controls = list;
        ++controlsShown;
    }
    void Announce(std::string_view text) override { announcements.emplace_back(text); }
    void SetTextLanguage(std::string_view tag) override { textLanguage = tag; }
    bool LoadsPictures() const override { return loadsPictures; }
    bool LoadsSounds() const override { return loadsPictures; }
    /// Plays a backend that fetches and decodes atlases and sounds itself (the browser's).
    bool loadsPictures = false;

    struct Voice {
        std::string clip;
        bool loop;
        float volume;
        bool playing;
    };
    /// Every sound started, by voice number.
    std::vector<Voice> voices;
    std::vector<std::string> openedUrls;
    /// The pulses asked for, in milliseconds.
    std::vector<int> vibrations;
    /// Keeps an accessibility layer as the browser's does: the controls it was last given.
    bool showsControls = false;
    std::vector<AccessibleControl> controls;
    int controlsShown = 0;
    /// What the screen reader was told, one entry per frame that told it something.
    std::vector<std::string> announcements;
    std::string textLanguage;
    /// What PrefersReducedMotion says (a platform's reduced-motion preference).
    bool reducedMotion = false;
    /// Texts shared, questions asked, and the answers the player will give, in order.
    std::vector<std::string> sharedTexts;
    std::vector<std::string> askedTexts;
    std::vector<std::string> textAnswers;
    double wallClockMs = 0;
    /// A fixed day (2026-01-01), so runs that do not set one are the same every day.
    int localDay = 20454;
    bool quit = false;
    int framesPresented = 0;
    /// Times the engine said that the persistent data folder changed.
    int persistentDataChanges = 0;

  private:
    int width_, height_;
};

}  // namespace engine
