// The home screen as a player meets it: the intro that takes no taps, the
// sound and voice switches with their cooldown, the title and the couple,
// the language popup and the back key.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/globals.h"
#include "engine/audio.h"
#include "menu_helpers.h"
#include "menus/LanguageSelection.h"
#include "menus/LevelScreen.h"
#include "menus/MainScreen.h"
#include "skeleton/skeleton.h"
#include "toolkit/helpers.h"

using menus_test::screenCentre;

namespace {

class MainScreenTest : public SceneTest<MainScreen> {
protected:
    MainScreen*& screen = scene;
};

TEST_F(MainScreenTest, OpeningPlaysTheNameAndTheMusicAfterOneSecond) {
    h.step(0.9);
    EXPECT_FALSE(h.soundStarted("lovrelle.mp3"));
    h.step(0.2);
    EXPECT_TRUE(h.soundStarted("lovrelle.mp3"));
    ASSERT_FALSE(h.musicStarted().empty());
    EXPECT_EQ(h.musicStarted().back(), "main screen.mp3");
    EXPECT_TRUE(h.hostCalled("mainScreenTrue"));
    EXPECT_TRUE(h.hostCalled("showMore"));
    EXPECT_TRUE(isMainScreen);
}

TEST_F(MainScreenTest, TapsInTheFirstTwoSecondsDoNothing) {
    // Before the intro parts, the buttons and the couple are already where a
    // finger would find them; none of them may answer yet.
    h.step(0.5);
    const eng::Vec2 sound = screenCentre(screen->soundButton());
    const eng::Vec2 couple = screenCentre(screen->couple());
    h.tap(sound);
    h.tap(couple);
    h.step(1.3);  // just short of 2.0 s
    h.tap(couple);
    EXPECT_EQ(music, 1);
    EXPECT_EQ(h.musicVolume(), 1.0f);
    EXPECT_FALSE(h.soundStarted("Tap.mp3") || h.soundStarted("Tap2.mp3"));

    h.step(0.2);  // past 2.0 s
    h.tap(couple);
    EXPECT_TRUE(h.soundStarted("Tap.mp3") || h.soundStarted("Tap2.mp3"));
}

TEST_F(MainScreenTest, SoundToggleWaitsOutItsCooldown) {
    h.step(2.7);  // buttons settled
    tapOn(screen->soundButton());
    ASSERT_EQ(music, 0);
    h.step(0.5);
    tapOn(screen->soundButton());  // within 1.0 s: ignored
    EXPECT_EQ(music, 0);
    h.step(0.6);
    tapOn(screen->soundButton());
    EXPECT_EQ(music, 1);
    EXPECT_EQ(h.musicVolume(), 1.0f);
    EXPECT_TRUE(h.shown("Setting_Sound_On.png"));
}

TEST_F(MainScreenTest, VoiceToggleDrivesTheEffectsVolumeOnly) {
    h.step(2.7);
    tapOn(screen->voiceButton());
    EXPECT_EQ(effects, 0);
    EXPECT_EQ(h.effectsVolume(), 0.0f);
    EXPECT_EQ(h.musicVolume(), 1.0f);
    EXPECT_TRUE(h.shown("Setting_Vocal_off.png"));
    h.step(1.1);
    tapOn(screen->voiceButton());
    EXPECT_EQ(effects, 1);
    EXPECT_EQ(h.effectsVolume(), 1.0f);
}

TEST_F(MainScreenTest, SwitchesStayOffAcrossTheLevelScreen) {
    h.step(2.7);
    tapOn(screen->soundButton());
    h.step(1.1);
    tapOn(screen->voiceButton());
    h.step(1.1);
    tapOn(screen->playButton());
    ASSERT_TRUE(stepUntilScene("LevelScreen"));
    auto* level = h.layerAs<LevelScreen>();
    tapOn(level->homeButton());
    ASSERT_TRUE(stepUntilScene("MainScreen"));
    h.step(1.5);  // the music has been started again

    EXPECT_EQ(music, 0);
    EXPECT_EQ(effects, 0);
    EXPECT_EQ(h.musicVolume(), 0.0f);
    EXPECT_EQ(h.effectsVolume(), 0.0f);
    for (const char* image : {"Setting_Sound_Off.png", "Setting_Vocal_off.png"})
        EXPECT_TRUE(h.shown(image)) << image;
    for (const char* image : {"Setting_Sound_On.png", "Setting_Vocal_on.png"})
        EXPECT_FALSE(h.shown(image)) << image;
}

TEST_F(MainScreenTest, TitleTapBlocksEveryButtonFor334Seconds) {
    h.step(3.0);  // the English title has slid down into view
    h.clearRecords();
    const auto title = h.findShown("MainScreen_title-bg.png");
    ASSERT_FALSE(title.empty());
    tapOn(title.front());
    EXPECT_TRUE(h.soundStarted("lovrelle.mp3"));

    h.step(3.0);
    tapOn(screen->soundButton());
    EXPECT_EQ(music, 1);
    h.step(0.4);
    tapOn(screen->soundButton());
    EXPECT_EQ(music, 0);
}

TEST_F(MainScreenTest, TitleKeepsPulsingWholeWhenALanguagePickIsCancelled) {
    // A language picked and the popup closed by the back key before the
    // screen is rebuilt: the title on screen is still the English one.
    h.step(3.0);
    eng::Node* title = screen->titleNode();
    tapOn(screen->languageButton());
    const auto french = h.findShown("Language_1.png");
    ASSERT_FALSE(french.empty());
    tapOn(french.front());
    h.back();
    ASSERT_EQ(h.runningSceneName(), "MainScreen");
    ASSERT_EQ(screen->childByTag(MainScreen::kLanguagePopupTag), nullptr);

    h.step(1.1);
    tapOn(h.findShown("MainScreen_title-bg.png").front());
    h.step(0.5);
    EXPECT_GT(title->scaleX(), 1.05f * POSX);
    EXPECT_TRUE(h.soundStarted("lovrelle.mp3"));
}

TEST_F(MainScreenTest, PlayLeadsToTheLevelScreen) {
    h.step(2.7);
    tapOn(screen->playButton());
    EXPECT_TRUE(h.hostCalled("hideMore"));
    EXPECT_TRUE(stepUntilScene("LevelScreen"));
}

// A finger held when the game goes to the background is cancelled: after
// coming back, the next tap acts.
TEST_F(MainScreenTest, AFingerHeldIntoTheBackgroundDoesNotSwallowLaterTaps) {
    h.step(2.7);
    h.down(20, 20);  // on nothing that acts
    h.enterBackground();
    h.step(1);
    h.enterForeground();
    h.step(0.5);
    tapOn(screen->playButton());
    EXPECT_TRUE(stepUntilScene("LevelScreen"));
}

// The couple's skeleton in the user's folder with an event an age into its
// animations: the file is refused and the pack's copy used, so the couple's
// tap does not start a cooldown that never ends.
TEST(MainScreenDamagedCouple, AnEventAnAgeAwayDoesNotStopTheScreen) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "couple-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    {
        std::ifstream in(std::string(ENGINE_DEFAULT_CONTENT_DIR) + "/Boy_Girl.json");
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(in);
        for (auto& [name, anim] : j["animations"].items())
            anim["events"] = {{{"time", 1e30}, {"name", "hop"}}};
        std::ofstream(tmpl + "/Boy_Girl.json") << j.dump();
    }
    GameHarness::Options o;
    o.contentDirs = {tmpl};
    {
        GameHarness h(o);
        MainScreen* screen = scene_test::enter<MainScreen>(h);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(h.logCount("Boy_Girl.json does not load"), 1);
        h.step(2.7);
        h.tap(screenCentre(screen->couple()));
        h.step(2);  // the pack's taps last at most 1.4 s
        h.tap(screenCentre(screen->playButton()));
        EXPECT_TRUE(scene_test::stepUntilScene(h, "LevelScreen"));
    }
    std::filesystem::remove_all(tmpl);
}

TEST_F(MainScreenTest, CoupleReactsWithOneOfItsTwoTaps) {
    h.step(2.7);
    h.clearRecords();
    tapOn(screen->couple());
    const bool first = h.soundStarted("Tap.mp3");
    const bool second = h.soundStarted("Tap2.mp3");
    EXPECT_NE(first, second);
    const skel::TrackEntry* e = screen->couple()->current(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->animationName(), first ? "Tap" : "Tap2");
    // The other buttons wait while the reaction plays, and answer after it.
    const float reaction = GetAnimationDuration(screen->couple(), first ? "Tap" : "Tap2");
    ASSERT_GT(reaction, 0.2f);
    h.step(reaction - 0.1);
    tapOn(screen->soundButton());
    EXPECT_EQ(music, 1);
    h.step(0.2);
    tapOn(screen->soundButton());
    EXPECT_EQ(music, 0);
}

TEST_F(MainScreenTest, BackKeyClosesThePopupFirstThenAsksTheHost) {
    h.step(2.7);
    tapOn(screen->languageButton());
    ASSERT_NE(screen->childByTag(MainScreen::kLanguagePopupTag), nullptr);
    h.back();
    EXPECT_EQ(screen->childByTag(MainScreen::kLanguagePopupTag), nullptr);
    EXPECT_FALSE(h.hostCalled("getInstance"));
    h.back();
    EXPECT_TRUE(h.hostCalled("getInstance"));
    EXPECT_EQ(h.runningSceneName(), "MainScreen");
}

TEST_F(MainScreenTest, PopupBackdropKeepsTheScreenStill) {
    h.step(2.7);
    tapOn(screen->languageButton());
    h.step(1.1);
    tapOn(screen->soundButton());
    EXPECT_EQ(music, 1);
}

TEST_F(MainScreenTest, OtherKeysNeverAct) {
    h.step(2.7);
    tapOn(screen->languageButton());
    h.key(35);
    EXPECT_NE(screen->childByTag(MainScreen::kLanguagePopupTag), nullptr);
}

TEST_F(MainScreenTest, ButtonsFlyBackToTheirColumn) {
    h.step(4.0);  // the last button lands at about 3.0 s
    const float x = 959 * POSX + harnessWideLayout().edgeShift;
    const struct {
        eng::Sprite* button;
        float y;
    } column[] = {{screen->languageButton(), 489},
                  {screen->soundButton(), 374},
                  {screen->voiceButton(), 259},
                  {screen->shareButton(), 144}};
    for (const auto& c : column) {
        ASSERT_NE(c.button, nullptr);
        SCOPED_TRACE(c.y);
        EXPECT_NEAR(c.button->position().x, x, 0.5f);
        EXPECT_NEAR(c.button->position().y, c.y * POSY, 0.5f);
    }
    // The play button has grown from nothing to its full size.
    EXPECT_NEAR(screen->playButton()->scaleX(), (POSX + POSY) / 2, 0.01f);
}

TEST(MainScreenTitle, TitleComesToRestAboveTheCouple) {
    struct Case {
        int language;
        eng::Vec2 rest;  // where the title node ends, in the scene layer's space
    };
    const Case cases[] = {{13, {0, 0}}, {19, {519, 679}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        GameHarness h;
        h.launch();
        LanguageID = c.language;
        eng::Director::get().replaceScene(MainScreen::createScene());
        h.frames(1);
        auto* screen = h.layerAs<MainScreen>();
        ASSERT_NE(screen, nullptr);
        h.step(3.2);  // the slide ends by 3.0 s; the sway only skews
        const eng::Vec2 at = screen->titleNode()->position();
        EXPECT_NEAR(at.x, c.rest.x * POSX, 0.5f);
        EXPECT_NEAR(at.y, c.rest.y * POSY, 0.5f);
    }
}

TEST(MainScreenTitle, OtherLanguagesShowTheirPictureAboveTheIntro) {
    struct Case {
        int language;
        const char* image;
    };
    const Case cases[] = {
        {19, "French.png"}, {54, "Chinese-Simplyfied.png"}, {29, "korean.png"}, {38, "Title.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        GameHarness h;
        h.launch();
        LanguageID = c.language;
        eng::Director::get().replaceScene(MainScreen::createScene());
        h.frames(2);
        EXPECT_TRUE(h.shown(c.image));
        EXPECT_FALSE(h.shown("MainScreen_dorvane.png"));
        // Drawn above the intro halves, which still cover the garden.
        auto* screen = h.layerAs<MainScreen>();
        ASSERT_NE(screen, nullptr);
        EXPECT_GT(screen->titleNode()->localZOrder(), 0);
    }
}

}  // namespace
