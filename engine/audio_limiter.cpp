/*
 * Scales 16-bit frames in place by one gain shared by the channels of a frame, and keeps that gain
 * between calls so recovery carries on across buffers.
 */
#include "engine/audio_limiter.h"

#include <algorithm>
#include <cmath>

namespace eng {

void PeakLimiter::process(int16_t* samples, size_t count, int channels) {
    if (!samples || channels <= 0) return;
    const float ceiling = kLimiterCeiling * 32767.0f;
    // Per frame, the gain recovers by this share of what it lacks of 1.
    const float recover = 1.0f - std::exp(-1.0f / (kLimiterRelease * float(rate_)));
    const size_t frames = count / size_t(channels);
    for (size_t f = 0; f < frames; ++f) {
        int16_t* frame = samples + f * size_t(channels);
        float peak = 0;
        for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(float(frame[c])));
        gain_ += (1.0f - gain_) * recover;
        // Checked after the recovery step, so the ceiling wins: a peak of 32767 brings the gain
        // down to 0.944 before this frame is scaled.
        if (peak * gain_ > ceiling) gain_ = ceiling / peak;
        for (int c = 0; c < channels; ++c) frame[c] = int16_t(std::lround(float(frame[c]) * gain_));
    }
}

}  // namespace eng
