// The girl of the dress-up and photo scenes: a layer of her own holding a
// figure of separate sprites (hair, eyes, body and face) who blinks. The
// scene moves the layer and adds her garments on it, over the figure.
//
//     auto girl = GirlFigure::create();   // back hair ... front hair
//     girl->setPosition(x, 0);
//     addChild(girl);
//     girl->startBlinking();
#pragma once

#include "engine/node.h"
#include "engine/sprite.h"

class GirlFigure : public eng::Layer {
public:
    static eng::Ptr<GirlFigure> create();
    // Builds the sprites, back to front, each at the layout scale (POSX,
    // POSY). A missing image leaves its sprite null.
    bool init() override;
    // For ever: every 3.2 s the eyes close for 0.2 s (after 3.0 s the closed
    // eyes are shown and the eyelashes hidden, then back).
    void startBlinking();

    eng::Sprite* eyeballRight() const { return eyeballRight_; }
    eng::Sprite* eyeballLeft() const { return eyeballLeft_; }
    eng::Sprite* body() const { return body_; }
    eng::Sprite* lips() const { return lips_; }
    eng::Sprite* eyebrows() const { return eyebrows_; }

private:
    struct Layout;
    eng::Sprite* backHair_ = nullptr;
    eng::Sprite* eyeBack_ = nullptr;
    eng::Sprite* eyeballRight_ = nullptr;
    eng::Sprite* eyeballLeft_ = nullptr;
    eng::Sprite* body_ = nullptr;
    eng::Sprite* lips_ = nullptr;
    eng::Sprite* eyelashes_ = nullptr;
    eng::Sprite* closedEyes_ = nullptr;
    eng::Sprite* eyebrows_ = nullptr;
    eng::Sprite* frontHair_ = nullptr;
};
