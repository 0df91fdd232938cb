#include "engine/Engine.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/Camera.h"
#include "engine/Checks.h"
#include "engine/ClassRoles.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/Rendering.h"
#include "engine/SceneLoader.h"
#include "engine/SettingsStore.h"
#include "engine/TypeRegistry.h"

namespace engine {

const std::string& TemplateRef::name() const {
    static const std::string kNone;
    return def ? def->name : kNone;
}

GameObject* RaycastHit2D::gameObject() const { return collider ? collider->gameObject() : nullptr; }

Engine::Engine(std::unique_ptr<Backend> backend, std::unique_ptr<SettingsStore> settings,
               std::shared_ptr<TypeRegistry> registry, EngineOptions options)
    : backend_(std::move(backend)),
      settings_(settings ? std::move(settings) : SettingsStore::CreateInMemory()),
      registry_(registry ? std::move(registry) : std::make_shared<TypeRegistry>()),
      options_(std::move(options)) {}

Engine::~Engine() {
    // Every object goes, as on quit: OnDestroy runs, then the store is committed.
    auto roots = roots_;
    for (auto& r : roots) DestroyNow(r.get());
    graveyard_.clear();
    if (settings_) CommitPersistentData();
}

void Engine::CommitPersistentData() {
    settings_->Commit();
    const unsigned long long commits = settings_->durableCommits();
    if (commits != durableCommitsSeen_ || persistentDataChanged_) backend_->PersistentDataChanged();
    durableCommitsSeen_ = commits;
    persistentDataChanged_ = false;
}

void Engine::AddSystem(std::unique_ptr<EngineSystem> system) { systems_.push_back(std::move(system)); }

namespace {
// Removes an item from its owner's list; the caller keeps it alive until the frame ends.
template <class T>
std::shared_ptr<T> TakeOut(std::vector<std::shared_ptr<T>>& list, const T* item) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == item) {
            auto kept = std::move(*it);
            list.erase(it);
            return kept;
        }
    return nullptr;
}
}  // namespace

// --- frame ------------------------------------------------------------------------------------------

bool Engine::ByExecutionOrder(const Component* a, const Component* b) {
    const int oa = a->type_ ? a->type_->executionOrder : 0;
    const int ob = b->type_ ? b->type_->executionOrder : 0;
    if (oa != ob) return oa < ob;
    return a->seq_ < b->seq_;
}

void Engine::Step(float dt) {
    if (dt < 0) dt = 0;
    time_.unscaledDeltaTime_ = dt;
    time_.deltaTime_ = dt * time_.timeScale;
    time_.time_ += time_.deltaTime_;
    time_.frameCount_++;
    // This frame serves every request whose time has come.
    std::erase_if(wakeTimes_, [&](double t) { return t <= time_.time_; });
    const unsigned long long structureBefore = structureVersion_, hierarchyBefore = hierarchyVersion_;

    backend_->PollEvents(input_);
    for (auto& s : systems_) s->OnInput(*this);
    RunStarts();
    RunUpdates(false);
    RunContinuations(false);
    RunUpdates(true);
    for (auto& s : systems_) s->BeforeRender(*this);
    BuildDrawList();
    backend_->Present(drawList_);
    if (!announcement_.empty()) {
        backend_->Announce(announcement_);
        announcement_.clear();
    }
    RunContinuations(true);
    RunDestroyQueue();
    if (loadRequested_) {
        loadRequested_ = false;
        const std::string name = pendingScene_;
        DoLoadScene(options_.dataDir + "/scenes/" + name + ".json", name);
    }
    CommitPersistentData();
    PlanNextFrame(input_.anyEventThisFrame() || structureVersion_ != structureBefore ||
                  hierarchyVersion_ != hierarchyBefore);
    input_.EndFrame();
    graveyard_.clear();
    componentGraveyard_.clear();
}

void Engine::Announce(std::string_view text) {
    if (text.empty()) return;
    if (!announcement_.empty()) announcement_ += ' ';
    announcement_ += text;
}

void Engine::WakeAt(double gameTime) {
    // One entry per distinct time: components ask again every frame while they count down.
    if (std::find(wakeTimes_.begin(), wakeTimes_.end(), gameTime) == wakeTimes_.end())
        wakeTimes_.push_back(gameTime);
}

void Engine::PlanNextFrame(bool changed) {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    if (changed || !drawList_.sameAsLast || loadRequested_ || quitRequested_) {
        secondsUntilNextFrame_ = 0;
        return;
    }
    double due = kNever;
    for (double t : wakeTimes_) due = std::min(due, t);
    for (const Continuation& c : continuations_) {
        const Component* owner = c.owner.get();
        // One that waits for its object to be active again waits for a change, which comes with a frame.
        if (!owner || !owner->gameObject()->activeInHierarchy()) continue;
        due = std::min(due, c.endOfFrame ? time_.time_ : c.dueTime);
    }
    for (const PendingDestroy& p : destroyQueue_)
        if (p.target.get()) due = std::min(due, p.dueTime);
    if (due == kNever) {
        secondsUntilNextFrame_ = kNever;
    } else if (due <= time_.time_) {
        secondsUntilNextFrame_ = 0;
    } else {
        // Game time runs timeScale times as fast as the wall clock; stopped, only an event wakes it.
        secondsUntilNextFrame_ = time_.timeScale > 0 ? (due - time_.time_) / time_.timeScale : kNever;
    }
}

const std::vector<Component*>& Engine::Ordered() {
    if (orderedVersion_ == structureVersion_) return ordered_;
    ordered_.clear();
    std::vector<GameObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (g->destroyed_) continue;
        for (auto& c : g->components_)
            if (!c->destroyed_) ordered_.push_back(c.get());
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(it->get());
    }
    std::stable_sort(ordered_.begin(), ordered_.end(), ByExecutionOrder);
    // The kinds the frame asks for every time, sorted out once per structural change.
    renderers_.clear();
    cameras_.clear();
    colliders_.clear();
    for (Component* c : ordered_) {
        const unsigned roles = RolesOf(c);
        if (roles & role::kRenderer) renderers_.push_back(static_cast<Renderer*>(c));
        if (roles & role::kCamera) cameras_.push_back(static_cast<Camera*>(c));
        if (roles & role::kCollider) colliders_.push_back(static_cast<Collider2D*>(c));
    }
    orderedVersion_ = structureVersion_;
    return ordered_;
}

void Engine::RunStarts() {
    // A copy: Start steps may create or destroy objects. It reuses the storage of the last one.
    std::vector<Component*> list = std::move(frameList_);
    const auto& ordered = Ordered();
    list.assign(ordered.begin(), ordered.end());
    for (Component* c : list)
        if (c->awoken_ && !c->started_ && !c->destroyed_ && c->isActiveAndEnabled()) {
            c->started_ = true;
            c->Start();
        }
    frameList_ = std::move(list);
}

void Engine::RunUpdates(bool late) {
    std::vector<Component*> list = std::move(frameList_);
    const auto& ordered = Ordered();
    list.assign(ordered.begin(), ordered.end());
    for (Component* c : list)
        if (c->started_ && !c->destroyed_ && c->isActiveAndEnabled()) {
            if (late)
                c->LateUpdate();
            else
                c->Update();
        }
    frameList_ = std::move(list);
}

void Engine::AddPendingContinuation(Component* owner, double dueTime, bool endOfFrame, std::function<void()> fn) {
    if (!owner || owner->destroyed_) return;
    continuations_.push_back({owner->ref(), owner, dueTime, endOfFrame, std::move(fn)});
}

void Engine::CancelContinuations(Component* owner) {
    std::erase_if(continuations_, [owner](const Continuation& c) { return c.rawOwner == owner; });
}

void Engine::RunContinuations(bool endOfFrame) {
    // Take the due ones out first: a continuation may add or cancel others.
    std::vector<Continuation> due;
    for (auto it = continuations_.begin(); it != continuations_.end();) {
        const bool ready = endOfFrame ? it->endOfFrame : (!it->endOfFrame && it->dueTime <= time_.time_);
        Component* owner = it->owner.get();
        if (!owner) {
            it = continuations_.erase(it);
        } else if (ready && owner->gameObject()->activeInHierarchy()) {
            due.push_back(std::move(*it));
            it = continuations_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& c : due)
        if (c.owner.get()) c.fn();
}

void Engine::RunDestroyQueue() {
    std::vector<Ref<Component>> comps;
    comps.swap(destroyComponents_);
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c) continue;
        GameObject* owner = c->owner_;
        c->destroyed_ = true;
        CancelContinuations(c);
        if (c->awoken_) c->OnDestroy();
        if (auto kept = TakeOut(owner->components_, c)) componentGraveyard_.push_back(std::move(kept));
        MarkStructureChanged();
    }
    std::vector<PendingDestroy> now;
    for (auto it = destroyQueue_.begin(); it != destroyQueue_.end();) {
        if (!it->target.get()) {
            it = destroyQueue_.erase(it);
        } else if (it->dueTime <= time_.time_) {
            now.push_back(*it);
            it = destroyQueue_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : now)
        if (GameObject* g = p.target.get()) DestroyNow(g);
}

// --- objects ------------------------------------------------------------------------------------------

GameObject* Engine::Attach(std::shared_ptr<GameObject> go, GameObject* parent) {
    GameObject* raw = go.get();
    if (parent) {
        go->parent_ = parent;
        parent->children_.push_back(std::move(go));
        // Its descendants' paths are made through its own, so none is kept unless it has one.
        if (raw->path_) PathsChanged();
    } else {
        roots_.push_back(std::move(go));
    }
    MarkStructureChanged();
    return raw;
}

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
    return Attach(std::make_shared<GameObject>(*this, std::move(name)), parent);
}

void Engine::WakeTree(GameObject* root) { WakeTrees({root}); }

void Engine::WakeTrees(const std::vector<GameObject*>& roots) {
    std::vector<Component*> comps;
    std::vector<GameObject*> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->isTemplate_ = false;
        for (auto& c : g->components_) comps.push_back(c.get());
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(it->get());
    }
    MarkStructureChanged();
    std::stable_sort(comps.begin(), comps.end(), ByExecutionOrder);
    for (Component* c : comps)
        if (!c->awoken_ && !c->destroyed_) {
            c->awoken_ = true;
            c->Awake();
        }
}

GameObject* Engine::BuildCopy(const TemplateRef& tmpl, GameObject* parent) {
    if (!tmpl) {
        log::Error("Instantiate: the template is missing");
        return nullptr;
    }
    SceneBuilder builder(*this, *tmpl.def->scene);
    std::string err;
    building_++;
    auto go = builder.BuildTemplate(*tmpl.def, err);
    building_--;
    if (!go) {
        log::Error("Instantiate \"" + tmpl.name() + "\": " + err);
        return nullptr;
    }
    return Attach(std::move(go), parent);
}

GameObject* Engine::Instantiate(const TemplateRef& tmpl, GameObject* parent) {
    GameObject* go = BuildCopy(tmpl, parent);
    if (go) WakeTree(go);
    return go;
}

GameObject* Engine::Instantiate(const TemplateRef& tmpl, const Vector3& position, const Vector3& eulerAngles,
                                GameObject* parent) {
    GameObject* go = BuildCopy(tmpl, parent);
    if (!go) return nullptr;
    go->transform().SetPosition(position);
    go->transform().SetEulerAngles(eulerAngles);
    WakeTree(go);
    return go;
}

void Engine::Destroy(GameObject* go, float delaySeconds) {
    if (!go || go->destroyed_) return;
    destroyQueue_.push_back({go->ref(), time_.time_ + (delaySeconds > 0 ? delaySeconds : 0)});
}

void Engine::Destroy(Component* c) {
    if (!c || c->destroyed_) return;
    destroyComponents_.push_back(c->ref());
}

void Engine::DestroyImmediate(GameObject* go) {
    if (!go || go->destroyed_) return;
    DestroyNow(go);
}

void Engine::DestroyNow(GameObject* go) {
    if (go->destroyed_) return;
    // Mark the whole subtree first, so that OnDestroy steps see a consistent world.
    std::vector<GameObject*> all;
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        all.push_back(g);
        for (auto& c : g->children_) stack.push_back(c.get());
    }
    for (GameObject* g : all) g->destroyed_ = true;
    HierarchyChanged();  // OnDestroy steps below must see the subtree inactive
    for (GameObject* g : all)
        for (auto& c : g->components_) {
            if (c->destroyed_) continue;
            c->destroyed_ = true;
            CancelContinuations(c.get());
            if (c->awoken_) c->OnDestroy();
        }
    if (auto kept = TakeOut(go->parent_ ? go->parent_->children_ : roots_, go)) graveyard_.push_back(std::move(kept));
    MarkStructureChanged();
}

void Engine::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    if (go->parent_) {
        log::Warning("DontDestroyOnLoad only works for root objects: \"" + go->path() + "\"");
        return;
    }
    go->keepAlive_ = true;
}

GameObject* Engine::Find(std::string_view nameOrPath) const {
    if (nameOrPath.empty()) return nullptr;
    const size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        const std::string_view first = nameOrPath.substr(0, slash);
        const std::string_view rest = nameOrPath.substr(slash + 1);
        // An active root is preferred when two roots share the name.
        GameObject* fallback = nullptr;
        for (const auto& r : roots_) {
            if (r->destroyed_ || r->isTemplate_ || r->name_ != first) continue;
            GameObject* g = r->transform().Find(rest);
            if (g && r->active_) return g;
            if (g && !fallback) fallback = g;
        }
        return fallback;
    }
    std::vector<GameObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (g->destroyed_ || !g->active_ || g->isTemplate_) continue;
        if (g->name_ == nameOrPath) return g;
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(it->get());
    }
    return nullptr;
}

void Engine::ForEachComponent(const std::function<void(Component&)>& fn) const {
    Engine& self = *const_cast<Engine*>(this);
    // Sorted once per structural change; a copy is walked, as fn may add or destroy components.
    if (self.bySeqVersion_ != structureVersion_) {
        self.bySeq_ = self.Ordered();
        std::sort(self.bySeq_.begin(), self.bySeq_.end(),
                  [](const Component* a, const Component* b) { return a->seq_ < b->seq_; });
        self.bySeqVersion_ = structureVersion_;
    }
    const std::vector<Component*> list = bySeq_;
    for (Component* c : list)
        if (!c->destroyed_) fn(*c);
}

const std::vector<Component*>& Engine::ComponentsOf(const void* type, bool (*is)(Component*)) const {
    Engine& self = *const_cast<Engine*>(this);
    auto it = std::find_if(self.ofType_.begin(), self.ofType_.end(), [&](const OfType& o) { return o.type == type; });
    if (it == self.ofType_.end()) it = self.ofType_.insert(self.ofType_.end(), OfType{type, 0, {}});
    if (it->version != structureVersion_) {
        it->items.clear();
        ForEachComponent([&](Component& c) {
            if (is(&c)) it->items.push_back(&c);
        });
        it->version = structureVersion_;
    }
    return it->items;
}

// --- scenes ---------------------------------------------------------------------------------------------

bool Engine::IsSceneName(std::string_view name) {
    if (name.empty() || name.size() > 100) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

void Engine::LoadScene(std::string_view name) {
    // The name may come from a scene field, so it gets the same check as --scene.
    if (!IsSceneName(name)) {
        log::Error("LoadScene refused \"" + std::string(name) + "\": a scene name is letters, digits, - and _");
        return;
    }
    pendingScene_ = std::string(name);
    loadRequested_ = true;
}

bool Engine::LoadSceneFileNow(const std::string& path, std::string_view sceneName) {
    std::string name(sceneName);
    if (name.empty()) name = std::filesystem::path(path).stem().string();
    return DoLoadScene(path, name);
}

TemplateRef Engine::FindTemplate(std::string_view name) const {
    if (!scene_) return {};
    auto it = scene_->templates.find(name);
    if (it == scene_->templates.end()) return {};
    return TemplateRef{it->second};
}

bool Engine::DoLoadScene(const std::string& path, const std::string& sceneName) {
    std::shared_ptr<const SceneDef> def;
    if (auto it = sceneCache_.find(path); it != sceneCache_.end()) {
        def = it->second;
    } else {
        def = SceneBuilder::Parse(*this, path, sceneName);
        if (!def) return false;
        sceneCache_[path] = def;
    }
    SceneBuilder builder(*this, *def);
    std::string err;
    building_++;
    auto staged = builder.BuildScene(err);
    building_--;
    if (!err.empty()) {
        log::Error("Scene \"" + sceneName + "\" does not load: " + err);
        return false;
    }
    // The new scene is complete: now the old one goes, except what is kept alive.
    auto old = roots_;
    for (auto& r : old)
        if (!r->keepAlive_) DestroyNow(r.get());
    for (auto& r : staged) roots_.push_back(r);
    scene_ = def;
    currentScene_ = sceneName;
    MarkStructureChanged();
    // Every component of the load wakes before any of them starts.
    std::vector<GameObject*> rootsBuilt;
    for (auto& r : staged) rootsBuilt.push_back(r.get());
    WakeTrees(rootsBuilt);
    return true;
}

// --- cameras, physics, drawing ------------------------------------------------------------------------------

std::vector<Camera*> Engine::cameras() const {
    std::vector<Camera*> out;
    const_cast<Engine*>(this)->Ordered();
    for (Camera* cam : cameras_)
        if (!cam->isDestroyed() && cam->isActiveAndEnabled()) out.push_back(cam);
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

std::optional<Vector2> Engine::ScreenPointOf(const GameObject& go) {
    for (const auto& system : systems_)
        if (auto p = system->ScreenPointOf(*this, go)) return p;
    Camera* cam = mainCamera();
    if (!cam) return std::nullopt;
    const Vector3 s = cam->WorldToScreenPoint(go.transform().position());
    return Vector2{s.x, s.y};
}

Camera* Engine::mainCamera() const {
    auto cams = cameras();
    for (Camera* c : cams)
        if (c->gameObject()->name() == "Main Camera") return c;
    return cams.empty() ? nullptr : cams.front();
}

std::vector<RaycastHit2D> Engine::RaycastAll(Vector2 p) const {
    std::vector<Collider2D*> hits;
    const_cast<Engine*>(this)->Ordered();
    for (Collider2D* col : colliders_)
        if (!col->isDestroyed() && col->isActiveAndEnabled() && col->OverlapPoint(p)) hits.push_back(col);
    auto drawKey = [](Collider2D* c) {
        const Renderer* r = c->gameObject()->GetComponent<Renderer>();
        return r ? r->sortingOrder : 0;
    };
    std::stable_sort(hits.begin(), hits.end(), [&](Collider2D* a, Collider2D* b) {
        const float za = a->transform().position().z, zb = b->transform().position().z;
        if (za != zb) return za < zb;
        const int sa = drawKey(a), sb = drawKey(b);
        if (sa != sb) return sa > sb;
        return a->gameObject()->seq() > b->gameObject()->seq();
    });
    std::vector<RaycastHit2D> out;
    for (auto* h : hits) out.push_back({h});
    return out;
}

namespace {
// RaycastAll's order: nearest (smallest z), then the higher sorting order, then the later object.
bool HitsBefore(const Collider2D& a, float za, int orderA, const Collider2D& b, float zb, int orderB) {
    if (za != zb) return za < zb;
    if (orderA != orderB) return orderA > orderB;
    return a.gameObject()->seq() > b.gameObject()->seq();
}

int SortingOrderOf(const Collider2D& c) {
    const Renderer* r = c.gameObject()->GetComponent<Renderer>();
    return r ? r->sortingOrder : 0;
}
}  // namespace

RaycastHit2D Engine::Raycast(Vector2 p) const { return RaycastBatch(*this).At(p); }

Engine::RaycastBatch::RaycastBatch(const Engine& e) {
    const_cast<Engine&>(e).Ordered();
    for (Collider2D* col : e.colliders_)
        if (!col->isDestroyed() && col->isActiveAndEnabled())
            entries_.push_back({col, ColliderPlace::Of(col->transform()), SortingOrderOf(*col)});
}

RaycastHit2D Engine::RaycastBatch::At(Vector2 p) const {
    const Entry* best = nullptr;
    for (const Entry& e : entries_) {
        if (!e.collider->OverlapPointAt(e.place, p)) continue;
        if (best && !HitsBefore(*e.collider, e.place.point.z, e.order, *best->collider, best->place.point.z, best->order))
            continue;
        best = &e;
    }
    return RaycastHit2D{best ? best->collider : nullptr};
}

namespace {

bool SameRect(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool SameColor(const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Whether an item can put a pixel inside view (screen pixels, top-left origin). Texts can run past
// their box: first a bound of 1.5 em a character, then, only when that reaches the view, the
// measured width.
bool Visible(const DrawItem& item, const Rect& view, Backend& backend) {
    const auto reaches = [&](float w, float h) {
        if (item.rotation != 0) w = h = std::sqrt(w * w + h * h);
        // A pixel of margin: the backend rounds edges outwards at worst by one pixel.
        const float x0 = item.center.x - w / 2 - 1, x1 = item.center.x + w / 2 + 1;
        const float y0 = item.center.y - h / 2 - 1, y1 = item.center.y + h / 2 + 1;
        return x1 > view.x && x0 < view.x + view.width && y1 > view.y && y0 < view.y + view.height;
    };
    if (reaches(item.size.x, item.size.y)) return true;
    if (item.kind != DrawItem::Kind::Text) return false;
    float chars = 0;
    for (unsigned char c : item.text) chars += (c & 0xC0) != 0x80 ? 1.0f : 0.0f;
    const float h = std::max(item.size.y, item.fontPixels * 1.5f);
    if (!reaches(std::max(item.size.x, chars * item.fontPixels * 1.5f), h)) return false;
    return reaches(std::max(item.size.x, backend.MeasureText(item.text, item.fontPixels).x), h);
}

}  // namespace

bool DrawItem::SameDrawing(const DrawItem& o) const {
    return kind == o.kind && center.x == o.center.x && center.y == o.center.y && size.x == o.size.x &&
           size.y == o.size.y && rotation == o.rotation && SameColor(color, o.color) &&
           texture == o.texture && textureVersion == o.textureVersion &&
           (!texture || SameRect(sourceRect, o.sourceRect)) && cornerRadius == o.cornerRadius &&
           fontPixels == o.fontPixels && align == o.align && wrap == o.wrap && clipped == o.clipped &&
           (!clipped || SameRect(clip, o.clip)) && text == o.text;
}

bool DrawPass::SameDrawing(const DrawPass& o) const {
    if (clear != o.clear || (clear && !SameColor(clearColor, o.clearColor)) ||
        !SameRect(viewport, o.viewport) || items.size() != o.items.size())
        return false;
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].SameDrawing(o.items[i])) return false;
    return true;
}

bool DrawList::SameDrawing(const DrawList& o) const {
    if (screenWidth != o.screenWidth || screenHeight != o.screenHeight || passes.size() != o.passes.size())
        return false;
    for (size_t i = 0; i < passes.size(); ++i)
        if (!passes[i].SameDrawing(o.passes[i])) return false;
    return true;
}

void Engine::BuildDrawList() {
    std::swap(drawList_, previousDrawList_);
    drawList_.screenWidth = backend_->screenWidth();
    drawList_.screenHeight = backend_->screenHeight();
    LendItemStorage();
    const std::vector<Renderer*>& renderers = SortedRenderers();
    for (Camera* cam : cameras()) drawList_.passes.push_back(DrawCamera(*cam, renderers));
    for (auto& s : systems_) s->Render(*this, drawList_);
    for (DrawPass& pass : drawList_.passes) DropUnseenItems(pass);
    drawList_.sameAsLast = drawList_.SameDrawing(previousDrawList_);
    spareItems_.clear();
}

void Engine::LendItemStorage() {
    // The passes of two frames ago lend their item storage to this frame's passes.
    spareItems_.clear();
    for (DrawPass& pass : drawList_.passes) {
        pass.items.clear();
        spareItems_.push_back(std::move(pass.items));
    }
    drawList_.passes.clear();
}

const std::vector<Renderer*>& Engine::SortedRenderers() {
    Ordered();
    drawSortKeys_.clear();
    for (Renderer* r : renderers_)
        if (!r->isDestroyed() && r->isActiveAndEnabled())
            drawSortKeys_.push_back({r, r->gameObject()->seq(), r->sortingOrder, r->transform().worldZ()});
    // Sorted again only when a key changed since the last sort.
    if (drawSortKeys_ == sortedKeysOf_) return drawOrder_;
    sortedKeysOf_ = drawSortKeys_;
    std::stable_sort(drawSortKeys_.begin(), drawSortKeys_.end(), [](const DrawSortKey& a, const DrawSortKey& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.z != b.z) return a.z > b.z;  // farther first
        return a.seq < b.seq;
    });
    drawOrder_.clear();
    for (const auto& k : drawSortKeys_) drawOrder_.push_back(k.renderer);
    return drawOrder_;
}

DrawPass Engine::DrawCamera(Camera& cam, const std::vector<Renderer*>& renderers) {
    DrawPass pass;
    pass.items = SpareItemStorage();
    pass.items.reserve(renderers.size());
    pass.clear = cam.clearWithColor;
    pass.clearColor = cam.backgroundColor;
    const Rect px = cam.pixelRect();
    pass.viewport = {px.x, static_cast<float>(drawList_.screenHeight) - px.y - px.height, px.width, px.height};
    RenderContext ctx{*this, cam, pass.items, cam.pixelsPerUnit(), cam.screenMapping(),
                      static_cast<float>(screenHeight())};
    for (Renderer* r : renderers)
        if (cam.cullingMask & (1 << r->gameObject()->layer)) r->Draw(ctx);
    return pass;
}

void Engine::DropUnseenItems(DrawPass& pass) {
    // What lies outside its pass's view (or its mask) never reaches the backend.
    std::erase_if(pass.items, [&](const DrawItem& item) {
        Rect view = pass.viewport;
        if (item.clipped) {
            const float x0 = std::max(view.x, item.clip.x), y0 = std::max(view.y, item.clip.y);
            const float x1 = std::min(view.x + view.width, item.clip.x + item.clip.width);
            const float y1 = std::min(view.y + view.height, item.clip.y + item.clip.height);
            if (x1 <= x0 || y1 <= y0) return true;
            view = {x0, y0, x1 - x0, y1 - y0};
        }
        return !Visible(item, view, *backend_);
    });
    for (DrawItem& item : pass.items) item.textureVersion = item.texture ? item.texture->version() : 0;
}

bool Engine::SetTextScale(float scale) {
    if (!std::isfinite(scale) || scale <= 0) return false;
    textScale_ = scale;
    return true;
}

std::vector<DrawItem> Engine::SpareItemStorage() {
    if (spareItems_.empty()) return {};
    std::vector<DrawItem> items = std::move(spareItems_.back());
    spareItems_.pop_back();
    return items;
}

std::vector<const DrawItem*> DrawList::AllItems() const {
    std::vector<const DrawItem*> out;
    for (const auto& p : passes)
        for (const auto& i : p.items) out.push_back(&i);
    return out;
}

const DrawItem* DrawList::FindByPath(std::string_view path) const {
    for (const auto& p : passes)
        for (const auto& i : p.items)
            if (i.objectPath == path) return &i;
    return nullptr;
}

// --- platform -------------------------------------------------------------------------------------------------

namespace {
// The resource's text; a file that is there but cannot be read (a folder, say) logs why.
std::optional<std::string> ReadResource(const std::string& path) {
    FileRead read = ReadWholeFile(path);
    if (!read.error.empty()) log::Error("LoadTextResource: " + read.error);
    return std::move(read.bytes);
}
}  // namespace

std::optional<std::string> Engine::LoadTextResource(std::string_view path) const {
    if (!IsSafeRelativePath(path)) {
        log::Error("LoadTextResource: refused \"" + std::string(path) + "\": the path must stay inside Resources");
        return std::nullopt;
    }
    const std::string base = options_.dataDir + "/Resources/" + std::string(path);
    if (auto t = ReadResource(base)) return t;
    return ReadResource(base + ".txt");
}

std::shared_ptr<Texture2D> Engine::LoadTexture(std::string_view path, std::optional<std::pair<int, int>> size) {
    if (auto it = textureCache_.find(path); it != textureCache_.end()) return it->second;
    if (!IsSafeRelativePath(path)) {
        log::Error("LoadTexture: refused \"" + std::string(path) + "\": the path must stay inside the data folder");
        return nullptr;
    }
    const std::string full = options_.dataDir + "/" + std::string(path);
    std::shared_ptr<Texture2D> tex;
    std::error_code ec;
    if (size && size->first > 0 && size->second > 0 && backend_->LoadsPictures() &&
        !std::filesystem::exists(full, ec))
        tex = Texture2D::LoadedByBackend(full, size->first, size->second);
    else
        tex = Texture2D::LoadPng(full);
    if (tex) textureCache_[std::string(path)] = tex;
    return tex;
}

struct Engine::AtlasRead {
    std::optional<Json> json;
    std::string error;
};

std::optional<Sprite> Engine::LoadSprite(std::string_view ref) {
    if (auto it = spriteCache_.find(ref); it != spriteCache_.end()) return it->second;
    std::optional<Sprite> result;
    const size_t hash = ref.find('#');
    if (hash == std::string_view::npos) {
        if (auto tex = LoadTexture(ref)) {
            Sprite s;
            s.texture = tex;
            s.rect = {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
            s.name = std::string(ref);
            result = s;
        }
    } else {
        const std::string atlas(ref.substr(0, hash));
        const std::string name(ref.substr(hash + 1));
        auto cached = atlasCache_.find(atlas);
        if (cached == atlasCache_.end()) {
            auto read = std::make_shared<AtlasRead>();
            if (IsSafeRelativePath(atlas))
                read->json = ReadJsonFile(options_.dataDir + "/" + atlas, read->error);
            else
                read->error = "the path must stay inside the data folder";
            cached = atlasCache_.emplace(atlas, std::move(read)).first;
        }
        const std::string& err = cached->second->error;
        const std::optional<Json>& j = cached->second->json;
        if (!j) {
            log::Error("LoadSprite \"" + std::string(ref) + "\": " + err);
        } else if (!j->is_object() || !j->contains("texture") || !(*j)["texture"].is_string() ||
                   !j->contains("pictures") || !(*j)["pictures"].is_object()) {
            log::Error("LoadSprite \"" + std::string(ref) + "\": atlas needs \"texture\" and \"pictures\"");
        } else if (!(*j)["pictures"].contains(name)) {
            log::Error("LoadSprite \"" + std::string(ref) + "\": the atlas has no picture \"" + name + "\"");
        } else {
            const Json& r = (*j)["pictures"][name];
            LoadContext ctx{*this, {}, {}, {}};
            Rect rect;
            std::string e = FieldCodec<Rect>::Read(r, rect, ctx);
            // The atlas's own size, when it gives one, lets a backend that loads pictures fetch it later.
            std::optional<std::pair<int, int>> size;
            if (const auto it = j->find("size"); it != j->end() && it->is_array() && it->size() == 2 &&
                                               (*it)[0].is_number_integer() && (*it)[1].is_number_integer())
                size = std::pair<int, int>((*it)[0].get<int>(), (*it)[1].get<int>());
            auto tex = e.empty() ? LoadTexture((*j)["texture"].get<std::string>(), size) : nullptr;
            if (!e.empty()) {
                log::Error("LoadSprite \"" + std::string(ref) + "\": " + e);
            } else if (tex && (rect.x < 0 || rect.y < 0 || rect.x + rect.width > static_cast<float>(tex->width()) ||
                               rect.y + rect.height > static_cast<float>(tex->height()))) {
                log::Error("LoadSprite \"" + std::string(ref) + "\": the rectangle lies outside the texture");
            } else if (tex) {
                result = Sprite{tex, rect, name};
            }
        }
    }
    spriteCache_[std::string(ref)] = result;
    return result;
}

AudioClip Engine::LoadAudioClip(std::string_view path) const {
    if (!IsSafeRelativePath(path)) {
        log::Error("LoadAudioClip: refused \"" + std::string(path) + "\": the path must stay inside the data folder");
        return {};
    }
    const std::string full = options_.dataDir + "/" + std::string(path);
    std::error_code ec;
    if (!backend_->LoadsSounds() && !std::filesystem::exists(full, ec)) return {};
    return AudioClip{std::filesystem::path(full).stem().string(), full};
}

bool Engine::OpenURL(std::string_view url) {
    if (const std::string refusal = UrlRefusal(url); !refusal.empty()) {
        log::Error(refusal);
        return false;
    }
    backend_->OpenURL(url);
    return true;
}

}  // namespace engine
