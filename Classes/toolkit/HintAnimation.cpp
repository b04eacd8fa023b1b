/*
 * Blinks a pointing hand over a spot by running fade actions on one sprite. init builds the
 * sprites, hidden or parked far off; it has to succeed first, as the other methods use the sprite
 * pointers unchecked. Each BlinkHint stops whatever the hand was doing before it starts a new run,
 * and HideHint stops and parks everything until the next call.
 */
#include "toolkit/HintAnimation.h"

#include "engine/actions.h"
#include "toolkit/beats.h"
#include "toolkit/helpers.h"

namespace {

const char* const kHandImage = "Common_Indication_Hand.png";
const char* const kRoundImage = "Common_Indication_Round.png";
const char* const kArrowImage = "Common_ArrowIndication.png";

const eng::Vec2 kParkedAtCreation(1000000, 1000000);
const eng::Vec2 kParkedHand(10000, 100000);
const eng::Vec2 kParkedOther(10000, 10000);

// One blink: fade in, hold, fade out, rest.
eng::Ptr<eng::TimedAction> blinkCycle(float in, float hold, float out, float rest) {
    // With the immediate blink's times a cycle lasts 0.5 + 0.5 + 0.3 + 0.2 = 1.5 s; with the
    // delayed one's, 1.2 s.
    return eng::Sequence::create({eng::FadeIn::create(in), eng::Delay::create(hold),
                                  eng::FadeOut::create(out), eng::Delay::create(rest)});
}

// `times` cycles; a negative count blinks for ever.
eng::Ptr<eng::TimedAction> repeatedBlink(eng::Ptr<eng::TimedAction> cycle, int times) {
    if (!cycle) return nullptr;
    // Tested before the cast below, which would turn -1 into a huge unsigned count.
    if (times < 0) return beat::forever(cycle);
    return eng::Repeat::create(cycle, static_cast<unsigned>(times));
}

}  // namespace

eng::Ptr<HintAnimation> HintAnimation::create() { return eng::makeInit<HintAnimation>(); }

bool HintAnimation::init() {
    if (!eng::Layer::init()) return false;
    const float mean = layoutMeanScale();

    eng::Ptr<eng::Sprite> hand = eng::Sprite::create(kHandImage);
    if (!hand) return false;
    hand->setScale(mean);
    hand->setPosition(kParkedAtCreation);
    addChild(hand, 1);
    // The fade-in starts from this zero, so the first blink doesn't flash.
    hand->setOpacity(0);
    hand_ = hand.get();

    eng::Ptr<eng::Sprite> round = eng::Sprite::create(kRoundImage);
    if (!round) return false;
    round->setScale(mean);
    round->setPosition(kParkedAtCreation);
    addChild(round);
    round->setOpacity(0);
    round_ = round.get();

    eng::Ptr<eng::Sprite> second = eng::Sprite::create(kHandImage);
    if (!second) return false;
    second->setAnchorPoint(eng::Vec2(0, 1));
    second->setScale(mean);
    addChild(second);
    second->setVisible(false);
    secondHand_ = second.get();

    arrow_ = createSprite(this, kArrowImage, 10000, 10000, 20);
    return arrow_ != nullptr;
}

void HintAnimation::BlinkHint(eng::Vec2 pos, int times) {
    hand_->stopAllActions();
    hand_->setVisible(true);
    hand_->setPosition(pos);
    if (eng::Ptr<eng::TimedAction> blink = repeatedBlink(blinkCycle(0.5f, 0.5f, 0.3f, 0.2f), times))
        hand_->runAction(blink);
}

// Scale 0 hides the hand during the delay even if a stopped fade left it half opaque. With a delay
// of 2 and 3 times, the run ends after 2 + 3 * 1.2 = 5.6 s.
void HintAnimation::BlinkHint(eng::Vec2 pos, float delay, int times) {
    hand_->setScale(0);
    hand_->stopAllActions();
    hand_->setVisible(true);
    hand_->setPosition(pos);
    eng::Ptr<eng::TimedAction> blink = repeatedBlink(blinkCycle(0.3f, 0.5f, 0.2f, 0.2f), times);
    if (!blink) return;
    eng::Ptr<eng::Sequence> seq =
        eng::Sequence::create({eng::Delay::create(delay), eng::ScaleTo::create(0, POSX, POSY), blink});
    if (seq) hand_->runAction(seq);
}

void HintAnimation::HideHint() {
    // Stopped before the opacity is cleared, or a running fade would raise it again on the next
    // frame.
    hand_->stopAllActions();
    hand_->setPosition(kParkedHand);
    hand_->setOpacity(0);

    round_->stopAllActions();
    round_->setPosition(kParkedHand);
    round_->setOpacity(0);

    arrow_->stopAllActions();
    arrow_->setPosition(kParkedOther);
    arrow_->setAnchorPoint(eng::Vec2(0.5f, 0.5f));

    secondHand_->stopAllActions();
    secondHand_->setPosition(kParkedOther);
}
