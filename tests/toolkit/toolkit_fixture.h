// A small stage for the toolkit's tests: a clean director with a running
// scene and layer, fixed 1/60 s frames, a seeded random source, a recording
// audio backend, and a temporary content folder with the few files the tests
// load (tiny PNGs, silent sound files, particle lists, a test skeleton).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/node.h"

namespace skel {
class SkeletonNode;
}

struct PlayedSound {
    std::string file;  // file name without its folder
    int id = 0;
    bool loop = false;
    double at = 0;  // director time when started
};

struct StoppedSound {
    int id = 0;
    double at = 0;
};

// Durations of the test skeleton's animations, in seconds.
struct FixtureAnimation {
    const char* name;
    float duration;
};
extern const std::vector<FixtureAnimation> kFixtureAnimations;
float fixtureDuration(const std::string& name);

class ToolkitTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override;
    void TearDown() override;

    // Whole frames covering `seconds` (at least one).
    void step(double seconds);
    void frames(int n);
    double now() const;
    // A tap at a design point (origin bottom-left): down, frame, up, frame.
    void tap(float x, float y);

    // Sets the design size that layout code reads as the window size.
    void setWindow(float w, float h);

    // A skeleton from the test files, added to the layer, "Idle" looping.
    skel::SkeletonNode* addSkeleton();

    std::vector<std::string> soundFiles() const;
    int soundCount(const std::string& file) const;
    bool stopped(int id) const;
    const StoppedSound* stopOf(int id) const;

    eng::Scene* scene_ = nullptr;
    eng::Layer* layer_ = nullptr;
    std::string contentDir_;

public:
    // Filled by the recording audio backend.
    static std::vector<PlayedSound> played_;
    static std::vector<StoppedSound> stopped_;
};
