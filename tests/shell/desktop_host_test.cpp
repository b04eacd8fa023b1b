// The desktop host: trace of every call, the gallery folder, the language.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <gtest/gtest.h>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "host/desktop_host.h"
#include "host/host.h"
#include "support/file_size_limit.h"

namespace fs = std::filesystem;

namespace {

class DesktopHost : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "host-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        writable_ = root_ + "/writable";
        fs::create_directories(writable_);
        eng::setLogEcho(false);
        trace_ = eng::addTraceListener([this](const eng::TraceEvent& e) {
            if (e.ev == "host") events_.push_back(e);
        });
        sink_ = eng::addLogSink([this](const std::string& l) { logs_.push_back(l); });
    }
    void TearDown() override {
        eng::removeTraceListener(trace_);
        eng::removeLogSink(sink_);
        eng::setLogEcho(true);
        host::setNoticeHandler({});
        fs::remove_all(root_);
    }
    static std::string text(const eng::TraceEvent& e, const char* field) {
        for (const auto& [k, v] : e.fields)
            if (k == field) return std::get<std::string>(v);
        return "<none>";
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool logged(const std::string& part) const {
        for (const auto& l : logs_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Everything in the gallery folder, temporary files included.
    std::vector<std::string> galleryNames() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(root_ + "/gallery", ec))
            out.push_back(e.path().filename());
        return out;
    }
    std::string root_, writable_;
    std::vector<eng::TraceEvent> events_;
    std::vector<std::string> logs_;
    int trace_ = -1, sink_ = -1;
};

TEST_F(DesktopHost, EveryCallIsTraced) {
    auto h = host::makeDesktopHost("en", writable_, root_ + "/gallery");
    h->call("hideMore", "");
    h->call("sendScreen", "Lovrelle : MainScreen");
    h->call("SaveImageAndroidJNI", "Image_Save.png");
    ASSERT_EQ(events_.size(), 3u);
    EXPECT_EQ(text(events_[1], "call"), "sendScreen");
    EXPECT_EQ(text(events_[1], "arg"), "Lovrelle : MainScreen");
    EXPECT_EQ(text(events_[2], "arg"), "Image_Save.png");

    // The language question shows up too, with its answer.
    events_.clear();
    EXPECT_EQ(host::makeDesktopHost("de", writable_, root_ + "/gallery")->deviceLanguage(), "de");
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(text(events_[0], "call"), "getCurrentLanguage");
    EXPECT_EQ(text(events_[0], "result"), "de");
}

// A phone's gallery keeps every photo: each copy takes a new number, one past
// the highest there, and never replaces an earlier one.
TEST_F(DesktopHost, GalleryKeepsEveryPhotoUnderANewNumber) {
    auto h = host::makeDesktopHost("en", writable_, root_ + "/gallery");
    for (const char* pixels : {"first", "second"}) {
        std::ofstream(writable_ + "/Camera_Image_Save.png") << pixels;
        h->call("SaveImageToGallery", "Camera_Image_Save.png");
    }
    EXPECT_EQ(read(root_ + "/gallery/Camera_Image_Save-000001.png"), "first");
    EXPECT_EQ(read(root_ + "/gallery/Camera_Image_Save-000002.png"), "second");
    EXPECT_EQ(read(writable_ + "/Camera_Image_Save.png"), "second") << "the game's own file keeps its name";

    // Numbers go on from the highest, whatever else the folder holds.
    std::ofstream(root_ + "/gallery/Camera_Image_Save-007.png") << "kept";
    std::ofstream(root_ + "/gallery/Camera_Image_Save-99x.png") << "not a number";
    std::ofstream(root_ + "/gallery/Image_Save-040.png") << "another picture";
    h->call("SaveImageToGallery", "Camera_Image_Save.png");
    EXPECT_EQ(read(root_ + "/gallery/Camera_Image_Save-007.png"), "kept");
    EXPECT_EQ(read(root_ + "/gallery/Camera_Image_Save-000008.png"), "second");
    EXPECT_TRUE(logged("photo saved: " + root_ + "/gallery/Camera_Image_Save-000008.png"));
    EXPECT_EQ(galleryNames().size(), 6u);
}

// A copy killed before its rename leaves a hidden temporary file in the
// gallery; the next launch's host removes it (the writer's side of the sweep,
// its age and its lock, is tested with the writer).
TEST_F(DesktopHost, ALeftoverCopyInTheGalleryGoesAtLaunch) {
    fs::create_directories(root_ + "/gallery");
    const std::string leftover = root_ + "/gallery/.Camera_Image_Save-003.png.tmp-Zx81aB";
    std::ofstream(leftover) << "half a photo";
    fs::last_write_time(
        leftover, fs::file_time_type::clock::now() - std::chrono::seconds(eng::Files::kLeftoverAge + 60));
    std::ofstream(root_ + "/gallery/Camera_Image_Save-002.png") << "kept";
    auto h = host::makeDesktopHost("en", writable_, root_ + "/gallery");
    EXPECT_EQ(galleryNames(), std::vector<std::string>{"Camera_Image_Save-002.png"});
}

// The copy is whole or not there: a full disk or a picture that is not a
// regular file leaves no file and no temporary file, says why in one line
// and never says "saved".
TEST_F(DesktopHost, AGalleryCopyThatFailsLeavesNothing) {
    auto h = host::makeDesktopHost("en", writable_, root_ + "/gallery");
    std::ofstream(writable_ + "/Camera_Image_Save.png") << std::string(5000, 'p');
    {
        FileSizeLimit limit(1000);
        h->call("SaveImageToGallery", "Camera_Image_Save.png");
    }
    EXPECT_TRUE(galleryNames().empty());

    fs::remove(writable_ + "/Camera_Image_Save.png");
    ASSERT_EQ(::mkfifo((writable_ + "/Camera_Image_Save.png").c_str(), 0644), 0);
    h->call("SaveImageToGallery", "Camera_Image_Save.png");  // returns at once
    EXPECT_TRUE(galleryNames().empty());

    fs::remove(writable_ + "/Camera_Image_Save.png");
    fs::create_symlink(root_ + "/secret.txt", writable_ + "/Camera_Image_Save.png");
    std::ofstream(root_ + "/secret.txt") << "secret";
    h->call("SaveImageToGallery", "Camera_Image_Save.png");
    EXPECT_TRUE(galleryNames().empty());

    // A folder where a numbered copy would go is passed over; a file where
    // the gallery folder would be stops the copy.
    fs::remove(writable_ + "/Camera_Image_Save.png");
    std::ofstream(writable_ + "/Camera_Image_Save.png") << "photo";
    fs::create_directories(root_ + "/gallery/Camera_Image_Save-001.png");
    h->call("SaveImageToGallery", "Camera_Image_Save.png");
    EXPECT_EQ(read(root_ + "/gallery/Camera_Image_Save-000002.png"), "photo");
    fs::remove_all(root_ + "/gallery");
    std::ofstream(root_ + "/gallery") << "not a folder";
    h->call("SaveImageToGallery", "Camera_Image_Save.png");
    EXPECT_EQ(read(root_ + "/gallery"), "not a folder");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(root_)) ++entries;
    EXPECT_EQ(entries, 3u) << "writable/, secret.txt and the file named gallery: nothing left beside them";
    logs_.erase(logs_.begin() + 3);  // the copy that was saved

    ASSERT_EQ(logs_.size(), 4u);
    for (const std::string& l : logs_) {
        EXPECT_NE(l.find("Camera_Image_Save.png not saved to the gallery ("), std::string::npos) << l;
        EXPECT_EQ(l.find("saved Camera"), std::string::npos) << l;
    }
    EXPECT_NE(logs_[0].find("File too large"), std::string::npos) << logs_[0];
}

TEST_F(DesktopHost, GalleryRefusesNamesThatLeaveTheWritableFolder) {
    std::ofstream(root_ + "/secret.txt") << "secret";
    auto h = host::makeDesktopHost("en", writable_, root_ + "/gallery");
    for (const char* name : {"../secret.txt", "/etc/passwd", "sub/file.png", "..", ""}) {
        h->call("SaveImageToGallery", name);
    }
    EXPECT_FALSE(fs::exists(root_ + "/gallery/secret.txt"));
    EXPECT_FALSE(fs::exists(root_ + "/gallery/passwd"));
    // A missing file is a logged failure, not a crash.
    h->call("SaveImageToGallery", "missing.png");
    EXPECT_FALSE(fs::exists(root_ + "/gallery/missing.png"));
    int refused = 0;
    for (const auto& l : logs_) refused += l.find("gallery") != std::string::npos;
    EXPECT_EQ(refused, 6);
}

// The next copy's name, whatever the gallery holds: the names sort by name in
// the order taken, and no name there, however large or odd its number, stops
// the next copy.
TEST_F(DesktopHost, GalleryNumbersSortInTheOrderTakenAndNeverJam) {
    const std::string big = "Camera_Image_Save-" + std::string(30, '9') + ".png";
    const struct {
        std::vector<std::string> there;
        const char* next;
    } cases[] = {
        {{}, "Camera_Image_Save-000001.png"},
        {{"Camera_Image_Save-000041.png", "Image_Save-000090.png"}, "Camera_Image_Save-000042.png"},
        // Numbers of any width count, earlier three-digit ones too.
        {{"Camera_Image_Save-999.png"}, "Camera_Image_Save-001000.png"},
        {{"Camera_Image_Save-999999.png"}, "Camera_Image_Save-1000000.png"},
        {{"Camera_Image_Save-999999999.png", "Camera_Image_Save-1000000000.png"},
         "Camera_Image_Save-1000000001.png"},
        // Not numbers: passed over.
        {{"Camera_Image_Save-12a.png", "Camera_Image_Save-.png", "Camera_Image_Save--5.png",
          "Camera_Image_Save- 7.png", "Camera_Image_Save-0x10.png", "Camera_Image_Save-8.jpg"},
         "Camera_Image_Save-000001.png"},
        // Too large to go on from: the lowest number nobody has.
        {{big}, "Camera_Image_Save-000001.png"},
        {{big, "Camera_Image_Save-000001.png", "Camera_Image_Save-3.png"}, "Camera_Image_Save-000002.png"},
        {{"Camera_Image_Save-18446744073709551615.png"}, "Camera_Image_Save-000001.png"},
    };
    auto h = host::makeDesktopHost("en", writable_, root_ + "/gallery");
    std::ofstream(writable_ + "/Camera_Image_Save.png") << "photo";
    for (const auto& c : cases) {
        fs::remove_all(root_ + "/gallery");
        fs::create_directories(root_ + "/gallery");
        for (const std::string& n : c.there) std::ofstream(root_ + "/gallery/" + n) << "earlier";
        events_.clear();
        h->call("SaveImageToGallery", "Camera_Image_Save.png");
        EXPECT_EQ(read(root_ + "/gallery/" + c.next), "photo") << c.next;
        EXPECT_EQ(galleryNames().size(), c.there.size() + 1) << c.next;
    }

    // A thousand copies in a row: sorted by name, they are in the order taken.
    fs::remove_all(root_ + "/gallery");
    std::vector<std::string> taken;
    for (int i = 0; i < 1001; ++i) {
        std::ofstream(writable_ + "/Camera_Image_Save.png") << i;
        h->call("SaveImageToGallery", "Camera_Image_Save.png");
    }
    std::vector<std::string> names = galleryNames();
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 1001u);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(read(root_ + "/gallery/" + names[i]), std::to_string(i));
}

// The trace names the copy by the folder it is in, never by a path of this
// machine; the console's one line says where it went.
TEST_F(DesktopHost, AGalleryCopyIsTracedByItsFolder) {
    std::vector<eng::TraceEvent> files;
    const int listener = eng::addTraceListener([&](const eng::TraceEvent& e) {
        if (e.ev == "file") files.push_back(e);
    });
    std::ofstream(writable_ + "/Camera_Image_Save.png") << "photo";
    host::makeDesktopHost("en", writable_, root_ + "/Pictures/Lovrelle")
        ->call("SaveImageToGallery", "Camera_Image_Save.png");
    eng::removeTraceListener(listener);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(text(files[0], "folder"), "gallery");
    EXPECT_EQ(text(files[0], "path"), "Camera_Image_Save-000001.png");
    EXPECT_EQ(read(root_ + "/Pictures/Lovrelle/Camera_Image_Save-000001.png"), "photo") << "made as needed";
    EXPECT_TRUE(logged("photo saved: " + root_ + "/Pictures/Lovrelle/Camera_Image_Save-000001.png"));
}

// The Pictures folder is the one `xdg-user-dir PICTURES` names, and
// ~/Pictures where nothing names one.
TEST_F(DesktopHost, PicturesFolderIsTheUsersAsXdgUserDirSaysIt) {
    const std::string home = root_ + "/home", config = root_ + "/config";
    fs::create_directories(config);
    const struct {
        const char* userDirs;  // user-dirs.dirs, or null for none
        const char* env;       // XDG_PICTURES_DIR, or null
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", nullptr},
        {"# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"/srv/photos\"\n", "/elsewhere"},
        {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", nullptr},
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/from/the/environment"},
        {nullptr, "/from/the/environment"},
    };
    struct Env {
        std::string name;
        std::optional<std::string> was;
        explicit Env(const char* n) : name(n) {
            if (const char* v = std::getenv(n)) was = v;
        }
        ~Env() {
            if (was) ::setenv(name.c_str(), was->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    } keepHome("HOME"), keepConfig("XDG_CONFIG_HOME"), keepPictures("XDG_PICTURES_DIR");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    for (const auto& c : cases) {
        fs::remove(config + "/user-dirs.dirs");
        if (c.userDirs) std::ofstream(config + "/user-dirs.dirs") << c.userDirs;
        if (c.env) ::setenv("XDG_PICTURES_DIR", c.env, 1);
        else ::unsetenv("XDG_PICTURES_DIR");
        const std::string out = root_ + "/xdg-user-dir.txt";
        ASSERT_EQ(std::system(("xdg-user-dir PICTURES >'" + out + "'").c_str()), 0);
        std::string said = read(out);
        while (!said.empty() && said.back() == '\n') said.pop_back();
        EXPECT_EQ(host::picturesFolder(), said) << (c.userDirs ? c.userDirs : "no user-dirs.dirs");
    }
    fs::remove(config + "/user-dirs.dirs");
    ::unsetenv("XDG_PICTURES_DIR");
    EXPECT_EQ(host::picturesFolder(), home + "/Pictures") << "xdg-user-dir says the home itself";
}

TEST_F(DesktopHost, MessageBoxesGoToTheLogAndTheNoticeHook) {
    auto h = host::makeDesktopHost("en", writable_, root_ + "/gallery");
    h->messageBox("AdColony ad Available", "AdColony ad Available");
    std::vector<std::string> notices;
    host::setNoticeHandler(
        [&](const std::string& t, const std::string& m) { notices.push_back(t + "|" + m); });
    h->messageBox("AdColony Video Compelte", "AdColony Video Compelte");
    EXPECT_EQ(notices, std::vector<std::string>{"AdColony Video Compelte|AdColony Video Compelte"});
    int lines = 0;
    for (const auto& l : logs_) lines += l.find("AdColony") != std::string::npos;
    EXPECT_EQ(lines, 2);
}

TEST_F(DesktopHost, LanguageFromTheOptionElseTheLocale) {
    EXPECT_EQ(host::makeDesktopHost("fr", writable_, root_ + "/gallery")->deviceLanguage(), "fr");
    const std::pair<const char*, const char*> locales[] = {
        {"de_DE.UTF-8", "de"}, {"zh_CN", "zh"}, {"PT_br", "pt"}, {"ja", "ja"},     {"C", "en"},
        {"C.UTF-8", "en"},     {"POSIX", "en"}, {"", "en"},      {"fil_PH", "en"}, {"1x", "en"},
    };
    for (const auto& [locale, code] : locales) EXPECT_EQ(host::languageFromLocale(locale), code) << locale;
}

}  // namespace
