// Scene-replacement scaling: on every replacement the outgoing scene stops
// its actions and returns to vertical scale 1, and the incoming scene takes
// the stored "Scale_Ratio" as its vertical scale (room for the banner).
#pragma once

namespace eng {
class Scene;
}

// Installs the hook on the director (replaces any earlier one).
void installSceneReplaceScaling();
// What the hook does, for one replacement.
void applySceneReplaceScaling(eng::Scene* outgoing, eng::Scene* incoming);
// The incoming half alone: `scene` takes the stored "Scale_Ratio" as its
// vertical scale when it differs. A transition calls it again as it hands
// over, so a banner reported while it ran still reaches the new scene.
void applySceneScaleRatio(eng::Scene* scene);
