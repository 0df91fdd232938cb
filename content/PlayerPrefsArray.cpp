#include "content/PlayerPrefsArray.h"

#include <algorithm>
#include <limits>

#include "engine/Log.h"

namespace {

using Store = engine::SettingsStore;

// Each kind's element prefix; its length entry inserts "L:" after it.
struct Kind {
    std::string_view operation;  // the setter, for error lines
    std::string_view prefix;     // "PlayerPrefsArray:Bool:"
};

std::string LengthName(const Kind& kind, std::string_view key) {
    return std::string(kind.prefix).append("L:").append(key);
}

std::string ElementName(const Kind& kind, std::string_view key, int index) {
    // The index follows the key with no separator, so key "x1" element 0 and key "x" element 10 share a name.
    return std::string(kind.prefix).append(key).append(std::to_string(index));
}

template <class T, class WriteElement>
bool WriteArray(Store& store, const Kind& kind, std::string_view key, const std::vector<T>* values,
                WriteElement write) {
    if (!values) {
        engine::log::Error("[PlayerPrefsArray] " + std::string(kind.operation) +
                           " was given no array for key \"" + std::string(key) + "\"; nothing was written");
        return false;
    }
    if (values->size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        // The length entry is a 32-bit integer; no array of the game comes near this.
        engine::log::Error("[PlayerPrefsArray] " + std::string(kind.operation) + " was given " +
                           std::to_string(values->size()) + " elements for key \"" + std::string(key) +
                           "\", more than a length entry holds; nothing was written");
        return false;
    }
    const int length = static_cast<int>(values->size());
    store.SetInt(LengthName(kind, key), length);
    for (int i = 0; i < length; ++i)
        write(store, ElementName(kind, key, i), (*values)[static_cast<size_t>(i)]);
    return true;
}

template <class T, class ReadElement>
std::vector<T> ReadArray(Store& store, const Kind& kind, std::string_view key, T missing, ReadElement read) {
    const std::string lengthName = LengthName(kind, key);
    const int length = store.GetInt(lengthName, 0);
    // A damaged length must not make a read allocate or loop for billions of elements: a long one
    // counts only when its last element was written too.
    if (length < 0 || (length > PlayerPrefsArray::kMaxLength &&
                       !NewPPrefs::HasKey(store, ElementName(kind, key, length - 1)))) {
        engine::log::Error("[PlayerPrefsArray] Length entry \"" + lengthName + "\" holds " +
                           std::to_string(length) +
                           ", not the length of a stored array; read as an empty array");
        return {};
    }
    std::vector<T> result;
    result.reserve(static_cast<size_t>(std::min(length, PlayerPrefsArray::kMaxLength)));
    // The length entry governs every step, so it is read again before each element.
    for (int i = 0; i < store.GetInt(lengthName, 0) && i < length; ++i)
        result.push_back(read(store, ElementName(kind, key, i)));
    result.resize(static_cast<size_t>(length), missing);
    return result;
}

constexpr Kind kInt{"SetIntArray", "PlayerPrefsArray:Int:"};
constexpr Kind kFloat{"SetFloatArray", "PlayerPrefsArray:Float:"};
constexpr Kind kString{"SetStringArray", "PlayerPrefsArray:String:"};
constexpr Kind kBool{"SetBoolArray", "PlayerPrefsArray:Bool:"};
constexpr Kind kColour{"SetColourArray", "PlayerPrefsArray:Colour:"};
constexpr Kind kColour32{"SetColour32Array", "PlayerPrefsArray:Colour32:"};
constexpr Kind kVector2{"SetVector2Array", "PlayerPrefsArray:Vector2:"};
constexpr Kind kVector3{"SetVector3Array", "PlayerPrefsArray:Vector3:"};
constexpr Kind kVector4{"SetVector4Array", "PlayerPrefsArray:Vector4:"};
constexpr Kind kQuaternion{"SetQuaternionArray", "PlayerPrefsArray:Quaternion:"};
constexpr Kind kRect{"SetRectArray", "PlayerPrefsArray:Rect:"};

}  // namespace

bool PlayerPrefsArray::SetIntArray(Store& store, std::string_view key, const std::vector<int>* values) {
    return WriteArray(store, kInt, key, values,
                      [](Store& s, const std::string& k, int v) { s.SetInt(k, v); });
}

std::vector<int> PlayerPrefsArray::GetIntArray(Store& store, std::string_view key) {
    return ReadArray(store, kInt, key, 0, [](Store& s, const std::string& k) { return s.GetInt(k, 0); });
}

bool PlayerPrefsArray::SetFloatArray(Store& store, std::string_view key, const std::vector<int>* values) {
    return WriteArray(store, kFloat, key, values,
                      [](Store& s, const std::string& k, int v) { s.SetFloat(k, static_cast<float>(v)); });
}

std::vector<float> PlayerPrefsArray::GetFloatArray(Store& store, std::string_view key) {
    return ReadArray(store, kFloat, key, 0.0f,
                     [](Store& s, const std::string& k) { return s.GetFloat(k, 0.0f); });
}

bool PlayerPrefsArray::SetStringArray(Store& store, std::string_view key,
                                      const std::vector<std::string>* values) {
    return WriteArray(store, kString, key, values,
                      [](Store& s, const std::string& k, const std::string& v) { s.SetString(k, v); });
}

std::vector<std::string> PlayerPrefsArray::GetStringArray(Store& store, std::string_view key) {
    return ReadArray(store, kString, key, std::string(),
                     [](Store& s, const std::string& k) { return s.GetString(k, ""); });
}

bool PlayerPrefsArray::SetBoolArray(Store& store, std::string_view key, const std::vector<bool>* values) {
    return WriteArray(store, kBool, key, values,
                      [](Store& s, const std::string& k, bool v) { NewPPrefs::SetBool(s, k, v); });
}

std::vector<bool> PlayerPrefsArray::GetBoolArray(Store& store, std::string_view key) {
    return ReadArray(store, kBool, key, false,
                     [](Store& s, const std::string& k) { return NewPPrefs::GetBool(s, k); });
}

bool PlayerPrefsArray::SetColourArray(Store& store, std::string_view key, const std::vector<Color>* values) {
    return WriteArray(store, kColour, key, values,
                      [](Store& s, const std::string& k, Color v) { NewPPrefs::SetColour(s, k, v); });
}

std::vector<engine::Color> PlayerPrefsArray::GetColourArray(Store& store, std::string_view key) {
    return ReadArray(store, kColour, key, Color{0, 0, 0, 0},
                     [](Store& s, const std::string& k) { return NewPPrefs::GetColour(s, k); });
}

bool PlayerPrefsArray::SetColour32Array(Store& store, std::string_view key,
                                        const std::vector<Color32>* values) {
    return WriteArray(store, kColour32, key, values,
                      [](Store& s, const std::string& k, Color32 v) { NewPPrefs::SetColour32(s, k, v); });
}

std::vector<engine::Color32> PlayerPrefsArray::GetColour32Array(Store& store, std::string_view key) {
    return ReadArray(store, kColour32, key, Color32{0, 0, 0, 0},
                     [](Store& s, const std::string& k) { return NewPPrefs::GetColour32(s, k); });
}

bool PlayerPrefsArray::SetVector2Array(Store& store, std::string_view key,
                                       const std::vector<Vector2>* values) {
    return WriteArray(store, kVector2, key, values,
                      [](Store& s, const std::string& k, Vector2 v) { NewPPrefs::SetVector2(s, k, v); });
}

std::vector<engine::Vector2> PlayerPrefsArray::GetVector2Array(Store& store, std::string_view key) {
    return ReadArray(store, kVector2, key, Vector2{},
                     [](Store& s, const std::string& k) { return NewPPrefs::GetVector2(s, k); });
}

bool PlayerPrefsArray::SetVector3Array(Store& store, std::string_view key,
                                       const std::vector<Vector3>* values) {
    return WriteArray(store, kVector3, key, values,
                      [](Store& s, const std::string& k, Vector3 v) { NewPPrefs::SetVector3(s, k, v); });
}

std::vector<engine::Vector3> PlayerPrefsArray::GetVector3Array(Store& store, std::string_view key) {
    return ReadArray(store, kVector3, key, Vector3{},
                     [](Store& s, const std::string& k) { return NewPPrefs::GetVector3(s, k); });
}

bool PlayerPrefsArray::SetVector4Array(Store& store, std::string_view key,
                                       const std::vector<Vector4>* values) {
    return WriteArray(store, kVector4, key, values,
                      [](Store& s, const std::string& k, Vector4 v) { NewPPrefs::SetVector4(s, k, v); });
}

std::vector<engine::Vector4> PlayerPrefsArray::GetVector4Array(Store& store, std::string_view key) {
    return ReadArray(store, kVector4, key, Vector4{},
                     [](Store& s, const std::string& k) { return NewPPrefs::GetVector4(s, k); });
}

bool PlayerPrefsArray::SetQuaternionArray(Store& store, std::string_view key,
                                          const std::vector<Quaternion>* values) {
    return WriteArray(store, kQuaternion, key, values, [](Store& s, const std::string& k, Quaternion v) {
        NewPPrefs::SetQuaternion(s, k, v);
    });
}

std::vector<engine::Quaternion> PlayerPrefsArray::GetQuaternionArray(Store& store, std::string_view key) {
    return ReadArray(store, kQuaternion, key, Quaternion{},
                     [](Store& s, const std::string& k) { return NewPPrefs::GetQuaternion(s, k); });
}

bool PlayerPrefsArray::SetRectArray(Store& store, std::string_view key, const std::vector<Rect>* values) {
    return WriteArray(store, kRect, key, values,
                      [](Store& s, const std::string& k, Rect v) { NewPPrefs::SetRect(s, k, v); });
}

std::vector<engine::Rect> PlayerPrefsArray::GetRectArray(Store& store, std::string_view key) {
    return ReadArray(store, kRect, key, Rect{},
                     [](Store& s, const std::string& k) { return NewPPrefs::GetRect(s, k); });
}
