// The mixer's output limiter: nothing passes its ceiling, what stays under
// it passes untouched, and after a loud moment the level comes back within
// a fraction of a second (a voice is not held down by a pop).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/audio_limiter.h"

namespace {

constexpr int kRate = 44100;
constexpr float kCeiling = eng::kLimiterCeiling * 32767;

// A stereo sine of `seconds` at `level` of full scale (above 1: what the
// mixer saturates at).
std::vector<int16_t> sine(float seconds, float level, float hz = 440) {
    std::vector<int16_t> out;
    for (int i = 0; i < int(seconds * kRate); ++i) {
        const float v = std::clamp(level * std::sin(2 * float(M_PI) * hz * float(i) / kRate), -1.0f, 1.0f);
        out.push_back(int16_t(std::lround(v * 32767)));
        out.push_back(int16_t(std::lround(v * 32767)));
    }
    return out;
}

int peakOf(const std::vector<int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    int p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(int(s[i])));
    return p;
}

TEST(PeakLimiter, HoldsEveryMixUnderTheCeiling) {
    const struct {
        const char* what;
        float level;
    } cases[] = {{"just over", 1.0f}, {"saturated", 1.6f}, {"far over", 4.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        eng::PeakLimiter limiter(kRate);
        std::vector<int16_t> s = sine(0.5f, c.level);
        limiter.process(s.data(), s.size(), 2);
        EXPECT_LE(peakOf(s), int(kCeiling) + 1);
        EXPECT_GT(peakOf(s), int(kCeiling * 0.98f)) << "limited, not muted";
    }
}

TEST(PeakLimiter, LeavesAQuietMixAlone) {
    eng::PeakLimiter limiter(kRate);
    std::vector<int16_t> s = sine(0.5f, 0.5f);
    const std::vector<int16_t> before = s;
    limiter.process(s.data(), s.size(), 2);
    EXPECT_EQ(s, before);
}

TEST(PeakLimiter, AVoiceAfterALoudPopComesBackWithinAFewTenthsOfASecond) {
    eng::PeakLimiter limiter(kRate);
    std::vector<int16_t> pop = sine(0.05f, 2.0f, 1500);
    limiter.process(pop.data(), pop.size(), 2);
    EXPECT_LT(limiter.gain(), 0.95f) << "the pop was held down";
    std::vector<int16_t> voice = sine(1.0f, 0.5f, 220);
    const std::vector<int16_t> unlimited = voice;
    limiter.process(voice.data(), voice.size(), 2);
    // Back to within 1 % from half a second on.
    EXPECT_GT(peakOf(voice, size_t(kRate), size_t(2 * kRate)),
              peakOf(unlimited, size_t(kRate), size_t(2 * kRate)) * 0.99);
    EXPECT_GT(limiter.gain(), 0.999f);
}

}  // namespace
