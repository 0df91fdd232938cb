#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/TypeRegistry.h"

namespace engine {

struct SceneDef;

/// A component description read and checked once: its type found and its fields matched, an
/// "$include" merged in (inline fields win), in key order.
struct ComponentPlan {
    struct Field {
        const FieldInfo* info = nullptr;
        const Json* value = nullptr;  ///< in the scene's JSON or in an include the scene keeps
        const std::string* includedFrom = nullptr;  ///< the include's full path, null when inline
    };
    const TypeInfo* info = nullptr;
    std::optional<bool> enabled;
    std::vector<Field> fields;
};

/// An object description read and checked once, with its components and children.
struct ObjectPlan {
    std::string name;
    std::string path;  ///< "A/B/C" from the root of its tree, for error lines
    std::optional<bool> active;
    std::optional<int> layer;
    std::optional<Vector3> position, rotation, scale;
    std::vector<ComponentPlan> components;
    std::vector<ObjectPlan> children;
};

/// A template of a scene file: an object tree copied at run time.
struct TemplateDef {
    std::string name;
    ObjectPlan root;
    const SceneDef* scene = nullptr;
};

/// A parsed and checked scene file: plans for every object and template, made whole by
/// SceneBuilder::Parse and never changed after, so each load builds from them and only reads values.
struct SceneDef {
    SceneDef() = default;
    SceneDef(const SceneDef&) = delete;  // the plans point into `source` and `includes`
    SceneDef& operator=(const SceneDef&) = delete;

    std::string file;
    std::string name;
    std::vector<ObjectPlan> objects;  ///< the root objects
    std::map<std::string, std::shared_ptr<const TemplateDef>, std::less<>> templates;
    Json source;  ///< the parsed file
    /// The "$include" files by full path, each read once per scene.
    std::map<std::string, std::shared_ptr<const Json>, std::less<>> includes;
};

/// Deepest nesting of objects and arrays a JSON file may have (a scene object takes two levels).
inline constexpr size_t kMaxJsonNesting = 200;

/// Reads a JSON file without exceptions; on failure returns nullopt and sets error to
/// "<file>:<line>:<column>: <what>", or "<file>: <what>" for a file that cannot be read or nests
/// deeper than kMaxJsonNesting.
std::optional<Json> ReadJsonFile(const std::string& path, std::string& error);

/// Builds scene objects from scene-file JSON. Nothing it builds is registered with the engine until
/// the whole tree has been built and every reference resolved.
class SceneBuilder {
  public:
    SceneBuilder(Engine& engine, const SceneDef& scene);

    /// Parses a scene file, plans every object and template, and checks every template by building
    /// it once. nullptr and an error line naming the file, object path and field on failure.
    static std::shared_ptr<const SceneDef> Parse(Engine& engine, const std::string& file,
                                                 const std::string& sceneName);

    /// Builds the root objects of the scene; empty with `error` set on failure.
    std::vector<std::shared_ptr<GameObject>> BuildScene(std::string& error);
    /// Builds one copy of a template, named after it with "(Clone)".
    std::shared_ptr<GameObject> BuildTemplate(const TemplateDef& tmpl, std::string& error);

  private:
    std::shared_ptr<GameObject> BuildObject(const ObjectPlan& plan, GameObject* parent, std::string& error);
    bool BuildComponent(GameObject& go, const ObjectPlan& object, const ComponentPlan& plan,
                        std::string& error);
    bool Finish(std::string& error);
    std::string Where(const std::string& path) const;

    Engine& engine_;
    const SceneDef& scene_;
    LoadContext ctx_;
    std::vector<std::shared_ptr<GameObject>>* stagedRoots_ = nullptr;
    GameObject* templateRoot_ = nullptr;
    // Where each deferred reference was read, made into text only when one fails.
    struct DeferredWhere {
        const std::string* path;
        const std::string* type;
        const ComponentPlan::Field* field;
    };
    std::vector<DeferredWhere> deferredWhere_;
};

}  // namespace engine
