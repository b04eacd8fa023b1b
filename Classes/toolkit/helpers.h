// Sprite and effect helpers shared by every scene: the layout factors, sprite
// creation with the layout rule, skeleton look-ups, tap sounds and the small
// scale-in-out effect. Free functions, no state.
#pragma once

#include <string>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/sprite.h"

namespace skel {
class SkeletonNode;
}

// Layout factors, read from the window size at every use so that a resize is
// picked up: width / 1024 and height / 768 in landscape (see layoutPosX/Y).
float layoutPosX();
float layoutPosY();
// (POSX + POSY) / 2, for elements scaled uniformly.
float layoutMeanScale();

#ifndef POSX
#define POSX (layoutPosX())
#endif
#ifndef POSY
#define POSY (layoutPosY())
#endif

// Creates a sprite from `file` at the given point (window units) and adds it
// to `parent`. On a layer the sprite takes the layout scale (POSX, POSY); on
// any other parent it keeps scale 1, since it inherits its parent's scale.
// Returns the sprite (owned by the parent), or null when the engine gave none.
eng::Sprite* createSprite(eng::Node* parent, const std::string& file, float x, float y);
eng::Sprite* createSprite(eng::Node* parent, const std::string& file, float x, float y, int z);
eng::Sprite* createSprite(eng::Node* parent, const std::string& file, eng::Vec2 pos);
eng::Sprite* createSprite(eng::Node* parent, const std::string& file, eng::Vec2 pos, int z);

// Duration in seconds of the first animation of the skeleton's data whose
// name matches exactly (case-sensitive); 0 when there is none. Does not look
// at what is playing.
float GetAnimationDuration(const skel::SkeletonNode* skeleton, const std::string& name);

// Makes the slot draw invisible (colour alpha 0); its attachment stays.
void HideSlot(skel::SkeletonNode* skeleton, const std::string& slot);

// The font of the game's labels (bubbles, headings, names, options).
inline constexpr const char* kLabelFont = "ARLRDBD.ttf";

// Plays `file` once as a sound effect (no loop, normal pitch, centre pan,
// full gain); returns its effect id.
int playOnce(const std::string& file);

// Generic tap feedback: "Other button.mp3" once. (A scene's Tap_Sound()
// plays its own button sound instead, "otherbutton.mp3" in most scenes.)
void TapSound();
// "Tap Button.mp3" once.
void TapButtonSound();

// Action tag of the scale-in-out effect, so callers can find or stop it.
constexpr int kScaleInOutTag = 5556;
// Scales the node to 1.1 x the mean scale over 0.2 s, then back to the mean
// scale over 0.2 s. The node ends at the mean scale whatever it had before.
void ScaleInOutEffectOnce(eng::Node* node);
