#include "engine/ui/Focus.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Physics2D.h"
#include "engine/Rendering.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Ui.h"

namespace engine::ui {
namespace {

Rect Bounds(const Vector2* points, int n) {
    float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, points[i].x);
        x1 = std::max(x1, points[i].x);
        y0 = std::min(y0, points[i].y);
        y1 = std::max(y1, points[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Draw items of the ring are found by this path.
const ObjectPath& RingPath() {
    static const ObjectPath path(std::make_shared<const std::string>("FocusRing"));
    return path;
}

Vector2 Center(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

bool OnScreen(Engine& e, Vector2 p) {
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(e.screenWidth()) &&
           p.y < static_cast<float>(e.screenHeight());
}

Button* ButtonAbove(GameObject* go) {
    for (; go; go = go->transform().parent())
        if (auto* b = go->GetComponent<Button>()) return b;
    return nullptr;
}

std::optional<Control> ColliderControl(Engine& e, Camera& cam, BoxCollider2D& box, const Engine::RaycastBatch& casts) {
    if (!box.isActiveAndEnabled()) return std::nullopt;
    const Transform::World world = box.transform().WorldOf({0, 0, 0});
    const Vector3 c = world.point, s = world.scale;
    const float hw = box.size.x * std::abs(s.x) / 2, hh = box.size.y * std::abs(s.y) / 2;
    Vector2 corners[2];
    for (int i = 0; i < 2; ++i) {
        const Vector3 p = cam.WorldToScreenPoint({c.x + (i ? hw : -hw), c.y + (i ? hh : -hh), c.z});
        corners[i] = {p.x, p.y};
    }
    const Rect r = Bounds(corners, 2);
    const Vector2 mid = Center(r);
    if (!OnScreen(e, mid)) return std::nullopt;
    const Vector3 w = cam.ScreenToWorldPoint({mid.x, mid.y, 10});
    if (casts.At({w.x, w.y}).collider != &box) return std::nullopt;
    return Control{box.gameObject(), r};
}

// The screen rectangle (bottom-left origin) of a UI rectangle, through the camera for a world canvas.
std::optional<Rect> ScreenRectOf(Camera* cam, const RectTransform& rt) {
    const Canvas* root = RootCanvas(*rt.gameObject());
    if (!root) return std::nullopt;
    const bool world = root->renderMode == RenderMode::WorldSpace;
    if (world && !cam) return std::nullopt;
    Vector3 corners3[4];
    rt.GetWorldCorners(corners3);
    Vector2 corners[4];
    for (int i = 0; i < 4; ++i) {
        const Vector3 p = world ? cam->WorldToScreenPoint(corners3[i]) : corners3[i];
        corners[i] = {p.x, p.y};
    }
    return Bounds(corners, 4);
}

std::optional<Control> ButtonControl(Engine& e, Camera* cam, const UiSystem& ui, Button& b) {
    if (!b.enabled() || !b.interactable) return std::nullopt;
    auto* rt = b.gameObject()->GetComponent<RectTransform>();
    if (!rt) return std::nullopt;
    const std::optional<Rect> screen = ScreenRectOf(cam, *rt);
    if (!screen) return std::nullopt;
    const Rect r = *screen;
    const Vector2 mid = Center(r);
    if (!OnScreen(e, mid)) return std::nullopt;
    Graphic* hit = ui.Raycast(e, mid);
    if (!hit || ButtonAbove(hit->gameObject()) != &b) return std::nullopt;
    return Control{b.gameObject(), r};
}

// The scroll view whose content holds `go`.
ScrollRect* ScrollerOf(GameObject* go) {
    std::vector<GameObject*> below;
    for (GameObject* p = go; p; p = p->transform().parent()) {
        if (auto* s = p->GetComponent<ScrollRect>(); s && s->isActiveAndEnabled() && s->content.get()) {
            GameObject* content = s->content->gameObject();
            if (std::find(below.begin(), below.end(), content) != below.end()) return s;
        }
        below.push_back(p);
    }
    return nullptr;
}

// A scroll view is in sight when a tap at its viewport's centre lands on it: on the page in view,
// under no window.
bool InSight(Engine& e, Camera* cam, const UiSystem& ui, ScrollRect& s) {
    RectTransform* view = s.viewport.get() ? s.viewport.get() : s.GetComponent<RectTransform>();
    const std::optional<Rect> r = view ? ScreenRectOf(cam, *view) : std::nullopt;
    if (!r || !OnScreen(e, Center(*r))) return false;
    Graphic* hit = ui.Raycast(e, Center(*r));
    for (GameObject* go = hit ? hit->gameObject() : nullptr; go; go = go->transform().parent())
        if (go == s.gameObject()) return true;
    return false;
}

// Scroll views found in sight or not, so that a list of items asks once per view.
using SightCache = std::vector<std::pair<ScrollRect*, bool>>;

// Where an object of a scroll view in sight lies (bottom-left origin), drawn or scrolled out.
std::optional<Rect> InScrollView(Engine& e, GameObject& go, SightCache& cache) {
    auto* ui = e.GetSystem<UiSystem>();
    ScrollRect* s = ScrollerOf(&go);
    auto* rt = go.GetComponent<RectTransform>();
    if (!ui || !s || !rt) return std::nullopt;
    auto known = std::find_if(cache.begin(), cache.end(), [&](const auto& k) { return k.first == s; });
    if (known == cache.end()) known = cache.insert(cache.end(), {s, InSight(e, e.mainCamera(), *ui, *s)});
    if (!known->second) return std::nullopt;
    return ScreenRectOf(e.mainCamera(), *rt);
}

}  // namespace

std::vector<Control> ReachableControls(Engine& e) {
    std::vector<Control> out = Controls(e);
    const size_t reached = out.size();
    SightCache cache;
    for (Button* b : e.FindObjectsOfType<Button>()) {
        if (!b->enabled() || !b->interactable) continue;
        if (std::any_of(out.begin(), out.begin() + static_cast<long>(reached),
                        [&](const Control& c) { return c.object == b->gameObject(); }))
            continue;
        if (auto r = InScrollView(e, *b->gameObject(), cache)) out.push_back({b->gameObject(), *r});
    }
    return out;
}

bool ScrollIntoView(GameObject& object) {
    ScrollRect* s = ScrollerOf(&object);
    auto* rt = object.GetComponent<RectTransform>();
    return s && rt && s->ScrollIntoView(*rt);
}

std::vector<Control> Controls(Engine& e) {
    std::vector<Control> out;
    Camera* cam = e.mainCamera();
    if (cam) {
        // One state of the scene for every collider's cast.
        const Engine::RaycastBatch casts(e);
        for (BoxCollider2D* box : e.FindObjectsOfType<BoxCollider2D>())
            if (auto c = ColliderControl(e, *cam, *box, casts)) out.push_back(*c);
    }
    if (auto* ui = e.GetSystem<UiSystem>())
        for (Button* b : e.FindObjectsOfType<Button>())
            if (auto c = ButtonControl(e, cam, *ui, *b)) out.push_back(*c);
    return out;
}

std::optional<Control> ControlOf(Engine& e, const GameObject& object) {
    if (!object.activeInHierarchy()) return std::nullopt;
    if (auto* box = object.GetComponent<BoxCollider2D>())
        if (Camera* cam = e.mainCamera())
            if (auto c = ColliderControl(e, *cam, *box, Engine::RaycastBatch(e))) return c;
    if (auto* b = object.GetComponent<Button>())
        if (auto* ui = e.GetSystem<UiSystem>()) return ButtonControl(e, e.mainCamera(), *ui, *b);
    return std::nullopt;
}

std::vector<Control> ReadingOrder(std::vector<Control> controls) {
    const auto top = [](const Control& c) { return c.screen.y + c.screen.height; };
    // Screen y grows upwards: the highest top edge reads first.
    std::stable_sort(controls.begin(), controls.end(),
                     [&](const Control& a, const Control& b) { return top(a) > top(b); });
    auto rowStart = controls.begin();
    while (rowStart != controls.end()) {
        const float centre = Center(rowStart->screen).y;
        auto rowEnd = std::find_if(rowStart, controls.end(), [&](const Control& c) { return top(c) <= centre; });
        if (rowEnd == rowStart) ++rowEnd;
        std::stable_sort(rowStart, rowEnd, [](const Control& a, const Control& b) { return a.screen.x < b.screen.x; });
        rowStart = rowEnd;
    }
    return controls;
}

namespace {
void CollectTexts(const GameObject& go, std::vector<std::string>& out) {
    // A shadow repeats its text or draws a decoration ("●"): nothing to read.
    if (!go.activeInHierarchy() || go.name().ends_with("Shadow")) return;
    const auto add = [&](const std::string& t) {
        if (!t.empty() && (out.empty() || out.back() != t)) out.push_back(t);
    };
    if (auto* t = go.GetComponent<Text>(); t && t->enabled()) add(t->text);
    if (auto* t = go.GetComponent<TextMesh>(); t && t->enabled()) add(t->text);
    for (const auto& child : go.children()) CollectTexts(*child, out);
}
}  // namespace

void SetAccessibleLabel(GameObject& object, std::string text, bool disabled, bool readAsText) {
    auto* label = object.GetComponent<AccessibleLabel>();
    if (!label) label = object.AddComponent<AccessibleLabel>();
    label->text = std::move(text);
    label->disabled = disabled;
    label->readAsText = readAsText;
}

std::string AccessibleName(const GameObject& object) {
    if (auto* label = object.GetComponent<AccessibleLabel>(); label && !label->text.empty()) return label->text;
    std::vector<std::string> texts;
    CollectTexts(object, texts);
    if (texts.empty()) return object.name();
    std::string name;
    for (const auto& t : texts) name += (name.empty() ? "" : " ") + t;
    return name;
}

std::optional<Rect> DrawnRect(const DrawList& list, const GameObject& object) {
    const std::string path = object.path();
    const auto sw = static_cast<float>(list.screenWidth), sh = static_cast<float>(list.screenHeight);
    float x0 = sw, y0 = sh, x1 = 0, y1 = 0;
    for (const DrawPass& pass : list.passes) {
        for (const DrawItem& item : pass.items) {
            const std::string& p = item.objectPath.str();
            if (!p.starts_with(path) || (p.size() > path.size() && p[path.size()] != '/')) continue;
            float a = item.center.x - item.size.x / 2, b = item.center.y - item.size.y / 2;
            float c = item.center.x + item.size.x / 2, d = item.center.y + item.size.y / 2;
            if (item.clipped) {
                a = std::max(a, item.clip.x);
                b = std::max(b, item.clip.y);
                c = std::min(c, item.clip.x + item.clip.width);
                d = std::min(d, item.clip.y + item.clip.height);
            }
            a = std::max(a, 0.0f);
            b = std::max(b, 0.0f);
            c = std::min(c, sw);
            d = std::min(d, sh);
            if (c <= a || d <= b) continue;
            x0 = std::min(x0, a);
            y0 = std::min(y0, b);
            x1 = std::max(x1, c);
            y1 = std::max(y1, d);
        }
    }
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Rect{x0, sh - y1, x1 - x0, y1 - y0};
}

void FocusSystem::PublishControls(Engine& e, const DrawList& drawn) {
    if (!e.backend().ShowsControls()) return;
    std::vector<Control> all = ReachableControls(e);
    const size_t pressable = all.size();
    SightCache cache;
    for (AccessibleLabel* label : e.FindObjectsOfType<AccessibleLabel>()) {
        GameObject* go = label->gameObject();
        // A thing made to take taps is listed only as the tap finds it: not while covered.
        const bool tappable = go->GetComponent<Collider2D>() || go->GetComponent<Button>();
        if (!label->isActiveAndEnabled() || (tappable && !label->disabled) ||
            std::any_of(all.begin(), all.begin() + static_cast<long>(pressable),
                        [&](const Control& c) { return c.object == go; }))
            continue;
        if (auto r = DrawnRect(drawn, *go))
            all.push_back({go, *r});
        else if (auto s = InScrollView(e, *go, cache))
            all.push_back({go, *s});
    }
    std::vector<GameObject*> controls;
    for (size_t i = 0; i < pressable; ++i) controls.push_back(all[i].object);
    std::vector<AccessibleControl> list;
    std::vector<Ref<GameObject>> objects;
    const float h = static_cast<float>(e.screenHeight());
    for (const Control& c : ReadingOrder(std::move(all))) {
        std::optional<std::string> name = namer ? namer(*c.object) : std::nullopt;
        auto role = AccessibleControl::Role::Button;
        auto* label = c.object->GetComponent<AccessibleLabel>();
        const bool control = std::find(controls.begin(), controls.end(), c.object) != controls.end() &&
                             !(label && label->enabled() && label->readAsText);
        if (!control)
            role = label && label->disabled ? AccessibleControl::Role::DisabledButton : AccessibleControl::Role::Text;
        list.push_back({name ? *name : AccessibleName(*c.object),
                        {c.screen.x, h - c.screen.y - c.screen.height, c.screen.width, c.screen.height},
                        role});
        // Only a control takes a press from the layer.
        objects.push_back(control ? c.object->ref() : Ref<GameObject>());
    }
    publishedObjects_ = std::move(objects);
    if (list == published_) return;
    published_ = std::move(list);
    e.backend().ShowControls(published_);
}

void FocusSystem::SetFocus(GameObject* object) { focus_ = object ? object->ref() : Ref<GameObject>(); }

void FocusSystem::Press(GameObject& object) { queue_.push_back(object.ref()); }

void FocusSystem::MoveFocus(Engine& e, bool backwards) {
    std::vector<Control> order = ReadingOrder(ReachableControls(e));
    // A backdrop read as text does nothing when pressed: no stop for the ring.
    std::erase_if(order, [](const Control& c) {
        auto* label = c.object->GetComponent<AccessibleLabel>();
        return label && label->enabled() && label->readAsText;
    });
    if (order.empty()) {
        SetFocus(nullptr);
        return;
    }
    const auto n = static_cast<long>(order.size());
    const auto at = std::find_if(order.begin(), order.end(), [&](const Control& c) { return c.object == focus_.get(); });
    long i = at == order.end() ? (backwards ? 0 : -1) : at - order.begin();
    i = ((backwards ? i - 1 : i + 1) % n + n) % n;
    GameObject* next = order[static_cast<size_t>(i)].object;
    SetFocus(next);
    if (!ControlOf(e, *next) && ScrollIntoView(*next)) e.KeepAwake();
}

void FocusSystem::OnInput(Engine& e) {
    Input& in = e.input();
    // A tap of the player's own takes the ring away, as on any page.
    if (in.GetMouseButtonDown() && !pressing_) SetFocus(nullptr);
    const int activated = in.activatedControl();
    if (activated >= 0 && activated < static_cast<int>(publishedObjects_.size()))
        if (GameObject* go = publishedObjects_[static_cast<size_t>(activated)].get()) Press(*go);
    for (const KeyPress& k : in.keysDown()) {
        if (k.key == Key::Tab) {
            MoveFocus(e, k.shift);
        } else if ((k.key == Key::Enter || k.key == Key::Space) && focus_.get()) {
            Press(*focus_.get());
        }
    }
    if (pressing_) {
        pressing_ = false;
        in.PointerUp(pressPoint_);
        e.KeepAwake();
        return;
    }
    while (!queue_.empty()) {
        GameObject* target = queue_.front().get();
        const std::optional<Control> c = target ? ControlOf(e, *target) : std::nullopt;
        // Scrolled out of its view: in, and pressed once the layout placed it.
        if (!c && target && !scrolledForFront_ && ScrollIntoView(*target)) {
            scrolledForFront_ = true;
            e.KeepAwake();
            return;
        }
        queue_.pop_front();
        scrolledForFront_ = false;
        if (!c) continue;  // gone, or covered since the press was asked for
        pressPoint_ = {c->screen.x + c->screen.width / 2, c->screen.y + c->screen.height / 2};
        in.PointerDown(pressPoint_);
        pressing_ = true;
        e.KeepAwake();
        return;
    }
}

void FocusSystem::DrawRing(Engine& e, DrawList& list) {
    GameObject* target = focus_.get();
    if (!target) return;
    const std::optional<Control> c = ControlOf(e, *target);
    if (!c) return;
    DrawPass pass;
    pass.items = e.SpareItemStorage();
    pass.clear = false;
    pass.viewport = {0, 0, static_cast<float>(list.screenWidth), static_cast<float>(list.screenHeight)};
    const float w = ringWidth * e.pixelRatio();
    // Draw items have a top-left origin.
    const Rect r{c->screen.x, static_cast<float>(list.screenHeight) - c->screen.y - c->screen.height, c->screen.width,
                 c->screen.height};
    const auto band = [&](float inset, float width, Color color) {
        const float x0 = r.x + inset, y0 = r.y + inset, x1 = r.x + r.width - inset, y1 = r.y + r.height - inset;
        const auto quad = [&](float cx, float cy, float sx, float sy) {
            DrawItem item;
            item.objectPath = RingPath();
            item.center = {cx, cy};
            item.size = {sx, sy};
            item.color = color;
            pass.items.push_back(std::move(item));
        };
        quad((x0 + x1) / 2, y0 + width / 2, x1 - x0, width);
        quad((x0 + x1) / 2, y1 - width / 2, x1 - x0, width);
        quad(x0 + width / 2, (y0 + y1) / 2, width, y1 - y0 - 2 * width);
        quad(x1 - width / 2, (y0 + y1) / 2, width, y1 - y0 - 2 * width);
    };
    band(0, w, {0.05f, 0.1f, 0.35f, 1});
    band(w, w * 0.67f, {1, 1, 1, 1});
    list.passes.push_back(std::move(pass));
}

namespace {
class FocusRingSystem : public EngineSystem {
  public:
    void Render(Engine& e, DrawList& list) override {
        if (auto* focus = e.GetSystem<FocusSystem>()) {
            focus->PublishControls(e, list);
            focus->DrawRing(e, list);
        }
    }
};
}  // namespace

void InstallFocusRing(Engine& e) {
    if (!e.GetSystem<FocusRingSystem>()) e.AddSystem(std::make_unique<FocusRingSystem>());
}

void InstallFocus(Engine& e) {
    if (!e.GetSystem<FocusSystem>()) e.AddSystem(std::make_unique<FocusSystem>());
}

}  // namespace engine::ui
