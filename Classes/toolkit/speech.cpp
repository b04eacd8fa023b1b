/*
 * Turns one line's data into calls on the bubble, the audio and the character cycle, in an order
 * where later steps rely on earlier ones.
 */
#include "toolkit/speech.h"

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

unsigned int speak(SceneFrame& scene, PopUpClass* popup, CharacterCycle& cycle,
                   const Speaker& speaker, const SpokenLine& line) {
    if (popup && line.text) {
        const eng::Vec2 at = design(line.popupAt, line.popupEdge);
        const float sx = line.bubbleScale.x * POSX, sy = line.bubbleScale.y * POSY;
        if (line.reopen)
            popup->repeateOpenPopUp(at, sx, sy, line.text);
        else
            popup->setPopUpImgPosition(at, sx, sy, line.text);
    }

    // Has to come before the voice starts, or the line would silence itself.
    if (line.stopEffects) eng::Audio::get().stopAllEffects();

    unsigned int id = 0;
    if (line.voice) {
        if (line.voiceDelay > 0) {
            const std::string voice = line.voice;
            // The speaker copy carries a bare pointer; this reference keeps the skeleton alive
            // until the delayed voice runs. The cycle is captured by reference and must itself
            // outlive the wait.
            eng::Ptr<skel::SkeletonNode> held(speaker.skeleton);
            scene.scheduleOnce([&cycle, speaker, voice, held](float) { startVoice(cycle, speaker, voice); },
                               line.voiceDelay, kDelayedVoiceKey);
        } else {
            id = startVoice(cycle, speaker, line.voice);
        }
    }

    if (speaker.lips == LipForm::Picker) cycle.lipsingAnimation(speaker.skeleton, line.lipSync);
    if (speaker.lips == LipForm::Burst) CharacterCycle::lipsingAnim(speaker.skeleton, line.lipSync);

    // Both delays count from this call: with voiceDelay 0.8 and pickerRestart 3.8, the picker
    // returns 3.0 seconds after the voice starts. The old picker is unscheduled first so that it
    // cannot replace "Idle" during the wait.
    if (line.pickerRestart >= 0 && speaker.pickerKey) {
        cycle.unschedulePicker(speaker.pickerKey);
        if (speaker.skeleton) speaker.skeleton->setAnimation(0, "Idle", true);
        cycle.restartPicker(speaker.pickerKey, line.pickerRestart);
    }
    return id;
}
