// The file-backed settings store: values survive a reopen, every flush
// replaces the file whole, and a damaged file reads as defaults.

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/settings.h"

namespace fs = std::filesystem;

namespace {

// Runs the settings store against real files in a temporary folder made for each test and removed
// afterwards. Most checks follow one path: put a file or other object at path_, open a store on
// it, then read values, flush, and open again to see what reached the disk. Log lines go through a
// sink into logs_, so a test can also count how often a problem was reported. A second store on
// the same folder reads but does not write, so a test that needs a writing store closes the
// earlier one first.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "settings-test-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer it is given, so it needs a writable string, which
        // afterwards holds the folder's real name.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/settings.xml";
        eng::setLogEcho(false);
        sink_ = eng::addLogSink([this](const std::string& l) { logs_.push_back(l); });
    }
    void TearDown() override {
        // The sink captures `this`, so it has to be removed before the fixture is destroyed.
        eng::removeLogSink(sink_);
        eng::setLogEcho(true);
        fs::remove_all(dir_);
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before a
    // store opens it.
    void writeRaw(const std::string& text) { std::ofstream(path_) << text; }
    // Counts lines, not occurrences: a line that holds `s` twice adds 1.
    int logsMentioning(const std::string& s) const {
        int n = 0;
        for (const auto& l : logs_) n += l.find(s) != std::string::npos;
        return n;
    }

    std::string dir_, path_;
    std::vector<std::string> logs_;
    int sink_ = -1;
};

TEST_F(SettingsFile, ValuesOfEveryTypeSurviveAReopen) {
    {
        auto s = eng::makeFileSettings(path_);
        s->setBool("IsLocalAppLanguage", true);
        s->setInt("MyMultiLanguageID", 54);
        s->setFloat("Scale_Ratio", 0.91f);
        s->setString("1000", "boy-1 body - ani.atlas");
        // These characters have a meaning in XML, so they come back intact only if writing escapes
        // them and reading undoes it.
        s->setString("odd", "<&\"quotes\" and 'ticks'>");
        s->flush();
    }
    // The first store went out of scope above, so this one is alone on the folder and logs nothing
    // about another copy.
    auto s = eng::makeFileSettings(path_);
    EXPECT_TRUE(s->getBool("IsLocalAppLanguage"));
    EXPECT_EQ(s->getInt("MyMultiLanguageID"), 54);
    EXPECT_FLOAT_EQ(s->getFloat("Scale_Ratio"), 0.91f);
    EXPECT_EQ(s->getString("1000"), "boy-1 body - ani.atlas");
    EXPECT_EQ(s->getString("odd"), "<&\"quotes\" and 'ticks'>");
    // Absent keys give the caller's default.
    EXPECT_FALSE(s->getBool("SpineDataFlag_x"));
    EXPECT_EQ(s->getInt("SpineResetData", 7), 7);
    EXPECT_EQ(s->getString("1001", "none"), "none");
    EXPECT_TRUE(logs_.empty());
}

TEST_F(SettingsFile, WritesReachTheFileOnlyOnFlush) {
    auto s = eng::makeFileSettings(path_);
    s->setInt("SpineIndex", 3);
    // Opened beside the live store, this one sees only the disk; nothing has been flushed, so it
    // gives the default 0.
    EXPECT_EQ(eng::makeFileSettings(path_)->getInt("SpineIndex"), 0);
    s->flush();
    EXPECT_EQ(eng::makeFileSettings(path_)->getInt("SpineIndex"), 3);
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
}

TEST_F(SettingsFile, ALeftoverTemporaryFileDoesNotDisturbTheStore) {
    {
        auto s = eng::makeFileSettings(path_);
        s->setInt("SpineIndex", 5);
        s->flush();
    }
    // A write that was cut off before its rename.
    std::ofstream(path_ + ".tmp-Ab12Cd") << "<settings><entry key=\"SpineIndex\" ty";
    auto s = eng::makeFileSettings(path_);
    EXPECT_EQ(s->getInt("SpineIndex"), 5);
    s->setInt("SpineIndex", 6);
    s->flush();
    EXPECT_EQ(eng::makeFileSettings(path_)->getInt("SpineIndex"), 6);
    // The stray file had a suffix of its own, so its removal is a clean-up and not just the result
    // of reusing its name.
    EXPECT_FALSE(fs::exists(path_ + ".tmp-Ab12Cd"));
}

TEST_F(SettingsFile, ADamagedFileReadsAsDefaultsIsKeptAsideAndLoggedOnce) {
    const char* damaged[] = {
        "<settings><entry key=\"a\" type=\"int\">1</entry>",  // torn
        "\x01\x02 not xml at all",
        "<other><entry key=\"a\" type=\"int\">1</entry></other>",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        logs_.clear();
        // Frees the plain .corrupt name, since a further damaged copy would get a numbered one.
        fs::remove(path_ + ".corrupt");
        writeRaw(text);
        auto s = eng::makeFileSettings(path_);
        // The torn text holds a complete entry for "a", yet its value is not salvaged: a file that
        // does not parse as a whole gives defaults only.
        EXPECT_EQ(s->getInt("a", -1), -1);
        EXPECT_TRUE(fs::exists(path_ + ".corrupt"));
        // The damaged file is moved, not copied, so its old name is free for the next flush.
        EXPECT_FALSE(fs::exists(path_));
        EXPECT_EQ(logsMentioning("settings"), 1);
        // The store works on: the next flush writes a sound file.
        s->setInt("a", 2);
        s->flush();
        // Closes the store before the reopen, as one opened beside it would log a line about
        // another copy.
        s.reset();
        EXPECT_EQ(eng::makeFileSettings(path_)->getInt("a"), 2);
        EXPECT_EQ(logsMentioning("settings"), 1);
    }
}

TEST_F(SettingsFile, AFailedWriteKeepsTheValuesAndLogsOnce) {
    std::string inner = dir_ + "/gone";
    fs::create_directory(inner);
    auto s = eng::makeFileSettings(inner + "/settings.xml");
    // fs::remove takes only an empty folder, so this step also relies on the open store having
    // left no file in it.
    fs::remove(inner);
    s->setBool("Ad_Gravity_Bottom", true);
    s->flush();
    s->setInt("SpineIndex", 2);
    s->flush();
    EXPECT_TRUE(s->getBool("Ad_Gravity_Bottom"));
    EXPECT_EQ(s->getInt("SpineIndex"), 2);
    // Two flushes failed but one line is logged, so a lasting fault does not fill the log.
    EXPECT_EQ(logsMentioning("could not write"), 1);
}

// One entry the store does not understand costs that entry alone; the
// child's language stays.
TEST_F(SettingsFile, AnEntryThatIsNotUnderstoodIsDroppedAlone) {
    const char* odd[] = {
        "<entry key=\"b\" type=\"double\">2</entry>",
        "<entry key=\"b\" type=\"colour\">2</entry>",
        "<thing key=\"b\" type=\"int\">2</thing>",
        "<entry key=\"\" type=\"int\">2</entry>",
        "<entry type=\"int\">2</entry>",
        "stray text",
    };
    for (const char* entry : odd) {
        SCOPED_TRACE(entry);
        logs_.clear();
        writeRaw(std::string("<settings><entry key=\"MyMultiLanguageID\" type=\"int\">54</entry>") + entry +
                 "<entry key=\"IsLocalAppLanguage\" type=\"bool\">true</entry></settings>");
        auto s = eng::makeFileSettings(path_);
        EXPECT_EQ(s->getInt("MyMultiLanguageID"), 54);
        EXPECT_TRUE(s->getBool("IsLocalAppLanguage"));
        EXPECT_EQ(s->getInt("b", -1), -1);
        // Entries are counted from 1 in file order, and the odd one stands between two good ones.
        // Stray text counts as an entry too.
        EXPECT_EQ(logsMentioning("entry 2 dropped"), 1);
        EXPECT_EQ(logs_.size(), 1u);
        EXPECT_FALSE(fs::exists(path_ + ".corrupt"));
    }
}

// Anything but a regular file of sensible size is kept aside without being
// opened for long: a FIFO would block the launch for ever, a folder, a link
// to nothing or a socket would stop every later save.
TEST_F(SettingsFile, OnlyARegularFileOfBoundedSizeIsRead) {
    struct Case {
        const char* what;
        // The makers are lambdas without captures, so they convert to plain function pointers. An
        // ASSERT in one leaves only that maker, not the test.
        void (*make)(const std::string& path);
        const char* logged;
    };
    const Case cases[] = {
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "is not a regular file"},
        {"folder", [](const std::string& p) { fs::create_directory(p); }, "is not a regular file"},
        {"link to nothing", [](const std::string& p) { fs::create_symlink("gone.xml", p); },
         "is not a regular file"},
        {"socket",
         [](const std::string& p) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             // sun_path is a fixed array and the copy below includes the terminating zero, so the
             // path must be shorter than the array.
             ASSERT_LT(p.size(), sizeof a.sun_path);
             std::memcpy(a.sun_path, p.c_str(), p.size() + 1);
             // bind creates the socket's entry in the file system, and closing the descriptor does
             // not remove it.
             ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
             ::close(fd);
         },
         "is not a regular file"},
        {"huge", [](const std::string& p) { fs::resize_file((std::ofstream(p), p), 3u << 20); },
         "larger than any settings file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logs_.clear();
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        fs::create_directory(path_ + ".corrupt");  // an earlier damage, of the same kind
        c.make(path_);
        auto s = eng::makeFileSettings(path_);
        EXPECT_EQ(logsMentioning(c.logged), 1);
        EXPECT_TRUE(fs::exists(path_ + ".corrupt"));
        // Looks at the entry itself: for the link to nothing, a plain exists would follow the link
        // and report false. The number 2 is used because .corrupt is already taken.
        EXPECT_TRUE(fs::exists(fs::symlink_status(path_ + ".corrupt.2")));
        s->setInt("a", 2);
        s->flush();
        EXPECT_EQ(eng::makeFileSettings(path_)->getInt("a"), 2);
    }
}

TEST_F(SettingsFile, EarlierDamagedCopiesAreKept) {
    for (int i = 1; i <= 3; ++i) {
        writeRaw("damaged " + std::to_string(i));
        // The temporary store is gone by the end of the statement, so each round opens the folder
        // alone and can move its file aside.
        eng::makeFileSettings(path_);
    }
    std::string first, third;
    std::getline(std::ifstream(path_ + ".corrupt"), first);
    std::getline(std::ifstream(path_ + ".corrupt.3"), third);
    // The oldest copy keeps the plain name and later ones count up from .corrupt.2, so new damage
    // does not overwrite earlier evidence.
    EXPECT_EQ(first, "damaged 1");
    EXPECT_TRUE(fs::exists(path_ + ".corrupt.2"));
    EXPECT_EQ(third, "damaged 3");
}

TEST_F(SettingsFile, AnUnreadableFileIsReportedAsSuchAndLeftInPlace) {
    fs::create_symlink("settings.xml", path_);  // a link to itself: opening it fails
    auto s = eng::makeFileSettings(path_);
    EXPECT_EQ(logsMentioning("cannot read"), 1);
    EXPECT_EQ(logsMentioning("not found"), 0);
    EXPECT_TRUE(fs::is_symlink(path_));
    // Uses symlink_status because a moved link would still not resolve, and following it would
    // hide that it is there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path_ + ".corrupt")));
}

// Two copies of the game on one folder: the second reads but never writes,
// so neither can tear or undo the other's file.
TEST_F(SettingsFile, ASecondStoreOnTheSameFolderNeverWrites) {
    auto first = eng::makeFileSettings(path_);
    first->setInt("SpineIndex", 1);
    first->flush();
    auto second = eng::makeFileSettings(path_);
    EXPECT_EQ(logsMentioning("another copy of the game"), 1);
    EXPECT_TRUE(first->keepsChanges());
    EXPECT_FALSE(second->keepsChanges()) << "the program tells the player in its window";
    eng::installSettings(eng::makeFileSettings(path_));  // one more, as the program asks it
    EXPECT_FALSE(eng::settings().keepsChanges());
    // Installing null ends the read-only store's turn as the global one; what settings() returns
    // then reports that it keeps changes.
    eng::installSettings(nullptr);
    EXPECT_TRUE(eng::settings().keepsChanges());
    EXPECT_EQ(second->getInt("SpineIndex"), 1);
    second->setInt("SpineIndex", 2);
    // This flush must leave the file alone, though the value 2 stays readable from the second
    // store's memory.
    second->flush();
    EXPECT_EQ(second->getInt("SpineIndex"), 2);
    first->setInt("MyMultiLanguageID", 7);
    first->flush();
    // Both stores are closed so that the values below come from the file: 1 and 7 from the first
    // store, with no trace of the second's 2.
    first.reset();
    second.reset();
    auto reopened = eng::makeFileSettings(path_);
    EXPECT_EQ(reopened->getInt("SpineIndex"), 1);
    EXPECT_EQ(reopened->getInt("MyMultiLanguageID"), 7);
    // No temporary file is left behind by either.
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A writer killed at arbitrary moments never leaves a torn file: every
// reopen sees one of the values it flushed, whole.
TEST_F(SettingsFile, KillingTheWriterNeverLeavesATornFile) {
    const std::string big(2000, 'x');
    // The wait before the kill grows by 1.5 ms a round, from 2 ms in round 0 to 18.5 ms in round
    // 11, so the signal lands at different points of the write.
    for (int round = 0; round < 12; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child does not leave its loop, so it cannot run on into the test's checks or
        // clean-up; the kill ends it. The parent waits for its end before opening the folder.
        if (pid == 0) {
            auto s = eng::makeFileSettings(path_);
            for (int i = 0;; ++i) {
                s->setInt("counter", i);
                s->setString("payload", big + std::to_string(i));
                s->flush();
            }
        }
        ::usleep(useconds_t(2000 + round * 1500));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        logs_.clear();
        auto s = eng::makeFileSettings(path_);
        EXPECT_EQ(logsMentioning("unreadable"), 0) << "round " << round;
        // A kill can come before the first flush has finished, and then there is no file to check.
        if (fs::exists(path_)) {
            int counter = s->getInt("counter", -1);
            EXPECT_GE(counter, 0);
            // Both values went out in the same flush, so they must agree: a counter of 41 needs a
            // payload of 2000 x's followed by 41. A mix of two writes would fail here.
            EXPECT_EQ(s->getString("payload"), big + std::to_string(counter));
        }
    }
}

}  // namespace
