#include "engine/TypeRegistry.h"

#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Physics2D.h"
#include "engine/Rendering.h"

namespace engine {

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view n) const {
    for (const auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::TypeNames() const {
    std::vector<std::string> out;
    for (const auto& [n, _] : byName_) out.push_back(n);
    return out;
}

// --- codecs of the built-in components -----------------------------------------------------------------

std::string FieldCodec<TextAnchor>::Read(const Json& j, TextAnchor& out, LoadContext&) {
    static const char* const kNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                         "MiddleLeft", "MiddleCenter", "MiddleRight",
                                         "LowerLeft",  "LowerCenter",  "LowerRight"};
    return ReadEnumName(j, out, kNames);
}

std::string FieldCodec<TextAlign>::Read(const Json& j, TextAlign& out, LoadContext&) {
    static const char* const kNames[] = {"Left", "Center", "Right"};
    return ReadEnumName(j, out, kNames);
}

template <>
struct FieldCodec<Material> {
    static std::string Read(const Json& j, Material& out, LoadContext& ctx) {
        if (!j.is_object()) return "expected {\"texture\": path, \"color\": colour}";
        for (auto it = j.begin(); it != j.end(); ++it) {
            std::string e;
            if (it.key() == "texture") e = FieldCodec<std::shared_ptr<Texture2D>>::Read(it.value(), out.mainTexture, ctx);
            else if (it.key() == "color") e = FieldCodec<Color>::Read(it.value(), out.color, ctx);
            else e = "unknown material field \"" + it.key() + "\"";
            if (!e.empty()) return e;
        }
        return "";
    }
};

template <>
struct FieldCodec<AnimationClip> {
    static std::string Read(const Json& j, AnimationClip& out, LoadContext& ctx) {
        if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
            return "expected a clip {\"name\", \"length\", \"loop\", \"tracks\"}";
        out.name = j["name"].get<std::string>();
        if (j.contains("length")) {
            if (auto e = FieldCodec<float>::Read(j["length"], out.length, ctx); !e.empty()) return "length: " + e;
        }
        if (j.contains("loop")) {
            if (auto e = FieldCodec<bool>::Read(j["loop"], out.loop, ctx); !e.empty()) return "loop: " + e;
        }
        if (!j.contains("tracks")) return "";
        if (!j["tracks"].is_array()) return "tracks: expected an array";
        float lastKey = 0;
        for (const Json& t : j["tracks"]) {
            AnimationTrack track;
            if (!t.is_object() || !t.contains("property") || !t["property"].is_string() || !t.contains("keys") ||
                !t["keys"].is_array())
                return "clip \"" + out.name + "\": a track needs \"property\" and \"keys\"";
            if (t.contains("path")) {
                if (!t["path"].is_string()) return "clip \"" + out.name + "\": path must be a text";
                track.path = t["path"].get<std::string>();
            }
            const std::string p = t["property"].get<std::string>();
            if (p == "position") track.property = AnimationTrack::Property::Position;
            else if (p == "scale") track.property = AnimationTrack::Property::Scale;
            else if (p == "rotation") track.property = AnimationTrack::Property::Rotation;
            else if (p == "color") track.property = AnimationTrack::Property::Color;
            else return "clip \"" + out.name + "\": unknown property \"" + p + "\" (position, scale, rotation, color)";
            for (const Json& k : t["keys"]) {
                // [time, x, y, z(, w)]
                if (!k.is_array() || k.size() < 4 || k.size() > 5)
                    return "clip \"" + out.name + "\": a key is [time, x, y, z] or [time, r, g, b, a]";
                float v[5] = {0, 0, 0, 0, 1};
                for (size_t i = 0; i < k.size(); ++i) {
                    if (!k[i].is_number()) return "clip \"" + out.name + "\": key values must be numbers";
                    v[i] = k[i].get<float>();
                }
                if (!track.keys.empty() && v[0] < track.keys.back().time)
                    return "clip \"" + out.name + "\": key times must not decrease";
                track.keys.push_back({v[0], {v[1], v[2], v[3], v[4]}});
                lastKey = std::max(lastKey, v[0]);
            }
            out.tracks.push_back(std::move(track));
        }
        if (!j.contains("length")) out.length = lastKey;
        return "";
    }
};

TypeRegistry::TypeRegistry() {
    Register<Camera>("Camera", -1000)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("rect", &Camera::rect)
        .Field("depth", &Camera::depth)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("clearWithColor", &Camera::clearWithColor)
        .Field("cullingMask", &Camera::cullingMask);
    Register<BoxCollider2D>("BoxCollider2D").Field("offset", &BoxCollider2D::offset).Field("size", &BoxCollider2D::size);
    Register<CircleCollider2D>("CircleCollider2D")
        .Field("offset", &CircleCollider2D::offset)
        .Field("radius", &CircleCollider2D::radius);
    Register<SpriteRenderer>("SpriteRenderer")
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("size", &SpriteRenderer::size)
        .Field("cornerRadius", &SpriteRenderer::cornerRadius)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder);
    Register<MeshRenderer>("MeshRenderer")
        .Field("size", &MeshRenderer::size)
        .Field("material", &MeshRenderer::material)
        .Field("sortingOrder", &MeshRenderer::sortingOrder);
    Register<TextMesh>("TextMesh")
        .Field("text", &TextMesh::text)
        .Field("fontSize", &TextMesh::fontSize)
        .Field("characterSize", &TextMesh::characterSize)
        .Field("color", &TextMesh::color)
        .Field("anchor", &TextMesh::anchor)
        .Field("alignment", &TextMesh::alignment)
        .Field("growsWithTextSize", &TextMesh::growsWithTextSize)
        .Field("sortingOrder", &TextMesh::sortingOrder);
    Register<Animation>("Animation")
        .Field("clips", &Animation::clips)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Operation("Play", &Animation::PlayByName);
    Register<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute)
        .Field("volume", &AudioSource::volume)
        .Operation("Play", &AudioSource::Play)
        .Operation("Stop", &AudioSource::Stop);
}

}  // namespace engine
