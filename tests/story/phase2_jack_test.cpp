// Jack's workshop: the portrait browser, the drawing (pencil, eraser
// stamps into the drawing surface, progress markers, the drawing sound,
// the halfway praise and the completion), the frames and the wrapping
// papers, with his own step changes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/null_renderer.h"
#include "engine/particles.h"
#include "phase2_support.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"

namespace {

class Jack : public Workshop {
protected:
    explicit Jack(GameHarness::Options opts = {}) : Workshop(std::move(opts)) {}
    void SetUp() override {
        h.useNullRenderer();
        h.nullRenderer().setRecording(true);
        enter(3);
    }

    eng::Layer* jacksLayer() const { return workshop().groupLayer(1); }
    // The finger point (layer space) that puts the pencil's tip on `tip`.
    static eng::Vec2 fingerFor(eng::Vec2 tip) { return tip + eng::Vec2(0, 230 - 100); }
    void moveTipTo(eng::Vec2 tip) {
        finger_ = onScreen(fingerFor(tip));
        h.move(finger_.x, finger_.y);
    }
    void lift() { h.up(finger_.x, finger_.y); }
    void takePencil() {
        finger_ = scene_test::screenCentre(drawing().pencil());
        h.down(finger_.x, finger_.y);
    }
    // Stamps drawn into the surface since the recording was last cleared.
    std::vector<eng::NullRenderer::Draw> stamps() {
        std::vector<eng::NullRenderer::Draw> out;
        for (const auto& d : h.nullRenderer().draws())
            if (d.target != 0 && d.texture == drawing().eraser()->texture()) out.push_back(d);
        return out;
    }
    void forgetDraws() { h.nullRenderer().beginFrame(); }

    // From the intro to the pencil in the child's hand: the intro and the
    // portrait line closed, three arrow presses, Next.
    void toDrawing() {
        closeBubble();
        closeBubble();  // the portrait line
        for (int i = 0; i < 3; ++i) {
            tapOn(jack().nextArrow());
            h.step(0.25);
        }
        pressNext();
        h.step(0.3);
    }
    // Puts the tip on markers from..to in order, one move each.
    void sweepMarkers(int from, int to) {
        for (int m = from; m <= to; ++m) moveTipTo(drawing().marker(m)->position());
    }
    int praiseCalls() const { return scene->praiseCount(); }
    eng::Vec2 finger_;  // where the finger is now (screen)
};

TEST_F(Jack, BuildsTheSheetArrowsPencilEraserSurfaceMarkersAndPapers) {
    EXPECT_EQ(Which_Photo_Selected, 1);
    EXPECT_EQ(Which_Photo_Frame_Selected, 1);
    EXPECT_FALSE(scene->topBoard()->isVisible());
    eng::Layer* layer = jacksLayer();
    for (eng::Sprite* s :
         {drawing().paperArea(), drawing().coverPaper(), jack().portrait(), jack().photoFrame()}) {
        EXPECT_EQ(s->parent(), layer);
        EXPECT_EQ(s->position(), eng::Vec2(512, 384));
        EXPECT_EQ(s->localZOrder(), 0);
    }
    EXPECT_EQ(jack().portrait()->imageName(), "Phs2_Boy3_Drawing_Paper1.png");
    EXPECT_FALSE(jack().photoFrame()->isVisible());
    const float edge = harnessWideLayout().edgeShift;
    EXPECT_EQ(jack().nextArrow()->position(), eng::Vec2(900 + edge, 386));
    EXPECT_EQ(jack().prevArrow()->position(), eng::Vec2(120 - edge, 384));
    h.step(0.5);
    EXPECT_NEAR(jack().nextArrow()->position().x, 900 + edge + 10, 0.5f);  // bobbing
    EXPECT_NEAR(jack().prevArrow()->position().x, 120 - edge - 10, 0.5f);

    eng::Sprite* eraser = drawing().eraser();
    EXPECT_EQ(eraser->parent(), scene);
    EXPECT_EQ(eraser->localZOrder(), -1);
    EXPECT_EQ(eraser->position(), eng::Vec2(100000, 100000));
    EXPECT_FLOAT_EQ(eraser->scaleX(), 3);
    EXPECT_EQ(eraser->blendFunc(), (eng::BlendFunc{eng::kZero, eng::kOneMinusSrcColor}));

    eng::RenderTexture* surface = drawing().drawingSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->parent(), layer);
    EXPECT_EQ(surface->localZOrder(), 1);
    EXPECT_EQ(surface->pixelWidth(), 1024);
    EXPECT_EQ(surface->pixelHeight(), 768);
    EXPECT_EQ(surface->position(), eng::Vec2(512, 384));
    EXPECT_EQ(surface->readPixels()[3], 0);  // starts transparent

    EXPECT_EQ(drawing().pencil()->position(), eng::Vec2(900, 384));
    EXPECT_EQ(drawing().pencil()->opacity(), 250);
    EXPECT_FALSE(drawing().pencil()->isVisible());
    EXPECT_FALSE(drawing().pencilShadow()->isVisible());
    EXPECT_EQ(drawing().pencil()->localZOrder(), 5);

    const struct {
        int m;
        eng::Vec2 at;
    } markers[] = {{1, {285, 610}}, {6, {760, 610}}, {7, {285, 500}}, {30, {760, 170}}};
    for (const auto& c : markers) {
        eng::Sprite* m = drawing().marker(c.m);
        EXPECT_EQ(m->position(), c.at) << c.m;
        EXPECT_FALSE(m->isVisible());
        EXPECT_EQ(m->color(), (eng::Color3B{0, 0, 0}));
        EXPECT_FLOAT_EQ(m->scaleX(), 2);
        EXPECT_EQ(m->localZOrder(), 10);
    }
    EXPECT_EQ(drawing().marker(31), nullptr);
    const float paperX[] = {170, 500, 820};
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(workshop().item(1, k)->position(), eng::Vec2(paperX[k - 1], 384));
        EXPECT_FALSE(workshop().item(1, k)->isVisible());
    }
}

// Closing the intro moves to the portraits at once; the portrait line
// follows half a second later and brings Next to close it. The arrows
// wrap round, and Next comes back on the third press, whichever arrows.
TEST_F(Jack, PortraitBrowserWrapsAndTheThirdPressBringsNext) {
    closeBubble();
    EXPECT_EQ(scene->step(), Phase2::Step::Portraits);
    EXPECT_TRUE(popupOpen());  // the portrait line, 0.5 s after the press
    EXPECT_EQ(bubbleText(), "How should I draw her? Please choose a portrait!");
    EXPECT_TRUE(nextShown());
    closeBubble();
    EXPECT_FALSE(nextShown());

    struct Press {
        eng::Sprite* arrow;
        int portrait;
        bool next;
    };
    const Press presses[] = {{jack().prevArrow(), 5, false},
                             {jack().nextArrow(), 1, false},
                             {jack().nextArrow(), 2, true},
                             {jack().prevArrow(), 1, true}};
    for (const Press& p : presses) {
        h.clearRecords();
        tapOn(p.arrow);
        EXPECT_TRUE(h.soundStarted("Tap Button.mp3"));
        EXPECT_EQ(Which_Photo_Selected, p.portrait);
        EXPECT_EQ(jack().portrait()->imageName(),
                  "Phs2_Boy3_Drawing_Paper" + std::to_string(p.portrait) + ".png");
        EXPECT_EQ(nextShown(), p.next);
        h.step(0.25);
    }
    for (int i = 0; i < 4; ++i) {
        tapOn(jack().nextArrow());
        h.step(0.25);
    }
    EXPECT_EQ(Which_Photo_Selected, 5);
    tapOn(jack().nextArrow());
    EXPECT_EQ(Which_Photo_Selected, 1);
}

// What is put away answers no touch: the arrows while he draws, and the
// wrapping papers, hidden under the sheet until their step.
TEST_F(Jack, PutAwayArrowsAndHiddenPapersAnswerNoTouch) {
    toDrawing();
    ASSERT_EQ(scene->step(), Phase2::Step::Drawing);
    const int portrait = Which_Photo_Selected;
    const int wrapper = Which_Photo_Frame_Wrapper_Selected;
    h.clearRecords();
    tapOn(jack().prevArrow());
    h.step(0.35);
    tapOn(workshop().item(1, 2));
    h.step(0.35);
    EXPECT_EQ(Which_Photo_Selected, portrait);
    EXPECT_EQ(jack().arrowPressCount(), 0);
    EXPECT_FALSE(h.soundStarted("Tap Button.mp3"));
    EXPECT_EQ(Which_Photo_Frame_Wrapper_Selected, wrapper);
    EXPECT_EQ(workshop().item(1, 2)->imageName(), "Phs2_Boy3_Paper2_1.png");
    EXPECT_EQ(praiseCalls(), 0);
}

// Next after the portraits: the pencil comes out and wiggles, Jack asks for
// a tap on it, and the cover paper is copied into the surface.
TEST_F(Jack, StartOfDrawingCopiesTheCoverIntoTheSurface) {
    closeBubble();
    closeBubble();
    for (int i = 0; i < 3; ++i) {
        tapOn(jack().prevArrow());
        h.step(0.25);
    }
    forgetDraws();
    h.clearRecords();
    pressNext();
    EXPECT_EQ(scene->step(), Phase2::Step::Drawing);
    EXPECT_TRUE(h.soundStarted("tap on pencil to draw the sketch.mp3"));
    EXPECT_FALSE(jack().nextArrow()->isVisible());
    EXPECT_FALSE(jack().prevArrow()->isVisible());
    EXPECT_EQ(drawing().pencil()->opacity(), 255);
    EXPECT_TRUE(drawing().pencil()->isVisible());
    EXPECT_TRUE(drawing().pencilShadow()->isVisible());
    int copies = 0;
    for (const auto& d : h.nullRenderer().draws())
        copies += d.target != 0 && d.texture == drawing().coverPaper()->texture();
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(drawing().pencil()->imageName(), "Phs2_Boy3_Pencil1_2.png");
    h.step(0.2);
    EXPECT_EQ(drawing().pencil()->imageName(), "Phs2_Boy3_Pencil1_1.png");
    h.step(0.2);
    EXPECT_EQ(drawing().pencil()->imageName(), "Phs2_Boy3_Pencil1_2.png");
}

// The pencil in the hand: it follows the finger turned round, its tip 130
// below the finger. The first move is measured from (0, 0) and stamps once
// per window unit of that distance, all on the tip, writing alpha only; a
// slow drag stamps nothing and keeps the last tip.
TEST_F(Jack, EraserStampsOncePerUnitOfTravelOnTheTip) {
    toDrawing();
    takePencil();
    EXPECT_TRUE(drawing().isDrawing());
    EXPECT_EQ(scene->hint()->hand()->position(), jack().portrait()->position());

    forgetDraws();
    const eng::Vec2 tip(400, 300);
    moveTipTo(tip);
    EXPECT_EQ(drawing().pencil()->position(), fingerFor(tip) + eng::Vec2(0, 100));
    EXPECT_FLOAT_EQ(drawing().pencil()->rotation(), 180);
    EXPECT_FALSE(scene->homeMenu()->isVisible());
    EXPECT_FALSE(drawing().pencilShadow()->isVisible());
    EXPECT_EQ(drawing().eraser()->position(), tip);
    const auto first = stamps();
    EXPECT_EQ(first.size(), size_t(std::floor(tip.length())));
    for (const auto& s : first) {
        EXPECT_EQ(s.blend, (eng::BlendFunc{eng::kZero, eng::kOneMinusSrcColor}));
        EXPECT_EQ(s.mask, (eng::ColorMask{false, false, false, true}));
        float cx = 0, cy = 0;
        for (const auto& v : s.vertices) {
            cx += v.x / float(s.vertices.size());
            cy += v.y / float(s.vertices.size());
        }
        EXPECT_NEAR(cx, tip.x, 0.5f);
        EXPECT_NEAR(cy, tip.y, 0.5f);
    }

    // A slow drag: moves that stay within one unit of the last stamped tip
    // stamp nothing and keep it.
    forgetDraws();
    for (float dy : {0.8f, -0.8f, 0.5f, 1.0f, 0.0f}) moveTipTo(tip + eng::Vec2(0, dy));
    EXPECT_TRUE(stamps().empty());
    EXPECT_EQ(drawing().eraser()->position(), tip);
    // The next real move measures from the last stamped tip.
    moveTipTo(tip + eng::Vec2(0, 10));
    EXPECT_EQ(stamps().size(), 10u);
}

// Lifting the finger keeps the progress; the pencil goes back to its rest,
// wiggles and can be taken again. The halfway praise (first call) is
// silent, and the move that reaches the 28th marker completes the drawing.
TEST_F(Jack, ProgressIsKeptOverStrokesAndTheTwentyEighthMarkerCompletes) {
    toDrawing();
    takePencil();
    sweepMarkers(1, 10);
    EXPECT_EQ(drawing().floorCounter(), 10);
    EXPECT_TRUE(h.logged("Dummy_For_Floor_Counter===10"));
    EXPECT_EQ(drawing().marker(10)->opacity(), 250);
    EXPECT_FLOAT_EQ(drawing().marker(10)->scaleX(), 0);
    lift();
    EXPECT_FALSE(drawing().isDrawing());
    EXPECT_TRUE(scene->homeMenu()->isVisible());
    EXPECT_FLOAT_EQ(drawing().pencil()->rotation(), 0);
    h.step(0.25);
    EXPECT_EQ(drawing().pencil()->position(), eng::Vec2(900, 384));
    EXPECT_TRUE(drawing().pencilShadow()->isVisible());
    EXPECT_EQ(drawing().pencil()->numberOfRunningActions(), 1u);  // the wiggle
    EXPECT_EQ(drawing().floorCounter(), 10);

    // Markers already reached never count again.
    takePencil();
    sweepMarkers(1, 10);
    EXPECT_EQ(drawing().floorCounter(), 10);

    h.clearRecords();
    sweepMarkers(11, 15);
    EXPECT_EQ(praiseCalls(), 1);  // asked for at 15, and silent
    EXPECT_EQ(praiseHeard(), 0);
    sweepMarkers(16, 27);
    EXPECT_EQ(drawing().floorCounter(), 27);
    EXPECT_TRUE(drawing().isDrawing());
    EXPECT_FALSE(nextShown());
    EXPECT_EQ(praiseCalls(), 1);

    moveTipTo(drawing().marker(28)->position());
    EXPECT_EQ(drawing().floorCounter(), 28);
    EXPECT_FALSE(drawing().isDrawing());
    EXPECT_EQ(drawing().marker(29)->opacity(), 255);  // 29 and 30 need not be reached
    EXPECT_TRUE(nextShown());
    EXPECT_TRUE(scene->homeMenu()->isVisible());
    EXPECT_EQ(drawing().pencil()->opacity(), 250);
    EXPECT_EQ(drawing().eraser()->position(), eng::Vec2(100000, 100000));
    EXPECT_TRUE(scene->particles()->phaseFlag());
    h.step(0.25);
    EXPECT_EQ(drawing().pencil()->position(), eng::Vec2(900, 384));
    EXPECT_FLOAT_EQ(drawing().pencil()->rotation(), 0);
    EXPECT_TRUE(drawing().pencilShadow()->isVisible());
    // The pencil cannot be taken again.
    lift();
    takePencil();
    EXPECT_FALSE(drawing().isDrawing());
}

// The sketching sound while the pencil is over the paper, restarted at
// most every 2.0 s; off the paper it stops.
// The game going to the background takes the finger away: the pencil goes
// back to its place as after a lift, and nothing more is drawn.
TEST_F(Jack, ACancelledTouchParksThePencilWithoutDrawing) {
    toDrawing();
    takePencil();
    sweepMarkers(1, 4);
    ASSERT_TRUE(drawing().isDrawing());
    EXPECT_FALSE(scene->homeMenu()->isVisible());
    h.enterBackground();
    h.frames(3);
    h.enterForeground();
    forgetDraws();
    h.step(0.25);
    EXPECT_FALSE(drawing().isDrawing());
    EXPECT_TRUE(scene->homeMenu()->isVisible());
    EXPECT_FLOAT_EQ(drawing().pencil()->rotation(), 0);
    EXPECT_EQ(drawing().pencil()->position(), eng::Vec2(900, 384));
    EXPECT_TRUE(drawing().pencilShadow()->isVisible());
    EXPECT_TRUE(stamps().empty());
    EXPECT_EQ(drawing().floorCounter(), 4);
    // The next finger takes it up again.
    takePencil();
    sweepMarkers(5, 6);
    EXPECT_EQ(drawing().floorCounter(), 6);
    lift();
}

TEST_F(Jack, DrawingSoundRestartsAtMostEveryTwoSecondsOverThePaper) {
    toDrawing();
    takePencil();
    h.clearRecords();
    const eng::Vec2 centre(512, 384);
    moveTipTo(centre);
    EXPECT_EQ(count("Drawing Sketch.mp3"), 1);
    for (int i = 1; i <= 10; ++i) moveTipTo(centre + eng::Vec2(float(i) * 5, 0));  // 10 frames
    h.step(1.5);
    moveTipTo(centre);
    EXPECT_EQ(count("Drawing Sketch.mp3"), 1);
    h.step(0.4);
    moveTipTo(centre + eng::Vec2(20, 0));
    EXPECT_EQ(count("Drawing Sketch.mp3"), 2);

    const size_t stopsBefore = h.events("stop").size();
    const eng::Vec2 away(-250, 700);  // the pencil well off the sheet
    ASSERT_FALSE(
        drawing().paperArea()->boundingBox().intersects(eng::Rect(away.x - 200, away.y - 100, 400, 800)));
    moveTipTo(away);
    EXPECT_GT(h.events("stop").size(), stopsBefore);
    EXPECT_FALSE(drawing().pencil()->boundingBox().intersects(drawing().paperArea()->boundingBox()));
    EXPECT_EQ(scene->particles()->numberOfRunningActions(), 0u);
    moveTipTo(centre);  // back over the paper: at once again
    EXPECT_EQ(count("Drawing Sketch.mp3"), 3);
}

// After the drawing: Next praises aloud (the second call) and brings the
// frames in from the left with the portrait over the frame; three arrow
// presses bring Next; Next praises (third call, silent) and brings the
// wrapping papers; a paper is chosen; Next ends the workshop.
TEST_F(Jack, FramesAndWrappingPapersToTheEnd) {
    toDrawing();
    takePencil();
    sweepMarkers(1, 28);
    lift();
    h.step(0.3);
    h.clearRecords();
    pressNext();
    EXPECT_EQ(scene->step(), Phase2::Step::Frames);
    EXPECT_EQ(praiseCalls(), 2);
    EXPECT_EQ(praiseHeard(), 1);
    EXPECT_TRUE(h.soundStarted("help me choose a nice frame.mp3"));
    EXPECT_EQ(bubbleText(), "Help me choose a nice frame!");
    EXPECT_FALSE(drawing().pencil()->isVisible());
    EXPECT_FALSE(drawing().paperArea()->isVisible());
    EXPECT_EQ(jack().portrait()->localZOrder(), 2);
    EXPECT_TRUE(jack().photoFrame()->isVisible());
    EXPECT_NEAR(jack().photoFrame()->position().x, 512 - 1000, 40);  // two frames into the slide
    EXPECT_FALSE(nextShown());
    h.step(0.25);
    EXPECT_FALSE(jack().nextArrow()->isVisible());
    h.step(0.1);
    EXPECT_TRUE(jack().nextArrow()->isVisible());
    EXPECT_TRUE(jack().prevArrow()->isVisible());
    h.step(0.2);
    EXPECT_TRUE(nextShown());  // for closing the bubble
    EXPECT_EQ(jack().photoFrame()->position(), eng::Vec2(512, 384));
    EXPECT_EQ(jack().portrait()->position(), eng::Vec2(512, 384));

    // Closing the frame bubble does not stop the frame line: its id is not kept.
    const size_t stops = h.events("stop").size();
    pressNext();
    EXPECT_FALSE(popupOpen());
    for (size_t i = stops; i < h.events("stop").size(); ++i)
        EXPECT_NE(GameHarness::field(h.events("stop")[i], "id"), "0");
    h.step(0.6);
    EXPECT_EQ(jack().arrowPressCount(), 0);
    const struct {
        bool next;
        int frame;
    } presses[] = {{true, 2}, {true, 3}, {true, 1}, {false, 3}};
    for (const auto& p : presses) {
        tapOn(p.next ? jack().nextArrow() : jack().prevArrow());
        EXPECT_EQ(Which_Photo_Frame_Selected, p.frame);
        EXPECT_EQ(jack().photoFrame()->imageName(), "Phs2_Boy3_Frame" + std::to_string(p.frame) + ".png");
        h.step(0.25);
    }
    EXPECT_EQ(Which_Photo_Selected, 4);  // the portrait drawn stays
    EXPECT_TRUE(nextShown());

    h.clearRecords();
    pressNext();
    EXPECT_EQ(scene->step(), Phase2::Step::Wrapping);
    EXPECT_EQ(praiseCalls(), 3);
    EXPECT_EQ(praiseHeard(), 0);
    EXPECT_EQ(bubbleText(), "Let me wrap my gift! Please help me choose a wrapping paper!");
    h.step(0.55);
    EXPECT_GT(jack().photoFrame()->position().x, 1400);  // the sheet and the arrows are gone right
    EXPECT_GT(jack().nextArrow()->position().x, 2000);   // far past the screen at every shape
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(workshop().item(1, k)->isVisible());
    EXPECT_EQ(workshop().item(1, 1)->position(), eng::Vec2(170, 384));
    EXPECT_TRUE(nextShown());

    closeBubble();
    EXPECT_EQ(scene->hint()->hand()->position(), workshop().item(1, 1)->position());
    choose(1, 2);
    EXPECT_EQ(Which_Photo_Frame_Wrapper_Selected, 2);
    EXPECT_EQ(workshop().item(1, 2)->imageName(), "Phs2_Boy3_Paper2_2.png");
    EXPECT_EQ(workshop().item(1, 2)->opacity(), 250);
    EXPECT_TRUE(nextShown());
    pressNext();
    EXPECT_TRUE(Is_Phase2_Char_Done[3]);
    EXPECT_TRUE(scene_test::stepUntilScene(h, kBoySelection));
}

// On a screen wider than 16:9 the sheet and the arrows leave by that
// screen's right edge, which lies further out than 16:9's.
class JackOnAWideScreen : public Jack {
protected:
    static GameHarness::Options wide() {
        GameHarness::Options o;
        o.frame = {1600, 720};
        return o;
    }
    JackOnAWideScreen() : Jack(wide()) {}
};

TEST_F(JackOnAWideScreen, TheSheetAndTheArrowsLeaveTheScreenForTheWrapping) {
    toDrawing();
    takePencil();
    sweepMarkers(1, 28);
    lift();
    h.step(0.3);
    pressNext();  // the frames
    h.step(0.6);
    pressNext();  // their line closed
    h.step(0.6);
    for (int i = 0; i < 3; ++i) {
        tapOn(jack().nextArrow());
        h.step(0.25);
    }
    pressNext();
    ASSERT_EQ(scene->step(), Phase2::Step::Wrapping);
    h.step(0.55);
    for (const eng::Sprite* s :
         {jack().portrait(), jack().photoFrame(), jack().nextArrow(), jack().prevArrow()}) {
        const eng::Rect box = s->parent()->nodeToWorld().apply(s->boundingBox());
        EXPECT_GT(box.minX(), 1024) << s->imageName() << " still shows at the right edge";
    }
}

}  // namespace

namespace {

// Jack done last: the judging follows (boys 1 and 2 were done before).
TEST_F(Jack, LastOfTheThreeLeadsToTheJudging) {
    Is_Phase2_Char_Done[1] = Is_Phase2_Char_Done[2] = true;
    toDrawing();
    takePencil();
    sweepMarkers(1, 28);
    lift();
    h.step(0.3);
    pressNext();  // frames
    closeBubble();
    for (int i = 0; i < 3; ++i) {
        tapOn(jack().prevArrow());
        h.step(0.25);
    }
    pressNext();  // wrapping papers
    closeBubble();
    choose(1, 3);
    EXPECT_EQ(Which_Photo_Frame_Wrapper_Selected, 3);
    pressNext();
    EXPECT_TRUE(Is_Phase2_Char_Done[3]);
    EXPECT_TRUE(scene_test::stepUntilScene(h, kJudging));
}

}  // namespace

namespace {

// The drawing on the offscreen GL context, where pixels can be read.
class JackOnScreen : public Jack {
protected:
    JackOnScreen() : Jack(glOptions()) {}
    static GameHarness::Options glOptions() {
        GameHarness::Options o;
        o.gl = true;
        return o;
    }
    void SetUp() override {
        enter(3);
        if (!h.hasGl()) GTEST_SKIP() << "no offscreen GL context on this machine";
    }
    // RGBA at (x, y) of a 1024 x 768 picture read back with row 0 on top.
    static const uint8_t* at(const std::vector<uint8_t>& px, eng::Vec2 p) {
        const size_t x = size_t(p.x), y = size_t(767 - int(p.y));
        return &px[(y * 1024 + x) * 4];
    }
    std::vector<uint8_t> screen() {
        auto rt = eng::RenderTexture::create(1024, 768);
        if (!rt) return {};
        rt->beginWithClear({0, 0, 0, 1});
        rt->visitInto(eng::Director::get().runningScene());
        rt->end();
        return rt->readPixels();
    }
};

// The wiped spot of the surface reads alpha 0 while the rest of the sheet
// stays covered, and on screen the portrait shows there as if no cover lay
// over it.
TEST_F(JackOnScreen, TheWipedSpotIsTransparentAndShowsThePortrait) {
    toDrawing();
    eng::RenderTexture* surface = drawing().drawingSurface();
    ASSERT_NE(surface, nullptr);
    const eng::Vec2 tip(512, 384), covered(512 + 150, 384 + 60);
    EXPECT_EQ(at(surface->readPixels(), tip)[3], 255);  // the cover copy is there at once

    takePencil();
    moveTipTo(tip);
    h.frames(1);
    const std::vector<uint8_t> wiped = surface->readPixels();
    EXPECT_EQ(at(wiped, tip)[3], 0);
    EXPECT_EQ(at(wiped, covered)[3], 255);
    // Only alpha was written: the colour channels keep the cover's colour.
    const std::vector<uint8_t> sheet = screen();
    surface->setVisible(false);
    const std::vector<uint8_t> bare = screen();
    surface->setVisible(true);
    const eng::Vec2 onTip = onScreen(tip);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(at(sheet, onTip)[c], at(bare, onTip)[c], 2) << c;
    EXPECT_EQ(at(wiped, tip)[0], at(wiped, covered)[0]);

    // Completion clears the whole surface: the portrait shows everywhere.
    sweepMarkers(1, 28);
    h.frames(1);
    EXPECT_EQ(at(surface->readPixels(), covered)[3], 0);
}

}  // namespace
