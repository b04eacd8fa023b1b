// The characters' animation cycle: the expression picker on track 0, the
// voice cues that answer some expressions, lip-sync for voice clips, and the
// timed burst on track 1 with its own lip-sync.
//
// Each scene that shows characters owns one CharacterCycle (a plain member,
// not a node) and feeds it its own skeletons, animation lists and schedule
// keys; the rules live here once. The scene keeps the familiar member names as
// thin wrappers where it needs them (AnimationExpression, lipsingAnimation,
// soundPlay, char_Random_Anim, lipsingAnim).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/ref.h"
#include "skeleton/skeleton.h"
#include "toolkit/cooldown.h"

// Names a picker may draw from. Index 0 is never drawn.
using AnimationList = std::vector<std::string>;

// Schedule key of the scene's main character's picker.
inline constexpr const char* kMainPickerKey = "ANIMATION_FUN";

// Voice cues: which expression on track 0 makes which sound, checked in order.
struct VoiceCue {
    const char* animation;
    const char* sound;
};
extern const VoiceCue kVoiceCueTable[6];

class CharacterCycle {
public:
    // `scene` is the node the pickers are scheduled on (the scene's layer).
    explicit CharacterCycle(eng::Node* scene = nullptr) : scene_(scene) {}
    void setScene(eng::Node* scene) { scene_ = scene; }
    eng::Node* scene() const { return scene_; }

    // The scene's main character: the skeleton and list that lipsingAnimation
    // restarts the picker with (under kMainPickerKey, last index size - 1).
    void setMainCharacter(skel::SkeletonNode* skeleton, AnimationList list);
    skel::SkeletonNode* mainCharacter() const { return main_.get(); }

    // --- expression picker ------------------------------------------------
    // One picker call for `skeleton`, drawing from list[1 .. lastIndex]: once
    // the entry on track 0 has played through, draws r in 1 .. lastIndex + 5;
    // r <= lastIndex queues list[r], else "Idle_EB" or "Idle" by the parity
    // of a second draw. Queues at most one follow-up per entry that ends.
    void AnimationExpression(skel::SkeletonNode* skeleton, const AnimationList& list, int lastIndex);
    // Same draw (r in 1 .. lastIndex + 5), but only r <= limit queues
    // list[r]; above it "Idle_EB" or "Idle": a character who shares a longer
    // list and plays only its first names, idling more often instead.
    void AnimationExpression(skel::SkeletonNode* skeleton, const AnimationList& list, int lastIndex,
                             int limit);
    // Runs the picker above every frame on the scene under `key`, first call
    // after `delay` seconds (0: next frame). Replaces a picker under that key.
    // The picker holds its skeleton, so it never outlives it.
    void schedulePicker(const std::string& key, skel::SkeletonNode* skeleton, AnimationList list,
                        int lastIndex, float delay = 0);
    // Same, for a scene's own picker routine (one with an extra gate).
    void schedulePicker(const std::string& key, std::function<void()> picker, float delay = 0);
    void unschedulePicker(const std::string& key);
    // Schedules again the picker last scheduled under `key`, first call after
    // `delay` seconds. Nothing when no picker was ever scheduled under it.
    void restartPicker(const std::string& key, float delay);

    // --- lip-sync -----------------------------------------------------------
    // Lip-sync for a clip of `seconds`: stops the main picker, loops
    // "Lipasing" on `skeleton`'s track 0 and restarts the main picker (bound
    // to the main character) with a first delay of `seconds`. The caller
    // plays the clip and records it with setCurrentVoice.
    void lipsingAnimation(skel::SkeletonNode* skeleton, float seconds);
    // Loops "Lipasing" on `skeleton`, stops the current voice clip and plays
    // `file` as the new current voice. Touches no schedule. Returns the id.
    unsigned int soundPlay(const std::string& file, skel::SkeletonNode* skeleton);
    // Stops the current voice clip and plays `file` once as the new one.
    unsigned int playVoice(const std::string& file);
    // Stops the current voice clip, if any.
    void stopVoice();
    unsigned int currentVoice() const { return currentVoice_; }
    void setCurrentVoice(unsigned int id) { currentVoice_ = id; }

    // --- voice cues -----------------------------------------------------------
    // How a cue pass reads its watched skeletons.
    enum class CueOrder {
        // Each skeleton in turn, its face looked up in the table; the
        // cooldown lasts the expression that caused the cue; "Random" only
        // from the first skeleton.
        BySkeleton,
        // The table in order, a face of any skeleton; one cue a pass, its
        // cooldown as long as the first skeleton's expression; "Random"
        // from any of them.
        ByTable,
    };
    // One cue pass over `watched` with `lock` as the cues' cooldown: while it
    // runs no cue fires; a cue plays its sound and starts the lock for as
    // long as `order` says, its wait run on `holder` (nothing without one).
    // "Random" cues "Boy 1_Random.mp3".
    static void voiceCuePass(const std::vector<skel::SkeletonNode*>& watched, Cooldown& lock,
                             eng::Node* holder, CueOrder order = CueOrder::BySkeleton);

    // --- timed burst ----------------------------------------------------------
    // The bursts of one skeleton wait while its `hold` runs; the hold's waits
    // run on the skeleton, so stopping the skeleton's actions ends them. A
    // scene starts the hold for whatever else keeps the boy busy.
    //
    // One burst tick for one boy (1 Willion, 2 David, 3 Jack): skipped while
    // the hold runs; else clears the tracks, queues on track 1 an expression
    // drawn for the boy then "Idle_EB", "Idle", "Idle_EB", plays the
    // expression's sound, and holds the bursts for the total length. Boy 1
    // draws from all six expressions, the others from the first four.
    static void char_Random_Anim(skel::SkeletonNode* skeleton, int boy, Cooldown& hold);
    // Burst-form lip-sync: cancels the hold (every action of the skeleton),
    // loops "Lipasing_EB" on track 1 and holds the bursts off for `seconds`.
    static void lipsingAnim(skel::SkeletonNode* skeleton, float seconds, Cooldown& hold);

    // The burst's expressions for k = 1..6 and the happy cue of each boy.
    static const char* burstAnimation(int k);
    static const char* happyCue(int boy);

private:
    static void cueByTable(const std::vector<skel::SkeletonNode*>& watched, Cooldown& lock,
                           eng::Node* holder);
    // Loops "Lipasing" on track 0 of `skeleton` (not null).
    static void startLipLoop(skel::SkeletonNode* skeleton);
    eng::Node* scene_ = nullptr;
    eng::Ptr<skel::SkeletonNode> main_;
    AnimationList mainList_;
    unsigned int currentVoice_ = 0;
    // Per skeleton, the serial of the track-0 entry the picker last queued a
    // follow-up for: a looping entry plays on until its next boundary and
    // must not be followed twice.
    std::map<const skel::SkeletonNode*, uint64_t> followed_;
    std::map<std::string, std::function<void()>> pickers_;  // by schedule key
};
