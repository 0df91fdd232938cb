#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/Physics2D.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

TEST(Camera, ScreenToWorldWithAViewportAndBack) {
    engine::testing::Harness::Options o;
    o.width = 1000;
    o.height = 2000;
    engine::testing::Harness h(std::move(o));
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [{"name": "Main Camera", "position": [-11, 0, -10],
      "components": [{"type": "Camera", "orthographicSize": 5, "rect": [0.1, 0, 0.8, 1]}]}]})"));
    Camera* cam = h.engine().mainCamera();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->aspect(), 800.0f / 2000.0f);
    struct Case {
        Vector3 screen;
        Vector3 world;
    } cases[] = {
        {{500, 1000, 10}, {-11, 0, 0}},     // centre of the viewport
        {{100, 0, 10}, {-13, -5, 0}},       // its lower-left corner: x half-width 5 * 0.4 = 2
        {{900, 2000, 10}, {-9, 5, 0}},      // its upper-right corner
        {{0, 1000, 10}, {-11 - 2.5f, 0, 0}}, // left of the viewport extrapolates
    };
    for (const auto& c : cases) {
        const Vector3 w = cam->ScreenToWorldPoint(c.screen);
        EXPECT_NEAR(w.x, c.world.x, 1e-4);
        EXPECT_NEAR(w.y, c.world.y, 1e-4);
        EXPECT_NEAR(w.z, c.world.z, 1e-4);
        const Vector3 back = cam->WorldToScreenPoint(w);
        EXPECT_NEAR(back.x, c.screen.x, 1e-2);
        EXPECT_NEAR(back.y, c.screen.y, 1e-2);
    }
}

TEST(Raycast, TakesTheNearestEnabledColliderAndNeverADisabledOne) {
    engine::testing::Harness h;
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "Far", "position": [0, 0, 1], "components": [{"type": "BoxCollider2D", "size": [4, 4]}]},
      {"name": "Near", "position": [0, 0, -1], "components": [{"type": "BoxCollider2D", "size": [1, 1]}]},
      {"name": "NearerButOff", "position": [0, 0, -2], "components": [{"type": "BoxCollider2D", "enabled": false}]},
      {"name": "Hidden", "active": false, "position": [0, 0, -3], "components": [{"type": "CircleCollider2D"}]},
      {"name": "SameZ1", "position": [3, 0, 0], "components": [{"type": "CircleCollider2D", "radius": 0.5}]},
      {"name": "SameZ2", "position": [3, 0, 0], "components": [{"type": "CircleCollider2D", "radius": 0.5}]},
      {"name": "Turned", "position": [-3, 0, 0], "rotation": [0, 0, 90], "scale": [2, 1, 1],
       "components": [{"type": "BoxCollider2D", "size": [1, 0.2]}]}
    ]})"));
    Engine& e = h.engine();
    struct Case {
        Vector2 point;
        const char* hit;
    } cases[] = {
        {{0, 0}, "Near"},
        {{1.5f, 1.5f}, "Far"},
        {{0, 2.1f}, nullptr},
        {{3, 0.4f}, "SameZ2"},      // equal z: the one drawn last
        {{-3, 0.9f}, "Turned"},     // 2 units long after scaling, standing upright after the turn
        {{-3.9f, 0}, nullptr},
    };
    // Many casts at once against one state of the scene find the same, and so does the full list.
    const Engine::RaycastBatch batch(e);
    for (const auto& c : cases) {
        RaycastHit2D hit = e.Raycast(c.point);
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_EQ(batch.At(c.point).collider, hit.collider);
        const auto all = e.RaycastAll(c.point);
        EXPECT_EQ(all.empty() ? nullptr : all.front().collider, hit.collider);
        if (!c.hit) {
            EXPECT_FALSE(hit);
        } else {
            ASSERT_TRUE(hit);
            EXPECT_EQ(hit.gameObject()->name(), c.hit);
        }
    }
    e.Find("Near")->GetComponent<Collider2D>()->SetEnabled(false);
    EXPECT_EQ(e.Raycast({0, 0}).gameObject()->name(), "Far");
}

}  // namespace
