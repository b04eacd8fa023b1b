// The gift workshop's frame with Willion's and David's workshops: what is
// built where, the lines the boys speak, the way an item is chosen, Next
// and the back key around the bubbles, the step changes, the praise, and
// where the game goes when a workshop ends or Home is pressed.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/label.h"
#include "engine/particles.h"
#include "menus/LevelScreen.h"
#include "phase2_support.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"

namespace {

class Phase2Frame : public Workshop {};

// ---------------------------------------------------------------- creation

// The frame is the same for every boy; the boy, his back part and his
// place on the left change.
TEST_F(Phase2Frame, BuildsTheLayersBoardBoyAndButtonsInTheirPlaces) {
    struct Case {
        int boy;
        float x, y, scale;
        bool board;
        const char* background;
    };
    const Case cases[] = {{1, 130, -680, 1.0f, false, "Phs2_Boy1_BG.png"},
                          {2, 70, -547, 0.7f, true, "Phs2_Boy2_BG.png"},
                          {3, 130, -370, 0.7f, false, "Phs2_Boy3_BG2.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boy);
        enter(c.boy);
        EXPECT_TRUE(h.hostCalled("sendScreen", "Lovrelle : Phase2"));
        EXPECT_FALSE(h.hostCalled("hideMore"));  // the workshop keeps the more button
        EXPECT_EQ(scene->boy(), c.boy);

        EXPECT_EQ(scene->popup()->localZOrder(), 50);
        EXPECT_EQ(scene->hint()->localZOrder(), 1000);
        EXPECT_EQ(scene->particles()->localZOrder(), 2000);

        eng::Sprite* board = scene->topBoard();
        EXPECT_EQ(board->position(), eng::Vec2(512, 705));
        EXPECT_EQ(board->localZOrder(), 100);
        EXPECT_EQ(board->isVisible(), c.board);
        EXPECT_EQ(scene->topLabel()->string(), "Chocolate");
        EXPECT_EQ(scene->topLabel()->position(),
                  eng::Vec2(board->contentSize().width / 2, board->contentSize().height / 2 - 20));

        EXPECT_EQ(scene->backPart()->imageName(), "Phs2_Boy" + std::to_string(c.boy) + "_Back_Part.png");
        const WideLayoutNumbers wide = harnessWideLayout();
        EXPECT_EQ(scene->backPart()->position(), eng::Vec2(165 - wide.edgeShift, 125));
        skel::SkeletonNode* boy = scene->boySkeleton();
        ASSERT_NE(boy, nullptr);
        EXPECT_EQ(boy->position(), eng::Vec2(c.x - wide.edgeShift, c.y));
        EXPECT_FLOAT_EQ(boy->scaleX(), c.scale);
        EXPECT_EQ(boy->localZOrder(), 100);

        EXPECT_EQ(scene->nextMenu()->position(), eng::Vec2(800 + wide.edgeShift, 70));
        EXPECT_EQ(scene->homeMenu()->position(), eng::Vec2(920 + wide.edgeShift, 70));
        EXPECT_EQ(scene->nextItem()->imageName(), "Setting_Done.png");
        EXPECT_EQ(scene->homeItem()->imageName(), "Setting_Level.png");
        EXPECT_TRUE(nextShown());
        EXPECT_EQ(scene->nextMenu()->localZOrder(), 100);

        // The wide layout narrows the layer but not the workshop's background.
        EXPECT_FLOAT_EQ(scene->scaleX(), wide.layerScaleX);
        EXPECT_EQ(scene->background()->imageName(), c.background);
        EXPECT_FLOAT_EQ(scene->background()->scaleX(), 1.0f);
        EXPECT_EQ(scene->background()->localZOrder(), 0);
        EXPECT_EQ(scene->background()->position(), eng::Vec2(512, 384));
    }
}

// ---------------------------------------------------------------- lines

// Each boy's first line 0.5 s after creation: the mirrored bubble beside
// him, his voice, his lips moving for the line's length while his idle
// bursts wait.
TEST_F(Phase2Frame, FirstLineIsSpokenHalfASecondAfterCreation) {
    struct Case {
        int boy;
        const char* text;
        const char* voice;
        float lips;
    };
    const Case cases[] = {
        {1, "Let me choose a beautiful dress for her!", "Let me choose a beautiful dress for her.mp3", 2.37f},
        {2, "Each and every girl loves chocolate. so I'm gonna gift her a box full of chocolate.",
         "Each and every girl loves chocolate.mp3", 5.21f},
        {3, "I don't want to buy her anything. I will draw her portrait. She will definitely like it.",
         "i don't want to buy her anything..i will draw.mp3", 4.87f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boy);
        enter(c.boy);
        h.step(0.45);
        EXPECT_FALSE(popupOpen());
        EXPECT_FALSE(h.soundStarted(c.voice));
        h.step(0.1);
        EXPECT_TRUE(popupOpen());
        EXPECT_TRUE(h.soundStarted(c.voice));
        h.step(0.3);
        EXPECT_EQ(bubbleText(), c.text);
        eng::Sprite* bubble = scene->popup()->bubble();
        EXPECT_EQ(bubble->position(), eng::Vec2(190 - harnessWideLayout().edgeShift, 207));
        EXPECT_FLOAT_EQ(bubble->scaleX(), -1);
        EXPECT_FLOAT_EQ(bubble->scaleY(), 1);

        skel::SkeletonNode* boy = scene->boySkeleton();
        ASSERT_NE(boy->current(1), nullptr);
        EXPECT_EQ(boy->current(1)->animationName(), "Lipasing_EB");
        EXPECT_TRUE(boy->current(1)->loop);
        h.step(c.lips - 0.4 - 0.15);
        EXPECT_EQ(boy->current(1)->animationName(), "Lipasing_EB");  // no idle burst yet
        h.step(0.5);
        ASSERT_NE(boy->current(1), nullptr);
        EXPECT_NE(boy->current(1)->animationName(), "Lipasing_EB");  // the idle cycle is back
    }
}

// ---------------------------------------------------------------- Willion

class Willion : public Workshop {
protected:
    void SetUp() override { enter(1); }
};

TEST_F(Willion, BuildsTheStandThePanelsAndTheirLabels) {
    const float dressX[] = {314, 421, 521, 622, 726};
    for (int i = 1; i <= 5; ++i) {
        eng::Sprite* d = workshop().item(1, i);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->imageName(), "Phs2_Dress" + std::to_string(i) + "_1.png");
        EXPECT_EQ(d->position(), eng::Vec2(dressX[i - 1], 508));
        EXPECT_EQ(d->localZOrder(), 1);
    }
    EXPECT_EQ(workshop().groupLayer(1)->position(), eng::Vec2(0, 0));
    EXPECT_EQ(workshop().groupLayer(2)->position(), eng::Vec2(-2500, 0));
    EXPECT_EQ(workshop().groupLayer(3)->position(), eng::Vec2(-2500, 0));
    EXPECT_LT(scene_test::screenCentre(workshop().item(2, 5)).x, 0);  // waiting off the left edge
    EXPECT_LT(scene_test::screenCentre(workshop().item(3, 4)).x, 0);

    const char* sizes[] = {"XS", "S", "M", "L", "XL"};
    const float sizeX[] = {200, 355, 510, 665, 820};
    ASSERT_EQ(groups().itemLabels().size(), 5u);
    for (int j = 1; j <= 5; ++j) {
        eng::Sprite* b = workshop().item(2, j);
        EXPECT_EQ(b->position(), eng::Vec2(sizeX[j - 1], 384));
        eng::Label* l = groups().itemLabels()[size_t(j - 1)];
        EXPECT_EQ(l->parent(), b);
        EXPECT_EQ(l->string(), sizes[j - 1]);
        EXPECT_EQ(l->localZOrder(), 2);
        EXPECT_EQ(l->textColor(), (eng::Color4B{0, 0, 255, 255}));
    }
    EXPECT_EQ(willion().sizeTitle()->string(), "Choose a size:");
    EXPECT_EQ(willion().sizeTitle()->position(), eng::Vec2(512, 550));
    EXPECT_LE(willion().sizeTitle()->contentSize().width, 400 * 1.05f);

    const float bagX[] = {230, 390, 570, 780};
    for (int k = 1; k <= 4; ++k) {
        eng::Sprite* b = workshop().item(3, k);
        EXPECT_EQ(b->position(), eng::Vec2(bagX[k - 1], 400));
        ASSERT_EQ(b->children().size(), 1u);
        auto* shadow = dynamic_cast<eng::Sprite*>(b->children()[0].get());
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(shadow->imageName(), "Phs1_Bag" + std::to_string(k) + "_Shadow.png");
        EXPECT_EQ(shadow->localZOrder(), -1);
    }
}

// The whole workshop as a child plays it: each bubble closed with Next, a
// hint at the first item, a choice per step, Next to move on, and the end.
TEST_F(Willion, DressSizeAndBagFromFirstLineToTheEnd) {
    closeBubble();
    EXPECT_FALSE(popupOpen());
    eng::Sprite* hand = scene->hint()->hand();
    EXPECT_EQ(hand->position(), workshop().item(1, 1)->position() + eng::Vec2(40, 0));

    choose(1, 3);
    EXPECT_EQ(Which_Dress_Selected, 3);
    eng::Sprite* dress = workshop().item(1, 3);
    EXPECT_EQ(dress->imageName(), "Phs2_Dress3_2.png");
    EXPECT_EQ(dress->opacity(), 250);
    EXPECT_EQ(dress->localZOrder(), 2);
    EXPECT_TRUE(nextShown());
    EXPECT_EQ(hand->opacity(), 0);  // the hint is gone

    // Next: the dresses leave to the right, the sizes come in from the left,
    // and Next stays hidden until the size line opens its bubble.
    h.clearRecords();
    pressNext();
    EXPECT_EQ(scene->step(), Phase2::Step::Group2);
    EXPECT_EQ(workshop().itemGroup(), 2);
    EXPECT_TRUE(h.soundStarted("pop up Window close.mp3"));
    EXPECT_TRUE(h.soundStarted("Other button.mp3"));
    h.step(0.3);
    EXPECT_FALSE(scene->nextMenu()->isVisible());
    EXPECT_TRUE(h.soundStarted("pop up Window open.mp3"));
    EXPECT_FALSE(popupOpen());
    h.step(0.35);
    EXPECT_TRUE(popupOpen());
    EXPECT_TRUE(nextShown());
    EXPECT_TRUE(h.soundStarted("Please choose a size.mp3"));
    h.step(0.2);
    EXPECT_EQ(workshop().groupLayer(1)->position(), eng::Vec2(2500, 0));
    EXPECT_EQ(workshop().groupLayer(2)->position(), eng::Vec2(0, 0));
    EXPECT_EQ(bubbleText(), "Please choose a size!");

    closeBubble();
    EXPECT_EQ(hand->position(), workshop().item(2, 1)->position() + eng::Vec2(40, -40));
    choose(2, 3);
    EXPECT_EQ(Which_Dress_Size_Selected, 3);  // "M"
    EXPECT_EQ(workshop().item(2, 3)->imageName(), "Phs2_Boy1_Dress_Size_Popup_Button2.png");
    EXPECT_EQ(workshop().item(2, 3)->opacity(), 255);  // sizes do not mark the choice by opacity

    pressNext();
    h.step(0.7);
    EXPECT_EQ(bubbleText(), "Which bag will match with the dress? please help me choose one!");
    closeBubble();
    EXPECT_EQ(hand->position(), workshop().item(3, 1)->position() + eng::Vec2(20, -40));
    choose(3, 4);
    EXPECT_EQ(Which_Dress_Bag_Selected, 4);
    EXPECT_EQ(workshop().item(3, 4)->imageName(), "Phs1_Bag4_2.png");

    pressNext();
    EXPECT_TRUE(Is_Phase2_Char_Done[1]);
    EXPECT_FALSE(Is_Phase2_Char_Done[2]);
    h.step(0.4);
    EXPECT_EQ(h.runningSceneName(), "Phase2");  // the scene waits 0.5 s, then fades
    EXPECT_TRUE(scene_test::stepUntilScene(h, kBoySelection));
}

// The praise answers every second call: here the sizes, which praise on
// every touch, even of the size already chosen.
TEST_F(Willion, PraiseIsHeardOnTheSecondAndFourthCallOnly) {
    h.step(2.1);
    h.back();  // closes the dress bubble and leaves Next: on to the sizes without a choice
    h.step(0.6);
    pressNext();
    h.step(0.7);
    h.back();
    h.step(0.6);
    std::vector<int> heard;
    for (int touch = 1; touch <= 4; ++touch) {
        const int before = praiseHeard();
        skel::SkeletonNode* boy = scene->boySkeleton();
        choose(2, 2);
        heard.push_back(praiseHeard() - before);
        if (touch % 2 == 0) {
            ASSERT_NE(boy->current(1), nullptr);
            const std::string& reaction = boy->current(1)->animationName();
            EXPECT_TRUE(reaction == "Laugh" || reaction == "Happy_EB") << reaction;
        }
    }
    EXPECT_EQ(heard, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(scene->praiseCount(), 4);
}

// Touching the current dress again repeats the choice without praise.
TEST_F(Willion, TheChosenDressAgainGivesNoPraiseButChoosesAgain) {
    closeBubble();
    choose(1, 2);
    choose(1, 4);  // second call: heard
    EXPECT_EQ(praiseHeard(), 1);
    h.clearRecords();
    tapOn(workshop().item(1, 4));
    EXPECT_EQ(scene->nextItem()->numberOfRunningActions(), 1u);  // Next spins again
    h.step(0.35);
    EXPECT_EQ(scene->praiseCount(), 2);
    EXPECT_EQ(praiseHeard(), 0);
    EXPECT_EQ(Which_Dress_Selected, 4);
    EXPECT_EQ(workshop().item(1, 2)->opacity(), 255);
    EXPECT_EQ(workshop().item(1, 2)->localZOrder(), 1);
    EXPECT_EQ(workshop().item(1, 4)->opacity(), 250);
}

// Dresses overlap on the stand: a touch inside dress 1's box but outside
// its column around the hanger goes to dress 2.
TEST_F(Willion, ADressTouchedOutsideItsColumnFallsToTheNextDress) {
    closeBubble();
    eng::Sprite* first = workshop().item(1, 1);
    const float columnRight = first->position().x - 80 + 150;
    const eng::Vec2 p(columnRight + 3, 508);
    ASSERT_TRUE(first->boundingBox().contains(p));
    ASSERT_TRUE(workshop().item(1, 2)->boundingBox().contains(p));
    h.tap(onScreen(p));
    EXPECT_EQ(Which_Dress_Selected, 2);
    h.step(0.35);

    h.tap(onScreen({columnRight - 3, 508}));
    EXPECT_EQ(Which_Dress_Selected, 1);
    h.step(0.35);

    // The selection lock: a second touch within 0.3 s is not taken.
    choose(1, 5);
    tapOn(workshop().item(1, 3));
    h.frames(2);
    tapOn(workshop().item(1, 4));
    EXPECT_EQ(Which_Dress_Selected, 3);
}

// A touch on nothing sparkles where it landed.
TEST_F(Willion, ATouchOnNothingStartsTheTapSparkle) {
    closeBubble();
    h.clearRecords();
    h.tap(onScreen({900, 150}));
    EXPECT_EQ(Which_Dress_Selected, 0);
    EXPECT_EQ(scene->particles()->tapParticles()->position(), eng::Vec2(900, 150));
}

// The back key closes a bubble like Next, without the tap sound and
// leaving Next as it was, so Next then moves on without a choice.
TEST_F(Willion, BackKeyClosesTheBubbleAndLeavesNextUsable) {
    h.step(1.0);
    ASSERT_TRUE(popupOpen());
    h.back();  // before 2.0 s the back key is off
    EXPECT_TRUE(popupOpen());
    h.step(1.1);
    h.clearRecords();
    h.back();
    EXPECT_FALSE(popupOpen());
    EXPECT_FALSE(h.soundStarted("Other button.mp3"));
    EXPECT_TRUE(nextShown());
    h.step(0.6);
    EXPECT_EQ(scene->hint()->hand()->position(), workshop().item(1, 1)->position() + eng::Vec2(40, 0));
    h.back();  // no bubble: nothing
    EXPECT_EQ(scene->step(), Phase2::Step::Group1);

    pressNext();
    EXPECT_EQ(scene->step(), Phase2::Step::Group2);
    EXPECT_EQ(Which_Dress_Selected, 0);
}

// Next pressed twice quickly acts once, and Next is hidden between a step
// change and its bubble.
TEST_F(Willion, NextCannotSkipAStepByPressingQuickly) {
    closeBubble();
    choose(1, 1);
    pressNext();
    for (int i = 0; i < 4; ++i) {
        h.step(0.1);
        pressNext();
    }
    EXPECT_EQ(scene->step(), Phase2::Step::Group2);
    // The sizes already answer before their bubble opens.
    tapOn(workshop().item(2, 5));
    EXPECT_EQ(Which_Dress_Size_Selected, 5);
}

// Home: every sound stops, the tap sound plays, the button pulses, then the
// level screen.
TEST_F(Willion, HomeGoesToTheLevelScreen) {
    h.step(1.0);
    h.clearRecords();
    tapOn(scene->homeItem());
    EXPECT_EQ(h.events("stopAll").size(), 1u);
    EXPECT_TRUE(h.soundStarted("Other button.mp3"));
    EXPECT_TRUE(scene_test::stepUntilScene(h, "LevelScreen"));
}

// ---------------------------------------------------------------- David

class David : public Workshop {
protected:
    void SetUp() override { enter(2); }
};

TEST_F(David, ShelvesBoardsBoxesAndCardsInTheirPlaces) {
    const eng::Vec2 boards[] = {{180, 445}, {540, 445}, {870, 445}, {288, 205}, {710, 205}};
    const char* flavours[] = {"Milk Chocolate", "White Chocolate", "Strawberries", "Rum", "Almond"};
    ASSERT_EQ(groups().itemLabels().size(), 5u);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(workshop().item(1, i)->position(), boards[i - 1]);
        EXPECT_EQ(workshop().item(1, i)->imageName(), "Phs2_Boy2_Chocolate_Board1.png");
        EXPECT_EQ(groups().itemLabels()[size_t(i - 1)]->string(), flavours[i - 1]);
        EXPECT_EQ(groups().itemLabels()[size_t(i - 1)]->fontSize(), 30);
    }
    // Two shelves for the chocolates, one each with the boxes and the cards.
    EXPECT_EQ(h.findShown("Phs2_Boy2_Wood_Shelf.png").size(), 4u);
    const float boxX[] = {200, 500, 800}, cardX[] = {170, 500, 830};
    for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(workshop().item(2, j)->position(), eng::Vec2(boxX[j - 1], 384));
        EXPECT_EQ(workshop().item(3, j)->position(), eng::Vec2(cardX[j - 1], 432));
    }
}

// The chocolates' pictures are not targets: only their boards.
TEST_F(David, OnlyTheFlavourBoardsAreTouchTargets) {
    closeBubble();
    EXPECT_EQ(scene->hint()->hand()->position(), workshop().item(1, 1)->position());
    h.tap(onScreen({288, 300}));  // the rum chocolate itself
    EXPECT_EQ(Which_Chocolate_Selected, 0);
    EXPECT_EQ(scene->particles()->tapParticles()->position(), eng::Vec2(288, 300));
    h.step(0.35);
    choose(1, 4);
    EXPECT_EQ(Which_Chocolate_Selected, 4);  // "Rum"
    EXPECT_EQ(workshop().item(1, 4)->imageName(), "Phs2_Boy2_Chocolate_Board2.png");
    EXPECT_EQ(workshop().item(1, 4)->opacity(), 250);
}

// The board names the group through the steps, and boxes and cards take
// the next touch at once.
TEST_F(David, BoardReadsTheGroupAndBoxesAndCardsDoNotLock) {
    closeBubble();
    choose(1, 1);
    pressNext();
    EXPECT_EQ(scene->topLabel()->string(), "Boxes");
    h.step(0.7);
    EXPECT_EQ(bubbleText(), "Please help me to choose the right one!");
    closeBubble();
    EXPECT_EQ(scene->hint()->hand()->position(), workshop().item(2, 1)->position());
    tapOn(workshop().item(2, 1));
    tapOn(workshop().item(2, 3));  // two frames later
    EXPECT_EQ(Which_Chocolate_Box_Selected, 3);
    EXPECT_EQ(workshop().item(2, 1)->opacity(), 255);
    EXPECT_EQ(workshop().item(2, 3)->opacity(), 250);
    h.step(0.3);

    pressNext();
    EXPECT_EQ(scene->topLabel()->string(), "Cards");
    h.step(0.7);
    EXPECT_EQ(bubbleText(), "I need to choose a valentine card too. Which one should I go for?");
    closeBubble();
    tapOn(workshop().item(3, 2));
    tapOn(workshop().item(3, 1));
    EXPECT_EQ(Which_Card_Selected, 1);
    h.step(0.3);
    pressNext();
    EXPECT_TRUE(Is_Phase2_Char_Done[2]);
}

// ---------------------------------------------------------------- the end

// After the last boy the judging scene follows, whichever order the boys
// were done in; before that, the boy selection. Until those scenes are in
// this build, the workshop says so and returns to the level screen.
TEST_F(Phase2Frame, EndGoesToTheBoySelectionOrAfterTheThirdBoyToTheJudging) {
    struct Case {
        int boy;
        bool othersDone;
    };
    for (const Case c : {Case{1, true}, Case{2, true}, Case{1, false}, Case{2, false}}) {
        SCOPED_TRACE(testing::Message() << c.boy << (c.othersDone ? " last" : " not last"));
        enter(c.boy);
        for (int b = 1; b <= 3; ++b) Is_Phase2_Char_Done[b] = c.othersDone && b != c.boy;
        for (int group = 1; group <= 3; ++group) {
            closeBubble();
            choose(group, 1);
            pressNext();
            if (group < 3) h.step(0.7);
        }
        // (The level screen, when it comes instead, clears the flags again.)
        EXPECT_TRUE(Is_Phase2_Char_Done[c.boy]);
        h.step(0.45);
        EXPECT_EQ(h.runningSceneName(), "Phase2");  // half a second, then the fade
        const std::string expected = c.othersDone ? kJudging : kBoySelection;
        EXPECT_TRUE(scene_test::stepUntilScene(h, expected));
    }
}

}  // namespace
