// The browser host over a recording page: the language from the browser's
// list, the snapshot handed to the share sheet, every photo downloaded under
// a new number (across reloads too), and the phone app's promotion, ads and
// analytics calls only logged.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/trace.h"
#include "host/web_host.h"

namespace fs = std::filesystem;

namespace {

// The defaulted comparison covers all three fields, so comparing whole vectors checks kind, name,
// bytes and order at once.
struct Handed {
    std::string how;  // "share" or "download"
    std::string name;
    std::string bytes;
    bool operator==(const Handed&) const = default;
};

// The records go into a vector owned by the fixture, since the browser itself is handed over to
// the host. Several pages can thus add to one list, which must outlive them all.
class RecordingBrowser final : public host::Browser {
public:
    RecordingBrowser(std::vector<std::string> langs, std::vector<Handed>& out)
        : langs_(std::move(langs)), out_(out) {}
    std::vector<std::string> languages() override { return langs_; }
    void share(const std::vector<unsigned char>& png, const std::string& name) override {
        out_.push_back({"share", name, {png.begin(), png.end()}});
    }
    void download(const std::vector<unsigned char>& png, const std::string& name) override {
        out_.push_back({"download", name, {png.begin(), png.end()}});
    }

private:
    std::vector<std::string> langs_;
    std::vector<Handed>& out_;
};

class WebHost : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the template has to be a writable string, and it
        // holds the real folder name afterwards.
        std::string tmpl = (fs::temp_directory_path() / "web-host-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        writable_ = tmpl;
        eng::setLogEcho(false);
        // The first field of a "host" event is read as the name of the call; a missing field or
        // one that is not a string would throw here.
        trace_ = eng::addTraceListener([this](const eng::TraceEvent& e) {
            if (e.ev == "host") calls_.push_back(std::get<std::string>(e.fields.at(0).second));
        });
        sink_ = eng::addLogSink([this](const std::string& l) { logs_.push_back(l); });
    }
    void TearDown() override {
        // Both callbacks capture the fixture, so they have to be unregistered before it is
        // destroyed.
        eng::removeTraceListener(trace_);
        eng::removeLogSink(sink_);
        eng::setLogEcho(true);
        fs::remove_all(writable_);
    }
    // Each call makes a fresh host over the same folder, as a page reload would: what carries over
    // has to be in the files there.
    std::unique_ptr<host::Host> page(std::vector<std::string> langs = {"en-GB"}) {
        return host::makeWebHost(std::make_unique<RecordingBrowser>(std::move(langs), handed_), writable_);
    }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the host is asked to read it. An existing file is replaced.
    void save(const std::string& name, const std::string& bytes) const {
        std::ofstream(writable_ + "/" + name, std::ios::binary) << bytes;
    }
    std::string writable_;
    std::vector<Handed> handed_;
    std::vector<std::string> calls_, logs_;
    int trace_ = -1, sink_ = -1;
};

TEST_F(WebHost, TheLanguageIsTheFirstTwoLettersOfTheBrowsersFirst) {
    // Case is folded, so "PT-br" gives "pt". A three-letter language such as "fil-PH" is not cut
    // to "fi", and the second choice "de" is not tried either: the answer is "en", as for an empty
    // list, an empty entry or "*".
    const struct {
        std::vector<std::string> langs;
        const char* code;
    } cases[] = {
        {{"de-AT", "en-US"}, "de"}, {{"fr"}, "fr"}, {{"zh-Hans-CN"}, "zh"}, {{"PT-br"}, "pt"},
        {{"fil-PH", "de"}, "en"},   {{}, "en"},     {{""}, "en"},           {{"*"}, "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(page(c.langs)->deviceLanguage(), c.code);
    }
    EXPECT_EQ(calls_.back(), "getCurrentLanguage");
}

TEST_F(WebHost, TheSnapshotGoesToTheShareSheet) {
    save("Image_Save.png", "snapshot bytes");
    auto h = page();
    h->call("SaveImageAndroidJNI", "Image_Save.png");
    EXPECT_EQ(handed_, (std::vector<Handed>{{"share", "Image_Save.png", "snapshot bytes"}}));

    // No picture there, or a name that leaves the folder: nothing handed, a line says so.
    handed_.clear();
    fs::remove(writable_ + "/Image_Save.png");
    h->call("SaveImageAndroidJNI", "Image_Save.png");
    // The picture is missing by now in any case, but the second log line complains about the name,
    // so the two refusals can be told apart.
    h->call("SaveImageAndroidJNI", "../Image_Save.png");
    EXPECT_TRUE(handed_.empty());
    ASSERT_EQ(logs_.size(), 2u);
    EXPECT_NE(logs_[0].find("Image_Save.png not shared"), std::string::npos) << logs_[0];
    EXPECT_NE(logs_[1].find("not a plain file name"), std::string::npos) << logs_[1];
}

TEST_F(WebHost, EveryPhotoIsDownloadedUnderANewNumberAcrossReloads) {
    save("Camera_Image_Save.png", "photo 1");
    // This host is gone at the end of the statement, so the next one can learn the last number
    // from the folder alone.
    page()->call("SaveImageToGallery", "Camera_Image_Save.png");
    save("Camera_Image_Save.png", "photo 2");
    auto h = page();  // the page reloaded: the numbering goes on
    h->call("SaveImageToGallery", "Camera_Image_Save.png");
    // The same picture asked for twice is downloaded twice: "photo 2" goes out as 002 and again as
    // 003.
    h->call("SaveImageToGallery", "Camera_Image_Save.png");
    const std::vector<Handed> expected = {
        {"download", "Camera_Image_Save-001.png", "photo 1"},
        {"download", "Camera_Image_Save-002.png", "photo 2"},
        {"download", "Camera_Image_Save-003.png", "photo 2"},
    };
    EXPECT_EQ(handed_, expected);

    // A damaged number file starts the numbers again rather than stopping the photos.
    handed_.clear();
    // The same host had reached 003, yet its next photo is 001, so the number comes from the file
    // at each call and not from the host's memory.
    save(host::kWebGalleryNumberFile, "lots");
    h->call("SaveImageToGallery", "Camera_Image_Save.png");
    ASSERT_EQ(handed_.size(), 1u);
    EXPECT_EQ(handed_[0].name, "Camera_Image_Save-001.png");
}

TEST_F(WebHost, PromotionsAdsAndAnalyticsShowAndSendNothing) {
    auto h = page();
    // The order matters: the log checks below pick sendScreen and getInstance by their positions,
    // 4 and 5.
    const char* calls[] = {"showMore",        "hideMore",   "mainScreenTrue",
                           "mainScreenFalse", "sendScreen", "getInstance"};
    // Wrapping one side in std::string compares the text; two plain character pointers would be
    // compared by address.
    for (const char* c : calls) h->call(c, c == std::string("sendScreen") ? "Lovrelle : MainScreen" : "");
    EXPECT_TRUE(handed_.empty());
    EXPECT_EQ(calls_, std::vector<std::string>(std::begin(calls), std::end(calls)));
    ASSERT_EQ(logs_.size(), std::size(calls));
    EXPECT_NE(logs_[4].find("\"Lovrelle : MainScreen\" not sent"), std::string::npos) << logs_[4];
    EXPECT_NE(logs_[5].find("nothing to close; the game stays"), std::string::npos) << logs_[5];
}

}  // namespace
