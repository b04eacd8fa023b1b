// The dress-up level as a child plays it: the wardrobe pages, putting on
// and taking off, the praise, the faces, the eyes and the input locks.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "base/globals.h"
#include "dressup/Phase4.h"
#include "support/scene_test.h"

using scene_test::screenCentre;

namespace {

// Plays the dress-up scene through taps and stepped time, then checks it by the Which and No
// globals, the pictures shown and the sounds started. The fixture helpers carry the child from
// page to page and wait out the half-second input lock that a thumbnail tap sets. A second tap on
// the garment being worn takes it off, so the order of taps decides what a test sees. The revisit
// test at the end builds its own scene, because it has to set the globals first.
const std::string kPraise[] = {"wonderful.mp3", "perfect.mp3", "great job.mp3"};

class DressUpTest : public SceneTest<Phase4> {
protected:
    // The garment must be on the page now showing. Tapping the one she wears takes it off.
    void tapThumb(Phase4::Category c, int n) {
        tapOn(scene->thumbnail(c, n));
        h.step(0.6);  // past the input lock
    }
    // Goes forward only, and does nothing if the scene is already at or past the page. The page
    // must be 4 or less, since the next button leads no further and the loop would not end.
    void turnTo(int page) {
        while (scene->page() < page) {
            tapOn(scene->nextButton());
            h.step(0.5);
        }
    }
    // Each match adds one, so the same phrase played twice counts twice.
    int praiseCount() const {
        int n = 0;
        for (const auto& s : h.soundsStarted())
            for (const auto& p : kPraise) n += s == p;
        return n;
    }
    // A thumbnail that is off the page is told by its scale of zero, not by its visible flag.
    bool thumbShown(Phase4::Category c, int n) const { return scene->thumbnail(c, n)->scaleX() > 0; }
};

TEST_F(DressUpTest, OpensOnTheTopsWithPrevDimmedAndNoVoice) {
    h.step(1.5);
    for (int n = 1; n <= 6; ++n) {
        EXPECT_TRUE(thumbShown(Phase4::Top, n));
        EXPECT_FALSE(thumbShown(Phase4::Bottom, n));
        EXPECT_FALSE(thumbShown(Phase4::Dress, n));
    }
    EXPECT_EQ(scene->prevButton()->opacity(), 150);
    EXPECT_EQ(scene->nextButton()->opacity(), 255);
    EXPECT_FALSE(h.soundStarted("Pick a nice top.mp3"));
    // A dimmed button takes no turn, so the page stays at 0.
    tapOn(scene->prevButton());
    EXPECT_EQ(scene->page(), 0);
}

// Walking the wardrobe: each page shows its set, says its line and dims
// the button that would lead off either end.
TEST_F(DressUpTest, FivePagesWithTheirDimmedButtons) {
    struct PageCase {
        Phase4::Category shows;
        int from, to;
        const char* voice;
        int prevOpacity, nextOpacity;
    };
    // Row p is the page reached after p + 1 taps on next. The dresses take two pages, so their
    // line is expected on both.
    const PageCase pages[] = {
        {Phase4::Bottom, 1, 6, "choose a great bottom.mp3", 255, 255},
        {Phase4::Dress, 1, 3, "pick a gorgeous dress.mp3", 255, 255},
        {Phase4::Dress, 4, 6, "pick a gorgeous dress.mp3", 255, 255},
        {Phase4::Jacket, 1, 3, nullptr, 255, 150},
    };
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p + 1);
        // Without this, the dress line spoken on the first dress page would also satisfy the check
        // on the second.
        h.clearRecords();
        tapOn(scene->nextButton());
        h.step(0.5);
        const PageCase& c = pages[p];
        EXPECT_EQ(scene->page(), p + 1);
        for (int n = c.from; n <= c.to; ++n) EXPECT_TRUE(thumbShown(c.shows, n)) << n;
        // The loop above proves that the wanted thumbnails show, and this count over all 21 proves
        // that no others do. On the second dress page it must be 6 - 4 + 1 = 3.
        int shownCount = 0;
        for (auto cat : {Phase4::Top, Phase4::Bottom, Phase4::Dress, Phase4::Jacket})
            for (int n = 1; n <= (cat == Phase4::Jacket ? 3 : 6); ++n) shownCount += thumbShown(cat, n);
        EXPECT_EQ(shownCount, c.to - c.from + 1);
        // The jackets row has no line to look for; silence there is not checked.
        if (c.voice) {
            EXPECT_TRUE(h.soundStarted(c.voice));
        }
        EXPECT_TRUE(h.soundStarted("Other button.mp3"));
        EXPECT_EQ(scene->prevButton()->opacity(), c.prevOpacity);
        EXPECT_EQ(scene->nextButton()->opacity(), c.nextOpacity);
    }
    tapOn(scene->nextButton());  // dimmed: nothing more
    h.step(0.5);
    EXPECT_EQ(scene->page(), 4);
    tapOn(scene->prevButton());
    h.step(0.5);
    EXPECT_EQ(scene->page(), 3);
}

TEST_F(DressUpTest, DressReplacesTopAndBottomAndComesOffAgain) {
    tapThumb(Phase4::Top, 2);  // a top of her own first
    turnTo(Phase4::DressesA);
    tapThumb(Phase4::Dress, 3);
    EXPECT_EQ(WhichDress, 3);
    EXPECT_EQ(DressNo, 3);
    // The dress stands in for both pieces, so both numbers go to 0 and both sprites are hidden.
    EXPECT_EQ(WhichTop, 0);
    EXPECT_EQ(WhichBottom, 0);
    EXPECT_TRUE(h.shown("Phase4_Dress3.png"));
    EXPECT_FALSE(scene->piece(Phase4::Top)->isVisible());
    EXPECT_FALSE(scene->piece(Phase4::Bottom)->isVisible());
    EXPECT_TRUE(h.soundStarted("Sparkle 1.mp3"));

    tapThumb(Phase4::Dress, 3);
    EXPECT_EQ(WhichDress, 0);
    // Her own top returns by its number, 2, although WhichTop was 0 under the dress. No bottom was
    // picked here, so WhichBottom is compared with BottomNo.
    EXPECT_EQ(WhichTop, 2);
    EXPECT_EQ(WhichBottom, BottomNo);
    EXPECT_FALSE(scene->piece(Phase4::Dress)->isVisible());
    EXPECT_TRUE(h.shown("Phase4_Top2.png"));
    EXPECT_TRUE(h.shown("Phase4_Bottom1.png"));
}

TEST_F(DressUpTest, TopOverADressBringsBackTheLastBottom) {
    tapOn(scene->nextButton());
    h.step(0.5);
    tapThumb(Phase4::Bottom, 4);
    turnTo(Phase4::DressesA);
    tapThumb(Phase4::Dress, 1);
    ASSERT_EQ(WhichDress, 1);
    // Paging back is done by hand because turnTo only goes forward.
    while (scene->page() > Phase4::Tops) {
        tapOn(scene->prevButton());
        h.step(0.5);
    }
    tapThumb(Phase4::Top, 5);
    EXPECT_EQ(WhichDress, 0);
    EXPECT_EQ(WhichTop, 5);
    // Only a top was tapped, yet bottom 4 must come back with it, or she would be left without
    // one.
    EXPECT_EQ(WhichBottom, 4);
    EXPECT_FALSE(scene->piece(Phase4::Dress)->isVisible());
    EXPECT_TRUE(h.shown("Phase4_Top5.png"));
    EXPECT_TRUE(h.shown("Phase4_Bottom4.png"));
}

TEST_F(DressUpTest, TakingOffATopOrBottomShowsTheBasicOne) {
    tapThumb(Phase4::Top, 3);
    tapThumb(Phase4::Top, 3);
    // Nothing chosen is worn, but the sprite stays visible with picture 1, so 0 does not mean a
    // hidden top.
    EXPECT_EQ(WhichTop, 0);
    EXPECT_TRUE(h.shown("Phase4_Top1.png"));
    EXPECT_TRUE(scene->piece(Phase4::Top)->isVisible());
}

TEST_F(DressUpTest, JacketGoesOverAndComesOff) {
    turnTo(Phase4::Jackets);
    tapThumb(Phase4::Jacket, 2);
    EXPECT_EQ(WhichJacket, 2);
    EXPECT_TRUE(h.shown("Phase4_Jacket2.png"));
    EXPECT_TRUE(scene->piece(Phase4::Top)->isVisible());
    tapThumb(Phase4::Jacket, 2);
    EXPECT_EQ(WhichJacket, 0);
    // Unlike a top, a jacket has no basic one to fall back on, so its sprite is hidden.
    EXPECT_FALSE(scene->piece(Phase4::Jacket)->isVisible());
}

TEST_F(DressUpTest, EverySecondPuttingOnIsPraised) {
    tapThumb(Phase4::Top, 2);
    EXPECT_EQ(praiseCount(), 0);
    tapThumb(Phase4::Top, 3);
    EXPECT_EQ(praiseCount(), 1);
    tapThumb(Phase4::Top, 3);  // taking off: never praised, not counted
    // This is the third putting on. Had the taking off counted, it would be the fourth and the
    // praise count would already be 2.
    tapThumb(Phase4::Top, 4);
    EXPECT_EQ(praiseCount(), 1);
    tapThumb(Phase4::Top, 5);
    EXPECT_EQ(praiseCount(), 2);
}

// Now and then a garment makes her smile, for one second.
TEST_F(DressUpTest, SmileAfterPuttingOnLastsOneSecond) {
    int smiles = 0;
    constexpr int kTries = 12;
    for (int k = 0; k < kTries; ++k) {
        // The numbers run 2, 3, 4, 5, 6 and then 2 again, so two taps in a row never hit the same
        // top and each tap puts one on.
        const int n = 2 + k % 5;  // never the one she wears
        SCOPED_TRACE(k);
        tapOn(scene->thumbnail(Phase4::Top, n));
        ASSERT_EQ(WhichTop, n);
        if (!h.shown("Phase4_lipsHappy.png")) {
            EXPECT_TRUE(h.shown("Phase4_lipsNormal.png"));
            // Both branches take 1.1 seconds in all, which outlasts the smile as well as the input
            // lock.
            h.step(1.1);
            continue;
        }
        ++smiles;
        EXPECT_TRUE(h.shown("Phase4_eyebrowHappy.png"));
        h.step(0.9);
        EXPECT_TRUE(h.shown("Phase4_lipsHappy.png"));
        h.step(0.2);
        EXPECT_TRUE(h.shown("Phase4_lipsNormal.png"));
        EXPECT_TRUE(h.shown("Phase4_eyebrowNormal.png"));
    }
    // The smile comes only now and then, so a run with none and a run with twelve both fail.
    EXPECT_GT(smiles, 0);
    EXPECT_LT(smiles, kTries);
}

TEST_F(DressUpTest, SecondThumbnailTapWithinHalfASecondIsIgnored) {
    h.step(2.1);  // back key on
    tapOn(scene->thumbnail(Phase4::Top, 2));
    ASSERT_EQ(WhichTop, 2);
    h.step(0.2);
    // Had this tap been heard, it would have taken the top off and left WhichTop at 0.
    tapOn(scene->thumbnail(Phase4::Top, 2));
    EXPECT_EQ(WhichTop, 2);
    h.back();  // the lock holds the back key too
    EXPECT_EQ(h.runningSceneName(), "Phase4");
    // 0.2 + 0.3 seconds brings the time to the end of the half-second lock, so the same tap now
    // works.
    h.step(0.3);
    tapOn(scene->thumbnail(Phase4::Top, 2));
    EXPECT_EQ(WhichTop, 0);
}

TEST_F(DressUpTest, SadEveryThirtySecondsWithoutATouch) {
    h.step(29.9);
    EXPECT_TRUE(h.shown("Phase4_lipsNormal.png"));
    h.step(0.2);
    EXPECT_TRUE(h.shown("Phase4_lipsSad.png"));
    EXPECT_TRUE(h.shown("Phase4_eyebrowSad.png"));
    // This reaches 32.8 seconds and the next step 33.2, so the face lasts about three seconds.
    h.step(2.7);
    EXPECT_TRUE(h.shown("Phase4_lipsSad.png"));
    h.step(0.4);
    EXPECT_TRUE(h.shown("Phase4_lipsNormal.png"));
    // The time is now 60.2 seconds. The second sad face is counted from the first one's start;
    // counted from its end, it would come only at about 63.
    h.step(27.0);  // 60 s: the next one
    EXPECT_TRUE(h.shown("Phase4_lipsSad.png"));
}

TEST_F(DressUpTest, TouchPostponesTheSadFaceFromItsEnd) {
    h.step(20);
    h.down(700, 100);
    h.step(5);
    h.up(700, 100);
    // The finger lifts at 25 seconds, so this is 54.8 and the face is due at 55. Counted from the
    // press at 20, it would have come at 50 and be gone again by the check at 55.2.
    h.step(29.8);
    EXPECT_TRUE(h.shown("Phase4_lipsNormal.png"));
    h.step(0.4);
    EXPECT_TRUE(h.shown("Phase4_lipsSad.png"));
    // A touch straightens her face at once.
    h.tap(700, 100);
    EXPECT_TRUE(h.shown("Phase4_lipsNormal.png"));
}

TEST_F(DressUpTest, SadFaceStillComesAfterAGarmentTap) {
    tapOn(scene->thumbnail(Phase4::Top, 2));
    // The garment may have made her smile, but that is over within a second, so her face is normal
    // here either way.
    h.step(29.0);
    EXPECT_TRUE(h.shown("Phase4_lipsNormal.png"));
    h.step(2.0);
    EXPECT_TRUE(h.shown("Phase4_lipsSad.png"));
}

// A bottom answers only within 60 units either side of its centre, though
// its picture is wider.
TEST_F(DressUpTest, BottomThumbnailAnswersOnlyNearItsMiddle) {
    tapOn(scene->nextButton());
    h.step(0.5);
    eng::Sprite* thumb = scene->thumbnail(Phase4::Bottom, 2);
    // Half of the width must exceed 70 for the two side taps to land on the picture yet outside
    // the 60 units.
    ASSERT_GT(thumb->boundingBox().size.width, 140);
    const eng::Vec2 c = thumb->position();
    struct HitCase {
        float dx, dy;
        int worn;
    };
    // The misses come first, while WhichBottom is still 0; after the hit on the centre a miss
    // could not be told by 0.
    const HitCase cases[] = {{70, 0, 0}, {-70, 0, 0}, {0, 0, 2}};
    for (const HitCase& k : cases) {
        SCOPED_TRACE(k.dx);
        // The thumbnail's position is in the scene's own space, while the tap needs a world point.
        const eng::Vec2 p = scene->toWorldSpace(c + eng::Vec2(k.dx, k.dy));
        ASSERT_TRUE(thumb->boundingBox().contains(c + eng::Vec2(k.dx, k.dy)));
        h.tap(p);
        h.step(0.6);
        EXPECT_EQ(WhichBottom, k.worn);
    }
}

TEST_F(DressUpTest, EyesFollowTheFingerAndReturn) {
    const eng::Vec2 rest = scene->eyeball(0)->position();
    h.down(700, 100);
    h.move(1012, 684);
    const eng::Vec2 look = scene->eyeball(0)->position() - rest;
    // The eyes move by 0.005 of the touch's offset from (512, 384). A touchPoint of (1012, 684)
    // gives an offset of (500, 300) and a shift of (2.5, 1.5).
    const eng::Vec2 p = scene->touchPoint - eng::Vec2(512, 384);
    EXPECT_NEAR(look.x, p.x * 0.005f, 1e-3);
    EXPECT_NEAR(look.y, p.y * 0.005f, 1e-3);
    EXPECT_GT(look.x, 0);
    h.up(1012, 684);
    EXPECT_EQ(scene->eyeball(0)->position(), rest);
}

// Taking a garment off pulses its thumbnail as putting it on does, but for
// a bottom: its thumbnail stays still.
TEST_F(DressUpTest, TakingOffPulsesTheThumbnailButNotForABottom) {
    struct Case {
        Phase4::Category category;
        int page, number;
        bool pulses;
    };
    // The rows must stay in page order, because turnTo cannot go back.
    const Case cases[] = {
        {Phase4::Top, Phase4::Tops, 2, true},
        {Phase4::Bottom, Phase4::Bottoms, 2, false},
        {Phase4::Dress, Phase4::DressesA, 1, true},
        {Phase4::Jacket, Phase4::Jackets, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << int(c.category));
        turnTo(c.page);
        tapThumb(c.category, c.number);  // on
        eng::Sprite* thumb = scene->thumbnail(c.category, c.number);
        // The pulse of putting it on has to be over by now, or this would not be the resting
        // scale.
        const float rest = thumb->scaleX();
        tapOn(thumb);  // off
        float peak = rest;
        // The scale is sampled after each frame, since a look at the end alone would miss the
        // pulse.
        for (int f = 0; f < 30; ++f) {
            h.frames(1);
            peak = std::max(peak, thumb->scaleX());
        }
        // The peak starts at the resting scale, so a thumbnail that keeps still stays below the 5
        // percent margin.
        EXPECT_EQ(peak > 1.05f * rest, c.pulses) << "peak " << peak << " from " << rest;
        h.step(0.6);
    }
}

TEST_F(DressUpTest, LevelButtonReturnsToTheLevelScreen) {
    eng::Sprite* level = scene->levelButton();
    tapOn(level);
    EXPECT_EQ(level->tag(), 10);  // how the dumps show the press
    tapOn(level);                 // a second tap while it bounces is not heard
    const std::vector<std::string> sounds = h.soundsStarted();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Other button.mp3"), 1);
    float peak = 0;  // the bounce, then the fade
    // These 12 frames hold the whole bounce, up to 1.1 and back to 1.0, before the scene changes.
    for (int f = 0; f < 12; ++f) {
        h.frames(1);
        peak = std::max(peak, level->scaleX());
    }
    EXPECT_NEAR(peak, 1.1f, 0.01f);
    EXPECT_NEAR(level->scaleX(), 1.0f, 0.01f);
    EXPECT_TRUE(stepUntilScene("LevelScreen"));
}

TEST(DressUpRevisit, ArrivesInTopAndBottomWithTheDressStillCounted) {
    GameHarness h;
    h.launch();
    // The globals are set before the scene is created, as if she had left the level wearing dress
    // 2 over top 4 and bottom 2.
    TopNo = 4;
    BottomNo = 2;
    DressNo = 2;
    WhichDress = 2;
    eng::Director::get().replaceScene(Phase4::createScene());
    h.frames(1);
    auto* scene = h.layerAs<Phase4>();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(h.shown("Phase4_Top4.png"));
    EXPECT_TRUE(h.shown("Phase4_Bottom2.png"));
    EXPECT_FALSE(scene->piece(Phase4::Dress)->isVisible());

    for (int p = 0; p < Phase4::DressesA; ++p) {
        h.tap(screenCentre(scene->nextButton()));
        h.step(0.5);
    }
    // WhichDress is still 2 although no dress is drawn, so this tap counts as a second one on a
    // worn dress. Only the tap after it shows the dress.
    h.tap(screenCentre(scene->thumbnail(Phase4::Dress, 2)));
    h.step(0.6);
    EXPECT_EQ(WhichDress, 0);  // the first tap takes it off
    EXPECT_FALSE(scene->piece(Phase4::Dress)->isVisible());
    h.tap(screenCentre(scene->thumbnail(Phase4::Dress, 2)));
    EXPECT_EQ(WhichDress, 2);
    EXPECT_TRUE(scene->piece(Phase4::Dress)->isVisible());
}

}  // namespace
