#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "boardgen/BoardgenTypes.h"
#include "content/ContentTypes.h"
#include "content/Texts_Changer.h"
#include "engine/ClassValues.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Ui.h"
#include "quiz/Game_Controller.h"
#include "quiz/QuizTypes.h"
#include "shell/Music.h"
#include "shell/RefreshQuizSelectionLevels.h"
#include "shell/ShellTypes.h"
#include "wordblocks/GameManager.h"
#include "wordblocks/LetterBoard.h"
#include "wordblocks/LetterTile.h"
#include "wordblocks/WordBlocksTypes.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {
// The scratch folder goes with the process.
struct Scratch {
    std::string dir;
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

std::string MakeScratch() {
    const std::string dir = fs::temp_directory_path().string() + "/wp-fuzz-" + std::to_string(getpid());
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}
}  // namespace

const std::string& ScratchDir() {
    static const Scratch scratch{MakeScratch()};
    return scratch.dir;
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
        std::exit(2);
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Remove(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

void Finding(const std::string& what) {
    std::fprintf(stderr, "\n==FINDING== %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

std::string LastLogLine() {
    const auto lines = engine::log::Lines();
    return lines.empty() ? std::string("(no line)") : lines.back().text;
}

void ResetClassValues() {
    engine::class_values::ResetAll();
    Game_Controller::Seed(7);
}

Game::Game(const std::string& dataDir, int width, int height)
    : h([&] {
          engine::testing::Harness::Options o;
          o.width = width;
          o.height = height;
          o.dataDir = dataDir;
          return o;
      }()) {
    auto& r = h.registry();
    engine::ui::RegisterTypes(r);
    RegisterContentTypes(r);
    RegisterQuizTypes(r);
    RegisterShellTypes(r);
    RegisterBoardgenTypes(r);
    RegisterWordBlocksTypes(r);
    engine::ui::Install(h.engine());
    // The log stays quiet while fuzzing; WP_FUZZ_LOG=1 shows it when an input is looked at by hand.
    if (const char* v = std::getenv("WP_FUZZ_LOG"); v && *v == '1') engine::log::SetEcho(true);
}

void PlayActiveBoard(Game& game) {
    engine::Engine& e = game.engine();
    engine::GameObject* managers = e.Find("Canvas/Managers");
    engine::GameObject* boardObject = e.Find("Canvas/BoardScreen/Board");
    GameManager* gm = managers ? managers->GetComponent<GameManager>() : nullptr;
    LetterBoard* board = boardObject ? boardObject->GetComponent<LetterBoard>() : nullptr;
    if (!gm || !board || !gm->activeBoardState()) return;
    gm->DisplayNextHint();
    game.h.Step();
    const auto drag = [&](const std::vector<size_t>& cells) {
        engine::ui::layout::Run(e);
        bool first = true;
        engine::Vector2 last;
        for (size_t c : cells) {
            if (c >= board->letterTiles().size()) continue;
            LetterTile* t = board->letterTiles()[c].get();
            if (!t) continue;
            const engine::Vector3 p = t->transform().position();
            last = {p.x, p.y};
            if (first)
                e.input().PointerDown(last);
            else
                e.input().PointerMove(last);
            first = false;
            game.h.Step();
        }
        if (first) return;
        e.input().PointerUp(last);
        game.h.Step();
    };
    std::vector<size_t> inOrder, firstRow;
    for (size_t i = 0; i < board->letterTiles().size() && inOrder.size() < 5; ++i)
        if (board->letterTiles()[i]) inOrder.push_back(i);
    const int side = gm->activeBoardState()->wordBoardSize;
    for (int c = 0; c < side && c < 8; ++c) firstRow.push_back(static_cast<size_t>(c));
    drag(inOrder);
    drag(firstRow);
    game.h.StepFrames(40);  // found words fly into the grid
    if (gm->activeBoardState()) gm->RestartBoard();
    game.h.StepFrames(2);
}

namespace {
// Copies the shipped tree as links, making real folders only where a replaced file lies below.
void Mirror(const fs::path& src, const fs::path& dst, const fs::path& rel,
            const std::set<fs::path>& replaced) {
    fs::create_directories(dst);
    for (const auto& e : fs::directory_iterator(src)) {
        const fs::path r = rel / e.path().filename();
        if (replaced.count(r)) continue;
        bool above = false;
        for (const auto& p : replaced) {
            const std::string ps = p.string(), rs = r.string() + "/";
            if (ps.compare(0, rs.size(), rs) == 0) above = true;
        }
        if (above)
            Mirror(e.path(), dst / e.path().filename(), r, replaced);
        else
            fs::create_symlink(e.path(), dst / e.path().filename());
    }
}
}  // namespace

std::string MirrorDataDir(const std::vector<std::pair<std::string, std::string_view>>& replaced) {
    static std::map<std::string, std::string> made;
    std::string key;
    std::set<fs::path> names;
    for (const auto& [name, bytes] : replaced) {
        key += name + "\n";
        names.insert(name);
    }
    auto it = made.find(key);
    if (it == made.end()) {
        const std::string dir = ScratchDir() + "/data-" + std::to_string(made.size());
        Remove(dir);
        try {
            Mirror(engine::testing::RepoDataDir(), dir, "", names);
        } catch (const fs::filesystem_error& e) {
            std::fprintf(stderr, "fuzz: cannot mirror the data folder: %s\n", e.what());
            std::exit(2);
        }
        it = made.emplace(key, dir).first;
    }
    for (const auto& [name, bytes] : replaced) WriteFile(it->second + "/" + name, bytes);
    return it->second;
}

}  // namespace fuzz
