// The layout check: plays the demo's tour (every scene, every step it takes
// a picture of) at the screen shapes of today's tablets and phones (4:3,
// 16:10, 16:9, 19.5:9, 20:9) and, at each of those steps, looks at the
// screen as a parent would. It fails naming the window, step, scene and node
// for:
// - a button or figure shown with other proportions than at 16:9, the
//   shape the layouts are made for (round buttons turned ovals, squat or
//   thin children);
// - a column of the screen no picture covers, on a scene with a full-screen
//   background (black bands at the sides);
// - text whose drawn ink leaves the picture it is written on (bubble, board,
//   card, tag), or lies on its outline; an answer without a margin on its
//   plate;
// - a name tag on the boy selection that does not stand on its boy (a tap
//   on it picks him);
// - two buttons over each other;
// - a button or figure cut by the screen's edge, where the scene does not
//   place it so.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/scene_dump.h"
#include "app/script.h"
#include "app/script_player.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "support/harness.h"

namespace {

constexpr float kW = 1024, kH = 768;
// How far a box may reach past the screen's edge, or into another button,
// before a child would see it (design units).
constexpr float kSlack = 2;
// How opaque the picture under a text's ink must be: the picture's own
// fill, not its soft rim.
constexpr int kOpaque = 200;
// How far inside the picture's outline the ink keeps (design units).
constexpr float kInkMargin = 3;

struct Step {
    std::string window, step, scene;
    eng::Size frame;
    std::vector<app::DumpNode> nodes;
};

std::string nodeName(const app::DumpNode& d) {
    if (d.hasImage) return d.kind + " \"" + d.image + "\"";
    if (d.hasSkeleton) return "skeleton \"" + d.skeleton + "\"";
    if (d.hasText) return "label \"" + d.text.substr(0, 40) + "\"";
    return d.kind;
}

bool isButton(const app::DumpNode& d) {
    return d.hasImage && (d.image.rfind("Setting_", 0) == 0 || d.image == "MainScreen_play.png");
}

// A menu item draws its picture as a sprite of its own: one button.
bool insideButton(const std::vector<app::DumpNode>& nodes, const app::DumpNode& d) {
    for (const eng::Node* p = d.node->parent(); p; p = p->parent())
        for (const app::DumpNode& o : nodes)
            if (o.node == p && isButton(o)) return true;
    return false;
}

// Something on its way in or out (a button sliding in, a figure walking):
// its place is the move's, not the layout's.
bool moving(const app::DumpNode& d) {
    for (const eng::Node* p = d.node; p; p = p->parent())
        if (p->numberOfRunningActions() > 0 && p->kind() != std::string("skeleton")) return true;
    return false;
}

// A skeleton or the girl built of pictures.
bool isFigure(const app::DumpNode& d) { return d.hasSkeleton || d.kind == "girl"; }

// Where a scene stands its figures past the screen's edge on purpose: their
// feet below the bottom edge, and at a side where the scene puts a boy at
// the screen's edge (the boys' pages, the selection screen, the workshop
// boy, the quiz's two boys, the winner beside the girl).
struct EdgeAllowance {
    const char* scene;
    bool bottom, left, right;
};
constexpr EdgeAllowance kFiguresPlacedPastTheEdge[] = {
    {"MainScreen", true, false, false},
    {"GirlMainView", true, false, true},
    {"Phase2_Character_Select", true, true, true},
    {"Phase2", true, true, false},
    {"ShowGift", true, false, false},
    {"Debate", true, true, true},
    {"Phase5", true, true, false},
};

const EdgeAllowance* allowanceFor(const std::string& scene) {
    for (const EdgeAllowance& a : kFiguresPlacedPastTheEdge)
        if (scene == a.scene) return &a;
    return nullptr;
}

std::string fault(const Step& s, const app::DumpNode* n, const std::string& what) {
    std::ostringstream o;
    o << s.window << " " << s.step << " (" << s.scene << ")";
    if (n) o << " " << nodeName(*n);
    o << ": " << what;
    return o.str();
}

// --- the rules ----------------------------------------------------------

// A scene with a full-screen background: every column is covered, top to
// bottom, by some picture.
void checkColumns(const Step& s, std::vector<std::string>& out) {
    auto fullHeight = [](const app::DumpNode& d) {
        return d.shown && d.hasImage && d.opacity == 255 && d.box.minY() <= kSlack &&
               d.box.maxY() >= kH - kSlack;
    };
    // The scene's background: a picture across most of the screen (on a
    // screen taller than 16:9 it must reach above and below the layer too).
    const app::DumpNode* background = nullptr;
    for (const app::DumpNode& d : s.nodes)
        if (d.shown && d.hasImage && d.opacity == 255 && d.box.size.width >= kW * 0.75f &&
            d.box.size.height >= kH * 0.7f) {
            background = &d;
            break;
        }
    if (!background) return;
    // Runs of bare columns, as "0 to 101 and 922 to 1023".
    std::string bare;
    int runStart = -1;
    for (int x = 0; x <= int(kW); ++x) {
        const float cx = float(x) + 0.5f;
        const bool covered =
            x == int(kW) || std::any_of(s.nodes.begin(), s.nodes.end(), [&](const app::DumpNode& d) {
                return fullHeight(d) && d.box.minX() <= cx && d.box.maxX() >= cx;
            });
        if (!covered && runStart < 0) runStart = x;
        if (covered && runStart >= 0) {
            bare += (bare.empty() ? "" : " and ") + std::to_string(runStart) + " to " + std::to_string(x - 1);
            runStart = -1;
        }
    }
    if (!bare.empty())
        out.push_back(fault(s, background,
                            "the screen's columns " + bare + " show no picture (the background spans " +
                                std::to_string(int(background->box.minX())) + " to " +
                                std::to_string(int(background->box.maxX())) + ")"));
}

// The picture a label is written on: the sprite it hangs on.
const app::DumpNode* pictureUnder(const std::vector<app::DumpNode>& nodes, size_t label) {
    const eng::Node* parent = nodes[label].node->parent();
    for (const app::DumpNode& d : nodes)
        if (d.node == parent && d.hasImage && d.kind == "sprite") return &d;
    return nullptr;
}

// Alpha of the picture at a point of its node space (0 outside it).
int alphaAt(const eng::Sprite& picture, const eng::Texture& tex, eng::Vec2 local) {
    const eng::Size cs = picture.contentSize();
    if (cs.width <= 0 || cs.height <= 0) return 0;
    float u = local.x / cs.width, v = 1 - local.y / cs.height;
    if (picture.isFlippedX()) u = 1 - u;
    if (picture.isFlippedY()) v = 1 - v;
    if (u < 0 || u >= 1 || v < 0 || v >= 1) return 0;
    const int x = int(u * float(tex.width())), y = int(v * float(tex.height()));
    return tex.pixels()[(size_t(y) * size_t(tex.width()) + size_t(x)) * 4 + 3];
}

void checkLabels(const Step& s, std::vector<std::string>& out) {
    for (size_t i = 0; i < s.nodes.size(); ++i) {
        const app::DumpNode& d = s.nodes[i];
        const auto* label = dynamic_cast<const eng::Label*>(d.node);
        if (!label || !d.shown || d.text.empty()) continue;
        const app::DumpNode* under = pictureUnder(s.nodes, i);
        const auto* picture = under ? dynamic_cast<const eng::Sprite*>(under->node) : nullptr;
        if (!picture || !under->shown) continue;
        eng::Ptr<eng::Texture> tex = eng::Texture::fromFile(picture->imageName());
        if (!tex || tex->pixels().empty()) continue;
        const eng::Affine toPicture = picture->nodeToWorld().inverse() * label->nodeToWorld();
        // The margin, in the picture's own units.
        const eng::Affine world = picture->nodeToWorld();
        const float unit = std::max(std::hypot(world.a, world.b), 1e-3f);
        const float m = kInkMargin / unit;
        int outside = 0, total = 0;
        for (eng::Vec2 p : label->inkPoints()) {
            ++total;
            const eng::Vec2 q = toPicture.apply(p);
            const int a = std::min({alphaAt(*picture, *tex, q), alphaAt(*picture, *tex, q + eng::Vec2(m, 0)),
                                    alphaAt(*picture, *tex, q - eng::Vec2(m, 0)),
                                    alphaAt(*picture, *tex, q + eng::Vec2(0, m)),
                                    alphaAt(*picture, *tex, q - eng::Vec2(0, m))});
            if (a < kOpaque) ++outside;
        }
        if (outside > 0)
            out.push_back(fault(s, &d,
                                std::to_string(outside) + " of its " + std::to_string(total) +
                                    " ink pixels leave " + nodeName(*under) + " or lie on its outline"));
    }
}

// How far an answer's ink keeps inside its plate (design units).
constexpr float kPlateMargin = 6;

// The answer card's options are written on plates, lighter bands of the
// card: the ink of each keeps a margin inside its plate, found along the
// row through the text's middle as the run of the colour the text starts on.
void checkPlates(const Step& s, std::vector<std::string>& out) {
    for (size_t i = 0; i < s.nodes.size(); ++i) {
        const app::DumpNode& d = s.nodes[i];
        const auto* label = dynamic_cast<const eng::Label*>(d.node);
        const app::DumpNode* under = label && d.shown && !d.text.empty() ? pictureUnder(s.nodes, i) : nullptr;
        const auto* card = under && under->image == "square_popup.png"
                               ? dynamic_cast<const eng::Sprite*>(under->node)
                               : nullptr;
        if (!card || !under->shown || label->position().x < 80) continue;  // the letters stand off the plates
        eng::Ptr<eng::Texture> tex = eng::Texture::fromFile(card->imageName());
        const std::vector<eng::Vec2> ink = label->inkPoints();
        if (!tex || tex->pixels().empty() || ink.empty()) continue;
        const eng::Affine toCard = card->nodeToWorld().inverse() * label->nodeToWorld();
        float inkLeft = 1e9f, inkRight = -1e9f, midY = 0;
        for (eng::Vec2 p : ink) {
            const eng::Vec2 q = toCard.apply(p);
            inkLeft = std::min(inkLeft, q.x), inkRight = std::max(inkRight, q.x), midY += q.y;
        }
        midY /= float(ink.size());
        const eng::Size cs = card->contentSize();
        const int row = std::clamp(int((1 - midY / cs.height) * float(tex->height())), 0, tex->height() - 1);
        const float perUnit = float(tex->width()) / cs.width;
        auto colourAt = [&](int x) {
            const uint8_t* p = &tex->pixels()[(size_t(row) * size_t(tex->width()) + size_t(x)) * 4];
            return std::array<int, 3>{p[0], p[1], p[2]};
        };
        const int start = std::clamp(int(label->position().x * perUnit) + 2, 0, tex->width() - 1);
        const auto plate = colourAt(start);
        auto same = [&](int x) {
            const auto c = colourAt(x);
            return std::abs(c[0] - plate[0]) + std::abs(c[1] - plate[1]) + std::abs(c[2] - plate[2]) < 6;
        };
        int left = start, right = start;
        while (left > 0 && same(left - 1)) --left;
        while (right + 1 < tex->width() && same(right + 1)) ++right;
        const float plateLeft = float(left) / perUnit, plateRight = float(right + 1) / perUnit;
        if (inkLeft < plateLeft + kPlateMargin || inkRight > plateRight - kPlateMargin)
            out.push_back(fault(s, &d,
                                "its ink spans " + std::to_string(int(inkLeft)) + " to " +
                                    std::to_string(int(inkRight)) + " on a plate from " +
                                    std::to_string(int(plateLeft)) + " to " +
                                    std::to_string(int(plateRight)) + ": no margin"));
    }
}

// Boy n's skeleton file (the order of the story's boys).
const char* const kBoySkeletons[] = {"boy-1 body - ani.json", "boy-3 body ani.json", "boy-2 body.json"};

void checkNameTags(const Step& s, std::vector<std::string>& out) {
    if (s.scene != "Phase2_Character_Select") return;
    std::vector<const app::DumpNode*> boys(3, nullptr);
    for (const app::DumpNode& d : s.nodes)
        for (int n = 0; n < 3; ++n)
            if (d.hasSkeleton && d.skeleton == kBoySkeletons[n]) boys[size_t(n)] = &d;
    for (const app::DumpNode& d : s.nodes) {
        if (!d.shown || !d.hasImage || d.image.rfind("Char", 0) != 0 ||
            d.image.find("_Name_Anim") == std::string::npos)
            continue;
        const int n = d.image[4] - '0';
        if (n < 1 || n > 3) continue;
        const app::DumpNode* boy = boys[size_t(n - 1)];
        if (!boy || !boy->box.intersects(d.box)) {
            out.push_back(fault(s, &d, "the name tag does not overlap its boy"));
            continue;
        }
        // Where the boys overlap the lower number answers a tap.
        const eng::Vec2 mid(d.box.midX(), d.box.midY());
        for (int other = 1; other <= 3; ++other) {
            const app::DumpNode* b = boys[size_t(other - 1)];
            if (!b || !b->box.contains(mid)) continue;
            if (other != n) out.push_back(fault(s, &d, "a tap on the name tag picks " + nodeName(*b)));
            break;
        }
        if (!boy->box.contains(mid))
            out.push_back(fault(s, &d,
                                "a tap on the name tag's middle (" + std::to_string(int(mid.x)) + ", " +
                                    std::to_string(int(mid.y)) + ") misses its boy, who spans " +
                                    std::to_string(int(boy->box.minX())) + " to " +
                                    std::to_string(int(boy->box.maxX())) + " across, " +
                                    std::to_string(int(boy->box.minY())) + " to " +
                                    std::to_string(int(boy->box.maxY())) + " up"));
    }
}

void checkButtons(const Step& s, std::vector<std::string>& out) {
    std::vector<const app::DumpNode*> buttons;
    for (const app::DumpNode& d : s.nodes)
        if (d.shown && isButton(d) && !insideButton(s.nodes, d)) buttons.push_back(&d);
    for (size_t i = 0; i < buttons.size(); ++i)
        for (size_t j = i + 1; j < buttons.size(); ++j) {
            const eng::Rect& a = buttons[i]->box;
            const eng::Rect& b = buttons[j]->box;
            const float w = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
            const float h = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
            if (w > kSlack && h > kSlack)
                out.push_back(fault(s, buttons[i], "overlaps " + nodeName(*buttons[j])));
        }
}

void checkEdges(const Step& s, std::vector<std::string>& out) {
    const EdgeAllowance* allowed = allowanceFor(s.scene);
    for (const app::DumpNode& d : s.nodes) {
        if (!d.shown || !(isButton(d) || isFigure(d)) || moving(d)) continue;
        const bool figure = isFigure(d);
        std::vector<std::string> cut;
        if (d.box.minX() < -kSlack && !(figure && allowed && allowed->left)) cut.push_back("left");
        if (d.box.maxX() > kW + kSlack && !(figure && allowed && allowed->right)) cut.push_back("right");
        if (d.box.minY() < -kSlack && !(figure && allowed && allowed->bottom)) cut.push_back("bottom");
        if (d.box.maxY() > kH + kSlack) cut.push_back("top");
        for (const std::string& edge : cut)
            out.push_back(fault(s, &d, "cut by the screen's " + edge + " edge"));
    }
}

// How much wider than tall a round picture of the layer shows at 16:9: the
// 4:3 design stretched to 16:9 (4/3) under the layer's 0.8.
constexpr float kWideProportions = 0.8f * 4 / 3;
// How far another shape may stray from it.
constexpr float kProportionsTolerance = 0.02f;

// Width over height on the screen of a unit square of `d`'s own space, over
// its own scales' ratio (1 for the round buttons and the figures, which are
// scaled alike on both axes): how the screen stretches what it is drawn in.
float screenProportions(const Step& s, const app::DumpNode& d) {
    const eng::Affine w = d.node->nodeToWorld();
    if (std::abs(w.b) > 1e-4f || std::abs(w.c) > 1e-4f || w.d == 0) return 0;  // turned: not measured
    const float own = d.node->scaleY() != 0 ? d.node->scaleX() / d.node->scaleY() : 0;
    if (own == 0) return 0;
    return (w.a / w.d) / own * (s.frame.width / kW) / (s.frame.height / kH);
}

void checkProportions(const Step& s, std::vector<std::string>& out) {
    for (const app::DumpNode& d : s.nodes) {
        if (!d.shown || !(isButton(d) || isFigure(d)) || insideButton(s.nodes, d)) continue;
        const float p = screenProportions(s, d);
        if (p == 0) continue;
        if (std::abs(p / kWideProportions - 1) > kProportionsTolerance) {
            std::ostringstream o;
            o << "shown " << p << " times as wide as tall as it is drawn, against " << kWideProportions
              << " at 16:9";
            out.push_back(fault(s, &d, o.str()));
        }
    }
}

// --- the walk -------------------------------------------------------------

using Rule = void (*)(const Step&, std::vector<std::string>&);

struct Window {
    const char* name;
    eng::Size frame;
};
void PrintTo(const Window& w, std::ostream* os) { *os << w.name; }
constexpr Window kWindows[] = {{"4x3_1024x768", {1024, 768}},
                               {"16x10_1280x800", {1280, 800}},
                               {"16x9_1280x720", {1280, 720}},
                               {"19_5x9_1560x720", {1560, 720}},
                               {"20x9_1600x720", {1600, 720}}};

// Plays the demo's tour and runs the rules at every step it takes a
// picture of (the scene is looked at there and then: its nodes live only
// as long as it runs). With `resizedFrom`, the game starts in a window of
// that size and, at every step, the window is made that size and back
// again before the scene is looked at (at once: the tour keeps its time):
// what a scene on screen makes of a window changing its shape (the tour's
// taps then press what is drawn).
std::vector<std::string> walkTheTour(const Window& w, std::initializer_list<Rule> rules,
                                     eng::Size resizedFrom = {}) {
    GameHarness::Options opts;
    opts.frame = resizedFrom.width > 0 ? resizedFrom : w.frame;
    GameHarness h(opts);
    h.launch();
    app::Script script;
    std::string error;
    EXPECT_TRUE(app::parseScript("demo", app::demoTour(w.frame), script, error)) << error;
    std::vector<std::string> faults;
    int steps = 0;
    app::PlayerIo io;
    io.frame = [&] { h.frames(1); };
    io.screenshot = [&](const std::string& name) {
        ++steps;
        if (resizedFrom.width > 0) {
            eng::Director::get().setFrameSize(resizedFrom);
            eng::Director::get().setFrameSize(w.frame);
        }
        Step s{w.name, name.substr(0, name.size() - 4), h.runningSceneName(), w.frame, {}};
        s.nodes = app::collectNodes(h.runningScene());
        if (h.inTransition()) faults.push_back(fault(s, nullptr, "taken during a transition"));
        else
            for (Rule r : rules) r(s, faults);
        return true;
    };
    EXPECT_EQ(app::playScript(script, io), app::kExitOk);
    EXPECT_GT(steps, 70) << "the tour's steps were all looked at";
    return faults;
}

std::string listed(const std::vector<std::string>& faults) {
    std::string all = std::to_string(faults.size()) + " faults:\n";
    for (const std::string& f : faults) all += f + "\n";
    return all;
}

class LayoutCheck : public ::testing::TestWithParam<Window> {};

TEST_P(LayoutCheck, PicturesKeepTheirProportions) {
    const auto faults = walkTheTour(GetParam(), {checkProportions});
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

TEST_P(LayoutCheck, BackgroundsCoverTheScreen) {
    const auto faults = walkTheTour(GetParam(), {checkColumns});
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

TEST_P(LayoutCheck, TextStaysOnItsPicture) {
    const auto faults = walkTheTour(GetParam(), {checkLabels});
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

TEST_P(LayoutCheck, AnswersKeepAMarginOnTheirPlates) {
    const auto faults = walkTheTour(GetParam(), {checkPlates});
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

TEST_P(LayoutCheck, NameTagsStandOnTheirBoys) {
    const auto faults = walkTheTour(GetParam(), {checkNameTags});
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

TEST_P(LayoutCheck, ButtonsStandApartAndInsideTheScreen) {
    const auto faults = walkTheTour(GetParam(), {checkButtons, checkEdges});
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

// Every step resized away and back: the layout followed the window (4:3
// from 16:9 and back, the others from 4:3 and back).
TEST_P(LayoutCheck, AResizedSceneKeepsItsProportionsCoversTheScreenAndAnswersTaps) {
    const eng::Size from = GetParam().frame.width * 3 == GetParam().frame.height * 4 ? eng::Size(1280, 720)
                                                                                     : eng::Size(1024, 768);
    const auto faults =
        walkTheTour(GetParam(), {checkProportions, checkColumns, checkButtons, checkEdges}, from);
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutCheck, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
