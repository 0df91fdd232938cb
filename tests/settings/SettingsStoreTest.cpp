#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "tests/ScratchMount.h"
#include "tests/settings/Fixtures.h"

extern char** environ;

namespace {

using engine::SettingsEntry;
using engine::SettingsKind;
using engine::SettingsStore;
using settings_test::FloatEntry;
using settings_test::IntEntry;
using settings_test::StringEntry;
using settings_test::TempDir;
namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Rows visible to another connection, i.e. what has been committed.
int CommittedRows(const std::string& dbPath) {
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM entries", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            rows = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

class QuietLog : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetEcho(false);
        engine::log::Clear();
    }
};

// Both stores keep the same kind rules; each case runs on both.
struct StoreMaker {
    const char* name;
    std::function<std::unique_ptr<SettingsStore>(const std::string& folder)> make;
};

void PrintTo(const StoreMaker& m, std::ostream* os) {
    *os << m.name;
}

class AnyStore : public ::testing::TestWithParam<StoreMaker> {
  protected:
    void SetUp() override {
        engine::log::SetEcho(false);
        engine::log::Clear();
        store = GetParam().make(dir.path());
    }
    TempDir dir;
    std::unique_ptr<SettingsStore> store;
};

TEST_P(AnyStore, AbsentKeysGiveTheDefaults) {
    EXPECT_FALSE(store->HasKey("coinsPlayer"));
    EXPECT_EQ(store->GetInt("coinsPlayer"), 0);
    EXPECT_EQ(store->GetInt("coinsPlayer", 42), 42);
    EXPECT_EQ(store->GetFloat("f"), 0.0f);
    EXPECT_EQ(store->GetFloat("f", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("language"), "");
    EXPECT_EQ(store->GetString("language", "none"), "none");
    EXPECT_TRUE(store->Entries().empty());
}

TEST_P(AnyStore, ValuesComeBackExactly) {
    const int ints[] = {0, 1, -1, INT_MAX, INT_MIN};
    for (int v : ints) {
        store->SetInt("i", v);
        EXPECT_EQ(store->GetInt("i", 7), v);
    }
    const float floats[] = {0.1f, -0.0f, 1e-42f, std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::infinity()};
    for (float v : floats) {
        store->SetFloat("f", v);
        const float back = store->GetFloat("f", 7);
        EXPECT_EQ(back, v);
        EXPECT_EQ(std::signbit(back), std::signbit(v));
    }
    store->SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(store->GetFloat("f", 7)));

    const std::string texts[] = {"", "Español", "繁體中文 🎬", std::string("a\0b", 3), "it's \"quoted\""};
    for (const std::string& v : texts) {
        store->SetString("s", v);
        EXPECT_EQ(store->GetString("s", "x"), v);
    }
}

TEST_P(AnyStore, KeysAreTakenAsGiven) {
    // Keys that look like SQL, or are empty, or differ only in case, are plain distinct keys.
    const std::string keys[] = {"", "'); DROP TABLE entries; --", "key?1", "Key", "key", "繁體"};
    for (int i = 0; i < static_cast<int>(std::size(keys)); ++i) store->SetInt(keys[i], i);
    for (int i = 0; i < static_cast<int>(std::size(keys)); ++i) {
        EXPECT_TRUE(store->HasKey(keys[i])) << keys[i];
        EXPECT_EQ(store->GetInt(keys[i], -1), i) << keys[i];
    }
    EXPECT_EQ(store->Entries().size(), std::size(keys));
}

TEST_P(AnyStore, AReadOfAnotherKindGivesTheDefault) {
    struct Case {
        const char* written;
        std::function<void(SettingsStore&)> write;
    };
    const Case cases[] = {
        {"int 1", [](SettingsStore& s) { s.SetInt("k", 1); }},
        {"float 1", [](SettingsStore& s) { s.SetFloat("k", 1.0f); }},
        {"string 1", [](SettingsStore& s) { s.SetString("k", "1"); }},
    };
    for (const Case& c : cases) {
        auto fresh = GetParam().make(dir.path() + "/" + c.written);
        c.write(*fresh);
        SCOPED_TRACE(c.written);
        EXPECT_TRUE(fresh->HasKey("k"));
        const auto entries = fresh->Entries();
        ASSERT_EQ(entries.size(), 1u);
        const SettingsKind kind = entries[0].kind;
        EXPECT_EQ(fresh->GetInt("k", -5), kind == SettingsKind::Int ? 1 : -5);
        EXPECT_EQ(fresh->GetFloat("k", -5.0f), kind == SettingsKind::Float ? 1.0f : -5.0f);
        EXPECT_EQ(fresh->GetString("k", "d"), kind == SettingsKind::String ? "1" : "d");
    }
}

TEST_P(AnyStore, ASetOfAnotherKindReplacesTheEntry) {
    store->SetInt("k", 3);
    store->SetString("k", "three");
    EXPECT_EQ(store->Entries(), std::vector<SettingsEntry>{StringEntry("k", "three")});
    EXPECT_EQ(store->GetInt("k", -1), -1);
    store->SetFloat("k", 3.5f);
    EXPECT_EQ(store->Entries(), std::vector<SettingsEntry>{FloatEntry("k", 3.5f)});
}

TEST_P(AnyStore, EntriesListsEveryKindSortedByKey) {
    store->SetString("b", "x");
    store->SetFloat("c", 0.5f);
    store->SetInt("a", 9);
    EXPECT_EQ(store->Entries(),
              (std::vector<SettingsEntry>{IntEntry("a", 9), StringEntry("b", "x"), FloatEntry("c", 0.5f)}));
}

INSTANTIATE_TEST_SUITE_P(
    Stores, AnyStore,
    ::testing::Values(
        StoreMaker{"Memory", [](const std::string&) { return SettingsStore::CreateInMemory(); }},
        StoreMaker{"Sqlite", [](const std::string& folder) { return SettingsStore::Open(folder); }}),
    [](const auto& p) { return std::string(p.param.name); });

using SqliteStore = QuietLog;

TEST_F(SqliteStore, EntriesSurviveCloseAndReopen) {
    TempDir dir;
    {
        auto store = SettingsStore::Open(dir.path());
        store->SetInt("coinsPlayer", 150);
        store->SetFloat("volume", 0.75f);
        store->SetString("language", "繁體中文");
        store->Commit();
        store->SetInt("music", 0);  // left to the close, as on quit
    }
    auto store = SettingsStore::Open(dir.path());
    EXPECT_EQ(store->Entries(),
              (std::vector<SettingsEntry>{IntEntry("coinsPlayer", 150), StringEntry("language", "繁體中文"),
                                          IntEntry("music", 0), FloatEntry("volume", 0.75f)}));
    EXPECT_EQ(engine::log::Count(engine::LogLevel::Warning), 0);
}

TEST_F(SqliteStore, MakesMissingFolders) {
    TempDir dir;
    const std::string folder = dir.path() + "/a/b/wordpuzzle";
    SettingsStore::Open(folder)->SetInt("x", 1);
    EXPECT_TRUE(fs::exists(folder + "/" + SettingsStore::kFileName));
    EXPECT_EQ(SettingsStore::Open(folder)->GetInt("x"), 1);
}

TEST_F(SqliteStore, WritesOfAFrameAreCommittedTogether) {
    TempDir dir;
    auto store = SettingsStore::Open(dir.path());
    const std::string db = dir.File(SettingsStore::kFileName);
    for (int i = 0; i < 10; ++i) store->SetInt("k" + std::to_string(i), i);
    EXPECT_EQ(store->GetInt("k9"), 9);  // the frame sees its own writes
    EXPECT_EQ(CommittedRows(db), 0);
    store->Commit();
    EXPECT_EQ(CommittedRows(db), 10);
    store->Commit();  // a frame without writes commits nothing
    store->SetInt("k10", 10);
    EXPECT_EQ(CommittedRows(db), 10);
    store->Commit();
    EXPECT_EQ(CommittedRows(db), 11);
}

TEST_F(SqliteStore, ReadsFollowEveryWriteAndUnchangedValuesCommitNothing) {
    TempDir dir;
    auto store = SettingsStore::Open(dir.path());
    store->SetInt("coinsPlayer", 5);
    store->SetFloat("zero", 0.0f);
    store->SetString("language", "Español");
    store->Commit();
    EXPECT_EQ(store->GetInt("coinsPlayer"), 5);  // read once, then answered from the copy
    const unsigned long long commits = store->durableCommits();
    store->SetInt("coinsPlayer", 5);
    store->SetString("language", "Español");
    store->Commit();
    EXPECT_EQ(store->durableCommits(), commits) << "the same values again make no commit";

    // Every kind of change reaches both the reads and the file: a new value, a new kind, a float that
    // differs only in its sign bit, an absent key read before it is written.
    EXPECT_FALSE(store->HasKey("late"));
    store->SetInt("coinsPlayer", 6);
    store->SetString("coinsPlayer", "six");
    store->SetFloat("zero", -0.0f);
    store->SetInt("late", 1);
    EXPECT_EQ(store->GetInt("coinsPlayer", -1), -1);
    EXPECT_EQ(store->GetString("coinsPlayer"), "six");
    EXPECT_TRUE(std::signbit(store->GetFloat("zero", 1)));
    EXPECT_TRUE(store->HasKey("late"));
    store->Commit();
    EXPECT_EQ(store->durableCommits(), commits + 1);
    store.reset();

    auto again = SettingsStore::Open(dir.path());
    EXPECT_EQ(again->GetString("coinsPlayer"), "six");
    EXPECT_TRUE(std::signbit(again->GetFloat("zero", 1)));
    EXPECT_EQ(again->GetInt("late"), 1);
    EXPECT_EQ(again->GetString("language"), "Español");
}

// A damaged file in place of the database, and how to make it.
struct Damage {
    const char* name;
    std::function<void(const std::string& dbPath)> make;
};

const Damage kDamages[] = {
    {"text file", [](const std::string& p) { WriteFile(p, "coinsPlayer=100\n"); }},
    {"garbage header", [](const std::string& p) { WriteFile(p, std::string(8192, '\x7f')); }},
    {"torn pages",
     [](const std::string& p) {
         {
             auto store = SettingsStore::Open(fs::path(p).parent_path().string());
             for (int i = 0; i < 2000; ++i) store->SetString("key" + std::to_string(i), std::string(40, 'v'));
         }
         std::string bytes = ReadFile(p);
         for (size_t i = 4096 + 100; i < bytes.size(); i += 7) bytes[i] = '\x5a';
         WriteFile(p, bytes);
     }},
    {"foreign database",
     [](const std::string& p) {
         sqlite3* db = nullptr;
         sqlite3_open(p.c_str(), &db);
         sqlite3_exec(db,
                      "CREATE TABLE entries(name TEXT, data BLOB); INSERT INTO entries VALUES('a', x'00')",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
     }},
};

TEST_F(SqliteStore, AnUnusableFileIsMovedAsideNotOverwritten) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        engine::log::Clear();
        TempDir dir;
        const std::string db = dir.File(SettingsStore::kFileName);
        damage.make(db);
        const std::string original = ReadFile(db);

        auto store = SettingsStore::Open(dir.path());
        EXPECT_TRUE(store->Entries().empty());
        EXPECT_TRUE(ReadFile(db + ".corrupt-1") == original);  // binary: no dump on failure
        const auto lines = engine::log::Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, engine::LogLevel::Warning);
        EXPECT_NE(lines[0].text.find(db + ".corrupt-1"), std::string::npos) << lines[0].text;

        // The fresh database is a working one.
        store->SetInt("coinsPlayer", 5);
        store.reset();
        EXPECT_EQ(SettingsStore::Open(dir.path())->GetInt("coinsPlayer"), 5);
    }
}

TEST_F(SqliteStore, RowsEditedOutsideTheGameReadAsDefaults) {
    TempDir dir;
    SettingsStore::Open(dir.path())->SetInt("seed", 1);
    struct Case {
        const char* key;
        const char* row;  // kind, value
        std::function<bool(SettingsStore&)> readsDefault;
        bool logs;
    };
    const Case cases[] = {
        {"text", "'int', 'abc'", [](SettingsStore& s) { return s.GetInt("text", -7) == -7; }, true},
        {"wide", "'int', 1099511627776", [](SettingsStore& s) { return s.GetInt("wide", -7) == -7; }, true},
        {"huge", "'float', 1e300", [](SettingsStore& s) { return s.GetFloat("huge", -7) == -7; }, true},
        {"blob", "'float', x'00'", [](SettingsStore& s) { return s.GetFloat("blob", -7) == -7; }, true},
        {"odd", "'bogus', 3", [](SettingsStore& s) { return s.GetInt("odd", -7) == -7; }, false},
    };
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.File(SettingsStore::kFileName).c_str(), &db), SQLITE_OK);
    for (const Case& c : cases) {
        const std::string sql =
            "INSERT INTO entries(key, kind, value) VALUES('" + std::string(c.key) + "', " + c.row + ")";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    sqlite3_close(db);

    auto store = SettingsStore::Open(dir.path());
    for (const Case& c : cases) {
        engine::log::Clear();
        EXPECT_TRUE(c.readsDefault(*store)) << c.key;
        EXPECT_EQ(engine::log::Count(engine::LogLevel::Error), c.logs ? 1 : 0) << c.key;
        if (c.logs) {
            EXPECT_TRUE(engine::log::Contains(std::string("Entry \"") + c.key + "\"")) << c.key;
        }
    }
    engine::log::Clear();
    EXPECT_EQ(store->Entries().size(), 5u);  // the row of unknown kind is left out, with one error
    EXPECT_TRUE(engine::log::Contains("unknown kind \"bogus\""));
}

TEST_F(SqliteStore, AnEarlierMovedAsideFileIsKept) {
    TempDir dir;
    const std::string db = dir.File(SettingsStore::kFileName);
    WriteFile(db, "first bad file");
    SettingsStore::Open(dir.path()).reset();
    WriteFile(db, "second bad file");
    SettingsStore::Open(dir.path()).reset();
    EXPECT_EQ(ReadFile(db + ".corrupt-1"), "first bad file");
    EXPECT_EQ(ReadFile(db + ".corrupt-2"), "second bad file");
}

TEST_F(SqliteStore, AStaleLogTravelsWithTheFileMovedAside) {
    TempDir dir;
    const std::string db = dir.File(SettingsStore::kFileName);
    WriteFile(db, "not a database");
    WriteFile(db + "-wal", "left from a crash");
    auto store = SettingsStore::Open(dir.path());
    EXPECT_EQ(ReadFile(db + ".corrupt-1-wal"), "left from a crash");
    store->SetInt("a", 1);
    store->Commit();
    EXPECT_EQ(store->GetInt("a"), 1);
}

TEST_F(SqliteStore, AFolderThatCannotBeUsedFallsBackToMemory) {
    TempDir dir;
    const std::string notAFolder = dir.File("plain-file");
    WriteFile(notAFolder, "keep me");
    for (const std::string& folder : {notAFolder, std::string()}) {
        engine::log::Clear();
        auto store = SettingsStore::Open(folder);
        store->SetInt("coinsPlayer", 3);
        store->Commit();
        EXPECT_EQ(store->GetInt("coinsPlayer"), 3);
        EXPECT_EQ(engine::log::Count(engine::LogLevel::Warning), 1);
        EXPECT_TRUE(engine::log::Contains("settings will not be kept after quit"));
    }
    EXPECT_EQ(ReadFile(notAFolder), "keep me");
}

// Progress as a player leaves it: committed and checkpointed, or, after a crash, only in the log.
void StoreProgress(const std::string& folder, bool leaveInLog) {
    SettingsStore::Open(folder)->SetInt("coinsPlayer", 150);
    if (!leaveInLog) return;
    sqlite3* db = nullptr;
    sqlite3_open((folder + "/" + SettingsStore::kFileName).c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA wal_autocheckpoint=0; "
                 "INSERT OR REPLACE INTO entries VALUES('numberLanguae', 'int', 1)",
                 nullptr, nullptr, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
}

bool AnythingMovedAside(const std::string& folder) {
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".corrupt") != std::string::npos) return true;
    return false;
}

// A disk that cannot take writes says nothing about the file: it stays in place, the run shows the
// stored progress, and changes last for the run with one warning.
TEST_F(SqliteStore, AFullDiskOrReadOnlyFolderKeepsTheFileAndShowsItsEntries) {
    struct Case {
        const char* name;
        bool readOnly;  // else full
        bool leaveInLog;
    };
    for (const Case c : {Case{"full disk", false, false}, Case{"read-only folder", true, false},
                         Case{"read-only folder, log left by a crash", true, true}}) {
        SCOPED_TRACE(c.name);
        test_support::ScratchMount disk(1 << 20);
        SKIP_UNLESS_MOUNTED(disk);
        const std::string folder = disk.path() + "/wordpuzzle";
        const std::string db = folder + "/" + SettingsStore::kFileName;
        StoreProgress(folder, c.leaveInLog);
        const std::string before = ReadFile(db);
        ASSERT_TRUE(c.readOnly ? disk.MakeReadOnly() : disk.Fill());

        engine::log::Clear();
        {
            auto store = SettingsStore::Open(folder);
            EXPECT_EQ(store->GetInt("coinsPlayer"), 150);
            if (c.leaveInLog) {
                EXPECT_EQ(store->GetInt("numberLanguae"), 1);
            }
            ASSERT_EQ(engine::log::Count(engine::LogLevel::Warning), 1);
            EXPECT_TRUE(engine::log::Contains(db)) << engine::log::Lines()[0].text;
            EXPECT_TRUE(engine::log::Contains(c.readOnly ? "read-only" : "No space left on device"))
                << engine::log::Lines()[0].text;

            store->SetInt("coinsPlayer", 200);
            store->SetInt("music", 0);
            store->Commit();
            EXPECT_EQ(store->GetInt("coinsPlayer"), 200);  // the run goes on with its changes
            EXPECT_EQ(engine::log::Count(engine::LogLevel::Warning), 2);
            EXPECT_EQ(engine::log::Count(engine::LogLevel::Error), 0);
        }
        EXPECT_TRUE(ReadFile(db) == before);
        EXPECT_FALSE(AnythingMovedAside(folder));

        if (c.readOnly)
            ASSERT_TRUE(disk.MakeWritable());
        else
            disk.Unfill();
        engine::log::Clear();
        EXPECT_EQ(SettingsStore::Open(folder)->GetInt("coinsPlayer"), 150);
        EXPECT_EQ(engine::log::Count(engine::LogLevel::Warning), 0);
    }
}

// The disk fills while the game runs: the failed commit says so, and what was committed stays.
TEST_F(SqliteStore, ADiskThatFillsDuringTheRunKeepsTheCommittedEntries) {
    test_support::ScratchMount disk(1 << 20);
    SKIP_UNLESS_MOUNTED(disk);
    const std::string folder = disk.path() + "/wordpuzzle";
    {
        auto store = SettingsStore::Open(folder);
        store->SetInt("coinsPlayer", 150);
        store->Commit();
        ASSERT_TRUE(disk.Fill());
        for (int i = 0; i < 200; ++i) store->SetString("filler" + std::to_string(i), std::string(1000, 'x'));
        store->SetInt("coinsPlayer", 999);
        store->Commit();
        EXPECT_GE(engine::log::Count(engine::LogLevel::Error), 1);
    }
    disk.Unfill();
    engine::log::Clear();
    auto store = SettingsStore::Open(folder);
    EXPECT_EQ(engine::log::Count(engine::LogLevel::Warning), 0);
    const int coins = store->GetInt("coinsPlayer");
    EXPECT_TRUE(coins == 150 || coins == 999) << coins;  // the frame whole or not at all
}

// A folder where the database should be is no damage to move aside: it is left, and the run goes on
// in memory.
TEST_F(SqliteStore, AFolderInPlaceOfTheDatabaseIsLeftAlone) {
    TempDir dir;
    const std::string db = dir.File(SettingsStore::kFileName);
    fs::create_directories(db + "/keep");
    auto store = SettingsStore::Open(dir.path());
    store->SetInt("coinsPlayer", 3);
    EXPECT_EQ(store->GetInt("coinsPlayer"), 3);
    ASSERT_EQ(engine::log::Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(engine::log::Contains(db)) << engine::log::Lines()[0].text;
    EXPECT_TRUE(engine::log::Contains("settings will not be kept after quit"))
        << engine::log::Lines()[0].text;
    EXPECT_TRUE(fs::is_directory(db + "/keep"));
    EXPECT_FALSE(AnythingMovedAside(dir.path()));
}

TEST_F(SqliteStore, DefaultFolderFollowsTheEnvironment) {
    const char* names[] = {"WORDPUZZLE_DATA_DIR", "XDG_DATA_HOME", "HOME"};
    std::map<std::string, std::string> saved;
    for (const char* n : names)
        if (const char* v = std::getenv(n)) saved[n] = v;

    struct Case {
        const char* dataDir;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/wp", "/xdg", "/home/u", "/data/wp"},
        {nullptr, "/xdg", "/home/u", "/xdg/wordpuzzle"},
        {"", "/xdg", "/home/u", "/xdg/wordpuzzle"},
        {nullptr, "relative/xdg", "/home/u", "/home/u/.local/share/wordpuzzle"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/wordpuzzle"},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        const char* values[] = {c.dataDir, c.xdg, c.home};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
        EXPECT_EQ(SettingsStore::DefaultFolder(), c.expected);
    }
    for (const char* n : names) {
        if (saved.count(n))
            setenv(n, saved[n].c_str(), 1);
        else
            unsetenv(n);
    }
}

// Starts the writer child with its output on a pipe; returns its pid, or -1.
pid_t SpawnWriter(const std::string& folder, int& outFd) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string program = SETTINGS_WRITER;
    std::string arg = folder;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    outFd = fds[0];
    return pid;
}

// Reads "committed <frame>" lines until the child has committed `frames` frames; the last frame seen.
int WaitForFrames(int fd, int frames) {
    std::string buffer;
    int last = -1;
    while (last + 1 < frames) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0) break;  // a stuck child must not hang the test
        char chunk[256];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        buffer.append(chunk, static_cast<size_t>(n));
        size_t end;
        while ((end = buffer.find('\n')) != std::string::npos) {
            const std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            if (line.rfind("committed ", 0) == 0) last = std::atoi(line.c_str() + 10);
        }
    }
    return last;
}

TEST_F(SqliteStore, AKilledWriterLosesNoCommittedFrame) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "needs a child process to kill; wasm under node cannot start one";
#endif
    TempDir dir;
    int fd = -1;
    const pid_t pid = SpawnWriter(dir.path(), fd);
    ASSERT_GT(pid, 0);
    const int seen = WaitForFrames(fd, 40);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fd);
    ASSERT_GE(seen, 39);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    auto store = SettingsStore::Open(dir.path());
    EXPECT_EQ(engine::log::Count(engine::LogLevel::Warning), 0);
    // Per frame: all of its entries or none, frames in order, and every frame reported committed.
    std::map<int, int> perFrame;
    for (const SettingsEntry& e : store->Entries()) {
        const int frame = std::atoi(e.key.c_str() + 1);
        ASSERT_EQ(e.intValue, frame) << e.key;
        ++perFrame[frame];
    }
    int frames = 0;
    for (const auto& [frame, count] : perFrame) {
        EXPECT_EQ(frame, frames);
        EXPECT_EQ(count, 50) << "frame " << frame;
        ++frames;
    }
    EXPECT_GT(frames, seen);
}

// A backend whose data folder mirrors other storage (the browser's) copies it out when told; it must
// hear of every frame that made a write durable, and of no frame that only read.
TEST(PersistentDataChanged, FollowsDurableCommitsAndSaves) {
    // The engine owns its backend, so the count is kept outside it to be read after the engine is gone.
    struct CountingBackend : engine::HeadlessBackend {
        int* count = nullptr;
        void PersistentDataChanged() override { ++*count; }
    };
    TempDir dir;
    int changes = 0;
    auto backend = std::make_unique<CountingBackend>();
    backend->count = &changes;
    {
        engine::Engine e(std::move(backend), SettingsStore::Open(dir.path()), nullptr, {});
        e.Step(0.016f);
        EXPECT_EQ(changes, 0) << "an empty frame";
        e.settings().SetInt("coinsPlayer", 5);
        e.Step(0.016f);
        EXPECT_EQ(changes, 1) << "a frame that wrote";
        EXPECT_EQ(e.settings().GetInt("coinsPlayer"), 5);
        e.Step(0.016f);
        EXPECT_EQ(changes, 1) << "a frame that only read";
        e.PersistentDataChanged();
        e.settings().SetInt("coinsPlayer", 6);
        e.Step(0.016f);
        EXPECT_EQ(changes, 2) << "a save and a write in one frame: told once";
        e.settings().SetInt("coinsPlayer", 7);
    }
    EXPECT_EQ(changes, 3) << "the write committed on quit";
}

// A store that keeps nothing has nothing to copy out; a file written by the game still counts.
TEST(PersistentDataChanged, InMemoryStoreOnlyForFiles) {
    auto backend = std::make_unique<engine::HeadlessBackend>();
    engine::HeadlessBackend* b = backend.get();
    engine::Engine e(std::move(backend), SettingsStore::CreateInMemory(), nullptr, {});
    e.settings().SetInt("coinsPlayer", 5);
    e.Step(0.016f);
    EXPECT_EQ(b->persistentDataChanges, 0);
    e.PersistentDataChanged();
    e.Step(0.016f);
    EXPECT_EQ(b->persistentDataChanges, 1);
}

}  // namespace
