// The one seedable random source. Everything that draws random numbers uses
// it, so a seeded run is reproducible.
#pragma once

#include <cstdint>

namespace eng {

void seedRandom(uint32_t seed);
// Uniform 32-bit value.
uint32_t randomU32();
// Uniform integer in [lo, hi] (inclusive). hi < lo returns lo.
int randomInt(int lo, int hi);
// Uniform float in [0, 1).
float random01();
// Uniform float in [-1, 1).
float randomMinus1To1();

}  // namespace eng
