/*
 * Renders a layer off screen and writes it to a file in one call: the live nodes are altered only
 * after both early returns, and the restoring loop runs before the file is written, so no failure
 * path needs its own clean-up.
 */
#include "toolkit/snapshot.h"

#include <utility>
#include <vector>

#include "engine/director.h"
#include "engine/render_texture.h"

bool saveSnapshot(eng::Node* layer, const std::string& file, std::initializer_list<eng::Node*> without) {
    if (!layer) return false;
    eng::Director& director = eng::Director::get();
    const eng::Size win = director.winSize();
    const eng::Size px = director.frameSize();
    auto target = eng::RenderTexture::create(int(px.width), int(px.height));
    if (!target) return false;
    target->setPosition(win.width / 2, win.height / 2);

    // The earlier visibility is kept with the node, so one that was already hidden is not shown
    // afterwards.
    std::vector<std::pair<eng::Node*, bool>> putAway;
    for (eng::Node* n : without) {
        if (!n) continue;
        putAway.push_back({n, n->isVisible()});
        n->setVisible(false);
    }
    eng::Scene* scene = director.runningScene();
    const float squeeze = scene ? scene->scaleY() : 1.0f;
    if (scene) scene->setScaleY(1.0f);

    target->beginWithClear({0, 0, 0, 1});
    // Design units become target pixels on each axis separately: a 1920x1080 target over a
    // 1024x768 design would scale by 1.875 across and about 1.41 up.
    target->visitInto(layer, eng::Affine::scaling(float(target->pixelWidth()) / win.width,
                                                  float(target->pixelHeight()) / win.height));
    target->end();

    for (const auto& [n, visible] : putAway) n->setVisible(visible);
    if (scene) scene->setScaleY(squeeze);
    // The target holds the picture once it has ended; the screen itself is
    // drawn by the next frame as usual.
    return target->saveToFile(file, false);
}
