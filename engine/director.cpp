// The director: sizes, the running scene and its replacement, the frame.
#include "engine/director.h"

#include <algorithm>
#include <cstring>

#include "engine/audio.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/settings.h"
#include "engine/texture.h"

namespace eng {

// --- TransitionScene -----------------------------------------------------------

bool TransitionScene::initTransition(float duration, Scene* incoming) {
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

// --- frame signatures and damage ----------------------------------------------

namespace {

constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;

uint64_t mixHash(uint64_t h, uint64_t v) {
    h ^= v + kGolden + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
}

uint64_t hashBytes(uint64_t h, const void* p, size_t n) {
    if (!p) return h;
    const auto* b = static_cast<const unsigned char*>(p);
    uint64_t w = 0;
    for (; n >= 8; n -= 8, b += 8) {
        std::memcpy(&w, b, 8);
        h = mixHash(h, w);
    }
    w = 0;
    std::memcpy(&w, b, n);
    return mixHash(h, w ^ uint64_t(n) << 56);  // size_t may be 32 bits
}

// Visits a frame drawing nothing: hashes what it would draw and keeps, for
// every triangle, its own hash and the box it spans. Two frames with the same
// signature put the same pixels on the screen: a texture is known by its
// serial (never reused) and whether it can draw yet. A triangle's hash
// includes its draw's texture, blend, colour mask and blend override.
class FrameRecorder : public Renderer {
public:
    void reset(uint64_t seed) {
        h_ = seed ^ kGolden;
        state_ = 0;
        draws_.clear();
    }
    uint64_t value() const { return h_; }
    std::vector<Director::DrawRecord>& draws() { return draws_; }

    void drawTriangles(Texture* tex, const Vertex* verts, int nVerts, const uint16_t* idx, int nIdx,
                       BlendFunc blend) override {
        draw(tex, verts, nVerts, sizeof(Vertex), idx, nIdx, blend, 1);
    }
    void drawTintedTriangles(Texture* tex, const TintVertex* verts, int nVerts, const uint16_t* idx,
                             int nIdx, BlendFunc blend) override {
        draw(tex, verts, nVerts, sizeof(TintVertex), idx, nIdx, blend, 2);
    }
    void setColorMask(ColorMask m) override { state(uint64_t(m.r) | m.g << 1 | m.b << 2 | m.a << 3 | 0x30); }
    void setBlendOverride(std::optional<BlendFunc> b) override {
        state(b ? (uint64_t(b->src) << 32 | b->dst) : 0x40);
    }
    void flush() override {}
    int drawCalls() const override { return 0; }

private:
    void state(uint64_t v) {
        h_ = mixHash(h_, v);
        state_ = mixHash(state_, v);
    }
    // Vertex types start with the position (x, y), as two floats. A draw is
    // kept as its triangles: a skeleton that breathes moves some of them.
    void draw(Texture* tex, const void* verts, int nVerts, size_t stride, const uint16_t* idx, int nIdx,
              BlendFunc blend, uint64_t kind) {
        uint64_t d = mixHash(state_, kind);
        if (tex) {
            d = mixHash(d, tex->serial());
            const uint64_t ready = tex->glName() != 0 || tex->pixelsArrived();
            d = mixHash(d, ready | uint64_t(tex->filter()) << 1);
        }
        d = mixHash(d, uint64_t(blend.src) << 32 | blend.dst);
        const size_t n = size_t(std::max(nVerts, 0));
        h_ = mixHash(h_, hashBytes(hashBytes(d, verts, stride * n), idx,
                                   sizeof(uint16_t) * size_t(std::max(nIdx, 0))));
        const auto* v = static_cast<const unsigned char*>(verts);
        if (!v || !idx) return;
        for (int t = 0; t + 2 < nIdx; t += 3) {
            uint64_t th = d;
            float box[4] = {0, 0, 0, 0};  // min x, min y, max x, max y
            for (int c = 0; c < 3; ++c) {
                const size_t i = idx[t + c];
                if (i >= n) return;  // a broken mesh draws nothing
                th = hashBytes(th, v + i * stride, stride);
                float p[2];
                std::memcpy(p, v + i * stride, sizeof p);
                if (c == 0 || p[0] < box[0]) box[0] = p[0];
                if (c == 0 || p[1] < box[1]) box[1] = p[1];
                if (c == 0 || p[0] > box[2]) box[2] = p[0];
                if (c == 0 || p[1] > box[3]) box[3] = p[1];
            }
            draws_.push_back({th, Rect(box[0], box[1], box[2] - box[0], box[3] - box[1])});
        }
    }
    uint64_t h_ = 0, state_ = 0;
    std::vector<Director::DrawRecord> draws_;
};

// How far ahead the damage finder looks for a triangle that moved in the
// order (others appeared or went in between).
constexpr size_t kLookAhead = 32;

}  // namespace

uint64_t Director::frameSignature() {
    static FrameRecorder* rec = new FrameRecorder();  // never current
    rec->reset(renderer_->targetWrites());
    if (running_) running_->visit(*rec, Affine::identity(), 255);
    uint64_t h = rec->value();
    recorded_.swap(rec->draws());
    // What the frame is drawn onto: the window's size and the design surface.
    const float sizes[4] = {frame_.width, frame_.height, design_.width, design_.height};
    uint64_t s[2];
    std::memcpy(s, sizes, sizeof s);
    return h ^ (s[0] * 0xC2B2AE3D27D4EB4Full) ^ (s[1] * 0x165667B19E3779F9ull);
}

// Pairs the triangles of the two frames in order (equal hashes, neither list
// reordered); every triangle left without a partner changed, appeared or
// went, and the screen under its box is damaged. Outside those boxes a pixel
// is covered by the same triangles in the same order in both frames.
ScreenDamage Director::damageSince(const std::vector<DrawRecord>& before,
                                   const std::vector<DrawRecord>& now) {
    ScreenDamage d;
    d.whole = false;
    auto damage = [&](const DrawRecord& r) {
        if (!r.bounds.empty()) d.rects.push_back(r.bounds);  // a flat triangle covers no pixel
    };
    size_t i = 0, j = 0;
    while (i < before.size() && j < now.size()) {
        if (before[i].hash == now[j].hash) {
            ++i;
            ++j;
            continue;
        }
        // The nearer of: this old triangle further on in the new list (some
        // appeared), or this new one further on in the old list (some went).
        size_t ahead = 0, behind = 0;
        for (size_t k = 1; k <= kLookAhead && !ahead && j + k < now.size(); ++k)
            if (now[j + k].hash == before[i].hash) ahead = k;
        for (size_t k = 1; k <= kLookAhead && !behind && i + k < before.size(); ++k)
            if (before[i + k].hash == now[j].hash) behind = k;
        if (ahead && (!behind || ahead <= behind)) {
            for (size_t k = 0; k < ahead; ++k) damage(now[j + k]);
            j += ahead;
        } else if (behind) {
            for (size_t k = 0; k < behind; ++k) damage(before[i + k]);
            i += behind;
        } else {
            damage(before[i++]);
            damage(now[j++]);
        }
    }
    for (; i < before.size(); ++i) damage(before[i]);
    for (; j < now.size(); ++j) damage(now[j]);
    return d;
}

// --- Director ------------------------------------------------------------------------

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      dispatcher_(std::make_unique<Dispatcher>()) {}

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
    frame_ = pixels;
}

void Director::setDesignSize(Size design) {
    if (design.width <= 0 || design.height <= 0) {
        log("Director: bad design size %gx%g ignored", double(design.width), double(design.height));
        return;
    }
    design_ = design;
}

Size Director::winSize() const {
    return (design_.width > 0 && design_.height > 0) ? design_ : frame_;
}

Vec2 Director::viewToDesign(Vec2 view) const {
    // Exact fit: each axis stretched by its own factor; view y runs down.
    const Size d = winSize();
    return {view.x * d.width / frame_.width, d.height - view.y * d.height / frame_.height};
}

Vec2 Director::designToView(Vec2 design) const {
    const Size d = winSize();
    return {design.x * frame_.width / d.width, (d.height - design.y) * frame_.height / d.height};
}

void Director::runWithScene(Scene* s) {
    if (!s) {
        log("Director::runWithScene: null scene refused");
        return;
    }
    if (running_) {
        replaceScene(s);
        return;
    }
    setRunning(s);
    s->onEnter();
}

void Director::replaceScene(Scene* s) {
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
    if (next == prev) return false;  // already showing

    // A transition hands over to the scene it brought in, which is already entered.
    auto* tr = dynamic_cast<TransitionScene*>(prev.get());
    if (tr && !tr->finished_ && next == tr->in_ && next->isRunning()) {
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
        if (runHook_) runHook_(next);
        return true;
    }

    if (auto* nt = dynamic_cast<TransitionScene*>(next.get())) {
        // The outgoing scene stays on under the transition until it finishes.
        nt->out_ = prev;
        if (replaceHook_) replaceHook_(prev, nt->in_);
        setRunning(next);
        next->onEnter();
        return true;
    }

    if (replaceHook_) replaceHook_(prev, next);
    if (prev) {
        if (prev->isRunning()) prev->onExit();
        prev->cleanup();
    }
    setRunning(next);
    next->onEnter();
    return true;
}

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
    // Decoded pictures come in here, just before the frame is drawn.
    TextureCache::get().settle();
    ++frames_;
    if (!renderer_) return;
    if (!paused_) {
        renderer_->uploadAhead();
        Label::layOutAhead();
    }
    ScreenDamage damage;
    if (keepUnchanged_) {
        const uint64_t sig = frameSignature();
        frameChanged_ = !signatureValid_ || sig != signature_;
        if (!frameChanged_) {
            ++framesKept_;
            return;
        }
        // Off-screen writes may change what any draw of a target shows.
        const unsigned long writes = renderer_->targetWrites();
        if (signatureValid_ && writes == drawnTargetWrites_ && frame_ == drawnFrame_ &&
            design_ == drawnDesign_)
            damage = damageSince(drawn_, recorded_);
        drawn_.swap(recorded_);
        drawnTargetWrites_ = writes;
        drawnFrame_ = frame_;
        drawnDesign_ = design_;
        signature_ = sig;
        signatureValid_ = true;
    } else {
        frameChanged_ = true;
    }
    ++framesDrawn_;
    if (paused_) return;
    renderer_->setScreenDamage(damage);
    drawScene();
}

void Director::queueTouchDown(Vec2 view) { input_.push_back({0, view, KeyCode::None}); }
void Director::queueTouchMove(Vec2 view) { input_.push_back({1, view, KeyCode::None}); }
void Director::queueTouchUp(Vec2 view) { input_.push_back({2, view, KeyCode::None}); }
void Director::queueKeyDown(KeyCode k) { input_.push_back({3, {}, k}); }
void Director::queueKeyUp(KeyCode k) { input_.push_back({4, {}, k}); }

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
        switch (e.type) {
            case 0: {
                if (touchDown_) break;  // one finger at a time
                touchDown_ = true;
                touch_.id = 0;
                touch_.view = e.view;
                touch_.location = touch_.start = touch_.previous = viewToDesign(e.view);
                dispatcher_->touchBegan(touch_);
                break;
            }
            case 1:
                if (!touchDown_) break;
                touch_.previous = touch_.location;
                touch_.view = e.view;
                touch_.location = viewToDesign(e.view);
                dispatcher_->touchMoved(touch_);
                break;
            case 2:
                if (!touchDown_) break;
                touchDown_ = false;
                touch_.previous = touch_.location;
                touch_.view = e.view;
                touch_.location = viewToDesign(e.view);
                dispatcher_->touchEnded(touch_);
                break;
            case 3: dispatcher_->keyPressed(e.key); break;
            case 4: dispatcher_->keyReleased(e.key); break;
            default: break;
        }
    }
}

void Director::drawScene() {
    if (!renderer_ || !running_) return;
    running_->visit(*renderer_, Affine::identity(), 255);
    renderer_->flush();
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
    signatureValid_ = false;
    frameChanged_ = true;
    framesDrawn_ = framesKept_ = 0;
    drawn_.clear();
}

}  // namespace eng
