// The scene graph: Node, Layer and Scene.
//
// Conventions: positions in the parent's space (design units, origin
// bottom-left, y up); rotation and skew in degrees, positive rotation turns
// clockwise; anchor point in 0..1 of the content size; opacity 0..255.
// Children are kept sorted by z-order, equal z in order of arrival. Drawing
// order: children with z < 0, the node itself, then children with z >= 0.
#pragma once

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace eng {

class Action;
class Renderer;

constexpr unsigned kRepeatForever = UINT_MAX;

class Node : public Ref {
public:
    static Ptr<Node> create();
    virtual bool init() { return true; }
    ~Node() override;

    // --- tree ---------------------------------------------------------
    // A null child, or one that already has a parent, is refused with a log line.
    void addChild(const Ptr<Node>& child);
    void addChild(const Ptr<Node>& child, int z);
    void addChild(const Ptr<Node>& child, int z, int tag);
    // cleanup: stop the child's actions and schedules (always true in game use).
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* parent() const { return parent_; }
    // Sorted by z (stable). Do not keep the reference across tree changes.
    const std::vector<Ptr<Node>>& children() const;
    Node* childByTag(int tag) const;
    Node* childByName(const std::string& name) const;
    // Re-sorts in the parent.
    void setLocalZOrder(int z);
    int localZOrder() const { return z_; }
    void setTag(int t) { tag_ = t; }
    int tag() const { return tag_; }
    void setName(const std::string& n) { name_ = n; }
    const std::string& name() const { return name_; }

    // --- geometry -------------------------------------------------------
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 position() const { return pos_; }
    void setPositionX(float x) { setPosition(x, pos_.y); }
    void setPositionY(float y) { setPosition(pos_.x, y); }
    void setAnchorPoint(Vec2 a);
    Vec2 anchorPoint() const { return anchor_; }
    Vec2 anchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    // Layers and scenes: the position places the bottom-left corner, while
    // scale and rotation still turn about the anchor.
    void setIgnoreAnchorForPosition(bool on);
    bool ignoresAnchorForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(Size s);
    Size contentSize() const { return size_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Uniform scale; meaningful when both axes agree (returns scaleX).
    float scale() const { return scaleX_; }
    void setRotation(float deg);
    float rotation() const { return rotation_; }
    void setSkew(float degX, float degY);
    void setSkewX(float d) { setSkew(d, skewY_); }
    void setSkewY(float d) { setSkew(skewX_, d); }
    float skewX() const { return skewX_; }
    float skewY() const { return skewY_; }

    // Maps node space to parent space.
    Affine nodeToParent() const;
    Affine nodeToWorld() const;
    Affine worldToNode() const;
    Vec2 toNodeSpace(Vec2 world) const { return worldToNode().apply(world); }
    Vec2 toWorldSpace(Vec2 local) const { return nodeToWorld().apply(local); }
    // Content rect (0, 0, w, h) carried into the parent's space, axis-aligned.
    // Empty at scale 0. Skeleton nodes override with their attachments' box.
    virtual Rect boundingBox() const;

    // --- appearance -------------------------------------------------------
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(int o);  // clamped to 0..255
    int opacity() const { return opacity_; }
    // Opacity multiplied by the ancestors that cascade (0..255).
    int displayedOpacity() const;
    // When on, this node's opacity multiplies into its children's.
    void setCascadeOpacity(bool on) { cascadeOpacity_ = on; }
    bool cascadesOpacity() const { return cascadeOpacity_; }
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B color() const { return color_; }
    void setCascadeColor(bool on) { cascadeColor_ = on; }
    Color3B displayedColor() const;

    // --- actions ----------------------------------------------------------
    // A null action is refused with a log line. Returns the action.
    Action* runAction(const Ptr<Action>& a);
    void stopAllActions();
    void stopAction(Action* a);
    void stopActionByTag(int tag);
    Action* actionByTag(int tag) const;
    int numberOfRunningActions() const;

    // --- scheduling -------------------------------------------------------
    using Callback = std::function<void(float dt)>;
    // Per-frame update(): virtual update(dt) runs every frame after actions.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    // Keyed callback: first call after `delay` (or after `interval` when
    // delay is 0 and interval > 0), then every `interval` seconds (0 = every
    // frame); `repeat` further calls after the first (kRepeatForever = no
    // end). Scheduling a key that is already scheduled on this node changes
    // only its interval; its pending time is kept.
    void schedule(Callback cb, const std::string& key, float interval = 0, unsigned repeat = kRepeatForever,
                  float delay = 0);
    void scheduleOnce(Callback cb, float delay, const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unschedule(const std::string& key);
    // Keyed callbacks only; the per-frame update stays.
    void unscheduleAllCallbacks();
    // Stops the actions and keyed callbacks of this node and of every node
    // under it (a scene that leaves: nothing of it acts afterwards). The
    // per-frame updates stay, so skeletons and emitters still animate.
    void stopTree();

    // Pauses this node's actions and schedules (not its children's).
    void pause();
    void resume();

    // --- lifecycle --------------------------------------------------------
    // Called when the node joins / leaves a running scene tree. Actions and
    // schedules of a node run only between onEnter and onExit.
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops actions and schedules and drops this node's input listeners.
    virtual void cleanup();

    // --- drawing ----------------------------------------------------------
    // Visits children in draw order; `parentWorld` maps the parent's space to
    // world space. A node that is hidden or scaled to 0 on an axis draws
    // nothing, nor do its children.
    virtual void visit(Renderer& r, const Affine& parentWorld, int parentOpacity);
    // Draws this node alone; `world` maps node space to world space.
    virtual void draw(Renderer& /*r*/, const Affine& /*world*/, int /*opacity*/) {}

    // The image this node shows, for tools that find nodes by picture
    // (sprites and menu items); empty for others.
    virtual std::string imageName() const { return {}; }
    // A short type name for dumps ("node", "sprite", "label", ...).
    virtual const char* kind() const { return "node"; }

protected:
    Node();
    void sortChildren() const;

private:
    Node* parent_ = nullptr;
    mutable std::vector<Ptr<Node>> children_;
    mutable bool childrenDirty_ = false;
    unsigned arrival_ = 0;  // order of arrival among siblings
    unsigned nextArrival_ = 0;
    int z_ = 0;
    int tag_ = -1;
    std::string name_;
    Vec2 pos_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0, skewX_ = 0, skewY_ = 0;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    int opacity_ = 255;
    bool cascadeOpacity_ = false, cascadeColor_ = false;
    Color3B color_;
    bool running_ = false;
    mutable Affine transform_;  // nodeToParent, rebuilt when geometry changes
    mutable bool transformDirty_ = true;

    friend class Scheduler;
    friend class ActionManager;
};

// A full-screen node: content size = the director's design size, anchor
// (0.5, 0.5) ignored for position, so it sits at (0, 0) and scales about the
// screen centre.
class Layer : public Node {
public:
    static Ptr<Layer> create();
    bool init() override;
    const char* kind() const override { return "layer"; }
};

// A layer filled with one colour.
class ColorLayer : public Layer {
public:
    static Ptr<ColorLayer> create(Color4B c);
    bool init(Color4B c);
    using Layer::init;
    void draw(Renderer& r, const Affine& world, int opacity) override;
    const char* kind() const override { return "colorlayer"; }
};

// The root of what the director runs. Same geometry as a layer.
class Scene : public Node {
public:
    static Ptr<Scene> create();
    bool init() override;
    const char* kind() const override { return "scene"; }
};

}  // namespace eng
