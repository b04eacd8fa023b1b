// What the gift workshops' parts share: the lines and closings of a boy's
// row (each boy's row, lines and item groups stand in his own file), and
// the small builders of their layouts.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/sprite.h"
#include "story/Phase2.h"
#include "toolkit/narrator.h"

namespace phase2_parts {

// Where the groups of the later steps wait (window units), and where a
// leaving group goes.
inline constexpr float kOffLeft = -2500, kOffRight = 2500;

// When a line brings Next (back) for closing its bubble.
enum class NextOnLine { Unchanged, AfterVoice, BeforeBubble };

struct WorkshopLine {
    SpokenLine said;
    bool keepsVoice;  // its id goes to voiceId, stopped when the bubble closes
    NextOnLine next;
};

// Every instruction comes from the bubble beside the boy, mirrored.
inline constexpr eng::Vec2 kBubbleAt = {190, 207};
constexpr SpokenLine said(const char* text, const char* voice, float lipSync) {
    return {.text = text,
            .voice = voice,
            .lipSync = lipSync,
            .popupAt = kBubbleAt,
            .bubbleScale = {-1, 1},
            .popupEdge = Edge::Left};
}

// What closing a bubble in a step leads to, 0.5 s after the press.
enum class AfterClose { HintAtFirstItem, SecondLine };
struct PopupClosing {
    Phase2::Step step;
    AfterClose then;
};

// A label in the workshops' rounded system font at `at` in `parent`.
eng::Label* label(eng::Node* parent, const std::string& text, float size, eng::Vec2 at, int z = 0);
// A label centred on `parent`.
eng::Label* centredLabel(eng::Node* parent, const std::string& text, float size, int z);
// A sprite centred on `parent`.
eng::Sprite* centredChild(eng::Node* parent, const std::string& image, int z);
// Each item's shadow (`pattern` with the item's index), centred on it and
// drawn behind it.
void addShadows(const std::vector<eng::Sprite*>& items, const char* pattern);

}  // namespace phase2_parts

// One boy's workshop: where he stands, what he says, his groups of items.
struct Phase2::Workshop::Row {
    eng::Vec2 at;  // design units, with the left edge shift
    float scale;
    Step first;
    std::span<const phase2_parts::WorkshopLine> lines;  // in the order he says them
    std::span<const phase2_parts::PopupClosing> closings;
    std::span<const ItemGroup> groups;  // by itemGroup() from 1
};
