// Plain value types shared by every engine module: vectors, sizes, rects,
// 2-D affine transforms and colours. Design units unless stated otherwise.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
};

// The default is 0 x 0, which Label takes to mean no box. Negative values are stored as given;
// Rect::empty() counts them as empty.
struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

// The far edges are derived from origin and size, so moving the origin moves the whole rect. With
// a negative size, maxX() or maxY() falls below the minimum.
struct Rect {
    Vec2 origin;  // bottom-left corner
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr float minX() const { return origin.x; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width / 2; }
    constexpr float midY() const { return origin.y + size.height / 2; }
    constexpr bool empty() const { return size.width <= 0 || size.height <= 0; }
    // Edges included, as hit tests expect. An empty rect contains nothing.
    constexpr bool contains(Vec2 p) const {
        // A NaN coordinate fails these comparisons, so a point mapped through the inverse of a
        // collapsed Affine is never inside.
        return !empty() && p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    constexpr bool intersects(const Rect& o) const {
        // Touching edges count: x ranges 0..10 and 10..15 meet, since 10 < 10 is false. Unlike
        // contains(), this has no empty() test, so a zero-size rect lying inside another
        // intersects it.
        return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
    }
    constexpr bool operator==(const Rect&) const = default;
};

// A box of texture coordinates whose sides may lie at infinity (the whole
// plane by default); empty when u0 > u1 or v0 > v1.
struct UvBox {
    float u0 = -INFINITY, v0 = -INFINITY, u1 = INFINITY, v1 = INFINITY;
    constexpr bool whole() const {
        return u0 == -INFINITY && v0 == -INFINITY && u1 == INFINITY && v1 == INFINITY;
    }
    constexpr bool operator==(const UvBox&) const = default;
};

// Affine map p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static constexpr Affine identity() { return {}; }
    static constexpr Affine translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr Affine scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // (this * o) applies o first, then this.
    constexpr Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine inverse() const;
    // Axis-aligned box around the image of r.
    Rect apply(const Rect& r) const;
};

// Default-constructed colours are white, and opaque where there is an alpha, so black or
// transparent must be set explicitly.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color4F&) const = default;
};

constexpr float kPi = 3.14159265358979323846f;
// 180 gives kPi, which is pi rounded to float, so the sine of the result is close to 0 but not
// exactly 0.
constexpr float degToRad(float d) { return d * kPi / 180.0f; }

}  // namespace eng
