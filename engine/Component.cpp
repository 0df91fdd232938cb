#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"

namespace engine {

int detail::NextComponentClassId() {
    static int next = 0;
    return next++;
}

Transform& Component::transform() const { return owner_->transform(); }
Engine& Component::engine() const { return owner_->engine(); }

const std::string& Component::typeName() const {
    static const std::string kNone;
    return type_ ? type_->name : kNone;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

void Component::Invoke(float seconds, std::function<void()> fn) {
    engine().AddPendingContinuation(this, engine().time().time() + (seconds > 0 ? seconds : 0), false,
                                    std::move(fn));
}

void Component::InvokeAtEndOfFrame(std::function<void()> fn) {
    engine().AddPendingContinuation(this, 0, true, std::move(fn));
}

void Component::CancelInvokes() { engine().CancelContinuations(this); }

GameObject* Component::Find(std::string_view nameOrPath) const { return engine().Find(nameOrPath); }

GameObject* Component::Instantiate(const TemplateRef& tmpl, const Vector3& position, const Vector3& eulerAngles,
                                   GameObject* parent) const {
    return engine().Instantiate(tmpl, position, eulerAngles, parent);
}

GameObject* Component::Instantiate(const TemplateRef& tmpl, GameObject* parent) const {
    return engine().Instantiate(tmpl, parent);
}

void Component::Destroy(GameObject* go, float delaySeconds) const { engine().Destroy(go, delaySeconds); }

}  // namespace engine
