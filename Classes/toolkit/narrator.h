// The narrator of a story scene: it owns the scene's speech bubble and its
// characters' animation cycle, and speaks the scene's lines, one table row
// per line. Speaking a line opens the bubble, plays the voice, moves the
// speaker's lips and brings the speaker's expression picker back afterwards.
//
//     constexpr SpokenLine kBoyLines[] = {
//         {.text = "I wanna win her heart. Is there anyway?",
//          .voice = "I wanna win her heart, is there any way.mp3",
//          .popupAt = {166, 352}, .bubbleScale = {-1, 1},
//          .voiceDelay = 0.8f, .pickerRestart = 3.8f, .reopen = true},
//     };
//
// (Rows are either all positional or all designated; C++ allows no mix.)
// The scene keeps `Narrator narrator_{this};`, adds the bubble where its
// draw order wants it and speaks:
//
//     narrator_.addBubble(kPopupZ, Backdrop::None);
//     narrator_.say({boy1_, LipForm::Loop, "CHARACTER1"}, kBoyLines[0]);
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
    // No lips to move (a thought, a figure of sprites): the voice only.
    None,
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
    LipForm lips = LipForm::None;
    // The picker restarted after pickerRestart seconds (Loop form).
    const char* pickerKey = nullptr;
    // What holds the speaker's idle bursts off for the line (Burst form).
    Cooldown* bursts = nullptr;
};

struct SpokenLine {
    const char* text = nullptr;      // the bubble's text (null: no bubble)
    const char* voice = nullptr;     // voice file
    float lipSync = 0;               // seconds the lips move (Picker, Burst)
    eng::Vec2 popupAt = {};          // bubble position, design units
    eng::Vec2 bubbleScale = {1, 1};  // times (POSX, POSY); negative x mirrors
    float voiceDelay = 0;            // > 0: the voice starts this much later, under "NO"
    float pickerRestart = -1;        // >= 0: stop the picker, "Idle", restart it after this
    bool reopen = false;             // repeateOpenPopUp (closes, opens 0.8 s later)
    bool stopEffects = false;        // stop every sound effect once the bubble is set
    Edge popupEdge = Edge::None;     // the bubble's edge shift
};

// Schedule key of a voice that starts after a delay.
inline constexpr const char* kDelayedVoiceKey = "NO";

// Whether an open bubble swallows the touches meant for the scene below it.
enum class Backdrop {
    Swallows,  // a touch-absorbing backdrop under the open bubble
    None,      // the scene's buttons stay pressable while a line is shown
};

class Narrator {
public:
    explicit Narrator(SceneFrame* scene);

    // Adds the scene's bubble (closed) at z-order `z` of the scene layer.
    // Returns it, or null when it could not be made.
    PopUpClass* addBubble(int z, Backdrop backdrop);

    // Speaks `line`: the bubble (setPopUpImgPosition, or repeateOpenPopUp
    // when `reopen`), every effect stopped if the line says so, the voice as
    // the cycle's current voice (at once, or after voiceDelay under
    // kDelayedVoiceKey on the scene), the lips by the speaker's form and the
    // picker restart. Returns the voice's effect id, 0 when the voice is
    // delayed or there is none.
    unsigned int say(const Speaker& speaker, const SpokenLine& line);
    // A line nobody's lips say: a text in the bubble, a voice-over or both.
    unsigned int say(const SpokenLine& line) { return say(Speaker{}, line); }
    // Closes the bubble (if any).
    void closeBubble();

    PopUpClass* popup() const { return popup_; }
    CharacterCycle& cycle() { return cycle_; }
    const CharacterCycle& cycle() const { return cycle_; }

private:
    SceneFrame* scene_;
    PopUpClass* popup_ = nullptr;
    CharacterCycle cycle_;
};
