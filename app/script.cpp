/*
 * Turns script text into a list of commands, or stops at the first bad line with an error that
 * names it. loadScript reads the bytes up to a size limit and hands them to parseScript, which
 * splits each line into a name and arguments and checks them for that command. The words are views
 * into the current line, so what a command keeps is copied into its own strings before the next
 * line is read. framesFor converts seconds into the frame count that a wait lasts.
 */
#include "app/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string_view>

#include "base/host_bridge.h"

namespace app {

namespace {

constexpr float kDesignW = 1024, kDesignH = 768;
// In seconds: 86400. That makes 5,184,000 frames, so the cast to long in framesFor can't overflow
// for a wait that passed the parser.
constexpr double kLongestWait = 24 * 3600;
// Far longer than any hand-written script; /dev/zero is not one.
constexpr size_t kMaxScriptBytes = 16u << 20;
// Script text quoted in an error line, at most.
constexpr size_t kMaxQuoted = 60;

// Script text for an error line: control bytes escaped, long text cut.
std::string quoted(std::string_view s) {
    std::string out = "'";
    // The limit counts bytes of the source, before escaping, so the result can be longer than
    // kMaxQuoted: a tab is one byte here and four characters, \x09, in the output.
    for (size_t i = 0; i < s.size() && i < kMaxQuoted; ++i) {
        // Unsigned, because a byte above 0x7f could be negative as a plain char and would then
        // pass for a control byte.
        const unsigned char c = (unsigned char)s[i];
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    if (s.size() > kMaxQuoted) out += "...";
    return out + "'";
}

// A trailing '\r' goes too, so files with CRLF line ends parse the same as those with LF.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits off the first word; the rest is trimmed.
std::string_view firstWord(std::string_view s, std::string_view& rest) {
    // Expects s without leading blanks; with one, the first word would come out empty. Both
    // callers trim first.
    size_t end = s.find_first_of(" \t");
    if (end == std::string_view::npos) end = s.size();
    rest = trim(s.substr(end));
    return s.substr(0, end);
}

// Trimming at the top of each round skips runs of blanks, so no empty word is returned, and blank
// input gives an empty list.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    while (!(s = trim(s)).empty()) {
        std::string_view rest;
        out.push_back(firstWord(s, rest));
        s = rest;
    }
    return out;
}

// Whether s is a plain decimal number: [-]digits[.digits][e[+-]digits],
// a digit at least before the exponent.
bool isDecimal(std::string_view s) {
    // Digits on both sides of the point count together, so "-.5" and "5." pass while "." and "-"
    // don't. Checking this before strtod keeps out forms that strtod itself would take, such as
    // "0x10", "inf" and "nan".
    size_t i = 0, digits = 0;
    auto run = [&] {
        size_t n = 0;
        for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) ++n;
        return n;
    };
    if (i < s.size() && s[i] == '-') ++i;
    digits += run();
    if (i < s.size() && s[i] == '.') {
        ++i;
        digits += run();
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (run() == 0) return false;
    }
    // Leftover characters refuse the whole word: "12px" stops at the 'p'.
    return i == s.size();
}

// A finite number as from_chars reads one (which not every C++ library
// has for floating point): a leading '+' allowed; too large, or too small
// to be told from 0, refused (a subnormal value is kept).
bool parseNumber(std::string_view s, double& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (!isDecimal(s)) return false;
    const std::string text(s);  // the C locale: the program never sets another
    // strtod sets errno on a range error but doesn't clear it on success, so an old ERANGE would
    // make a plain "0" look like an underflow. "1e999" is refused as infinite, "1e-400" as a 0
    // with ERANGE. On failure, out is left as it was.
    errno = 0;
    const double v = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(v) || (errno == ERANGE && v == 0)) return false;
    out = v;
    return true;
}

}  // namespace

// Rounds up: 2.5 s is 150 frames and 0.01 s, or 0.6 of a frame, is 1. The small subtraction keeps
// a product such as 6.0000000001 at 6 instead of 7; it also means that a wait of less than a
// millionth of a frame gives 0.
long framesFor(double seconds) {
    if (seconds <= 0) return 0;
    // A hair below a whole frame count still counts as that many frames.
    return long(std::ceil(seconds * 60.0 - 1e-6));
}

// Clears out first, but on failure it still holds the commands from before the bad line, so
// callers must go by the return value. A script with nothing but comments and blank lines succeeds
// with no commands.
bool parseScript(const std::string& file, const std::string& text, Script& out, std::string& error) {
    out = Script{};
    out.file = file;
    // Editors on some systems start UTF-8 files with a byte-order mark.
    const bool bom = text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    std::istringstream in(bom ? text.substr(3) : text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& what) {
        error = file + ":" + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        // A '#' after a blank starts a comment to the end of the line.
        for (size_t i = 1; i < line.size(); ++i) {
            // "tap 5 5 # here" becomes "tap 5 5", while the '#' in "tapnode a#1.png" has no blank
            // before it and stays in the name.
            if (line[i] == '#' && (line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line = trim(line.substr(0, i));
                break;
            }
        }
        std::string_view rest;
        const std::string name(firstWord(line, rest));
        const std::vector<std::string_view> args = words(rest);
        Command c;
        c.line = lineNo;
        // Reports the mismatch itself, so callers just return false when it fails.
        auto wantArgs = [&](size_t n, const char* what) {
            if (args.size() == n) return true;
            return fail(name + " expects " + what + ", got " +
                        (args.empty() ? std::string("nothing") : quoted(rest)));
        };
        auto point = [&]() {
            if (!wantArgs(2, "X Y (design units)")) return false;
            double x = 0, y = 0;
            if (!parseNumber(args[0], x) || !parseNumber(args[1], y))
                return fail(name + " expects two numbers, got " + quoted(rest));
            // The edges belong to the surface: 0, 1024 and 768 are accepted.
            if (x < 0 || x > kDesignW || y < 0 || y > kDesignH)
                return fail(name + ": point (" + quoted(args[0]) + ", " + quoted(args[1]) +
                            ") is outside the 1024 x 768 design surface");
            c.x = float(x);
            c.y = float(y);
            return true;
        };

        if (name == "wait") {
            c.op = Op::Wait;
            if (!wantArgs(1, "seconds")) return false;
            if (!parseNumber(args[0], c.seconds) || c.seconds < 0)
                return fail("wait expects seconds (a number, 0 or more), got " + quoted(args[0]));
            if (c.seconds > kLongestWait)
                return fail("wait: " + quoted(args[0]) + " s is longer than a day of play");
        } else if (name == "tap" || name == "down" || name == "move" || name == "up") {
            c.op = name == "tap" ? Op::Tap : name == "down" ? Op::Down : name == "move" ? Op::Move : Op::Up;
            if (!point()) return false;
        } else if (name == "tapnode") {
            c.op = Op::TapNode;
            if (rest.empty()) return fail("tapnode expects an image file name");
            // Taken from rest and not from args, so inner blanks survive. "tapnode hero.json left
            // hand" is stored as one string, and the player separates the file from the box name.
            c.text = std::string(rest);  // image names may hold spaces
        } else if (name == "back" || name == "background" || name == "foreground") {
            c.op = name == "back" ? Op::Back : name == "background" ? Op::Background : Op::Foreground;
            if (!wantArgs(0, "nothing")) return false;
        } else if (name == "key") {
            c.op = Op::Key;
            if (!wantArgs(1, "a key code")) return false;
            int k = 0;
            auto [p, ec] = std::from_chars(args[0].data(), args[0].data() + args[0].size(), k);
            // All three tests are needed: the error code catches non-numbers and values too large
            // for int, the end pointer catches "6x", where reading stops at the 'x', and the last
            // one catches negative codes.
            if (ec != std::errc() || p != args[0].data() + args[0].size() || k < 0)
                return fail("key expects a whole number 0 or more, got " + quoted(args[0]));
            c.key = k;
        } else if (name == "host") {
            c.op = Op::Host;
            if (args.empty() || args.size() > 2)
                return fail("host expects NAME [ARG], got " +
                            (args.empty() ? std::string("nothing") : quoted(rest)));
            c.text = std::string(args[0]);
            // Looked up while parsing, so a misspelt name fails before the first frame and not in
            // the middle of a run.
            const host_callback::Entry* cb = host_callback::find(c.text);
            if (!cb) {
                std::string known;
                for (const host_callback::Entry& h : host_callback::all())
                    known += std::string(known.empty() ? "" : ", ") + h.name;
                return fail("unknown host callback " + quoted(c.text) + " (known: " + known + ")");
            }
            // One or two words are left at this point, the name included, so an argument can't
            // contain blanks.
            if (cb->takesArg && args.size() != 2) return fail("host " + c.text + " expects an argument");
            if (!cb->takesArg && args.size() != 1) return fail("host " + c.text + " takes no argument");
            if (args.size() == 2) {
                c.arg = std::string(args[1]);
                c.hasArg = true;
            }
        } else if (name == "shot" || name == "dump") {
            c.op = name == "shot" ? Op::Shot : Op::Dump;
            if (rest.empty()) return fail(name + " expects a file name");
            c.text = std::string(rest);
            const std::string ext = c.op == Op::Shot ? ".png" : ".json";
            // The size test comes first because the subtraction in the comparison would wrap round
            // for a name shorter than the extension. It also refuses a bare ".png".
            if (c.text.size() <= ext.size() ||
                c.text.compare(c.text.size() - ext.size(), ext.size(), ext) != 0)
                return fail(name + " expects a file name ending in " + ext + ", got " + quoted(c.text));
        } else {
            return fail("unknown command " + quoted(name));
        }
        out.commands.push_back(std::move(c));
    }
    return true;
}

bool loadScript(const std::string& file, Script& out, std::string& error) {
    auto fail = [&](const std::string& what) {
        error = file + ":0: " + what;
        return false;
    };
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(std::string("cannot read the script: ") + std::strerror(errno));
    struct stat st {};
    // Opening a folder for reading can succeed, so it is caught here for a clearer message than a
    // failed read would give.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail("is a folder, not a script");
    }
    // Pipes are fine; only the size is bounded.
    std::string text;
    char buf[65536];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the read before any data came, so it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because close may change errno before the message is built.
            const int e = errno;
            ::close(fd);
            return fail(std::string("cannot read the script: ") + std::strerror(e));
        }
        if (n == 0) break;
        // Tested before appending, so the text never grows past the limit even when the source has
        // no end. Exactly 16 MB is still accepted.
        if (text.size() + size_t(n) > kMaxScriptBytes) {
            ::close(fd);
            return fail("the script is longer than 16 MB");
        }
        text.append(buf, size_t(n));
    }
    ::close(fd);
    return parseScript(file, text, out, error);
}

}  // namespace app
