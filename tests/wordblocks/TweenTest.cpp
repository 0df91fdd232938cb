#include <gtest/gtest.h>

#include "boardgen/Utilities.h"
#include "engine/Log.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "wordblocks/Tween.h"

using TT = Tween::TweenType;
using TS = Tween::TweenStyle;
using LT = Tween::LoopType;

namespace {
// Moves the wall clock by whole milliseconds and runs one frame, so times land on exact numbers.
struct TweenRig {
    engine::testing::Harness h;
    engine::GameObject* go = h.engine().CreateObject("Animated");
    void Ms(int ms) {
        h.backend().wallClockMs += ms;
        h.Step(0.0f);
    }
};
}  // namespace

TEST(Tween, EasingCurvesAtHalfTime) {
    struct Case {
        TS style;
        float atHalf;
    };
    for (const Case c : {Case{TS::Linear, 50.0f}, Case{TS::EaseIn, 12.5f}, Case{TS::EaseOut, 87.5f}}) {
        TweenRig rig;
        Tween::PositionX(rig.go, c.style, 0, 100, 300, true, LT::None);
        rig.h.Step(0.0f);  // the tween starts: its cycle runs from now
        rig.Ms(150);
        EXPECT_NEAR(rig.go->transform().localPosition.x, c.atHalf, 0.01) << static_cast<int>(c.style);
        rig.Ms(150);
        EXPECT_FLOAT_EQ(rig.go->transform().localPosition.x, 100);
    }
}

TEST(Tween, ZeroDurationEndsAtTheFirstUpdateAndCallsBack) {
    TweenRig rig;
    int calls = 0;
    engine::GameObject* seen = nullptr;
    Tween* t = Tween::ScaleY(rig.go, TS::Linear, 1, 3, 0, LT::None);
    t->SetFinishCallback(
        [&](engine::GameObject* go, const std::optional<Tween::BundleObjects>& b) {
            ++calls;
            seen = go;
            EXPECT_TRUE(b.has_value());
        },
        Tween::BundleObjects{});
    rig.h.Step(0.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, rig.go);
    EXPECT_FLOAT_EQ(rig.go->transform().localScale.y, 3);
    // Gone at the end of that frame.
    EXPECT_EQ(Tween::GetTween(rig.go, TT::ScaleY), nullptr);
}

// Calm motion, from the player's switch or the platform's preference: a tween that runs once ends at
// its first update (its callback too); a looping one stays where it starts and calls nothing.
TEST(Tween, CalmMotionEndsATweenAtOnceAndHoldsALoopAtItsStart) {
    for (bool fromPlatform : {false, true}) {
        SCOPED_TRACE(fromPlatform ? "platform preference" : "player's switch");
        TweenRig rig;
        if (fromPlatform)
            rig.h.backend().reducedMotion = true;
        else
            rig.h.engine().SetCalmMotion(true);
        int calls = 0;
        Tween* once = Tween::PositionX(rig.go, TS::EaseOut, 0, 100, 400, true, LT::None);
        once->SetFinishCallback([&](engine::GameObject*, const std::optional<Tween::BundleObjects>&) { ++calls; },
                                std::nullopt);
        engine::GameObject* looped = rig.h.engine().CreateObject("Looped");
        looped->transform().localScale = {3, 3, 3};
        Tween::ScaleX(looped, TS::Linear, 1, 2, 400, LT::Reverse);
        rig.h.Step(0.0f);
        EXPECT_FLOAT_EQ(rig.go->transform().localPosition.x, 100);
        EXPECT_EQ(calls, 1);
        rig.Ms(250);
        EXPECT_FLOAT_EQ(looped->transform().localScale.x, 1);
        rig.Ms(400);
        EXPECT_FLOAT_EQ(looped->transform().localScale.x, 1);
        EXPECT_EQ(calls, 1);
    }
}

TEST(Tween, LoopsReverseAndResetCallBackEveryCycle) {
    {
        TweenRig rig;
        int calls = 0;
        Tween* t = Tween::ScaleX(rig.go, TS::Linear, 0, 1, 100, LT::Reverse);
        t->SetFinishCallback([&](auto*, const auto&) { ++calls; }, std::nullopt);
        rig.h.Step(0.0f);
        rig.Ms(100);
        EXPECT_FLOAT_EQ(rig.go->transform().localScale.x, 1);
        rig.Ms(50);
        EXPECT_NEAR(rig.go->transform().localScale.x, 0.5, 1e-4);  // the second cycle runs 1 -> 0
        rig.Ms(50);
        EXPECT_FLOAT_EQ(rig.go->transform().localScale.x, 0);
        EXPECT_EQ(calls, 2);
    }
    {
        TweenRig rig;
        int calls = 0;
        Tween* t = Tween::ScaleX(rig.go, TS::Linear, 2, 4, 100, LT::Reset);
        t->SetFinishCallback([&](auto*, const auto&) { ++calls; }, std::nullopt);
        rig.h.Step(0.0f);
        rig.Ms(100);
        EXPECT_FLOAT_EQ(rig.go->transform().localScale.x, 2);  // back to the start value
        rig.Ms(50);
        EXPECT_NEAR(rig.go->transform().localScale.x, 3, 1e-4);
        EXPECT_EQ(calls, 1);
        EXPECT_NE(Tween::GetTween(rig.go, TT::ScaleX), nullptr);
    }
}

TEST(Tween, ARunningTweenIsReusedAndKeepsItsEndTime) {
    TweenRig rig;
    Tween* first = Tween::PositionX(rig.go, TS::Linear, 0, 100, 200, true, LT::None);
    rig.h.Step(0.0f);
    rig.Ms(100);
    const double end = first->endTime;
    Tween* again = Tween::PositionX(rig.go, TS::Linear, 1000, 2000, 500, true, LT::None);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->endTime, end);
    rig.Ms(10);
    // Half-way and a bit of the old cycle, now between the new values.
    EXPECT_GT(rig.go->transform().localPosition.x, 1000);
    EXPECT_EQ(rig.go->GetComponents<Tween>().size(), 1u);
}

TEST(Tween, AFinishedTweenMakesRoomForANewOneInTheSameFrame) {
    TweenRig rig;
    Tween* first = Tween::PositionY(rig.go, TS::Linear, 0, 1, 0, true, LT::None);
    Tween* second = nullptr;
    first->SetFinishCallback(
        [&](engine::GameObject* go, const auto&) {
            second = Tween::PositionY(go, TS::Linear, 5, 6, 100, true, LT::None);
        },
        std::nullopt);
    rig.h.Step(0.0f);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(Tween::GetTween(rig.go, TT::PositionY), second);
}

TEST(Tween, PositionsGoToLocalWorldOrTheAnchoredPosition) {
    TweenRig rig;
    engine::GameObject* parent = rig.h.engine().CreateObject("Parent");
    parent->transform().localPosition = {10, 0, 0};
    rig.go->transform().SetParent(parent, false);
    Tween::PositionX(rig.go, TS::Linear, 0, 50, 0, false, LT::None);
    rig.h.Step(0.0f);
    EXPECT_FLOAT_EQ(rig.go->transform().position().x, 50);
    EXPECT_FLOAT_EQ(rig.go->transform().localPosition.x, 40);

    auto* rt = rig.go->AddComponent<engine::ui::RectTransform>();
    Tween* t = Tween::PositionY(rig.go, TS::Linear, 0, 30, 0, false, LT::None);
    t->SetUseRectTransform(true);
    rig.h.Step(0.0f);
    EXPECT_FLOAT_EQ(rt->anchoredPosition.y, 30);
}

TEST(Tween, ColourAndRotation) {
    TweenRig rig;
    auto* img = rig.go->AddComponent<engine::ui::Image>();
    Tween::Colour(img, TS::Linear, {0, 0, 0, 1}, {1, 0.5f, 0, 1}, 100, LT::None);
    rig.h.Step(0.0f);
    rig.Ms(50);
    EXPECT_NEAR(img->color.r, 0.5, 1e-4);
    EXPECT_NEAR(img->color.g, 0.25, 1e-4);

    engine::GameObject* orbit = rig.h.engine().CreateObject("Orbit");
    orbit->transform().localPosition = {1, 0, 0};
    Tween::RotateAround(orbit, TS::Linear, engine::Vector3{0, 0, 0}, {0, 0, 1}, 90, 100, LT::None);
    rig.h.Step(0.0f);
    rig.Ms(100);
    EXPECT_NEAR(orbit->transform().position().x, 0, 1e-4);
    EXPECT_NEAR(orbit->transform().position().y, 1, 1e-4);
}

TEST(Tween, RotationPointNeedsARotationTween) {
    TweenRig rig;
    Tween* move = Tween::PositionX(rig.go, TS::Linear, 0, 1, 100, true, LT::None);
    EXPECT_EQ(move->TweenRotationPoint(TS::Linear, {}, {1, 1, 0}, 100, LT::None), nullptr);
    EXPECT_TRUE(engine::log::Contains(
        "Cannot set a TweenType.RotationPoint on a Tween that is not a TweenType.Rotation."));
    Tween* turn = Tween::RotateAround(rig.go, TS::Linear, engine::Vector3{}, {0, 0, 1}, 90, 100, LT::None);
    Tween* pivot = turn->TweenRotationPoint(TS::Linear, {0, 0, 0}, {2, 0, 0}, 100, LT::None);
    ASSERT_NE(pivot, nullptr);
    rig.h.Step(0.0f);
    rig.Ms(50);
    EXPECT_NEAR(turn->Point().x, 1, 1e-4);
}
