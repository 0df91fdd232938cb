#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Backend.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Physics2D.h"
#include "engine/StringHash.h"
#include "engine/Time.h"

namespace engine {

class Camera;
class Collider2D;
class SettingsStore;
class TypeRegistry;
struct SceneDef;
struct TemplateDef;

/// A reference to a template (a prefab) of a loaded scene file.
struct TemplateRef {
    std::shared_ptr<const TemplateDef> def;
    explicit operator bool() const { return def != nullptr; }
    const std::string& name() const;
};

/// The result of a 2D ray cast.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    GameObject* gameObject() const;
    explicit operator bool() const { return collider != nullptr; }
};

/// A part of the engine that takes part in every frame (the UI's event and layout pass, say).
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    /// After events are polled, before any Start or Update step.
    virtual void OnInput(Engine&) {}
    /// After LateUpdate, before the draw list is built.
    virtual void BeforeRender(Engine&) {}
    /// Adds draw passes after those of the cameras (screen-space overlays).
    virtual void Render(Engine&, DrawList&) {}
    /// The screen point (bottom-left origin) of an object that this system draws without a camera,
    /// or nothing when the object is not one of those.
    virtual std::optional<Vector2> ScreenPointOf(Engine&, const GameObject&) const { return std::nullopt; }
};

struct EngineOptions {
    /// Folder of shipped data: scenes, content, pictures, sounds, Resources/.
    std::string dataDir;
    /// Folder of the player's files (save data).
    std::string persistentDataDir;
};

/// Owns the scene objects, drives the frame, and gives components their services.
///
/// One frame (Step): poll events → systems' OnInput → Start steps → Update → continuations due →
/// LateUpdate → systems' BeforeRender → draw list → Present → announcements → end-of-frame continuations →
/// end-of-frame destruction → a requested scene load → settings commit → input flags cleared.
class Engine {
  public:
    Engine(std::unique_ptr<Backend> backend, std::unique_ptr<SettingsStore> settings,
           std::shared_ptr<TypeRegistry> registry, EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- frame ----------------------------------------------------------------------------------
    /// Runs one frame that lasted dt seconds of game time.
    void Step(float dt);
    /// Asks for a frame once game time reaches `gameTime` (at once when it has), for work that runs in
    /// Update and shows later: a timer adding up frame time, a running animation or tween. Kept until a
    /// frame runs at or after that time.
    void WakeAt(double gameTime);
    /// Asks for the next frame (something moves or counts down every frame).
    void KeepAwake() { WakeAt(time_.time_); }
    /// Wall-clock seconds, after the last Step, until a frame has anything to do: 0 when the next
    /// frame may change what is drawn (input came, the drawing or the objects changed, something asked
    /// to stay awake); else until the earliest continuation, delayed destruction or wake request;
    /// infinity when only an event can change anything. A main loop may sleep that long.
    double SecondsUntilNextFrame() const { return secondsUntilNextFrame_; }
    /// Wall-clock milliseconds; the headless backend lets tests drive it.
    double wallClockMs() { return backend_->WallClockMs(); }
    /// Today's local calendar day (engine/Calendar.h): the day set by SetToday, else the backend's.
    int today() { return today_ ? *today_ : backend_->LocalDay(); }
    /// Sets the day that today() gives (tests, replays); nullopt goes back to the backend's clock.
    void SetToday(std::optional<int> day) { today_ = day; }
    Time& time() { return time_; }
    Input& input() { return input_; }
    Backend& backend() { return *backend_; }
    SettingsStore& settings() { return *settings_; }
    TypeRegistry& registry() { return *registry_; }
    int screenWidth() const { return backend_->screenWidth(); }
    int screenHeight() const { return backend_->screenHeight(); }
    /// A short pulse of the vibrator where the device has one.
    void Vibrate(int milliseconds) { backend_->Vibrate(milliseconds); }
    /// Says a text to the player's screen reader; the texts of one frame go to the backend as one,
    /// in order, after the frame is presented.
    void Announce(std::string_view text);
    /// Screen pixels per CSS pixel, above 0: hit areas and "phone held sideways" are judged in CSS pixels.
    float pixelRatio() const {
        const float r = backend_->pixelRatio();
        return r > 0 ? r : 1.0f;
    }
    /// The player's text size, a factor of every text's size (1, 1.25, 1.5); 1 until a setting sets it.
    float textScale() const { return textScale_; }
    /// Sets the text size; a factor that is not finite and above 0 leaves it as it was and returns false.
    bool SetTextScale(float scale);
    /// Motion is calm (slides and tweens instant, nothing flashing): the player's own switch, or the
    /// platform's reduced-motion preference.
    bool calmMotion() const { return calmMotion_ || backend_->PrefersReducedMotion(); }
    /// The player's own switch; the platform's preference holds whatever it says.
    void SetCalmMotion(bool calm) { calmMotion_ = calm; }
    /// The draw list of the last frame.
    const DrawList& lastDrawList() const { return drawList_; }
    /// An empty item list for a pass of the list being built, with the storage of an old one when
    /// there is one (systems' Render steps).
    std::vector<DrawItem> SpareItemStorage();
    void AddSystem(std::unique_ptr<EngineSystem> system);
    template <class T>
    T* GetSystem() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // --- scenes ---------------------------------------------------------------------------------
    /// Asks for the scene file data/scenes/<name>.json to be loaded at the end of this frame. A name
    /// that is not a scene name (IsSceneName) is refused with an error line. Each scene file is read,
    /// parsed and planned once per path and engine (its "$include" files once per scene file); later
    /// loads build from those plans, so a file changed on disk during a run is not read again.
    void LoadScene(std::string_view name);
    /// 1 to 100 letters, digits, "-" and "_": a name that stays inside data/scenes.
    static bool IsSceneName(std::string_view name);
    /// Asks for the current scene to be loaded again at the end of this frame.
    void ReloadScene() { LoadScene(currentScene_); }
    /// Loads a scene file now (start-up and tests). On failure logs the file, object path and field,
    /// keeps the scene that was loaded, and returns false.
    bool LoadSceneFileNow(const std::string& path, std::string_view sceneName = {});
    const std::string& currentSceneName() const { return currentScene_; }
    /// A template of the loaded scene by name; empty when there is none.
    TemplateRef FindTemplate(std::string_view name) const;

    // --- objects --------------------------------------------------------------------------------
    /// A new root object, active, at the origin.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    /// A copy of a template, named after it with "(Clone)", at a world position and rotation. Its
    /// components wake at once; they start in the next Start phase.
    GameObject* Instantiate(const TemplateRef& tmpl, const Vector3& position, const Vector3& eulerAngles,
                            GameObject* parent = nullptr);
    GameObject* Instantiate(const TemplateRef& tmpl, GameObject* parent = nullptr);
    /// Destroys at the end of the frame, or after delaySeconds of game time.
    void Destroy(GameObject* go, float delaySeconds = 0);
    void Destroy(Component* c);
    /// Destroys now: OnDestroy runs at once and the object is gone for every later lookup.
    void DestroyImmediate(GameObject* go);
    /// Keeps a root object (and its children) alive across scene loads.
    void DontDestroyOnLoad(GameObject* go);

    /// A name without "/" finds an active object anywhere; "A/B/C" starts at the root A and walks
    /// children by name, inactive ones included. nullptr when nothing matches.
    GameObject* Find(std::string_view nameOrPath) const;
    const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }
    /// Every live component of type T on an active object, in creation order.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        // Each type's components are sorted out once per structural change: frames ask often.
        static const char type = 0;
        std::vector<T*> out;
        for (Component* c : ComponentsOf(&type, [](Component* x) { return ComponentCast<T>(x) != nullptr; }))
            if (!c->isDestroyed() && (includeInactive || c->gameObject()->activeInHierarchy()))
                out.push_back(ComponentCast<T>(c));
        return out;
    }

    // --- cameras and physics --------------------------------------------------------------------
    /// The enabled camera on "Main Camera", else the enabled camera of lowest depth.
    Camera* mainCamera() const;
    /// Where an object is on the screen (bottom-left origin): asked of the systems first (screen-space
    /// overlays), else through the main camera; nothing without a camera.
    std::optional<Vector2> ScreenPointOf(const GameObject& go);
    std::vector<Camera*> cameras() const;
    /// Zero-direction ray cast: the enabled collider on an active object whose shape contains the point,
    /// nearest to the camera (smallest z, then the one drawn last).
    RaycastHit2D Raycast(Vector2 worldPoint) const;
    /// Every collider containing the point, nearest first.
    std::vector<RaycastHit2D> RaycastAll(Vector2 worldPoint) const;
    /// Ray casts at many points against one state of the scene (nothing moves or changes between them,
    /// as while a frame's controls are listed): the colliders and their places are taken once, and At(p)
    /// gives what Raycast(p) gives.
    class RaycastBatch {
      public:
        explicit RaycastBatch(const Engine& engine);
        RaycastHit2D At(Vector2 worldPoint) const;

      private:
        struct Entry {
            Collider2D* collider;
            ColliderPlace place;
            int order;
        };
        std::vector<Entry> entries_;
    };

    // --- platform -------------------------------------------------------------------------------
    const std::string& dataDir() const { return options_.dataDir; }
    const std::string& persistentDataDir() const { return options_.persistentDataDir; }
    /// The text of data/Resources/<path> (or <path>.txt); nullopt when absent. Refuses paths that
    /// leave the resources folder.
    std::optional<std::string> LoadTextResource(std::string_view path) const;
    /// A picture of the data folder ("quiz/pictures/a.png", or "atlas.json#name"), cached.
    std::optional<Sprite> LoadSprite(std::string_view ref);
    /// `size` (from an atlas): a backend that loads pictures itself is handed the picture unread.
    std::shared_ptr<Texture2D> LoadTexture(std::string_view path, std::optional<std::pair<int, int>> size = {});
    AudioClip LoadAudioClip(std::string_view path) const;
    /// Opens the addresses UrlRefusal lets through (http, https, mail to the report address); anything
    /// else is refused with a log line. True when the address was handed to the backend to open.
    bool OpenURL(std::string_view url);
    /// Game code that wrote a file of the persistent data folder says so; the backend hears of it at
    /// the end of the frame, together with the settings commit.
    void PersistentDataChanged() { persistentDataChanged_ = true; }
    /// Ends the run after this frame.
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_ || backend_->quitRequested(); }

    // --- internals shared with components and the loader -----------------------------------------
    void AddPendingContinuation(Component* owner, double dueTime, bool endOfFrame, std::function<void()> fn);
    void CancelContinuations(Component* owner);
    void ForEachComponent(const std::function<void(Component&)>& fn) const;
    unsigned long long NextSeq() { return ++seq_; }
    /// True while a scene or a template is being built: components wake when the build ends.
    bool inSceneLoad() const { return building_ > 0; }
    /// Bumped by every structural change; the ordered component list is rebuilt when it moves.
    void MarkStructureChanged() {
        ++structureVersion_;
        ++hierarchyVersion_;
    }
    /// Moves with every structural change (objects or components added or destroyed), so that lists
    /// of components kept elsewhere know when to be made again.
    unsigned long long structureVersion() const { return structureVersion_; }
    /// Moves with every rename and every new parent; objects keep their paths until it does.
    unsigned long long pathsVersion() const { return pathsVersion_; }
    void PathsChanged() { ++pathsVersion_; }
    /// Moves with every structural change, active flag change, new parent and new sibling order, so
    /// that what follows the tree's shape (whether an object is active in it) can be kept until it does.
    unsigned long long hierarchyVersion() const { return hierarchyVersion_; }
    void HierarchyChanged() { ++hierarchyVersion_; }
    /// Where the hierarchy version is kept, for objects that read it in inline code.
    const unsigned long long* hierarchyVersionAddress() const { return &hierarchyVersion_; }

  private:
    friend class Transform;
    friend class GameObject;
    friend class SceneBuilder;
    struct Continuation {
        Ref<Component> owner;
        Component* rawOwner;
        double dueTime;
        bool endOfFrame;
        std::function<void()> fn;
    };
    struct PendingDestroy {
        Ref<GameObject> target;
        double dueTime;
    };

    void RunStarts();
    void RunUpdates(bool late);
    void RunContinuations(bool endOfFrame);
    void RunDestroyQueue();
    void BuildDrawList();
    void LendItemStorage();
    const std::vector<class Renderer*>& SortedRenderers();
    DrawPass DrawCamera(Camera& cam, const std::vector<class Renderer*>& renderers);
    void DropUnseenItems(DrawPass& pass);
    void DestroyNow(GameObject* go);
    const std::vector<Component*>& Ordered();
    void WakeTree(GameObject* go);
    void WakeTrees(const std::vector<GameObject*>& roots);
    GameObject* BuildCopy(const TemplateRef& tmpl, GameObject* parent);
    /// Puts a new object under its parent (or among the roots).
    GameObject* Attach(std::shared_ptr<GameObject> go, GameObject* parent);
    static bool ByExecutionOrder(const Component* a, const Component* b);
    bool DoLoadScene(const std::string& path, const std::string& sceneName);
    /// Commits the settings and tells the backend when persistent data changed.
    void CommitPersistentData();
    /// Sets secondsUntilNextFrame_ at the end of a frame; `changed` when it changed objects or input came.
    void PlanNextFrame(bool changed);

    std::unique_ptr<Backend> backend_;
    std::unique_ptr<SettingsStore> settings_;
    std::shared_ptr<TypeRegistry> registry_;
    EngineOptions options_;
    Time time_;
    Input input_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::vector<std::shared_ptr<GameObject>> roots_;
    std::vector<std::shared_ptr<GameObject>> graveyard_;  // freed after the phase that destroyed them
    std::vector<std::shared_ptr<Component>> componentGraveyard_;
    std::vector<Continuation> continuations_;
    std::vector<PendingDestroy> destroyQueue_;
    std::vector<double> wakeTimes_;
    double secondsUntilNextFrame_ = 0;
    std::vector<Ref<Component>> destroyComponents_;
    std::shared_ptr<const SceneDef> scene_;
    std::string currentScene_;
    std::optional<int> today_;
    std::string pendingScene_;
    bool loadRequested_ = false;
    int building_ = 0;
    unsigned long long structureVersion_ = 1;
    unsigned long long orderedVersion_ = 0;
    unsigned long long pathsVersion_ = 1;
    unsigned long long hierarchyVersion_ = 1;
    std::vector<Component*> ordered_;
    std::vector<Component*> bySeq_;  // ordered_ by creation, for ForEachComponent
    unsigned long long bySeqVersion_ = 0;
    // The components of one type in creation order, as of a structure version (FindObjectsOfType).
    struct OfType {
        const void* type;
        unsigned long long version;
        std::vector<Component*> items;
    };
    std::vector<OfType> ofType_;
    const std::vector<Component*>& ComponentsOf(const void* type, bool (*is)(Component*)) const;
    std::vector<Component*> frameList_;  // storage for the copies the Start and Update phases walk
    std::vector<class Renderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Collider2D*> colliders_;
    std::map<std::string, std::shared_ptr<const SceneDef>, std::less<>> sceneCache_;
    bool quitRequested_ = false;
    std::string announcement_;  // this frame's texts for the screen reader
    float textScale_ = 1;
    bool calmMotion_ = false;
    bool persistentDataChanged_ = false;
    unsigned long long durableCommitsSeen_ = 0;
    unsigned long long seq_ = 0;
    DrawList drawList_;
    // The list of the frame before, to tell whether this frame draws anything new.
    DrawList previousDrawList_;
    // The drawing order of the renderers, sorted again only when what it is sorted by changes.
    struct DrawSortKey {
        class Renderer* renderer;
        unsigned long long seq;  // of its object: a new renderer may take a destroyed one's address
        int sortingOrder;
        float z;
        bool operator==(const DrawSortKey&) const = default;
    };
    std::vector<DrawSortKey> drawSortKeys_, sortedKeysOf_;
    std::vector<class Renderer*> drawOrder_;
    // Item storage of the lists before, kept for the next passes.
    std::vector<std::vector<DrawItem>> spareItems_;
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> textureCache_;
    StringMap<std::optional<Sprite>> spriteCache_;
    // Each atlas file read once: a category names one atlas for each of its tens of pictures.
    struct AtlasRead;
    StringMap<std::shared_ptr<const AtlasRead>> atlasCache_;
};

}  // namespace engine
