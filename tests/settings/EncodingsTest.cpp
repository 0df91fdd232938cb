#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "content/NewPPrefs.h"
#include "content/PPA.h"
#include "content/PPP.h"
#include "content/PlayerPrefsArray.h"
#include "engine/Log.h"
#include "tests/settings/Fixtures.h"

namespace {

using engine::Color;
using engine::Color32;
using engine::Quaternion;
using engine::Rect;
using engine::SettingsEntry;
using engine::SettingsStore;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using settings_test::Call;
using settings_test::FloatEntry;
using settings_test::IntEntry;
using settings_test::RecordingStore;
using settings_test::StringEntry;
using settings_test::TempDir;
using Entries = std::vector<SettingsEntry>;

class Encodings : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetEcho(false);
        engine::log::Clear();
    }
    RecordingStore store;
};

// q and -q are the same rotation.
bool SameRotation(Quaternion a, Quaternion b, float eps = 1e-4f) {
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    return std::fabs(std::fabs(dot) - 1.0f) < eps;
}

struct WriteCase {
    const char* name;
    std::function<void(SettingsStore&)> write;
    Entries expected;  // in write order
};

TEST_F(Encodings, EveryWriteMakesExactlyTheseEntriesInThisOrder) {
    const std::string C = "completedWordsDramas";
    const WriteCase cases[] = {
        {"int", [](SettingsStore& s) { PPP::SetInt(s, "coinsPlayer", 7); }, {IntEntry("coinsPlayer", 7)}},
        {"float", [](SettingsStore& s) { NewPPrefs::SetFloat(s, "f", 0.5f); }, {FloatEntry("f", 0.5f)}},
        {"string",
         [](SettingsStore& s) { NewPPrefs::SetString(s, "language", "Español"); },
         {StringEntry("language", "Español")}},
        {"bool true",
         [](SettingsStore& s) { NewPPrefs::SetBool(s, "K", true); },
         {IntEntry("NewPPrefs:bool:K", 1)}},
        {"bool false",
         [](SettingsStore& s) { PPP::SetBool(s, "K", false); },
         {IntEntry("NewPPrefs:bool:K", 0)}},
        {"colour",
         [](SettingsStore& s) {
             NewPPrefs::SetColour(s, "K", {0.25f, 0.5f, 0.75f, 1});
         },
         {FloatEntry("NewPPrefs:Colour:K-r", 0.25f), FloatEntry("NewPPrefs:Colour:K-g", 0.5f),
          FloatEntry("NewPPrefs:Colour:K-b", 0.75f), FloatEntry("NewPPrefs:Colour:K-a", 1)}},
        {"colour32",
         [](SettingsStore& s) {
             NewPPrefs::SetColour32(s, "K", {1, 2, 3, 255});
         },
         {IntEntry("NewPPrefs:Colour32:K-r", 1), IntEntry("NewPPrefs:Colour32:K-g", 2),
          IntEntry("NewPPrefs:Colour32:K-b", 3), IntEntry("NewPPrefs:Colour32:K-a", 255)}},
        {"vector2",
         [](SettingsStore& s) {
             NewPPrefs::SetVector2(s, "K", {1, -2});
         },
         {FloatEntry("NewPPrefs:Vector2:K-x", 1), FloatEntry("NewPPrefs:Vector2:K-y", -2)}},
        {"vector3",
         [](SettingsStore& s) {
             NewPPrefs::SetVector3(s, "K", {1, 2, 3});
         },
         {FloatEntry("NewPPrefs:Vector3:K-x", 1), FloatEntry("NewPPrefs:Vector3:K-y", 2),
          FloatEntry("NewPPrefs:Vector3:K-z", 3)}},
        {"vector4",
         [](SettingsStore& s) {
             NewPPrefs::SetVector4(s, "K", {1, 2, 3, 4});
         },
         {FloatEntry("NewPPrefs:Vector4:K-x", 1), FloatEntry("NewPPrefs:Vector4:K-y", 2),
          FloatEntry("NewPPrefs:Vector4:K-z", 3), FloatEntry("NewPPrefs:Vector4:K-w", 4)}},
        {"rotation",
         [](SettingsStore& s) { NewPPrefs::SetQuaternion(s, "K", Quaternion{}); },
         {FloatEntry("NewPPrefs:Vector3:Quaternion:K-x", 0),
          FloatEntry("NewPPrefs:Vector3:Quaternion:K-y", 0),
          FloatEntry("NewPPrefs:Vector3:Quaternion:K-z", 0)}},
        {"rectangle",
         [](SettingsStore& s) {
             NewPPrefs::SetRect(s, "K", {1, 2, 30, 40});
         },
         {FloatEntry("NewPPrefs:Vector4:Rect:K-x", 1), FloatEntry("NewPPrefs:Vector4:Rect:K-y", 2),
          FloatEntry("NewPPrefs:Vector4:Rect:K-z", 30), FloatEntry("NewPPrefs:Vector4:Rect:K-w", 40)}},
        {"int array",
         [](SettingsStore& s) {
             PlayerPrefsArray::SetIntArray(s, "A", {5, -6});
         },
         {IntEntry("PlayerPrefsArray:Int:L:A", 2), IntEntry("PlayerPrefsArray:Int:A0", 5),
          IntEntry("PlayerPrefsArray:Int:A1", -6)}},
        {"float array from integers",
         [](SettingsStore& s) {
             PPA::SetFloatArray(s, "A", {1, -2, 16777217});
         },
         {IntEntry("PlayerPrefsArray:Float:L:A", 3), FloatEntry("PlayerPrefsArray:Float:A0", 1.0f),
          FloatEntry("PlayerPrefsArray:Float:A1", -2.0f),
          FloatEntry("PlayerPrefsArray:Float:A2", 16777216.0f)}},
        {"string array",
         [](SettingsStore& s) {
             PlayerPrefsArray::SetStringArray(s, "A", {"a", ""});
         },
         {IntEntry("PlayerPrefsArray:String:L:A", 2), StringEntry("PlayerPrefsArray:String:A0", "a"),
          StringEntry("PlayerPrefsArray:String:A1", "")}},
        {"solved flags of category Dramas",
         [&](SettingsStore& s) {
             PlayerPrefsArray::SetBoolArray(s, C, {false, true, false});
         },
         {IntEntry("PlayerPrefsArray:Bool:L:completedWordsDramas", 3),
          IntEntry("NewPPrefs:bool:PlayerPrefsArray:Bool:completedWordsDramas0", 0),
          IntEntry("NewPPrefs:bool:PlayerPrefsArray:Bool:completedWordsDramas1", 1),
          IntEntry("NewPPrefs:bool:PlayerPrefsArray:Bool:completedWordsDramas2", 0)}},
        {"empty bool array",
         [](SettingsStore& s) { PlayerPrefsArray::SetBoolArray(s, "A", std::vector<bool>{}); },
         {IntEntry("PlayerPrefsArray:Bool:L:A", 0)}},
        {"colour array",
         [](SettingsStore& s) {
             PlayerPrefsArray::SetColourArray(s, "A", {{0, 0.5f, 1, 1}});
         },
         {IntEntry("PlayerPrefsArray:Colour:L:A", 1),
          FloatEntry("NewPPrefs:Colour:PlayerPrefsArray:Colour:A0-r", 0),
          FloatEntry("NewPPrefs:Colour:PlayerPrefsArray:Colour:A0-g", 0.5f),
          FloatEntry("NewPPrefs:Colour:PlayerPrefsArray:Colour:A0-b", 1),
          FloatEntry("NewPPrefs:Colour:PlayerPrefsArray:Colour:A0-a", 1)}},
        {"colour32 array",
         [](SettingsStore& s) {
             PlayerPrefsArray::SetColour32Array(s, "A", {{9, 8, 7, 6}});
         },
         {IntEntry("PlayerPrefsArray:Colour32:L:A", 1),
          IntEntry("NewPPrefs:Colour32:PlayerPrefsArray:Colour32:A0-r", 9),
          IntEntry("NewPPrefs:Colour32:PlayerPrefsArray:Colour32:A0-g", 8),
          IntEntry("NewPPrefs:Colour32:PlayerPrefsArray:Colour32:A0-b", 7),
          IntEntry("NewPPrefs:Colour32:PlayerPrefsArray:Colour32:A0-a", 6)}},
        {"vector2 array",
         [](SettingsStore& s) {
             PlayerPrefsArray::SetVector2Array(s, "A", {{1, 2}});
         },
         {IntEntry("PlayerPrefsArray:Vector2:L:A", 1),
          FloatEntry("NewPPrefs:Vector2:PlayerPrefsArray:Vector2:A0-x", 1),
          FloatEntry("NewPPrefs:Vector2:PlayerPrefsArray:Vector2:A0-y", 2)}},
        {"vector3 array",
         [](SettingsStore& s) {
             PlayerPrefsArray::SetVector3Array(s, "A", {{1, 2, 3}});
         },
         {IntEntry("PlayerPrefsArray:Vector3:L:A", 1),
          FloatEntry("NewPPrefs:Vector3:PlayerPrefsArray:Vector3:A0-x", 1),
          FloatEntry("NewPPrefs:Vector3:PlayerPrefsArray:Vector3:A0-y", 2),
          FloatEntry("NewPPrefs:Vector3:PlayerPrefsArray:Vector3:A0-z", 3)}},
        {"vector4 array",
         [](SettingsStore& s) {
             PlayerPrefsArray::SetVector4Array(s, "A", {{1, 2, 3, 4}});
         },
         {IntEntry("PlayerPrefsArray:Vector4:L:A", 1),
          FloatEntry("NewPPrefs:Vector4:PlayerPrefsArray:Vector4:A0-x", 1),
          FloatEntry("NewPPrefs:Vector4:PlayerPrefsArray:Vector4:A0-y", 2),
          FloatEntry("NewPPrefs:Vector4:PlayerPrefsArray:Vector4:A0-z", 3),
          FloatEntry("NewPPrefs:Vector4:PlayerPrefsArray:Vector4:A0-w", 4)}},
        {"rotation array",
         [](SettingsStore& s) { PlayerPrefsArray::SetQuaternionArray(s, "A", {Quaternion{}}); },
         {IntEntry("PlayerPrefsArray:Quaternion:L:A", 1),
          FloatEntry("NewPPrefs:Vector3:Quaternion:PlayerPrefsArray:Quaternion:A0-x", 0),
          FloatEntry("NewPPrefs:Vector3:Quaternion:PlayerPrefsArray:Quaternion:A0-y", 0),
          FloatEntry("NewPPrefs:Vector3:Quaternion:PlayerPrefsArray:Quaternion:A0-z", 0)}},
        {"rectangle array",
         [](SettingsStore& s) {
             PlayerPrefsArray::SetRectArray(s, "A", {{1, 2, 3, 4}});
         },
         {IntEntry("PlayerPrefsArray:Rect:L:A", 1),
          FloatEntry("NewPPrefs:Vector4:Rect:PlayerPrefsArray:Rect:A0-x", 1),
          FloatEntry("NewPPrefs:Vector4:Rect:PlayerPrefsArray:Rect:A0-y", 2),
          FloatEntry("NewPPrefs:Vector4:Rect:PlayerPrefsArray:Rect:A0-z", 3),
          FloatEntry("NewPPrefs:Vector4:Rect:PlayerPrefsArray:Rect:A0-w", 4)}},
    };
    for (const WriteCase& c : cases) {
        RecordingStore s;
        c.write(s);
        EXPECT_EQ(s.writes, c.expected) << c.name;
    }
}

TEST_F(Encodings, ArraysRoundTripAndSizeFromTheLengthEntry) {
    EXPECT_TRUE(PlayerPrefsArray::GetBoolArray(store, "never").empty());
    EXPECT_TRUE(PlayerPrefsArray::GetRectArray(store, "never").empty());

    PlayerPrefsArray::SetIntArray(store, "A", {1, 2, 3, 4, 5});
    PlayerPrefsArray::SetIntArray(store, "A", {7, 8, 9});
    EXPECT_EQ(PlayerPrefsArray::GetIntArray(store, "A"), (std::vector<int>{7, 8, 9}));
    // The longer array's tail is left in place.
    EXPECT_EQ(store.GetInt("PlayerPrefsArray:Int:A3", 0), 4);
    EXPECT_EQ(store.GetInt("PlayerPrefsArray:Int:A4", 0), 5);

    PlayerPrefsArray::SetIntArray(store, "E", std::vector<int>{});
    EXPECT_TRUE(PlayerPrefsArray::GetIntArray(store, "E").empty());

    EXPECT_EQ(PlayerPrefsArray::GetFloatArray(store, "F").size(), 0u);
    PlayerPrefsArray::SetFloatArray(store, "F", {1, -2});
    EXPECT_EQ(PlayerPrefsArray::GetFloatArray(store, "F"), (std::vector<float>{1.0f, -2.0f}));

    // Missing elements under a length read as the kind's default.
    store.SetInt("PlayerPrefsArray:Colour32:L:G", 1);
    store.SetInt("PlayerPrefsArray:Bool:L:G", 2);
    EXPECT_EQ(PlayerPrefsArray::GetColour32Array(store, "G"), (std::vector<Color32>{{0, 0, 0, 0}}));
    EXPECT_EQ(PlayerPrefsArray::GetBoolArray(store, "G"), (std::vector<bool>{false, false}));
}

TEST_F(Encodings, TheIndexFollowsTheKeyWithNoSeparator) {
    std::vector<int> eleven(11, 0);
    PlayerPrefsArray::SetIntArray(store, "x", eleven);
    PlayerPrefsArray::SetIntArray(store, "x1", {99});
    EXPECT_EQ(PlayerPrefsArray::GetIntArray(store, "x")[10], 99);
    EXPECT_EQ(store.GetInt("PlayerPrefsArray:Int:x10", 0), 99);
}

TEST_F(Encodings, ArrayReadsAskForTheLengthBeforeEveryElement) {
    PlayerPrefsArray::SetBoolArray(store, "A", {true, false, true});
    EXPECT_EQ(store.writes.size(), 4u);  // n + 1 writes
    store.calls.clear();
    EXPECT_EQ(PlayerPrefsArray::GetBoolArray(store, "A"), (std::vector<bool>{true, false, true}));
    const std::string len = "PlayerPrefsArray:Bool:L:A";
    auto get = [](std::string key) { return Call{Call::Get, engine::SettingsKind::Int, std::move(key)}; };
    const std::vector<Call> expected = {
        get(len),
        get(len),
        get("NewPPrefs:bool:PlayerPrefsArray:Bool:A0"),
        get(len),
        get("NewPPrefs:bool:PlayerPrefsArray:Bool:A1"),
        get(len),
        get("NewPPrefs:bool:PlayerPrefsArray:Bool:A2"),
        get(len),
    };
    EXPECT_EQ(store.calls, expected);  // 2n + 2 reads
}

TEST_F(Encodings, ADamagedLengthEntryReadsAsEmpty) {
    for (int length : {-3, PlayerPrefsArray::kMaxLength + 1, 2147483647}) {
        engine::log::Clear();
        store.SetInt("PlayerPrefsArray:Vector4:L:A", length);
        EXPECT_TRUE(PlayerPrefsArray::GetVector4Array(store, "A").empty());
        EXPECT_EQ(engine::log::Count(engine::LogLevel::Error), 1);
        EXPECT_TRUE(
            engine::log::Contains("\"PlayerPrefsArray:Vector4:L:A\" holds " + std::to_string(length)));
    }
}

TEST_F(Encodings, AnAbsentArrayIsRefusedBeforeAnyWrite) {
    const std::function<bool(SettingsStore&)> setters[] = {
        [](SettingsStore& s) { return PlayerPrefsArray::SetIntArray(s, "A", nullptr); },
        [](SettingsStore& s) { return PlayerPrefsArray::SetFloatArray(s, "A", nullptr); },
        [](SettingsStore& s) { return PlayerPrefsArray::SetStringArray(s, "A", nullptr); },
        [](SettingsStore& s) { return PlayerPrefsArray::SetBoolArray(s, "A", nullptr); },
        [](SettingsStore& s) { return PlayerPrefsArray::SetColourArray(s, "A", nullptr); },
        [](SettingsStore& s) { return PlayerPrefsArray::SetColour32Array(s, "A", nullptr); },
        [](SettingsStore& s) { return PlayerPrefsArray::SetVector2Array(s, "A", nullptr); },
        [](SettingsStore& s) { return PlayerPrefsArray::SetVector3Array(s, "A", nullptr); },
        [](SettingsStore& s) { return PlayerPrefsArray::SetVector4Array(s, "A", nullptr); },
        [](SettingsStore& s) { return PlayerPrefsArray::SetQuaternionArray(s, "A", nullptr); },
        [](SettingsStore& s) { return PPA::SetRectArray(s, "A", nullptr); },
    };
    PlayerPrefsArray::SetBoolArray(store, "A", {true});
    store.writes.clear();
    for (const auto& set : setters) EXPECT_FALSE(set(store));
    EXPECT_TRUE(store.writes.empty());
    EXPECT_EQ(engine::log::Count(engine::LogLevel::Error), static_cast<int>(std::size(setters)));
    EXPECT_TRUE(engine::log::Contains("[PlayerPrefsArray] SetBoolArray was given no array for key \"A\""));
    EXPECT_EQ(PlayerPrefsArray::GetBoolArray(store, "A"), std::vector<bool>{true});
}

// No length is too long to write; a long array reads back whole, since its last element is there.
TEST_F(Encodings, ALongArrayIsWrittenAndReadBackWhole) {
    // One past the read bound, for a composite kind (a boolean is a NewPPrefs entry) and a plain one.
    const int length = PlayerPrefsArray::kMaxLength + 1;
    std::vector<bool> flags(static_cast<size_t>(length));
    flags.front() = flags.back() = true;
    store.writes.clear();
    EXPECT_TRUE(PlayerPrefsArray::SetBoolArray(store, "A", flags));
    EXPECT_EQ(store.writes.size(), static_cast<size_t>(length) + 1);
    EXPECT_EQ(PlayerPrefsArray::GetBoolArray(store, "A"), flags);
    std::vector<int> numbers(static_cast<size_t>(length), 7);
    EXPECT_TRUE(PlayerPrefsArray::SetIntArray(store, "I", numbers));
    EXPECT_EQ(PlayerPrefsArray::GetIntArray(store, "I"), numbers);
    EXPECT_EQ(engine::log::Count(engine::LogLevel::Error), 0);
}

TEST_F(Encodings, BooleansAreTrueOnlyForOneAndDefaultOnlyForTwo) {
    struct Case {
        std::optional<int> stored;
        bool plain, withTrue, withFalse;
    };
    const Case cases[] = {
        {std::nullopt, false, true, false}, {1, true, true, true},
        {0, false, false, false},           {2, false, true, false},
        {5, false, false, false},           {-1, false, false, false},
    };
    for (const Case& c : cases) {
        RecordingStore s;
        if (c.stored) s.SetInt("NewPPrefs:bool:K", *c.stored);
        const std::string what = c.stored ? std::to_string(*c.stored) : "missing";
        EXPECT_EQ(NewPPrefs::GetBool(s, "K"), c.plain) << what;
        EXPECT_EQ(NewPPrefs::GetBool(s, "K", true), c.withTrue) << what;
        EXPECT_EQ(NewPPrefs::GetBool(s, "K", false), c.withFalse) << what;
    }
}

TEST_F(Encodings, EightBitComponentsKeepTheirLowByte) {
    const std::pair<int, unsigned char> cases[] = {{300, 44}, {256, 0}, {-1, 255}, {255, 255}, {0, 0}};
    for (const auto& [stored, read] : cases) {
        store.SetInt("NewPPrefs:Colour32:K-g", stored);
        EXPECT_EQ(NewPPrefs::GetColour32(store, "K").g, read) << stored;
    }
}

TEST_F(Encodings, GettersFallBackPerComponent) {
    EXPECT_EQ(NewPPrefs::GetColour(store, "K"), (Color{0, 0, 0, 0}));
    EXPECT_EQ(NewPPrefs::GetColour32(store, "K"), (Color32{0, 0, 0, 0}));
    EXPECT_EQ(NewPPrefs::GetVector4(store, "K"), (Vector4{0, 0, 0, 0}));
    EXPECT_EQ(NewPPrefs::GetRect(store, "K"), (Rect{0, 0, 0, 0}));
    EXPECT_EQ(NewPPrefs::GetQuaternion(store, "K"), Quaternion{});
    EXPECT_EQ(NewPPrefs::GetString(store, "K"), "");

    store.SetFloat("NewPPrefs:Colour:K-g", 0.5f);
    EXPECT_EQ(NewPPrefs::GetColour(store, "K", {0.1f, 0.2f, 0.3f, 0.4f}), (Color{0.1f, 0.5f, 0.3f, 0.4f}));
    store.SetInt("NewPPrefs:Colour32:K-a", 7);
    EXPECT_EQ(NewPPrefs::GetColour32(store, "K", {1, 2, 3, 4}), (Color32{1, 2, 3, 7}));
    store.SetFloat("NewPPrefs:Vector4:Rect:K-z", 9);
    EXPECT_EQ(NewPPrefs::GetRect(store, "K", {1, 2, 3, 4}), (Rect{1, 2, 9, 4}));

    const Quaternion def = Quaternion::Euler({10, 20, 30});
    EXPECT_TRUE(SameRotation(NewPPrefs::GetQuaternion(store, "R", def), def));
}

// The angle in degrees between two rotations (q and -q are the same rotation).
// Measured as 4 atan2(|a - b|, |a + b|), which keeps its precision where acos of the dot would not.
double DegreesApart(Quaternion a, Quaternion b) {
    const double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
    const double sign = dot < 0 ? -1.0 : 1.0;
    double minus = 0;
    double plus = 0;
    const float pa[] = {a.x, a.y, a.z, a.w};
    const float pb[] = {b.x, b.y, b.z, b.w};
    for (int i = 0; i < 4; ++i) {
        minus += (pa[i] - sign * pb[i]) * (pa[i] - sign * pb[i]);
        plus += (pa[i] + sign * pb[i]) * (pa[i] + sign * pb[i]);
    }
    return 4.0 * std::atan2(std::sqrt(minus), std::sqrt(plus)) * 180.0 / 3.14159265358979323846;
}

// Reading back is the inverse of writing, close to the poles of x too.
TEST_F(Encodings, RotationsAreStoredAsDegreesFrom0To360AndReadBackExactly) {
    const Vector3 angles[] = {{0, 0, -90},     {-30, 200, -400}, {89, 0, 0},      {10, 370, 720},
                              {89.3f, 30, 20}, {-89.3f, 30, 20}, {89.99f, 5, 40}, {90, 30, 20},
                              {270, 0, 45},    {45, 135, 315}};
    for (const Vector3& a : angles) {
        SCOPED_TRACE(testing::Message() << a.x << " " << a.y << " " << a.z);
        const Quaternion q = Quaternion::Euler(a);
        NewPPrefs::SetQuaternion(store, "R", q);
        for (const char* c : {"-x", "-y", "-z"}) {
            const float deg = store.GetFloat(std::string("NewPPrefs:Vector3:Quaternion:R") + c, -1);
            EXPECT_GE(deg, 0.0f);
            EXPECT_LT(deg, 360.0f);
        }
        EXPECT_LT(DegreesApart(NewPPrefs::GetQuaternion(store, "R"), q), 0.001);
    }
    NewPPrefs::SetQuaternion(store, "Z", Quaternion::Euler({0, 0, -90}));
    EXPECT_NEAR(store.GetFloat("NewPPrefs:Vector3:Quaternion:Z-z", -1), 270.0f, 1e-3f);
    NewPPrefs::SetQuaternion(store, "P", Quaternion::Euler({89.3f, 30, 20}));
    EXPECT_NEAR(store.GetFloat("NewPPrefs:Vector3:Quaternion:P-x", -1), 89.3f, 1e-3f);
    EXPECT_NEAR(store.GetFloat("NewPPrefs:Vector3:Quaternion:P-y", -1), 30.0f, 1e-2f);
    EXPECT_NEAR(store.GetFloat("NewPPrefs:Vector3:Quaternion:P-z", -1), 20.0f, 1e-2f);
}

TEST_F(Encodings, HasKeyAsksAllNineNamesAndNoArrayEntries) {
    struct Case {
        const char* name;
        std::function<void(SettingsStore&)> write;
        bool has;
    };
    const Case cases[] = {
        {"nothing", [](SettingsStore&) {}, false},
        {"plain", [](SettingsStore& s) { NewPPrefs::SetString(s, "K", "v"); }, true},
        {"bool", [](SettingsStore& s) { NewPPrefs::SetBool(s, "K", false); }, true},
        {"colour32", [](SettingsStore& s) { NewPPrefs::SetColour32(s, "K", {}); }, true},
        {"vector2", [](SettingsStore& s) { NewPPrefs::SetVector2(s, "K", {}); }, true},
        {"rect", [](SettingsStore& s) { NewPPrefs::SetRect(s, "K", {}); }, true},
        {"rotation", [](SettingsStore& s) { NewPPrefs::SetQuaternion(s, "K", {}); }, true},
        {"only a later component", [](SettingsStore& s) { s.SetFloat("NewPPrefs:Vector3:K-y", 1); }, false},
        {"int array", [](SettingsStore& s) { PlayerPrefsArray::SetIntArray(s, "K", {1}); }, false},
        {"bool array", [](SettingsStore& s) { PlayerPrefsArray::SetBoolArray(s, "K", {true}); }, false},
        {"rect array", [](SettingsStore& s) { PlayerPrefsArray::SetRectArray(s, "K", {Rect{}}); }, false},
    };
    for (const Case& c : cases) {
        RecordingStore s;
        c.write(s);
        EXPECT_EQ(PPP::HasKey(s, "K"), c.has) << c.name;
    }

    NewPPrefs::SetInt(store, "K", 1);  // found by the first name, and still all nine are asked
    store.calls.clear();
    EXPECT_TRUE(NewPPrefs::HasKey(store, "K"));
    std::vector<std::string> asked;
    for (const Call& call : store.calls) {
        EXPECT_EQ(call.op, Call::Has);
        asked.push_back(call.key);
    }
    EXPECT_EQ(asked, (std::vector<std::string>{
                         "K", "NewPPrefs:bool:K", "NewPPrefs:Colour:K-r", "NewPPrefs:Colour32:K-r",
                         "NewPPrefs:Vector2:K-x", "NewPPrefs:Vector3:K-x", "NewPPrefs:Vector4:K-x",
                         "NewPPrefs:Vector3:Quaternion:K-x", "NewPPrefs:Vector4:Rect:K-x"}));
}

TEST_F(Encodings, EveryCompositeKindSurvivesAReopenedDatabase) {
    TempDir dir;
    const Color colour{0.1f, 0.2f, 0.3f, 0.4f};
    const Color32 colour32{10, 20, 30, 40};
    const Quaternion rotation = Quaternion::Euler({15, 250, -45});
    const Rect rect{-1.5f, 2, 100, 50};
    {
        auto s = SettingsStore::Open(dir.path());
        NewPPrefs::SetBool(*s, "b", true);
        NewPPrefs::SetColour(*s, "c", colour);
        NewPPrefs::SetColour32(*s, "c32", colour32);
        NewPPrefs::SetVector2(*s, "v2", {1, 2});
        NewPPrefs::SetVector3(*s, "v3", {1, 2, 3});
        NewPPrefs::SetVector4(*s, "v4", {1, 2, 3, 4});
        NewPPrefs::SetQuaternion(*s, "q", rotation);
        NewPPrefs::SetRect(*s, "r", rect);
        PlayerPrefsArray::SetIntArray(*s, "ia", {3, -4});
        PlayerPrefsArray::SetFloatArray(*s, "fa", {3, -4});
        PlayerPrefsArray::SetStringArray(*s, "sa", {"甲", "b"});
        PlayerPrefsArray::SetBoolArray(*s, "ba", {true, false, true});
        PlayerPrefsArray::SetColourArray(*s, "ca", {colour, Color{}});
        PlayerPrefsArray::SetColour32Array(*s, "c32a", {colour32});
        PlayerPrefsArray::SetVector2Array(*s, "v2a", {{1, 2}, {3, 4}});
        PlayerPrefsArray::SetVector3Array(*s, "v3a", {{1, 2, 3}});
        PlayerPrefsArray::SetVector4Array(*s, "v4a", {{1, 2, 3, 4}});
        PlayerPrefsArray::SetQuaternionArray(*s, "qa", {rotation, Quaternion{}});
        PlayerPrefsArray::SetRectArray(*s, "ra", {rect});
        s->Commit();
    }
    auto s = SettingsStore::Open(dir.path());
    EXPECT_TRUE(NewPPrefs::GetBool(*s, "b"));
    EXPECT_EQ(NewPPrefs::GetColour(*s, "c"), colour);
    EXPECT_EQ(NewPPrefs::GetColour32(*s, "c32"), colour32);
    EXPECT_EQ(NewPPrefs::GetVector2(*s, "v2"), (Vector2{1, 2}));
    EXPECT_EQ(NewPPrefs::GetVector3(*s, "v3"), (Vector3{1, 2, 3}));
    EXPECT_EQ(NewPPrefs::GetVector4(*s, "v4"), (Vector4{1, 2, 3, 4}));
    EXPECT_TRUE(SameRotation(NewPPrefs::GetQuaternion(*s, "q"), rotation));
    EXPECT_EQ(NewPPrefs::GetRect(*s, "r"), rect);
    EXPECT_EQ(PlayerPrefsArray::GetIntArray(*s, "ia"), (std::vector<int>{3, -4}));
    EXPECT_EQ(PlayerPrefsArray::GetFloatArray(*s, "fa"), (std::vector<float>{3, -4}));
    EXPECT_EQ(PlayerPrefsArray::GetStringArray(*s, "sa"), (std::vector<std::string>{"甲", "b"}));
    EXPECT_EQ(PlayerPrefsArray::GetBoolArray(*s, "ba"), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(PlayerPrefsArray::GetColourArray(*s, "ca"), (std::vector<Color>{colour, Color{}}));
    EXPECT_EQ(PlayerPrefsArray::GetColour32Array(*s, "c32a"), std::vector<Color32>{colour32});
    EXPECT_EQ(PlayerPrefsArray::GetVector2Array(*s, "v2a"), (std::vector<Vector2>{{1, 2}, {3, 4}}));
    EXPECT_EQ(PlayerPrefsArray::GetVector3Array(*s, "v3a"), (std::vector<Vector3>{{1, 2, 3}}));
    EXPECT_EQ(PlayerPrefsArray::GetVector4Array(*s, "v4a"), (std::vector<Vector4>{{1, 2, 3, 4}}));
    const auto qa = PlayerPrefsArray::GetQuaternionArray(*s, "qa");
    ASSERT_EQ(qa.size(), 2u);
    EXPECT_TRUE(SameRotation(qa[0], rotation));
    EXPECT_TRUE(SameRotation(qa[1], Quaternion{}));
    EXPECT_EQ(PlayerPrefsArray::GetRectArray(*s, "ra"), std::vector<Rect>{rect});
    EXPECT_EQ(engine::log::Count(engine::LogLevel::Warning) + engine::log::Count(engine::LogLevel::Error), 0);
}

}  // namespace
