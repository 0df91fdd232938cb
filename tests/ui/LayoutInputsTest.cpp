// The layout's skip state follows from the registered fields: every field of a layout type says
// whether the layout reads it, and a value that moves a rectangle always changes the state. Each
// field gets each value it reads, in a few small trees; a full pass decides whether it moved
// anything, and the state taken before that pass must then differ from the settled one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/GameObject.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"

namespace uitest {
namespace {

using namespace engine;
using namespace engine::ui;

bool IsLayoutType(const Component* c) {
    return dynamic_cast<const RectTransform*>(c) || dynamic_cast<const Canvas*>(c) ||
           dynamic_cast<const Graphic*>(c) || dynamic_cast<const LayoutGroup*>(c) ||
           dynamic_cast<const LayoutElement*>(c) || dynamic_cast<const ContentSizeFitter*>(c);
}

// Values tried on every field; a field skips those its type does not read.
const char* const kValues[] = {
    "0",
    "3",
    "12",
    "250.5",
    "-1",
    "true",
    "false",
    "\"\"",
    "\"several short words that wrap\"",
    "[0.2, 0.9]",
    "[400, 60]",
    "[0, 0]",
    "[10, 20, 30, 40]",
    "\"WorldSpace\"",
    "\"FixedColumnCount\"",
    "\"FixedRowCount\"",
    "\"MinSize\"",
    "\"PreferredSize\"",
    "\"Unconstrained\"",
    "\"LowerRight\"",
    "\"MiddleCenter\"",
    "\"quiz/pictures/Categories.png\"",
};

// Where the tested component sits. Its object, the host, has three small children of its own.
enum class Place {
    InFixedColumn,  // a column of fixed width that controls its children, fitted to their height
    SizedByItself,  // free, with a fitter on both axes
    InLooseRow,     // a fitted row that leaves the widths to its children
    InRoomyColumn,  // a tall column with room to spare, that leaves the widths to the children's asks
};
struct Setting {
    const char* name;
    Place place;
    // Starting values set on the tested component (fields it lacks are left out), so that fields
    // that only matter together with another one are reached.
    const char* start;
};
const Setting kSettings[] = {
    {"in a fixed column", Place::InFixedColumn, R"({"text": "several short words that wrap"})"},
    // Wider than the column: wrapping changes its height (a text exactly as wide as its box does not wrap).
    {"too long for a fixed column", Place::InFixedColumn,
     R"({"text": "several short words that wrap, and more of them than one line of the column holds"})"},
    {"sized by itself", Place::SizedByItself, R"({"text": "several short words that wrap"})"},
    {"in a loose row", Place::InLooseRow, R"({"text": "words"})"},
    {"in a roomy column", Place::InRoomyColumn, R"({"preferredHeight": 45})"},
    {"loose, in a roomy column", Place::InRoomyColumn,
     R"({"childForceExpandWidth": false, "childForceExpandHeight": false, "childControlWidth": false,
         "constraint": "FixedColumnCount", "cellSize": [30, 30]})"},
    {"loose, in a fixed column", Place::InFixedColumn,
     R"({"childForceExpandWidth": false, "childForceExpandHeight": false, "childControlHeight": false})"},
    {"loose, sized by itself", Place::SizedByItself,
     R"({"childForceExpandWidth": false, "childForceExpandHeight": false, "referenceResolution": [800, 1000],
         "renderMode": "ScreenSpaceOverlay", "minWidth": 20, "preferredWidth": 60})"},
};

// Sets a field from JSON as a scene file would; "" or what was wrong.
std::string SetField(Engine& e, Component& c, const FieldInfo& f, const Json& value) {
    LoadContext ctx{
        e, [](std::string_view) { return nullptr; }, [](std::string_view) { return TemplateRef{}; }, {}};
    return f.read(c, value, ctx);
}

struct Tree {
    Tree(const TypeInfo& type, const Setting& setting) {
        RegisterTypes(h.registry());
        Engine& e = h.engine();
        // A grown text size, so that a field read only then (a row that grows with it) moves something.
        e.SetTextScale(1.25f);
        std::shared_ptr<Component> made = type.create();
        const bool isCanvas = dynamic_cast<Canvas*>(made.get()) != nullptr;
        const bool isRect = dynamic_cast<RectTransform*>(made.get()) != nullptr;
        const bool isFitter = dynamic_cast<ContentSizeFitter*>(made.get()) != nullptr;

        top = e.CreateObject("Top");
        top->AddComponent<RectTransform>();
        GameObject* parent = top;
        if (!isCanvas) {
            canvas = top->AddComponent<Canvas>();
            canvas->referenceResolution = {800, 1000};
        }
        if (setting.place != Place::SizedByItself) {
            const bool row = setting.place == Place::InLooseRow;
            auto* rt = Add("Group", top,
                           setting.place == Place::InRoomyColumn ? Vector2{300, 900} : Vector2{300, 10});
            HorizontalOrVerticalLayoutGroup* g =
                row ? static_cast<HorizontalOrVerticalLayoutGroup*>(
                          rt->gameObject()->AddComponent<HorizontalLayoutGroup>())
                    : rt->gameObject()->AddComponent<VerticalLayoutGroup>();
            g->spacing = 5;
            g->childForceExpandHeight = false;
            if (setting.place == Place::InRoomyColumn) g->childForceExpandWidth = false;
            if (row) {
                g->childControlWidth = false;
                g->childForceExpandWidth = false;
            }
            if (setting.place != Place::InRoomyColumn) {
                auto* f = rt->gameObject()->AddComponent<ContentSizeFitter>();
                (row ? f->horizontalFit : f->verticalFit) = ContentSizeFitter::FitMode::PreferredSize;
            }
            parent = rt->gameObject();
        }
        host = isCanvas ? top : e.CreateObject("Host", parent);
        if (!isRect && !isCanvas) host->AddComponent<RectTransform>()->sizeDelta = {120, 40};
        const Component& madeRef = *made;
        component = host->AddComponent(made, std::type_index(typeid(madeRef)));
        if (isCanvas) canvas = static_cast<Canvas*>(component);
        // A tested rectangle stays free: a fitter would set its size.
        if (setting.place == Place::SizedByItself && !isFitter && !isCanvas && !isRect) {
            auto* f = host->AddComponent<ContentSizeFitter>();
            f->horizontalFit = f->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        }
        for (int i = 0; i < 3; ++i) {
            // Sizes of their own that differ from the ones they ask a group for.
            auto* kid = Add("Kid" + std::to_string(i), host, {25, 15});
            auto* le = kid->gameObject()->AddComponent<LayoutElement>();
            le->preferredWidth = 40.0f + 10.0f * static_cast<float>(i);
            le->preferredHeight = 30;
        }
        if (setting.place != Place::SizedByItself && !isCanvas)
            Add("Sibling", parent, {50, 50})->gameObject()->AddComponent<LayoutElement>()->preferredHeight =
                50;

        const Json start = Json::parse(setting.start);
        for (const FieldInfo& f : type.fields)
            if (start.contains(f.name)) SetField(e, *component, f, start[f.name]);
    }

    RectTransform* Add(const std::string& name, GameObject* parent, Vector2 size) {
        auto* rt = h.engine().CreateObject(name, parent)->AddComponent<RectTransform>();
        rt->sizeDelta = size;
        return rt;
    }

    void Settle() {
        for (int i = 0; i < 3; ++i) layout::Run(h.engine());
    }
    std::string State() {
        std::string s;
        layout::WriteState(h.engine(), layout::Environment{}, {canvas}, s);
        return s;
    }
    std::vector<float> Rects() const {
        std::vector<float> out;
        const std::function<void(GameObject&)> walk = [&](GameObject& go) {
            if (auto* rt = go.GetComponent<RectTransform>()) {
                Vector3 c[4];
                rt->GetWorldCorners(c);
                out.insert(out.end(), {c[0].x, c[0].y, c[2].x, c[2].y});
            }
            for (const auto& ch : go.children()) walk(*ch);
        };
        walk(*top);
        return out;
    }

    engine::testing::Harness h;
    GameObject* top = nullptr;
    GameObject* host = nullptr;
    Canvas* canvas = nullptr;
    Component* component = nullptr;
};

TEST(LayoutInputs, EveryFieldOfALayoutTypeThatMovesARectangleChangesTheSkipState) {
    engine::testing::Harness names;
    RegisterTypes(names.registry());
    int layoutTypes = 0;
    for (const std::string& typeName : names.registry().TypeNames()) {
        const TypeInfo& type = *names.registry().Find(typeName);
        if (!IsLayoutType(type.create().get())) continue;
        ++layoutTypes;
        for (const FieldInfo& field : type.fields) {
            const std::string where = typeName + "." + field.name;
            EXPECT_NE(field.layout, LayoutUse::Unstated)
                << where << " does not say whether the layout reads it (LayoutUse at its registration)";
            bool moved = false;
            for (const Setting& setting : kSettings) {
                for (const char* value : kValues) {
                    Tree t(type, setting);
                    t.Settle();
                    const std::string settled = t.State();
                    const auto before = t.Rects();
                    if (!SetField(t.h.engine(), *t.component, field, Json::parse(value)).empty()) continue;
                    const std::string changed = t.State();
                    t.Settle();
                    if (t.Rects() == before) continue;
                    moved = true;
                    EXPECT_NE(changed, settled)
                        << where << " = " << value << " " << setting.name
                        << " moves a rectangle, but the layout's skip state stays the same";
                }
            }
            // A layout input that no value here moves would leave a wrong Ignored unseen.
            if (field.layout == LayoutUse::Input) {
                EXPECT_TRUE(moved) << where << ": no value moved a rectangle in these trees";
            }
        }
    }
    EXPECT_GE(layoutTypes, 9) << "the registry lost the UI's layout types";
}

TEST(LayoutInputs, EachDeclaredInputIsInTheState) {
    struct Change {
        const char* input;
        std::function<void(engine::testing::Harness&, layout::Environment&)> apply;
    };
    const Change kChanges[] = {
        {"hierarchy",
         [](engine::testing::Harness& h, layout::Environment&) { h.engine().CreateObject("New"); }},
        {"screen size",
         [](engine::testing::Harness& h, layout::Environment&) { h.backend().SetScreenSize(720, 1280); }},
        {"safe-area insets",
         [](engine::testing::Harness&, layout::Environment& env) { env.safeArea.top = 44; }},
        {"text size",
         [](engine::testing::Harness& h, layout::Environment&) { h.engine().SetTextScale(1.5f); }},
    };
    for (const Change& c : kChanges) {
        engine::testing::Harness h;
        RegisterTypes(h.registry());
        GameObject* top = h.engine().CreateObject("Top");
        top->AddComponent<RectTransform>();
        Canvas* canvas = top->AddComponent<Canvas>();
        layout::Environment env;
        std::string before, after;
        layout::WriteState(h.engine(), env, {canvas}, before);
        c.apply(h, env);
        layout::WriteState(h.engine(), env, {canvas}, after);
        EXPECT_NE(before, after) << c.input;
        bool declared = false;
        for (const layout::DeclaredInput& d : layout::DeclaredInputs())
            declared |= d.name == std::string(c.input);
        EXPECT_TRUE(declared) << c.input << " is not a declared input";
    }
}

}  // namespace
}  // namespace uitest
