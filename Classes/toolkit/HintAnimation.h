// The hint overlay: a transparent layer with a pointing hand that blinks over
// the spot the child should tap next, and hides when the child acts.
#pragma once

#include "engine/node.h"
#include "engine/sprite.h"

class HintAnimation : public eng::Layer {
public:
    static eng::Ptr<HintAnimation> create();
    bool init() override;

    // Immediate blink at `pos` (window units): `times` cycles of fade in
    // 0.5 s, wait 0.5 s, fade out 0.3 s, wait 0.2 s; -1 blinks without end.
    void BlinkHint(eng::Vec2 pos, int times);
    // Delayed blink: nothing shows for `delay` seconds (the hand is at scale
    // 0), then `times` cycles of fade in 0.3 s, wait 0.5 s, fade out 0.2 s,
    // wait 0.2 s at scale (POSX, POSY); -1 blinks without end.
    void BlinkHint(eng::Vec2 pos, float delay, int times);
    // Stops every blink and parks the sprites out of sight.
    void HideHint();

    eng::Sprite* hand() const { return hand_; }
    eng::Sprite* roundMarker() const { return round_; }
    eng::Sprite* secondHand() const { return secondHand_; }
    eng::Sprite* arrow() const { return arrow_; }

    const char* kind() const override { return "layer"; }

private:
    // Only the hand is ever shown; the others are kept for completeness of
    // the overlay and stay parked.
    eng::Sprite* hand_ = nullptr;
    eng::Sprite* round_ = nullptr;
    eng::Sprite* secondHand_ = nullptr;
    eng::Sprite* arrow_ = nullptr;
};
