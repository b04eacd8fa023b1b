/*
 * Provides sequence steps that play a sound, swap an image or set a tag. Each does its work in
 * start(): the sound is tied to its action and is silenced by stop(), while the image swap is
 * handed to the target as an action of its own. Clones go back through create() with the original
 * arguments, so they carry no running state.
 */
#include "toolkit/custom_actions.h"

#include "engine/actions.h"
#include "engine/audio.h"

// --- SoundAction -----------------------------------------------------------

SoundAction::SoundAction(const std::string& file, float duration, int loop)
    : eng::TimedAction(duration), fileName_(file), loop_(loop) {}

eng::Ptr<SoundAction> SoundAction::create(const std::string& file, float duration, int loop) {
    // Written as a negated comparison so that a NaN duration is refused along with negative ones.
    if (file.empty() || !(duration >= 0)) return nullptr;
    return eng::Ptr<SoundAction>(new SoundAction(file, duration, loop));
}

void SoundAction::start(eng::Node* target) {
    // A restart (inside a repeat) must not leave the previous effect running.
    if (sounding_) eng::Audio::get().stopEffect(static_cast<int>(effectId_));
    eng::TimedAction::start(target);
    effectId_ =
        static_cast<unsigned int>(eng::Audio::get().playEffect(fileName_, loop_ != 0, 1.0f, 0.0f, 1.0f));
    // This flag, not the id, tells whether there is an effect to stop; getID() still returns the
    // last id after the stop.
    sounding_ = true;
}

// Nothing to do per step: the effect plays by itself and the action only measures its time.
void SoundAction::update(float) {}

void SoundAction::stop() {
    // stop() can come more than once (end, then the sequence moving on);
    // the effect is stopped once.
    if (sounding_) {
        sounding_ = false;
        eng::Audio::get().stopEffect(static_cast<int>(effectId_));
    }
    eng::TimedAction::stop();
}

eng::Ptr<eng::Action> SoundAction::clone() const { return create(fileName_, duration_, loop_); }

eng::Ptr<SoundAction> SoundAction::reverse() const { return create(fileName_, duration_, loop_); }

// --- ImageChange -----------------------------------------------------------

ImageChange::ImageChange(const std::string& file, float delay) : eng::TimedAction(delay), fileName_(file) {}

eng::Ptr<ImageChange> ImageChange::create(const std::string& file, float delay) {
    if (file.empty() || !(delay >= 0)) return nullptr;
    return eng::Ptr<ImageChange>(new ImageChange(file, delay));
}

eng::Ptr<ImageChange> ImageChange::create(const std::string& file) { return create(file, 0); }

void ImageChange::start(eng::Node* target) {
    eng::TimedAction::start(target);
    if (!target) return;
    eng::FrameAnimation anim;
    anim.frames = {fileName_};
    anim.delay = 0.1f;
    anim.loops = 1;
    anim.restoreOriginal = false;  // the new image stays
    // With a delay of 2 this waits 2 s, then plays one 0.1 s frame. This action's own duration is
    // also 2 s, so a following step starts at about the moment of the swap.
    eng::Ptr<eng::Sequence> swap =
        eng::Sequence::create({eng::Delay::create(duration_), eng::Animate::create(anim)});
    if (swap) target->runAction(swap);
}

void ImageChange::update(float) {}

eng::Ptr<eng::Action> ImageChange::clone() const { return create(fileName_, duration_); }

// --- TagChange -------------------------------------------------------------

eng::Ptr<TagChange> TagChange::create(unsigned int tag) { return eng::Ptr<TagChange>(new TagChange(tag)); }

void TagChange::start(eng::Node* target) {
    eng::InstantAction::start(target);
    if (target_) target_->setTag(static_cast<int>(tag_));
}

// Sets the same tag again, so repeated calls change nothing further.
void TagChange::update(float) {
    if (target_) target_->setTag(static_cast<int>(tag_));
}

eng::Ptr<eng::Action> TagChange::clone() const { return create(tag_); }
