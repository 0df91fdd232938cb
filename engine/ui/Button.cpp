#include "engine/ui/Button.h"

namespace engine::ui {

void Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return;
    onClick.Invoke();
}

}  // namespace engine::ui
