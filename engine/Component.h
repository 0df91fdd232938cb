#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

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
    /// A dense number of the object's concrete class (-1 when unknown), for the component lookups.
    int classId() const { return classId_; }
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
    int classId_ = -1;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
};

namespace detail {
/// Gives out the next class number; main thread only, like every component lookup.
int NextComponentClassId();
/// The class number of a concrete component class, given out on first use.
template <class T>
int ComponentClassId() {
    static const int id = NextComponentClassId();
    return id;
}
/// For one target type: whether each concrete class (by class number) converts to it; -1 not asked yet.
template <class T>
std::vector<signed char>& CastTable() {
    static std::vector<signed char> table;
    return table;
}
}  // namespace detail

/// ask(c), an answer that depends only on c's concrete class (a small enum or a bool), kept in
/// `table` by class number so each class is asked once. Classes without a number are asked each time.
template <class Answer, class Ask>
Answer PerClassAnswer(Component* c, std::vector<signed char>& table, Ask&& ask) {
    const int id = c->classId();
    if (id < 0) return ask(c);
    if (static_cast<size_t>(id) >= table.size()) table.resize(static_cast<size_t>(id) + 1, -1);
    signed char& known = table[static_cast<size_t>(id)];
    if (known < 0) known = static_cast<signed char>(ask(c));
    return static_cast<Answer>(known);
}

/// c as a T, or nullptr: the answer of dynamic_cast, asked once per concrete class and target type and
/// then read from a table, since the lookups run many times a frame.
template <class T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Component>) {
        return c;
    } else if constexpr (requires(Component * p) { static_cast<T*>(p); }) {
        const bool is = PerClassAnswer<bool>(c, detail::CastTable<std::remove_cv_t<T>>(),
                                             [](Component* x) { return dynamic_cast<T*>(x) != nullptr; });
        return is ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);  // a virtual base or an interface: no fixed offset to rely on
    }
}

}  // namespace engine
