// Jack's drawing, a part of his workshop (story/Phase2_Jack.h): the sheet,
// the pencil, the strokes and how far they came.
#pragma once

#include <vector>

#include "engine/render_texture.h"
#include "story/Phase2.h"

// The drawing: the cover paper is copied once into a render texture that
// lies over the portrait. Every move of the finger stamps the eraser into
// it, once per window unit the pencil's tip travelled since the last stamp,
// writing alpha only (source factor zero, destination one minus source
// colour), so the cover turns transparent where the eraser is opaque and
// the portrait shows through. Progress is counted by 30 invisible markers
// laid over the sheet, at most one reached per move.
class JackDrawing {
public:
    explicit JackDrawing(Phase2& frame) : frame_(frame) {}

    // The blank sheet and its cover, on `layer`, under the portrait.
    void addPaper(eng::Layer* layer);
    // The eraser, the surface over `portrait`, the pencil and the markers.
    void addTools(eng::Sprite* portrait);
    // The pencil comes out and the cover is copied into the surface.
    void start();
    // The pencil, its shadow and the sheet go away (the drawing is done).
    void putAway();

    // A touch on the pencil, once it is out, takes it; true when taken.
    bool touchBegan();
    void touchMoved();
    void touchEnded();

    eng::Sprite* coverPaper() const { return cover_; }
    eng::Sprite* paperArea() const { return paperArea_; }
    eng::Sprite* pencil() const { return pencil_; }
    eng::Sprite* pencilShadow() const { return pencilShadow_; }
    eng::Sprite* eraser() const { return eraser_; }
    eng::RenderTexture* drawingSurface() const { return surface_; }
    eng::Sprite* marker(int m) const;  // 1..30
    int floorCounter() const { return floorCounter_; }
    bool isDrawing() const { return isDrawing_; }

    struct Layout;

private:
    void stampEraser(int times);
    void drawingSound();
    void countProgress();
    void complete();
    void parkPencil();
    void wigglePencil();

    Phase2& frame_;
    eng::Layer* layer_ = nullptr;
    eng::Sprite* paperArea_ = nullptr;
    eng::Sprite* cover_ = nullptr;
    eng::Sprite* portrait_ = nullptr;  // what the strokes uncover (Jack's)
    eng::Sprite* pencil_ = nullptr;
    eng::Sprite* pencilShadow_ = nullptr;
    eng::Sprite* eraser_ = nullptr;
    eng::RenderTexture* surface_ = nullptr;
    std::vector<eng::Sprite*> markers_;
    std::vector<bool> markerTaken_;  // by the pencil's tip; shown as opacity 250
    bool pencilOut_ = false;         // the pencil answers a touch; shown at full opacity
    bool isDrawing_ = false;
    Cooldown praiseHold_;       // the halfway praise, once per hold
    Cooldown sketchSoundHold_;  // the sketching sound restarts after it
    unsigned int soundId_ = 0;
    int floorCounter_ = 0;
    eng::Vec2 tip_, lastTip_;
};
