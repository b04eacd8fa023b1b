// The round fade: an iris that closes over the outgoing scene and opens on
// the incoming one. The iris image "TransitionRoundFade.png" sits at the
// window centre above both scenes (z-order 2): scale 17 -> 1 over the first
// half, the scenes swap, 1 -> 17 over the second half, then it is removed.
// Input dispatch is off while it runs and on when it ends.
#pragma once

#include "engine/director.h"
#include "engine/sprite.h"

class TransitionRoundFade : public eng::TransitionScene {
public:
    // Null for a null incoming scene.
    static eng::Ptr<TransitionRoundFade> create(float duration, const eng::Ptr<eng::Scene>& incoming);
    bool init() override { return Scene::init(); }
    const char* kind() const override { return "transition"; }
    eng::Sprite* iris() const { return iris_; }
    // Whether the swap has happened (the incoming scene is the one drawn).
    bool incomingShown() const { return swapped_; }

    static constexpr const char* kIrisImage = "TransitionRoundFade.png";
    static constexpr float kOpenScale = 17.0f;
    static constexpr int kIrisZ = 2;

protected:
    void startTransition() override;

private:
    void swap();
    void handOver();
    eng::Sprite* iris_ = nullptr;
    bool swapped_ = false;
};
