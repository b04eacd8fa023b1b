// Launch, language choice, lifecycle and the host callbacks, driven through
// the real GameApplication.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "engine_ext/device_language.h"
#include "base/globals.h"
#include "base/localisation.h"
#include "base/notice.h"
#include "engine/label.h"
#include "support/harness.h"

namespace {

// The device language goes in through the options because the harness takes them at construction,
// before launch() reads the language. The other options keep their defaults.
GameHarness::Options withLanguage(const std::string& code) {
    GameHarness::Options o;
    o.deviceLanguage = code;
    return o;
}

// --- launch sequence ---------------------------------------------------------

TEST(Launch, FirstLaunchSeedsTheSettingsAndShowsTheSplash) {
    GameHarness h;
    h.launch();
    EXPECT_EQ(h.getInt("SpineIndex"), 1);
    EXPECT_EQ(h.getInt("SpineResetData"), 1000);
    // Passing true as the fallback makes a missing key fail this check, so the flag has to have
    // been written as false. The plain reads of false and 0 below do not make that distinction.
    EXPECT_FALSE(h.getBool("IsAppOpenFirsTime_Spine", true));
    EXPECT_FLOAT_EQ(h.getFloat("Scale_Ratio"), 1.0f);
    EXPECT_FLOAT_EQ(h.getFloat("AdScaleRatio"), 1.0f);
    EXPECT_TRUE(h.getBool("Ad_Gravity_Bottom"));
    EXPECT_FALSE(h.getBool("IsLocalAppLanguage"));
    EXPECT_EQ(h.getInt("MyMultiLanguageID"), 0);
    // No cache flag is touched when no previous run recorded any.
    for (const auto& [key, value] : h.settingWrites())
        EXPECT_EQ(key.rfind("SpineDataFlag_", 0), std::string::npos);

    EXPECT_TRUE(isIphone5);
    // This is the sideways shift, in layer units, that the edge button of the scene frame tests
    // takes at 16:9, where it moves from x = 60 to 60 - 132.
    EXPECT_EQ(I5_Width, 132);
    // An assertion that stops the test is used for pointers here, while plain values use EXPECT so
    // that one run reports all the mismatches.
    ASSERT_NE(towerPositions, nullptr);
    EXPECT_TRUE(h.logged("x = 1024.000000"));
    EXPECT_TRUE(h.logged("y = 768.000000"));
    EXPECT_EQ(eng::Director::get().designSize(), eng::Size(1024, 768));

    EXPECT_EQ(h.runningSceneName(), "SplashScreen");
    EXPECT_TRUE(h.hostCalled("hideMore"));
    EXPECT_FALSE(h.hostCalled("sendScreen"));
    // The settings live in a file of the writable folder.
    EXPECT_TRUE(std::filesystem::exists(h.writableDir() + "/settings.xml"));
}

TEST(Launch, LaunchStepsRunInOrder) {
    GameHarness h;
    h.launch();
    // Language reported before the cache reset, banner room after it.
    std::vector<std::string> order;
    // Events arrive in the order they were recorded, and each matching one adds a tag. Comparing
    // the whole list therefore checks that each step happens exactly once as well as its place: a
    // second write of SpineResetData would give two "cache" tags and fail.
    for (const auto& e : h.events()) {
        std::string key = GameHarness::field(e, "key");
        if (e.ev == "host" && GameHarness::field(e, "call") == "call_multilang") order.push_back("language");
        if (e.ev == "setting" && key == "SpineResetData") order.push_back("cache");
        if (e.ev == "setting" && key == "Ad_Gravity_Bottom") order.push_back("banner");
        if (e.ev == "run") order.push_back("run");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"language", "cache", "banner", "run"}));
}

TEST(Launch, SplashHandsOverAfterTwoSecondsWhateverThePlayerDoes) {
    GameHarness h;
    h.launch();
    h.tap(512, 384);
    h.back();
    // The tap and the back key come first, so a splash that could be skipped would already have
    // changed scene by 1.9 s. The next 0.2 s takes the clock to 2.1 s, just past the handover.
    h.step(1.9);
    EXPECT_EQ(h.runningSceneName(), "SplashScreen");
    EXPECT_TRUE(h.shown("splash.png"));
    h.step(0.2);
    EXPECT_EQ(h.runningSceneName(), "MainScreen");
}

// The pictures most scenes show are read once at launch and stay when the
// splash's own picture goes with it.
TEST(Launch, SharedPicturesAreLoadedOnceAndKeptAcrossSceneChanges) {
    GameHarness h;
    h.launch();
    eng::TextureCache& cache = eng::TextureCache::get();
    const char* shared[] = {"TransitionRoundFade.png", "Setting_Next.png", "Setting_Level.png",
                            "Common_Indication_Hand.png", "particle_heart.png"};
    // The addresses are noted while the splash is still up. Getting the same pointer after the
    // handover shows the cache kept the entry instead of building a new texture.
    std::vector<eng::Texture*> first;
    for (const char* name : shared) first.push_back(cache.load(name));
    h.step(2.1);
    ASSERT_EQ(h.runningSceneName(), "MainScreen");
    EXPECT_EQ(cache.outstanding(), 0);
    // Loading a picture that is already cached leaves the count alone, so a rise of exactly one on
    // loading splash.png shows that it had been dropped.
    const size_t before = cache.count();
    EXPECT_NE(cache.load("splash.png"), nullptr);
    EXPECT_EQ(cache.count(), before + 1) << "the splash's picture went with the splash";
    for (size_t i = 0; i < std::size(shared); ++i) {
        SCOPED_TRACE(shared[i]);
        EXPECT_EQ(cache.load(shared[i]), first[i]) << "kept, not read again";
        // An equal pointer alone would not show that the image data survived, so the pixels are
        // checked too.
        EXPECT_FALSE(first[i]->pixels().empty());
    }
}

TEST(Launch, RelaunchClearsTheFlagsRecordedByThePreviousRun) {
    GameHarness h;
    h.launch();
    eng::SettingsStore& s = eng::settings();
    s.setString("1000", "girl1.atlas");
    s.setString("1001", "Boy_Girl.atlas");
    // The counter marks the end of the range to clear, and that end is included. Starting from key
    // 1000, the relaunch visits 1000 (girl1.atlas), 1001 (Boy_Girl.atlas) and 1002, which has no
    // name stored. Each name is appended to "SpineDataFlag_" to form the flag that is cleared.
    s.setInt("SpineResetData", 1002);
    s.setBool("SpineDataFlag_girl1.atlas", true);
    s.setBool("SpineDataFlag_Boy_Girl.atlas", true);
    s.setBool("SpineDataFlag_", true);
    s.setBool("SpineDataFlag_phase-1 -ani.atlas", true);  // not listed: left alone
    // The relaunch reads the settings back from the file, so changes have to be flushed before it.
    s.flush();

    h.relaunch();
    EXPECT_FALSE(h.getBool("SpineDataFlag_girl1.atlas", true));
    EXPECT_FALSE(h.getBool("SpineDataFlag_Boy_Girl.atlas", true));
    // Key 1002 was never written: its empty name forms the flag "SpineDataFlag_".
    EXPECT_FALSE(h.getBool("SpineDataFlag_", true));
    EXPECT_TRUE(h.getBool("SpineDataFlag_phase-1 -ani.atlas"));
    // After clearing, both counters are back at their first-launch values, so the next run records
    // its names from key 1000 again.
    EXPECT_EQ(h.getInt("SpineIndex"), 1);
    EXPECT_EQ(h.getInt("SpineResetData"), 1000);
}

TEST(Launch, ADamagedCounterDoesNotStallTheLaunch) {
    GameHarness h;
    h.launch();
    // This is the largest 32-bit int. Walking every key from 1000 up to it would take over two
    // billion steps, and an int index could not step past it. The launch has to finish promptly
    // and put the counter back to 1000.
    eng::settings().setInt("SpineResetData", 2147483647);
    eng::settings().flush();
    h.relaunch();
    EXPECT_EQ(h.getInt("SpineResetData"), 1000);
    EXPECT_EQ(h.runningSceneName(), "SplashScreen");
}

TEST(Launch, ABannerOfAnEarlierRunIsForgotten) {
    GameHarness h;
    h.launch();
    h.scaleMyView("80");
    // The host's number has one added and is then divided by 100, so "80" gives 81 / 100 = 0.81.
    // The 0.6 s lets the scaling of the scene finish before the relaunch.
    h.step(0.6);
    ASSERT_FLOAT_EQ(h.getFloat("Scale_Ratio"), 0.81f);
    h.relaunch();
    EXPECT_FLOAT_EQ(h.getFloat("Scale_Ratio"), 1.0f);
}

// --- language -----------------------------------------------------------------

struct LanguageCase {
    const char* device;
    // When false, storedId is ignored and the test launches just once.
    bool stored;
    int storedId;
    // The id expected both in LanguageID and in the call to the host.
    int expected;
};

// Readable case names in test listings.
void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << "device " << c.device;
    // The stored id is printed just for the rows that use it, so a 0 in the other rows is not
    // mistaken for a choice.
    if (c.stored) *os << ", stored " << c.storedId;
}

class LaunchLanguage : public ::testing::TestWithParam<LanguageCase> {};

// A row with a stored choice launches twice: the first launch creates the settings, the test then
// writes the choice, and the relaunch picks it up. A row without one launches once and depends on
// the device code alone.
TEST_P(LaunchLanguage, PicksTheStoredOrNarrowedDeviceLanguageAndTellsTheHost) {
    const LanguageCase& c = GetParam();
    GameHarness h(withLanguage(c.device));
    if (c.stored) {
        h.launch();
        // The flag says whether the id counts as a choice. The id cannot say so by itself, because
        // 0 is both its first-launch value and the valid index of "ad".
        eng::settings().setBool("IsLocalAppLanguage", true);
        eng::settings().setInt("MyMultiLanguageID", c.storedId);
        eng::settings().flush();
        h.relaunch();  // the choice is read back from the file
    } else {
        h.launch();
    }
    EXPECT_EQ(LanguageID, c.expected);
    // The host receives the id as decimal text, and it has to be the same id the game itself uses.
    EXPECT_TRUE(h.hostCalled("call_multilang", std::to_string(c.expected)));
}

// Device ids outside the supported set fall back to 13, while a stored id skips that step. Id 25
// shows both: the device code "it" maps to 25 and ends as 13, but a stored 25 stays 25.
INSTANTIATE_TEST_SUITE_P(Table, LaunchLanguage,
                         ::testing::Values(LanguageCase{"it", false, 0, 13},  // id 25, unsupported
                                           LanguageCase{"pt", false, 0, 13},  // id 38
                                           LanguageCase{"hr", false, 0, 13}, LanguageCase{"lv", false, 0, 13},
                                           LanguageCase{"th", false, 0, 13},
                                           LanguageCase{"xx", false, 0, 13},  // not in the table
                                           LanguageCase{"EN", false, 0, 13},  // exact match only
                                           LanguageCase{"de", false, 0, 10}, LanguageCase{"zh", false, 0, 54},
                                           LanguageCase{"ar", false, 0, 2},
                                           LanguageCase{"en", true, 54, 54},  // stored choice wins
                                           LanguageCase{"de", true, 19, 19},
                                           LanguageCase{"fr", true, 25, 25}));  // used unchanged

TEST(LanguageTable, CodesMapToTheirIndex) {
    // The last three rows show that a code has to match in full. Empty text, a prefix ("e") and a
    // longer word ("eng") all give the default 13.
    const std::pair<const char*, int> cases[] = {{"ad", 0},  {"ar", 2},  {"de", 10}, {"en", 13}, {"hr", 22},
                                                 {"it", 25}, {"lv", 31}, {"pt", 38}, {"th", 49}, {"zh", 54},
                                                 {"", 13},   {"e", 13},  {"eng", 13}};
    for (const auto& [code, id] : cases) EXPECT_EQ(languageIdForCode(code), id) << code;
    // Going from id to code and back has to return the same id, which also fails if two entries
    // share a code.
    for (int id = 0; id < kLanguageCount; ++id) EXPECT_EQ(languageIdForCode(languageCode(id)), id);
    // The last index is 54 ("zh"). An id just outside either end gives null, so callers have to
    // check the result before using it as text.
    EXPECT_EQ(languageCode(55), nullptr);
    EXPECT_EQ(languageCode(-1), nullptr);
}

TEST(LanguageTable, GermanDevicePicksFrenchThenRelaunchesInFrench) {
    GameHarness h(withLanguage("de"));
    h.launch();
    EXPECT_EQ(LanguageID, 10);
    // What the language popup stores.
    eng::settings().setBool("IsLocalAppLanguage", true);
    eng::settings().setInt("MyMultiLanguageID", 19);
    eng::settings().flush();
    // The device still reports "de" on this second launch, so 19 can come from nowhere but the
    // stored choice.
    h.relaunch();
    EXPECT_EQ(LanguageID, 19);
    EXPECT_TRUE(h.hostCalled("call_multilang", "19"));
}

// A dictionary fixture: "Choose Level" has one entry per language, "Short" three.
class Dictionary : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "dict-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer it is given, so it needs writable storage and
        // not a literal. Afterwards tmpl holds the real path of a new folder.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        // The stream closes when SetUp returns, so the file is complete before a test creates its
        // harness.
        std::ofstream out(dir_ + "/MultiLanguage.plist");
        out << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n<key>Choose Level</key><array>";
        // Each text carries its own index, so the string a lookup returns tells which entry was
        // read.
        for (int i = 0; i < kLanguageCount; ++i) out << "<string>Level " << i << "</string>";
        out << "</array>\n<key>Short</key><array><string>a</string><string>b</string><string>c</string>"
               "</array>\n<key>Mixed</key><array>";
        // This array is long enough for every language but holds integers, which separates the
        // check on the entry's type from the check on the array's length.
        for (int i = 0; i < kLanguageCount; ++i) out << "<integer>" << i << "</integer>";
        out << "</array>\n</dict></plist>\n";
    }
    // The harness is a local of the test body, so it is already gone when its content folder is
    // deleted here.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    GameHarness::Options options(const std::string& device) {
        GameHarness::Options o;
        o.deviceLanguage = device;
        // Adding the fixture's folder to the content folders is what makes the game find this
        // dictionary.
        o.contentDirs = {dir_};
        return o;
    }
    std::string dir_;
};

TEST_F(Dictionary, StoredChoiceSelectsTheEntryOnAnyDevice) {
    GameHarness h(options("fr"));
    h.launch();
    eng::settings().setBool("IsLocalAppLanguage", true);
    // Id 2 differs from the id of the "fr" device, so "Level 2" can come from the stored choice
    // alone.
    eng::settings().setInt("MyMultiLanguageID", 2);
    eng::settings().flush();
    h.relaunch();
    EXPECT_EQ(QuorMultiLanguageString("Choose Level"), "Level 2");
    EXPECT_EQ(LanguageID, 2);
}

TEST_F(Dictionary, WithoutAChoiceTheDeviceIdIsUsedUnnarrowed) {
    GameHarness h(options("it"));
    h.launch();
    // This check has to come before the lookup. The launch narrows 25 to 13, but the lookup works
    // from the device's own id 25 and writes that back to LanguageID as a side effect.
    EXPECT_EQ(LanguageID, 13);
    EXPECT_EQ(QuorMultiLanguageString("Choose Level"), "Level 25");
    EXPECT_EQ(LanguageID, 25);
}

TEST_F(Dictionary, MissingKeysShortArraysAndNonTextGiveTheKey) {
    GameHarness h(options("de"));
    h.launch();
    EXPECT_EQ(QuorMultiLanguageString("No Such Key"), "No Such Key");
    // A "de" device has id 10. "Short" ends at index 2, so there is no entry to read, while
    // "Mixed" has an entry 10 that is not text. Both fall back to the key, as does a key that is
    // absent.
    EXPECT_EQ(QuorMultiLanguageString("Short"), "Short");
    EXPECT_EQ(QuorMultiLanguageString("Mixed"), "Mixed");
}

// A damaged dictionary in the user's folder, read before the splash, neither
// stops the launch nor hides the pack's good copy.
TEST(DictionaryDamaged, TheNextFolderIsUsedWithOneLogLine) {
    const std::string noValue = "<plist> </plist>";
    // The 3000 opening tags are matched by 3000 closing tags below, so this text is well formed
    // and its depth is the one thing wrong with it. It exercises a parser that recurses once per
    // level.
    std::string nested = "<plist>";
    for (int i = 0; i < 3000; ++i) nested += "<array>";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"torn", "<plist><dict><key>x</key>"},
        {"nested 3000 deep", nested + "<string>x</string>" +
                                 [] {
                                     std::string c;
                                     for (int i = 0; i < 3000; ++i) c += "</array>";
                                     return c;
                                 }() +
                                 "</plist>"},
        {"no value", noValue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string tmpl = (std::filesystem::temp_directory_path() / "dict-bad-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the harness reads it.
        std::ofstream(tmpl + "/MultiLanguage.plist") << c.text;
        GameHarness::Options o;
        o.contentDirs = {tmpl};
        {
            // The inner scope destroys the harness before its content folder is removed, and gives
            // each case a launch of its own.
            GameHarness h(o);
            h.launch();
            // The pointer has to stop the test when null, because the next line dereferences it. A
            // filled table shows that the launch got past the damaged file.
            ASSERT_NE(towerPositions, nullptr);
            EXPECT_FALSE(towerPositions->empty());
            EXPECT_EQ(h.logCount("MultiLanguage.plist does not load"), 1);
            EXPECT_EQ(h.runningSceneName(), "SplashScreen");
        }
        std::filesystem::remove_all(tmpl);
    }
}

// --- lifecycle ----------------------------------------------------------------

TEST(Lifecycle, BackgroundMutesAndForegroundRestoresWhatTheSwitchesAllow) {
    // The switches are 0 or 1, and the last two fields are the volumes expected after returning to
    // the foreground.
    struct Case {
        int music, effects;
        float musicAfter, effectsAfter;
    };
    for (Case c :
         {Case{1, 1, 1.0f, 1.0f}, Case{0, 1, 0.0f, 1.0f}, Case{1, 0, 1.0f, 0.0f}, Case{0, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "music " << c.music << " effects " << c.effects);
        GameHarness h;
        h.launch();
        // The switches and the current volumes are set to agree, as they would in a running game.
        // The background then sets both volumes to 0, so what returns has to come from the
        // switches: music 0 with effects 1 gives volumes 0 and 1.
        music = c.music;
        effects = c.effects;
        eng::Audio::get().setMusicVolume(float(c.music));
        eng::Audio::get().setEffectsVolume(float(c.effects));
        h.enterBackground();
        EXPECT_TRUE(eng::Director::get().isPaused());
        EXPECT_FLOAT_EQ(h.musicVolume(), 0.0f);
        EXPECT_FLOAT_EQ(h.effectsVolume(), 0.0f);
        EXPECT_FALSE(h.events("pauseAll").empty());
        h.enterForeground();
        EXPECT_FALSE(eng::Director::get().isPaused());
        EXPECT_FALSE(h.events("resumeAll").empty());
        EXPECT_FLOAT_EQ(h.musicVolume(), c.musicAfter);
        EXPECT_FLOAT_EQ(h.effectsVolume(), c.effectsAfter);
    }
}

TEST(Lifecycle, NothingAdvancesWhileInTheBackground) {
    GameHarness h;
    h.launch();
    h.enterBackground();
    // Three seconds is longer than the splash's two-second wait, so the splash would have gone if
    // its timer ran in the background.
    h.step(3.0);
    EXPECT_EQ(h.runningSceneName(), "SplashScreen");
    h.enterForeground();
    h.step(2.1);
    EXPECT_EQ(h.runningSceneName(), "MainScreen");
}

// --- host callbacks -------------------------------------------------------------

TEST(BannerRoom, ScalesTheRunningSceneAndEveryLaterOne) {
    GameHarness h;
    h.launch();
    eng::Scene* splash = h.runningScene();
    h.scaleMyView("90");
    // ScalePixels is the host's number plus one, and the ratio is that over 100: 90 gives 91 and
    // 0.91.
    EXPECT_FLOAT_EQ(ScalePixels, 91.0f);
    EXPECT_TRUE(h.logged("90 View Scale"));
    EXPECT_TRUE(h.logged("Scale : 0.910000"));
    // With the banner at the bottom the scene is pinned by its top edge, so shrinking it frees
    // room at the foot of the screen.
    EXPECT_EQ(splash->anchorPoint(), eng::Vec2(0.5f, 1.0f));
    // The ratio is stored at once, before the scene has finished moving. A scene created in the
    // meantime can therefore read the final value.
    EXPECT_FLOAT_EQ(h.getFloat("Scale_Ratio"), 0.91f);
    // At 0.25 s the scale is still between 1 and 0.91, which shows a gradual change. By 0.55 s it
    // has arrived, and the width has not changed.
    h.step(0.25);
    EXPECT_GT(splash->scaleY(), 0.91f);
    EXPECT_LT(splash->scaleY(), 1.0f);
    h.step(0.3);
    EXPECT_FLOAT_EQ(splash->scaleY(), 0.91f);
    EXPECT_FLOAT_EQ(splash->scaleX(), 1.0f);

    // The splash hands over; the main screen takes the stored ratio.
    h.step(1.6);
    ASSERT_EQ(h.runningSceneName(), "MainScreen");
    EXPECT_FLOAT_EQ(h.runningScene()->scaleY(), 0.91f);
}

TEST(BannerRoom, TheSameRatioAgainChangesNothing) {
    GameHarness h;
    h.launch();
    // The launch writes Scale_Ratio itself, so its records are dropped before looking for a new
    // write.
    h.clearRecords();
    h.scaleMyView("99");  // r = 1.0: the scene already has it
    EXPECT_TRUE(h.logged("Scale : 1.000000"));
    for (const auto& [key, value] : h.settingWrites()) EXPECT_NE(key, "Scale_Ratio");
    // The request is logged, but no scaling action starts when the ratio is (99 + 1) / 100 = 1.
    EXPECT_EQ(h.runningScene()->numberOfRunningActions(), 0);
}

TEST(BannerRoom, WithTheBannerOnTopTheSceneHangsFromItsFoot) {
    GameHarness h;
    h.launch();
    eng::settings().setBool("Ad_Gravity_Bottom", false);
    // With the gravity flag off the pivot moves to the bottom edge, so the room opens at the top.
    // The flag is read when the call arrives, so it has to be set first.
    h.scaleMyView("50");
    EXPECT_EQ(h.runningScene()->anchorPoint(), eng::Vec2(0.5f, 0.0f));
}

TEST(BannerRoom, TextThatIsNotANumberFrom0To99IsIgnored) {
    // Just one or two plain digits are accepted. Several of these texts, such as " 5", "+7" and
    // "9.5", would give a number from the C conversion functions, which skip leading space, take a
    // sign and stop at the first character they cannot use.
    for (const char* bad : {"", "abc", "-5", "100", "250", "9.5", " 5", "5 ", "1e2", "+7", "0x10"}) {
        SCOPED_TRACE(bad);
        GameHarness h;
        h.launch();
        h.scaleMyView(bad);
        // Any scaling started by mistake gets time to show before the scale is checked.
        h.step(0.6);
        EXPECT_EQ(h.logCount("ScaleMyView: ignored"), 1);
        EXPECT_FALSE(h.logged("View Scale"));
        EXPECT_FLOAT_EQ(ScalePixels, 100.0f);
        EXPECT_FLOAT_EQ(h.runningScene()->scaleY(), 1.0f);
        EXPECT_FLOAT_EQ(h.getFloat("Scale_Ratio"), 1.0f);
    }
}

TEST(BannerRoom, TheSmallestRoomIsStillAccepted) {
    GameHarness h;
    h.launch();
    // Zero is the lowest number accepted. The added one makes it 1 / 100 = 0.01, so the scene's
    // height never collapses to nothing.
    h.scaleMyView("0");
    h.step(0.6);
    EXPECT_FLOAT_EQ(h.runningScene()->scaleY(), 0.01f);
    EXPECT_FLOAT_EQ(h.getFloat("Scale_Ratio"), 0.01f);
}

TEST(HostCallbacks, AdFlagsMessageBoxesAndLogLines) {
    GameHarness h;
    h.launch();
    h.adAvailable();
    EXPECT_TRUE(h.getBool("isAdColonyAdAvailable"));
    h.adVideoShown();
    // The fallback is true, so this passes when the flag was really written as false and not
    // merely missing.
    EXPECT_FALSE(h.getBool("isAdColonyAdAvailable", true));
    using Box = std::pair<std::string, std::string>;
    // The texts are compared letter by letter, spelling included, and the order of the boxes
    // counts as well.
    EXPECT_EQ(h.messageBoxes(), (std::vector<Box>{{"AdColony ad Available", "AdColony ad Available"},
                                                  {"AdColony Video Compelte", "AdColony Video Compelte"}}));
    h.shareDone();
    h.interstitialClosed();
    EXPECT_TRUE(h.logged("Sharing Done"));
    EXPECT_TRUE(h.logged("Admob Interstial Ad Closed From democlass"));
    // Still running normally: nothing blocked.
    h.step(2.1);
    EXPECT_EQ(h.runningSceneName(), "MainScreen");
}

}  // namespace

namespace {

TEST(Notice, ShowsOverTheSceneReplacesItselfAndFades) {
    GameHarness h;
    h.launch();
    eng::Scene* scene = h.runningScene();
    showInGameNotice("AdColony ad Available", "AdColony ad Available");
    auto* first = dynamic_cast<eng::Label*>(scene->childByName(kNoticeNodeName));
    ASSERT_NE(first, nullptr);
    // When the title and the body are equal the text appears once. When they differ they are
    // joined as "Title: Body".
    EXPECT_EQ(first->string(), "AdColony ad Available");
    showInGameNotice("Title", "Body");
    auto* second = dynamic_cast<eng::Label*>(scene->childByName(kNoticeNodeName));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->string(), "Title: Body");
    int notices = 0;
    // The comparison adds 1 for each matching child. A lookup by name returns a single node, so
    // counting is what shows that the second notice replaced the first and did not stack on it.
    for (const auto& c : scene->children()) notices += c->name() == kNoticeNodeName;
    EXPECT_EQ(notices, 1);
    h.step(1.9);  // before the splash hands over
    EXPECT_NE(scene->childByName(kNoticeNodeName), nullptr);
}

TEST(Notice, IsGoneAfterItsTime) {
    GameHarness h;
    h.launch();
    eng::Scene* scene = h.runningScene();
    // The splash would hand over after two seconds, before the notice has run its time. Its timers
    // may sit on the scene or on its children, so both are cleared.
    scene->unscheduleAllCallbacks();  // keep the splash up for this test
    for (const auto& c : scene->children()) c->unscheduleAllCallbacks();
    showInGameNotice("A", "A");
    h.step(3.1);
    // The same scene is still running, so the notice must have removed itself and not gone with
    // its scene.
    EXPECT_EQ(h.runningScene(), scene);
    EXPECT_EQ(scene->childByName(kNoticeNodeName), nullptr);
}

}  // namespace
