/*
 * Speaks a scene's lines by driving the bubble, the voice and the speaker's skeleton from one row.
 * addBubble hangs the popup on the scene and remembers it for say and closeBubble. say then works
 * in a fixed order: bubble, effects stopped, voice, lips, picker. A row without text or voice
 * skips that step and still runs the others.
 */
#include "toolkit/narrator.h"

#include <string>

#include "engine/audio.h"
#include "skeleton/skeleton.h"
#include "toolkit/PopUpClass.h"
#include "toolkit/layout.h"
#include "toolkit/scene_frame.h"

namespace {

unsigned int startVoice(CharacterCycle& cycle, const Speaker& speaker, const std::string& voice) {
    if (speaker.lips == LipForm::Loop) return cycle.soundPlay(voice, speaker.skeleton);
    return cycle.playVoice(voice);
}

}  // namespace

Narrator::Narrator(SceneFrame* scene) : scene_(scene), cycle_(scene) {}

PopUpClass* Narrator::addBubble(int z, Backdrop backdrop) {
    eng::Ptr<PopUpClass> popup = PopUpClass::create();
    if (!popup || !scene_) return nullptr;
    popup->setSwallowsTouches(backdrop == Backdrop::Swallows);
    scene_->addChild(popup, z);
    popup_ = popup.get();
    return popup_;
}

void Narrator::closeBubble() {
    if (popup_) popup_->closePopup();
}

unsigned int Narrator::say(const Speaker& speaker, const SpokenLine& line) {
    if (popup_ && line.text) {
        const eng::Vec2 at = design(line.popupAt, line.popupEdge);
        const float sx = line.bubbleScale.x * POSX, sy = line.bubbleScale.y * POSY;
        if (line.reopen) popup_->repeateOpenPopUp(at, sx, sy, line.text);
        else popup_->setPopUpImgPosition(at, sx, sy, line.text);
    }

    // Comes before the voice, so that the line's own voice is not cut off with the earlier
    // effects.
    if (line.stopEffects) eng::Audio::get().stopAllEffects();

    unsigned int id = 0;
    if (line.voice) {
        if (line.voiceDelay > 0 && scene_) {
            const std::string voice = line.voice;
            // The callback runs after say has returned, so speaker and voice name are copied into
            // it, and held keeps the skeleton alive until then.
            eng::Ptr<skel::SkeletonNode> held(speaker.skeleton);
            scene_->scheduleOnce([this, speaker, voice, held](float) { startVoice(cycle_, speaker, voice); },
                                 line.voiceDelay, kDelayedVoiceKey);
        } else {
            id = startVoice(cycle_, speaker, line.voice);
        }
    }

    if (speaker.lips == LipForm::Picker) cycle_.lipsingAnimation(speaker.skeleton, line.lipSync);
    if (speaker.lips == LipForm::Burst) {
        // Used when the speaker names no bursts; it ends with this block and holds nothing off
        // afterwards.
        Cooldown none;
        CharacterCycle::lipsingAnim(speaker.skeleton, line.lipSync, speaker.bursts ? *speaker.bursts : none);
    }

    if (line.pickerRestart >= 0 && speaker.pickerKey) {
        // The picker is stopped first so that a pick still pending cannot replace Idle before the
        // restart.
        cycle_.unschedulePicker(speaker.pickerKey);
        if (speaker.skeleton) speaker.skeleton->setAnimation(0, "Idle", true);
        cycle_.restartPicker(speaker.pickerKey, line.pickerRestart);
    }
    return id;
}
