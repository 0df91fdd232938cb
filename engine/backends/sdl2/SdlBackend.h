#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Backend.h"

namespace engine::sdl2 {

/// How the SDL backend starts.
struct SdlOptions {
    /// Window (or headless frame) size in pixels; the game wants a portrait 0.625 aspect.
    int width = 720;
    int height = 1152;
    /// No window: the software renderer draws into a surface (screenshots, tests, machines without a
    /// display). Set SDL_VIDEODRIVER=dummy and SDL_AUDIODRIVER=dummy for a fully silent run.
    bool headless = false;
    /// A window opens at the largest size of the width:height shape that fits the usable area of its
    /// display (the frame included), instead of width x height. Ignored headless.
    bool fitDisplay = false;
    bool audio = true;
    std::string title = "Drama Quiz";
};

/// The desktop platform on SDL2: window and renderer, sprites, text in Noto Sans CJK TC with colour
/// emoji from Noto Color Emoji, audio through SDL2_mixer, mouse, touch and the back key, web
/// addresses through xdg-open, PNG screenshots. SDL types stay inside this folder.
class SdlBackend : public Backend {
  public:
    /// Starts SDL and opens the window (or the headless surface); nullptr and error when it cannot.
    /// The hardware renderer is tried first, the software renderer is the fallback.
    static std::unique_ptr<SdlBackend> Create(const SdlOptions& options, std::string& error);
    /// The largest window of the shape width:height whose client area plus a frame of frameWidth and
    /// frameHeight fits usableWidth x usableHeight; the shape itself when nothing fits that small.
    static std::pair<int, int> FitWindow(int width, int height, int usableWidth, int usableHeight,
                                         int frameWidth, int frameHeight);
    ~SdlBackend() override;

    void PollEvents(Input& input) override;
    int screenWidth() const override;
    int screenHeight() const override;
    /// Draws the passes in order; a screenshot requested before is written from this frame.
    void Present(const DrawList& list) override;
    Vector2 MeasureText(std::string_view text, float fontPixels) override;

    int PlayVoice(const AudioClip& clip, bool loop, float volume) override;
    void StopVoice(int voice) override;
    void SetVoiceVolume(int voice, float volume) override;
    bool IsVoicePlaying(int voice) override;

    /// http and https only, handed to xdg-open as one argument (no shell).
    void OpenURL(std::string_view url) override;
    bool ShareText(std::string_view text) override;
    std::optional<std::string> AskText(std::string_view prompt) override;
    bool quitRequested() const override;
    double WallClockMs() override;

    /// Writes the next presented frame to a PNG file.
    void RequestScreenshot(const std::string& path);
    /// Whether the screenshots of the last frame that had any were all written.
    bool lastScreenshotWritten() const;
    /// Sleeps out the rest of a display refresh when presenting does not wait for it; after a frame
    /// that presented nothing, up to `idleSeconds` (infinity: no limit) until an event comes, which
    /// stays queued for the next PollEvents.
    void WaitForNextFrame(double idleSeconds = 0);
    /// The software renderer is in use (headless, or no hardware renderer).
    bool softwareRenderer() const;
    /// The renderer's name, for the log.
    std::string rendererName() const;
    /// Where the window is on the desktop and the usable area of its display, in desktop pixels
    /// (top-left origin); empty headless or when SDL cannot tell.
    struct WindowPlace {
        int x = 0, y = 0, width = 0, height = 0;
        int usableX = 0, usableY = 0, usableWidth = 0, usableHeight = 0;
    };
    std::optional<WindowPlace> windowPlace() const;

    /// Texts rendered by the font library (each a string at a size and colour) and text textures
    /// drawn again from the cache, since the start. Another alpha of a rendered text is no new render.
    struct TextCacheStats {
        long long made = 0;
        long long reused = 0;
        size_t entries = 0;
    };
    TextCacheStats textCacheStats() const;
    void ClearTextCache();

    /// Frames drawn and frames left as they were (their list was the same as the last one).
    struct PresentStats {
        long long drawn = 0;
        long long skipped = 0;
    };
    PresentStats presentStats() const;
    /// Milliseconds of one copy of an opaque screen-sized picture onto the screen without blending
    /// (the floor of a frame that writes every pixel once), the median of `runs` copies. Leaves the
    /// picture on screen to be drawn over by the next frame.
    double FullScreenCopyMs(int runs);

  private:
    SdlBackend();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::sdl2
