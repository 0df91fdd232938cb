#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Calendar.h"
#include "engine/Math.h"
#include "engine/Texture.h"

namespace engine {

class Input;

/// How a text is placed in its box.
enum class TextAlign { Left, Center, Right };

/// The path of the scene object that made a draw item, shared with the path the object keeps, so that
/// a frame does not build a string per item.
class ObjectPath {
  public:
    ObjectPath() = default;
    ObjectPath(std::shared_ptr<const std::string> path) : path_(std::move(path)) {}
    const std::string& str() const { return path_ ? *path_ : Empty(); }
    operator const std::string&() const { return str(); }
    friend bool operator==(const ObjectPath& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const ObjectPath& a, const ObjectPath& b) {
        return a.path_ == b.path_ || a.str() == b.str();
    }
    friend std::ostream& operator<<(std::ostream& out, const ObjectPath& p) { return out << p.str(); }

  private:
    static const std::string& Empty() {
        static const std::string kEmpty;
        return kEmpty;
    }
    std::shared_ptr<const std::string> path_;
};

/// One thing to draw, in screen pixels with the origin at the top-left, already sorted.
struct DrawItem {
    enum class Kind { Quad, Text };
    Kind kind = Kind::Quad;
    /// Path of the scene object that made it; tests find what is on screen by it.
    ObjectPath objectPath;
    /// Centre, size and clockwise rotation in degrees.
    Vector2 center;
    Vector2 size;
    float rotation = 0;
    Color color;
    // Quad: a texture rectangle (or a plain colour without texture), with rounded corners in pixels.
    std::shared_ptr<const Texture2D> texture;
    Rect sourceRect;
    float cornerRadius = 0;
    // Text: the string, its pixel size, placement in the box and wrapping at the box width.
    std::string text;
    float fontPixels = 0;
    TextAlign align = TextAlign::Center;
    bool wrap = false;
    // Clipping rectangle (masks), in screen pixels with a top-left origin.
    bool clipped = false;
    Rect clip;
    /// The texture's version when the list was made: a texture changed in place is a new picture.
    uint64_t textureVersion = 0;
    /// Draws the same pixels as `other` (the object path does not count).
    bool SameDrawing(const DrawItem& other) const;
};

/// Everything drawn by one camera, or by an overlay canvas.
struct DrawPass {
    bool clear = true;
    Color clearColor{0, 0, 0, 1};
    Rect viewport;  ///< pixels, top-left origin
    std::vector<DrawItem> items;
    bool SameDrawing(const DrawPass& other) const;
};

/// What one frame draws, as plain data.
struct DrawList {
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<DrawPass> passes;
    /// Draws the same picture as the list of the frame before, so a backend that keeps its picture
    /// may leave the screen as it is (unless it must draw anyway: exposed, resized, a screenshot).
    bool sameAsLast = false;
    /// All items of all passes, in drawing order.
    std::vector<const DrawItem*> AllItems() const;
    /// The first item made by the object at path, or nullptr.
    const DrawItem* FindByPath(std::string_view path) const;
    /// Same size and passes drawing the same pixels (sameAsLast itself does not count).
    bool SameDrawing(const DrawList& other) const;
};

/// A control of the current page as a platform's accessibility layer shows it (the browser's page
/// elements over the canvas): its name, its rectangle in screen pixels (top-left origin), and what it
/// is: a button, a button that takes no press now (a locked item), or a text read in its place.
struct AccessibleControl {
    enum class Role { Button, DisabledButton, Text };
    std::string name;
    Rect rect;
    Role role = Role::Button;
    friend bool operator==(const AccessibleControl&, const AccessibleControl&) = default;
};

/// The seam between the engine and a platform. A backend has a platform half (events, window size,
/// URLs, quitting), a renderer half (draw lists, text measurement) and an audio half (voices).
/// Nothing above this seam sees a type of the library behind it.
class Backend {
public:
    virtual ~Backend() = default;

    /// Feeds the events that arrived since the last frame into input.
    virtual void PollEvents(Input& input) = 0;
    /// The drawable size in pixels.
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    /// Drawable pixels per CSS pixel (the browser's device pixel ratio); 1 where pixels are points.
    virtual float pixelRatio() const { return 1; }
    /// Draws a frame.
    virtual void Present(const DrawList& list) = 0;
    /// Width and height in pixels of a text at a pixel size, without wrapping.
    virtual Vector2 MeasureText(std::string_view text, float fontPixels) = 0;
    /// Changes whenever texts may measure differently than before (a font that arrived late), so
    /// what keeps a measurement measures again.
    virtual unsigned long long measureVersion() const { return 0; }

    /// Starts a sound and returns its voice, or -1 when it cannot play.
    virtual int PlayVoice(const AudioClip& clip, bool loop, float volume) = 0;
    virtual void StopVoice(int voice) = 0;
    virtual void SetVoiceVolume(int voice, float volume) = 0;
    virtual bool IsVoicePlaying(int voice) = 0;

    /// A short pulse of the device's vibrator, where it has one (a phone's browser); nothing elsewhere.
    virtual void Vibrate(int milliseconds) { (void)milliseconds; }
    /// The platform asks for less motion (the browser's prefers-reduced-motion); no such setting elsewhere.
    virtual bool PrefersReducedMotion() const { return false; }
    /// Opens a web address in the user's browser.
    virtual void OpenURL(std::string_view url) = 0;
    /// The user or the platform asked the app to close.
    virtual bool quitRequested() const = 0;
    /// Wall-clock milliseconds, monotonic.
    virtual double WallClockMs() = 0;
    /// Today's local calendar day (engine/Calendar.h day numbers); by default the system clock's.
    virtual int LocalDay() { return calendar::SystemLocalDay(); }
    /// Passes a text on: to the system's share sheet where there is one, to the clipboard otherwise.
    /// False when the platform has neither.
    virtual bool ShareText(std::string_view text) {
        (void)text;
        return false;
    }
    /// A line of text from the player (a transfer code typed or pasted); nullopt when there is none.
    virtual std::optional<std::string> AskText(std::string_view prompt) {
        (void)prompt;
        return std::nullopt;
    }
    /// Files of the persistent data folder changed (settings committed, a save file written). Called
    /// at the end of the frame that changed them, at most once a frame; a backend whose folder is a
    /// copy of other storage (the browser's) copies it out.
    virtual void PersistentDataChanged() {}
    /// The backend loads and decodes pictures of the data folder itself, by path, so a picture whose
    /// size an atlas gives need not be a file of the data folder (the browser's, which fetches atlases
    /// when they are first drawn and decodes them outside the program's memory).
    virtual bool LoadsPictures() const { return false; }
    /// The backend keeps an accessibility layer of the page's controls (ShowControls is then called
    /// whenever they change, in reading order); activating entry i feeds Input::ControlActivated(i).
    virtual bool ShowsControls() const { return false; }
    virtual void ShowControls(const std::vector<AccessibleControl>& /*controls*/) {}
    /// Says a text through the platform's screen reader when it is idle (a polite live region), for
    /// what a player would otherwise only see. At most once a frame, with the frame's texts joined.
    virtual void Announce(std::string_view text) { (void)text; }
    /// The language of the texts the game shows now, as a BCP 47 tag ("zh-Hant", "es"), so that a
    /// screen reader reads them with a voice of that language.
    virtual void SetTextLanguage(std::string_view tag) { (void)tag; }
    /// The backend fetches the sound files of the data folder itself, by path, so a sound need not be
    /// a file of the data folder (the browser's, which fetches them after the first frame).
    virtual bool LoadsSounds() const { return false; }
};

}  // namespace engine
