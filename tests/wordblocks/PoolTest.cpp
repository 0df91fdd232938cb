#include <gtest/gtest.h>

#include "boardgen/Utilities.h"
#include "engine/Log.h"
#include "engine/testing/Harness.h"
#include "wordblocks/ObjectPool.h"
#include "wordblocks/SingletonComponent.h"

namespace {
const char* kScene = R"({"objects": [{"name": "Holder"}],
  "templates": {"Piece": {"components": []}}})";
}

TEST(ObjectPool, HandsOutInactiveCopiesAndGrows) {
    engine::testing::Harness h;
    ASSERT_TRUE(h.LoadSceneText(kScene));
    engine::GameObject* holder = h.engine().Find("Holder");
    ObjectPool pool(h.engine(), h.engine().FindTemplate("Piece"), 16, holder);
    ASSERT_EQ(pool.instantiatedObjects().size(), 16u);
    EXPECT_EQ(holder->transform().childCount(), 16);
    EXPECT_EQ(pool.instantiatedObjects()[0]->name(), "Piece(Clone)");
    // Not activated: the same copy again.
    EXPECT_EQ(pool.GetObject(), pool.GetObject());
    std::vector<engine::GameObject*> taken;
    for (int i = 0; i < 17; ++i) {
        engine::GameObject* go = pool.GetObject();
        go->SetActive(true);
        taken.push_back(go);
    }
    EXPECT_EQ(pool.instantiatedObjects().size(), 17u);
    EXPECT_EQ(taken[0], pool.instantiatedObjects()[0]);
    taken[3]->SetActive(false);
    EXPECT_EQ(pool.GetObject(), taken[3]);
    pool.ReturnAllObjectsToPool();
    for (auto* go : pool.instantiatedObjects()) EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(pool.GetObject(), taken[0]);
}

namespace {
class Solo : public SingletonComponent<Solo> {
  public:
    static constexpr const char* kTypeName = "Solo";
};
}  // namespace

TEST(SingletonComponent, FirstInstanceKeepsTheSlotUntilDestroyed) {
    engine::testing::Harness h;
    EXPECT_EQ(Solo::Instance(), nullptr);
    EXPECT_TRUE(
        engine::log::Contains("[SingletonComponent] Returning null instance for component of type Solo."));
    auto* a = h.engine().CreateObject("A")->AddComponent<Solo>();
    auto* b = h.engine().CreateObject("B")->AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), a);
    EXPECT_NE(b, a);
    EXPECT_TRUE(engine::log::Contains("[SingletonComponent] Instance already set for type Solo"));
    h.engine().DestroyImmediate(a->gameObject());
    EXPECT_EQ(Solo::InstanceOrNull(), nullptr);
    auto* c = h.engine().CreateObject("C")->AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), c);
}

TEST(Utilities, PointerHelpersReadTheFirstTouchOnly) {
    engine::testing::Harness h;
    auto& in = h.engine().input();
    in.simulateMouseWithTouches = false;
    in.PointerMove({300, 400});
    EXPECT_EQ(Utilities::MousePosition(h.engine()), (engine::Vector2{0, 0}));
    EXPECT_TRUE(Utilities::MouseNone(h.engine()));
    in.TouchDown(0, {10, 20});
    EXPECT_EQ(Utilities::MousePosition(h.engine()), (engine::Vector2{10, 20}));
    EXPECT_TRUE(Utilities::MouseDown(h.engine()));
    EXPECT_FALSE(Utilities::MouseNone(h.engine()));
    h.Step();
    in.TouchCancel(0);
    EXPECT_FALSE(Utilities::MouseUp(h.engine()));  // a cancelled touch is no release
    h.Step();
    in.TouchDown(1, {5, 5});
    h.Step();
    in.TouchUp(1, {5, 5});
    EXPECT_TRUE(Utilities::MouseUp(h.engine()));
}

TEST(Utilities, WorldSizeFollowsTheMainCamera) {
    engine::testing::Harness h;  // 1080 x 1920
    ASSERT_TRUE(h.LoadSceneText(
        R"({"objects": [{"name": "Main Camera", "components": [{"type": "Camera", "orthographicSize": 8}]}]})"));
    EXPECT_FLOAT_EQ(Utilities::WorldHeight(h.engine()), 16);
    EXPECT_NEAR(Utilities::WorldWidth(h.engine()), 16 * 1080.0f / 1920.0f, 1e-4);
}
