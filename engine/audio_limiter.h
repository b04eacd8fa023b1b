// The mixer's last stage: the sounds are mixed with headroom (kMixHeadroom
// of full scale each), and a peak limiter on the mixed output holds every
// sample under kLimiterCeiling, so overlapping effects, voice and music never
// clip. The limiter acts only where the mix would pass the ceiling: its gain
// drops at once to what keeps the peak under it and comes back to 1 over
// kLimiterRelease seconds, so a voice is not pumped by a short pop.
#pragma once

#include <cstddef>
#include <cstdint>

namespace eng {

// The gain every effect and the music are mixed at (-3 dB): what two or
// three sounds of the pack at their peaks add up to stays under full scale.
constexpr float kMixHeadroom = 0.7f;
// The highest sample the output holds, as a share of full scale (-0.5 dB).
constexpr float kLimiterCeiling = 0.944f;
constexpr float kLimiterRelease = 0.15f;

class PeakLimiter {
public:
    explicit PeakLimiter(int sampleRate) : rate_(sampleRate > 0 ? sampleRate : 44100) {}
    // Limits interleaved 16-bit frames in place.
    void process(int16_t* samples, size_t count, int channels);
    float gain() const { return gain_; }

private:
    int rate_;
    float gain_ = 1;
};

}  // namespace eng
