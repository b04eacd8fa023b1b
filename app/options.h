// Command-line options of the desktop program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
    bool headless = false;
    bool help = false;
    bool demo = false;     // play the built-in tour
    bool verbose = false;  // the game's debug log on stderr too
    bool version = false;
    bool fullscreen = false;  // start in desktop full screen
    std::string script;       // play this script, then quit
    std::string trace;        // JSON-lines trace file
    std::string lang;         // device language (two letters), empty: the user's locale
    std::string writable;     // writable folder, empty: the per-user default
    std::string content;      // real-art folder searched before the pack
    std::optional<uint32_t> seed;
    // 16:9, as the phone's screen shows the game; sizeGiven: --size chose.
    int width = 1280, height = 720;
    bool sizeGiven = false;
};

// Parses argv. On failure returns false and sets `error` to one line saying
// what is wrong ("command line: --size: ...").
bool parseOptions(int argc, const char* const* argv, Options& out, std::string& error);

// The --help text.
std::string usageText();

// The content folder kept for every start: the line "content = DIR" of
// $XDG_CONFIG_HOME/lovrelle/lovrelle.conf (~/.config/...; '#' starts a
// comment line, DIR is a full path or starts with ~/). Sets `file` to the
// file looked at; nullopt without one, or with `error` set to one line when
// it is wrong.
std::optional<std::string> keptContentFolder(std::string& file, std::string& error);

// The --version text: "lovrelle VERSION\n".
std::string versionText();

}  // namespace app
