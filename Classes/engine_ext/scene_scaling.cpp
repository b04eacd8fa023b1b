#include "engine_ext/scene_scaling.h"

#include "engine/director.h"
#include "engine/settings.h"

void applySceneReplaceScaling(eng::Scene* outgoing, eng::Scene* incoming) {
    if (outgoing) {
        outgoing->stopAllActions();
        outgoing->setScaleY(1.0f);
    }
    if (incoming) {
        float ratio = eng::settings().getFloat("Scale_Ratio", 0.0f);
        if (incoming->scaleY() != ratio) incoming->setScaleY(ratio);
    }
}

void installSceneReplaceScaling() {
    eng::Director::get().setReplaceHook(
        [](eng::Scene* outgoing, eng::Scene* incoming) { applySceneReplaceScaling(outgoing, incoming); });
}
