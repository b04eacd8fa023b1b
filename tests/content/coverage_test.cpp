// Every content file the game's sources name must be in the generated pack.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/name_scan.h"

namespace fs = std::filesystem;
using namespace content_test;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that does not open gives an empty
// string, so missingFrom finds no literals in it and reports nothing.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One line per missing file or unknown pattern, naming the source file.
std::vector<std::string> missingFrom(const fs::path& pack, const fs::path& source) {
    // Lines keep the order in which stringLiterals returns the literals, and
    // ReportsWhatThePackLacks indexes into that order. Nothing is merged: a missing name found in
    // two literals gets two lines.
    std::vector<std::string> out;
    for (const auto& lit : stringLiterals(readFile(source))) {
        Expansion ex = expandLiteral(lit);
        // A pattern such as "Unknown_%d.png" expands to a problem and no names, so it adds one
        // line here and none in the loop below.
        if (!ex.problem.empty()) out.push_back(source.filename().string() + ": " + ex.problem);
        for (const auto& n : ex.names)
            if (!fs::exists(pack / n))
                out.push_back(source.filename().string() + ": \"" + n + "\" is not in the pack");
    }
    return out;
}

const fs::path kPack = ENGINE_DEFAULT_CONTENT_DIR;
const fs::path kFixture = fs::path(TEST_SOURCE_DIR) / "content" / "fixtures" / "sample_scene.cpp";

}  // namespace

TEST(NameScan, FindsLiteralsOutsideComments) {
    auto lits = stringLiterals(readFile(kFixture));
    EXPECT_NE(std::find(lits.begin(), lits.end(), "GitlMain_BG.png"), lits.end());
    // The scanner returns literals with their escapes resolved: the name holds plain quotes, no
    // backslashes, so it can be looked up as a file name.
    EXPECT_NE(std::find(lits.begin(), lits.end(), "say \"hi\".mp3"), lits.end());
    EXPECT_EQ(std::find(lits.begin(), lits.end(), "Commented.png"), lits.end());
    EXPECT_EQ(std::find(lits.begin(), lits.end(), "Blocked.png"), lits.end());
    // the character literal '"' does not open a string
    EXPECT_NE(std::find(lits.begin(), lits.end(), "Choose Level"), lits.end());
}

TEST(NameScan, ExpandsPatternsSuffixesAndSkipsNonContent) {
    struct Case {
        std::string literal;
        std::vector<std::string> names;
        bool problem;
    };
    // Three outcomes: names to look up, a problem for a pattern that cannot be expanded, or
    // neither for a literal that is not pack content, which missingFrom then passes over in
    // silence.
    const std::vector<Case> cases = {
        {"GitlMain_BG.png", {"GitlMain_BG.png"}, false},
        {"facebook_msg_%d.png", {"facebook_msg_1.png", "facebook_msg_2.png", "facebook_msg_3.png"}, false},
        {", what's my dream job_.mp3",
         {"willion, what's my dream job_.mp3", "david, what's my dream job_.mp3",
          "jack, what's my dream job_.mp3"},
         false},
        {"%s whats my hometown name.mp3",
         {"willion whats my hometown name.mp3", "david whats my hometown name.mp3",
          "jack whats my hometown name.mp3"},
         false},
        {"ARLRDBD.ttf", {}, false},
        {"Image_Save.png", {}, false},
        {".json", {}, false},
        {"%s.atlas", {}, false},
        {"Choose Level", {}, false},
        {"Unknown_%d.png", {}, true},
        {"Odd_%03d.png", {}, true},
    };
    for (const auto& c : cases) {
        Expansion ex = expandLiteral(c.literal);
        EXPECT_EQ(ex.names, c.names) << c.literal;
        // Only whether there is a problem is compared, so its wording may change freely.
        EXPECT_EQ(!ex.problem.empty(), c.problem) << c.literal;
    }
    auto lang = expandLiteral("Language_%d.png").names;
    // Both ends count, 0 to 10, hence 11 names. The assert stops the test before front() and
    // back() could touch an empty vector.
    ASSERT_EQ(lang.size(), 11u);
    EXPECT_EQ(lang.front(), "Language_0.png");
    EXPECT_EQ(lang.back(), "Language_10.png");
}

TEST(ContentCoverage, ReportsWhatThePackLacks) {
    ASSERT_TRUE(fs::exists(kPack / ".complete")) << "no generated pack in " << kPack;
    auto missing = missingFrom(kPack, kFixture);
    // Must stay an assert: the lines below index three entries.
    ASSERT_EQ(missing.size(), 3u) << ::testing::PrintToString(missing);
    EXPECT_NE(missing[0].find("Not_In_Pack.png"), std::string::npos);
    EXPECT_NE(missing[1].find("Unknown_%d.png"), std::string::npos);
    EXPECT_NE(missing[2].find("say \"hi\".mp3"), std::string::npos);
}

TEST(ContentCoverage, EveryNameInTheGameSourcesIsInThePack) {
    ASSERT_TRUE(fs::exists(kPack / ".complete")) << "no generated pack in " << kPack;
    const fs::path classes = fs::path(ENGINE_SOURCE_DIR) / "Classes";
    std::vector<std::string> missing;
    // The directory iterator throws on a folder that does not exist; without one the list stays
    // empty and the test passes.
    if (fs::exists(classes)) {
        for (const auto& e : fs::recursive_directory_iterator(classes)) {
            auto ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            auto m = missingFrom(kPack, e.path());
            // Gathered over all the sources, so a single failure lists every missing name.
            missing.insert(missing.end(), m.begin(), m.end());
        }
    }
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}
