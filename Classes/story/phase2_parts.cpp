/*
 * Builds the small layout pieces of the workshops: labels, centred sprites and item shadows. The
 * centring helpers halve the parent's content size and pass that point on, and a null parent
 * yields null.
 */
#include "story/phase2_parts.h"

#include "toolkit/helpers.h"
#include "toolkit/layout.h"

namespace phase2_parts {

eng::Label* label(eng::Node* parent, const std::string& text, float size, eng::Vec2 at, int z) {
    if (!parent) return nullptr;
    auto l = eng::Label::create(text, "Arial Rounded MT Bold", size);
    if (!l) return nullptr;
    l->setPosition(at);
    parent->addChild(l, z);
    // The parent owns the label from here on, so the returned pointer is valid only while it stays
    // attached.
    return l.get();
}

eng::Label* centredLabel(eng::Node* parent, const std::string& text, float size, int z) {
    if (!parent) return nullptr;
    const eng::Size s = parent->contentSize();
    return label(parent, text, size, {s.width / 2, s.height / 2}, z);
}

eng::Sprite* centredChild(eng::Node* parent, const std::string& image, int z) {
    if (!parent) return nullptr;
    const eng::Size s = parent->contentSize();
    return createSprite(parent, image, s.width / 2, s.height / 2, z);
}

void addShadows(const std::vector<eng::Sprite*>& items, const char* pattern) {
    // Files count from 1 while the vector counts from 0. A null item is skipped but uses up its
    // number: {a, null, c} gives shadows 1 and 3.
    for (size_t i = 0; i < items.size(); ++i) centredChild(items[i], numbered(pattern, int(i + 1)), -1);
}

}  // namespace phase2_parts
