#include <gtest/gtest.h>

#include "engine/Input.h"
#include "engine/Log.h"

using namespace engine;

namespace {

TEST(Input, PointerFlagsLastOneFrame) {
    Input in;
    in.PointerDown({10, 20});
    EXPECT_TRUE(in.GetMouseButtonDown());
    EXPECT_TRUE(in.GetMouseButton());
    in.EndFrame();
    EXPECT_FALSE(in.GetMouseButtonDown());
    EXPECT_TRUE(in.GetMouseButton());
    in.PointerUp({11, 21});
    EXPECT_TRUE(in.GetMouseButtonUp());
    EXPECT_FALSE(in.GetMouseButton());
    EXPECT_EQ(in.mousePosition(), (Vector2{11, 21}));
    in.EndFrame();
    EXPECT_FALSE(in.GetMouseButtonUp());
}

TEST(Input, TouchPhasesAndThePointerTheyDrive) {
    Input in;
    in.TouchDown(7, {1, 1});
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(in.GetMouseButtonDown()) << "the first finger is the pointer";
    in.TouchDown(8, {5, 5});
    in.EndFrame();
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
    in.TouchMove(7, {2, 3});
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vector2{1, 2}));
    EXPECT_EQ(in.mousePosition(), (Vector2{2, 3}));
    in.TouchUp(8, {5, 5});
    EXPECT_FALSE(in.GetMouseButtonUp()) << "the second finger is not the pointer";
    in.TouchCancel(7);
    EXPECT_FALSE(in.GetMouseButtonUp()) << "a cancelled touch is no release";
    in.EndFrame();
    EXPECT_EQ(in.touchCount(), 0);

    log::SetEcho(false);
    log::Clear();
    EXPECT_EQ(in.GetTouch(3).fingerId, 0);
    EXPECT_TRUE(log::Contains(LogLevel::Error, "out of range"));
}

TEST(Input, BackKeyReleaseIsSeenForOneFrame) {
    Input in;
    in.BackKeyReleased();
    EXPECT_TRUE(in.backKeyUp());
    in.EndFrame();
    EXPECT_FALSE(in.backKeyUp());
}

}  // namespace
