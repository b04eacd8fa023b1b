/*
 * Turns the window's size into two layout factors and builds sprites, skeleton look-ups, sounds
 * and a small pulse on them. The factors are worked out afresh at each call, but a sprite keeps
 * the scale it was built with until someone sets it again. The createSprite overloads all end in
 * the one taking a point and a z-order, and both tap sounds go through playOnce.
 */
#include "toolkit/helpers.h"

#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "skeleton/skeleton.h"

// Portrait windows divide the width by 768 and the height by 1024; a square
// window divides both by 1024.
float layoutPosX() {
    const eng::Size s = eng::Director::get().winSize();
    return s.width / (s.width < s.height ? 768.0f : 1024.0f);
}

float layoutPosY() {
    const eng::Size s = eng::Director::get().winSize();
    return s.height / (s.width > s.height ? 768.0f : 1024.0f);
}

float layoutMeanScale() { return (layoutPosX() + layoutPosY()) / 2; }

eng::Sprite* createSprite(eng::Node* parent, const std::string& file, eng::Vec2 pos, int z) {
    if (!parent) return nullptr;
    eng::Ptr<eng::Sprite> sprite = eng::Sprite::create(file);
    if (!sprite) return nullptr;
    sprite->setPosition(pos);
    // A sprite on another sprite inherits its parent's layout scale.
    if (dynamic_cast<eng::Layer*>(parent)) sprite->setScale(POSX, POSY);
    parent->addChild(sprite, z);
    // The local Ptr lets go on return, so the raw pointer lives only as long as the parent or
    // another holder keeps the sprite.
    return sprite.get();
}

eng::Sprite* createSprite(eng::Node* parent, const std::string& file, eng::Vec2 pos) {
    return createSprite(parent, file, pos, 0);
}

eng::Sprite* createSprite(eng::Node* parent, const std::string& file, float x, float y) {
    return createSprite(parent, file, eng::Vec2(x, y), 0);
}

eng::Sprite* createSprite(eng::Node* parent, const std::string& file, float x, float y, int z) {
    return createSprite(parent, file, eng::Vec2(x, y), z);
}

float GetAnimationDuration(const skel::SkeletonNode* skeleton, const std::string& name) {
    if (!skeleton || !skeleton->data()) return 0;
    for (const skel::AnimationInfo& a : skeleton->data()->animations())
        if (a.name == name) return a.duration;
    return 0;
}

void HideSlot(skel::SkeletonNode* skeleton, const std::string& slot) {
    if (!skeleton) return;
    // The present colour is read first so that red, green and blue survive and only the alpha
    // changes.
    eng::Color4F c = skeleton->slotColor(slot);
    c.a = 0;
    skeleton->setSlotColor(slot, c);
}

int playOnce(const std::string& file) { return eng::Audio::get().playEffect(file, false, 1.0f, 0.0f, 1.0f); }

void TapSound() { playOnce("Other button.mp3"); }

void TapButtonSound() { playOnce("Tap Button.mp3"); }

void ScaleInOutEffectOnce(eng::Node* node) {
    if (!node) return;
    // Read once, so both steps aim at the same window's scale: a mean of 1.5 gives 1.65, then 1.5.
    const float mean = layoutMeanScale();
    eng::Ptr<eng::Sequence> seq =
        eng::Sequence::create({eng::ScaleTo::create(0.2f, 1.1f * mean), eng::ScaleTo::create(0.2f, mean)});
    if (!seq) return;
    seq->setTag(kScaleInOutTag);
    node->runAction(seq);
}
