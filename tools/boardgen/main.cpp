// boardgen: writes the board file of every configured word-blocks level, and checks board files.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>
#include <thread>

#include "boardgen/Utilities.h"
#include "engine/Log.h"
#include "tools/boardgen/BoardCheck.h"
#include "tools/boardgen/Content.h"
#include "tools/boardgen/Generate.h"

namespace {

std::atomic<bool> gInterrupted{false};

extern "C" void OnInterrupt(int) {
    gInterrupted.store(true);
}

std::string FormatProgress(const boardgen::GenerateSummary& s) {
    char line[160];
    std::snprintf(line, sizeof line, "levels %d/%d, restarts %d, failures %d, elapsed %.1f s",
                  s.done + s.failed, s.total, s.restarts, s.failed, s.elapsedSeconds);
    return line;
}

int Generate(const std::vector<boardgen::LevelWords>& levels, boardgen::GenerateOptions options) {
    std::vector<std::string> faults = boardgen::FindUnstorableWords(levels);
    for (const auto& level : levels) {
        const std::string refusal = Utilities::CheckBoardLocation(options.boardsDirectory, level.boardId);
        if (!refusal.empty()) faults.push_back(level.boardId + ": " + refusal);
    }
    if (!faults.empty()) {
        for (const auto& f : faults) std::cerr << "boardgen: " << f << "\n";
        std::cerr << "boardgen: nothing generated\n";
        return 2;
    }

    std::signal(SIGINT, OnInterrupt);
    options.interrupt = &gInterrupted;
    const bool terminal = isatty(STDERR_FILENO) != 0;
    int lastReported = -1;
    auto progress = [&](const boardgen::GenerateSummary& s) {
        if (terminal) {
            std::cerr << "\r\033[K" << FormatProgress(s) << std::flush;
        } else if (s.done + s.failed != lastReported) {
            // Plain lines only when a level finishes, so logs stay short.
            lastReported = s.done + s.failed;
            std::cerr << FormatProgress(s) << "\n";
        }
    };
    const boardgen::GenerateSummary summary = boardgen::GenerateBoards(levels, options, progress);
    if (terminal) std::cerr << "\n";

    for (const auto& n : summary.notes) std::cerr << "boardgen: note: " << n << "\n";
    for (const auto& f : summary.failures) std::cerr << "boardgen: failed: " << f << "\n";
    std::printf("%s %d of %d boards in %.2f s (%d restarts, %d failures, %u jobs) into %s\n",
                summary.interrupted ? "Interrupted after writing" : "Wrote", summary.done, summary.total,
                summary.elapsedSeconds, summary.restarts, summary.failed, options.jobs,
                Utilities::GetBoardFileDirectoryFullPath(options.boardsDirectory).c_str());
    if (summary.interrupted) return 130;
    return summary.failed > 0 ? 1 : 0;
}

int Check(const std::vector<boardgen::LevelWords>& levels, const std::vector<std::string>& files,
          const std::string& boardsDirectory, uint64_t checkSteps) {
    std::signal(SIGINT, OnInterrupt);
    boardgen::CheckLimits limits;
    limits.maxSteps = checkSteps;
    limits.interrupt = &gInterrupted;
    int faults = 0;
    int undecided = 0;
    int checked = 0;
    auto readFile = [](const std::string& path, std::string& text) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
        return true;
    };
    auto report = [&](const std::string& file, const boardgen::CheckResult& result) {
        if (result.verdict == boardgen::CheckVerdict::Interrupted) return;
        ++checked;
        if (result.verdict == boardgen::CheckVerdict::Valid) return;
        ++(result.verdict == boardgen::CheckVerdict::Undecided ? undecided : faults);
        std::cout << file << ": " << result.reason << "\n";
    };
    auto fault = [](std::string reason) {
        return boardgen::CheckResult{boardgen::CheckVerdict::Faulty, std::move(reason), 0};
    };
    // A file that does not parse: the parser's own log line says why.
    auto unparsed = [&](const std::string& text, const std::string& path) {
        return fault(boardgen::CheckBoardText(text, path, {}));
    };
    size_t total = files.empty() ? levels.size() : files.size();
    if (files.empty()) {
        for (const auto& level : levels) {
            if (gInterrupted.load()) break;
            const std::string path = Utilities::GetBoardFileFullPath(boardsDirectory, level.boardId);
            std::string text;
            if (!readFile(path, text)) {
                report(path, fault("missing (the board of level " + std::to_string(level.index + 1) +
                                   " of \"" + level.category + "\")"));
                continue;
            }
            auto board = Utilities::ParseWordBoard(text, path);
            if (!board) {
                report(path, unparsed(text, path));
                continue;
            }
            if (board->id != level.boardId) {
                report(path, fault("its id is \"" + board->id + "\" instead of \"" + level.boardId + "\""));
                continue;
            }
            report(path, boardgen::CheckBoardWithin(*board, level.words, limits));
        }
    } else {
        std::map<std::string, const boardgen::LevelWords*> byId;
        for (const auto& level : levels) byId[level.boardId] = &level;
        for (const auto& path : files) {
            if (gInterrupted.load()) break;
            std::string text;
            if (!readFile(path, text)) {
                report(path, fault("cannot be read"));
                continue;
            }
            const std::string id = std::filesystem::path(path).stem().string();
            auto board = Utilities::ParseWordBoard(text, path);
            if (!board) {
                report(path, unparsed(text, path));
                continue;
            }
            // A configured level's words are the reference; otherwise the file's own word list.
            auto it = byId.find(id);
            report(path, boardgen::CheckBoardWithin(
                             *board, it != byId.end() ? it->second->words : board->words, limits));
        }
    }
    if (gInterrupted.load()) {
        std::cout << "Interrupted after checking " << checked << " of " << total << " board files: " << faults
                  << (faults == 1 ? " fault" : " faults") << ", " << undecided << " undecided\n";
        return 130;
    }
    std::cout << "Checked " << checked << " board files: " << faults << (faults == 1 ? " fault" : " faults");
    if (undecided > 0) std::cout << ", " << undecided << " undecided";
    std::cout << "\n";
    return faults > 0 || undecided > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Generates the word-blocks board files, and checks them."};
    app.require_subcommand(0, 1);

    std::string contentPath = std::string(BOARDGEN_DATA_DIR) + "/wordblocks/wordblocks.json";
    std::string dataDir = BOARDGEN_DATA_DIR;
    std::string boardsDirectory = "Boards";
    std::vector<std::string> wordLists;
    std::string category = "Custom";
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    uint32_t seed = 0;
    int64_t restartMs = boardgen::kDefaultRestartMs;
    uint64_t checkSteps = boardgen::GenerateOptions{}.checkSteps;
    bool noRestart = false;
    int maxRestarts = 100;
    std::vector<std::string> files;

    app.add_option("--content", contentPath, "Word-blocks content file (the one the game reads)")
        ->capture_default_str();
    app.add_option("--data", dataDir, "Data folder that holds Resources/")->capture_default_str();
    app.add_option("--boards-dir", boardsDirectory, "Board folder below Resources/")->capture_default_str();
    app.add_option("--words", wordLists,
                   "A level's words, comma-separated (repeatable); replaces the content file");
    app.add_option("--category", category, "Category of the --words levels, for their board ids")
        ->capture_default_str();
    app.add_option("-j,--jobs", jobs, "Search threads (checks and writes have threads of their own)")
        ->capture_default_str()
        ->check(CLI::Range(1u, 1024u));
    auto* seedOption = app.add_option(
        "--seed", seed,
        "Base seed: each level's attempts get seeds from it and the level's id, so one seed gives one "
        "board; a restarted level's seed is printed");
    app.add_option("--restart-ms", restartMs,
                   "Search time after which an attempt restarts with a fresh seed (measured default)")
        ->capture_default_str()
        ->check(CLI::Range(int64_t{0}, std::numeric_limits<int64_t>::max()));
    app.add_flag("--no-restart", noRestart, "Search each level without a time budget");
    app.add_option("--max-restarts", maxRestarts, "Restarts after which a level counts as failed")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);

    app.add_option("--check-steps", checkSteps,
                   "Trace steps after which a board check gives up as undecided (never as valid)")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);

    auto* check = app.add_subcommand("check", "Verify board files against the content file");
    check->fallthrough();
    check->add_option("files", files, "Board files to check (default: every configured level's)");

    CLI11_PARSE(app, argc, argv);
    // The check prints each fault itself, once.
    engine::log::SetEcho(!check->parsed());
    Utilities::SetResourcesRoot(dataDir);

    std::vector<boardgen::LevelWords> levels;
    if (!wordLists.empty()) {
        levels = boardgen::LevelsFromLists(category, wordLists);
    } else {
        std::string error;
        auto loaded = boardgen::LoadContentLevels(contentPath, error);
        if (!loaded) {
            std::cerr << "boardgen: " << error << "\n";
            return 2;
        }
        levels = std::move(*loaded);
    }

    if (check->parsed()) return Check(levels, files, boardsDirectory, checkSteps);

    Utilities::SetBoardFileWriting(true);
    boardgen::GenerateOptions options;
    options.boardsDirectory = boardsDirectory;
    options.jobs = jobs;
    if (seedOption->count() > 0) options.seed = seed;
    options.restartMs = noRestart ? -1 : restartMs;
    options.maxRestarts = maxRestarts;
    options.checkSteps = checkSteps;
    return Generate(levels, options);
}
