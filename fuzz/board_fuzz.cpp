// A word-blocks board file: parsed alone (and written and parsed again: the text must not change),
// then read by the game when the player picks the category whose first level it is, and played.
#include <string>
#include <string_view>

#include "boardgen/Utilities.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "fuzz/FuzzSupport.h"
#include "wordblocks/CategoryListItem.h"
#include "wordblocks/ScreenUIManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto board = Utilities::ParseWordBoard(bytes, "fuzz")) {
        const std::string text = Utilities::FormatBoardFile(*board);
        const auto again = Utilities::ParseWordBoard(text, "fuzz-written");
        if (!again) fuzz::Finding("a board written by FormatBoardFile does not parse: " + text);
        if (Utilities::FormatBoardFile(*again) != text)
            fuzz::Finding("a board changes when written and read again: " + text);
    }

    const std::string root = fuzz::MirrorDataDir({{"Resources/Boards/Animals_0.csv", bytes}});
    Utilities::SetResourcesRoot(root);
    fuzz::ResetClassValues();
    fuzz::Game game(root);
    fuzz::Remove(game.engine().persistentDataDir());  // no save: the category starts at its first level
    if (!game.engine().LoadSceneFileNow(root + "/scenes/Main.json", "Main"))
        fuzz::Finding("the scene Main does not load: " + fuzz::LastLogLine());
    game.h.Step();
    engine::GameObject* managers = game.engine().Find("Canvas/Managers");
    auto* screens = managers ? managers->GetComponent<ScreenUIManager>() : nullptr;
    if (!screens) fuzz::Finding("the scene Main has no screen manager");
    const auto it = screens->categoryListItems().find("Animals");
    if (it == screens->categoryListItems().end() || !it->second)
        fuzz::Finding("the category list has no row \"Animals\"");
    it->second->OnClick();
    game.h.StepFrames(30);
    fuzz::PlayActiveBoard(game);
    fuzz::Remove(game.engine().persistentDataDir());
    return 0;
}
