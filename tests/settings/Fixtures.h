#pragma once
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/SettingsStore.h"

namespace engine {
inline void PrintTo(const SettingsEntry& e, std::ostream* os) {
    *os << '"' << e.key << "\" ";
    switch (e.kind) {
        case SettingsKind::Int:
            *os << "int " << e.intValue;
            break;
        case SettingsKind::Float:
            *os << "float " << e.floatValue;
            break;
        case SettingsKind::String:
            *os << "string \"" << e.stringValue << '"';
            break;
    }
}
}  // namespace engine

namespace settings_test {

/// A fresh folder under /tmp, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "settings-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

/// One call that reached the store.
struct Call {
    enum Op { Has, Get, Set } op;
    engine::SettingsKind kind;  // unused for Has
    std::string key;
    friend bool operator==(const Call&, const Call&) = default;
};

/// An in-memory store that records every call, to check names, order and counts of store accesses.
class RecordingStore : public engine::SettingsStore {
public:
    using Kind = engine::SettingsKind;

    bool HasKey(std::string_view key) override {
        calls.push_back({Call::Has, Kind::Int, std::string(key)});
        return inner_->HasKey(key);
    }
    int GetInt(std::string_view key, int d) override {
        calls.push_back({Call::Get, Kind::Int, std::string(key)});
        return inner_->GetInt(key, d);
    }
    float GetFloat(std::string_view key, float d) override {
        calls.push_back({Call::Get, Kind::Float, std::string(key)});
        return inner_->GetFloat(key, d);
    }
    std::string GetString(std::string_view key, std::string_view d) override {
        calls.push_back({Call::Get, Kind::String, std::string(key)});
        return inner_->GetString(key, d);
    }
    void SetInt(std::string_view key, int v) override {
        Record(key).intValue = v;
        inner_->SetInt(key, v);
    }
    void SetFloat(std::string_view key, float v) override {
        Record(key, Kind::Float).floatValue = v;
        inner_->SetFloat(key, v);
    }
    void SetString(std::string_view key, std::string_view v) override {
        Record(key, Kind::String).stringValue = std::string(v);
        inner_->SetString(key, v);
    }
    void Commit() override {}
    std::vector<engine::SettingsEntry> Entries() override { return inner_->Entries(); }

    /// Every write so far, in order, as the entries it wrote.
    std::vector<engine::SettingsEntry> writes;
    std::vector<Call> calls;

private:
    engine::SettingsEntry& Record(std::string_view key, Kind kind = Kind::Int) {
        calls.push_back({Call::Set, kind, std::string(key)});
        engine::SettingsEntry e;
        e.key = std::string(key);
        e.kind = kind;
        writes.push_back(e);
        return writes.back();
    }
    std::unique_ptr<engine::SettingsStore> inner_ = engine::SettingsStore::CreateInMemory();
};

inline engine::SettingsEntry IntEntry(std::string key, int v) {
    engine::SettingsEntry e;
    e.key = std::move(key);
    e.kind = engine::SettingsKind::Int;
    e.intValue = v;
    return e;
}
inline engine::SettingsEntry FloatEntry(std::string key, float v) {
    engine::SettingsEntry e;
    e.key = std::move(key);
    e.kind = engine::SettingsKind::Float;
    e.floatValue = v;
    return e;
}
inline engine::SettingsEntry StringEntry(std::string key, std::string v) {
    engine::SettingsEntry e;
    e.key = std::move(key);
    e.kind = engine::SettingsKind::String;
    e.stringValue = std::move(v);
    return e;
}

}  // namespace settings_test
