// The program in a real window: mouse as finger, F12, Esc as back. Needs
// Xvfb, xauth and xdotool (installed by the bootstrap).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// Runs window_input.sh on an X screen of the given size; returns the window
// size the program opened ("1280x720"), "" when the run failed.
std::string playInAWindow(const std::string& screen) {
    std::string tmpl = (fs::temp_directory_path() / "lovrelle-window-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        ADD_FAILURE() << "no temporary folder";
        return {};
    }
    const fs::path dir = tmpl;
    const fs::path script = fs::path(TEST_SOURCE_DIR) / "e2e" / "window_input.sh";
    const fs::path program = fs::path(TEST_BINARY_DIR) / "lovrelle";
    // The script starts an X server for this run alone, whatever the test
    // environment says.
    const std::string cmd = "env -u SDL_VIDEODRIVER '" + script.string() + "' '" + program.string() + "' '" +
                            dir.string() + "' " + screen + " 2>'" + (dir / "err.txt").string() + "'";
    const int rc = std::system(cmd.c_str());
    const std::string err = readFile(dir / "err.txt");
    const std::string log = readFile(dir / "program.log");
    const bool ok = WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
    EXPECT_TRUE(ok) << err << "\nprogram output:\n" << log;
    std::string window = readFile(dir / "window.txt");
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!ok || window.rfind("window: ", 0) != 0) return {};
    window = window.substr(8);
    while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
    return window;
}

TEST(Window, MouseClicksF12AndEscWorkInARealWindow) {
    // 16:9 by default, as the phone's screen.
    EXPECT_EQ(playInAWindow("1280x1024"), "1280x720");
}

TEST(Window, OnASmallScreenTheWindowShrinksToFitKeepingItsShape) {
    EXPECT_EQ(playInAWindow("960x600"), "960x540");
}
