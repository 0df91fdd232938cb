#include "AppOptions.h"

#include <cctype>
#include <cstdlib>

#include "engine/Engine.h"

namespace {

bool ParsePositive(const std::string& s, int& out, int max) {
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    const int v = std::atoi(s.c_str());
    if (v <= 0 || v > max) return false;
    out = v;
    return true;
}

}  // namespace

const char* AppOptions::Usage() {
    return "usage: wordpuzzle [--headless] [--replay FILE] [--screenshots DIR] [--frames N] [--size WxH]\n"
           "                  [--data-dir DIR] [--scene NAME] [--seed N] [--guide]\n"
           "                  [--transfer CODE | --transfer-file FILE] [--write-transfer FILE] [--level CATEGORY/N]\n"
           "  --headless        no window: dummy video and audio drivers, software renderer\n"
           "  --replay FILE     play a file of timed input (see app/README.md)\n"
           "  --screenshots DIR write the replay's screenshots (PNG) into DIR\n"
           "  --frames N        quit after N frames\n"
           "  --size WxH        window size in pixels (default: the largest 5:8 portrait window that fits\n"
           "                    the screen; 720x1152 headless)\n"
           "  --data-dir DIR    folder of the settings and save file (default: the per-user data folder)\n"
           "  --scene NAME      first scene (default Quiz)\n"
           "  --seed N          fixed shuffles (the quiz's letter pool), for screenshots that compare\n"
           "  --guide           offer the first-run guide to a replay too (replays start with it seen)\n"
           "  --transfer CODE   merge a transfer code (or its link) from another device into this one\n"
           "  --transfer-file FILE  the same, with the code read from FILE\n"
           "  --write-transfer FILE write this device's transfer code and its link to FILE\n"
           "  --level CATEGORY/N open a shared level (or a shared link's level): a locked one as a challenge\n"
           "Without a display it runs headless, plays data/replays/demo.replay and writes its screenshots.\n";
}

std::optional<AppOptions> AppOptions::Parse(const std::vector<std::string>& args, std::string& error) {
    AppOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--guide") {
            o.guide = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--replay") {
            if (!value(o.replay)) return std::nullopt;
        } else if (a == "--screenshots") {
            if (!value(o.screenshots)) return std::nullopt;
        } else if (a == "--transfer") {
            if (!value(o.transfer)) return std::nullopt;
        } else if (a == "--transfer-file") {
            if (!value(o.transferFile)) return std::nullopt;
        } else if (a == "--write-transfer") {
            if (!value(o.writeTransfer)) return std::nullopt;
        } else if (a == "--level") {
            if (!value(v)) return std::nullopt;
            // A whole shared link: its query's level value, as the browser reads it.
            for (const char* key : {"?level=", "&level="}) {
                const size_t at = v.rfind(key);
                if (at == std::string::npos) continue;
                const std::string rest = v.substr(at + 7);
                v = rest.substr(0, rest.find_first_of("&#"));
                break;
            }
            o.level = v;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
            if (!engine::Engine::IsSceneName(o.scene)) {
                error = "--scene: \"" + o.scene + "\" is not a scene name (letters, digits, - and _)";
                return std::nullopt;
            }
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            if (!ParsePositive(v, o.frames, 10000000)) {
                error = "--frames: \"" + v + "\" is not a whole number of frames >= 1";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            if (!ParsePositive(v, o.seed, 999999)) {
                error = "--seed: \"" + v + "\" is not a whole number from 1 to 999999";
                return std::nullopt;
            }
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            const size_t x = v.find('x');
            if (x == std::string::npos || !ParsePositive(v.substr(0, x), o.width, 16384) ||
                !ParsePositive(v.substr(x + 1), o.height, 16384)) {
                error = "--size: \"" + v + "\" is not WIDTHxHEIGHT in pixels (for example 720x1152)";
                return std::nullopt;
            }
            o.sizeGiven = true;
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    return o;
}
