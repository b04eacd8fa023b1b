// Input: one-touch-at-a-time listeners and keyboard listeners.
//
// Touches: the dispatcher offers a touch-began to listeners in priority order
// (scene-graph listeners: what is drawn on top is asked first, a parent after
// its children of z >= 0 and before those of z < 0; fixed-priority
// listeners: lower value first, all before scene-graph ones when negative,
// after when positive). Every listener whose began returns true claims the
// touch and gets its moved / ended / cancelled; a claiming listener that
// swallows stops the began from reaching later listeners. One touch at a time:
// a second finger is ignored until the first is up.
//
// The process-wide dispatch switch turns all delivery (touches and keys) off
// and on; a touch claimed before the switch went off gets no more events.
#pragma once

#include <functional>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace eng {

class Node;

struct Touch {
    int id = 0;
    Vec2 view;      // window pixels, origin top-left
    Vec2 location;  // design units, origin bottom-left
    Vec2 start;     // design location at began
    Vec2 previous;  // design location at the previous event
    Vec2 locationInView() const { return view; }
};

// Engine key codes used by the game. The back key (Escape / Android back) is 6.
enum class KeyCode : int {
    None = 0,
    Back = 6,
    Enter = 35,
    Space = 59,
    Left = 26,
    Right = 27,
    Up = 28,
    Down = 29,
    Other = 1000,
};

class Listener : public Ref {
public:
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    Node* node() const { return node_; }
    int fixedPriority() const { return priority_; }
    // Whether the dispatcher currently holds this listener.
    bool isRegistered() const { return registered_; }

protected:
    friend class Dispatcher;
    bool enabled_ = true;
    Node* node_ = nullptr;  // scene-graph listeners: the node that decides order
    int priority_ = 0;      // fixed-priority listeners (node_ == null)
    bool registered_ = false;
};

class TouchListener : public Listener {
public:
    static Ptr<TouchListener> create() { return Ptr<TouchListener>(new TouchListener()); }
    std::function<bool(Touch*)> onBegan;
    std::function<void(Touch*)> onMoved;
    std::function<void(Touch*)> onEnded;
    std::function<void(Touch*)> onCancelled;
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool swallowsTouches() const { return swallow_; }

private:
    TouchListener() = default;
    bool swallow_ = false;
};

class KeyListener : public Listener {
public:
    static Ptr<KeyListener> create() { return Ptr<KeyListener>(new KeyListener()); }
    std::function<void(KeyCode)> onPressed;
    std::function<void(KeyCode)> onReleased;

private:
    KeyListener() = default;
};

class Dispatcher {
public:
    // Listeners with scene-graph priority live as long as their node stays in
    // the tree; they are dropped when the node is cleaned up. Null listener or
    // node: refused with a log line.
    void addWithSceneGraphPriority(const Ptr<Listener>& l, Node* node);
    void addWithFixedPriority(const Ptr<Listener>& l, int priority);
    void remove(Listener* l);
    void removeForNode(Node* node);
    void removeAll();

    // The process-wide switch. Emits the "input" trace event on change.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }

    // Delivery (the director calls these from its input queue, one finger
    // at a time: a began after the last end or cancel, moves and the end
    // between them).
    void touchBegan(Touch& t);
    void touchMoved(Touch& t);
    void touchEnded(Touch& t);
    void touchCancelled(Touch& t);
    void keyPressed(KeyCode k);
    void keyReleased(KeyCode k);

    size_t listenerCount() const { return listeners_.size(); }

private:
    // Listeners in the order they are asked, held while they are called.
    std::vector<Ptr<Listener>> ordered(bool touch) const;
    // The touch's end or cancel, to every claimer that still listens.
    void finishTouch(Touch& t, std::function<void(Touch*)> TouchListener::*handler);
    std::vector<Ptr<Listener>> listeners_;
    std::vector<Ptr<TouchListener>> claimers_;
    bool enabled_ = true;
    unsigned switchOffs_ = 0;  // times the switch went off
};

}  // namespace eng
