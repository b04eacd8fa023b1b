// The desktop host: trace of every call, the gallery folder, the language.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "host/desktop_host.h"
#include "host/host.h"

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

TEST_F(DesktopHost, GalleryCopiesTheFileBesideTheWritableFolder) {
    std::ofstream(writable_ + "/Camera_Image_Save.png") << "pixels";
    auto h = host::makeDesktopHost("en", writable_);
    h->call("SaveImageToGallery", "Camera_Image_Save.png");
    std::ifstream copy(root_ + "/gallery/Camera_Image_Save.png");
    std::string content((std::istreambuf_iterator<char>(copy)), {});
    EXPECT_EQ(content, "pixels");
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
