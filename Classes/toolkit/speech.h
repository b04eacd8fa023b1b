// Spoken lines of the story: a table row per line and one call that opens
// the speech bubble, plays the voice, moves the speaker's lips and brings
// the speaker's expression picker back afterwards.
//
//     constexpr SpokenLine kBoyLines[] = {
//         {.text = "I wanna win her heart. Is there anyway?",
//          .voice = "I wanna win her heart, is there any way.mp3",
//          .popupAt = {166, 352}, .bubbleScale = {-1, 1},
//          .voiceDelay = 0.8f, .pickerRestart = 3.8f, .reopen = true},
//     };
//
// (Rows are either all positional or all designated; C++ allows no mix.)
//     speak(*this, popup_, cycle_, {boy1_, LipForm::Loop, "CHARACTER1"}, kBoyLines[0]);
#pragma once

#include "engine/math.h"
#include "toolkit/character_cycle.h"
#include "toolkit/layout.h"

class PopUpClass;
class SceneFrame;
namespace skel {
class SkeletonNode;
}

// How the speaker's mouth moves while the voice plays.
enum class LipForm {
    // lipsingAnimation: "Lipasing" on track 0 for the line's seconds, then
    // the scene's main picker comes back.
    Picker,
    // lipsingAnim: "Lipasing_EB" on track 1, the idle bursts held off for
    // the line's seconds (the workshops' boys).
    Burst,
    // soundPlay: "Lipasing" loops on track 0 from the moment the voice
    // starts until the speaker's picker (pickerKey) queues what follows.
    Loop,
};

struct Speaker {
    skel::SkeletonNode* skeleton = nullptr;
    LipForm lips = LipForm::Picker;
    // The picker restarted after pickerRestart seconds (Loop form).
    const char* pickerKey = nullptr;
};

struct SpokenLine {
    const char* text = nullptr;   // the bubble's text (null: no bubble)
    const char* voice = nullptr;  // voice file
    float lipSync = 0;            // seconds the lips move (Picker, Burst)
    eng::Vec2 popupAt;            // bubble position, design units
    eng::Vec2 bubbleScale = {1, 1};  // times (POSX, POSY); negative x mirrors
    float voiceDelay = 0;         // > 0: the voice starts this much later, under "NO"
    float pickerRestart = -1;     // >= 0: stop the picker, "Idle", restart it after this
    bool reopen = false;          // repeateOpenPopUp (closes, opens 0.8 s later)
    bool stopEffects = false;     // stop every sound effect once the bubble is set
    Edge popupEdge = Edge::None;  // the bubble's edge shift
};

// Schedule key of a voice that starts after a delay.
inline constexpr const char* kDelayedVoiceKey = "NO";

// Speaks `line`: the bubble (setPopUpImgPosition, or repeateOpenPopUp when
// `reopen`), every effect stopped if the line says so, the voice as the cycle's current voice (at once, or after
// voiceDelay under kDelayedVoiceKey on the scene), the lips by the speaker's
// form and the picker restart. Returns the voice's effect id, 0 when the
// voice is delayed.
unsigned int speak(SceneFrame& scene, PopUpClass* popup, CharacterCycle& cycle,
                   const Speaker& speaker, const SpokenLine& line);
