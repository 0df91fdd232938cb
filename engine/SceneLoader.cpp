#include "engine/SceneLoader.h"

#include <algorithm>
#include <vector>

#include "engine/Checks.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

// --- JSON files -------------------------------------------------------------------------------------

namespace {
// Collects the position and message of the first syntax error, without exceptions.
class ErrorSax : public nlohmann::json_sax<Json> {
  public:
    size_t position = 0;
    std::string message;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t pos, const std::string& token,
                     const nlohmann::detail::exception& ex) override {
        position = pos;
        message = ex.what();
        // Keep only the part after the library's "[json.exception...] parse error at ...: ".
        const size_t colon = message.rfind(": ");
        if (colon != std::string::npos) message = message.substr(colon + 2);
        if (!token.empty() && token.size() < 40) message += " near '" + token + "'";
        return false;
    }
};

// How deeply objects and arrays nest, counted without recursion: copying a tree and building objects
// from it recurse once a level, so this is checked before anything else reads the tree.
size_t NestingDepth(const Json& root) {
    size_t deepest = 0;
    std::vector<std::pair<const Json*, size_t>> pending{{&root, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured()) continue;
        deepest = std::max(deepest, depth);
        for (const Json& child : *node) pending.emplace_back(&child, depth + 1);
    }
    return deepest;
}
}  // namespace

std::optional<Json> ReadJsonFile(const std::string& path, std::string& error) {
    FileRead read = ReadWholeFile(path);
    if (!read.bytes) {
        error = read.error.empty() ? path + ": cannot open the file" : read.error;
        return std::nullopt;
    }
    const std::string& text = *read.bytes;
    Json j = Json::parse(text, nullptr, false);
    if (!j.is_discarded()) {
        if (NestingDepth(j) <= kMaxJsonNesting) return j;
        error = path + ": objects and arrays nest deeper than " + std::to_string(kMaxJsonNesting) + " levels";
        return std::nullopt;
    }
    ErrorSax sax;
    Json::sax_parse(text, &sax, nlohmann::detail::input_format_t::json, false);
    size_t line = 1, col = 1;
    for (size_t i = 0; i + 1 < sax.position && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    error = path + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " +
            (sax.message.empty() ? std::string("not valid JSON") : sax.message);
    return std::nullopt;
}

// --- field codecs -----------------------------------------------------------------------------------

namespace {
std::string ReadFloats(const Json& j, float* out, size_t minCount, size_t maxCount, const char* what) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) return std::string("expected ") + what;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number())
            return std::string("expected ") + what + " (element " + std::to_string(i) + " is not a number)";
        out[i] = j[i].get<float>();
    }
    return "";
}
}  // namespace

std::string FieldCodec<int>::Read(const Json& j, int& out, LoadContext&) {
    if (!j.is_number_integer()) return "expected an integer";
    const long long v = j.get<long long>();
    if (v < INT32_MIN || v > INT32_MAX) return "integer out of the 32-bit range";
    out = static_cast<int>(v);
    return "";
}
std::string FieldCodec<long long>::Read(const Json& j, long long& out, LoadContext&) {
    if (!j.is_number_integer()) return "expected an integer";
    out = j.get<long long>();
    return "";
}
std::string FieldCodec<float>::Read(const Json& j, float& out, LoadContext&) {
    if (!j.is_number()) return "expected a number";
    out = j.get<float>();
    return "";
}
std::string FieldCodec<double>::Read(const Json& j, double& out, LoadContext&) {
    if (!j.is_number()) return "expected a number";
    out = j.get<double>();
    return "";
}
std::string FieldCodec<bool>::Read(const Json& j, bool& out, LoadContext&) {
    if (!j.is_boolean()) return "expected true or false";
    out = j.get<bool>();
    return "";
}
std::string FieldCodec<std::string>::Read(const Json& j, std::string& out, LoadContext&) {
    if (!j.is_string()) return "expected a text";
    out = j.get<std::string>();
    return "";
}
std::string FieldCodec<Vector2>::Read(const Json& j, Vector2& out, LoadContext&) {
    float v[2] = {0, 0};
    auto e = ReadFloats(j, v, 2, 2, "[x, y]");
    if (e.empty()) out = {v[0], v[1]};
    return e;
}
std::string FieldCodec<Vector3>::Read(const Json& j, Vector3& out, LoadContext&) {
    float v[3] = {0, 0, 0};
    auto e = ReadFloats(j, v, 2, 3, "[x, y] or [x, y, z]");
    if (e.empty()) out = {v[0], v[1], v[2]};
    return e;
}
std::string FieldCodec<Vector4>::Read(const Json& j, Vector4& out, LoadContext&) {
    float v[4] = {0, 0, 0, 0};
    auto e = ReadFloats(j, v, 4, 4, "[x, y, z, w]");
    if (e.empty()) out = {v[0], v[1], v[2], v[3]};
    return e;
}
std::string FieldCodec<Rect>::Read(const Json& j, Rect& out, LoadContext&) {
    float v[4] = {0, 0, 0, 0};
    auto e = ReadFloats(j, v, 4, 4, "[x, y, width, height]");
    if (e.empty()) out = {v[0], v[1], v[2], v[3]};
    return e;
}
std::string FieldCodec<Color>::Read(const Json& j, Color& out, LoadContext&) {
    if (j.is_string()) {
        // "#RRGGBB" or "#RRGGBBAA"
        const std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
            s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            return "expected a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]";
        auto byte = [&](size_t at) {
            return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
        };
        out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        return "";
    }
    float v[4] = {0, 0, 0, 1};
    auto e = ReadFloats(j, v, 3, 4, "a colour [r, g, b(, a)] or \"#RRGGBB\"");
    if (e.empty()) out = {v[0], v[1], v[2], v[3]};
    return e;
}
std::string FieldCodec<TemplateRef>::Read(const Json& j, TemplateRef& out, LoadContext& ctx) {
    if (j.is_null()) {
        out = {};
        return "";
    }
    if (!j.is_object() || !j.contains("$template") || !j["$template"].is_string())
        return "expected {\"$template\": \"name\"}";
    const std::string name = j["$template"].get<std::string>();
    out = ctx.resolveTemplate(name);
    if (!out) return "no template \"" + name + "\"";
    return "";
}
std::string FieldCodec<Sprite>::Read(const Json& j, Sprite& out, LoadContext& ctx) {
    if (!j.is_string()) return "expected a picture reference \"file.png\" or \"atlas.json#name\"";
    const std::string& ref = j.get_ref<const std::string&>();
    auto s = ctx.engine.LoadSprite(ref);
    if (!s) return "cannot load picture \"" + ref + "\"";
    out = std::move(*s);
    return "";
}
std::string FieldCodec<std::optional<Sprite>>::Read(const Json& j, std::optional<Sprite>& out,
                                                    LoadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
        out.reset();
        return "";
    }
    Sprite s;
    std::string err = FieldCodec<Sprite>::Read(j, s, ctx);
    if (err.empty()) out = std::move(s);
    return err;
}
std::string FieldCodec<std::vector<bool>>::Read(const Json& j, std::vector<bool>& out, LoadContext& ctx) {
    if (!j.is_array()) return "expected an array of true and false";
    out.assign(j.size(), false);
    for (size_t i = 0; i < j.size(); ++i) {
        bool v = false;
        std::string err = FieldCodec<bool>::Read(j[i], v, ctx);
        if (!err.empty()) return "element " + std::to_string(i) + ": " + err;
        out[i] = v;
    }
    return "";
}
std::string FieldCodec<AudioClip>::Read(const Json& j, AudioClip& out, LoadContext& ctx) {
    if (!j.is_string()) return "expected a sound file path";
    out = ctx.engine.LoadAudioClip(j.get<std::string>());
    if (out.path.empty()) return "cannot find sound \"" + j.get<std::string>() + "\"";
    return "";
}
std::string FieldCodec<std::shared_ptr<Texture2D>>::Read(const Json& j, std::shared_ptr<Texture2D>& out,
                                                         LoadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return "";
    }
    if (!j.is_string()) return "expected a picture file path";
    out = ctx.engine.LoadTexture(j.get<std::string>());
    if (!out) return "cannot load picture \"" + j.get<std::string>() + "\"";
    return "";
}
std::string FieldCodec<Ref<GameObject>>::Read(const Json& j, Ref<GameObject>& out, LoadContext& ctx) {
    if (j.is_null()) {
        out.reset();
        return "";
    }
    if (!j.is_object() || !j.contains("$object") || !j["$object"].is_string())
        return "expected {\"$object\": \"path\"}";
    const std::string path = j["$object"].get<std::string>();
    Ref<GameObject>* target = &out;
    auto resolve = ctx.resolveObject;
    ctx.deferred.push_back([target, path, resolve]() -> std::string {
        GameObject* go = resolve(path);
        if (!go) return "no object \"" + path + "\"";
        *target = go->ref();
        return "";
    });
    return "";
}

std::string FieldCodec<Event>::Read(const Json& j, Event& out, LoadContext& ctx) {
    if (!j.is_array()) return "expected an array of bindings";
    out.bindings.assign(j.size(), Binding{});
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& b = j[i];
        const std::string where = "binding " + std::to_string(i) + ": ";
        if (!b.is_object() || !b.contains("target") || !b["target"].is_string() || !b.contains("type") ||
            !b["type"].is_string() || !b.contains("operation") || !b["operation"].is_string())
            return where + "expected {\"target\": path, \"type\": component, \"operation\": name}";
        const std::string path = b["target"].get<std::string>();
        const std::string typeName = b["type"].get<std::string>();
        const std::string opName = b["operation"].get<std::string>();
        const TypeInfo* info = ctx.engine.registry().Find(typeName);
        if (!info) return where + "unknown component type \"" + typeName + "\"";
        const OperationInfo* op = info->FindOperation(opName);
        if (!op) return where + "\"" + typeName + "\" has no operation \"" + opName + "\"";
        Binding* target = &out.bindings[i];
        target->operation = op;
        target->argument = b.contains("argument") ? b["argument"] : Json();
        auto resolve = ctx.resolveObject;
        ctx.deferred.push_back([target, path, info, where, resolve]() -> std::string {
            GameObject* go = resolve(path);
            if (!go) return where + "no object \"" + path + "\"";
            for (const auto& c : go->components())
                if (c->typeInfo() == info) {
                    target->target = c->ref();
                    return "";
                }
            return where + "object \"" + path + "\" has no component \"" + info->name + "\"";
        });
    }
    return "";
}

void Event::Invoke() const {
    for (const auto& b : bindings) {
        Component* c = b.target.get();
        if (!c || !b.operation) {
            log::Error("Event: a bound component no longer exists");
            continue;
        }
        b.operation->invoke(*c, b.argument);
    }
    // Listeners may add listeners; iterate over a copy.
    auto copy = listeners_;
    for (const auto& fn : copy) fn();
}

// --- planning -----------------------------------------------------------------------------------------

namespace {

std::string ObjectWhere(const std::string& file, const std::string& path) {
    return "Scene file \"" + file + "\": object \"" + path + "\"";
}

// A field's place; a value taken from an include names the include, where it has to be fixed.
std::string FieldWhere(const std::string& file, const std::string& path, const std::string& type,
                       const std::string& field, const std::string* includedFrom) {
    std::string where = ObjectWhere(file, path) + ", component \"" + type + "\", field \"" + field + "\"";
    if (includedFrom) where += " in \"" + *includedFrom + "\"";
    return where;
}

// Reads object descriptions into plans, once per scene file. Only the object's own fields and the
// shape of the tree are checked here; the values of component fields are read when objects are built.
class ScenePlanner {
  public:
    ScenePlanner(Engine& engine, SceneDef& def) : engine_(engine), def_(def), ctx_{engine, {}, {}, {}} {}

    // `givenName` replaces the node's own name (a template's root).
    bool PlanObject(const Json& node, const std::string& parentPath, const std::string* givenName,
                    ObjectPlan& plan, std::string& error);

  private:
    struct Value {
        const Json* json;
        const std::string* includedFrom;
    };
    std::string Where(const std::string& path) const { return ObjectWhere(def_.file, path); }
    bool PlanName(const Json& node, const std::string& parentPath, const std::string* givenName,
                  ObjectPlan& plan, std::string& error) const;
    std::string ReadObjectField(const std::string& key, const Json& value, ObjectPlan& plan);
    bool PlanObjectFields(const Json& node, ObjectPlan& plan, std::string& error);
    bool PlanComponent(const std::string& path, const Json& node, ComponentPlan& plan, std::string& error);
    const TypeInfo* FindType(const std::string& path, const Json& node, std::string& error) const;
    bool ReadInclude(const std::string& where, const Json& node, Value& include, std::string& error);
    bool AddField(const std::string& path, std::string_view key, Value value, ComponentPlan& plan,
                  std::string& error) const;

    Engine& engine_;
    SceneDef& def_;
    LoadContext ctx_;
};

bool ScenePlanner::PlanObject(const Json& node, const std::string& parentPath, const std::string* givenName,
                              ObjectPlan& plan, std::string& error) {
    if (!PlanName(node, parentPath, givenName, plan, error)) return false;
    if (!PlanObjectFields(node, plan, error)) return false;
    const auto components = node.find("components");
    if (components != node.end()) {
        plan.components.resize(components->size());
        for (size_t i = 0; i < components->size(); ++i)
            if (!PlanComponent(plan.path, (*components)[i], plan.components[i], error)) return false;
    }
    const auto children = node.find("children");
    if (children != node.end()) {
        plan.children.resize(children->size());
        for (size_t i = 0; i < children->size(); ++i)
            if (!PlanObject((*children)[i], plan.path, nullptr, plan.children[i], error)) return false;
    }
    return true;
}

bool ScenePlanner::PlanName(const Json& node, const std::string& parentPath, const std::string* givenName,
                            ObjectPlan& plan, std::string& error) const {
    if (!node.is_object()) {
        error = Where(parentPath + "/?") + ": expected an object description";
        return false;
    }
    const auto nameIt = node.find("name");
    if (!givenName && (nameIt == node.end() || !nameIt->is_string())) {
        error = Where(parentPath.empty() ? "?" : parentPath + "/?") + ", field \"name\": expected a text";
        return false;
    }
    plan.name = givenName ? *givenName : nameIt->get<std::string>();
    plan.path = parentPath.empty() ? plan.name : parentPath + "/" + plan.name;
    return true;
}

// One of an object's own fields into the plan; the error text, "" when it reads.
std::string ScenePlanner::ReadObjectField(const std::string& key, const Json& v, ObjectPlan& plan) {
    if (key == "active") {
        if (!v.is_boolean()) return "expected true or false";
        plan.active = v.get<bool>();
    } else if (key == "layer") {
        if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 31) return "expected an integer from 0 to 31";
        plan.layer = v.get<int>();
    } else if (key == "position" || key == "rotation" || key == "scale") {
        Vector3 value;
        std::string err = FieldCodec<Vector3>::Read(v, value, ctx_);
        if (!err.empty()) return err;
        if (key == "scale" && v.size() == 2) value.z = 1;
        (key == "position" ? plan.position : key == "rotation" ? plan.rotation : plan.scale) = value;
    } else {
        return "unknown field (an object has name, active, layer, position, rotation, scale, components, "
               "children)";
    }
    return "";
}

bool ScenePlanner::PlanObjectFields(const Json& node, ObjectPlan& plan, std::string& error) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        if (key == "name" || key == "components" || key == "children") continue;
        const std::string err = ReadObjectField(key, it.value(), plan);
        if (!err.empty()) {
            error = Where(plan.path) + ", field \"" + key + "\": " + err;
            return false;
        }
    }
    for (const char* key : {"components", "children"}) {
        const auto it = node.find(key);
        if (it != node.end() && !it->is_array()) {
            error = Where(plan.path) + ", field \"" + key + "\": expected an array";
            return false;
        }
    }
    return true;
}

const TypeInfo* ScenePlanner::FindType(const std::string& path, const Json& node, std::string& error) const {
    const auto type = node.is_object() ? node.find("type") : node.end();
    if (type == node.end() || !type->is_string()) {
        error = Where(path) + ": a component needs a \"type\"";
        return nullptr;
    }
    const std::string& typeName = type->get_ref<const std::string&>();
    const TypeInfo* info = engine_.registry().Find(typeName);
    if (!info) error = Where(path) + ", component \"" + typeName + "\": unknown component type";
    return info;
}

// The component's "$include", read once per scene; `include` stays empty when there is none.
bool ScenePlanner::ReadInclude(const std::string& where, const Json& node, Value& include, std::string& error) {
    const auto inc = node.find("$include");
    if (inc == node.end()) return true;
    if (!inc->is_string()) {
        error = where + ", field \"$include\": expected a file path";
        return false;
    }
    const std::string& rel = inc->get_ref<const std::string&>();
    if (!IsSafeRelativePath(rel)) {
        error = where + ", field \"$include\": the path must stay inside the data folder";
        return false;
    }
    const std::string file = engine_.dataDir() + "/" + rel;
    auto cached = def_.includes.find(file);
    if (cached == def_.includes.end()) {
        std::string jerr;
        auto read = ReadJsonFile(file, jerr);
        if (!read || !read->is_object()) {
            error = where + ", field \"$include\": " + (read ? rel + " is not a JSON object" : jerr);
            return false;
        }
        cached = def_.includes.emplace(file, std::make_shared<const Json>(std::move(*read))).first;
    }
    include = {cached->second.get(), &cached->first};
    return true;
}

bool ScenePlanner::AddField(const std::string& path, std::string_view key, Value value, ComponentPlan& plan,
                            std::string& error) const {
    const std::string& type = plan.info->name;
    if (key == "enabled") {
        if (!value.json->is_boolean()) {
            error = FieldWhere(def_.file, path, type, "enabled", value.includedFrom) + ": expected true or false";
            return false;
        }
        plan.enabled = value.json->get<bool>();
        return true;
    }
    const FieldInfo* field = plan.info->FindField(key);
    if (!field) {
        error = FieldWhere(def_.file, path, type, std::string(key), value.includedFrom) + ": unknown field";
        return false;
    }
    plan.fields.push_back({field, value.json, value.includedFrom});
    return true;
}

bool ScenePlanner::PlanComponent(const std::string& path, const Json& node, ComponentPlan& plan,
                                 std::string& error) {
    plan.info = FindType(path, node, error);
    if (!plan.info) return false;
    Value include{nullptr, nullptr};
    if (!ReadInclude(Where(path) + ", component \"" + plan.info->name + "\"", node, include, error)) return false;
    // The included fields, then the inline ones over them; read in key order.
    std::map<std::string_view, Value> merged;
    if (include.json)
        for (auto it = include.json->begin(); it != include.json->end(); ++it)
            merged.insert_or_assign(it.key(), Value{&it.value(), include.includedFrom});
    for (auto it = node.begin(); it != node.end(); ++it)
        if (it.key() != "type" && it.key() != "$include")
            merged.insert_or_assign(it.key(), Value{&it.value(), nullptr});
    for (const auto& [key, value] : merged)
        if (!AddField(path, key, value, plan, error)) return false;
    return true;
}

}  // namespace

// --- building -----------------------------------------------------------------------------------------

SceneBuilder::SceneBuilder(Engine& engine, const SceneDef& scene)
    : engine_(engine), scene_(scene), ctx_{engine, {}, {}, {}} {
    ctx_.resolveTemplate = [this](std::string_view name) -> TemplateRef {
        auto it = scene_.templates.find(name);
        if (it == scene_.templates.end()) return {};
        return TemplateRef{it->second};
    };
    ctx_.resolveObject = [this](std::string_view path) -> GameObject* {
        if (path == ".") return templateRoot_;
        if (path.starts_with("./"))
            return templateRoot_ ? templateRoot_->transform().Find(path.substr(2)) : nullptr;
        const size_t slash = path.find('/');
        const std::string_view first = path.substr(0, slash);
        const std::string_view rest =
            slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        auto search = [&](const std::vector<std::shared_ptr<GameObject>>& roots) -> GameObject* {
            for (const auto& r : roots)
                if (!r->isDestroyed() && r->name() == first)
                    return rest.empty() ? r.get() : r->transform().Find(rest);
            return nullptr;
        };
        if (stagedRoots_)
            if (GameObject* g = search(*stagedRoots_)) return g;
        if (templateRoot_ && !stagedRoots_) return nullptr;  // templates see only themselves
        return search(engine_.roots());
    };
}

std::string SceneBuilder::Where(const std::string& path) const { return ObjectWhere(scene_.file, path); }

std::shared_ptr<GameObject> SceneBuilder::BuildObject(const ObjectPlan& plan, GameObject* parent,
                                                      std::string& error) {
    auto go = std::make_shared<GameObject>(engine_, plan.name);
    go->isTemplate_ = true;  // not live until adopted
    if (parent) {
        go->parent_ = parent;  // a new object: no path of it is kept yet
        parent->children_.push_back(go);
    }
    if (plan.active) go->active_ = *plan.active;
    if (plan.layer) go->layer = *plan.layer;
    if (plan.position) go->transform().localPosition = *plan.position;
    if (plan.rotation) go->transform().localEulerAngles = *plan.rotation;
    if (plan.scale) go->transform().localScale = *plan.scale;
    for (const ComponentPlan& c : plan.components)
        if (!BuildComponent(*go, plan, c, error)) return nullptr;
    for (const ObjectPlan& child : plan.children)
        if (!BuildObject(child, go.get(), error)) return nullptr;
    return go;
}

bool SceneBuilder::BuildComponent(GameObject& go, const ObjectPlan& object, const ComponentPlan& plan,
                                  std::string& error) {
    const TypeInfo* info = plan.info;
    std::shared_ptr<Component> comp = info->create();
    comp->type_ = info;
    if (plan.enabled) comp->enabled_ = *plan.enabled;
    for (const ComponentPlan::Field& field : plan.fields) {
        const size_t before = ctx_.deferred.size();
        std::string err = field.info->read(*comp, *field.value, ctx_);
        if (!err.empty()) {
            error = FieldWhere(scene_.file, object.path, info->name, field.info->name, field.includedFrom) +
                    ": " + err;
            return false;
        }
        for (size_t i = before; i < ctx_.deferred.size(); ++i)
            deferredWhere_.push_back({&object.path, &info->name, &field});
    }
    go.AddComponent(std::move(comp), info->type);
    return true;
}

bool SceneBuilder::Finish(std::string& error) {
    for (size_t i = 0; i < ctx_.deferred.size(); ++i) {
        std::string err = ctx_.deferred[i]();
        if (!err.empty()) {
            const std::string place =
                i < deferredWhere_.size()
                    ? FieldWhere(scene_.file, *deferredWhere_[i].path, *deferredWhere_[i].type,
                                 deferredWhere_[i].field->info->name, deferredWhere_[i].field->includedFrom)
                    : "Scene file \"" + scene_.file + "\"";
            error = place + ": " + err;
            return false;
        }
    }
    ctx_.deferred.clear();
    deferredWhere_.clear();
    return true;
}

std::vector<std::shared_ptr<GameObject>> SceneBuilder::BuildScene(std::string& error) {
    std::vector<std::shared_ptr<GameObject>> roots;
    stagedRoots_ = &roots;
    templateRoot_ = nullptr;
    for (const ObjectPlan& plan : scene_.objects) {
        auto go = BuildObject(plan, nullptr, error);
        if (!go) return {};
        roots.push_back(go);
    }
    if (!Finish(error)) return {};
    stagedRoots_ = nullptr;
    return roots;
}

std::shared_ptr<GameObject> SceneBuilder::BuildTemplate(const TemplateDef& tmpl, std::string& error) {
    stagedRoots_ = nullptr;
    // References inside a template resolve against the copy being built.
    templateRoot_ = nullptr;
    std::string err;
    auto built = BuildObject(tmpl.root, nullptr, err);
    if (!built) {
        error = err;
        return nullptr;
    }
    templateRoot_ = built.get();
    if (!Finish(error)) return nullptr;
    built->SetName(tmpl.name + "(Clone)");
    return built;
}

namespace {
// The file's top level: "objects" an array, "templates" an object, nothing else but "name".
bool CheckSceneShape(const Json& json, const std::string& file) {
    if (!json.is_object()) {
        log::Error("Scene file \"" + file + "\": expected an object with \"objects\" and \"templates\"");
        return false;
    }
    for (auto it = json.begin(); it != json.end(); ++it)
        if (it.key() != "objects" && it.key() != "templates" && it.key() != "name") {
            log::Error("Scene file \"" + file + "\", field \"" + it.key() + "\": unknown field");
            return false;
        }
    if (const auto objects = json.find("objects"); objects != json.end() && !objects->is_array()) {
        log::Error("Scene file \"" + file + "\", field \"objects\": expected an array");
        return false;
    }
    if (const auto templates = json.find("templates"); templates != json.end() && !templates->is_object()) {
        log::Error("Scene file \"" + file + "\", field \"templates\": expected an object of named templates");
        return false;
    }
    return true;
}
}  // namespace

std::shared_ptr<const SceneDef> SceneBuilder::Parse(Engine& engine, const std::string& file,
                                                    const std::string& sceneName) {
    std::string err;
    auto json = ReadJsonFile(file, err);
    if (!json) {
        log::Error("Scene file \"" + file + "\" does not load: " + err);
        return nullptr;
    }
    if (!CheckSceneShape(*json, file)) return nullptr;
    auto def = std::make_shared<SceneDef>();
    def->file = file;
    def->name = sceneName;
    def->source = std::move(*json);
    ScenePlanner planner(engine, *def);
    // Every template is planned before any is built: a template may refer to another.
    static const Json kEmptyObject = Json::object();  // a template written as null has no fields
    if (const auto t = def->source.find("templates"); t != def->source.end())
        for (auto it = t->begin(); it != t->end(); ++it) {
            auto td = std::make_shared<TemplateDef>();
            td->name = it.key();
            td->scene = def.get();
            const Json& node = it.value().is_null() ? kEmptyObject : it.value();
            if (!planner.PlanObject(node, "", &td->name, td->root, err)) {
                log::Error("Scene file \"" + file + "\" does not load: template \"" + td->name + "\": " + err);
                return nullptr;
            }
            def->templates.emplace(it.key(), std::move(td));
        }
    // Build every template once so that a broken one is refused now, not when first copied.
    for (const auto& [name, td] : def->templates) {
        SceneBuilder b(engine, *def);
        engine.building_++;
        auto go = b.BuildTemplate(*td, err);
        engine.building_--;
        if (!go) {
            log::Error("Scene file \"" + file + "\" does not load: template \"" + name + "\": " + err);
            return nullptr;
        }
    }
    if (const auto objects = def->source.find("objects"); objects != def->source.end()) {
        def->objects.resize(objects->size());
        for (size_t i = 0; i < objects->size(); ++i)
            if (!planner.PlanObject((*objects)[i], "", nullptr, def->objects[i], err)) {
                log::Error("Scene \"" + sceneName + "\" does not load: " + err);
                return nullptr;
            }
    }
    return def;
}

}  // namespace engine
