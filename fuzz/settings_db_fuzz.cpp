// Settings database bytes: the file the SQLite settings store opens at start-up, read and written as
// the game does in its first frame, then opened again. A database the store took without a warning
// must keep what was committed to it.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "content/NewPPrefs.h"
#include "content/PlayerPrefsArray.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "fuzz/FuzzSupport.h"

namespace {

bool Complained() {
    return engine::log::Count(engine::LogLevel::Warning) + engine::log::Count(engine::LogLevel::Error) > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string dir = fuzz::ScratchDir() + "/settings";
    fuzz::Remove(dir);
    fuzz::WriteFile(dir + "/" + engine::SettingsStore::kFileName, bytes);
    engine::log::SetEcho(false);
    engine::log::Clear();
    {
        auto store = engine::SettingsStore::Open(dir);
        // What a start of the quiz reads.
        store->GetInt("coinsPlayer");
        store->GetString("language");
        store->GetFloat("music");
        NewPPrefs::GetBool(*store, "clickedFacebookButton");
        PlayerPrefsArray::GetBoolArray(*store, "completedWordsKoreanDramas");
        NewPPrefs::GetQuaternion(*store, "fuzz");
        for (const auto& entry : store->Entries()) {
            store->GetInt(entry.key);
            store->GetString(entry.key);
            PlayerPrefsArray::GetIntArray(*store, entry.key);
        }
        // And what a solved level writes.
        store->SetInt("coinsPlayer", 1234);
        store->SetString("language", "fuzz");
        PlayerPrefsArray::SetBoolArray(*store, "completedWordsFuzz", std::vector<bool>{true, false, true});
        store->Commit();
    }
    const bool firstQuiet = !Complained();
    engine::log::Clear();
    auto store = engine::SettingsStore::Open(dir);
    if (firstQuiet && Complained())
        fuzz::Finding("a database the store took and wrote to is refused at the next open: " +
                      engine::log::Lines().front().text);
    if (firstQuiet && (store->GetInt("coinsPlayer") != 1234 ||
                       PlayerPrefsArray::GetBoolArray(*store, "completedWordsFuzz") !=
                           std::vector<bool>{true, false, true}))
        fuzz::Finding("a committed write is lost at the next open");
    store.reset();
    fuzz::Remove(dir);
    return 0;
}
