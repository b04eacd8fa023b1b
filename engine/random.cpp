// The shared random source: a Mersenne twister, seeded from the system until
// someone seeds it (scripted runs and tests do).
#include "engine/random.h"

#include <random>

namespace eng {

namespace {

std::mt19937& engine() {
    static std::mt19937 g{std::random_device{}()};
    return g;
}

}  // namespace

void seedRandom(uint32_t seed) { engine().seed(seed); }

uint32_t randomU32() { return uint32_t(engine()()); }

int randomInt(int lo, int hi) {
    if (hi <= lo) return lo;
    const uint64_t range = uint64_t(int64_t(hi) - int64_t(lo)) + 1;
    // Rejection sampling keeps every value equally likely.
    const uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % range);
    uint64_t v;
    do {
        v = randomU32();
    } while (v >= limit);
    return int(int64_t(lo) + int64_t(v % range));
}

float random01() { return float(randomU32() >> 8) * (1.0f / 16777216.0f); }

float randomMinus1To1() { return random01() * 2.0f - 1.0f; }

}  // namespace eng
