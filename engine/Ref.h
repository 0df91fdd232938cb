#pragma once
#include <memory>

namespace engine {

/// A reference to a scene object or component that may be destroyed while the reference is held.
/// get() gives nullptr once the target is gone, like a destroyed object comparing equal to null.
/// Raw pointers returned by the engine stay valid until the end of the current frame; keep a Ref
/// for anything held longer.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& p) : ptr_(p) {}
    template <class U>
    Ref(const Ref<U>& other) : ptr_(other.weak()) {}

    T* get() const {
        auto p = ptr_.lock();
        return p && IsAlive(*p) ? p.get() : nullptr;
    }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { ptr_.reset(); }
    const std::weak_ptr<T>& weak() const { return ptr_; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    template <class U>
    static bool IsAlive(const U& u) { return !u.isDestroyed(); }
    std::weak_ptr<T> ptr_;
};

}  // namespace engine
