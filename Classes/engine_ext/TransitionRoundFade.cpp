#include "engine_ext/TransitionRoundFade.h"

#include "engine/actions.h"
#include "engine_ext/scene_scaling.h"

eng::Ptr<TransitionRoundFade> TransitionRoundFade::create(float duration,
                                                          const eng::Ptr<eng::Scene>& incoming) {
    if (!incoming) return nullptr;
    eng::Ptr<TransitionRoundFade> t(new TransitionRoundFade());
    if (!t->init() || !t->initTransition(duration, incoming)) return nullptr;
    return t;
}

void TransitionRoundFade::handOver() {
    // The hand-over is a replacement of its own: the incoming scene takes
    // the banner room stored while the iris ran.
    applySceneScaleRatio(incoming());
    finish();
}

void TransitionRoundFade::swap() {
    setIncomingShown(true);
    swapped_ = true;
}

void TransitionRoundFade::startTransition() {
    setIncomingShown(false);
    swapped_ = false;
    float half = duration() / 2;
    auto iris = eng::Sprite::create(kIrisImage);
    if (!iris) {
        // No iris to draw: still swap at half time and end on time.
        runAction(
            eng::Sequence::create({eng::Delay::create(half), eng::Call::create([this] { swap(); }),
                                   eng::Delay::create(half), eng::Call::create([this] { handOver(); })}));
        return;
    }
    eng::Size win = eng::Director::get().winSize();
    iris->setPosition(win.width / 2, win.height / 2);
    iris->setScale(kOpenScale);
    addChild(iris, kIrisZ);
    iris_ = iris.get();
    iris->runAction(eng::Sequence::create({
        eng::ScaleTo::create(half, 1.0f),
        eng::Call::create([this] { swap(); }),
        eng::ScaleTo::create(half, kOpenScale),
        eng::Call::create([this] {
            iris_->removeFromParent();
            iris_ = nullptr;
            handOver();
        }),
    }));
}
