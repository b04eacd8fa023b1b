// The director: sizes, the running scene and its replacement, the frame.
#include "engine/director.h"

#include <algorithm>

#include "engine/audio.h"
#include "engine/frame_damage.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/settings.h"
#include "engine/texture.h"

namespace eng {

// --- TransitionScene -----------------------------------------------------------

bool TransitionScene::initTransition(float duration, const Ptr<Scene>& incoming) {
    if (!incoming) {
        log("TransitionScene: null incoming scene refused");
        return false;
    }
    if (!Scene::init()) return false;
    duration_ = std::max(0.0f, duration);
    in_ = incoming;
    inShown_ = false;
    finished_ = false;
    return true;
}

void TransitionScene::setIncomingShown(bool shown) { inShown_ = shown; }

void TransitionScene::finish() {
    if (finished_ || !in_) return;
    // Taken up at the director's next replacement point (this frame).
    Director::get().finishTransition(this);
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    Director::get().dispatcher().setEnabled(false);
    if (in_ && !in_->isRunning()) in_->onEnter();
    startTransition();
}

void TransitionScene::onExit() {
    Scene::onExit();
    if (finished_) return;
    // Cut short: neither scene goes on.
    if (out_) {
        if (out_->isRunning()) out_->onExit();
        out_->cleanup();
    }
    if (in_) {
        if (in_->isRunning()) in_->onExit();
        in_->cleanup();
    }
    Director::get().dispatcher().setEnabled(true);
}

void TransitionScene::visit(Renderer& r, const Affine& parentWorld, int parentOpacity) {
    if (!isVisible()) return;
    Scene* shown = inShown_ ? in_.get() : out_.get();
    if (shown) shown->visit(r, parentWorld, 255);
    Scene::visit(r, parentWorld, parentOpacity);
}

// --- Director ------------------------------------------------------------------------

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      dispatcher_(std::make_unique<Dispatcher>()),
      frameDamage_(std::make_unique<FrameDamage>()) {}

Director& Director::get() {
    // Never destroyed: nodes that die late still reach the managers.
    static Director* d = new Director();
    return *d;
}

void Director::setFrameSize(Size pixels) {
    if (pixels.width <= 0 || pixels.height <= 0) {
        log("Director: bad frame size %gx%g ignored", double(pixels.width), double(pixels.height));
        return;
    }
    const bool changed = pixels.width != frame_.width || pixels.height != frame_.height;
    frame_ = pixels;
    if (changed && frameSizeHook_) frameSizeHook_();
}

void Director::setDesignSize(Size design) {
    if (design.width <= 0 || design.height <= 0) {
        log("Director: bad design size %gx%g ignored", double(design.width), double(design.height));
        return;
    }
    design_ = design;
}

Size Director::winSize() const { return (design_.width > 0 && design_.height > 0) ? design_ : frame_; }

Vec2 Director::viewToDesign(Vec2 view) const {
    // Exact fit: each axis stretched by its own factor; view y runs down.
    const Size d = winSize();
    return {view.x * d.width / frame_.width, d.height - view.y * d.height / frame_.height};
}

Vec2 Director::designToView(Vec2 design) const {
    const Size d = winSize();
    return {design.x * frame_.width / d.width, (d.height - design.y) * frame_.height / d.height};
}

void Director::runWithScene(const Ptr<Scene>& s) {
    if (!s) {
        log("Director::runWithScene: null scene refused");
        return;
    }
    if (running_) {
        replaceScene(s);
        return;
    }
    setRunning(s.get());
    s->onEnter();
}

void Director::replaceScene(const Ptr<Scene>& s) {
    if (!s) {
        log("Director::replaceScene: null scene refused");
        return;
    }
    if (isReplacing()) {
        // A second change would leave the first one's scenes half entered.
        log("Director::replaceScene: a scene replacement is under way; this one is dropped");
        return;
    }
    pending_ = s;
}

bool Director::isReplacing() const {
    if (pending_) return true;
    auto* tr = dynamic_cast<TransitionScene*>(running_.get());
    return tr && !tr->finished_;
}

void Director::finishTransition(TransitionScene* t) {
    if (t != running_.get() || pending_) return;
    pending_ = t->in_;
}

void Director::setRunning(Scene* s) {
    running_ = s;
    if (runHook_) runHook_(s);
}

bool Director::applyPendingScene() {
    if (!pending_) return false;
    Ptr<Scene> next = std::move(pending_);
    pending_ = nullptr;
    Ptr<Scene> prev = running_;
    if (next.get() == prev.get()) return false;  // already showing

    // A transition hands over to the scene it brought in, which is already entered.
    auto* tr = dynamic_cast<TransitionScene*>(prev.get());
    if (tr && !tr->finished_ && next.get() == tr->in_.get() && next->isRunning()) {
        Ptr<Scene> out = tr->out_;
        tr->finished_ = true;
        running_ = next;
        if (out) {
            if (out->isRunning()) out->onExit();
            out->cleanup();
        }
        tr->onExit();
        tr->cleanup();
        tr->out_ = nullptr;
        tr->in_ = nullptr;
        dispatcher_->setEnabled(true);
        if (runHook_) runHook_(next.get());
        return true;
    }

    if (auto* nt = dynamic_cast<TransitionScene*>(next.get())) {
        // The outgoing scene stays on under the transition until it finishes.
        nt->out_ = prev;
        if (replaceHook_) replaceHook_(prev.get(), nt->in_.get());
        setRunning(next.get());
        next->onEnter();
        return true;
    }

    if (replaceHook_) replaceHook_(prev.get(), next.get());
    if (prev) {
        if (prev->isRunning()) prev->onExit();
        prev->cleanup();
    }
    setRunning(next.get());
    next->onEnter();
    return true;
}

void Director::invalidateFrame() { frameDamage_->invalidate(); }

void Director::pause() { paused_ = true; }
void Director::resume() { paused_ = false; }

void Director::step(float dt) {
    if (!(dt >= 0)) dt = 0;  // also NaN
    dt = std::min(dt, 0.25f);
    {
        // What the frame's logic stores is flushed once, at its end: a
        // scene's factory or a tap may store several values, each asking
        // for a file written and synced.
        SettingsFlushBatch oneWrite;
        deliverInput();
        if (!paused_) {
            time_ += dt;
            actions_->update(dt);
            scheduler_->update(dt);
        }
        // Pictures and sounds only the scene that went used go with it.
        if (applyPendingScene()) {
            TextureCache::get().removeUnused();
            Audio::get().releaseIdle();
        }
    }
    // Decoded pictures come in here, just before the frame is drawn; the
    // first frame drawn waits for those asked for so far, so that it shows
    // them (the splash's picture) rather than the clear colour alone.
    TextureCache::get().settle(renderer_ && framesDrawn_ == 0);
    ++frames_;
    if (!renderer_) return;
    if (!paused_) {
        renderer_->uploadAhead();
        Label::layOutAhead();
    }
    ScreenDamage damage;
    if (keepUnchanged_) {
        frameChanged_ = frameDamage_->record(running_.get(), renderer_->targetWrites(), frame_, design_);
        if (!frameChanged_) {
            ++framesKept_;
            return;
        }
        damage = frameDamage_->drawn();
    } else {
        frameChanged_ = true;
    }
    ++framesDrawn_;
    if (paused_) return;
    renderer_->setScreenDamage(damage);
    drawScene();
}

void Director::queueTouchDown(Vec2 view) { input_.push_back({InputKind::TouchDown, view, KeyCode::None}); }
void Director::queueTouchMove(Vec2 view) { input_.push_back({InputKind::TouchMove, view, KeyCode::None}); }
void Director::queueTouchUp(Vec2 view) { input_.push_back({InputKind::TouchUp, view, KeyCode::None}); }
void Director::queueKeyDown(KeyCode k) { input_.push_back({InputKind::KeyDown, {}, k}); }
void Director::queueKeyUp(KeyCode k) { input_.push_back({InputKind::KeyUp, {}, k}); }

void Director::cancelTouch() {
    if (!touchDown_) return;
    touchDown_ = false;
    dispatcher_->touchCancelled(touch_);
}

void Director::deliverInput() {
    // Events queued by handlers wait for the next frame.
    std::deque<InputEvent> events;
    events.swap(input_);
    for (const InputEvent& e : events) {
        switch (e.kind) {
            case InputKind::TouchDown: {
                if (touchDown_) break;  // one finger at a time
                touchDown_ = true;
                touch_.id = 0;
                touch_.view = e.view;
                touch_.location = touch_.start = touch_.previous = viewToDesign(e.view);
                dispatcher_->touchBegan(touch_);
                break;
            }
            case InputKind::TouchMove:
                if (!touchDown_) break;
                touch_.previous = touch_.location;
                touch_.view = e.view;
                touch_.location = viewToDesign(e.view);
                dispatcher_->touchMoved(touch_);
                break;
            case InputKind::TouchUp:
                if (!touchDown_) break;
                touchDown_ = false;
                touch_.previous = touch_.location;
                touch_.view = e.view;
                touch_.location = viewToDesign(e.view);
                dispatcher_->touchEnded(touch_);
                break;
            case InputKind::KeyDown: dispatcher_->keyPressed(e.key); break;
            case InputKind::KeyUp: dispatcher_->keyReleased(e.key); break;
        }
    }
}

void Director::drawScene() {
    if (renderer_ && running_) drawScene(*renderer_);
}

void Director::drawScene(Renderer& r) {
    if (running_) running_->visit(r, Affine::identity(), 255);
    r.flush();
}

void Director::reset() {
    pending_ = nullptr;
    Ptr<Scene> old = std::move(running_);
    running_ = nullptr;
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    old = nullptr;
    scheduler_ = std::make_unique<Scheduler>();
    actions_ = std::make_unique<ActionManager>();
    dispatcher_ = std::make_unique<Dispatcher>();
    input_.clear();
    touchDown_ = false;
    paused_ = false;
    time_ = 0;
    frames_ = 0;
    frameDamage_->reset();
    frameChanged_ = true;
    framesDrawn_ = framesKept_ = 0;
}

}  // namespace eng
