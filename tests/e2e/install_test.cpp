// The installed game: `cmake --install` into a fresh prefix, then the
// installed program plays the demo from there, on the pack installed
// beside it.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/read_file.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Installs the build into a temporary prefix through the shell, checks the installed files and
// desktop entry, then runs the installed demo from another folder and looks for its last
// screenshot. The shell helper gives the command's exit status, or -1 if it did not exit normally.
int shell(const std::string& cmd) {
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Single quotes keep spaces in a path from splitting it into several arguments.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

}  // namespace

TEST(Install, TheInstalledProgramPlaysTheDemoFromItsPrefix) {
    // mkdtemp writes the final name over the X's, so the string must be modifiable and is read
    // only afterwards.
    std::string tmpl = (fs::temp_directory_path() / "lovrelle-install-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl, prefix = dir / "prefix", run = dir / "run";
    fs::create_directories(run);

    ASSERT_EQ(shell("cmake --install " + quoted(TEST_BINARY_DIR) + " --prefix " + quoted(prefix) + " >" +
                    quoted(dir / "install.txt") + " 2>&1"),
              0)
        << readFile(dir / "install.txt");
    const fs::path program = prefix / "bin" / "lovrelle", pack = prefix / "share" / "lovrelle" / "content";
    EXPECT_TRUE(fs::is_regular_file(program));
    EXPECT_TRUE(fs::is_regular_file(pack / "MainScreen_play.png"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "pixmaps" / "lovrelle.png"));
    const std::string entry = readFile(prefix / "share" / "applications" / "lovrelle.desktop");
    // The line breaks on both sides demand the whole line, so an Exec with extra arguments would
    // not match.
    EXPECT_THAT(entry, HasSubstr("\nExec=lovrelle\n"));
    EXPECT_THAT(entry, HasSubstr("\nIcon=lovrelle\n"));

    // Run from elsewhere, so nothing is found by the folder it runs in.
    const int status = shell("cd " + quoted(run) + " && " + quoted(program) + " --headless --demo --verbose >" +
                             quoted(dir / "out.txt") + " 2>" + quoted(dir / "err.txt"));
    const std::string err = readFile(dir / "err.txt");
    EXPECT_EQ(status, 0) << err;
    EXPECT_THAT(err, HasSubstr("content: " + pack.string() + "\n"));
    // The demo puts its pictures in a folder it makes itself, so every entry of the run folder is
    // tried.
    bool lastShot = false;
    for (const auto& e : fs::directory_iterator(run))
        if (fs::is_regular_file(e.path() / "86-back-at-level-screen.png")) lastShot = true;
    EXPECT_TRUE(lastShot) << "the demo did not reach its end";

    // With an error code, a failed clean-up does not throw and fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}
