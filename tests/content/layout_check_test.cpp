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
// - a name tag on the boy selection a tap on which, at either end or in
//   the middle, would not pick its boy, whatever the boys are doing;
// - two buttons over each other;
// - a button, figure, speech bubble, framed picture or card cut by the
//   screen's edge, where the scene does not place it so.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/demo.h"
#include "app/scene_dump.h"
#include "app/script.h"
#include "app/script_player.h"
#include "engine/director.h"
#include "engine/label.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "base/globals.h"
#include "skeleton/skeleton.h"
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
const char* const kBoyNames[] = {"Willion", "David", "Jack"};

// A boy's box in one pose, in the space the scene tests a tap in (his
// parent's), and what he is doing then.
struct PoseBox {
    std::string pose;
    eng::Rect box;
};

// How finely a boy's animations are sampled (seconds).
constexpr float kPoseStep = 1.0f / 30;

// Every pose a boy can show while the screen waits for a tap: as he stands
// now, his setup pose, and each animation of his skeleton through its
// length (each from the setup pose, as after clearTracks).
std::vector<PoseBox> boxesOverPoses(const skel::SkeletonNode& boy) {
    std::vector<PoseBox> out{{"as shown", boy.boundingBox()}};
    auto fresh = [&] {
        eng::Ptr<skel::SkeletonNode> n = skel::SkeletonNode::createWithData(boy.data());
        if (n) {
            n->setPosition(boy.position());
            n->setScale(boy.scaleX(), boy.scaleY());
            n->setRotation(boy.rotation());
        }
        return n;
    };
    if (eng::Ptr<skel::SkeletonNode> setup = fresh()) out.push_back({"his setup pose", setup->boundingBox()});
    for (const skel::AnimationInfo& a : boy.data()->animations()) {
        eng::Ptr<skel::SkeletonNode> n = fresh();
        if (!n || !n->setAnimation(0, a.name, false)) continue;
        for (float t = 0; t <= a.duration + kPoseStep / 2; t += kPoseStep) {
            n->update(t == 0 ? 0 : kPoseStep);
            std::ostringstream o;
            o << "\"" << a.name << "\" at " << std::round(t * 100) / 100 << " s";
            out.push_back({o.str(), n->boundingBox()});
        }
    }
    return out;
}

// A tap on any part of a shown name tag (its two ends and its middle)
// picks the tag's boy, whatever the boys are doing: it lies in his box in
// every pose and, where the boys overlap and the lower number answers, in
// no box of a boy before him who still answers.
void checkNameTags(const Step& s, std::vector<std::string>& out) {
    if (s.scene != "Phase2_Character_Select") return;
    std::vector<const skel::SkeletonNode*> boys(3, nullptr);
    for (const app::DumpNode& d : s.nodes)
        for (size_t n = 0; n < 3; ++n)
            if (d.hasSkeleton && d.skeleton == kBoySkeletons[n])
                boys[n] = dynamic_cast<const skel::SkeletonNode*>(d.node);
    std::vector<std::vector<PoseBox>> poses(3);
    for (size_t n = 0; n < 3; ++n)
        if (boys[n]) poses[n] = boxesOverPoses(*boys[n]);
    for (const app::DumpNode& d : s.nodes) {
        if (!d.shown || !d.hasImage || d.image.rfind("Char", 0) != 0 ||
            d.image.find("_Name_Anim") == std::string::npos)
            continue;
        const int n = d.image[4] - '0';
        if (n < 1 || n > 3) continue;
        const skel::SkeletonNode* boy = boys[size_t(n - 1)];
        if (!boy || !boy->parent()) {
            out.push_back(fault(s, &d, "the name tag's boy is not on the screen"));
            continue;
        }
        // The tag's ends and middle, and the middle of its top and bottom
        // edges, in the boys' space.
        const eng::Node* space = boy->parent();
        const float midY = d.box.midY();
        const struct {
            const char* where;
            float x, y;
        } taps[] = {{"left end", d.box.minX() + kSlack, midY},
                    {"middle", d.box.midX(), midY},
                    {"right end", d.box.maxX() - kSlack, midY},
                    {"top", d.box.midX(), d.box.maxY() - kSlack},
                    {"bottom", d.box.midX(), d.box.minY() + kSlack}};
        for (const auto& tap : taps) {
            const eng::Vec2 p = space->toNodeSpace({tap.x, tap.y});
            std::ostringstream o;
            o << "a tap on its " << tap.where << " (" << int(tap.x) << ", " << int(tap.y) << ")";
            const std::string at = o.str();
            for (const PoseBox& pose : poses[size_t(n - 1)])
                if (!pose.box.contains(p)) {
                    out.push_back(fault(s, &d, at + " misses " + kBoyNames[n - 1] + " in " + pose.pose));
                    break;
                }
            for (int other = 1; other < n; ++other) {
                if (Is_Phase2_Char_Done[other]) continue;  // a finished boy does not answer
                for (const PoseBox& pose : poses[size_t(other - 1)])
                    if (pose.box.contains(p)) {
                        out.push_back(
                            fault(s, &d, at + " picks " + kBoyNames[other - 1] + " in " + pose.pose));
                        break;
                    }
            }
        }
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

// Pictures a child takes in whole: the speech bubbles, the framed
// pictures (Jack's portrait and its frame, the photo, the profile page's
// frame) and the cards and panels (messages, the boys' pages, the vote's and
// the quiz's cards, the scoreboard, the size and language panels). Names
// are prefixes.
constexpr const char* kWholePictures[] = {
    "Main_popup.png",
    "GirlMainView_facebook PopUp.png",
    "Phs2_Boy3_Frame",
    "Phs2_Boy3_Drawing_",
    "Phs5_Frame.png",
    "GitlMain_faceBook",
    "facebook_msg",
    "character_BG_",
    "GitlMain_selectionCard_",
    "square_popup.png",
    "debate_popup.png",
    "PopUp_Box.png",
    "Phs2_Boy1_Dress_Size_Popup",
};

bool isWholePicture(const app::DumpNode& d) {
    if (!d.hasImage) return false;
    return std::any_of(std::begin(kWholePictures), std::end(kWholePictures),
                       [&](const char* prefix) { return d.image.rfind(prefix, 0) == 0; });
}

// How opaque a pixel is that a child sees.
constexpr int kSeen = 64;

// The pixels of an image a child sees: their box as shares of its width and
// height from its top-left corner; empty when it shows none. Read once.
struct Shares {
    float left = 0, right = 0, top = 0, bottom = 0;
};
std::optional<Shares> seenPart(const std::string& image) {
    static std::map<std::string, std::optional<Shares>> known;
    if (auto it = known.find(image); it != known.end()) return it->second;
    std::optional<Shares> part;
    eng::Ptr<eng::Texture> tex = eng::Texture::fromFile(image);
    if (tex && !tex->pixels().empty()) {
        const int w = tex->width(), h = tex->height();
        int x0 = w, x1 = -1, y0 = h, y1 = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (tex->pixels()[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] >= kSeen)
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        if (x1 >= 0)
            part = Shares{float(x0) / float(w), float(x1 + 1) / float(w), float(y0) / float(h),
                          float(y1 + 1) / float(h)};
    }
    return known[image] = part;
}

// The box of what a picture shows (its pixels a child sees, not the
// transparent rest of its image), in world space.
eng::Rect shownBox(const app::DumpNode& d) {
    const auto* sprite = dynamic_cast<const eng::Sprite*>(d.node);
    const std::optional<Shares> part = sprite ? seenPart(sprite->imageName()) : std::nullopt;
    if (!part) return d.box;
    const eng::Size cs = sprite->contentSize();
    float left = part->left * cs.width, right = part->right * cs.width;
    float bottom = (1 - part->bottom) * cs.height, top = (1 - part->top) * cs.height;
    if (sprite->isFlippedX()) std::tie(left, right) = std::pair(cs.width - right, cs.width - left);
    if (sprite->isFlippedY()) std::tie(bottom, top) = std::pair(cs.height - top, cs.height - bottom);
    return sprite->nodeToWorld().apply(eng::Rect{left, bottom, right - left, top - bottom});
}

void checkEdges(const Step& s, std::vector<std::string>& out) {
    const EdgeAllowance* allowed = allowanceFor(s.scene);
    const eng::Rect screen{0, 0, kW, kH};
    for (const app::DumpNode& d : s.nodes) {
        const bool whole = isWholePicture(d);
        if (!d.shown || !(isButton(d) || isFigure(d) || whole) || moving(d)) continue;
        const eng::Rect box = whole ? shownBox(d) : d.box;
        // A picture wholly off the screen waits there to slide in.
        if (whole && !box.intersects(screen)) continue;
        const bool figure = isFigure(d);
        const bool mayPass = figure && allowed;
        const std::pair<const char*, float> past[] = {
            {"left", mayPass && allowed->left ? 0 : -box.minX()},
            {"right", mayPass && allowed->right ? 0 : box.maxX() - kW},
            {"bottom", mayPass && allowed->bottom ? 0 : -box.minY()},
            {"top", box.maxY() - kH},
        };
        for (const auto& [edge, by] : past)
            if (by > kSlack)
                out.push_back(fault(s, &d,
                                    "cut " + std::to_string(int(std::round(by))) + " units by the screen's " +
                                        edge + " edge"));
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

TEST_P(LayoutCheck, ATapAnywhereOnANameTagPicksItsBoy) {
    const auto faults = walkTheTour(GetParam(), {checkNameTags});
    EXPECT_TRUE(faults.empty()) << listed(faults);
}

TEST_P(LayoutCheck, ButtonsStandApartAndPicturesInsideTheScreen) {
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
