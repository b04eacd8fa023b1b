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

// Installs the build into a temporary folder, checks the files that arrive, then runs the
// installed program to the end of its demo. Commands go through the system shell, which yields the
// exit status, or -1 when the command did not exit normally. What they print is kept in files
// beside the prefix, to be checked or shown on failure.
int shell(const std::string& cmd) {
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The quotes keep the shell from splitting a path at its spaces.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

}  // namespace

TEST(Install, TheInstalledProgramPlaysTheDemoFromItsPrefix) {
    // mkdtemp writes the folder's real name over the six X's, so the string must be writable and
    // is read only afterwards.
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
    for (const char* icon : {"16x16/apps/lovrelle.png", "48x48/apps/lovrelle.png",
                             "512x512/apps/lovrelle.png", "scalable/apps/lovrelle.svg"})
        EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "icons" / "hicolor" / icon)) << icon;
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "man" / "man6" / "lovrelle.6.gz"));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share" / "doc" / "lovrelle" / "copyright"));
    // The pack's font is fonts-quicksand's, by a link; the generator's stamp stays behind.
    EXPECT_EQ(fs::read_symlink(pack / "ARLRDBD.ttf"),
              "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf");
    // symlink_status does not follow links, so even a dangling link of this name would be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(pack / ".complete")));
    const std::string entry = readFile(prefix / "share" / "applications" / "lovrelle.desktop");
    // The newlines on both sides make the whole line match, so an Exec with a path or options
    // would fail.
    EXPECT_THAT(entry, HasSubstr("\nExec=lovrelle\n"));
    EXPECT_THAT(entry, HasSubstr("\nIcon=lovrelle\n"));

    // Run from elsewhere, so nothing is found by the folder it runs in.
    const int status =
        shell("cd " + quoted(run) + " && " + quoted(program) + " --headless --demo --verbose >" +
              quoted(dir / "out.txt") + " 2>" + quoted(dir / "err.txt"));
    const std::string err = readFile(dir / "err.txt");
    EXPECT_EQ(status, 0) << err;
    // Proves that the pack in use is the one under the prefix and not another copy.
    EXPECT_THAT(err, HasSubstr("content: " + pack.string() + "\n"));
    // The shots lie one folder below the run folder, under a name not fixed here, so each entry is
    // tried.
    bool lastShot = false;
    for (const auto& e : fs::directory_iterator(run))
        if (fs::is_regular_file(e.path() / "86-back-at-level-screen.png")) lastShot = true;
    EXPECT_TRUE(lastShot) << "the demo did not reach its end";

    // With an error code remove_all does not throw, so a failed clean-up does not fail the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}
