// Labels: sizes, wrapping, shrink-to-fit, fallback fonts, hostile text and
// what the rasterised text looks like.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/label.h"
#include "engine/render_texture.h"
#include "media_support.h"

using namespace eng;
using media_test::Image;

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kLong = "Let me visit her page and find out everything about her.";

Image drawInto(Node* n, int w, int h) {
    Ptr<RenderTexture> rt = RenderTexture::create(w, h);
    rt->beginWithClear({0, 0, 0, 0});
    rt->visitInto(n);
    rt->end();
    return Image{w, h, rt->readPixels()};
}

}  // namespace

TEST(Label, ContentSizeIsTheBoxOrTheText) {
    Ptr<Label> free = Label::create("Hello", kFont, 40);
    ASSERT_TRUE(free);
    Size t = free->textSize();
    EXPECT_GT(t.width, 60);
    EXPECT_GT(t.height, 30);
    EXPECT_EQ(free->contentSize(), t);
    EXPECT_EQ(free->anchorPoint(), Vec2(0.5f, 0.5f));

    Ptr<Label> boxed = Label::create("Hello", kFont, 40, Size(300, 120));
    EXPECT_EQ(boxed->contentSize(), Size(300, 120));

    float w1 = free->textSize().width;
    free->setString("Hello Hello");
    EXPECT_GT(free->contentSize().width, w1 * 1.8f) << "content size follows the text at once";
}

TEST(Label, WrapsInsideTheBoxAndBreaksLines) {
    Ptr<Label> one = Label::create("word", kFont, 30);
    const float line = one->textSize().height;
    Ptr<Label> wrapped = Label::create(kLong, kFont, 30, Size(200, 0));
    EXPECT_LE(wrapped->textSize().width, 200);
    EXPECT_GE(wrapped->textSize().height, 3 * line);
    Ptr<Label> lines = Label::create("a\nb\r\nc", kFont, 30);
    EXPECT_NEAR(lines->textSize().height, 3 * line, 1);
    // A word longer than the box is broken rather than spilling out.
    Ptr<Label> longWord = Label::create("Supercalifragilisticexpialidocious", kFont, 30, Size(120, 0));
    EXPECT_LE(longWord->textSize().width, 120);
    EXPECT_GT(longWord->textSize().height, line);
}

TEST(Label, ShrinkToFitFindsTheLargestSizeThatFits) {
    struct Case {
        const char* text;
        Size box;
        float size;
    } cases[] = {
        {kLong, Size(560, 97), 50},
        {"Chocolate", Size(100, 60), 80},
        {"A", Size(300, 300), 40},  // already fits: unchanged
        // Tall enough to break the word over lines: it shrinks until whole.
        {"Valentine's", Size(100, 200), 60},
    };
    // Width of the text's widest word at a size, unwrapped.
    auto widestWord = [](const std::string& text, float size) {
        float widest = 0;
        size_t i = 0;
        while (i < text.size()) {
            size_t j = text.find(' ', i);
            if (j == std::string::npos) j = text.size();
            if (j > i)
                widest =
                    std::max(widest, Label::create(text.substr(i, j - i), kFont, size)->textSize().width);
            i = j + 1;
        }
        return widest;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Ptr<Label> l = Label::create(c.text, kFont, c.size, c.box);
        l->setOverflow(Overflow::Shrink);
        const float used = l->renderedFontSize();
        EXPECT_LE(used, c.size);
        EXPECT_LE(l->textSize().width, c.box.width);
        EXPECT_LE(l->textSize().height, c.box.height);
        EXPECT_EQ(l->fontSize(), c.size) << "the set size is kept";
        EXPECT_EQ(l->contentSize(), c.box);
        EXPECT_LE(widestWord(c.text, used), c.box.width) << "no word is broken";
        if (used < c.size) {
            // One size larger no longer fits, or would break a word.
            Ptr<Label> bigger = Label::create(c.text, kFont, used + 1, c.box);
            Size t = bigger->textSize();
            EXPECT_TRUE(t.width > c.box.width || t.height > c.box.height ||
                        widestWord(c.text, used + 1) > c.box.width);
        } else {
            EXPECT_EQ(used, c.size);
        }
    }
    // Longer text shrinks further.
    Ptr<Label> l = Label::create("short", kFont, 60, Size(200, 60));
    l->setOverflow(Overflow::Shrink);
    float first = l->renderedFontSize();
    l->setString("a good deal longer text than before");
    EXPECT_LT(l->renderedFontSize(), first);
}

// Laid out ahead on the text thread, a label comes out as laid out where it
// is drawn: the same size, lines and pixels; a change after the hand-over
// is what counts.
TEST(Label, LayoutAheadIsTheLayoutOnTheSpot) {
    REQUIRE_GL();
    struct Case {
        const char* text;
        Size box;
        float size;
        Overflow overflow;
        int outline;
    } cases[] = {
        {kLong, Size(207, 190), 100, Overflow::Shrink, 0},  // a popup's bubble: many sizes tried
        {kLong, Size(560, 97), 50, Overflow::Shrink, 2},
        {kLong, Size(200, 300), 30, Overflow::None, 0},
        {"Chocolate", Size(100, 60), 80, Overflow::Clamp, 1},
    };
    auto made = [](const Case& c, const std::string& text) {
        Ptr<Label> l = Label::create("", kFont, c.size, c.box);
        l->setOverflow(c.overflow);
        l->setOutline({0, 0, 0, 255}, c.outline);
        l->setString(text);
        return l;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Ptr<Label> here = made(c, c.text);
        const float used = here->renderedFontSize();
        const Size text = here->textSize();
        const Image drawn = drawInto(here.get(), 600, 400);

        Ptr<Label> ahead = made(c, c.text);
        Label::layOutAhead();
        EXPECT_EQ(ahead->renderedFontSize(), used);
        EXPECT_EQ(ahead->textSize(), text);
        EXPECT_TRUE(drawInto(ahead.get(), 600, 400).px == drawn.px) << "the same pixels";

        // Changed after it was handed over: the new text, not the old layout.
        Ptr<Label> changed = made(c, c.text);
        Label::layOutAhead();
        changed->setString("Hi");
        EXPECT_EQ(changed->renderedFontSize(), made(c, "Hi")->renderedFontSize());
        EXPECT_EQ(changed->textSize(), made(c, "Hi")->textSize());
    }
}

TEST(Label, AnyUtf8IsAccepted) {
    const std::string hostile[] = {
        std::string("tab\there\x01\x02\x7f and bell\a"),
        std::string("broken \xff\xfe bytes \xc3 end"),
        std::string("nul\0inside", 10),
        std::string("\xe2\x80\xa8 separators \xc2\x85"),
        std::string("emoji \xf0\x9f\x92\x96 and \xe4\xbd\xa0\xe5\xa5\xbd"),
        std::string("\n\n\n"),
        std::string(""),
    };
    for (const auto& s : hostile) {
        Ptr<Label> l = Label::create(s, kFont, 24, Size(100, 0));
        ASSERT_TRUE(l);
        l->setOverflow(Overflow::Shrink);
        l->setBox(Size(100, 40));
        EXPECT_GE(l->renderedFontSize(), 1);
    }
}

TEST(Label, MissingFontFallsBackAndLogsOnce) {
    media_test::LogCapture logs;
    Ptr<Label> a = Label::create("Hi", "no-such-font-for-tests.ttf", 30);
    Ptr<Label> b = Label::create("Hi again", "no-such-font-for-tests.ttf", 20);
    EXPECT_GT(a->textSize().width, 0) << "drawn with the bundled font";
    EXPECT_GT(b->textSize().width, 0);
    EXPECT_EQ(logs.count("no-such-font-for-tests.ttf"), 1);
    // A system font name that is not installed falls back the same way.
    Ptr<Label> sys = Label::create("Hi", "Some Rounded Bold Test Face", 30);
    EXPECT_GT(sys->textSize().width, 0);
    EXPECT_EQ(logs.count("Some Rounded Bold Test Face"), 1);
}

// Resolved ahead on a thread, a system font name comes to the font it comes
// to on the spot; a fallback is logged once, by the first label in it.
TEST(Label, SystemFontsResolvedAheadAreTheSameFonts) {
    media_test::LogCapture logs;
    Label::resolveFontsAhead({"DejaVu Sans Mono", "Ahead Rounded Test Face"});
    EXPECT_EQ(logs.count("Ahead Rounded Test Face"), 0) << "nothing said ahead";
    EXPECT_EQ(Label::create("Hi there", "DejaVu Sans Mono", 30)->textSize(),
              Label::create("Hi there", "dejavu sans mono", 30)->textSize());
    EXPECT_EQ(Label::create("Hi there", "Ahead Rounded Test Face", 30)->textSize(),
              Label::create("Hi there", "Spot Rounded Test Face", 30)->textSize());
    Label::create("Hi", "Ahead Rounded Test Face", 20);
    EXPECT_EQ(logs.count("font 'Ahead Rounded Test Face' is not installed; using "), 1);
    EXPECT_EQ(logs.count("font 'Spot Rounded Test Face' is not installed; using "), 1);
}

TEST(Label, ScriptsWithoutGlyphsInTheFontPickACoveringFont) {
    // The chosen font has no CJK glyphs. Drawn with a CJK font each of the
    // four characters is a full em (40) wide; the chosen font's missing-glyph
    // boxes would be far narrower.
    Ptr<Label> cjk = Label::create("\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe7\x95\x8c", kFont, 40);
    EXPECT_GE(cjk->textSize().width, 150);
}

// A bold label in a script its font lacks stays bold: the covering font is
// asked for in the label font's weight, so the same text in a bold font
// lays down clearly more ink than in the regular one.
TEST(Label, ScriptsWithoutGlyphsInABoldFontPickABoldCoveringFont) {
    const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    const struct {
        const char* script;
        const char* text;
    } cases[] = {
        {"Chinese", "\xe9\x80\x89\xe6\x8b\xa9\xe7\xba\xa7\xe5\x88\xab"},
        {"Japanese", "\xe3\x83\xac\xe3\x83\x99\xe3\x83\xab\xe3\x82\x92\xe9\x81\xb8\xe6\x8a\x9e"},
        {"Korean", "\xeb\xa0\x88\xeb\xb2\xa8 \xec\x84\xa0\xed\x83\x9d"},
        {"Hindi",
         "\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa4\xb0 "
         "\xe0\xa4\x9a\xe0\xa5\x81\xe0\xa4\xa8\xe0\xa5\x87\xe0\xa4\x82"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const size_t regular = Label::create(c.text, kFont, 40)->inkPoints().size();
        const size_t bold = Label::create(c.text, kBold, 40)->inkPoints().size();
        ASSERT_GT(regular, 100u);
        EXPECT_GT(double(bold), 1.15 * double(regular)) << "regular " << regular << ", bold " << bold;
    }
}

TEST(Label, RendersTextColourAndOutline) {
    REQUIRE_GL();
    Ptr<Label> l = Label::create("HH", kFont, 60);
    l->setTextColor({255, 0, 0, 255});
    l->setOutline({0, 0, 255, 255}, 3);
    Size cs = l->contentSize();
    l->setPosition(cs.width / 2, cs.height / 2);
    Image img = drawInto(l.get(), int(cs.width) + 1, int(cs.height) + 1);
    int red = 0, blue = 0;
    for (size_t i = 0; i < img.px.size(); i += 4) {
        if (img.px[i + 3] < 250) continue;
        if (img.px[i] > 200 && img.px[i + 2] < 50) ++red;
        if (img.px[i + 2] > 200 && img.px[i] < 50) ++blue;
    }
    EXPECT_GT(red, 100);
    EXPECT_GT(blue, 100);

    // Right alignment puts the ink at the right of the box.
    Ptr<Label> right = Label::create("i", kFont, 30, Size(200, 40), HAlign::Right);
    right->setPosition(100, 20);
    Image r = drawInto(right.get(), 200, 40);
    int leftInk = 0, rightInk = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) (x < 100 ? leftInk : rightInk) += r.at(x, y).a > 128;
    EXPECT_EQ(leftInk, 0);
    EXPECT_GT(rightInk, 0);
}

TEST(Label, VerticalAlignmentAndClampingInTheBox) {
    REQUIRE_GL();
    auto inkRows = [](const Image& img, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < img.w; ++x) n += img.at(x, y).a > 128;
        return n;
    };
    struct Case {
        VAlign v;
        bool inkTop, inkBottom;
    } cases[] = {{VAlign::Top, true, false}, {VAlign::Bottom, false, true}};
    for (const auto& c : cases) {
        Ptr<Label> l = Label::create("x", kFont, 30, Size(200, 120), HAlign::Center, c.v);
        l->setPosition(100, 60);
        Image img = drawInto(l.get(), 200, 120);
        EXPECT_EQ(inkRows(img, 60, 120) > 0, c.inkTop);
        EXPECT_EQ(inkRows(img, 0, 60) > 0, c.inkBottom);
    }

    // The same overlong text in a 100 x 30 box, drawn at the middle of a
    // 300 x 300 target: clamped it keeps inside the box, else it spills.
    auto outside = [&](Overflow o) {
        Ptr<Label> l = Label::create(kLong, kFont, 30, Size(100, 30));
        l->setOverflow(o);
        l->setPosition(150, 150);
        Image img = drawInto(l.get(), 300, 300);
        int n = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x) {
                bool inBox = x >= 99 && x <= 200 && y >= 134 && y <= 165;
                if (!inBox) n += img.at(x, y).a > 0;
            }
        return n;
    };
    EXPECT_EQ(outside(Overflow::Clamp), 0);
    EXPECT_GT(outside(Overflow::None), 0);
}

// The ink a label reports lies where its text is drawn, whatever its
// alignment; a clamped label reports only what it draws inside its box.
TEST(Label, InkPointsAreWhereTheTextIsDrawn) {
    REQUIRE_GL();
    float lastMeanX = -1;
    for (HAlign h : {HAlign::Left, HAlign::Center, HAlign::Right}) {
        Ptr<Label> l = Label::create("Ink", kFont, 30, Size(200, 60), h);
        l->setPosition(100, 30);  // node space is the target's
        const Image img = drawInto(l.get(), 200, 60);
        const std::vector<Vec2> ink = l->inkPoints();
        ASSERT_FALSE(ink.empty());
        size_t onDrawn = 0;
        float sumX = 0;
        for (Vec2 p : ink) {
            onDrawn += img.at(int(p.x), int(p.y)).a > 0;
            sumX += p.x;
        }
        // and every pixel drawn strongly is ink (filtering only softens the rim)
        std::vector<bool> isInk(200 * 60, false);
        for (Vec2 p : ink) isInk[size_t(int(p.y) * 200 + int(p.x))] = true;
        size_t strongNotInk = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x) strongNotInk += img.at(x, y).a > 128 && !isInk[size_t(y * 200 + x)];
        EXPECT_EQ(onDrawn, ink.size());
        EXPECT_EQ(strongNotInk, 0u);
        const float meanX = sumX / float(ink.size());
        EXPECT_GT(meanX, lastMeanX) << "left, centre, right";
        lastMeanX = meanX;
    }

    Ptr<Label> clamped = Label::create(kLong, kFont, 30, Size(100, 30));
    clamped->setOverflow(Overflow::Clamp);
    const std::vector<Vec2> ink = clamped->inkPoints();
    ASSERT_FALSE(ink.empty());
    for (Vec2 p : ink) EXPECT_TRUE(Rect(0, 0, 100, 30).contains(p)) << p.x << ", " << p.y;
    clamped->setOverflow(Overflow::None);
    const std::vector<Vec2> spilt = clamped->inkPoints();
    EXPECT_TRUE(
        std::any_of(spilt.begin(), spilt.end(), [](Vec2 p) { return !Rect(0, 0, 100, 30).contains(p); }));
}
