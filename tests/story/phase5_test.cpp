// The photo with the winner: the girl dressed from the dress-up level, the
// winner walking in and answering, the buttons, the photo and the snapshot
// handed to the host, Home and the back key, and the locks in between.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/globals.h"
#include "dressup/Phase4.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/label.h"
#include "engine/render_texture.h"
#include "engine/texture.h"
#include "engine_ext/skeleton_cache.h"
#include "menus/LevelScreen.h"
#include "skeleton/skeleton.h"
#include "story/Phase5.h"
#include "support/file_size_limit.h"
#include "support/pixels.h"
#include "support/scene_test.h"
#include "toolkit/PopUpClass.h"
#include "toolkit/girl_figure.h"
#include "toolkit/helpers.h"
#include "toolkit/layout.h"

using pixels::difference;
using pixels::pixelAt;
using scene_test::screenCentre;

namespace {

// What the dress-up level leaves in its globals.
struct Outfit {
    int top = 1, bottom = 1, dress = 1, jacket = 1;
    // A zero here means she wears none, whatever the numbers above say: the default outfit has
    // dress 1 and jacket 1, yet the test below expects neither Phase4_Dress1.png nor
    // Phase4_Jacket1.png to be shown.
    int whichDress = 0, whichJacket = 0;
};

// The scene's clock, counted in the harness's frames since its creation.
class SceneClock {
public:
    explicit SceneClock(GameHarness& h) : h_(h) {}
    void restart() { frames_ = 0; }
    // Takes an absolute time since the last restart, not a duration, and runs just the frames
    // still lacking. A time already passed runs nothing and leaves the count alone, so a test can
    // name its moments straight from the scene's timeline.
    void stepTo(double seconds) {
        const int target = int(std::lround(seconds / GameHarness::kFrame));
        if (target > frames_) h_.frames(target - frames_);
        frames_ = std::max(frames_, target);
    }
    // Taps made through the clock keep it in step, as a tap is counted as two frames. A tap sent
    // straight to the harness would leave every later stepTo of the same scene two frames late.
    void tap(eng::Vec2 p) {
        h_.tap(p);
        frames_ += 2;
    }
    double now() const { return frames_ * double(GameHarness::kFrame); }

private:
    GameHarness& h_;
    int frames_ = 0;
};

// Enters a fresh Phase5 with the quiz's winner and the outfit set as the
// earlier scenes leave them; records start with the new scene.
Phase5* enterWith(GameHarness& h, SceneClock& clock, int winner, const Outfit& o = {}) {
    // The globals go in before createScene so that the scene is built from them, and the records
    // are cleared before the switch so that what the scene plays or reports while it is being
    // created still counts.
    whichChar = winner;
    TopNo = o.top;
    BottomNo = o.bottom;
    DressNo = o.dress;
    JacketNo = o.jacket;
    WhichDress = o.whichDress;
    WhichJacket = o.whichJacket;
    // Starts out false so that a test finding it true knows the scene itself has set it.
    Is_Girl_Main_View = false;
    h.clearRecords();
    eng::Director::get().replaceScene(Phase5::createScene());
    // The first frame lets the director make the switch and is not counted. The clock restarts
    // after it and then runs one counted frame, so a test begins with now() at one frame, not at
    // zero.
    h.frames(1);
    clock.restart();
    clock.stepTo(GameHarness::kFrame);
    return h.layerAs<Phase5>();
}

int count(const std::vector<std::string>& v, const std::string& s) {
    return int(std::count(v.begin(), v.end(), s));
}

// The bubble's text while it is open, "" while it is closed.
std::string bubbleText(const Phase5* scene) {
    // A popup or bubble that is missing, or a bubble scaled down to 0, reads as "(closed)". An
    // empty string means something else: the bubble is open but has no text or no label, which is
    // what the test without a winner looks for.
    PopUpClass* p = scene->popup();
    if (!p || !p->bubble() || p->bubble()->scaleX() == 0) return "(closed)";
    return p->label() ? p->label()->string() : "";
}

// Gives an empty string when nothing plays on the track, so that a comparison with an animation's
// name simply fails.
std::string trackAnimation(const skel::SkeletonNode* s, int track) {
    const skel::TrackEntry* e = s->current(track);
    return e ? e->animation : "";
}

// A null node ends just this helper, as ASSERT does in any void function; the calling test goes
// on. Half a unit of tolerance absorbs rounding in the scaled positions.
void expectAt(const eng::Node* n, eng::Vec2 want, const char* what) {
    ASSERT_NE(n, nullptr) << what;
    EXPECT_NEAR(n->position().x, want.x, 0.5f) << what;
    EXPECT_NEAR(n->position().y, want.y, 0.5f) << what;
}

// --------------------------------------------------------------- the girl

class Phase5Test : public SceneTest<Phase5> {
protected:
    // The harness comes from the base class and so exists before this member, which keeps a
    // reference to it.
    SceneClock clock{h};
    void enter(int winner, const Outfit& o = {}) {
        scene = enterWith(h, clock, winner, o);
        ASSERT_NE(scene, nullptr);
    }
};

TEST_F(Phase5Test, TheGirlWearsWhatTheDressUpLevelLeftHerIn) {
    struct Case {
        const char* what;
        Outfit outfit;
        std::vector<std::string> shown, notShown;
    };
    // The rule behind the cases: a worn dress hides the top and the bottom, while a jacket goes
    // over either kind of outfit. In the second case top 2 and bottom 3 are still set but must not
    // be seen, because dress 4 is on.
    const Case cases[] = {
        {"before any dress-up",
         {},
         {"Phase4_Top1.png", "Phase4_Bottom1.png"},
         {"Phase4_Dress1.png", "Phase4_Jacket1.png"}},
        {"a dress",
         {.top = 2, .bottom = 3, .dress = 4, .whichDress = 4},
         {"Phase4_Dress4.png"},
         {"Phase4_Top2.png", "Phase4_Bottom3.png", "Phase4_Jacket1.png"}},
        {"a dress and a jacket",
         {.dress = 6, .jacket = 3, .whichDress = 6, .whichJacket = 3},
         {"Phase4_Dress6.png", "Phase4_Jacket3.png"},
         {"Phase4_Top1.png", "Phase4_Bottom1.png"}},
        {"a jacket over top and bottom",
         {.top = 3, .bottom = 5, .jacket = 2, .whichJacket = 2},
         {"Phase4_Top3.png", "Phase4_Bottom5.png", "Phase4_Jacket2.png"},
         {"Phase4_Dress1.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enter(1, c.outfit);
        for (const auto& image : c.shown) EXPECT_TRUE(h.shown(image)) << image;
        for (const auto& image : c.notShown) EXPECT_FALSE(h.shown(image)) << image;
        // The jacket is drawn over whatever else she wears.
        if (scene->jacket()) {
            for (eng::Sprite* under : {scene->dress(), scene->top(), scene->bottom()}) {
                // A garment that was never made or is hidden has no drawing order worth checking.
                if (!under || !under->isVisible()) continue;
                // The place in the girl's list of children stands for the drawing order, so the
                // jacket must come later in it than each visible garment.
                const auto& kids = scene->girl()->children();
                auto at = [&](eng::Node* n) {
                    return std::find_if(kids.begin(), kids.end(),
                                        [n](const auto& k) { return k.get() == n; });
                };
                EXPECT_GT(at(scene->jacket()) - kids.begin(), at(under) - kids.begin());
            }
        }
    }
}

// Dressed by the player in the dress-up level, as the level leaves her.
TEST_F(Phase5Test, TheGirlComesDressedAsThePlayerLeftHerInTheDressUpLevel) {
    Phase4* dressUp = scene_test::enter<Phase4>(h);
    ASSERT_NE(dressUp, nullptr);
    h.step(2.1);
    // Taps a thumbnail the way a player would. It must be on the page now open, so turnTo comes
    // first whenever the category changes.
    auto put = [&](Phase4::Category c, int n) {
        ASSERT_NE(dressUp->thumbnail(c, n), nullptr);
        h.tap(screenCentre(dressUp->thumbnail(c, n)));
        h.step(0.6);
    };
    // Pages only turn forward here, so the garments below are put on in the order of their pages.
    // Asking for a page already reached or passed does nothing.
    auto turnTo = [&](int page) {
        while (dressUp->page() < page) {
            h.tap(screenCentre(dressUp->nextButton()));
            h.step(0.5);
        }
    };
    put(Phase4::Top, 4);
    turnTo(Phase4::Bottoms);
    put(Phase4::Bottom, 2);
    turnTo(Phase4::DressesA);
    put(Phase4::Dress, 2);
    put(Phase4::Dress, 2);  // and off again
    turnTo(Phase4::Jackets);
    put(Phase4::Jacket, 3);
    h.tap(screenCentre(dressUp->levelButton()));
    ASSERT_TRUE(stepUntilScene("LevelScreen"));

    // Phase5 is entered directly and not through enterWith, which would overwrite the very globals
    // the dress-up level has just left.
    eng::Director::get().replaceScene(Phase5::createScene());
    h.frames(1);
    scene = h.layerAs<Phase5>();
    ASSERT_NE(scene, nullptr);
    for (const char* image : {"Phase4_Top4.png", "Phase4_Bottom2.png", "Phase4_Jacket3.png"})
        EXPECT_TRUE(h.shown(image)) << image;
    // Taking the dress off again must bring the top and the bottom back, and the new scene makes
    // no dress sprite at all.
    EXPECT_FALSE(h.shown("Phase4_Dress2.png"));
    EXPECT_EQ(scene->dress(), nullptr);
}

TEST_F(Phase5Test, TheGirlStandsOnTheRightAndBlinksEvery3Point2Seconds) {
    enter(1, {.top = 3, .bottom = 5, .jacket = 2, .whichJacket = 2});
    GirlFigure* girl = scene->girl();
    ASSERT_NE(girl, nullptr);
    EXPECT_FLOAT_EQ(girl->position().x, harnessWideLayout().edgeShift / 2 - 170);
    expectAt(girl->body(), design(824, 340), "body");
    expectAt(scene->top(), design(822, 411), "top");
    expectAt(scene->bottom(), design(821, 186), "bottom");
    expectAt(scene->jacket(), design(831, 267), "jacket");
    for (const char* image : {"Phase4_back-hair.png", "Phase4_body.png", "Phase4_lipsNormal.png",
                              "Phase4_eyelash.png", "Phase4_up-hair.png"})
        EXPECT_TRUE(h.shown(image)) << image;

    struct Moment {
        double at;
        bool closed;
    };
    // The eyes are checked on both sides of each edge: open at 2.9, closed at 3.1, open again at
    // 3.3. One period of 3.2 s later the same must hold, so 3.1 becomes 6.3 and 3.3 becomes 6.5.
    // The lashes are hidden exactly while the closed eyes show.
    for (const Moment m : {Moment{2.9, false}, {3.1, true}, {3.3, false}, {6.3, true}, {6.5, false}}) {
        clock.stepTo(m.at);
        EXPECT_EQ(h.shown("Phase4_Eyeblink.png"), m.closed) << m.at;
        EXPECT_EQ(h.shown("Phase4_eyelash.png"), !m.closed) << m.at;
    }
}

// ------------------------------------------------------------- the winner

struct WinnerCase {
    // The value given to whichChar; the numbers inside the file names do not always agree with it.
    int boy;
    const char* json;
    const char* atlas;
    float scale;
    // Where he ends up, in design units. He waits 1000 units to the left of it, so winner 1 starts
    // at x 450 - 1000 = -550.
    eng::Vec2 place;
    const char* greeting;
    const char* nameClip;
    const char* reply;
    const char* replyClip;
};
// The files of winners 2 and 3 are crossed: winner 2 loads the boy-3 skeleton and winner 3 the
// boy-2 one. Reordering them by file name would give each the other's voice and place.
const WinnerCase kWinners[] = {
    {1,
     "boy-1 body - ani.json",
     "boy-1 body - ani.atlas",
     1.1f,
     {450, -330},
     "Willion!",
     "willion.mp3",
     "Great..I would have chosen myself too!",
     "Great ...i would have chosen myself too.mp3"},
    {2,
     "boy-3 body ani.json",
     "boy-3 body ani.atlas",
     0.85f,
     {380, -250},
     "David!",
     "david.mp3",
     "Hey! Thank you for choosing me!",
     "hey thank you for choosing me.mp3"},
    {3,
     "boy-2 body.json",
     "boy-2 body.atlas",
     1.0f,
     {435, -180},
     "jack!",
     "jack.mp3",
     "Hey! Thanks for choosing me!",
     "hey thanks for chooseing me.mp3"},
};

TEST_F(Phase5Test, TheGirlCallsTheWinnerWhoWalksInAndAnswers) {
    for (const WinnerCase& c : kWinners) {
        SCOPED_TRACE(c.greeting);
        enter(c.boy);
        EXPECT_TRUE(h.hostCalled("sendScreen", "Lovrelle : Phase5"));
        EXPECT_TRUE(Is_Girl_Main_View);
        skel::SkeletonNode* boy = scene->winner();
        ASSERT_NE(boy, nullptr);
        auto same = createCachedSkeleton(c.json, c.atlas, 1.0f);
        ASSERT_NE(same, nullptr);
        // Comparing the pointers, not the contents, shows that the data is shared and was not
        // loaded a second time.
        EXPECT_EQ(boy->data(), same->data());  // his skeleton, from the cache
        EXPECT_FLOAT_EQ(boy->scaleX(), c.scale);
        expectAt(boy, design(c.place.x - 1000, c.place.y), "waiting off the screen");
        // Track 0 carries his lip movement and stays empty until he speaks; track 1 carries the
        // idle bursts checked at the end.
        EXPECT_EQ(boy->current(0), nullptr);

        clock.stepTo(0.35);
        EXPECT_EQ(bubbleText(scene), "It was very tough, but I have choose one.");
        EXPECT_TRUE(h.soundStarted("it was very tough, but i have chosen one.mp3"));

        clock.stepTo(4.55);
        EXPECT_EQ(bubbleText(scene), c.greeting);
        // The greeting's bubble opens a little before the name is heard, so this moment must find
        // the text up and the clip not yet started; by 4.7 s it has.
        EXPECT_FALSE(h.soundStarted(c.nameClip));
        clock.stepTo(4.7);
        EXPECT_TRUE(h.soundStarted(c.nameClip));
        clock.stepTo(5.6);
        EXPECT_EQ(bubbleText(scene), "(closed)");

        clock.stepTo(5.85);
        // The walk falls between 5.85 and 7.1 s. Checking his place at both ends catches a walk
        // that starts early as well as one that ends late.
        expectAt(boy, design(c.place.x - 1000, c.place.y), "before his walk");
        EXPECT_FALSE(h.soundStarted(c.replyClip));
        clock.stepTo(7.1);
        expectAt(boy, design(c.place.x, c.place.y), "in his place");
        EXPECT_EQ(bubbleText(scene), c.reply);
        // The same popup serves both speakers, so its bubble has to have moved over for his reply.
        EXPECT_NEAR(scene->popup()->bubble()->position().x, 401, 0.5f);
        EXPECT_TRUE(h.soundStarted(c.replyClip));
        EXPECT_EQ(trackAnimation(boy, 0), "Lipasing");  // his lips move with his line

        clock.stepTo(10.0);
        EXPECT_FALSE(h.soundStarted("lets create some beautiful memories.mp3"));
        clock.stepTo(10.4);
        EXPECT_TRUE(h.soundStarted("lets create some beautiful memories.mp3"));
        EXPECT_EQ(bubbleText(scene), "(closed)");
        // His lips must stop with the line; an entry left on track 0 would keep them moving after
        // the bubble has closed.
        EXPECT_EQ(boy->current(0), nullptr);

        // No idle burst while he is busy with all this, bursts from 13.77 s.
        clock.stepTo(13.7);
        EXPECT_EQ(boy->current(1), nullptr);
        clock.stepTo(14.2);
        EXPECT_NE(boy->current(1), nullptr);
    }
}

TEST_F(Phase5Test, EachWinnersHappyBurstSoundsWithHisOwnVoice) {
    // Indexed by winner number less one and crossed in the same way as the skeleton files: winner
    // 2 takes cues[1], "Boy 3_Happy.mp3", and neither of the other two may be heard.
    const std::string cues[] = {"Boy 1_Happy.mp3", "Boy 3_Happy.mp3", "Boy 2_Happy.mp3"};
    for (const WinnerCase& c : kWinners) {
        SCOPED_TRACE(c.greeting);
        enter(c.boy);
        // Bursts begin at about 13.77 s, so this leaves some 76 s of them, time for the different
        // expressions to come up.
        clock.stepTo(90);
        for (int other = 1; other <= 3; ++other)
            EXPECT_EQ(h.soundStarted(cues[other - 1]), other == c.boy) << cues[other - 1];
        // Only Willion draws the "Random" expression with its cue.
        EXPECT_EQ(h.soundStarted("Boy 1_Random.mp3"), c.boy == 1);
    }
}

TEST_F(Phase5Test, WithoutAWinnerNoBoyComesAndTheGirlCallsNoName) {
    // Winners run from 1 to 3; these are no choice at all, one past the end and a negative number.
    for (int winner : {0, 4, -1}) {
        SCOPED_TRACE(winner);
        enter(winner);
        EXPECT_EQ(scene->winner(), nullptr);
        clock.stepTo(4.55);
        // The bubble still opens at the moment of the greeting, only with no name in it, so the
        // expected value is an empty string and not "(closed)".
        EXPECT_EQ(bubbleText(scene), "");
        clock.stepTo(15);
        for (const WinnerCase& c : kWinners) {
            EXPECT_FALSE(h.soundStarted(c.nameClip));
            EXPECT_FALSE(h.soundStarted(c.replyClip));
        }
        EXPECT_FALSE(h.soundStarted("lets create some beautiful memories.mp3"));
        // The buttons do not depend on the winner: Home has reached its place, or the player could
        // not leave.
        EXPECT_EQ(scene->homeButton()->position().y, 85 * POSY);
    }
}

// ------------------------------------------------------------ the buttons

TEST_F(Phase5Test, TheButtonsSlideUpAt8Point7Seconds) {
    enter(2);
    struct Button {
        eng::Sprite* sprite;
        eng::Vec2 place;
    };
    // Places are in design units from the left edge. Each button starts 500 units lower, so Home
    // rises from y -415 to 85.
    const Button buttons[] = {{scene->shareButton(), {70, 85}},
                              {scene->homeButton(), {190, 85}},
                              {scene->cameraButton(), {70, 210}}};
    for (const Button& b : buttons) {
        ASSERT_NE(b.sprite, nullptr);
        EXPECT_FLOAT_EQ(b.sprite->scaleX(), layoutMeanScale());
    }
    // Where Home will be: a tap there before it has come does nothing.
    const eng::Vec2 home = scene->homeButton()->parent()->toWorldSpace(design(190, 85, Edge::Left));
    clock.stepTo(8.65);
    for (const Button& b : buttons)
        expectAt(b.sprite, design(b.place.x, b.place.y - 500, Edge::Left), "below");
    // The spot was worked out from the button's parent and its final place, as the sprite itself
    // is still below the screen. Even with the tap's two frames the button has not arrived.
    clock.tap(home);
    EXPECT_FALSE(h.soundStarted("Other button.mp3"));

    clock.stepTo(9.25);
    for (const Button& b : buttons) expectAt(b.sprite, design(b.place.x, b.place.y, Edge::Left), "in place");
    EXPECT_EQ(h.runningSceneName(), "Phase5");
}

TEST_F(Phase5Test, HomeGoesToTheLevelScreenAndSilencesTheScene) {
    enter(1);
    // The buttons are up by 9.25 s and the girl's last line starts after 10.0 s, so this press
    // falls while that line is still pending. That is what makes the check after the scene change
    // meaningful.
    clock.stepTo(9.5);
    clock.tap(screenCentre(scene->homeButton()));
    EXPECT_TRUE(h.soundStarted("Other button.mp3"));
    EXPECT_EQ(scene->homeButton()->tag(), SceneFrame::kBusyTag);
    // Input goes off for the whole way out, so a second tap cannot start another change of scene;
    // it has to be on again once LevelScreen runs, as the dispatcher is shared by all scenes.
    EXPECT_FALSE(eng::Director::get().dispatcher().isEnabled());
    EXPECT_FALSE(h.events("stopAll").empty());
    ASSERT_TRUE(stepUntilScene("LevelScreen"));
    // The line she was about to say is not started on the way out.
    EXPECT_FALSE(h.soundStarted("lets create some beautiful memories.mp3"));
    EXPECT_TRUE(eng::Director::get().dispatcher().isEnabled());
}

TEST_F(Phase5Test, WithNoPictureMadeNothingIsKeptOrShared) {
    // This fixture does not ask for the null renderer as the photo tests do, so no picture can be
    // made and both buttons take their failure path.
    enter(1);
    clock.stepTo(10.5);
    clock.tap(screenCentre(scene->cameraButton()));
    EXPECT_TRUE(h.soundStarted("Camera Click.mp3"));
    // 0.7 s after the press, later than the 0.6 s by which a photo that worked has been handed to
    // the host, so the missing call is not merely late.
    clock.stepTo(11.2);
    EXPECT_FALSE(h.shown("Phs5_Frame.png"));
    EXPECT_FALSE(h.hostCalled("SaveImageToGallery"));
    EXPECT_TRUE(h.logged("Photo could not be saved"));

    // With a good photo, input would still be off at this moment. That Share answers shows a
    // failed photo leaves no lock behind.
    clock.tap(screenCentre(scene->shareButton()));
    EXPECT_TRUE(h.soundStarted("Tap Button.mp3"));
    EXPECT_FALSE(h.hostCalled("SaveImageAndroidJNI"));
    EXPECT_TRUE(h.logged("Snapshot could not be saved"));
    EXPECT_TRUE(scene->shareButton()->isVisible());
    EXPECT_TRUE(scene->cameraButton()->isVisible());
}

// ------------------------------------------- the photo and the snapshot

// Pictures are drawn on the null renderer: files, frames, host calls and
// locks, without GL.
class Phase5PhotoTest : public SceneTest<Phase5> {
protected:
    SceneClock clock{h};
    void SetUp() override {
        // The renderer is chosen before the base SetUp and before the scene is entered, so that
        // everything the scene draws already goes through it.
        h.useNullRenderer();
        SceneTest::SetUp();
        scene = enterWith(h, clock, 3);
        ASSERT_NE(scene, nullptr);
        clock.stepTo(11.0);  // everyone in place, the bubble closed
    }
    // Counts the calls where hostCalled only says whether there was one, so that a repeated press
    // can be told from a single one.
    int calls(const std::string& method) const {
        int n = 0;
        for (const auto& [m, arg] : h.hostCalls()) n += m == method;
        return n;
    }
    // Looks for the name anywhere in the path. "Image_Save.png" is also the end of
    // "Camera_Image_Save.png", so a match on the short name alone does not tell a snapshot from a
    // photo.
    bool wrote(const std::string& file) const {
        for (const auto& e : h.events("file"))
            if (GameHarness::field(e, "path").find(file) != std::string::npos) return true;
        return false;
    }
};

// Reads the colour type from a PNG's header: 8 bytes of signature, 8 of chunk length and type, 4
// each of width and height and 1 of bit depth put it at offset 25. A missing or shorter file gives
// -1, which matches no colour type.
int pngColourType(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.size() > 26 ? int(bytes[25]) : -1;
}

TEST_F(Phase5PhotoTest, ThePhotoIsShownInAFrameAndKeptByTheHost) {
    clock.tap(screenCentre(scene->cameraButton()));
    // Taken after the tap, so the times below count from the end of its two frames.
    const double pressed = clock.now();
    EXPECT_TRUE(h.soundStarted("Camera Click.mp3"));
    EXPECT_TRUE(wrote("Camera_Image_Save.png"));
    const std::string path = eng::Files::get().writablePath() + Phase5::kPhotoFile;
    EXPECT_EQ(pngColourType(path), 2);  // RGB, no alpha
    for (eng::Sprite* b : {scene->shareButton(), scene->homeButton(), scene->cameraButton()})
        EXPECT_TRUE(b->isVisible());
    EXPECT_GT(scene->flash()->opacity(), 0);  // the flash

    // The frame, with the picture just saved in it.
    EXPECT_TRUE(scene->photoShown());
    ASSERT_NE(scene->photo(), nullptr);
    // The texture bears the path of the saved file, so the player sees what was really written and
    // not a separate copy in memory.
    EXPECT_EQ(scene->photo()->texture()->name(), path);
    clock.stepTo(pressed + 0.4);
    EXPECT_EQ(scene->flash()->opacity(), 0);
    EXPECT_TRUE(h.shown("Phs5_Frame.png"));
    EXPECT_FLOAT_EQ(scene->photoFrame()->scaleX(), POSX);
    // On the screen the photo keeps the proportions a person saw (a photo
    // pixel as wide as tall in the window's pixels) and fills the frame's
    // window: 0.77 of the layer's height, 0.75 of its width.
    const eng::Affine world = scene->photo()->nodeToWorld();
    const eng::Size frame = eng::Director::get().frameSize();
    EXPECT_NEAR(world.a * frame.width / 1024, world.d * frame.height / 768, 1e-4)
        << "the same scale both ways";
    EXPECT_NEAR(world.d * scene->photo()->contentSize().height, 0.77f * 768 * scene->scaleY(), 0.5f);
    EXPECT_NEAR(world.a * scene->photo()->contentSize().width, 0.75f * 1024 * scene->scaleX(), 0.5f);
    // The host is told only between 0.4 and 0.6 s after the press, with the frame already on show
    // and input still off.
    EXPECT_FALSE(h.hostCalled("SaveImageToGallery"));
    EXPECT_FALSE(eng::Director::get().dispatcher().isEnabled());
    clock.stepTo(pressed + 0.6);
    EXPECT_TRUE(h.hostCalled("SaveImageToGallery", "Camera_Image_Save.png"));

    // Input is back after 1.0 s, but touches are refused while the photo is up.
    clock.stepTo(pressed + 1.1);
    EXPECT_TRUE(eng::Director::get().dispatcher().isEnabled());
    clock.tap(screenCentre(scene->homeButton()));
    // Here the dispatcher is on, so it is the scene that refuses the tap: Home neither turns busy
    // nor sounds.
    EXPECT_NE(scene->homeButton()->tag(), SceneFrame::kBusyTag);
    EXPECT_FALSE(h.soundStarted("Other button.mp3"));

    clock.stepTo(pressed + 2.8);
    EXPECT_FALSE(scene->photoShown());
    EXPECT_FALSE(h.shown("Phs5_Frame.png"));
    EXPECT_EQ(scene->photoFrame(), nullptr);
    EXPECT_EQ(calls("SaveImageToGallery"), 1);
    EXPECT_EQ(h.runningSceneName(), "Phase5");
}

TEST_F(Phase5PhotoTest, ShareSendsTheSnapshotToTheShareSheet) {
    clock.tap(screenCentre(scene->shareButton()));
    EXPECT_TRUE(h.soundStarted("Tap Button.mp3"));
    EXPECT_TRUE(wrote("Image_Save.png"));
    EXPECT_TRUE(h.hostCalled("SaveImageAndroidJNI", "Image_Save.png"));
    EXPECT_FALSE(scene->photoShown());
    // Needed beside the check for "Image_Save.png", which a write of the photo's file would
    // satisfy too.
    EXPECT_FALSE(wrote("Camera_Image_Save.png"));
    EXPECT_TRUE(scene->shareButton()->isVisible());
}

// A picture that cannot be saved whole (a full disk, a FIFO or a link where
// the file goes) is not shown, kept or shared: the old file stays, the host
// hears nothing, and the game goes on at once instead of waiting on a FIFO.
TEST_F(Phase5PhotoTest, APictureThatCannotBeSavedIsNeitherShownNorSent) {
    const std::string dir = eng::Files::get().writablePath();
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    clock.tap(screenCentre(scene->cameraButton()));
    // Long enough for the first photo to go and for its button to answer again. This good photo is
    // the one that must survive the full disk below, and its host call is the 1 that the counts
    // start from.
    clock.stepTo(clock.now() + 6.5);
    ASSERT_EQ(calls("SaveImageToGallery"), 1);
    const std::string photo = read(dir + Phase5::kPhotoFile);
    ASSERT_FALSE(photo.empty());
    // The target of the link case. If a save followed the link, this file would be overwritten.
    std::ofstream(dir + "outside.txt") << "outside";

    struct Case {
        const char* name;
        std::function<void(const std::string& path)> prepare;
    };
    const Case cases[] = {
        {"full disk", {}},
        {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"link", [&](const std::string& p) { std::filesystem::create_symlink(dir + "outside.txt", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* file : {Phase5::kPhotoFile, Phase5::kSnapshotFile}) {
            // The full disk has no preparation and keeps the good photo in place. The other two
            // cases clear both paths and put a FIFO or a link there.
            if (c.prepare) {
                std::filesystem::remove(dir + file);
                c.prepare(dir + file);
            }
        }
        {
            // A limit of 64 bytes per file plays the full disk, too little for a whole picture;
            // the other cases run without a limit. The block ends right after the two taps, so the
            // limit does not touch what comes later.
            FileSizeLimit full(c.prepare ? RLIM_INFINITY : 64);
            clock.tap(screenCentre(scene->cameraButton()));
            clock.tap(screenCentre(scene->shareButton()));
        }
        clock.stepTo(clock.now() + 3.5);
        EXPECT_FALSE(h.shown("Phs5_Frame.png"));
        EXPECT_FALSE(scene->photoShown());
        // Still the one call from the good photo taken before the cases.
        EXPECT_EQ(calls("SaveImageToGallery"), 1);
        EXPECT_EQ(calls("SaveImageAndroidJNI"), 0);
        EXPECT_TRUE(h.logged("Photo could not be saved"));
        EXPECT_TRUE(h.logged("Snapshot could not be saved"));
        EXPECT_EQ(read(dir + "outside.txt"), "outside");
        // Only the full disk case can check this, as the others removed the photo themselves.
        if (!c.prepare) {
            EXPECT_EQ(read(dir + Phase5::kPhotoFile), photo) << "the old photo stays";
        }
        // With the 3.5 s above this makes 6.5 s since the taps, so no lock carries over into the
        // next case.
        clock.stepTo(clock.now() + 3.0);
    }
    EXPECT_TRUE(scene->shareButton()->isVisible());
    EXPECT_TRUE(scene->cameraButton()->isVisible());
}

TEST_F(Phase5PhotoTest, CameraAndShareEachAnswerNoPressFor3Seconds) {
    struct Case {
        eng::Sprite* button;
        const char* hostCall;
    };
    const Case cases[] = {{scene->cameraButton(), "SaveImageToGallery"},
                          {scene->shareButton(), "SaveImageAndroidJNI"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hostCall);
        clock.tap(screenCentre(c.button));
        const double pressed = clock.now();
        clock.stepTo(pressed + 2.8);  // a photo's frame is gone by now
        // This press must be refused by the button's own lock, as the photo is no longer up. It
        // must not start the 3 s afresh either, or the press at 3.05 s would be refused too.
        clock.tap(screenCentre(c.button));
        clock.stepTo(pressed + 2.95);
        EXPECT_EQ(calls(c.hostCall), 1);
        clock.stepTo(pressed + 3.05);
        clock.tap(screenCentre(c.button));
        // Leaves the camera its delay of up to 0.6 s before the host hears of the photo.
        clock.stepTo(pressed + 3.7);
        EXPECT_EQ(calls(c.hostCall), 2);
        // The second accepted press came at about 3.05 s, so its lock has run out by now.
        clock.stepTo(pressed + 6.5);  // both free again for the next case
    }
}

// ---------------------------------------------- pictures, drawn for real

class Phase5PictureTest : public ::testing::Test {
protected:
    static GameHarness::Options withGl() {
        GameHarness::Options o;
        o.gl = true;
        return o;
    }
    // Declared ahead of the clock, which holds a reference to it; members are built in the order
    // they are declared.
    GameHarness h{withGl()};
    SceneClock clock{h};
    Phase5* scene = nullptr;

    void SetUp() override {
        h.launch();
        // The skip leaves SetUp at once and the test body is not run, so the null scene is never
        // used.
        if (!h.hasGl()) GTEST_SKIP() << "no offscreen GL context on this machine";
        scene = enterWith(h, clock, 1, {.dress = 5, .whichDress = 5});
        ASSERT_NE(scene, nullptr);
        // She blinks around each multiple of 3.2 s, so the nearest blinks are at about 9.6 and
        // 12.8 s, and the reference pictures catch her eyes open.
        clock.stepTo(11.0);  // everyone in place, the bubble closed, no blink
    }
    eng::Ptr<eng::Texture> load(const std::string& file) {
        return eng::Texture::fromFile(eng::Files::get().writablePath() + file);
    }
    void showPeople(bool shown) {
        scene->girl()->setVisible(shown);
        scene->winner()->setVisible(shown);
    }
    void showButtons(bool shown) {
        for (eng::Sprite* b : {scene->shareButton(), scene->homeButton(), scene->cameraButton()})
            b->setVisible(shown);
    }
    // Where the girl's dress, her body and the winner are seen.
    std::vector<eng::Vec2> people() const {
        return {screenCentre(scene->dress()), screenCentre(scene->girl()->body()),
                screenCentre(scene->winner())};
    }
    std::vector<eng::Vec2> buttons() const {
        return {screenCentre(scene->shareButton()), screenCentre(scene->homeButton()),
                screenCentre(scene->cameraButton())};
    }
    // Pressing `button` saves what the screen shows, without the buttons.
    void expectSceneWithoutButtons(eng::Sprite* button, const std::string& file) {
        // Takes three references from the same moment: everything, no buttons, and neither buttons
        // nor people. All are shown again before the press, so leaving the buttons out of the
        // saved picture is the scene's own work.
        ASSERT_TRUE(eng::captureScreen("ref_all.png", false));
        showButtons(false);
        ASSERT_TRUE(eng::captureScreen("ref_scene.png", false));
        showPeople(false);
        ASSERT_TRUE(eng::captureScreen("ref_bare.png", false));
        showPeople(true);
        showButtons(true);
        clock.tap(screenCentre(button));
        auto saved = load(file), all = load("ref_all.png"), sceneOnly = load("ref_scene.png"),
             bare = load("ref_bare.png");
        ASSERT_TRUE(saved && all && sceneOnly && bare);
        // The window's pixels: the screen as a person saw it.
        EXPECT_EQ(saved->width(), int(eng::Director::get().frameSize().width));
        EXPECT_EQ(saved->height(), int(eng::Director::get().frameSize().height));
        for (eng::Vec2 p : people()) {
            // First makes sure the point can tell the difference: with and without the people it
            // must differ by more than 60. Otherwise the match within 24 on the next line would
            // also pass on plain background.
            EXPECT_GT(difference(pixelAt(*sceneOnly, p), pixelAt(*bare, p)), 60) << p.x << "," << p.y;
            EXPECT_LT(difference(pixelAt(*saved, p), pixelAt(*sceneOnly, p)), 24) << p.x << "," << p.y;
        }
        for (eng::Vec2 p : buttons()) {
            // The same two steps for the buttons: each must visibly cover its point in the full
            // picture, and the saved one must show the scene behind it.
            EXPECT_GT(difference(pixelAt(*all, p), pixelAt(*sceneOnly, p)), 60) << p.x << "," << p.y;
            EXPECT_LT(difference(pixelAt(*saved, p), pixelAt(*sceneOnly, p)), 24) << p.x << "," << p.y;
        }
    }
};

TEST_F(Phase5PictureTest, ThePhotoAndTheSnapshotShowTheGirlAndTheWinnerAndNoButton) {
    expectSceneWithoutButtons(scene->cameraButton(), Phase5::kPhotoFile);
    clock.stepTo(clock.now() + 3.1);  // the photo's frame has gone
    expectSceneWithoutButtons(scene->shareButton(), Phase5::kSnapshotFile);
}

TEST_F(Phase5PictureTest, APhotoTakenLaterShowsTheNewPicture) {
    // Kept from before the first press, so both photos are read at the same spot even after the
    // girl is hidden.
    const eng::Vec2 dress = screenCentre(scene->dress());
    clock.tap(screenCentre(scene->cameraButton()));
    ASSERT_NE(scene->photo(), nullptr);
    const eng::Color4B first = pixelAt(*scene->photo()->texture(), dress);

    // Past the 3 s in which the camera ignores a press; any sooner and the second photo would not
    // be taken.
    clock.stepTo(clock.now() + 3.1);
    scene->girl()->setVisible(false);
    clock.tap(screenCentre(scene->cameraButton()));
    EXPECT_EQ(count(h.soundsStarted(), "Camera Click.mp3"), 2);
    ASSERT_NE(scene->photo(), nullptr);
    // Both photos are saved under the same path. A texture remembered by its file name would bring
    // back the first picture, and this pixel would still show the dress.
    EXPECT_GT(difference(pixelAt(*scene->photo()->texture(), dress), first), 60);
}

}  // namespace
