/*
 * Turns the command line and a small configuration file into checked values, so the rest of the
 * program meets bad input only as a one-line error. parseOptions walks argv once, filling Options
 * through two local helpers, one for plain flags and one for options with a value; numbers and
 * sizes go through parseUnsigned. keptContentFolder reads the file separately, and main calls it
 * only when --content was not given. Failures are reported by return value and an error string,
 * not by exceptions of this code's own.
 */
#include "app/options.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace app {

namespace {

// Accepts decimal digits only: from_chars takes no leading space or plus sign, and no minus for an
// unsigned type. The end pointer check turns down trailing text such as "12px", and a number too
// big for 64 bits comes back as an error code. `out` is written only on success.
bool parseUnsigned(std::string_view s, uint64_t max, uint64_t& out) {
    if (s.empty()) return false;
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v > max) return false;
    out = v;
    return true;
}

// Splits at the first x, so "800x600" gives 800 and 600, while "800x600x2" fails because "600x2"
// is not a number. The 16384 limit makes the casts to int lossless. On failure w and h keep their
// values.
bool parseSize(std::string_view s, int& w, int& h) {
    const size_t x = s.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    uint64_t a = 0, b = 0;
    if (!parseUnsigned(s.substr(0, x), 16384, a) || !parseUnsigned(s.substr(x + 1), 16384, b)) return false;
    if (a == 0 || b == 0) return false;
    w = int(a);
    h = int(b);
    return true;
}

}  // namespace

// The defaults quoted here are plain text: 1280x720 is set in Options and the scripted seed of 1
// in main, so a change there needs one here too.
std::string usageText() {
    return "usage: lovrelle [options]\n"
           "  --headless        no window (offscreen video, dummy audio)\n"
           "  --script FILE     play FILE (fixed 1/60 s steps) and quit at its end\n"
           "  --demo            play a tour of both levels; headless, it saves a\n"
           "                    screenshot of every scene in a new folder\n"
           "  --trace FILE      write one JSON object per line for every event\n"
           "  --seed N          seed the random source (scripted runs default to 1)\n"
           "  --lang CODE       the device's two-letter language\n"
           "  --writable DIR    folder for settings and saved pictures\n"
           "  --content DIR     folder of real content, searched before the pack\n"
           "  --size WxH        window size in pixels (default 1280x720, or\n"
           "                    smaller to fit the screen)\n"
           "  --fullscreen      start in full screen (F11 or Alt+Enter toggles it)\n"
           "  --verbose         show the game's debug log on stderr (the trace\n"
           "                    always has it)\n"
           "  --version         the program's version\n"
           "  --help            this text\n"
           "\n"
           "A content folder kept for every start: a line content = DIR in\n"
           "$XDG_CONFIG_HOME/lovrelle/lovrelle.conf (~/.config/lovrelle/lovrelle.conf).\n";
}

// `error` is set on a mistake but not cleared otherwise, so the caller must pass it in empty to
// tell "no folder kept" from "file is wrong".
std::optional<std::string> keptContentFolder(std::string& file, std::string& error) {
    namespace fs = std::filesystem;
    const char* h = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is passed over in favour of HOME. With neither usable,
    // `file` stays as it was.
    if (config && config[0] == '/') file = std::string(config) + "/lovrelle/lovrelle.conf";
    else if (h && h[0] == '/') file = std::string(h) + "/.config/lovrelle/lovrelle.conf";
    else return std::nullopt;
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::optional<std::string> folder;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        // For a blank string the first erase removes everything, and the second then gets npos +
        // 1, which is 0, and does nothing. Trimming \r lets files with Windows line ends work.
        auto trim = [](std::string t) {
            t.erase(0, t.find_first_not_of(" \t\r"));
            t.erase(t.find_last_not_of(" \t\r") + 1);
            return t;
        };
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        // Without a '=' the whole line becomes the key, so a bare "content" gets an empty value
        // and is refused below as not a folder.
        const std::string key = trim(line.substr(0, eq));
        std::string value = eq == std::string::npos ? "" : trim(line.substr(eq + 1));
        const std::string where = file + ":" + std::to_string(n) + ": ";
        if (key != "content") {
            error = where + "unknown setting '" + key + "' (the one there is: content = DIR)";
            return std::nullopt;
        }
        // Only the "~" is replaced: with HOME=/home/me, "~/art" becomes "/home/me/art". If HOME is
        // not a full path, the value stays as it is and fails the next check.
        if (value.compare(0, 2, "~/") == 0 && h && h[0] == '/') value = h + value.substr(1);
        std::error_code ec;
        if (value.empty() || value[0] != '/' || !fs::is_directory(value, ec)) {
            error = where + "content: '" + value + "' is not a folder (a full path, or one starting with ~/)";
            return std::nullopt;
        }
        // Reading goes on, so a later content line replaces this one and a mistake further down
        // still makes the call fail.
        folder = value;
    }
    return folder;
}

std::string versionText() { return std::string("lovrelle ") + LOVRELLE_VERSION + "\n"; }

// Stops at the first mistake, with `out` possibly half filled, so use it only after true. --help
// does not end the parsing: a bad option after it is still an error.
bool parseOptions(int argc, const char* const* argv, Options& out, std::string& error) {
    out = Options{};
    std::vector<std::string> seen;
    // Returns false so that a caller can set the message and leave in one statement.
    auto fail = [&](const std::string& opt, const std::string& what) {
        error = "command line: " + opt + ": " + what;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            // Cuts at the first '=', so "--trace=a=b.txt" gives "--trace" and "a=b.txt". From here
            // on `arg` is the bare name, which the comparisons and error messages rely on.
            const size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        auto flag = [&]() {
            if (inlineValue) return fail(arg, "takes no value");
            return true;
        };
        // Options that pass through here may appear once; plain flags skip this check and may be
        // repeated.
        auto takeValue = [&]() {
            // A second value would silently win over the first.
            for (const std::string& o : seen)
                if (o == arg) return fail(arg, "given twice");
            seen.push_back(arg);
            if (inlineValue) return true;
            if (i + 1 >= argc) return fail(arg, "needs a value");
            // Moves the loop's own index, so the value is not read again as an option.
            value = argv[++i];
            return true;
        };

        if (arg == "--headless") {
            if (!flag()) return false;
            out.headless = true;
        } else if (arg == "--demo") {
            if (!flag()) return false;
            out.demo = true;
        } else if (arg == "--verbose") {
            if (!flag()) return false;
            out.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            if (!flag()) return false;
            out.help = true;
        } else if (arg == "--version") {
            if (!flag()) return false;
            out.version = true;
        } else if (arg == "--fullscreen") {
            if (!flag()) return false;
            out.fullscreen = true;
        } else if (arg == "--script" || arg == "--trace" || arg == "--writable" || arg == "--content") {
            if (!takeValue()) return false;
            if (value.empty()) return fail(arg, "needs a non-empty path");
            if (arg == "--script") out.script = value;
            else if (arg == "--trace") out.trace = value;
            else if (arg == "--writable") out.writable = value;
            else {
                // With the error code a path that cannot be examined counts as no folder instead
                // of throwing. A relative path is fine here, as main makes it absolute.
                std::error_code ec;
                if (!std::filesystem::is_directory(value, ec))
                    return fail(arg, "'" + value + "' is not a folder");
                out.content = value;
            }
        } else if (arg == "--seed") {
            if (!takeValue()) return false;
            uint64_t v = 0;
            if (!parseUnsigned(value, 0xFFFFFFFFull, v))
                return fail(arg, "expects a whole number from 0 to 4294967295, got '" + value + "'");
            // The limit above fits 32 bits, so the cast loses nothing. Being optional, a given 0
            // stays distinct from no seed.
            out.seed = uint32_t(v);
        } else if (arg == "--lang") {
            if (!takeValue()) return false;
            if (value.size() != 2 || !std::isalpha((unsigned char)value[0]) ||
                !std::isalpha((unsigned char)value[1]))
                return fail(arg, "expects a two-letter language code, got '" + value + "'");
            // Stored in lower case, so "EN" and "en" mean the same. The cast matters because
            // tolower is undefined for negative char values.
            for (char& c : value) c = char(std::tolower((unsigned char)c));
            out.lang = value;
        } else if (arg == "--size") {
            if (!takeValue()) return false;
            if (!parseSize(value, out.width, out.height))
                return fail(arg, "expects WxH in pixels (1 to 16384 each), got '" + value + "'");
            out.sizeGiven = true;
        } else {
            return fail(arg, "unknown option (--help lists them)");
        }
    }
    // Checked after the loop so that the order of the two options does not matter.
    if (out.demo && !out.script.empty()) return fail("--demo", "plays its own script; leave out --script");
    return true;
}

}  // namespace app
