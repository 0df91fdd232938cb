#include "wordblocks/ObjectPool.h"

#include "engine/Log.h"

ObjectPool::ObjectPool(engine::Engine& engine, engine::TemplateRef objectTemplate, int initialSize,
                       engine::GameObject* parent)
    : engine_(&engine), objectTemplate_(std::move(objectTemplate)) {
    if (parent) parent_ = parent->ref();
    if (!objectTemplate_) {
        engine::log::Error("[ObjectPool] No template to make copies of");
        return;
    }
    for (int i = 0; i < initialSize; ++i)
        if (auto* go = CreateObject()) go->SetActive(false);
}

engine::GameObject* ObjectPool::GetObject() {
    for (const auto& r : instantiatedObjects_)
        if (auto* go = r.get(); go && !go->activeSelf()) return go;
    return CreateObject();
}

void ObjectPool::ReturnAllObjectsToPool() {
    for (const auto& r : instantiatedObjects_)
        if (auto* go = r.get()) go->SetActive(false);
}

std::vector<engine::GameObject*> ObjectPool::instantiatedObjects() const {
    std::vector<engine::GameObject*> out;
    for (const auto& r : instantiatedObjects_)
        if (auto* go = r.get()) out.push_back(go);
    return out;
}

engine::GameObject* ObjectPool::CreateObject() {
    if (!engine_ || !objectTemplate_) return nullptr;
    engine::GameObject* go = engine_->Instantiate(objectTemplate_);
    if (!go) return nullptr;
    go->transform().SetParent(parent_.get(), true);
    instantiatedObjects_.push_back(go->ref());
    return go;
}
