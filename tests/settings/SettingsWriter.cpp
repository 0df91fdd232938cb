// Writes frames of 50 entries, committing each and reporting it, until it is killed.
#include <cstdio>
#include <string>

#include "engine/Log.h"
#include "engine/SettingsStore.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: settings_writer <folder>\n");
        return 2;
    }
    engine::log::SetEcho(false);
    auto store = engine::SettingsStore::Open(argv[1]);
    for (int frame = 0; frame < 1000000; ++frame) {
        for (int j = 0; j < 50; ++j)
            store->SetInt("f" + std::to_string(frame) + "-" + std::to_string(j), frame);
        store->Commit();
        std::printf("committed %d\n", frame);
        std::fflush(stdout);
    }
    return 0;
}
