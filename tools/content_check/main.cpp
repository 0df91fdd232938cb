// Checks the quiz content of a data folder; exits 1 when anything is wrong.
#include <iostream>

#include "engine/Log.h"
#include "tools/content_check/ContentCheck.h"

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && std::string(argv[1]).starts_with("-"))) {
        std::cerr << "usage: content_check [data dir]   (default: ./data)\n";
        return 2;
    }
    const std::filesystem::path dataDir = argc == 2 ? argv[1] : "data";
    const content_check::Report report = content_check::CheckContent(dataDir);
    for (const auto& f : report.faults) engine::log::Error(content_check::Describe(f));
    std::cout << "content_check: " << report.categories << " categories, " << report.levels << " levels, "
              << report.faults.size() << " faults in " << dataDir.string() << "\n";
    return report.faults.empty() ? 0 : 1;
}
