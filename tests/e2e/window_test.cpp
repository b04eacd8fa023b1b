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

TEST(Window, MouseClicksF12AndEscWorkInARealWindow) {
    std::string tmpl = (fs::temp_directory_path() / "lovrelle-window-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    const fs::path script = fs::path(TEST_SOURCE_DIR) / "e2e" / "window_input.sh";
    const fs::path program = fs::path(TEST_BINARY_DIR) / "lovrelle";
    // The script starts an X server for this run alone, whatever the test
    // environment says.
    const std::string cmd = "env -u SDL_VIDEODRIVER '" + script.string() + "' '" + program.string() + "' '" +
                            dir.string() + "' 2>'" + (dir / "err.txt").string() + "'";
    const int rc = std::system(cmd.c_str());
    const std::string err = readFile(dir / "err.txt");
    const std::string log = readFile(dir / "program.log");
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << err << "\nprogram output:\n" << log;
    std::error_code ec;
    fs::remove_all(dir, ec);
}
