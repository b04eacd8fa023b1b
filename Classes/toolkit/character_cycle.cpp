/*
 * Keeps characters moving and gives their expressions a voice. Pickers run from the scene's
 * scheduler and queue a follow-up once the track-0 entry has played through; lipsingAnimation
 * takes the main picker off, loops a mouth animation and schedules the picker back after the clip.
 * Cue passes read that same track and answer certain expressions with a sound, while bursts play
 * on track 1. Both of these are static and keep their timing in a Cooldown the caller owns.
 * setMainCharacter has to come before lipsingAnimation, which resumes the picker with the stored
 * skeleton and list.
 */
#include "toolkit/character_cycle.h"

#include <algorithm>
#include <cmath>

#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/random.h"
#include "skeleton/skeleton.h"
#include "toolkit/helpers.h"

// Row order is the priority under CueOrder::ByTable. "Random" has no row because both kinds of
// pass test it separately, after the table.
const VoiceCue kVoiceCueTable[6] = {
    {"Happy_EB", "Boy 1_Happy.mp3"}, {"Happy", "Boy 1_Happy.mp3"}, {"Laugh", "Boy 1_Laugh.mp3"},
    {"Laugh_EB", "Boy 1_Laugh.mp3"}, {"Sad_EB", "Boy 1_Sad.mp3"},  {"Sad", "Boy 1_Sad.mp3"},
};

namespace {

const char* const kLipLoop = "Lipasing";
const char* const kBurstLipLoop = "Lipasing_EB";
const char* const kRandomCue = "Boy 1_Random.mp3";

// A negative or NaN length becomes a zero wait.
void runCooldown(Cooldown& cooldown, eng::Node* node, float seconds) {
    cooldown.start(node, eng::Delay::create(seconds > 0 ? seconds : 0));
}

}  // namespace

void CharacterCycle::setMainCharacter(skel::SkeletonNode* skeleton, AnimationList list) {
    main_ = eng::Ptr<skel::SkeletonNode>(skeleton);
    mainList_ = std::move(list);
}

// --- expression picker -------------------------------------------------------

void CharacterCycle::AnimationExpression(skel::SkeletonNode* skeleton, const AnimationList& list,
                                         int lastIndex) {
    AnimationExpression(skeleton, list, lastIndex, lastIndex);
}

void CharacterCycle::AnimationExpression(skel::SkeletonNode* skeleton, const AnimationList& list,
                                         int lastIndex, int limit) {
    if (!skeleton) return;
    const skel::TrackEntry* entry = skeleton->current(0);
    // Nothing playing, or still in its first pass: nothing to follow yet.
    if (!entry || entry->trackTime < entry->duration) return;
    // A skeleton seen for the first time gets a zero entry here. The reference lets the last line
    // record the serial without a second lookup.
    uint64_t& followed = followed_[skeleton];
    if (followed == entry->serial) return;

    const uint32_t last = static_cast<uint32_t>(lastIndex > 0 ? lastIndex : 0);
    // With lastIndex 7, r runs from 1 to 12: 1 to 7 pick a name and the other 5 of 12 idle. A
    // limit of 3 leaves the range alone, so 9 of 12 idle. A lastIndex of 0 or less always idles.
    const uint32_t r = eng::randomU32() % (last + 5u) + 1u;
    std::string next;
    if (r > last || int(r) > limit) next = (eng::randomU32() & 1u) ? "Idle_EB" : "Idle";
    else if (r < list.size()) next = list[r];
    else return;  // a last index beyond the list: draw again next frame

    // The serial is recorded only when the queueing succeeded, so a refused animation is drawn
    // again on the next call.
    if (skeleton->addAnimation(0, next, false, 0)) followed = entry->serial;
}

void CharacterCycle::schedulePicker(const std::string& key, skel::SkeletonNode* skeleton, AnimationList list,
                                    int lastIndex, float delay) {
    // The lambda captures this, so the cycle must live as long as the schedule does. The list is
    // the picker's own copy, and later changes to the caller's list don't reach it.
    schedulePicker(
        key,
        [this, held = eng::Ptr<skel::SkeletonNode>(skeleton), list = std::move(list), lastIndex] {
            AnimationExpression(held.get(), list, lastIndex);
        },
        delay);
}

void CharacterCycle::schedulePicker(const std::string& key, std::function<void()> picker, float delay) {
    if (!scene_ || !picker) return;
    // Stored as a copy, since the original is moved into the schedule below; restartPicker needs
    // it after the key has been unscheduled.
    pickers_[key] = picker;
    // A fresh schedule, so the first-call delay counts from now.
    scene_->unschedule(key);
    scene_->schedule([picker = std::move(picker)](float) { picker(); }, key, 0, eng::kRepeatForever, delay);
}

void CharacterCycle::unschedulePicker(const std::string& key) {
    if (scene_) scene_->unschedule(key);
}

void CharacterCycle::restartPicker(const std::string& key, float delay) {
    auto it = pickers_.find(key);
    if (it != pickers_.end()) schedulePicker(key, it->second, delay);
}

// --- lip-sync ------------------------------------------------------------------

void CharacterCycle::startLipLoop(skel::SkeletonNode* skeleton) { skeleton->setAnimation(0, kLipLoop, true); }

// With an empty main list the last index is -1, which the picker clamps to 0, so the character
// then only idles.
void CharacterCycle::lipsingAnimation(skel::SkeletonNode* skeleton, float seconds) {
    unschedulePicker(kMainPickerKey);
    if (skeleton) startLipLoop(skeleton);
    // The picker comes back for the main character, whichever skeleton spoke.
    const int last = static_cast<int>(mainList_.size()) - 1;
    schedulePicker(kMainPickerKey, main_.get(), mainList_, last, seconds > 0 ? seconds : 0);
}

unsigned int CharacterCycle::soundPlay(const std::string& file, skel::SkeletonNode* skeleton) {
    if (skeleton) startLipLoop(skeleton);
    return playVoice(file);
}

unsigned int CharacterCycle::playVoice(const std::string& file) {
    // Must precede playOnce: afterwards currentVoice_ would hold the new clip's id and the old
    // clip could no longer be stopped.
    stopVoice();
    currentVoice_ = static_cast<unsigned int>(playOnce(file));
    return currentVoice_;
}

void CharacterCycle::stopVoice() {
    if (currentVoice_ != 0) eng::Audio::get().stopEffect(static_cast<int>(currentVoice_));
}

// --- voice cues ----------------------------------------------------------------

void CharacterCycle::voiceCuePass(const std::vector<skel::SkeletonNode*>& watched, Cooldown& lock,
                                  eng::Node* holder, CueOrder order) {
    if (!holder) return;
    if (order == CueOrder::ByTable) {
        cueByTable(watched, lock, holder);
        return;
    }
    for (skel::SkeletonNode* s : watched) {
        // The lock is tested again for each skeleton, so a cue fired for one silences those after
        // it in the same pass.
        if (!s || lock.running()) continue;
        const skel::TrackEntry* entry = s->current(0);
        if (!entry) continue;
        for (const VoiceCue& cue : kVoiceCueTable) {
            if (entry->animation != cue.animation) continue;
            playOnce(cue.sound);
            runCooldown(lock, holder, GetAnimationDuration(s, entry->animation));
            break;
        }
    }
    // Reached even after a cue fired above; the lock test below then keeps "Random" quiet.
    if (watched.empty() || !watched.front()) return;
    skel::SkeletonNode* first = watched.front();
    const skel::TrackEntry* entry = first->current(0);
    if (!lock.running() && entry && entry->animation == "Random") {
        playOnce(kRandomCue);
        runCooldown(lock, holder, GetAnimationDuration(first, entry->animation));
    }
}

void CharacterCycle::cueByTable(const std::vector<skel::SkeletonNode*>& watched, Cooldown& lock,
                                eng::Node* holder) {
    if (lock.running()) return;
    auto playing = [](const skel::SkeletonNode* s) {
        // A missing skeleton or an empty track yields an empty name, which matches no cue but
        // keeps faces aligned with watched.
        const skel::TrackEntry* e = s ? s->current(0) : nullptr;
        return e ? e->animation : std::string();
    };
    std::vector<std::string> faces;
    for (const skel::SkeletonNode* s : watched) faces.push_back(playing(s));
    // Taken from the first skeleton whichever face matches. With faces "Sad" and "Happy", the
    // "Happy" row comes first in the table, so the happy clip plays, but the lock lasts as long as
    // "Sad".
    const float cooldown = watched.empty() ? 0 : GetAnimationDuration(watched.front(), faces.front());
    auto cue = [&](const char* animation, const char* sound) {
        if (std::find(faces.begin(), faces.end(), animation) == faces.end()) return false;
        playOnce(sound);
        runCooldown(lock, holder, cooldown);
        return true;
    };
    for (const VoiceCue& c : kVoiceCueTable)
        if (cue(c.animation, c.sound)) return;
    cue("Random", kRandomCue);
}

// --- timed burst ---------------------------------------------------------------

const char* CharacterCycle::burstAnimation(int k) {
    static const char* const names[6] = {"Happy_EB", "Lookaround", "Left", "Right", "Idle_Smile", "Random"};
    return (k >= 1 && k <= 6) ? names[k - 1] : nullptr;
}

const char* CharacterCycle::happyCue(int boy) {
    // Boy 2 (David) speaks with the "Boy 3" voice files and boy 3 (Jack) with
    // the "Boy 2" ones.
    switch (boy) {
        case 2: return "Boy 3_Happy.mp3";
        case 3: return "Boy 2_Happy.mp3";
        default: return "Boy 1_Happy.mp3";
    }
}

// The hold's length is the sum of the four queued animations, so the next burst can't clear the
// tracks before this one has played out.
void CharacterCycle::char_Random_Anim(skel::SkeletonNode* skeleton, int boy, Cooldown& hold) {
    if (!skeleton || hold.running()) return;
    skeleton->clearTracks();
    const uint32_t draw = eng::randomU32();
    // A draw of 9 gives boy 1 k = 9 % 6 + 1 = 4, "Right", and the others k = (9 & 3) + 1 = 2,
    // "Lookaround". Only boy 1 can reach 6, so the random clip below is his alone.
    const int k = boy == 1 ? static_cast<int>(draw % 6u) + 1 : static_cast<int>(draw & 3u) + 1;
    const char* const sequence[4] = {burstAnimation(k), "Idle_EB", "Idle", "Idle_EB"};
    float total = 0;
    for (const char* name : sequence) {
        skeleton->addAnimation(1, name, false, 0);
        total += GetAnimationDuration(skeleton, name);
    }
    if (k == 1) playOnce(happyCue(boy));
    if (k == 6) playOnce(kRandomCue);
    runCooldown(hold, skeleton, total);
}

void CharacterCycle::lipsingAnim(skel::SkeletonNode* skeleton, float seconds, Cooldown& hold) {
    if (!skeleton) return;
    // Comes before runCooldown because it would stop the new wait as well. Without it an older,
    // longer hold would outlast the clip, as a Cooldown runs until its last wait ends.
    skeleton->stopAllActions();
    skeleton->clearTracks();
    skeleton->addAnimation(1, kBurstLipLoop, true, 0);
    runCooldown(hold, skeleton, seconds);
}
