// The word-blocks save file: read when the scene "Main" starts, written after every change, read
// again at the next start. Also the writer alone: every board state it writes reads back the same.
#include <string>
#include <string_view>

#include "boardgen/Utilities.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "fuzz/FuzzSupport.h"
#include "wordblocks/GameManager.h"
#include "wordblocks/SaveNode.h"

namespace {

std::string Written(const BoardState& s) {
    return Utilities::ConvertToJsonString(GameManager::ConvertBoardStateToJson(s));
}

void WriterRoundTrip(const SaveNode& root) {
    const SaveNode& boards = root["savedBoardStates"];
    for (size_t i = 0; i < boards.Count(); ++i) {
        const std::string text = Written(GameManager::CreateBoardStateFromJson(boards[i]));
        std::string error;
        const auto again = SaveNode::Parse(text, error);
        if (!again)
            fuzz::Finding("a board state from the save writer does not read back (" + error + "): " + text);
        const std::string text2 = Written(GameManager::CreateBoardStateFromJson(*again));
        if (text2 != text)
            fuzz::Finding("a board state changes when written and read again:\n" + text + "\n" + text2);
    }
}

GameManager* Manager(fuzz::Game& game) {
    engine::GameObject* go = game.engine().Find("Canvas/Managers");
    return go ? go->GetComponent<GameManager>() : nullptr;
}

bool Start(fuzz::Game& game) {
    if (!game.engine().LoadSceneFileNow(engine::testing::RepoDataDir() + "/scenes/Main.json", "Main"))
        fuzz::Finding("the scene Main does not load: " + fuzz::LastLogLine());
    game.h.Step();
    return Manager(game) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (const auto root = SaveNode::Parse(bytes, error)) WriterRoundTrip(*root);

    fuzz::ResetClassValues();
    fuzz::Game game;
    const std::string dir = game.engine().persistentDataDir();
    fuzz::Remove(dir);
    fuzz::WriteFile(dir + "/save.dat", bytes);
    if (!Start(game)) fuzz::Finding("the scene Main has no game manager");
    fuzz::PlayActiveBoard(game);
    Manager(game)->AddHint();  // writes the save file, whatever happened before
    const std::string written = fuzz::ReadFile(dir + "/save.dat");
    if (!SaveNode::Parse(written, error))
        fuzz::Finding("the game wrote a save file that it cannot read (" + error + "): " + written);

    // The next start reads what was written, as the player's next session would.
    engine::log::Clear();
    Start(game);
    for (const auto& line : engine::log::Lines())
        if (line.level == engine::LogLevel::Error && line.text.find("save file") != std::string::npos)
            fuzz::Finding("the game refuses the save file it wrote: " + line.text);
    fuzz::PlayActiveBoard(game);
    fuzz::Remove(dir);
    return 0;
}
