#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Backend.h"

namespace engine::web {

/// The folder the browser keeps between visits (IndexedDB behind it); settings and save files go here.
inline constexpr const char* kPersistentDir = "/persistent";
/// Where the packaged data folder is mounted.
inline constexpr const char* kDataDir = "/data";

/// How the web backend starts.
struct WebOptions {
    /// Frames step a fixed 1/60 s and the wall clock follows them, as in headless desktop runs, so a
    /// replay gives the same frames on every machine.
    bool fixedStep = false;
};

/// The browser platform, written on the page's own interfaces: a Canvas 2D context for drawing (at
/// the device pixel ratio), text in a Noto Sans CJK TC subset with emoji from pre-rendered pictures,
/// pointer events for mouse and touch, Escape and the history's back step as the back key, Web Audio,
/// the persistent folder copied out to IndexedDB, links through window.open. The fonts, the pictures
/// and the player's files are ready before main() runs.
class WebBackend : public Backend {
  public:
    /// Takes the page's canvas and starts audio; nullptr and error when there is no canvas to draw on.
    static std::unique_ptr<WebBackend> Create(const WebOptions& options, std::string& error);
    ~WebBackend() override;

    void PollEvents(Input& input) override;
    int screenWidth() const override;
    int screenHeight() const override;
    float pixelRatio() const override;
    /// navigator.vibrate where the browser has it (Chromium on Android); the others have none.
    void Vibrate(int milliseconds) override;
    /// The page's prefers-reduced-motion media query, read at each call (the player may change it).
    bool PrefersReducedMotion() const override;
    /// Draws the passes in order; screenshots requested before are taken from this frame.
    void Present(const DrawList& list) override;
    Vector2 MeasureText(std::string_view text, float fontPixels) override;
    unsigned long long measureVersion() const override;

    int PlayVoice(const AudioClip& clip, bool loop, float volume) override;
    void StopVoice(int voice) override;
    void SetVoiceVolume(int voice, float volume) override;
    bool IsVoicePlaying(int voice) override;

    /// http and https only, in a new browsing context without a handle back to the game.
    void OpenURL(std::string_view url) override;
    bool ShareText(std::string_view text) override;
    std::optional<std::string> AskText(std::string_view prompt) override;
    /// A page is never asked to quit; the game's own quit ends the loop (see ShowClosedScreen).
    bool quitRequested() const override { return false; }
    double WallClockMs() override;
    /// Writes the persistent folder out to IndexedDB, merged with what other tabs stored (see
    /// SetStoredMergeHandler); a write asked for during one runs after it.
    void PersistentDataChanged() override;
    /// Atlases are fetched (as WebP) and decoded by the page when first drawn, outside the wasm memory.
    bool LoadsPictures() const override;
    /// The page keeps a layer of buttons over the canvas, one per control, for screen readers.
    bool ShowsControls() const override { return true; }
    void ShowControls(const std::vector<AccessibleControl>& controls) override;
    void Announce(std::string_view text) override;
    void SetTextLanguage(std::string_view tag) override;
    /// Sounds are fetched by the page after the first frame and decoded by Web Audio.
    bool LoadsSounds() const override { return true; }

    /// Keeps a copy of the next presented frame as wpTest.screenshots[name] (a PNG data address).
    void RequestScreenshot(const std::string& name);

    /// Pictures uploaded to the page and tinted copies made, for diagnostics and tests.
    struct CacheStats {
        size_t textures = 0;
        size_t tinted = 0;
        long long tintedMade = 0;
        /// Frames that drew nothing, as they showed what the canvas already held.
        long long presentsSkipped = 0;
        /// Frames that drew only the region where they differed from the canvas.
        long long regionFrames = 0;
        /// Text blocks the page holds (wrapped and measured once), and how many were ever sent.
        size_t textBlocks = 0;
        long long textBlocksMade = 0;
    };
    CacheStats cacheStats() const;

  private:
    WebBackend();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Calls frame() at display refreshes until it returns a negative number. frame() returns the seconds
/// until the next frame is due: 0 for the next refresh, more to sleep that long, infinity to sleep
/// until the next event (a touch, a key, a resize, a picture that arrived). Returns at once: the
/// browser calls back, so main() may return while the game goes on.
void RunMainLoop(std::function<double()> frame);
/// Stops sounds, copies the persistent folder out and replaces the game with a plain "closed" screen:
/// the nearest a page comes to quitting an app.
void ShowClosedScreen();
/// A parameter of the page address ("?replay=…"), "" when absent.
std::string PageParameter(std::string_view name);
/// The page address's query names the parameter, with a value or without ("?level=").
bool PageHasParameter(std::string_view name);
/// A parameter of the address's fragment ("#transfer=..."), "" when absent. A fragment never reaches
/// a server, so a transfer link keeps the player's progress off the host's logs.
std::string PageFragmentParameter(std::string_view name);
/// Takes the fragment off the address without a reload, so a reload does not read it again.
void ForgetPageFragment();
/// The packaged file a page address names as its replay: a plain name ("quiz_level") is
/// <data>/replays/<name>.replay; a relative ".replay" path stays inside the data folder. Anything
/// else (absolute, "..", a scheme) is "" with an error: the address never reaches other files.
std::string PackagedReplayPath(std::string_view value, std::string& error);
/// Sets wpTest[name] on the page (replayFinished, for example).
void PublishFlag(std::string_view name, bool value);
/// Answers the page's test hook: wpTest.query(what, arg) returns the JSON text the handler gives, or
/// null for "".
void SetQueryHandler(std::function<std::string(std::string_view what, std::string_view arg)> handler);
/// What a merge of the stored progress found.
enum class StoredMerge { Failed = -1, Same = 0, Changed = 1 };
/// `merge` is called by the page between frames while it holds the storage lock, with a folder holding
/// a copy of what the browser's storage holds now: it merges that copy into the persistent folder and
/// says whether the folder now differs from it (so it is written out) or not. `written` is called once
/// the folder has reached the storage.
void SetStoredMergeHandler(std::function<StoredMerge(const std::string& storedDir)> merge,
                           std::function<void()> written);

}  // namespace engine::web
