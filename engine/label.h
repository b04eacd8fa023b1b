// Text labels. The data model lives here; rasterising is done by the text
// module (SDL_ttf) into a texture that is rebuilt when anything changes.
// Anchor (0.5, 0.5). Content size = the box when one is set, else the
// rendered text's size.
//
// A label with a box lays out when it is drawn or measured. Where frames are
// drawn, layOutAhead() (once a frame, before drawing) hands the layouts of
// such labels changed since to a thread of the text module, so that a long
// shrink-to-fit is worked out while the label is not yet on screen; the
// label takes the result when it needs it (or works it out itself, if the
// thread has not begun it). Either way the layout is the same.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/texture.h"

namespace eng {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
// None: text spills out of the box; Shrink: the largest font size (not above
// the set size) whose wrapped text fits the box.
enum class Overflow { None, Clamp, Shrink };

class Label : public Node {
public:
    // font: a font file name (".ttf"/".otf", looked up in content) or a
    // system font name; a font that cannot be loaded falls back to the
    // bundled font (logged once per name).
    static Ptr<Label> create(const std::string& text, const std::string& font, float size, Size box = {},
                             HAlign h = HAlign::Center, VAlign v = VAlign::Center);
    bool init(const std::string& text, const std::string& font, float size, Size box, HAlign h, VAlign v);
    using Node::init;

    void setString(const std::string& utf8);
    const std::string& string() const { return text_; }
    void setFont(const std::string& font);
    const std::string& font() const { return font_; }
    void setFontSize(float s);
    float fontSize() const { return fontSize_; }
    // A zero box means no box: one line per '\n', no wrapping.
    void setBox(Size box);
    Size box() const { return box_; }
    void setAlignment(HAlign h, VAlign v = VAlign::Center);
    HAlign hAlign() const { return hAlign_; }
    VAlign vAlign() const { return vAlign_; }
    void setOverflow(Overflow o);
    Overflow overflow() const { return overflow_; }
    void setTextColor(Color4B c);
    Color4B textColor() const { return textColor_; }
    // width <= 0 removes the outline.
    void setOutline(Color4B c, int width);
    int outlineWidth() const { return outlineWidth_; }

    // The font size actually used after shrink-to-fit (== fontSize otherwise).
    float renderedFontSize() const;
    // Rendered text size in design units at the used font size.
    Size textSize() const;
    // The centre of every drawn text pixel (outline included) in node
    // space: where the text's ink lies, whatever its box.
    std::vector<Vec2> inkPoints() const;

    std::string imageName() const override { return {}; }
    const char* kind() const override { return "label"; }
    void draw(Renderer& r, const Affine& world, int opacity) override;
    ~Label() override;

    // Starts laying out, away from the frame, every label with a box changed
    // since the last call. Called by the director where frames are drawn.
    static void layOutAhead();
    // Starts resolving system font names (the font library's first look-ups
    // are slow) on a thread, so that the first label in one does not; what
    // resolving has to log, the first label in the font logs, as without.
    static void resolveFontsAhead(const std::vector<std::string>& names);

    // Internal: the text module keeps its rasterised state here, and a
    // layout under way on its thread.
    struct Raster;
    struct Ahead;

private:
    void markDirty();
    void layoutNow() const;  // rasterises when dirty (text module)
    // Where the rasterised block of tw x th lies in node space.
    Rect textBlock(float tw, float th) const;
    std::string text_, font_;
    float fontSize_ = 12;
    Size box_;
    HAlign hAlign_ = HAlign::Center;
    VAlign vAlign_ = VAlign::Center;
    Overflow overflow_ = Overflow::None;
    Color4B textColor_;
    Color4B outlineColor_{0, 0, 0, 255};
    int outlineWidth_ = 0;
    mutable bool dirty_ = true;
    mutable std::shared_ptr<Raster> raster_;
    mutable std::shared_ptr<Ahead> ahead_;  // a layout under way on the text thread
    friend struct LabelRasterizer;
};

}  // namespace eng
