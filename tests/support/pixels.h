// Reading pictures the game drew or saved: the colour at a point and how far
// two colours lie apart, for tests that compare screenshots and snapshots.
//
//     auto saved = eng::Texture::fromFile(dir + "Image_Save.png");
//     EXPECT_LT(pixels::difference(pixels::pixelAt(*saved, p), pixels::pixelAt(*shot, p)), 24);
#pragma once

#include <cstddef>
#include <cstdlib>

#include "engine/math.h"
#include "engine/texture.h"

namespace pixels {

// The colour at `p` (design units of the 1024 x 768 surface, origin
// bottom-left) of a picture of the screen at any pixel size, stored top row
// first, as a loaded PNG is.
inline eng::Color4B pixelAt(const eng::Texture& t, eng::Vec2 p) {
    const int x = int(p.x * float(t.width()) / 1024), y = t.height() - 1 - int(p.y * float(t.height()) / 768);
    const size_t i = (size_t(y) * size_t(t.width()) + size_t(x)) * 4;
    const auto& px = t.pixels();
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

// The sum of the red, green and blue differences (alpha left out).
inline int difference(eng::Color4B a, eng::Color4B b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

}  // namespace pixels
