#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "content/NewPPrefs.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/SettingsStore.h"

/// Arrays kept as one integer length entry "PlayerPrefsArray:<Kind>:L:" + A plus one entry (or one
/// NewPPrefs group) per element under "PlayerPrefsArray:<Kind>:" + A + i. The names are a persistent
/// format and must never change. Holds no data; every operation is class-level.
///
/// A write sets the length, then each element in order; entries of elements beyond a shorter new array
/// stay in the store. A read sizes the array from the length entry and reads that entry again before
/// every element. Setters given no array (nullptr) log one error, write nothing and return false. A
/// stored length below 0, or above kMaxLength without an entry for its last element, reads as an empty
/// array with one error.
class PlayerPrefsArray : public engine::Component {
  public:
    using Store = engine::SettingsStore;
    using Color = engine::Color;
    using Color32 = engine::Color32;
    using Vector2 = engine::Vector2;
    using Vector3 = engine::Vector3;
    using Vector4 = engine::Vector4;
    using Quaternion = engine::Quaternion;
    using Rect = engine::Rect;

    /// Longest array read on the length entry alone; far above anything the game stores. Longer ones
    /// are read when their last element is in the store, so a damaged length cannot make a read
    /// allocate or loop without bound.
    static constexpr int kMaxLength = 100000;

    static bool SetIntArray(Store& store, std::string_view key, const std::vector<int>* values);
    static bool SetIntArray(Store& store, std::string_view key, const std::vector<int>& values) {
        return SetIntArray(store, key, &values);
    }
    static std::vector<int> GetIntArray(Store& store, std::string_view key);

    /// Takes integers; each is stored as the nearest float.
    static bool SetFloatArray(Store& store, std::string_view key, const std::vector<int>* values);
    static bool SetFloatArray(Store& store, std::string_view key, const std::vector<int>& values) {
        return SetFloatArray(store, key, &values);
    }
    static std::vector<float> GetFloatArray(Store& store, std::string_view key);

    static bool SetStringArray(Store& store, std::string_view key, const std::vector<std::string>* values);
    static bool SetStringArray(Store& store, std::string_view key, const std::vector<std::string>& values) {
        return SetStringArray(store, key, &values);
    }
    static std::vector<std::string> GetStringArray(Store& store, std::string_view key);

    /// Element i is the NewPPrefs boolean of key "PlayerPrefsArray:Bool:" + A + i; missing reads false.
    static bool SetBoolArray(Store& store, std::string_view key, const std::vector<bool>* values);
    static bool SetBoolArray(Store& store, std::string_view key, const std::vector<bool>& values) {
        return SetBoolArray(store, key, &values);
    }
    static std::vector<bool> GetBoolArray(Store& store, std::string_view key);

    static bool SetColourArray(Store& store, std::string_view key, const std::vector<Color>* values);
    static bool SetColourArray(Store& store, std::string_view key, const std::vector<Color>& values) {
        return SetColourArray(store, key, &values);
    }
    static std::vector<Color> GetColourArray(Store& store, std::string_view key);

    static bool SetColour32Array(Store& store, std::string_view key, const std::vector<Color32>* values);
    static bool SetColour32Array(Store& store, std::string_view key, const std::vector<Color32>& values) {
        return SetColour32Array(store, key, &values);
    }
    static std::vector<Color32> GetColour32Array(Store& store, std::string_view key);

    static bool SetVector2Array(Store& store, std::string_view key, const std::vector<Vector2>* values);
    static bool SetVector2Array(Store& store, std::string_view key, const std::vector<Vector2>& values) {
        return SetVector2Array(store, key, &values);
    }
    static std::vector<Vector2> GetVector2Array(Store& store, std::string_view key);

    static bool SetVector3Array(Store& store, std::string_view key, const std::vector<Vector3>* values);
    static bool SetVector3Array(Store& store, std::string_view key, const std::vector<Vector3>& values) {
        return SetVector3Array(store, key, &values);
    }
    static std::vector<Vector3> GetVector3Array(Store& store, std::string_view key);

    static bool SetVector4Array(Store& store, std::string_view key, const std::vector<Vector4>* values);
    static bool SetVector4Array(Store& store, std::string_view key, const std::vector<Vector4>& values) {
        return SetVector4Array(store, key, &values);
    }
    static std::vector<Vector4> GetVector4Array(Store& store, std::string_view key);

    static bool SetQuaternionArray(Store& store, std::string_view key, const std::vector<Quaternion>* values);
    static bool SetQuaternionArray(Store& store, std::string_view key,
                                   const std::vector<Quaternion>& values) {
        return SetQuaternionArray(store, key, &values);
    }
    static std::vector<Quaternion> GetQuaternionArray(Store& store, std::string_view key);

    static bool SetRectArray(Store& store, std::string_view key, const std::vector<Rect>* values);
    static bool SetRectArray(Store& store, std::string_view key, const std::vector<Rect>& values) {
        return SetRectArray(store, key, &values);
    }
    static std::vector<Rect> GetRectArray(Store& store, std::string_view key);
};
