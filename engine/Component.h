#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Ref.h"

namespace engine {

class Engine;
class GameObject;
class Transform;
struct TypeInfo;
struct TemplateRef;
struct Vector3;

/// Base of every behaviour attached to a scene object.
///
/// Lifecycle, driven by the engine:
/// - Awake: when the component's scene loads (after the whole scene is built, before any Start of
///   that load), or at once when it is added or instantiated at run time.
/// - Start: once, in the first frame in which the component is active and enabled, before its first
///   Update. Within one frame, Start steps run by execution order of their types, then by creation.
/// - Update, then LateUpdate: every frame while active and enabled, in execution order.
/// - OnDestroy: when the object or the component is destroyed, including by a scene load.
class Component : public std::enable_shared_from_this<Component> {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const;
    Engine& engine() const;
    /// The registered type name ("Game_Controller"), or "" for unregistered types.
    const std::string& typeName() const;
    const TypeInfo* typeInfo() const { return type_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool e) { enabled_ = e; }
    /// Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }

    /// Runs fn after `seconds` of frame time, after the Update steps of that frame. Cancelled when this
    /// component or its object is destroyed, or while the object is inactive (the wait then resumes).
    void Invoke(float seconds, std::function<void()> fn);
    /// Runs fn at the end of this frame, after rendering and before destruction and scene loads.
    void InvokeAtEndOfFrame(std::function<void()> fn);
    /// Cancels every pending continuation of this component.
    void CancelInvokes();

    template <class T>
    T* GetComponent() const;

    Ref<Component> ref() { return Ref<Component>(shared_from_this()); }
    template <class T>
    Ref<T> refAs() {
        return Ref<T>(std::static_pointer_cast<T>(shared_from_this()));
    }

protected:
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}

    // Shorthands used throughout the game code.
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* Instantiate(const TemplateRef& tmpl, const Vector3& position, const Vector3& eulerAngles,
                            GameObject* parent = nullptr) const;
    GameObject* Instantiate(const TemplateRef& tmpl, GameObject* parent = nullptr) const;
    void Destroy(GameObject* go, float delaySeconds = 0) const;

private:
    friend class Engine;
    friend class GameObject;
    friend class SceneBuilder;
    GameObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    unsigned long long seq_ = 0;  // creation order, ties execution order
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
};

}  // namespace engine
