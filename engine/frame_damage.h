// What a frame would draw, beside the last frame drawn: whether there is
// anything new to draw, and where the screen changed. The director keeps
// one and drives it every frame it is told to keep unchanged frames.
//
// record() visits a scene drawing nothing and takes the frame's signature
// (every draw's texture, vertices, indices, blend and mask, the renderer's
// writes into off-screen targets, the window and design sizes) and, for each
// triangle, a hash of it and everything it is drawn with, and its corners.
// It tells whether the frame differs from the last one drawn (always, before
// the first or after invalidate()). drawn() makes the recorded frame the
// last one drawn and gives its damage: the triangles that changed, appeared
// or went since (of each, the part whose texture can change a pixel), or the
// whole screen after an off-screen write, a new window
// or design size, or invalidate().
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/renderer.h"

namespace eng {

class Node;

class FrameDamage {
public:
    FrameDamage();
    ~FrameDamage();
    FrameDamage(const FrameDamage&) = delete;
    FrameDamage& operator=(const FrameDamage&) = delete;

    // One triangle of a frame: a hash of its vertices and everything it is
    // drawn with, its corners (design units) and texture coordinates, and
    // the texture coordinates outside which it changes no pixel.
    struct DrawRecord {
        uint64_t hash;
        ScreenDamage::Triangle corners;
        Vec2 uv[3] = {};
        UvBox changing;
    };

    // Takes what drawing `scene` (may be null) would draw now; true when
    // that differs from the last frame drawn.
    bool record(Node* scene, unsigned long targetWrites, Size frame, Size design);
    // The frame recorded last is drawn: its damage since the one before.
    ScreenDamage drawn();
    // The next frame recorded is new, whatever it holds, and damages all.
    void invalidate() { valid_ = false; }
    // Forgets the last frame drawn (and invalidates).
    void reset();

    // The triangles that changed, appeared or went between two frames
    // (never whole).
    static ScreenDamage damageSince(const std::vector<DrawRecord>& before,
                                    const std::vector<DrawRecord>& now);

private:
    class Recorder;
    std::unique_ptr<Recorder> recorder_;
    bool valid_ = false;
    uint64_t signature_ = 0, recordedSignature_ = 0;
    // The draws of the last frame drawn and of the one just recorded, and
    // what each was drawn onto.
    std::vector<DrawRecord> drawn_, recorded_;
    unsigned long drawnWrites_ = 0, recordedWrites_ = 0;
    Size drawnFrame_, drawnDesign_, recordedFrame_, recordedDesign_;
};

}  // namespace eng
