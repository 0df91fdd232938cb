#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"

/// The category page's totals (solved and all levels over every category) and its two camera moves.
class CategoryControlOther : public engine::Component {
  public:
    /// "Main Camera", found at the first frame.
    engine::Ref<engine::GameObject> cameraObj;
    /// Solved levels over all categories, recounted at every first frame; the list's lock test reads it.
    static inline int totalSolvedWords = 0;
    int totalWords = 0;

    /// Counts the totals over the children of "DATABASES" and fills the top box.
    void CountTotals();
    /// A release over "GoCategorySelection" or "GoToMenu" moves the camera, without a reload.
    void NavigationTaps();

  protected:
    /// Runs before the list's first frame (its type's execution order), so the lock test sees this load's
    /// count.
    void Start() override { CountTotals(); }
    void Update() override { NavigationTaps(); }
};
