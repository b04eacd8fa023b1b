// Files written whole or not at all: a file that is there but is not a
// regular file (FIFO, link, folder) is refused at once without waiting, a
// write cut short by a full disk leaves the old file, and no temporary file
// stays behind in any case. The same holds for pictures saved from a render
// target, which also say why in one log line and are not traced as written.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/files.h"
#include "engine/null_renderer.h"
#include "engine/render_texture.h"
#include "fixture.h"
#include "support/file_size_limit.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<unsigned char> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// What may sit where a file is to be written.
enum class Target { Fifo, LinkOutside, Folder };

class SafeWrite : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::string tmpl = (fs::temp_directory_path() / "safe-write-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        dir = root / "writable";
        fs::create_directories(dir);
        std::ofstream(root / "outside.txt") << "outside";
        savedWritable = Files::get().writablePath();
        Files::get().setWritablePath(dir.string());
    }
    void TearDown() override {
        Files::get().setWritablePath(savedWritable);
        fs::remove_all(root);
        EngineTest::TearDown();
    }
    // Every name in the writable folder: what a leftover would show up in.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // What sits at the target before the write, and how to tell it is untouched.
    void place(Target t, const fs::path& at) {
        switch (t) {
            case Target::Fifo: ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); break;
            case Target::LinkOutside: fs::create_symlink(root / "outside.txt", at); break;
            case Target::Folder: fs::create_directory(at); break;
        }
    }
    void expectUntouched(Target t, const fs::path& at) {
        const auto st = fs::symlink_status(at);
        switch (t) {
            case Target::Fifo: EXPECT_EQ(st.type(), fs::file_type::fifo); break;
            case Target::LinkOutside: EXPECT_EQ(st.type(), fs::file_type::symlink); break;
            case Target::Folder: EXPECT_EQ(st.type(), fs::file_type::directory); break;
        }
        EXPECT_EQ(contents(root / "outside.txt"), "outside");
    }

    fs::path root, dir;
    std::string savedWritable;
};

struct RefusedCase {
    Target target;
    const char* why;
};
const RefusedCase kRefused[] = {
    {Target::Fifo, "it is a FIFO"},
    {Target::LinkOutside, "it is a link"},
    {Target::Folder, "it is a folder"},
};

TEST_F(SafeWrite, ReplacesAWholeFileAndLeavesNothingElse) {
    std::ofstream(dir / "Image_Save.png") << "old";
    std::string why;
    ASSERT_TRUE(Files::writePath((dir / "Image_Save.png").string(), bytesOf("new picture"), why)) << why;
    EXPECT_EQ(contents(dir / "Image_Save.png"), "new picture");
    EXPECT_EQ(
        fs::status(dir / "Image_Save.png").permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(names(), std::vector<std::string>{"Image_Save.png"});

    // Keep: a file of that name stays as it is; a free name is written.
    EXPECT_FALSE(
        Files::writePath((dir / "Image_Save.png").string(), bytesOf("other"), why, Files::Existing::Keep));
    EXPECT_EQ(contents(dir / "Image_Save.png"), "new picture");
    ASSERT_TRUE(Files::writePath((dir / "Copy.png").string(), bytesOf("copy"), why, Files::Existing::Keep));
    EXPECT_EQ(contents(dir / "Copy.png"), "copy");
    EXPECT_EQ(names(), (std::vector<std::string>{"Copy.png", "Image_Save.png"}));
}

// A write killed before its rename leaves its hidden temporary file; the
// next launch (setting the writable folder) removes those of every writer,
// but neither a recent one nor one whose writer, a second copy of the game,
// still holds its lock, nor anything else.
TEST_F(SafeWrite, LeftoverTemporariesGoAtLaunchButNotThoseStillBeingWritten) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::seconds(Files::kLeftoverAge + 60);
    const std::vector<std::string> gone = {".Camera_Image_Save.png.tmp-a1B2c3", ".Image_Save.png.tmp-x9y8z7",
                                           ".screenshot-001.png.tmp-QWERTY", ".settings.xml.tmp-abc123"};
    std::vector<std::string> kept = {"Camera_Image_Save.png", ".hidden.tmp-12", "notes.tmp-abcdef",
                                     ".Image_Save.png.tmp-Locked", ".Image_Save.png.tmp-Recent"};
    for (const std::string& n : gone) std::ofstream(dir / n) << "half";
    for (const std::string& n : kept) std::ofstream(dir / n) << "kept";
    for (const std::string& n : gone) fs::last_write_time(dir / n, old);
    for (const std::string& n : kept)
        if (n != ".Image_Save.png.tmp-Recent") fs::last_write_time(dir / n, old);
    const int writer = ::open((dir / ".Image_Save.png.tmp-Locked").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);

    Files::get().setWritablePath(dir.string());
    ::close(writer);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names(), kept);
}

TEST_F(SafeWrite, RefusesWhatIsNotARegularFileWithoutWaiting) {
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.why);
        const fs::path at = dir / "Camera_Image_Save.png";
        place(c.target, at);
        std::string why;
        EXPECT_FALSE(Files::writePath(at.string(), bytesOf("picture"), why));
        EXPECT_EQ(why, c.why);
        expectUntouched(c.target, at);
        EXPECT_EQ(names(), std::vector<std::string>{"Camera_Image_Save.png"});
        fs::remove(at);
    }
}

TEST_F(SafeWrite, AFullDiskKeepsTheOldFile) {
    std::ofstream(dir / "Camera_Image_Save.png") << "the old photo";
    std::string why;
    {
        FileSizeLimit limit(1000);
        EXPECT_FALSE(Files::writePath((dir / "Camera_Image_Save.png").string(),
                                      std::vector<unsigned char>(5000, 7), why));
    }
    EXPECT_NE(why.find("cannot write it"), std::string::npos) << why;
    EXPECT_EQ(contents(dir / "Camera_Image_Save.png"), "the old photo");
    EXPECT_EQ(names(), std::vector<std::string>{"Camera_Image_Save.png"});
}

// The hook a browser's store syncs on hears of each whole file once it is
// in place, with its final contents, and never of a refused or failed write
// (nor of the temporary file a write goes through).
TEST_F(SafeWrite, TheWholeWriteHookHearsOnlyOfWholeFilesInPlace) {
    std::vector<std::pair<std::string, std::string>> heard;  // path, contents then
    Files::setWholeWriteHook([&](const std::string& path) { heard.emplace_back(path, contents(path)); });
    const fs::path photo = dir / "Camera_Image_Save.png";
    std::string why;
    ASSERT_TRUE(Files::writePath(photo.string(), bytesOf("photo 1"), why)) << why;
    {
        FileSizeLimit limit(1000);
        EXPECT_FALSE(Files::writePath(photo.string(), std::vector<unsigned char>(5000, 7), why));
    }
    EXPECT_FALSE(Files::writePath(photo.string(), bytesOf("kept"), why, Files::Existing::Keep));
    place(Target::Folder, dir / "Image_Save.png");
    EXPECT_FALSE(Files::writePath((dir / "Image_Save.png").string(), bytesOf("snapshot"), why));
    ASSERT_TRUE(Files::writePath(photo.string(), bytesOf("photo 2"), why)) << why;
    Files::setWholeWriteHook(nullptr);
    ASSERT_TRUE(Files::writePath(photo.string(), bytesOf("photo 3"), why)) << why;
    const std::vector<std::pair<std::string, std::string>> expected = {{photo.string(), "photo 1"},
                                                                       {photo.string(), "photo 2"}};
    EXPECT_EQ(heard, expected);
}

// A picture from a render target: whole, or the old file, one log line and
// no "file" event.
class SafePicture : public SafeWrite {
protected:
    void SetUp() override {
        SafeWrite::SetUp();
        renderer.makeCurrent();
        target = RenderTexture::create(300, 200);
        ASSERT_TRUE(target);
        target->beginWithClear({1, 0, 0, 1});
        target->end();
    }
    void TearDown() override {
        target = nullptr;
        SafeWrite::TearDown();
    }
    void expectNotSaved(const std::string& why) {
        EXPECT_TRUE(eventsNamed("file").empty());
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0].find("Camera_Image_Save.png not saved (" + why), std::string::npos) << logs[0];
        logs.clear();
        events.clear();
    }
    NullRenderer renderer;
    Ptr<RenderTexture> target;
};

TEST_F(SafePicture, IsSavedWholeOrNotAtAll) {
    ASSERT_TRUE(target->saveToFile("Camera_Image_Save.png", false));
    const std::string first = contents(dir / "Camera_Image_Save.png");
    EXPECT_EQ(first.substr(1, 3), "PNG");
    EXPECT_EQ(eventsNamed("file").size(), 1u);
    events.clear();

    // 300 x 200 red compresses to a few hundred bytes; the limit is below it.
    target->beginWithClear({0, 0, 1, 1});
    target->end();
    {
        FileSizeLimit limit(64);
        EXPECT_FALSE(target->saveToFile("Camera_Image_Save.png", false));
    }
    expectNotSaved("cannot write it");
    EXPECT_EQ(contents(dir / "Camera_Image_Save.png"), first);
    EXPECT_EQ(names(), std::vector<std::string>{"Camera_Image_Save.png"});
    fs::remove(dir / "Camera_Image_Save.png");

    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.why);
        const fs::path at = dir / "Camera_Image_Save.png";
        place(c.target, at);
        EXPECT_FALSE(target->saveToFile("Camera_Image_Save.png", false));
        expectNotSaved(c.why);
        expectUntouched(c.target, at);
        EXPECT_EQ(names(), std::vector<std::string>{"Camera_Image_Save.png"});
        fs::remove(at);
    }
}

}  // namespace
