// The script's numbers are read by a parse of its own (floating-point
// from_chars is missing from some C++ libraries, the browser build's among
// them); it must accept and read exactly what from_chars does.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "app/script.h"

namespace {

struct Read {
    bool ok;
    double seconds;
};

Read viaScript(const std::string& number) {
    app::Script s;
    std::string error;
    const bool ok = app::parseScript("t.txt", "wait " + number + "\n", s, error);
    return {ok, ok ? s.commands.at(0).seconds : 0};
}

// What the script would take, read with from_chars (a leading '+' allowed,
// only finite values, not negative, no more than a day).
Read viaFromChars(std::string number) {
    if (!number.empty() && number.front() == '+') number.erase(0, 1);
    double v = 0;
    auto [p, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
    const bool ok = ec == std::errc() && p == number.data() + number.size() && std::isfinite(v) && v >= 0 &&
                    v <= 24 * 3600;
    return {ok, ok ? v : 0};
}

TEST(ScriptNumbers, ReadAsFromCharsReadsThem) {
    const char* cases[] = {
        "0",     "1",    "0.5",    "+2.25",  "1.",      ".5",       "00012.500",
        "1e2",   "1E-2", "2.5e+1", "1e-400", "1e400",   "-0",       "-1",
        "",      ".",    "+",      "-",      "e5",      "1e",       "1e+",
        "0x10",  "inf",  "nan",    "1,5",    "1.5.2",   "++1",      "+-1",
        "1e5e5", "0.1",  "0.3",    "86400",  "86400.1", "4.9e-324", "123456789012345678901234567890e-26",
    };
    for (const char* c : cases) {
        const Read got = viaScript(c), want = viaFromChars(c);
        EXPECT_EQ(got.ok, want.ok) << "'" << c << "'";
        if (got.ok && want.ok) {
            EXPECT_EQ(got.seconds, want.seconds) << "'" << c << "'";  // bit for bit
        }
    }
}

}  // namespace
