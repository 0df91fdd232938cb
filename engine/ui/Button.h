#pragma once
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/TypeRegistry.h"

namespace engine::ui {

/// A pressable element. A press that starts on it and is released over it runs onClick; a press that
/// turns into a scroll-view drag does not.
class Button : public Component {
  public:
    /// Scene bindings and code listeners, run in that order.
    Event onClick;
    bool interactable = true;
    /// Multiplies the colours of the button's graphics while it is held.
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};

    /// Runs onClick as a press would (nothing when not interactable or not active).
    void Click();
    /// Held down by the pointer right now.
    bool isPressed() const { return pressed_; }

  private:
    friend class UiSystem;
    bool pressed_ = false;
};

}  // namespace engine::ui
