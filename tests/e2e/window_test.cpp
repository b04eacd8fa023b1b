// The program in a real window: it opens every time, and mouse as finger,
// F12 and Esc as back work in it. Needs
// Xvfb, xauth and xdotool (installed by the bootstrap).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "e2e/read_file.h"

namespace fs = std::filesystem;

namespace {

// Runs one of the window scripts beside this file with the program and a
// fresh folder; returns what it printed when it fails.
struct WindowRun {
    int status = -1;
    std::string err, log;
    std::string window;  // window.txt: the size the program opened, when the script writes it
};

WindowRun runWindowScript(const std::string& name, const std::string& args, const std::string& env) {
    std::string tmpl = (fs::temp_directory_path() / "lovrelle-window-XXXXXX").string();
    WindowRun r;
    if (!mkdtemp(tmpl.data())) return r;
    const fs::path dir = tmpl;
    const fs::path script = fs::path(TEST_SOURCE_DIR) / "e2e" / name;
    const fs::path program = fs::path(TEST_BINARY_DIR) / "lovrelle";
    // The script starts an X server for this run alone, whatever the test
    // environment says.
    const std::string cmd = "env " + env + " '" + script.string() + "' '" + program.string() + "' '" +
                            dir.string() + "' " + args + " 2>'" + (dir / "err.txt").string() + "'";
    const int rc = std::system(cmd.c_str());
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.err = readFile(dir / "err.txt");
    r.log = readFile(dir / "program.log");
    r.window = readFile(dir / "window.txt");
    // A failed run's files (its pictures, the program's log) stay to be looked at.
    std::error_code ec;
    if (r.status == 0) fs::remove_all(dir, ec);
    else r.err += "(the run's files are kept in " + dir.string() + ")\n";
    return r;
}

}  // namespace

// Plays window_input.sh on an X screen of the given size; returns the
// window size the program opened ("1280x720"), "" when the run failed.
std::string playInAWindow(const std::string& screen) {
    const WindowRun r = runWindowScript("window_input.sh", screen, "-u SDL_VIDEODRIVER");
    EXPECT_EQ(r.status, 0) << r.err << "\nprogram output:\n" << r.log;
    std::string window = r.window;
    if (r.status != 0 || window.rfind("window: ", 0) != 0) return {};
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

// A player starting the game again and again gets the window every time,
// with the drivers SDL picks itself (sound included), and a quiet console.
TEST(Window, OpensTwentyTimesInARowWithAQuietConsole) {
    const WindowRun r = runWindowScript("window_opens.sh", "20", "-u SDL_VIDEODRIVER -u SDL_AUDIODRIVER");
    EXPECT_EQ(r.status, 0) << r.err;
}

// Resizing, maximising, full screen (F11, Alt+Enter) and back, a window over
// it, minimised and restored: after each, the window shows the program's
// fresh whole frame, on each way frames reach the screen (Mesa's software GL
// copies parts of the back buffer under GLX, and swaps whole under EGL).
TEST(Window, ShowsTheWholeFrameAfterEverythingAWindowManagerDoes) {
    for (const char* presentPath : {"-u SDL_VIDEO_X11_FORCE_EGL", "SDL_VIDEO_X11_FORCE_EGL=1"}) {
        const WindowRun r =
            runWindowScript("window_resize.sh", "", std::string("-u SDL_VIDEODRIVER ") + presentPath);
        EXPECT_EQ(r.status, 0) << presentPath << ": " << r.err;
    }
}
