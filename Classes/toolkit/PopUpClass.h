// The speech bubble of the story level: a layer a scene creates once and then
// opens at a point with a line of text and closes again, each with a short
// scale animation and a sound. Unless its scene turns the backdrop off, an
// open bubble lays a touch-absorbing backdrop under itself.
#pragma once

#include <string>

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/sprite.h"

class PopUpClass : public eng::Layer {
public:
    static eng::Ptr<PopUpClass> create();
    bool init() override;

    // Opens the bubble at `pos` (window units), scaling it to (scaleX,
    // scaleY) over 0.2 s, with `text`. A negative scaleX mirrors the bubble;
    // the text still reads normally.
    void setPopUpImgPosition(eng::Vec2 pos, float scaleX, float scaleY, const std::string& text);
    // Closes the bubble (scale to 0 over 0.2 s) and lifts the backdrop.
    void closePopup();
    // Closes now and opens again with the new arguments 0.8 s later.
    void repeateOpenPopUp(eng::Vec2 pos, float scaleX, float scaleY, const std::string& text);
    // The backdrop's tap handler: the backdrop only swallows touches.
    void onClick(eng::MenuItemImage* sender);
    // Whether the bubbles opened from now on lay the backdrop (on at first).
    void setSwallowsTouches(bool on) { swallowsTouches_ = on; }
    bool swallowsTouches() const { return swallowsTouches_; }

    eng::Sprite* bubble() const { return bubble_; }
    eng::Label* label() const { return label_; }
    eng::MenuItemImage* backdropItem() const { return backdropItem_; }
    eng::Menu* backdropMenu() const { return backdropMenu_; }

    // Label placement by the text's length in bytes.
    struct LabelLayout {
        eng::Vec2 offset;  // from the bubble's centre, in the bubble's space
        eng::Size box;
    };
    static LabelLayout labelLayoutFor(size_t textBytes);

private:
    eng::Sprite* bubble_ = nullptr;
    eng::Label* label_ = nullptr;
    eng::MenuItemImage* backdropItem_ = nullptr;
    eng::Menu* backdropMenu_ = nullptr;
    bool swallowsTouches_ = true;
};
