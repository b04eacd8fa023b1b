/*
 * Gives scenes the stored banner ratio as their vertical scale, through a hook on the director's
 * replacements or by a direct call from a transition.
 */
#include "engine_ext/scene_scaling.h"

#include "engine/director.h"
#include "engine/settings.h"
#include "engine_ext/settings_keys.h"

void applySceneReplaceScaling(eng::Scene* outgoing, eng::Scene* incoming) {
    if (outgoing) {
        // The actions stop before the reset, so a running scale action cannot move the scene off 1
        // again.
        outgoing->stopAllActions();
        outgoing->setScaleY(1.0f);
    }
    applySceneScaleRatio(incoming);
}

void applySceneScaleRatio(eng::Scene* scene) {
    if (!scene) return;
    const float ratio = setting::get(eng::settings(), setting::kScaleRatio);
    if (scene->scaleY() != ratio) scene->setScaleY(ratio);
}

void installSceneReplaceScaling() {
    eng::Director::get().setReplaceHook(
        [](eng::Scene* outgoing, eng::Scene* incoming) { applySceneReplaceScaling(outgoing, incoming); });
}
