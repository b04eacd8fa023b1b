// The level screen and the language popup: the fresh start of the story
// level, the boards and their sparkles, home, back key and the language
// choice that rebuilds the main screen and survives a relaunch.
#include <gtest/gtest.h>

#include "dressup/Phase4.h"
#include "engine/label.h"
#include "engine/plist.h"
#include "engine/particles.h"
#include "menu_helpers.h"
#include "menus/LanguageSelection.h"
#include "menus/LevelScreen.h"
#include "menus/MainScreen.h"
#include "base/globals.h"
#include "toolkit/ParticleSetup.h"

using menus_test::childOfType;
using menus_test::enter;
using menus_test::screenCentre;
using menus_test::stepUntilScene;

namespace {

// ASSERT_NE returns from this helper alone: a null node fails the test, but the caller carries on
// with its next line.
void tapOn(GameHarness& h, const eng::Node* n) {
    ASSERT_NE(n, nullptr);
    h.tap(screenCentre(n));
}

TEST(LevelScreenOpening, ClearsTheStoryLevelButKeepsTheOutfit) {
    GameHarness h;
    h.launch();
    Is_Phase2_Char_Done[1] = Is_Phase2_Char_Done[2] = Is_Phase2_Char_Done[3] = true;
    int* gifts[] = {
        &Which_Dress_Selected,         &Which_Dress_Size_Selected,  &Which_Dress_Bag_Selected,
        &Which_Chocolate_Box_Selected, &Which_Chocolate_Selected,   &Which_Card_Selected,
        &Which_Photo_Selected,         &Which_Photo_Frame_Selected, &Which_Photo_Frame_Wrapper_Selected};
    for (int* g : gifts) *g = 3;
    DressNo = 4;
    WhichDress = 4;
    isMainScreen = true;

    eng::Director::get().replaceScene(LevelScreen::createScene());
    h.frames(1);

    for (int boy = 1; boy <= 3; ++boy) EXPECT_FALSE(Is_Phase2_Char_Done[boy]) << boy;
    for (int* g : gifts) EXPECT_EQ(*g, 0);
    EXPECT_EQ(DressNo, 4);
    EXPECT_EQ(WhichDress, 4);
    EXPECT_FALSE(isMainScreen);
    for (int i = 1; i <= 8; ++i) EXPECT_TRUE(h.logged("Enter" + std::to_string(i))) << i;
}

// The heading hangs on its board, 20 below the board's centre: the picture
// in English, the dictionary's text (shrunk to 200 wide) in the other
// languages.
TEST(LevelScreenHeading, EnglishPictureOrDictionaryText) {
    // languageId doubles as the index into the dictionary's list of texts for a key, which is how
    // the label's wording is checked below.
    struct Case {
        const char* device;
        int languageId;
        bool picture;
    };
    for (const Case c : {Case{"en", 13, true}, Case{"fr", 19, false}, Case{"de", 10, false}}) {
        SCOPED_TRACE(c.device);
        GameHarness::Options opts;
        opts.deviceLanguage = c.device;
        GameHarness h(opts);
        auto* level = enter<LevelScreen>(h);
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(LanguageID, c.languageId);
        eng::Node* heading = level->heading();
        ASSERT_NE(heading, nullptr);
        eng::Sprite* board = level->headingBoard();
        // As a child of the board the heading moves and swings with it, and its position is
        // measured in the board's own space.
        ASSERT_EQ(heading->parent(), board);
        EXPECT_FLOAT_EQ(heading->position().x, board->contentSize().width / 2);
        EXPECT_FLOAT_EQ(heading->position().y, board->contentSize().height / 2 - 20);

        EXPECT_EQ(h.shown("LS_Choose_Levels.png"), c.picture);
        auto* label = dynamic_cast<eng::Label*>(heading);
        EXPECT_EQ(label == nullptr, c.picture);
        // The picture case ends here. A label missing in another language cannot slip through,
        // since the line above has already failed for it.
        if (!label) continue;
        const auto* texts = towerPositions->at("Choose Level").array();
        ASSERT_NE(texts, nullptr);
        // The list must reach past the id before it is indexed: German needs at least 11 entries,
        // French at least 20.
        ASSERT_GT(texts->size(), size_t(c.languageId));
        EXPECT_EQ(label->string(), *(*texts)[size_t(c.languageId)].string());
        // Guards against a lookup that falls back to showing the key itself.
        EXPECT_NE(label->string(), "Choose Level");
        EXPECT_LT(label->fontSize(), 40.0f);  // these texts are wider than 200 at 40
        // The 5 percent margin allows a width of up to 210, because a shrunk font size need not
        // hit 200 exactly.
        EXPECT_LE(label->contentSize().width, 200.0f * 1.05f);
    }
}

// The heading is bold in every language the popup offers: its font is the
// pack's bold face, and a script that face lacks is drawn in an installed
// face of the same weight. Against the same text at the same size in the
// regular face of the same family (whose missing scripts come in regular
// faces) it lays down clearly more ink.
TEST(LevelScreenHeading, BoldInEveryLanguageThePopupOffers) {
    const char* kRegular = "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf";
    for (const char* device : {"ar", "de", "es", "fr", "hi", "ja", "ko", "nl", "ru", "zh"}) {
        SCOPED_TRACE(device);
        GameHarness::Options opts;
        opts.deviceLanguage = device;
        GameHarness h(opts);
        auto* level = enter<LevelScreen>(h);
        ASSERT_NE(level, nullptr);
        auto* heading = dynamic_cast<eng::Label*>(level->heading());
        ASSERT_NE(heading, nullptr);
        eng::Ptr<eng::Label> regular = eng::Label::create(heading->string(), kRegular, heading->fontSize());
        ASSERT_TRUE(regular);
        const size_t bold = heading->inkPoints().size(), thin = regular->inkPoints().size();
        ASSERT_GT(thin, 100u);
        EXPECT_GT(double(bold), 1.15 * double(thin)) << "bold " << bold << ", regular " << thin;
    }
}

// Both boards slide in from off-screen and swing while they do; every board
// and button rests 2 to 5 s between its moves, the same pause each time.
TEST(LevelScreenBoards, SlideInAndSwingWithAPauseDrawnOnce) {
    GameHarness h;
    auto* level = enter<LevelScreen>(h);
    ASSERT_NE(level, nullptr);
    const float restX[2] = {260, 720};
    // Even after the frame stepped by enter() the boards stand at their exact starting points, x
    // -740 and x 1720.
    EXPECT_FLOAT_EQ(level->board(1)->position().x, restX[0] - 1000);
    EXPECT_FLOAT_EQ(level->board(2)->position().x, restX[1] + 1000);
    h.step(0.75);
    for (int n = 1; n <= 2; ++n) {
        EXPECT_NEAR(level->board(n)->position().x, restX[n - 1], 0.01f) << n;
        EXPECT_FLOAT_EQ(level->board(n)->position().y, n == 1 ? 570 : 550);
    }

    struct Element {
        const char* name;
        eng::Node* node;
        float move;  // length of one swing or throb
        bool rotates;
    };
    Element elements[] = {{"board 1", level->board(1), 0.8f, true},
                          {"board 2", level->board(2), 0.8f, true},
                          {"home", level->homeButton(), 0.4f, false},
                          {"language", level->languageButton(), 0.4f, false}};
    std::vector<double> starts[4];
    bool moving[4] = {};
    double t = 0.75 + GameHarness::kFrame;  // enter() stepped one frame
    // The window must hold two starts in the slowest case, which is a 5 s pause, a 0.8 s swing and
    // 5 s again, or 10.8 s. Sampling begins once the slide is over, and a swing still under way
    // then would count as a start at about 0.75 and fail the lower bound of 2 s.
    for (; t < 12.5; t += GameHarness::kFrame) {
        for (int i = 0; i < 4; ++i) {
            const eng::Node* n = elements[i].node;
            // The exact comparison relies on each element coming back to precisely 0 degrees or
            // scale 1 when it rests.
            const bool now = elements[i].rotates ? n->rotation() != 0 : n->scale() != 1.0f;
            // A start is the first frame away from rest. The remembered state keeps the later
            // frames of the same move from being counted again.
            if (now && !moving[i]) starts[i].push_back(t);
            moving[i] = now;
        }
        h.frames(1);
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(elements[i].name);
        ASSERT_GE(starts[i].size(), 2u);
        // Time is counted from entering the screen, so the first start is itself the length of the
        // pause. With a pause of 3 s a board starts at 3.0 and again at 6.8, a gap of 0.8 + 3. A
        // pause drawn anew for each round would break that sum.
        const double pause = starts[i][0];
        EXPECT_GE(pause, 2.0 - 2 * GameHarness::kFrame);
        EXPECT_LE(pause, 5.0 + 2 * GameHarness::kFrame);
        // pause, move, the same pause again, move
        EXPECT_NEAR(starts[i][1] - starts[i][0], elements[i].move + pause, 3 * GameHarness::kFrame);
    }
}

// Each board, tapped, sparkles 100 units below its top and bounces.
TEST(LevelScreenBoards, SparkleBelowTheBoard) {
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        GameHarness h;
        auto* level = enter<LevelScreen>(h);
        ASSERT_NE(level, nullptr);
        h.step(1.0);  // slid in
        eng::Sprite* board = level->board(n);
        // Read before the tap, because the bounce that follows may change the board.
        const eng::Vec2 top = board->position();
        tapOn(h, board);
        h.frames(2);

        EXPECT_EQ(Which_Level, n);
        // The busy tag marks a board that has been pressed. Other tests here check that it is
        // absent from a board the tap must not reach.
        EXPECT_EQ(board->tag(), LevelScreen::kBusyTag);
        auto* sparkles = childOfType<ParticleSetup>(level);
        ASSERT_NE(sparkles, nullptr);
        const auto bursts = h.findShown("ToolCompleteParticle.plist");
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_FLOAT_EQ(bursts[0]->position().x, top.x);
        // Board 1 rests at y 570 and board 2 at 550, so the bursts belong at 470 and 450.
        EXPECT_FLOAT_EQ(bursts[0]->position().y, top.y - 100);
    }
}

// Each board opens its level once, however often it is tapped while it
// bounces (input is off by then).
TEST(LevelScreenBoards, EachBoardOpensItsLevelOnce) {
    const struct {
        int board;
        const char* level;
    } cases[] = {{1, "Phase4"}, {2, "GirlMainView"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        GameHarness h;
        auto* level = enter<LevelScreen>(h);
        h.step(1.0);
        tapOn(h, level->board(c.board));
        h.step(0.2);
        tapOn(h, level->board(c.board));
        EXPECT_TRUE(stepUntilScene(h, c.level));
        int made = 0;
        for (const auto& e : h.events("create")) made += GameHarness::field(e, "scene") == c.level;
        EXPECT_EQ(made, 1);
    }
}

// Tests on this fixture start with the level screen already entered, and h is the harness that
// runs it.
class LevelScreenButtons : public SceneTest<LevelScreen> {
protected:
    // A reference to the base's pointer, not a copy, so it shows whatever scene holds when read,
    // even if that is assigned after construction.
    LevelScreen*& level = scene;
};

TEST_F(LevelScreenButtons, HomeReturnsToTheMainScreen) {
    h.step(1.0);
    h.clearRecords();
    tapOn(level->homeButton());
    tapOn(level->homeButton());  // while it bounces: not heard again
    EXPECT_TRUE(h.hostCalled("hideMore"));
    EXPECT_EQ(h.soundsStarted(), std::vector<std::string>{"Other button.mp3"});
    h.step(0.18);  // 0.25 s after the first tap
    EXPECT_EQ(h.runningSceneName(), "LevelScreen");
    EXPECT_TRUE(stepUntilScene("MainScreen"));
}

// The window changes size after the screen is made and the picture
// stretches to it: a tap where the language button now shows opens the
// popup.
TEST_F(LevelScreenButtons, ATapAfterTheWindowChangesSizePressesWhatIsShownThere) {
    h.step(1.0);
    eng::Director& d = eng::Director::get();
    const eng::Size before = d.frameSize(), design = d.winSize();
    d.setFrameSize({2 * before.width, 1.5f * before.height});
    h.frames(1);  // the layout follows the new shape
    h.clearRecords();
    // The button's centre, where it is shown now, in the new window's
    // pixels (origin top-left).
    const eng::Vec2 at = scene_test::screenCentre(level->languageButton());
    const eng::Vec2 view(at.x * 2 * before.width / design.width,
                         (design.height - at.y) * 1.5f * before.height / design.height);
    d.queueTouchDown(view);
    h.frames(1);
    d.queueTouchUp(view);
    h.frames(1);
    EXPECT_EQ(h.soundsStarted(), std::vector<std::string>{"Other button.mp3"});
    EXPECT_NE(level->childByTag(LevelScreen::kLanguagePopupTag), nullptr);
}

TEST_F(LevelScreenButtons, BackKeyClosesThePopupThenLeaves) {
    // Just past the two seconds in which the back key is ignored, as the next test shows.
    h.step(2.1);  // back key on
    tapOn(level->languageButton());
    ASSERT_NE(level->childByTag(LevelScreen::kLanguagePopupTag), nullptr);
    // An open popup takes the first press for itself. Were it passed on, the level screen would
    // already be leaving at the checks below.
    h.back();
    EXPECT_EQ(level->childByTag(LevelScreen::kLanguagePopupTag), nullptr);
    EXPECT_EQ(h.runningSceneName(), "LevelScreen");
    h.back();
    EXPECT_TRUE(stepUntilScene("MainScreen"));
}

TEST_F(LevelScreenButtons, BackKeyDoesNothingInTheFirstTwoSeconds) {
    h.step(1.5);
    h.back();
    // The wait runs to 3.0 s, beyond the point where the key starts to work, so a press made at
    // 1.5 s must be dropped and not merely held back.
    h.step(1.5);
    EXPECT_EQ(h.runningSceneName(), "LevelScreen");
}

TEST_F(LevelScreenButtons, LanguageButtonIsFreeAgainAfterItsPress) {
    h.step(1.0);
    tapOn(level->languageButton());
    EXPECT_EQ(level->languageButton()->tag(), LevelScreen::kBusyTag);
    h.step(0.3);
    EXPECT_NE(level->languageButton()->tag(), LevelScreen::kBusyTag);
    // The open popup's backdrop catches the next taps: no second popup, no
    // level chosen.
    auto popups = [&] {
        // Counts children by tag, since childByTag would return one popup and hide a second.
        int n = 0;
        for (const auto& c : level->children()) n += c->tag() == LevelScreen::kLanguagePopupTag;
        return n;
    };
    tapOn(level->languageButton());
    const eng::Vec2 boardBesideTheFlags(200, 300);  // on board 1, on no popup button
    // Checks the test's own aim: if the board were moved, the tap would miss it and prove nothing.
    // boundingBox() is in the space of the board's parent, so the screen point is converted first.
    ASSERT_TRUE(level->board(1)->boundingBox().contains(level->toNodeSpace(boardBesideTheFlags)));
    h.tap(boardBesideTheFlags);
    EXPECT_EQ(popups(), 1);
    // Which_Level is 0 until a board is chosen, so any other value means the tap went through the
    // backdrop.
    EXPECT_EQ(Which_Level, 0);
    EXPECT_NE(level->board(1)->tag(), LevelScreen::kBusyTag);
    // A wrongly accepted tap would change scenes with a delay, so the test waits before looking.
    // The same layer pointer then shows that the screen was not rebuilt.
    h.step(1.0);
    ASSERT_EQ(h.runningSceneName(), "LevelScreen");
    EXPECT_EQ(h.layerAs<LevelScreen>(), level);
}

// Picking a language on the level screen's popup rebuilds the main screen
// in it (not the level screen), stores the choice and tells the host, even
// when it is the language already shown; later launches keep it whatever the
// device says.
TEST(LanguagePopup, ChoiceFromTheLevelScreenLastsAcrossLaunches) {
    struct Case {
        const char* device;
        int button;
        int languageId;
        const char* title;  // an image only that language's main screen shows
        const char* laterDevice;
    };
    for (const Case c :
         {Case{"en", 1, 19, "French.png", "de"}, Case{"en", 10, 13, "MainScreen_dorvane.png", "en"},
          Case{"de", 10, 13, "MainScreen_dorvane.png", "de"}}) {
        SCOPED_TRACE(std::string(c.device) + " -> " + std::to_string(c.languageId));
        GameHarness::Options opts;
        opts.deviceLanguage = c.device;
        GameHarness h(opts);
        auto* level = enter<LevelScreen>(h);
        h.step(1.0);
        tapOn(h, level->languageButton());
        h.step(0.5);
        const auto button = h.findShown("Language_" + std::to_string(c.button) + ".png");
        ASSERT_FALSE(button.empty());
        h.tap(screenCentre(button[0]));
        h.step(0.2);
        EXPECT_EQ(h.runningSceneName(), "LevelScreen");
        h.step(0.2);

        EXPECT_EQ(h.runningSceneName(), "MainScreen");
        EXPECT_FALSE(h.inTransition());
        EXPECT_EQ(LanguageID, c.languageId);
        EXPECT_TRUE(h.getBool("IsLocalAppLanguage"));
        EXPECT_EQ(h.getInt("MyMultiLanguageID"), c.languageId);
        EXPECT_TRUE(h.hostCalled("call_multilang", std::to_string(c.languageId)));
        EXPECT_TRUE(h.shown(c.title));

        h.relaunch(c.laterDevice);
        ASSERT_TRUE(stepUntilScene(h, "MainScreen"));
        EXPECT_EQ(LanguageID, c.languageId);
        EXPECT_TRUE(h.shown(c.title));
    }
}

TEST(LanguagePopup, OnlyOnePressCounts) {
    GameHarness h;
    auto* main = enter<MainScreen>(h);
    h.step(2.7);
    tapOn(h, main->languageButton());
    h.step(0.5);
    // Both buttons are looked up before the first tap, so the second tap goes to a valid place
    // whatever the first one does to the popup.
    const auto german = h.findShown("Language_2.png");
    const auto english = h.findShown("Language_10.png");
    ASSERT_FALSE(german.empty());
    ASSERT_FALSE(english.empty());
    h.tap(screenCentre(german[0]));
    // No time is stepped between the taps. If the later one counted, the id below would be 13 and
    // not 10.
    h.tap(screenCentre(english[0]));
    h.step(0.4);
    EXPECT_EQ(LanguageID, 10);
    EXPECT_TRUE(h.shown("German.png"));
}

TEST(LanguagePopup, CloseShowsTheHostButtonsForItsOpener) {
    struct Case {
        bool onMainScreen;
        bool homePopupShown;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.onMainScreen);
        GameHarness h;
        // The two screens have different types, so the opener is kept as a plain node, which is
        // all the search for the popup needs.
        eng::Node* opener = nullptr;
        if (c.onMainScreen) {
            auto* main = enter<MainScreen>(h);
            h.step(2.7);
            tapOn(h, main->languageButton());
            opener = main;
        } else {
            auto* level = enter<LevelScreen>(h);
            h.step(1.0);
            tapOn(h, level->languageButton());
            opener = level;
        }
        h.step(1.1);
        // Opening the screen and the popup may already have called the host. Clearing here ties
        // the calls below to the close button.
        h.clearRecords();
        const auto close = h.findShown("PopUp_Close.png");
        ASSERT_FALSE(close.empty());
        h.tap(screenCentre(close[0]));
        h.step(0.2);
        // The popup is still there 0.2 s after the tap and gone by 0.4 s.
        EXPECT_NE(menus_test::childOfType<LanguageSelection>(opener), nullptr);
        h.step(0.2);
        EXPECT_EQ(menus_test::childOfType<LanguageSelection>(opener), nullptr);
        EXPECT_TRUE(h.hostCalled("showMore"));
        // Comparing with the flag tests both directions: the call must be made for the main screen
        // and must not be made for the level screen.
        EXPECT_EQ(h.hostCalled("mainScreenTrue"), c.homePopupShown);
        // Closing without picking a language must not count as a choice, or the next launch would
        // stop following the device.
        EXPECT_FALSE(h.getBool("IsLocalAppLanguage"));
    }
}

}  // namespace
