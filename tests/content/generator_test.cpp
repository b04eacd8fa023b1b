// The generator itself: same bytes on every run, and a loud failure that
// leaves nothing looking like a complete pack.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kPack = ENGINE_DEFAULT_CONTENT_DIR;
const fs::path kGenerator = fs::path(ENGINE_SOURCE_DIR) / "tools" / "gen_content.py";

std::string python() {
    for (const char* py : {"/usr/bin/python3", "python3"}) {
        std::string cmd = std::string(py) + " -c 'import PIL' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) return py;
    }
    return {};
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A new empty folder of this run's own: cases and whole suites run side by side.
fs::path freshDir(const std::string& name) {
    std::string tmpl = (fs::temp_directory_path() / (name + "-XXXXXX")).string();
    return ::mkdtemp(tmpl.data()) ? fs::path(tmpl) : fs::path();
}

// Runs the generator as on the first run after install: a home folder
// nothing has written to yet (the speech engine's audio client sets itself
// up there). `work` holds that home and the log. Returns the exit status
// and fills `err` with stderr.
int generate(const std::string& py, const fs::path& out, const fs::path& work, std::string& err) {
    const fs::path home = work / "home";
    fs::create_directories(home);
    const fs::path log = work / "gen_content.err";
    std::string cmd = "env -u XDG_CONFIG_HOME -u XDG_RUNTIME_DIR HOME='" + home.string() + "' " + py + " '" +
                      kGenerator.string() + "' '" + out.string() + "' 2>'" + log.string() + "' >/dev/null";
    int rc = std::system(cmd.c_str());
    err = readAll(log);
    fs::remove(log);
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace

TEST(Generator, WritesTheSameBytesOnEveryRun) {
    std::string py = python();
    if (py.empty()) GTEST_SKIP() << "no python3 with PIL";
    ASSERT_TRUE(fs::exists(kPack / ".complete"));
    const fs::path dir = freshDir("content-regenerated");
    ASSERT_FALSE(dir.empty());
    const fs::path again = dir / "content";
    std::string err;
    ASSERT_EQ(generate(py, again, dir, err), 0) << err;
    int files = 0;
    for (const auto& e : fs::directory_iterator(kPack)) {
        ++files;
        fs::path twin = again / e.path().filename();
        ASSERT_TRUE(fs::exists(twin)) << e.path().filename() << " missing from the second run";
        EXPECT_TRUE(readAll(e.path()) == readAll(twin)) << e.path().filename() << " differs between runs";
    }
    int filesAgain = int(std::distance(fs::directory_iterator(again), fs::directory_iterator()));
    EXPECT_EQ(files, filesAgain);
    fs::remove_all(dir);
}

TEST(Generator, FailsLoudlyAndLeavesNoPackWhenItCannotWrite) {
    std::string py = python();
    if (py.empty()) GTEST_SKIP() << "no python3 with PIL";
    // a plain file where a folder is needed: nothing below it can be written
    const fs::path dir = freshDir("content-blocker");
    ASSERT_FALSE(dir.empty());
    const fs::path blocker = dir / "blocker";
    std::ofstream(blocker) << "not a folder";
    fs::path out = blocker / "content";
    std::string err;
    EXPECT_NE(generate(py, out, dir, err), 0);
    EXPECT_NE(err.find(blocker.string()), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(out));
    fs::remove_all(dir);
}
