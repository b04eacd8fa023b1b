/*
 * Exercises helper functions for layout scaling, sprite creation, skeleton slots and animations,
 * tap sounds, a scale effect and text fitting. Tests that depend on scale set the window first,
 * because the layout factors come from its current size and feed both createSprite on a layer and
 * the scale effect. The others call a helper and read back its result, the object it changed or
 * the played_ record.
 */
#include <gtest/gtest.h>

#include "engine/actions.h"
#include "engine/label.h"
#include "engine_ext/label_fit.h"
#include "skeleton/skeleton.h"
#include "toolkit/helpers.h"
#include "toolkit_fixture.h"

namespace {

using HelpersTest = ToolkitTest;

TEST_F(HelpersTest, LayoutFactorsFollowTheWindowAtEveryUse) {
    struct Case {
        float w, h, posx, posy;
    };
    // In landscape the width is divided by 1024 and the height by 768, so 1280 x 768 gives 1.25
    // and 1. Portrait swaps the divisors: 768 x 1024 gives 1 and 1, not 0.75 and 1.33. The square
    // sits on the border between the two and gets about 0.977 on both axes.
    const Case cases[] = {
        {1024, 768, 1, 1},
        {2048, 1536, 2, 2},
        {1280, 768, 1.25f, 1},
        {768, 1024, 1, 1},                             // portrait divides the other way round
        {1000, 1000, 1000.0f / 1024, 1000.0f / 1024},  // square: both by 1024
    };
    for (const Case& c : cases) {
        setWindow(c.w, c.h);
        EXPECT_FLOAT_EQ(POSX, c.posx) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(POSY, c.posy) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(512 * POSX, 512 * c.posx);
        EXPECT_FLOAT_EQ(layoutMeanScale(), (c.posx + c.posy) / 2);
    }
}

TEST_F(HelpersTest, CreateSpriteTakesTheLayoutScaleOnlyOnALayer) {
    for (float factor : {1.0f, 2.0f}) {
        setWindow(1024 * factor, 768 * factor);
        // The four forms pair separate coordinates or a Vec2 with a missing or a given z-order. A
        // missing one must come out as 0, as zs lists.
        eng::Sprite* onLayer[4] = {
            createSprite(layer_, "toolkit_a.png", 10, 20),
            createSprite(layer_, "toolkit_a.png", 10, 20, 7),
            createSprite(layer_, "toolkit_a.png", eng::Vec2(10, 20)),
            createSprite(layer_, "toolkit_a.png", eng::Vec2(10, 20), 7),
        };
        const int zs[4] = {0, 7, 0, 7};
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(onLayer[i], nullptr);
            SCOPED_TRACE(testing::Message() << "form " << i + 1 << " factor " << factor);
            EXPECT_EQ(onLayer[i]->parent(), layer_);
            EXPECT_EQ(onLayer[i]->position(), eng::Vec2(10, 20));
            EXPECT_EQ(onLayer[i]->localZOrder(), zs[i]);
            EXPECT_FLOAT_EQ(onLayer[i]->scaleX(), factor);
            EXPECT_FLOAT_EQ(onLayer[i]->scaleY(), factor);
            EXPECT_EQ(onLayer[i]->anchorPoint(), eng::Vec2(0.5f, 0.5f));
            EXPECT_EQ(onLayer[i]->imageName(), "toolkit_a.png");
        }
        // A node is drawn with its parent's scale applied on top of its own. At factor 2, a child
        // that took the layout scale as well would appear at 4 times its size, so its own scale
        // must stay 1.
        eng::Sprite* child = createSprite(onLayer[0], "toolkit_b.png", 5, 6, 3);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->parent(), onLayer[0]);
        EXPECT_FLOAT_EQ(child->scaleX(), 1);
        EXPECT_FLOAT_EQ(child->scaleY(), 1);
    }
    EXPECT_EQ(createSprite(nullptr, "toolkit_a.png", 1, 2), nullptr);
}

TEST_F(HelpersTest, AnimationDurationIsAnExactNameLookUp) {
    skel::SkeletonNode* s = addSkeleton();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(GetAnimationDuration(s, "Idle"), fixtureDuration("Idle"));
    EXPECT_FLOAT_EQ(GetAnimationDuration(s, "Lookaround"), fixtureDuration("Lookaround"));
    // A name that is not found gives 0 rather than an error, and so does a null skeleton below. A
    // caller that waits for the returned time would therefore not wait at all.
    EXPECT_FLOAT_EQ(GetAnimationDuration(s, "idle"), 0);  // case matters
    EXPECT_FLOAT_EQ(GetAnimationDuration(s, "Idle "), 0);
    EXPECT_FLOAT_EQ(GetAnimationDuration(s, "Dance"), 0);
    // The answer does not depend on what is playing.
    s->setAnimation(0, "Lookaround", false);
    step(0.5);
    EXPECT_FLOAT_EQ(GetAnimationDuration(s, "Lookaround"), fixtureDuration("Lookaround"));
    EXPECT_FLOAT_EQ(GetAnimationDuration(nullptr, "Idle"), 0);
}

TEST_F(HelpersTest, HideSlotZeroesOnlyTheAlpha) {
    skel::SkeletonNode* s = addSkeleton();
    ASSERT_NE(s, nullptr);
    // Red and green are neither 0 nor 1, so resetting the whole colour instead of its alpha would
    // show up in the checks below.
    s->setSlotColor("i-pad", eng::Color4F{0.5f, 0.25f, 1, 1});
    HideSlot(s, "i-pad");
    const eng::Color4F c = s->slotColor("i-pad");
    EXPECT_FLOAT_EQ(c.a, 0);
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.25f);
    EXPECT_FLOAT_EQ(s->slotColor("body").a, 1);
}

TEST_F(HelpersTest, TapSoundsPlayTheirFileOnce) {
    TapSound();
    TapButtonSound();
    ASSERT_EQ(played_.size(), 2u);
    EXPECT_EQ(played_[0].file, "Other button.mp3");
    EXPECT_EQ(played_[1].file, "Tap Button.mp3");
    EXPECT_FALSE(played_[0].loop);
    EXPECT_FALSE(played_[1].loop);
}

TEST_F(HelpersTest, ScaleInOutEndsAtTheMeanScaleWhateverTheStart) {
    // Starting at 0 and at 3 reaches the peak from below and from above. The effect has to aim at
    // absolute scales: one that multiplied the current scale would never leave 0.
    for (float start : {0.0f, 3.0f}) {
        setWindow(2048, 1024);  // POSX 2, POSY 4/3: mean 5/3
        const float mean = layoutMeanScale();
        eng::Ptr<eng::Node> node = eng::Node::create();
        layer_->addChild(node);
        node->setScale(start);
        ScaleInOutEffectOnce(node.get());
        EXPECT_NE(node->actionByTag(kScaleInOutTag), nullptr);
        // With a mean of 5/3, the peak at 0.2 s is 1.1 * 1.667 = 1.833, and 0.4 s brings the node
        // back to 1.667. Both axes share the mean although POSX and POSY differ here.
        step(0.2);
        EXPECT_NEAR(node->scaleX(), 1.1f * mean, 1e-3);
        EXPECT_NEAR(node->scaleY(), 1.1f * mean, 1e-3);
        step(0.2);
        EXPECT_NEAR(node->scaleX(), mean, 1e-4);
        EXPECT_NEAR(node->scaleY(), mean, 1e-4);
        // The finished effect gets one more frame to leave the node; after that its tag finds
        // nothing.
        frames(1);
        EXPECT_EQ(node->actionByTag(kScaleInOutTag), nullptr);
    }
}

TEST_F(HelpersTest, WrapTextShrinksToTheIntegerPartAndNeverEnlarges) {
    struct Case {
        float widthFactor;  // the box width as a share of the text's width
        float expected;     // font size afterwards, from 40
    };
    const Case cases[] = {
        {0.5f, 20},   // 200 for a text 400 wide
        {0.99f, 39},  // 39.6: the integer part is taken before comparing
        {1.0f, 40},   // fits exactly
        {1.5f, 40},   // never enlarged
    };
    for (const Case& c : cases) {
        eng::Ptr<eng::Label> label = eng::Label::create("Choose your level", "ARLRDBD.ttf", 40);
        ASSERT_NE(label, nullptr);
        layer_->addChild(label);
        const float width = label->contentSize().width;
        ASSERT_GT(width, 0);
        // The box is only 1 high, yet a text that fits in width keeps its size, so height plays no
        // part. At factor 0.5 the size is 40 * 0.5 = 20, while 1.5 would give 60 and is held at
        // 40.
        wrapText(label.get(), eng::Size(width * c.widthFactor, 1));
        EXPECT_FLOAT_EQ(label->fontSize(), c.expected) << c.widthFactor;
    }
    // Nothing to measure: left alone.
    eng::Ptr<eng::Label> empty = eng::Label::create("", "ARLRDBD.ttf", 40);
    wrapText(empty.get(), eng::Size(10, 10));
    EXPECT_FLOAT_EQ(empty->fontSize(), 40);
}

}  // namespace
