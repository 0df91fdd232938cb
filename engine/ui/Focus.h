#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine::ui {

/// A place a tap lands on: an object with a collider, or a button of a canvas, with its rectangle in
/// screen pixels (bottom-left origin).
struct Control {
    GameObject* object = nullptr;
    Rect screen;
};

/// Every active collider and interactable button that a tap at the centre of its rectangle reaches,
/// through the same ray casts that taps are resolved with (the 2D ray cast at the main camera's world
/// point; the canvases' hit test). Those whose centre is off screen, or covered by something else,
/// are left out: they take no tap as the screen stands.
std::vector<Control> Controls(Engine& engine);

/// Controls, and the buttons of a scroll view in sight (its viewport's centre takes taps) that lie
/// scrolled out of its viewport, with the rectangle where they lie: the keyboard's focus and the screen
/// reader's layer reach those too, and scroll them in when they are wanted.
std::vector<Control> ReachableControls(Engine& engine);

/// Scrolls the scroll view that `object` lies in so that it comes into view; false when it is in
/// no scroll view or in view already.
bool ScrollIntoView(GameObject& object);

/// The controls in reading order: rows from the top of the screen down, each row left to right. A
/// control joins a row when it reaches above the centre of the row's first control.
std::vector<Control> ReadingOrder(std::vector<Control> controls);

/// The control that `object` is on the screen as it stands, or nothing.
std::optional<Control> ControlOf(Engine& engine, const GameObject& object);

/// What a screen reader reads for an object, set by the game: a name with the object's state ("level
/// 3, solved"). An object with a label that takes no tap (a locked item, a counter) is listed too,
/// where it is drawn: as a button that takes no press when `disabled`, else as a text.
class AccessibleLabel : public Component {
  public:
    std::string text;
    bool disabled = false;
    /// Read as a text even where it takes taps: a backdrop that only keeps taps off the page below.
    bool readAsText = false;
};

/// Sets the label of an object, adding the component when it has none.
void SetAccessibleLabel(GameObject& object, std::string text, bool disabled = false, bool readAsText = false);

/// The name of a control for a screen reader: its label's text, else the texts drawn by the object
/// and its children (not by shadows, objects named "…Shadow"; a text repeated at once counted once),
/// else the object's name.
std::string AccessibleName(const GameObject& object);

/// The screen rectangle (bottom-left origin) of what an object and its children drew in `list`,
/// within their clips and the screen; nothing when it drew nothing there.
std::optional<Rect> DrawnRect(const DrawList& list, const GameObject& object);

/// Keyboard play: Tab and Shift+Tab move a focus over the controls in reading order, Enter and Space
/// press the focused one, and the focus is drawn as a ring over everything. A press is a tap through
/// the pointer's own path: down at the control's centre in one frame, up in the next.
class FocusSystem : public EngineSystem {
  public:
    /// Runs before the UI's event step, so that a press it makes reaches buttons in the same frame.
    void OnInput(Engine& engine) override;
    /// Adds the ring's pass (the ring's own system calls it, after the UI's passes).
    void DrawRing(Engine& engine, DrawList& list);

    /// Taps `object` through the pointer path, after any press already asked for.
    void Press(GameObject& object);
    /// A press is waiting or under way.
    bool busy() const { return pressing_ || !queue_.empty(); }
    /// The focused object, or nullptr.
    GameObject* focused() const { return focus_.get(); }
    /// Moves the focus to an object (nullptr hides the ring).
    void SetFocus(GameObject* object);

    /// Hands the controls and the labelled objects drawn in `list`, in reading order, with their names,
    /// to a backend that shows them (only when they changed since the last time); runs after the
    /// canvases added their passes.
    void PublishControls(Engine& engine, const DrawList& list);
    /// Names a control when it gives a name (a game's own, say "slot 2: E"); else AccessibleName.
    std::function<std::optional<std::string>(const GameObject&)> namer;

    /// Ring widths in CSS pixels: a dark band outside a light one, seen on light and dark colours.
    float ringWidth = 3;

  private:
    void MoveFocus(Engine& engine, bool backwards);
    Ref<GameObject> focus_;
    std::deque<Ref<GameObject>> queue_;
    bool scrolledForFront_ = false;  // the press at the queue's front scrolled its control in
    bool pressing_ = false;
    std::vector<AccessibleControl> published_;
    std::vector<Ref<GameObject>> publishedObjects_;
    Vector2 pressPoint_;
};

/// Adds the focus system when it is not there yet; it must come before the UI system.
void InstallFocus(Engine& engine);
/// Adds the system that draws the ring; it must come after the UI system, to draw over its canvases.
void InstallFocusRing(Engine& engine);

}  // namespace engine::ui
