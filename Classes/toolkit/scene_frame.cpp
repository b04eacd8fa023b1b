/*
 * Gives a scene layer its common life: set-up, touch and Back key input, button pulses, fitting to
 * the window and the change to the next scene. Creation comes in two halves, which initFrame runs
 * back to back. The touch listener stores the touch in touchPoint, in layer space, before it calls
 * the scene's handler, and the hit tests read it from there. Backgrounds and edge elements
 * register themselves in lists that followWindowShape goes through later. leaveScene stops the
 * scene first and only then changes it, at once or after a delay.
 */
#include "toolkit/scene_frame.h"

#include <utility>

#include "base/host_bridge.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "engine_ext/TransitionRoundFade.h"

// --- creation ------------------------------------------------------------

bool SceneFrame::beginCreation(const SceneFrameOptions& opts) {
    if (!eng::Layer::init()) return false;
    opts_ = opts;
    if (opts_.screenName) GoogleAnalytics::sendScreen(opts_.screenName);
    if (opts_.hidePromotion) {
        demoClass::QUORPromotion_ShowHomeScreenPopup(false);
        demoClass::QUORPromotion_HideMoreButton();
    }
    return true;
}

void SceneFrame::finishCreation() {
    scheduleOnce([this](float dt) { Start_Vocal(dt); }, 1.0f, "Start_Vocal");

    // A listener made here stays off until EnableKeyBack runs 2 s later; with any other choice
    // that call makes it.
    if (opts_.backKey == BackKeyCreation::AtCreation) {
        createBackKeyListener();
        keyListener_->setEnabled(false);
    }
    scheduleOnce([this](float dt) { EnableKeyBack(dt); }, 2.0f, "EnableKeyBack");

    touchListener_ = eng::TouchListener::create();
    // onBegan claims each touch, so with swallowing on, listeners behind this one would get none.
    touchListener_->setSwallowTouches(false);
    touchListener_->onBegan = [this](eng::Touch* t) {
        touchPoint = touchToLayer(t);
        onTouchBegan(t);
        return true;  // always claimed, so moved and ended come here
    };
    touchListener_->onMoved = [this](eng::Touch* t) {
        touchPoint = touchToLayer(t);
        onTouchMoved(t);
    };
    touchListener_->onEnded = [this](eng::Touch* t) {
        touchPoint = touchToLayer(t);
        eng::log("Vec2(POSX*%.0f,POSY*%.0f)", double(touchPoint.x), double(touchPoint.y));
        onTouchEnded(t);
    };
    touchListener_->onCancelled = [this](eng::Touch* t) {
        touchPoint = touchToLayer(t);
        onTouchCancelled(t);
    };
    eng::Director::get().dispatcher().addWithSceneGraphPriority(touchListener_, this);
    // Such a scene stops touches by its own listener only, so it must open the shared dispatcher
    // itself in case Touch_Disable left it off.
    if (opts_.touchSwitch == TouchSwitchKind::OwnListener) Touch_Enable();

    // The shift that edge elements are taken to be built with; followWindowShape moves them by the
    // difference from it.
    appliedShift_ = edgeShift(Edge::Right);
    if (opts_.wideLayout) setScale(wideLayerScaleX(), wideLayerScaleY());
}

bool SceneFrame::initFrame(const SceneFrameOptions& opts) {
    if (!beginCreation(opts)) return false;
    finishCreation();
    return true;
}

void SceneFrame::createBackKeyListener() {
    keyListener_ = eng::KeyListener::create();
    keyListener_->onReleased = [this](eng::KeyCode k) {
        if (k == eng::KeyCode::Back) onBackKey();
    };
    eng::Director::get().dispatcher().addWithSceneGraphPriority(keyListener_, this);
}

// --- sounds ----------------------------------------------------------------

void SceneFrame::Tap_Sound() { playOnce(opts_.tapSound); }

// --- switches --------------------------------------------------------------

void SceneFrame::EnableTouch() {
    if (touchListener_) touchListener_->setEnabled(true);
}

void SceneFrame::DisableTouch() {
    if (touchListener_) touchListener_->setEnabled(false);
}

// Acts on the Director's one dispatcher, so it reaches beyond this scene, unlike EnableTouch,
// which switches this scene's listener alone.
void SceneFrame::Touch_Enable() { eng::Director::get().dispatcher().setEnabled(true); }

void SceneFrame::Touch_Disable() { eng::Director::get().dispatcher().setEnabled(false); }

void SceneFrame::EnableKeyBack(float dt) {
    (void)dt;
    if (!keyListener_) createBackKeyListener();
    keyListener_->setEnabled(true);
}

void SceneFrame::DisableKeyBack() {
    if (keyListener_) keyListener_->setEnabled(false);
}

// --- touches ---------------------------------------------------------------

eng::Vec2 SceneFrame::touchToLayer(const eng::Touch* touch) const { return toNodeSpace(touch->location); }

bool SceneFrame::touchHits(const eng::Node* node) const {
    if (!node) return false;
    const eng::Node* parent = node->parent();
    // A bounding box is in its parent's space. For a direct child that is this layer's space, as
    // touchPoint is; for a deeper node the point goes through world space into the parent's.
    if (!parent || parent == this) return node->boundingBox().contains(touchPoint);
    return node->boundingBox().contains(parent->toNodeSpace(toWorldSpace(touchPoint)));
}

eng::Vec2 SceneFrame::touchIn(const eng::Node* node) const {
    // Without a node the point comes back unchanged, in layer space; touchInRect tests for null
    // first, so a null node never hits.
    return node ? node->toNodeSpace(toWorldSpace(touchPoint)) : touchPoint;
}

bool SceneFrame::touchInRect(const eng::Node* node, const eng::Rect& rect) const {
    return node && rect.contains(touchIn(node));
}

void SceneFrame::lockTouches(float seconds, std::function<void()> then) {
    Touch_Disable();
    // A new lock replaces the one pending, together with its callback: 1.5 s locked at 0 and 2 s
    // locked at 1 open the touches at 3, not at 1.5.
    unschedule("Touch_Enable");
    scheduleOnce(
        [this, then = std::move(then)](float) {
            // Touches open before the callback runs, so a callback that locks them again has the
            // last word.
            Touch_Enable();
            if (then) then();
        },
        seconds, "Touch_Enable");
}

// --- buttons ---------------------------------------------------------------

void SceneFrame::markBusy(eng::Node* node) {
    if (!node) return;
    busy_.insert(node);
    node->setTag(kBusyTag);
}

// Undoes both marks of markBusy, the set entry and the tag. The tag held before is not remembered,
// so the caller must supply it.
void SceneFrame::freeButton(eng::Node* node, int tag) {
    if (!node) return;
    busy_.erase(node);
    node->setTag(tag);
}

void SceneFrame::move(eng::Node* node, eng::Ptr<eng::TimedAction> action) {
    if (!node) return;
    // Clears finished motions first, so that the map does not grow with each node ever moved.
    std::erase_if(motions_, [](const auto& m) { return !m.second.running(); });
    motions_[node].start(node, std::move(action));
}

bool SceneFrame::moving(const eng::Node* node) const {
    auto it = motions_.find(node);
    return it != motions_.end() && it->second.running();
}

void SceneFrame::pressButton(eng::Node* button, std::function<void()> then, Pulse pulse) {
    if (!button) return;
    if (pulse.markBusy) markBusy(button);
    // A positive rest fixes the scale on both axes; otherwise the button returns to the scale it
    // has now, each axis its own. Rest 1.5 with peak 1.1 goes up to 1.65 and back to 1.5.
    const float sx = pulse.rest > 0 ? pulse.rest : button->scaleX();
    const float sy = pulse.rest > 0 ? pulse.rest : button->scaleY();
    std::vector<eng::Ptr<eng::TimedAction>> parts = {
        eng::ScaleTo::create(pulse.half, pulse.peak * sx, pulse.peak * sy),
        eng::ScaleTo::create(pulse.half, sx, sy)};
    // Last in the sequence, so it runs once the button is back at rest, after twice pulse.half.
    if (then) parts.push_back(eng::Call::create(std::move(then)));
    move(button, eng::Sequence::create(parts));
}

// --- layout ----------------------------------------------------------------

void SceneFrame::fullScreenBackground(eng::Sprite* sprite, float widening) {
    if (!sprite) return;
    // The scale must be set before keepCovering, because coverScreen measures the sprite's scaled
    // box to find how far the screen reaches past it.
    sprite->setScale(widening * POSX, POSY);
    keepCovering(sprite);
}

void SceneFrame::keepCovering(eng::Sprite* sprite) {
    if (!sprite) return;
    coverScreen(sprite);
    // The list holds the sprite by Ptr, so it stays alive for followWindowShape even if it leaves
    // its parent.
    backgrounds_.emplace_back(sprite);
}

void SceneFrame::markEdge(eng::Node* node, float side) {
    // Side 0 means the node never shifts, so it is not kept; a negative side moves it left.
    if (node && side != 0) edges_.push_back({eng::Ptr<eng::Node>(node), side});
}

void SceneFrame::followWindowShape() {
    if (opts_.wideLayout) setScale(wideLayerScaleX(), wideLayerScaleY());
    for (const eng::Ptr<eng::Sprite>& b : backgrounds_) coverScreen(b.get());
    // Edge elements move by the change of the shift (a move under way ends
    // where it was aimed, by the shift it was built with).
    const float shift = edgeShift(Edge::Right), change = shift - appliedShift_;
    // Stored so that the next call starts from here and a repeat at the same shape moves nothing.
    // With I5_Width 132, going from 16:9 to 20:9 takes the shift from 132 to 292: a Right element
    // moves by 160, a HalfLeft one by -80.
    appliedShift_ = shift;
    for (const EdgeElement& e : edges_)
        e.node->setPosition(e.node->position() + eng::Vec2(e.side * change, 0));
}

// --- leaving ---------------------------------------------------------------

void SceneFrame::replaceWithFade(eng::Ptr<eng::Scene> next, float duration) {
    if (!next) {
        eng::log("SceneFrame: no scene to change to");
        return;
    }
    auto fade = TransitionRoundFade::create(duration, next);
    // If no transition could be made, the next scene is shown without a fade.
    eng::Director::get().replaceScene(fade ? static_cast<eng::Scene*>(fade.get()) : next.get());
}

void SceneFrame::stopTouches() {
    if (opts_.touchSwitch == TouchSwitchKind::OwnListener) DisableTouch();
    else Touch_Disable();
}

void SceneFrame::stopScene() {
    // Climbs to the topmost node, so that whatever stands beside this layer in the scene is
    // stopped too.
    eng::Node* root = this;
    while (root->parent()) root = root->parent();
    root->stopTree();
    unscheduleUpdate();
}

void SceneFrame::changeScene(const SceneFactory& next, float fade) {
    // Tested again because another change may have begun during the delay. The factory is called
    // only after this test, so a dropped exit builds no scene.
    if (eng::Director::get().isReplacing()) {
        eng::log("SceneFrame: the scene is already changing; this exit is dropped");
        return;
    }
    replaceWithFade(next(), fade);
}

void SceneFrame::leaveScene(SceneFactory next, Leave how) {
    if (eng::Director::get().isReplacing()) {
        eng::log("%s: the scene is already changing; this exit is dropped", sceneName());
        return;
    }
    // An empty next stops the scene now and leaves the change to a later call. That call finds the
    // flag set and does not stop again, so what was started in between plays on; a call with a
    // factory clears the flag.
    if (!stoppedForExit_) stopScene();
    stoppedForExit_ = !next;
    if (how.stopEffects) eng::Audio::get().stopAllEffects();
    if (how.stopTouches) stopTouches();
    if (!next) return;
    if (how.delay <= 0) {
        changeScene(next, how.fade);
        return;
    }
    const float fade = how.fade;
    // Must come after stopScene, which would otherwise stop this sequence as well and the change
    // would never happen.
    runAction(eng::Sequence::create(
        {eng::Delay::create(how.delay), eng::Call::create([next, fade] { changeScene(next, fade); })}));
}

void SceneFrame::pressToLeave(eng::Node* button, SceneFactory next, Leave how, Pulse pulse) {
    // Leaving comes first because it stops the scene's actions and, if asked, all effects; a tap
    // sound or pulse started earlier would be cut off.
    leaveScene(std::move(next), how);
    TapSound();
    pressButton(button, {}, pulse);
}

void SceneFrame::leaveOnBackKey(SceneFactory next, Leave how) {
    // Switched off first, so that a second press during the delay does not start another exit.
    DisableKeyBack();
    leaveScene(std::move(next), how);
}

// --- factory helpers ---------------------------------------------------------

eng::Ptr<eng::Scene> sceneWith(eng::Ptr<eng::Layer> layer) {
    auto scene = eng::Scene::create();
    if (layer) scene->addChild(layer);
    // Comes after addChild because the name is looked up among the scene's children; without a
    // layer it is empty.
    eng::traceEmit("create", {{"scene", sceneNameOf(scene.get())}});
    return scene;
}

SceneFrame* sceneFrameOf(eng::Scene* scene) {
    if (!scene) return nullptr;
    // Looks at direct children only and takes the first frame; one nested deeper is not found.
    for (const auto& child : scene->children())
        if (auto* frame = dynamic_cast<SceneFrame*>(child.get())) return frame;
    return nullptr;
}

std::string sceneNameOf(eng::Scene* scene) {
    SceneFrame* frame = sceneFrameOf(scene);
    return frame ? frame->sceneName() : std::string();
}
