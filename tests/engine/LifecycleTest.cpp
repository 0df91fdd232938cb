#include <gtest/gtest.h>

#include <functional>
#include <cmath>
#include <limits>

#include "Recorder.h"
#include "engine/testing/Harness.h"

using namespace engine;
using enginetest::Entries;
using enginetest::Journal;

namespace {

class Lifecycle : public ::testing::Test {
  protected:
    void SetUp() override {
        Journal().clear();
        enginetest::RegisterTestTypes(h.registry());
    }
    engine::testing::Harness h;
};

constexpr const char* kOrderedScene = R"({
  "objects": [
    {"name": "A", "components": [{"type": "LateRecorder", "tag": "late"}]},
    {"name": "B", "components": [{"type": "Recorder", "tag": "plain"}],
     "children": [{"name": "C", "components": [{"type": "EarlyRecorder", "tag": "early"}]}]}
  ]
})";

TEST_F(Lifecycle, EveryComponentWakesBeforeAnyStartAndStartsBeforeItsUpdate) {
    ASSERT_TRUE(h.LoadSceneText(kOrderedScene));
    EXPECT_EQ(Entries("awake").size(), 3u);
    EXPECT_TRUE(Entries("start").empty()) << "no Start step during the load itself";
    h.Step();
    const std::vector<std::string> expected = {// Wake follows execution order too.
                                               "awake early",  "awake plain",  "awake late",
                                               "start early",  "start plain",  "start late",
                                               "update early", "update plain", "update late"};
    EXPECT_EQ(Journal(), expected);
    h.Step();
    EXPECT_EQ(Entries("start").size(), 3u) << "Start runs once";
    EXPECT_EQ(Entries("update").size(), 6u);
}

TEST_F(Lifecycle, InactiveObjectsWakeButStartOnlyOnceActivated) {
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [{"name": "Off", "active": false,
        "components": [{"type": "Recorder", "tag": "off"}]}]})"));
    h.Step();
    EXPECT_EQ(Journal(), std::vector<std::string>{"awake off"});
    EXPECT_EQ(h.engine().Find("Off/"), h.engine().roots().front().get())
        << "an empty tail is the root itself";
    GameObject* off = h.engine().roots().front().get();
    off->SetActive(true);
    h.Step();
    EXPECT_EQ(Entries("start"), std::vector<std::string>{"start off"});
}

TEST_F(Lifecycle, TemplateCopiesAreNamedCloneAndWakeAtOnce) {
    ASSERT_TRUE(h.LoadSceneText(R"({
      "objects": [{"name": "Spawner"}],
      "templates": {"Coin": {"components": [{"type": "Counter", "target": {"$object": "./Shine"}}],
                             "children": [{"name": "Shine"}]}}
    })"));
    TemplateRef coin = h.engine().FindTemplate("Coin");
    ASSERT_TRUE(coin);
    GameObject* a = h.engine().Instantiate(coin, {1, 2, 0}, {0, 0, 90});
    GameObject* b = h.engine().Instantiate(coin, {3, 4, 0}, {0, 0, 0});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name(), "Coin(Clone)");
    EXPECT_EQ(a->transform().position(), (Vector3{1, 2, 0}));
    EXPECT_FLOAT_EQ(a->transform().eulerAngles().z, 90);
    // A reference inside a template points into its own copy.
    EXPECT_EQ(a->GetComponent<enginetest::Counter>()->target.get(), a->transform().Find("Shine"));
    EXPECT_EQ(b->GetComponent<enginetest::Counter>()->target.get(), b->transform().Find("Shine"));
}

TEST_F(Lifecycle, FindByNameSeesActiveObjectsAndPathsSeeInactiveChildren) {
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"name": "MENU", "children": [{"name": "Panel", "active": false, "children": [{"name": "Flag"}]}]},
      {"name": "Flag"}
    ]})"));
    Engine& e = h.engine();
    GameObject* rootFlag = e.roots()[1].get();
    EXPECT_EQ(e.Find("Flag"), rootFlag) << "the only active one";
    EXPECT_EQ(e.Find("Panel"), nullptr) << "inactive objects are not found by name";
    ASSERT_NE(e.Find("MENU/Panel"), nullptr);
    EXPECT_FALSE(e.Find("MENU/Panel")->activeSelf());
    EXPECT_EQ(e.Find("MENU/Panel/Flag")->path(), "MENU/Panel/Flag");
    EXPECT_EQ(e.Find("MENU/Nothing"), nullptr);
    EXPECT_EQ(e.Find("Nothing/Panel"), nullptr);
}

// Whether an object is active in the tree is kept between changes: every kind of change must reach
// the objects below the one changed.
TEST_F(Lifecycle, ActiveInHierarchyFollowsEveryChangeAboveIt) {
    struct Case {
        const char* change;
        void (*apply)(Engine&, GameObject& top, GameObject& mid, GameObject& other);
        bool leafActive;
    };
    const Case cases[] = {
        {"top made inactive",
         [](Engine&, GameObject& top, GameObject&, GameObject&) { top.SetActive(false); }, false},
        {"middle made inactive, then active",
         [](Engine&, GameObject&, GameObject& mid, GameObject&) {
             mid.SetActive(false);
             mid.SetActive(true);
         },
         true},
        {"middle moved under an inactive object",
         [](Engine&, GameObject&, GameObject& mid, GameObject& other) { mid.transform().SetParent(&other); },
         false},
        {"middle moved to the top level",
         [](Engine&, GameObject& top, GameObject& mid, GameObject&) {
             top.SetActive(false);
             mid.transform().SetParent(nullptr);
         },
         true},
        {"top destroyed",
         [](Engine& e, GameObject& top, GameObject&, GameObject&) { e.DestroyImmediate(&top); }, false},
    };
    for (const Case& c : cases) {
        Engine& e = h.engine();
        GameObject* top = e.CreateObject("Top");
        GameObject* mid = e.CreateObject("Mid", top);
        GameObject* leaf = e.CreateObject("Leaf", mid);
        GameObject* other = e.CreateObject("Other");
        other->SetActive(false);
        ASSERT_TRUE(leaf->activeInHierarchy()) << c.change;  // asked before the change, so kept
        // Held weakly: a case may free one of them.
        const Ref<GameObject> topRef = top->ref(), otherRef = other->ref();
        c.apply(e, *top, *mid, *other);
        // A destroyed object stays readable until the frame ends.
        EXPECT_EQ(leaf->activeInHierarchy(), c.leafActive) << c.change;
        h.Step();
        for (const auto& r : {topRef, otherRef})
            if (GameObject* g = r.get()) e.DestroyImmediate(g);
        h.Step();
    }
}

TEST_F(Lifecycle, DestructionAtEndOfFrameAfterDelayAndAtOnce) {
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"name": "Later", "components": [{"type": "Recorder", "tag": "later"}]},
      {"name": "Delayed", "components": [{"type": "Recorder", "tag": "delayed"}]},
      {"name": "Now", "components": [{"type": "Recorder", "tag": "now"}]}
    ]})"));
    Engine& e = h.engine();
    h.Step();
    Ref<GameObject> later = e.Find("Later")->ref();
    e.Destroy(e.Find("Later"));
    e.Destroy(e.Find("Delayed"), 3.0f);
    EXPECT_NE(e.Find("Later"), nullptr) << "still there until the frame ends";
    e.DestroyImmediate(e.Find("Now"));
    EXPECT_EQ(e.Find("Now"), nullptr);
    EXPECT_EQ(Entries("destroy"), std::vector<std::string>{"destroy now"});
    h.Step();
    EXPECT_EQ(e.Find("Later"), nullptr);
    EXPECT_FALSE(later) << "a reference to a destroyed object reads as null";
    h.StepSeconds(2.8f);
    EXPECT_NE(e.Find("Delayed"), nullptr);
    h.StepSeconds(0.3f);
    EXPECT_EQ(e.Find("Delayed"), nullptr);
    EXPECT_EQ(Entries("destroy").size(), 3u);
}

TEST(SceneReload, KeepsKeptAliveObjectsAndClassValuesAndRebuildsTheRest) {
    engine::testing::Harness::Options o;
    o.dataDir = ENGINE_FIXTURES;
    engine::testing::Harness h(std::move(o));
    enginetest::RegisterTestTypes(h.registry());
    Journal().clear();
    enginetest::Counter::loads = 0;
    Engine& e = h.engine();
    e.LoadScene("Reload");
    h.Step();  // the load happens at the end of this frame
    GameObject* cam = e.Find("Main Camera");
    ASSERT_NE(cam, nullptr);
    e.DontDestroyOnLoad(cam);
    cam->transform().localPosition = {-22, 0, -10};
    Ref<GameObject> firstLevel = e.Find("Level")->ref();
    h.Step();

    e.ReloadScene();
    EXPECT_TRUE(firstLevel) << "the load waits for the end of the frame";
    h.Step();
    EXPECT_FALSE(firstLevel) << "the old level object is gone";
    ASSERT_NE(e.Find("Level"), nullptr) << "and a new one was built";
    EXPECT_EQ(enginetest::Counter::loads, 2) << "the class-level count crossed the reload";
    EXPECT_EQ(Entries("destroy"), std::vector<std::string>{"destroy level"});
    // The kept camera is still where it was put; the scene's own copy was built beside it.
    int cameras = 0;
    for (const auto& r : e.roots())
        if (r->name() == "Main Camera") {
            ++cameras;
            if (r.get() == cam) {
                EXPECT_EQ(cam->transform().position().x, -22);
            }
        }
    EXPECT_EQ(cameras, 2);

    log::Clear();
    e.LoadScene("Missing");
    h.Step();
    EXPECT_TRUE(log::Contains(LogLevel::Error, "scenes/Missing.json"));
    EXPECT_NE(e.Find("Level"), nullptr) << "a scene that does not load leaves the loaded one";

    // A name from a scene field gets the check --scene gets: nothing outside data/scenes is read.
    for (const char* name : {"../scenes/Reload", "/etc/passwd", "", "Re load"}) {
        log::Clear();
        Ref<GameObject> level = e.Find("Level")->ref();
        e.LoadScene(name);
        h.Step();
        EXPECT_TRUE(level) << name;
        ASSERT_EQ(log::Count(LogLevel::Error), 1) << name;
        EXPECT_TRUE(log::Contains("LoadScene refused \"" + std::string(name) + "\"")) << name;
    }
}

TEST_F(Lifecycle, ContinuationsResumeInTheFrameTheirTimeComes) {
    ASSERT_TRUE(
        h.LoadSceneText(R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "tag": "a"}]}]})"));
    h.Step();
    auto* rec = h.engine().Find("A")->GetComponent<enginetest::Recorder>();
    long long firedAt = -1, endOfFrameAt = -1;
    rec->Invoke(0.5f, [&] { firedAt = h.engine().time().frameCount(); });
    rec->InvokeAtEndOfFrame([&] { endOfFrameAt = h.engine().time().frameCount(); });
    const long long start = h.engine().time().frameCount();
    h.Step(0.25f);
    EXPECT_EQ(endOfFrameAt, start + 1);
    EXPECT_EQ(firedAt, -1);
    h.Step(0.2f);
    EXPECT_EQ(firedAt, -1) << "0.45 s is not yet 0.5 s";
    h.Step(0.1f);
    EXPECT_EQ(firedAt, start + 3);

    bool cancelled = true;
    rec->Invoke(0.1f, [&] { cancelled = false; });
    h.engine().Destroy(rec->gameObject());
    h.StepSeconds(0.5f);
    EXPECT_TRUE(cancelled) << "a continuation goes with its object";
}

// A main loop may sleep as long as SecondsUntilNextFrame says: nothing the engine knows of is due
// before then, and anything that may change the picture asks for the next frame.
TEST_F(Lifecycle, TheNextFrameIsDueWhenSomethingIsWaiting) {
    ASSERT_TRUE(
        h.LoadSceneText(R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "tag": "a"}]}]})"));
    Engine& e = h.engine();
    h.StepFrames(2);
    constexpr double kNever = std::numeric_limits<double>::infinity();
    ASSERT_EQ(e.SecondsUntilNextFrame(), kNever) << "a still scene waits for an event";
    auto* rec = e.Find("A")->GetComponent<enginetest::Recorder>();
    const float dt = 0.1f;
    struct Case {
        const char* what;
        std::function<void()> make;
        double expected;
    };
    const std::vector<Case> cases = {
        {"a continuation", [&] { rec->Invoke(0.5f, [] {}); }, 0.4},
        {"a delayed destruction", [&] { e.Destroy(e.CreateObject("Later"), 2.0f); }, 1.9},
        {"a wake request", [&] { e.WakeAt(e.time().time() + 1.0); }, 0.9},
        {"at half speed", [&] { e.time().timeScale = 0.5f; e.WakeAt(e.time().time() + 1.0); }, 1.9},
        {"an event", [&] { e.input().PointerMove({5, 5}); }, 0},
        {"an object made in the frame", [&] { rec->Invoke(0.05f, [&] { e.CreateObject("New"); }); }, 0},
    };
    for (const Case& c : cases) {
        c.make();
        h.Step(dt);
        EXPECT_NEAR(e.SecondsUntilNextFrame(), c.expected, 1e-4) << c.what;
        // Settle again: what was due runs, then nothing is left to wait for.
        e.time().timeScale = 1;
        for (int i = 0; i < 40 && e.SecondsUntilNextFrame() != kNever; ++i) h.Step(0.1f);
        EXPECT_EQ(e.SecondsUntilNextFrame(), kNever) << c.what << ", once it is done";
        if (std::string(c.what) == "a delayed destruction") {
            EXPECT_EQ(e.Find("Later"), nullptr);
        }
    }
}

// The frame after a sleep is given the time slept, so what was due is due; a long stall without a
// planned sleep is not.
TEST(FrameSeconds, RealTimeUpToATenthOrThePlannedSleep) {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    struct Case {
        double elapsed, planned;
        float expected;
    };
    const Case cases[] = {
        {1.0 / 60, 0, 1.0f / 60},  // a frame at the display's rate
        {0.5, 0, 0.1f},            // the window was held: at most a tenth
        {3.0, 3.0, 3.0f},          // a timer's sleep is seen whole
        {0.4, 3.0, 0.4f},          // woken early by a touch
        {20.0, 3.0, 3.1f},         // slept far longer than asked (a suspended machine)
        {20.0, kNever, 0.1f},      // only an event could wake it: nothing was due
        {-0.5, 0, 0.0f},           // a clock that went back
        {std::nan(""), 0, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(FrameSeconds(c.elapsed, c.planned), c.expected) << c.elapsed << " s after planning " << c.planned;
}

}  // namespace
