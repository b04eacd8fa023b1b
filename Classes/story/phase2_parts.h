// What the gift workshop's parts share: the boys' item groups (one table
// per boy, in the boy's own file) and the small builders of their layouts.
#pragma once

#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/sprite.h"
#include "story/Phase2.h"

namespace phase2_parts {

// Where the groups of the later steps wait (window units), and where a
// leaving group goes.
inline constexpr float kOffLeft = -2500, kOffRight = 2500;

// Group 1..3 of each boy; null for any other number (Jack has group 1 only).
const Phase2::ItemGroup* willionGroup(int group);
const Phase2::ItemGroup* davidGroup(int group);
const Phase2::ItemGroup* jackGroup(int group);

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
