#pragma once
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/SettingsStore.h"

/// Composite values (boolean, colours, vectors, rotation, rectangle) kept as groups of plain settings
/// entries under derived names. The names are a persistent format and must never change. Holds no
/// data: every operation is class-level and goes straight to the store, with no cache.
class NewPPrefs : public engine::Component {
public:
    using Store = engine::SettingsStore;
    using Color = engine::Color;
    using Color32 = engine::Color32;
    using Vector2 = engine::Vector2;
    using Vector3 = engine::Vector3;
    using Vector4 = engine::Vector4;
    using Quaternion = engine::Quaternion;
    using Rect = engine::Rect;

    /// True when K or the first entry of any composite value under K exists; all nine names are asked.
    /// Entries of arrays are not looked at.
    static bool HasKey(Store& store, std::string_view key);

    /// Plain integer entry K.
    static void SetInt(Store& store, std::string_view key, int value) { store.SetInt(key, value); }
    static int GetInt(Store& store, std::string_view key) { return store.GetInt(key, 0); }
    static int GetInt(Store& store, std::string_view key, int defaultValue) {
        return store.GetInt(key, defaultValue);
    }
    /// Plain float entry K.
    static void SetFloat(Store& store, std::string_view key, float value) { store.SetFloat(key, value); }
    static float GetFloat(Store& store, std::string_view key) { return store.GetFloat(key, 0.0f); }
    static float GetFloat(Store& store, std::string_view key, float defaultValue) {
        return store.GetFloat(key, defaultValue);
    }
    /// Plain text entry K.
    static void SetString(Store& store, std::string_view key, std::string_view value) {
        store.SetString(key, value);
    }
    static std::string GetString(Store& store, std::string_view key) { return store.GetString(key, ""); }
    static std::string GetString(Store& store, std::string_view key, std::string_view defaultValue) {
        return store.GetString(key, defaultValue);
    }

    /// Integer 1 or 0 at "NewPPrefs:bool:" + K.
    static void SetBool(Store& store, std::string_view key, bool value);
    /// True only when the entry holds exactly 1.
    static bool GetBool(Store& store, std::string_view key);
    /// defaultValue when the entry is missing or holds 2; otherwise whether it holds exactly 1.
    static bool GetBool(Store& store, std::string_view key, bool defaultValue);

    /// Floats at "NewPPrefs:Colour:" + K + "-r", "-g", "-b", "-a".
    static void SetColour(Store& store, std::string_view key, Color value);
    static Color GetColour(Store& store, std::string_view key);
    static Color GetColour(Store& store, std::string_view key, Color defaultValue);

    /// Integers 0 to 255 at "NewPPrefs:Colour32:" + K + "-r", ...; reads keep only the low 8 bits.
    static void SetColour32(Store& store, std::string_view key, Color32 value);
    static Color32 GetColour32(Store& store, std::string_view key);
    static Color32 GetColour32(Store& store, std::string_view key, Color32 defaultValue);

    /// Floats at "NewPPrefs:Vector2:" + K + "-x", "-y".
    static void SetVector2(Store& store, std::string_view key, Vector2 value);
    static Vector2 GetVector2(Store& store, std::string_view key);
    static Vector2 GetVector2(Store& store, std::string_view key, Vector2 defaultValue);

    /// Floats at "NewPPrefs:Vector3:" + K + "-x", "-y", "-z".
    static void SetVector3(Store& store, std::string_view key, Vector3 value);
    static Vector3 GetVector3(Store& store, std::string_view key);
    static Vector3 GetVector3(Store& store, std::string_view key, Vector3 defaultValue);

    /// Floats at "NewPPrefs:Vector4:" + K + "-x", "-y", "-z", "-w".
    static void SetVector4(Store& store, std::string_view key, Vector4 value);
    static Vector4 GetVector4(Store& store, std::string_view key);
    static Vector4 GetVector4(Store& store, std::string_view key, Vector4 defaultValue);

    /// Euler angles in degrees, each in [0, 360), as the 3-vector of key "Quaternion:" + K.
    static void SetQuaternion(Store& store, std::string_view key, Quaternion value);
    static Quaternion GetQuaternion(Store& store, std::string_view key);
    static Quaternion GetQuaternion(Store& store, std::string_view key, Quaternion defaultValue);

    /// (x, y, width, height) as the 4-vector of key "Rect:" + K.
    static void SetRect(Store& store, std::string_view key, Rect value);
    static Rect GetRect(Store& store, std::string_view key);
    static Rect GetRect(Store& store, std::string_view key, Rect defaultValue);
};
