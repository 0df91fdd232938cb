#pragma once
#include <vector>

#include "engine/Engine.h"
#include "engine/Ref.h"

/// A growing pool of copies of one template; a copy is free while it is inactive. The pool never
/// activates what it hands out, so until the caller does, the same copy comes back again.
class ObjectPool {
  public:
    ObjectPool() = default;
    /// Makes initialSize inactive copies under parent.
    ObjectPool(engine::Engine& engine, engine::TemplateRef objectTemplate, int initialSize,
               engine::GameObject* parent);
    /// The first inactive copy in creation order, else a new one; nullptr without a template.
    engine::GameObject* GetObject();
    /// Makes every copy inactive; copies are never destroyed.
    void ReturnAllObjectsToPool();
    /// Every copy made so far that still exists.
    std::vector<engine::GameObject*> instantiatedObjects() const;

  private:
    engine::GameObject* CreateObject();
    engine::Engine* engine_ = nullptr;
    engine::TemplateRef objectTemplate_;
    engine::Ref<engine::GameObject> parent_;
    std::vector<engine::Ref<engine::GameObject>> instantiatedObjects_;
};
