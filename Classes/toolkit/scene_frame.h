// The frame every scene layer shares: the creation order (analytics,
// promotion, opening voice-over, back key, touch, wide layout), the two kinds
// of touch switch, the back-key switch, the touch point and the scene
// change through the round fade.
//
// A scene class derives from SceneFrame and writes its init() as
//
//     bool Foo::init() {
//         if (!beginCreation(kFooFrame)) return false;   // layer, analytics, promotion
//         ... the scene's own layout ...
//         finishCreation();                              // voice-over, back key, touch, wide layout
//         return true;
//     }
//
// with `static constexpr SceneFrameOptions kFooFrame{"Lovrelle : Foo", ...}`,
// and its factory as `return sceneWithLayer<Foo>();`.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/input.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "toolkit/cooldown.h"
#include "toolkit/helpers.h"  // POSX, POSY
#include "toolkit/layout.h"   // Edge

// How a scene switches touches off around its animations.
enum class TouchSwitchKind {
    OwnListener,    // EnableTouch / DisableTouch; creation switches the whole dispatch on
    WholeDispatch,  // Touch_Enable / Touch_Disable
};

// When the back-key listener comes into being.
enum class BackKeyCreation {
    AtCreation,     // created off at creation, switched on by EnableKeyBack after 2.0 s
    OnFirstEnable,  // created and registered by the first EnableKeyBack (after 2.0 s)
};

// A scene's static factory, called when the scene is actually replaced.
using SceneFactory = std::function<eng::Ptr<eng::Scene>()>;

// The press of a button: a scale pulse up to `peak` times its scale at the
// press and back, each half lasting `half` seconds.
struct Pulse {
    float half = 0.1f;
    float peak = 1.1f;
    bool markBusy = true;  // tag the button kBusyTag as it is pressed
    // The scale the pulse peaks from and returns to (both axes); 0: the
    // button's scale at the press. A button that throbs on its own is
    // pressed around its resting scale.
    float rest = 0;
};

// How a scene leaves: it stops the whole scene (every action and keyed
// callback of every node in it, and the layer's own per-frame logic), every
// sound effect and its touches (each unless told otherwise), then replaces
// the running scene through the round fade, at once or after `delay`
// seconds.
struct Leave {
    float delay = 0;
    bool stopEffects = true;
    bool stopTouches = true;
    float fade = 1.0f;
};

struct SceneFrameOptions {
    const char* screenName = nullptr;  // analytics screen name; null sends none
    TouchSwitchKind touchSwitch = TouchSwitchKind::OwnListener;
    BackKeyCreation backKey = BackKeyCreation::AtCreation;
    bool hidePromotion = true;                 // hide the host's home-screen popup and more button
    bool wideLayout = true;                    // layer scale x wideLayerScaleX() (0.8 at 16:9)
    const char* tapSound = "otherbutton.mp3";  // what Tap_Sound plays
};

class SceneFrame : public eng::Layer {
public:
    // The layer class name ("MainScreen", ...): trace events and test tools.
    virtual const char* sceneName() const { return "SceneFrame"; }

    // --- creation -------------------------------------------------------
    // Initialises the layer, sends the analytics name and makes the
    // promotion calls. False when the layer cannot be initialised.
    bool beginCreation(const SceneFrameOptions& opts);
    // Schedules Start_Vocal (1.0 s) and EnableKeyBack (2.0 s), creates the
    // back-key listener (switched off) unless it waits for EnableKeyBack,
    // creates the touch listener and applies the wide-layout correction.
    void finishCreation();
    // Both halves, for scenes with nothing between them.
    bool initFrame(const SceneFrameOptions& opts);

    // --- sounds ---------------------------------------------------------
    // The scene's own button sound, once: its options' tapSound
    // ("otherbutton.mp3", "Tap Button.mp3" in the dress-up and the photo).
    // Not to be confused with TapSound() (toolkit/helpers.h), the generic
    // "Other button.mp3" of every button; both names are the game's own.
    void Tap_Sound();
    // Runs once 1.0 s after creation: the opening voice-over (and music).
    virtual void Start_Vocal(float dt) { (void)dt; }

    // --- switches -------------------------------------------------------
    // The scene's own touch listener only.
    void EnableTouch();
    void DisableTouch();
    // The engine's whole input dispatch (touches and keys, every listener).
    void Touch_Enable();
    void Touch_Disable();
    // The whole dispatch off for `seconds` (a press that must not be
    // repeated while it plays out), then on again and `then`; a new lock
    // replaces one still running.
    void lockTouches(float seconds, std::function<void()> then = {});
    // The back-key listener (created here on first use for OnFirstEnable).
    void EnableKeyBack(float dt = 0);
    void DisableKeyBack();
    eng::TouchListener* touchListener() const { return touchListener_.get(); }
    eng::KeyListener* backKeyListener() const { return keyListener_.get(); }

    // --- handlers -------------------------------------------------------
    // Called after touchPoint was updated. Began always claims the touch,
    // whatever this returns, so moved and ended come to the same scene.
    virtual bool onTouchBegan(eng::Touch* touch) {
        (void)touch;
        return true;
    }
    virtual void onTouchMoved(eng::Touch* touch) { (void)touch; }
    // Called after the point was logged as "Vec2(POSX*x,POSY*y)".
    virtual void onTouchEnded(eng::Touch* touch) { (void)touch; }
    // The system took the touch away (the game went to the background).
    // By default the touch ends as a lift would (without the log line), so
    // held presses, drags and scrolls end; a scene whose lift must not run
    // on a cancel overrides this.
    virtual void onTouchCancelled(eng::Touch* touch) { onTouchEnded(touch); }
    // The back key (engine key code 6) was released; other keys never arrive.
    virtual void onBackKey() {}

    // The latest touch location in this layer's own space.
    eng::Vec2 touchPoint;
    // A touch's design location (the director converts it from the view)
    // in this layer's space.
    eng::Vec2 touchToLayer(const eng::Touch* touch) const;
    // Whether `node`'s bounding box holds touchPoint; `node` may sit at any
    // depth under this layer (or be this layer's child).
    bool touchHits(const eng::Node* node) const;
    // Whether touchPoint lies in `rect`, given in `node`'s own space (as
    // a hit area drawn on an image is).
    bool touchInRect(const eng::Node* node, const eng::Rect& rect) const;
    // touchPoint in `node`'s own space.
    eng::Vec2 touchIn(const eng::Node* node) const;

    // --- buttons ----------------------------------------------------------
    // A busy button (pressed, or used once) answers no further taps until
    // it is freed. The scene keeps which are busy; the button's tag shows it
    // (kBusyTag while busy, the tag it is freed with after), and is never
    // read back.
    static constexpr int kBusyTag = 10;
    bool isBusy(const eng::Node* node) const { return node && busy_.contains(node); }
    void markBusy(eng::Node* node);
    void freeButton(eng::Node* node, int tag);
    // A motion the scene waits for before `node` answers again (a press's
    // pulse, an item sliding in): runs `action` on `node`; until it ends,
    // moving(node) is true.
    void move(eng::Node* node, eng::Ptr<eng::TimedAction> action);
    bool moving(const eng::Node* node) const;
    // The press of a button: the pulse (a motion), then `then` (if any) when
    // it ends.
    void pressButton(eng::Node* button, std::function<void()> then = {}, Pulse pulse = {});

    // --- layout ---------------------------------------------------------
    // A full-screen background under the wide-layout correction: scale
    // (widening x POSX, POSY), its picture carried on past its edges where
    // the window's shape shows more than it holds (coverScreen), so that it
    // covers the whole screen at every shape without being stretched. The
    // widening is 1.3 for a background of the design's width; 1 keeps a
    // background drawn wider. Refitted when the window changes shape.
    void fullScreenBackground(eng::Sprite* sprite, float widening = 1.3f);
    // The same for a sprite at the scale it has (a dim of one colour).
    void keepCovering(eng::Sprite* sprite);
    // An element placed at an edge (moved out by edgeShift(edge)): it keeps
    // to the edge when the window changes shape. buildPlace marks the rows
    // it builds with an edge. `side` is the share of the edge shift it moves
    // by (edgeSide: -1 for the left edge, 0.5 half way to the right one).
    void markEdge(eng::Node* node, Edge edge) { markEdge(node, edgeSide(edge)); }
    void markEdge(eng::Node* node, float side);
    // Fits the wide layout to the window's shape as it is now: the layer's
    // scale, the backgrounds' widths and the edge elements' places. The
    // game calls it when the window changes size.
    void followWindowShape();

    // --- leaving --------------------------------------------------------
    // Replaces the running scene with `next` through the round fade.
    static void replaceWithFade(eng::Ptr<eng::Scene> next, float duration = 1.0f);
    // Every exit of a scene: see Leave. The next scene is made by its
    // factory when the replacement happens. With an empty factory it only
    // stops the scene (actions, callbacks, effects, touches as told), for an
    // exit whose press must still be heard: stop, press, then leave (that
    // leave does not stop the scene again, so the press plays on).
    // While the director is already changing scenes (this one has left, or
    // it is the one a fade brings in) the exit is dropped with a log line
    // and nothing is stopped; so is a delayed exit whose time comes then.
    void leaveScene(SceneFactory next, Leave how = {});
    // An exit button: leaves as `how` says, then the tap sound ("Other
    // button.mp3") and the button's pulse while the fade is under way.
    void pressToLeave(eng::Node* button, SceneFactory next, Leave how = {}, Pulse pulse = {});
    // The back key's exit: the key is switched off at once, so that a second
    // press during the fade finds nothing, then leaveScene.
    void leaveOnBackKey(SceneFactory next, Leave how = {});
    // Switches this scene's touches off the way its frame switches them.
    void stopTouches();
    // Stops everything of the scene this layer is in: every action and keyed
    // callback of every node of it, and this layer's per-frame update.
    void stopScene();

private:
    // Replaces the running scene with what `next` makes, unless the
    // director is already changing scenes (then `next` is not called).
    static void changeScene(const SceneFactory& next, float fade);
    void createBackKeyListener();
    // The layer's backgrounds and edge elements, refitted by
    // followWindowShape; appliedShift_ is the edge shift (to the right) their
    // places were built or last refitted for.
    struct EdgeElement {
        eng::Ptr<eng::Node> node;
        float side;
    };
    std::vector<eng::Ptr<eng::Sprite>> backgrounds_;
    std::vector<EdgeElement> edges_;
    float appliedShift_ = 0;
    SceneFrameOptions opts_;
    bool stoppedForExit_ = false;  // stopped by leaveScene(nullptr), the exit still to come
    std::unordered_set<const eng::Node*> busy_;
    std::unordered_map<const eng::Node*, Cooldown> motions_;
    eng::Ptr<eng::TouchListener> touchListener_;
    eng::Ptr<eng::KeyListener> keyListener_;
};

// The scene factory's common shape: an engine scene holding `layer` (none
// when the layer's creation failed). Emits the "create" trace event.
eng::Ptr<eng::Scene> sceneWith(eng::Ptr<eng::Layer> layer);
template <class T>
eng::Ptr<eng::Scene> sceneWithLayer() {
    return sceneWith(eng::makeInit<T>());
}
// The SceneFrame layer of a scene (its first SceneFrame child), or null.
SceneFrame* sceneFrameOf(eng::Scene* scene);
// Its name, or "" for none.
std::string sceneNameOf(eng::Scene* scene);
