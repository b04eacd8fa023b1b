// The desktop host: trace of every call, the gallery folder, the language.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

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
        for (const auto& e : fs::directory_iterator(root_ + "/gallery", ec)) out.push_back(e.path().filename());
        return out;
    }
    std::string root_, writable_;
    std::vector<eng::TraceEvent> events_;
    std::vector<std::string> logs_;
    int trace_ = -1, sink_ = -1;
};

TEST_F(DesktopHost, EveryCallIsTraced) {
    auto h = host::makeDesktopHost("en", writable_);
    h->call("hideMore", "");
    h->call("sendScreen", "Lovrelle : MainScreen");
    h->call("SaveImageAndroidJNI", "Image_Save.png");
    ASSERT_EQ(events_.size(), 3u);
    EXPECT_EQ(text(events_[1], "call"), "sendScreen");
    EXPECT_EQ(text(events_[1], "arg"), "Lovrelle : MainScreen");
    EXPECT_EQ(text(events_[2], "arg"), "Image_Save.png");

    // The language question shows up too, with its answer.
    events_.clear();
    EXPECT_EQ(host::makeDesktopHost("de", writable_)->deviceLanguage(), "de");
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(text(events_[0], "call"), "getCurrentLanguage");
    EXPECT_EQ(text(events_[0], "result"), "de");
}

// A phone's gallery keeps every photo: each copy takes a new number, one past
// the highest there, and never replaces an earlier one.
TEST_F(DesktopHost, GalleryKeepsEveryPhotoUnderANewNumber) {
    auto h = host::makeDesktopHost("en", writable_);
    for (const char* pixels : {"first", "second"}) {
        std::ofstream(writable_ + "/Camera_Image_Save.png") << pixels;
        h->call("SaveImageToGallery", "Camera_Image_Save.png");
    }
    EXPECT_EQ(read(root_ + "/gallery/Camera_Image_Save-001.png"), "first");
    EXPECT_EQ(read(root_ + "/gallery/Camera_Image_Save-002.png"), "second");
    EXPECT_EQ(read(writable_ + "/Camera_Image_Save.png"), "second") << "the game's own file keeps its name";

    // Numbers go on from the highest, whatever else the folder holds.
    std::ofstream(root_ + "/gallery/Camera_Image_Save-007.png") << "kept";
    std::ofstream(root_ + "/gallery/Camera_Image_Save-99x.png") << "not a number";
    std::ofstream(root_ + "/gallery/Image_Save-040.png") << "another picture";
    h->call("SaveImageToGallery", "Camera_Image_Save.png");
    EXPECT_EQ(read(root_ + "/gallery/Camera_Image_Save-007.png"), "kept");
    EXPECT_EQ(read(root_ + "/gallery/Camera_Image_Save-008.png"), "second");
    EXPECT_TRUE(logged("saved Camera_Image_Save.png to the gallery as " + root_ + "/gallery/Camera_Image_Save-008.png"));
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
    auto h = host::makeDesktopHost("en", writable_);
    EXPECT_EQ(galleryNames(), std::vector<std::string>{"Camera_Image_Save-002.png"});
}

// The copy is whole or not there: a full disk or a picture that is not a
// regular file leaves no file and no temporary file, says why in one line
// and never says "saved".
TEST_F(DesktopHost, AGalleryCopyThatFailsLeavesNothing) {
    auto h = host::makeDesktopHost("en", writable_);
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
    EXPECT_EQ(read(root_ + "/gallery/Camera_Image_Save-002.png"), "photo");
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
    auto h = host::makeDesktopHost("en", writable_);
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

TEST_F(DesktopHost, MessageBoxesGoToTheLogAndTheNoticeHook) {
    auto h = host::makeDesktopHost("en", writable_);
    h->messageBox("AdColony ad Available", "AdColony ad Available");
    std::vector<std::string> notices;
    host::setNoticeHandler([&](const std::string& t, const std::string& m) { notices.push_back(t + "|" + m); });
    h->messageBox("AdColony Video Compelte", "AdColony Video Compelte");
    EXPECT_EQ(notices, std::vector<std::string>{"AdColony Video Compelte|AdColony Video Compelte"});
    int lines = 0;
    for (const auto& l : logs_) lines += l.find("AdColony") != std::string::npos;
    EXPECT_EQ(lines, 2);
}

TEST_F(DesktopHost, LanguageFromTheOptionElseTheLocale) {
    EXPECT_EQ(host::makeDesktopHost("fr", writable_)->deviceLanguage(), "fr");
    const std::pair<const char*, const char*> locales[] = {
        {"de_DE.UTF-8", "de"}, {"zh_CN", "zh"}, {"PT_br", "pt"}, {"ja", "ja"},  {"C", "en"},
        {"C.UTF-8", "en"},     {"POSIX", "en"}, {"", "en"},      {"fil_PH", "en"}, {"1x", "en"},
    };
    for (const auto& [locale, code] : locales) EXPECT_EQ(host::languageFromLocale(locale), code) << locale;
}

}  // namespace
