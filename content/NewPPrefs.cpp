#include "content/NewPPrefs.h"

#include <cmath>

namespace {

std::string Name(std::string_view prefix, std::string_view key, std::string_view suffix = "") {
    std::string name;
    name.reserve(prefix.size() + key.size() + suffix.size());
    name.append(prefix).append(key).append(suffix);
    return name;
}

constexpr std::string_view kBool = "NewPPrefs:bool:";
constexpr std::string_view kColour = "NewPPrefs:Colour:";
constexpr std::string_view kColour32 = "NewPPrefs:Colour32:";
constexpr std::string_view kVector2 = "NewPPrefs:Vector2:";
constexpr std::string_view kVector3 = "NewPPrefs:Vector3:";
constexpr std::string_view kVector4 = "NewPPrefs:Vector4:";
constexpr std::string_view kQuaternion = "Quaternion:";
constexpr std::string_view kRect = "Rect:";

// Read for a missing boolean entry, so that it can be told apart from a stored 0 or 1.
constexpr int kBoolMissing = 2;

float Wrap360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;  // fmod of a tiny negative value rounds up to 360
    return r;
}

engine::Vector3 DegreesOf(engine::Quaternion q) {
    const engine::Vector3 e = q.eulerAngles();
    return {Wrap360(e.x), Wrap360(e.y), Wrap360(e.z)};
}

unsigned char LowByte(int v) {
    return static_cast<unsigned char>(v & 0xFF);
}

}  // namespace

bool NewPPrefs::HasKey(Store& store, std::string_view key) {
    const std::string names[] = {
        std::string(key),
        Name(kBool, key),
        Name(kColour, key, "-r"),
        Name(kColour32, key, "-r"),
        Name(kVector2, key, "-x"),
        Name(kVector3, key, "-x"),
        Name(kVector4, key, "-x"),
        Name(kVector3, Name(kQuaternion, key), "-x"),
        Name(kVector4, Name(kRect, key), "-x"),
    };
    bool any = false;
    for (const std::string& name : names) any = store.HasKey(name) || any;  // no early stop
    return any;
}

void NewPPrefs::SetBool(Store& store, std::string_view key, bool value) {
    store.SetInt(Name(kBool, key), value ? 1 : 0);
}

bool NewPPrefs::GetBool(Store& store, std::string_view key) {
    return store.GetInt(Name(kBool, key), kBoolMissing) == 1;
}

bool NewPPrefs::GetBool(Store& store, std::string_view key, bool defaultValue) {
    const int v = store.GetInt(Name(kBool, key), kBoolMissing);
    return v == kBoolMissing ? defaultValue : v == 1;
}

void NewPPrefs::SetColour(Store& store, std::string_view key, Color value) {
    store.SetFloat(Name(kColour, key, "-r"), value.r);
    store.SetFloat(Name(kColour, key, "-g"), value.g);
    store.SetFloat(Name(kColour, key, "-b"), value.b);
    store.SetFloat(Name(kColour, key, "-a"), value.a);
}

NewPPrefs::Color NewPPrefs::GetColour(Store& store, std::string_view key) {
    return GetColour(store, key, {0, 0, 0, 0});
}

NewPPrefs::Color NewPPrefs::GetColour(Store& store, std::string_view key, Color d) {
    return {store.GetFloat(Name(kColour, key, "-r"), d.r), store.GetFloat(Name(kColour, key, "-g"), d.g),
            store.GetFloat(Name(kColour, key, "-b"), d.b), store.GetFloat(Name(kColour, key, "-a"), d.a)};
}

void NewPPrefs::SetColour32(Store& store, std::string_view key, Color32 value) {
    store.SetInt(Name(kColour32, key, "-r"), value.r);
    store.SetInt(Name(kColour32, key, "-g"), value.g);
    store.SetInt(Name(kColour32, key, "-b"), value.b);
    store.SetInt(Name(kColour32, key, "-a"), value.a);
}

NewPPrefs::Color32 NewPPrefs::GetColour32(Store& store, std::string_view key) {
    return GetColour32(store, key, {0, 0, 0, 0});
}

NewPPrefs::Color32 NewPPrefs::GetColour32(Store& store, std::string_view key, Color32 d) {
    return {LowByte(store.GetInt(Name(kColour32, key, "-r"), d.r)),
            LowByte(store.GetInt(Name(kColour32, key, "-g"), d.g)),
            LowByte(store.GetInt(Name(kColour32, key, "-b"), d.b)),
            LowByte(store.GetInt(Name(kColour32, key, "-a"), d.a))};
}

void NewPPrefs::SetVector2(Store& store, std::string_view key, Vector2 value) {
    store.SetFloat(Name(kVector2, key, "-x"), value.x);
    store.SetFloat(Name(kVector2, key, "-y"), value.y);
}

NewPPrefs::Vector2 NewPPrefs::GetVector2(Store& store, std::string_view key) {
    return GetVector2(store, key, {});
}

NewPPrefs::Vector2 NewPPrefs::GetVector2(Store& store, std::string_view key, Vector2 d) {
    return {store.GetFloat(Name(kVector2, key, "-x"), d.x), store.GetFloat(Name(kVector2, key, "-y"), d.y)};
}

void NewPPrefs::SetVector3(Store& store, std::string_view key, Vector3 value) {
    store.SetFloat(Name(kVector3, key, "-x"), value.x);
    store.SetFloat(Name(kVector3, key, "-y"), value.y);
    store.SetFloat(Name(kVector3, key, "-z"), value.z);
}

NewPPrefs::Vector3 NewPPrefs::GetVector3(Store& store, std::string_view key) {
    return GetVector3(store, key, {});
}

NewPPrefs::Vector3 NewPPrefs::GetVector3(Store& store, std::string_view key, Vector3 d) {
    return {store.GetFloat(Name(kVector3, key, "-x"), d.x), store.GetFloat(Name(kVector3, key, "-y"), d.y),
            store.GetFloat(Name(kVector3, key, "-z"), d.z)};
}

void NewPPrefs::SetVector4(Store& store, std::string_view key, Vector4 value) {
    store.SetFloat(Name(kVector4, key, "-x"), value.x);
    store.SetFloat(Name(kVector4, key, "-y"), value.y);
    store.SetFloat(Name(kVector4, key, "-z"), value.z);
    store.SetFloat(Name(kVector4, key, "-w"), value.w);
}

NewPPrefs::Vector4 NewPPrefs::GetVector4(Store& store, std::string_view key) {
    return GetVector4(store, key, {});
}

NewPPrefs::Vector4 NewPPrefs::GetVector4(Store& store, std::string_view key, Vector4 d) {
    return {store.GetFloat(Name(kVector4, key, "-x"), d.x), store.GetFloat(Name(kVector4, key, "-y"), d.y),
            store.GetFloat(Name(kVector4, key, "-z"), d.z), store.GetFloat(Name(kVector4, key, "-w"), d.w)};
}

void NewPPrefs::SetQuaternion(Store& store, std::string_view key, Quaternion value) {
    SetVector3(store, Name(kQuaternion, key), DegreesOf(value));
}

NewPPrefs::Quaternion NewPPrefs::GetQuaternion(Store& store, std::string_view key) {
    return GetQuaternion(store, key, Quaternion{});
}

NewPPrefs::Quaternion NewPPrefs::GetQuaternion(Store& store, std::string_view key, Quaternion defaultValue) {
    return Quaternion::Euler(GetVector3(store, Name(kQuaternion, key), DegreesOf(defaultValue)));
}

void NewPPrefs::SetRect(Store& store, std::string_view key, Rect value) {
    SetVector4(store, Name(kRect, key), {value.x, value.y, value.width, value.height});
}

NewPPrefs::Rect NewPPrefs::GetRect(Store& store, std::string_view key) {
    return GetRect(store, key, Rect{});
}

NewPPrefs::Rect NewPPrefs::GetRect(Store& store, std::string_view key, Rect d) {
    const Vector4 v = GetVector4(store, Name(kRect, key), {d.x, d.y, d.width, d.height});
    return {v.x, v.y, v.z, v.w};
}
