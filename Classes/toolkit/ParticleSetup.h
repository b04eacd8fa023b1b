// The sparkle layer on top of a scene: a burst with a sound where the child
// tapped a button or did something right, a bigger burst from the top of the
// screen when a phase is done, and a particle effect at a tap on nothing.
#pragma once

#include <vector>

#include "engine/node.h"
#include "engine/particles.h"

// Where the menus and the dress-up put their sparkle layer.
inline constexpr int kParticleLayerZ = 100;

class ParticleSetup : public eng::Layer {
public:
    static eng::Ptr<ParticleSetup> create();
    // A sparkle layer added to `parent` at `z`; null when none could be made.
    static ParticleSetup* addTo(eng::Node* parent, int z = kParticleLayerZ);
    bool init() override;

    // Requests a burst after `delay` seconds: a tool burst at `point` (window
    // units) when `phase` is false, a phase burst at the top centre when
    // true. A request made while another is pending takes over its flag and
    // point but keeps the time the pending one was due.
    void ResetParticle(bool phase, eng::Vec2 point, float delay);
    // The burst itself, run by the schedule ResetParticle sets.
    void ResetTimer();
    // Cuts the tap effect off and starts it again at `point`, with a sound.
    void tapResetParticle(eng::Vec2 point);

    eng::ParticleSystem* tapParticles() const { return tapParticles_; }
    bool phaseFlag() const { return phase_; }

    static constexpr int kTapZ = 10000;
    static constexpr int kToolBurstZ = 10000;
    static constexpr int kPhaseBurstZ = 9990;

private:
    void sweepFinishedBursts();
    bool phase_ = false;
    eng::Vec2 burstPoint_;
    eng::ParticleSystem* tapParticles_ = nullptr;
    std::vector<eng::Ptr<eng::ParticleSystem>> bursts_;  // not yet swept
};

// A tool burst at `point` at once, on `layer` when the scene has one: the
// sparkle under the finger as a button is pressed.
void sparkle(ParticleSetup* layer, eng::Vec2 point);
