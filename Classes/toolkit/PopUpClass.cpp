/*
 * Shows a line of text in a bubble that grows from nothing at a given point and shrinks away on
 * closing. Opening and closing both set the global Is_Popup_Open, and replace each other's scale
 * action through a shared tag. When the popup swallows touches, opening also enables a backdrop
 * menu behind the bubble, which closing turns off again. repeateOpenPopUp chains the two with a
 * pause.
 */
#include "toolkit/PopUpClass.h"

#include "base/globals.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "toolkit/helpers.h"

namespace {

const char* const kBubbleImage = "Main_popup.png";
const char* const kBackdropImage = "PopUp_Bg.png";
const char* const kPopSound = "Thinking pop up.mp3";
const eng::Color4B kTextColour{115, 66, 188, 255};
// Tag of the bubble's open / close scale, so a new one replaces the last.
constexpr int kBubbleScaleTag = 7001;
constexpr float kScaleTime = 0.2f;
// Longer than the 0.2 s shrink, so the bubble is gone for about 0.6 s before it grows again.
constexpr float kReopenDelay = 0.8f;

// Longer lines sit higher and get a wider box. Rows: up to `maxBytes`.
struct LayoutRow {
    size_t maxBytes;
    float dx, dy, width, height;
};
// Must stay in rising order of maxBytes, as the first row that fits is taken.
constexpr LayoutRow kLayoutRows[] = {
    {10, -25, -50, 110, 180}, {20, -25, -20, 110, 180}, {30, -25, -10, 120, 180}, {40, -25, -5, 130, 180},
    {60, -25, -5, 150, 180},  {80, -25, -3, 207, 161},  {100, -25, -1, 210, 171},
};
constexpr LayoutRow kLongestRow{SIZE_MAX, -25, 0, 215, 185};

void playPopSound() { playOnce(kPopSound); }

}  // namespace

eng::Ptr<PopUpClass> PopUpClass::create() { return eng::makeInit<PopUpClass>(); }

// A text of 35 bytes passes the rows for 10, 20 and 30 and takes the one for 40: offset (-25, -5),
// box 130 by 180. An empty text takes the first row, and 101 bytes or more the longest one.
// Accented letters count for more than one byte, so ten of "é" measure 20.
PopUpClass::LabelLayout PopUpClass::labelLayoutFor(size_t textBytes) {
    LayoutRow row = kLongestRow;
    for (const LayoutRow& r : kLayoutRows) {
        if (textBytes <= r.maxBytes) {
            row = r;
            break;
        }
    }
    return {eng::Vec2(row.dx, row.dy), eng::Size(row.width, row.height)};
}

bool PopUpClass::init() {
    if (!eng::Layer::init()) return false;

    eng::Ptr<eng::MenuItemImage> item = eng::MenuItemImage::create(
        kBackdropImage, kBackdropImage, [this](eng::MenuItemImage* sender) { onClick(sender); });
    if (!item) return false;
    // Unseen at scale 0 until an opening enlarges it.
    item->setScale(0);
    item->setOpacity(250);
    backdropItem_ = item.get();

    eng::Ptr<eng::Menu> menu = eng::Menu::create({backdropItem_});
    if (!menu) return false;
    menu->setPosition(512 * POSX, 384 * POSY);
    addChild(menu);
    menu->setEnabled(false);
    backdropMenu_ = menu.get();

    // Added after the menu so that it draws above the backdrop.
    const eng::Size win = eng::Director::get().winSize();
    eng::Ptr<eng::Sprite> bubble = eng::Sprite::create(kBubbleImage);
    if (!bubble) return false;
    bubble->setPosition(win.width / 2, win.height / 2);
    bubble->setScale(0, 0);
    addChild(bubble);
    bubble_ = bubble.get();

    eng::Ptr<eng::Label> label = eng::Label::create("", kLabelFont, 100);
    if (!label) return false;
    const eng::Size b = bubble_->contentSize();
    label->setPosition(b.width / 2 - 25, b.height / 2 - 10);
    // The font size of 100 is an upper limit: the text is shrunk until it fits the box. The
    // position and box set here are replaced at each opening.
    label->setOverflow(eng::Overflow::Shrink);
    label->setBox(eng::Size(207, 190));
    label->setTextColor(kTextColour);
    label->setAlignment(eng::HAlign::Center, label->vAlign());
    bubble_->addChild(label);
    label_ = label.get();
    return true;
}

void PopUpClass::setPopUpImgPosition(eng::Vec2 pos, float scaleX, float scaleY, const std::string& text) {
    Is_Popup_Open = true;
    if (swallowsTouches_) {
        backdropItem_->setScale(1.5f);
        backdropMenu_->setEnabled(true);
    }

    // Only the tagged scale is stopped, so other actions on the bubble go on. Without this, a
    // shrink still running from a close would fight the new growth.
    bubble_->stopActionByTag(kBubbleScaleTag);
    bubble_->setScale(0, 0);
    bubble_->setPosition(pos);
    if (eng::Ptr<eng::ScaleTo> grow = eng::ScaleTo::create(kScaleTime, scaleX, scaleY)) {
        grow->setTag(kBubbleScaleTag);
        bubble_->runAction(grow);
    }

    // The tail is at the lower-right corner; a mirrored bubble keeps its text
    // readable by mirroring the label back.
    bubble_->setAnchorPoint(eng::Vec2(1, 0));
    // The label is the bubble's child and inherits its scale, so a bubble at -1 and a label at -1
    // give 1 on screen.
    label_->setScaleX(scaleX < 0 ? -1.0f : 1.0f);

    // Measured in bytes, as the text is stored (UTF-8).
    const LabelLayout layout = labelLayoutFor(text.size());
    const eng::Size b = bubble_->contentSize();
    // The row's offset counts from the bubble's centre, in the bubble's own unscaled units.
    label_->setPosition(b.width / 2 + layout.offset.x, b.height / 2 + layout.offset.y);
    label_->setBox(layout.box);
    label_->setString(text);

    playPopSound();
}

void PopUpClass::closePopup() {
    // Cleared at once, while the bubble is still shrinking for another 0.2 s.
    Is_Popup_Open = false;
    backdropItem_->setScale(0);
    // Done whether or not touches are swallowed now, so the backdrop can't stay enabled after a
    // close.
    backdropMenu_->setEnabled(false);
    bubble_->stopActionByTag(kBubbleScaleTag);
    if (eng::Ptr<eng::ScaleTo> shrink = eng::ScaleTo::create(kScaleTime, 0, 0)) {
        shrink->setTag(kBubbleScaleTag);
        bubble_->runAction(shrink);
    }
    playPopSound();
}

void PopUpClass::repeateOpenPopUp(eng::Vec2 pos, float scaleX, float scaleY, const std::string& text) {
    closePopup();
    // A later closePopup does not cancel this: the bubble opens anyway.
    eng::Ptr<eng::Sequence> reopen = eng::Sequence::create(
        {eng::Delay::create(kReopenDelay), eng::Call::create([this, pos, scaleX, scaleY, text] {
             // The text is captured by value, since the caller's string may be gone when the delay
             // ends.
             setPopUpImgPosition(pos, scaleX, scaleY, text);
         })});
    if (reopen) runAction(reopen);
}

// A press on the backdrop has no effect of its own; the bubble stays until closePopup is called.
void PopUpClass::onClick(eng::MenuItemImage*) {}
