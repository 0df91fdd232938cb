#pragma once
#include <string>

#include "engine/ClassValues.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Ref.h"

/// Base of a component type with one shared instance, reachable from everywhere through Instance().
template <class T>
class SingletonComponent : public engine::Component {
  public:
    /// The live instance, or nullptr (with a warning line) when there is none.
    static T* Instance() {
        T* t = slot().get();
        if (!t)
            engine::log::Warning("[SingletonComponent] Returning null instance for component of type " +
                                 TypeName() + ".");
        return t;
    }
    /// The live instance or nullptr, without a warning (for code that copes with both).
    static T* InstanceOrNull() { return slot().get(); }

  protected:
    /// Takes the slot unless a live instance from another object already holds it. Run on wake.
    void SetInstance() {
        T* first = gameObject() ? gameObject()->template GetComponent<T>() : nullptr;
        T* current = slot().get();
        if (current && current != first) {
            engine::log::Warning("[SingletonComponent] Instance already set for type " + TypeName());
            return;
        }
        if (first) slot() = first->template refAs<T>();
    }
    void Awake() override { SetInstance(); }

  private:
    static engine::Ref<T>& slot() {
        static engine::Ref<T> instance;
        // Each type's slot joins the resets the first time it is used.
        static const bool added = (engine::class_values::Add([] { slot().reset(); }), true);
        (void)added;
        return instance;
    }
    static std::string TypeName() { return T::kTypeName; }
};
