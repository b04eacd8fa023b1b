// The director: window and design sizes, the running scene, scene
// replacement (with or without a transition), the frame step, pause/resume,
// and the process-wide scheduler, action manager and input dispatcher.
//
// One frame (step): deliver queued input; run actions; run per-node updates
// (skeletons advance here); run keyed schedules; apply a pending scene
// replacement (then release the pictures and sounds no scene holds any
// more); flush the settings these steps stored, once; take in
// decoded pictures (waiting for them unless the texture cache is told not
// to, and always before the first frame drawn); let the renderer upload a few arrived pictures ahead of their
// first draw; draw (when a renderer is set and the director is not paused). Told to keep unchanged frames,
// the director has its FrameDamage record what the frame would draw and draws only when that differs from the
// last frame drawn; frameChanged() tells the caller whether there is anything new to present. A frame it
// draws comes with its damage (setScreenDamage): the triangles that changed, appeared or went since the last
// frame drawn, or the whole screen after an off-screen write, a new window or design size, or
// invalidateFrame(). While paused, input is still delivered but actions, updates and schedules do not run.
//
// One replacement at a time: from a request until it is done (a transition
// has handed over to its incoming scene), every further request is dropped
// with one log line, so the first one wins and the scene it brings in is the
// one that runs, with input on.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "engine/action.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/renderer.h"
#include "engine/scheduler.h"

namespace eng {

class FrameDamage;

// Base for transition scenes. The director runs it in place of the incoming
// scene; it keeps the outgoing and incoming scenes, draws what it chooses,
// and calls finish() when done, which makes the incoming scene the running
// one. Input dispatch is off from start until finish, then on.
class TransitionScene : public Scene {
public:
    bool initTransition(float duration, const Ptr<Scene>& incoming);
    Scene* incoming() const { return in_.get(); }
    Scene* outgoing() const { return out_.get(); }
    float duration() const { return duration_; }
    // Shows `in` and hides `out` (or the reverse before the swap).
    void setIncomingShown(bool shown);
    void finish();
    void onEnter() override;
    void onExit() override;
    void visit(Renderer& r, const Affine& parentWorld, int parentOpacity) override;
    const char* kind() const override { return "transition"; }

protected:
    // Subclasses start their own actions here (called from onEnter).
    virtual void startTransition() {}

private:
    friend class Director;
    Ptr<Scene> in_, out_;
    float duration_ = 0;
    bool inShown_ = false;
    bool finished_ = false;
};

class Director {
public:
    static Director& get();

    // Window (frame) size in pixels and design size in units. Exact fit: the
    // design surface is stretched to the window, each axis by its own factor.
    void setFrameSize(Size pixels);
    Size frameSize() const { return frame_; }
    void setDesignSize(Size design);
    Size designSize() const { return design_; }
    // What game layout code reads as the window size: the design size once
    // it is set, else the frame size.
    Size winSize() const;
    // View (pixels, origin top-left) to design (origin bottom-left), and back.
    Vec2 viewToDesign(Vec2 view) const;
    Vec2 designToView(Vec2 design) const;

    void runWithScene(const Ptr<Scene>& s);
    // Replaced at the next frame's replacement point. The outgoing scene gets
    // onExit + cleanup and is released. A TransitionScene is run in between.
    // Dropped (logged) while another replacement is under way.
    void replaceScene(const Ptr<Scene>& s);
    // Whether a replacement is pending or a transition is running.
    bool isReplacing() const;
    Scene* runningScene() const { return running_.get(); }
    // Hook called on every replacement (with or without a transition), as the
    // new scene becomes current: (outgoing, incoming). The game installs it.
    using ReplaceHook = std::function<void(Scene* outgoing, Scene* incoming)>;
    void setReplaceHook(ReplaceHook h) { replaceHook_ = std::move(h); }
    // Called when setFrameSize changed the frame size (a window resized).
    using FrameSizeHook = std::function<void()>;
    void setFrameSizeHook(FrameSizeHook h) { frameSizeHook_ = std::move(h); }
    // Called whenever a scene becomes the running scene (trace "run").
    using RunHook = std::function<void(Scene*)>;
    void setRunHook(RunHook h) { runHook_ = std::move(h); }

    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // One frame. dt is clamped to [0, 0.25].
    void step(float dt);
    // Game seconds since start (sum of stepped deltas).
    double time() const { return time_; }
    unsigned long frames() const { return frames_; }
    void setAnimationInterval(double s) { interval_ = s; }
    double animationInterval() const { return interval_; }

    // Input queue: events are delivered at the start of the next step.
    void queueTouchDown(Vec2 view);
    void queueTouchMove(Vec2 view);
    void queueTouchUp(Vec2 view);
    void queueKeyDown(KeyCode k);
    void queueKeyUp(KeyCode k);
    // Ends the finger that is down, if any, with a cancel now (the system
    // takes the touch away when the game leaves the screen); its later
    // move and up are ignored.
    void cancelTouch();

    void setRenderer(Renderer* r) { renderer_ = r; }
    Renderer* renderer() const { return renderer_; }
    // Off by default: every step draws.
    void setKeepUnchangedFrames(bool on) { keepUnchanged_ = on; }
    // Whether the last step's frame differs from the last one drawn (always
    // true when unchanged frames are not kept).
    bool frameChanged() const { return frameChanged_; }
    // The next step draws whatever it finds (the window was uncovered or
    // resized, say).
    void invalidateFrame();
    // Steps with a renderer that drew a new frame, and that kept the last one.
    unsigned long framesDrawn() const { return framesDrawn_; }
    unsigned long framesKept() const { return framesKept_; }
    // Draws the running scene now with the director's renderer (none
    // without a renderer or a scene), or into `r`, in a frame the caller
    // has begun (the platform's screenshots and presented frames).
    void drawScene();
    void drawScene(Renderer& r);

    Scheduler& scheduler() { return *scheduler_; }
    ActionManager& actions() { return *actions_; }
    Dispatcher& dispatcher() { return *dispatcher_; }

    // Drops every scene, action, schedule and listener (tests start clean).
    void reset();

private:
    Director();
    friend class TransitionScene;
    // The running transition `t` is done: its incoming scene takes over at
    // this frame's replacement point.
    void finishTransition(TransitionScene* t);
    // True when the running scene changed.
    bool applyPendingScene();
    void deliverInput();
    void setRunning(Scene* s);
    enum class InputKind { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp };
    struct InputEvent {
        InputKind kind;
        Vec2 view;
        KeyCode key;
    };
    Size frame_{1024, 768}, design_;
    Ptr<Scene> running_, pending_;
    ReplaceHook replaceHook_;
    FrameSizeHook frameSizeHook_;
    RunHook runHook_;
    bool paused_ = false;
    double time_ = 0, interval_ = 1.0 / 60;
    unsigned long frames_ = 0;
    std::deque<InputEvent> input_;
    Touch touch_;
    bool touchDown_ = false;
    Renderer* renderer_ = nullptr;
    bool keepUnchanged_ = false, frameChanged_ = true;
    unsigned long framesDrawn_ = 0, framesKept_ = 0;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<Dispatcher> dispatcher_;
    std::unique_ptr<FrameDamage> frameDamage_;
};

}  // namespace eng
