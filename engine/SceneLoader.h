#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/TypeRegistry.h"

namespace engine {

struct SceneDef;

/// A template of a scene file: an object tree copied at run time.
struct TemplateDef {
    std::string name;
    Json node;
    const SceneDef* scene = nullptr;
};

/// A parsed and checked scene file.
struct SceneDef {
    std::string file;
    std::string name;
    Json objects;  ///< the array of root objects
    std::map<std::string, std::shared_ptr<TemplateDef>, std::less<>> templates;
    /// The "$include" files of the scene by full path, read once and kept as long as the scene is.
    mutable std::map<std::string, std::shared_ptr<const Json>, std::less<>> includes;
    /// A component description with its type found and its fields matched (an "$include" merged in),
    /// so that building it again only reads the values.
    struct ComponentPlan {
        const TypeInfo* info = nullptr;
        std::optional<bool> enabled;
        /// Values in the node or in its include, which `includes` keeps.
        std::vector<std::pair<const FieldInfo*, const Json*>> fields;
    };
    /// Plans by the description's node, made at its first build; the nodes live as long as the scene.
    mutable std::unordered_map<const Json*, ComponentPlan> componentPlans;
    /// An object description's own fields, read and checked once.
    struct ObjectPlan {
        std::optional<bool> active;
        std::optional<int> layer;
        std::optional<Vector3> position, rotation, scale;
        const Json* components = nullptr;
        const Json* children = nullptr;
    };
    mutable std::unordered_map<const Json*, ObjectPlan> objectPlans;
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

    /// Parses a scene file and checks every template by building it once. nullptr and an error line
    /// naming the file, object path and field on failure.
    static std::shared_ptr<SceneDef> Parse(Engine& engine, const std::string& file,
                                           const std::string& sceneName);

    /// Builds the root objects of the scene; empty with `error` set on failure.
    std::vector<std::shared_ptr<GameObject>> BuildScene(std::string& error);
    /// Builds one copy of a template, named after it with "(Clone)".
    std::shared_ptr<GameObject> BuildTemplate(const TemplateDef& tmpl, std::string& error);

  private:
    // `name` replaces the node's own name when given (a template's copy).
    std::shared_ptr<GameObject> BuildObject(const Json& node, GameObject* parent,
                                            const std::string& parentPath, std::string& error,
                                            const std::string* name = nullptr);
    bool ReadComponent(GameObject& go, const std::string& path, const Json& node, std::string& error);
    bool PlanObject(const Json& node, const std::string& path, SceneDef::ObjectPlan& plan,
                    std::string& error);
    bool PlanComponent(const std::string& path, const Json& node, SceneDef::ComponentPlan& plan,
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
        std::string path;
        const std::string* type;
        const std::string* field;
    };
    std::vector<DeferredWhere> deferredWhere_;
};

}  // namespace engine
