/*
 * Plays sparkle bursts with their sounds, and restarts one lasting effect for taps. ResetParticle
 * only stores the flag and point and schedules ResetTimer, which reads them when it fires and
 * makes a new particle system. A repeating sweep later removes the bursts that have run out.
 */
#include "toolkit/ParticleSetup.h"

#include <vector>

#include "engine/audio.h"
#include "engine/director.h"
#include "toolkit/helpers.h"

namespace {

const char* const kTapFile = "valentineparticle.plist";
const char* const kToolFile = "ToolCompleteParticle.plist";
const char* const kPhaseFile = "PhaseCompleteParticle.plist";
const char* const kToolSound = "Sparkle 4.mp3";
const char* const kPhaseSound = "Sparkle 2.mp3";
const char* const kBurstKey = "ResetTimer";
const char* const kSweepKey = "SweepBursts";
// Bursts are never reused; finished ones are dropped now and then.
constexpr float kSweepInterval = 2.0f;
constexpr int kBurstTag = 7100;

}  // namespace

eng::Ptr<ParticleSetup> ParticleSetup::create() { return eng::makeInit<ParticleSetup>(); }

// The parent keeps the layer alive; the returned pointer doesn't own it.
ParticleSetup* ParticleSetup::addTo(eng::Node* parent, int z) {
    eng::Ptr<ParticleSetup> layer = create();
    if (!layer || !parent) return nullptr;
    parent->addChild(layer, z);
    return layer.get();
}

void sparkle(ParticleSetup* layer, eng::Vec2 point) {
    if (layer) layer->ResetParticle(false, point, 0);
}

bool ParticleSetup::init() {
    if (!eng::Layer::init()) return false;
    eng::Ptr<eng::ParticleSystem> tap = eng::ParticleSystem::create(kTapFile);
    if (!tap) return false;
    tap->setScale(POSX, POSY);
    addChild(tap, kTapZ);
    // Nothing is emitted until the first tap.
    tap->stopSystem();
    tapParticles_ = tap.get();
    schedule([this](float) { sweepFinishedBursts(); }, kSweepKey, kSweepInterval);
    return true;
}

// If a phase burst is due in 1 s and a sparkle comes after 0.4 s, a single tool burst shows at 1
// s, at the sparkle's point. A negative delay counts as 0.
void ParticleSetup::ResetParticle(bool phase, eng::Vec2 point, float delay) {
    phase_ = phase;
    burstPoint_ = point;
    // A pending request keeps its time; only what it shows changes.
    if (!isScheduled(kBurstKey))
        scheduleOnce([this](float) { ResetTimer(); }, delay > 0 ? delay : 0, kBurstKey);
}

void ParticleSetup::ResetTimer() {
    eng::Ptr<eng::ParticleSystem> burst;
    if (!phase_) {
        // Played before the effect is loaded, so the sound is heard even if loading fails.
        playOnce(kToolSound);
        burst = eng::ParticleSystem::create(kToolFile);
        if (!burst) return;
        burst->setScale(POSX, POSY);
        burst->setPosition(burstPoint_);
        addChild(burst, kToolBurstZ, kBurstTag);
        bursts_.push_back(burst);
    } else {
        playOnce(kPhaseSound);
        burst = eng::ParticleSystem::create(kPhaseFile);
        if (!burst) return;
        burst->setScale(POSX, POSY);
        const eng::Size win = eng::Director::get().winSize();
        // The phase burst ignores the stored point; in a 1024 by 768 window it sits at (512, 768).
        burst->setPosition(win.width / 2, win.height);
        addChild(burst, kPhaseBurstZ, kBurstTag);
        bursts_.push_back(burst);
    }
}

void ParticleSetup::tapResetParticle(eng::Vec2 point) {
    playOnce(kToolSound);
    tapParticles_->stopSystem();
    tapParticles_->setPosition(point);
    tapParticles_->resetSystem();
}

// A burst goes once it has stopped emitting and its last particle is gone, so it may linger up to
// one interval. One that already left this layer is just dropped from the list. The list's own
// reference keeps the burst valid while removeChild runs.
void ParticleSetup::sweepFinishedBursts() {
    std::erase_if(bursts_, [this](const eng::Ptr<eng::ParticleSystem>& ps) {
        if (ps->parent() != this) return true;
        if (ps->isActive() || ps->particleCount() > 0) return false;
        removeChild(ps.get());
        return true;
    });
}
