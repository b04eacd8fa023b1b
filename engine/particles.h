// Particle systems from property-list files (the usual emitter keys:
// emitterType 0 gravity / 1 radius, maxParticles, duration (-1 forever),
// particleLifespan(+Variance), start/finishParticleSize(+Variance),
// start/finishColor{Red,Green,Blue,Alpha}(+Variance), angle(+Variance),
// speed(+Variance), gravityx/y, radialAcceleration, tangentialAcceleration,
// sourcePositionVariancex/y, maxRadius, minRadius, rotatePerSecond,
// textureFileName, blendFuncSource/Destination). Emission rate =
// maxParticles / particleLifespan. Particles live in the parent's space
// (free movement), so moving the system leaves old particles behind.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/texture.h"

namespace eng {

class ParticleSystem : public Node {
public:
    // A missing file or wrong-typed keys: one log line, and a system that
    // emits with defaults (never null for a non-empty name).
    static Ptr<ParticleSystem> create(const std::string& plistFile);
    bool initWithFile(const std::string& plistFile);
    void stopSystem();   // stop emitting; live particles finish
    void resetSystem();  // restart emission from time 0, dropping live particles
    bool isActive() const { return active_; }
    int particleCount() const;
    const std::string& file() const { return file_; }
    std::string imageName() const override { return file_; }
    const char* kind() const override { return "particles"; }
    void update(float dt) override;
    void draw(Renderer& r, const Affine& world, int opacity) override;
    void onEnter() override;

    struct Config;
    struct State;

private:
    std::string file_;
    bool active_ = true;
    std::shared_ptr<Config> cfg_;
    std::shared_ptr<State> st_;
};

}  // namespace eng
