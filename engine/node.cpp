// Scene graph: tree, geometry, appearance and the node's links to the
// director's action manager, scheduler and input dispatcher.
#include "engine/node.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/renderer.h"

namespace eng {

Node::Node() = default;

// Children may outlive this node through other references, so their plain parent pointers are
// cleared. The managers are given this node's address to drop, since they must not act on it once
// it is gone.
Node::~Node() {
    for (auto& c : children_) c->parent_ = nullptr;
    Director& d = Director::get();
    d.actions().forget(this);
    d.scheduler().unscheduleEverythingFor(this);
    d.dispatcher().removeForNode(this);
}

Ptr<Node> Node::create() {
    Ptr<Node> n(new Node());
    if (!n->init()) return nullptr;
    return n;
}

// --- tree -------------------------------------------------------------------

void Node::addChild(const Ptr<Node>& child) {
    if (!child) {
        log("Node::addChild: null child refused");
        return;
    }
    addChild(child, child->z_, child->tag_);
}

void Node::addChild(const Ptr<Node>& child, int z) {
    if (!child) {
        log("Node::addChild: null child refused");
        return;
    }
    addChild(child, z, child->tag_);
}

void Node::addChild(const Ptr<Node>& child, int z, int tag) {
    if (!child) {
        log("Node::addChild: null child refused");
        return;
    }
    if (child->parent_) {
        log("Node::addChild: the %s already has a parent; refused", child->kind());
        return;
    }
    for (Node* p = this; p; p = p->parent_) {
        if (p == child.get()) {
            log("Node::addChild: a node cannot be added under itself; refused");
            return;
        }
    }
    child->parent_ = this;
    child->z_ = z;
    child->tag_ = tag;
    child->arrival_ = nextArrival_++;
    children_.emplace_back(child);
    childrenDirty_ = true;
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    Ptr<Node> keep(child);
    if (running_) child->onExit();
    if (cleanup) child->cleanup();
    // onExit may have moved it already.
    if (child->parent_ != this) return;
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const Ptr<Node>& c) { return c.get() == child; });
    child->parent_ = nullptr;
    if (it != children_.end()) children_.erase(it);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = childByTag(tag)) removeChild(c, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

const std::vector<Ptr<Node>>& Node::children() const {
    sortChildren();
    return children_;
}

void Node::sortChildren() const {
    if (!childrenDirty_) return;
    // std::sort is not stable; the arrival number breaks ties and makes the order certain.
    // Children added with z 0, -1, 0 come out as the second, the first, the third. Sorting waits
    // until the order is read, so a run of additions costs one sort.
    std::sort(children_.begin(), children_.end(), [](const Ptr<Node>& a, const Ptr<Node>& b) {
        return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

Node* Node::childByTag(int tag) const {
    for (const Ptr<Node>& c : children())
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

Node* Node::childByName(const std::string& name) const {
    for (const Ptr<Node>& c : children())
        if (c->name_ == name) return c.get();
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    // Setting the same z again keeps the node's place among its equals instead of moving it to the
    // front.
    if (z == z_) return;
    z_ = z;
    if (parent_) {
        // A moved child counts as the newest among its new equals.
        arrival_ = parent_->nextArrival_++;
        parent_->childrenDirty_ = true;
    }
}

// --- geometry -----------------------------------------------------------------

void Node::setPosition(Vec2 p) {
    pos_ = p;
    transformDirty_ = true;
}

void Node::setAnchorPoint(Vec2 a) {
    anchor_ = a;
    transformDirty_ = true;
}

void Node::setIgnoreAnchorForPosition(bool on) {
    ignoreAnchor_ = on;
    transformDirty_ = true;
}

void Node::setContentSize(Size s) {
    size_ = s;
    transformDirty_ = true;
}

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    transformDirty_ = true;
}

void Node::setRotation(float deg) {
    rotation_ = deg;
    transformDirty_ = true;
}

void Node::setSkew(float degX, float degY) {
    skewX_ = degX;
    skewY_ = degY;
    transformDirty_ = true;
}

// The cached matrix is rebuilt only after a setter marks it dirty. Content size counts too, since
// the anchor in points depends on it; a new field that shapes the matrix must also set
// transformDirty_.
Affine Node::nodeToParent() const {
    if (!transformDirty_) return transform_;
    const Vec2 ap = anchorPointInPoints();
    Vec2 at = pos_;
    // Adding the anchor offset here cancels the translation by -anchor below when there is no
    // scale, skew or rotation. For an 800x600 layer at (0, 0) with anchor (0.5, 0.5), the corner
    // stays at (0, 0); at scale 0.5 it moves to (200, 150) while the centre stays at (400, 300).
    if (ignoreAnchor_) at += ap;
    // Parent <- translate(at) * rotate * skew * scale * translate(-anchor).
    Affine m = Affine::scaling(scaleX_, scaleY_);
    if (skewX_ != 0 || skewY_ != 0) {
        const Affine k{1, std::tan(degToRad(skewY_)), std::tan(degToRad(skewX_)), 1, 0, 0};
        m = k * m;
    }
    if (rotation_ != 0) {
        // Clockwise with y up.
        const float r = degToRad(rotation_);
        const float c = std::cos(r), s = std::sin(r);
        // At 90 degrees c is 0 and s is 1, so the point (1, 0) goes to (0, -1).
        m = Affine{c, -s, s, c, 0, 0} * m;
    }
    m = m * Affine::translation(-ap.x, -ap.y);
    // The position is added after the other steps, so neither scale nor rotation affects it.
    m.tx += at.x;
    m.ty += at.y;
    transform_ = m;
    transformDirty_ = false;
    return m;
}

Affine Node::nodeToWorld() const {
    Affine m = nodeToParent();
    // Each ancestor's matrix goes on the left, so it applies after those of the nodes below it.
    for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParent() * m;
    return m;
}

Affine Node::worldToNode() const { return nodeToWorld().inverse(); }

Rect Node::boundingBox() const { return nodeToParent().apply(Rect(0, 0, size_.width, size_.height)); }

// --- appearance ---------------------------------------------------------------

void Node::setOpacity(int o) { opacity_ = std::clamp(o, 0, 255); }

int Node::displayedOpacity() const {
    int o = opacity_;
    // The walk stops at the first ancestor that does not cascade, even if one above it does.
    // Division truncates: 128 under a cascading parent of 128 gives 128 * 128 / 255 = 64.
    for (const Node* p = parent_; p && p->cascadeOpacity_; p = p->parent_) o = o * p->opacity_ / 255;
    return o;
}

Color3B Node::displayedColor() const {
    int r = color_.r, g = color_.g, b = color_.b;
    // Colour follows its own cascade flag, so it may reach a different depth than opacity. visit
    // does not hand colour down; a draw that needs it calls this method.
    for (const Node* p = parent_; p && p->cascadeColor_; p = p->parent_) {
        r = r * p->color_.r / 255;
        g = g * p->color_.g / 255;
        b = b * p->color_.b / 255;
    }
    return {uint8_t(r), uint8_t(g), uint8_t(b)};
}

// --- actions ------------------------------------------------------------------

Action* Node::runAction(const Ptr<Action>& a) {
    if (!a) {
        log("Node::runAction: null action refused");
        return nullptr;
    }
    Director::get().actions().add(a.get(), this);
    return a.get();
}

void Node::stopAllActions() { Director::get().actions().removeAll(this); }

void Node::stopAction(Action* a) {
    // An action that runs on another node is left alone.
    if (a && a->target() == this) Director::get().actions().remove(a);
}

void Node::stopActionByTag(int tag) { Director::get().actions().removeByTag(tag, this); }

Action* Node::actionByTag(int tag) const {
    return Director::get().actions().byTag(tag, const_cast<Node*>(this));
}

int Node::numberOfRunningActions() const { return Director::get().actions().count(const_cast<Node*>(this)); }

// --- scheduling -----------------------------------------------------------------

void Node::scheduleUpdate() { Director::get().scheduler().scheduleUpdate(this); }

void Node::unscheduleUpdate() { Director::get().scheduler().unscheduleUpdate(this); }

void Node::schedule(Callback cb, const std::string& key, float interval, unsigned repeat, float delay) {
    Director::get().scheduler().schedule(std::move(cb), this, key, interval, repeat, delay, false);
}

void Node::scheduleOnce(Callback cb, float delay, const std::string& key) {
    // The repeat count is of calls after the first, so 0 means a single call.
    Director::get().scheduler().schedule(std::move(cb), this, key, 0, 0, delay, false);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::get().scheduler().isScheduled(const_cast<Node*>(this), key);
}

void Node::unschedule(const std::string& key) { Director::get().scheduler().unschedule(this, key); }

void Node::unscheduleAllCallbacks() { Director::get().scheduler().unscheduleAllFor(this); }

void Node::stopTree() {
    stopAllActions();
    unscheduleAllCallbacks();
    const std::vector<Ptr<Node>> kids = children();  // an action's stop may change the list
    for (const Ptr<Node>& c : kids) c->stopTree();
}

void Node::pause() {
    Director::get().actions().pauseTarget(this);
    Director::get().scheduler().pauseTarget(this);
}

void Node::resume() {
    Director::get().actions().resumeTarget(this);
    Director::get().scheduler().resumeTarget(this);
}

// --- lifecycle ------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter: a node added during the loop is missing from the copy and
    // gets its onEnter from addChild, which checks this flag. The test in the loop skips children
    // that have left or already entered.
    running_ = true;
    const std::vector<Ptr<Node>> kids = children();  // a child's onEnter may change the list
    for (const Ptr<Node>& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
    // Cleared first, so that a child added while the others leave is not entered.
    running_ = false;
    const std::vector<Ptr<Node>> kids = children();
    for (const Ptr<Node>& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

// Reaches the whole subtree but detaches nothing. A node put back after this must schedule its
// work and register its listeners again, as Menu::onEnter does; removeChild with cleanup false
// skips it.
void Node::cleanup() {
    Director& d = Director::get();
    d.actions().removeAll(this);
    d.scheduler().unscheduleEverythingFor(this);
    d.dispatcher().removeForNode(this);
    const std::vector<Ptr<Node>> kids = children_;
    for (const Ptr<Node>& c : kids) c->cleanup();
}

// --- drawing ----------------------------------------------------------------------

void Node::visit(Renderer& r, const Affine& parentWorld, int parentOpacity) {
    // Scaled to nothing on an axis, it and its children cover no pixel:
    // nothing to draw (nor any label to lay out).
    if (!visible_ || scaleX_ == 0 || scaleY_ == 0) return;
    const Affine world = parentWorld * nodeToParent();
    const int shown = parentOpacity * opacity_ / 255;
    // A node that does not cascade passes on 255, which also cuts off its ancestors' opacity, in
    // line with displayedOpacity.
    const int passOn = cascadeOpacity_ ? shown : 255;
    sortChildren();
    size_t i = 0;
    // The sort puts negative z first, and the second loop goes on from the same index. With z
    // values -2, -1, 0, 3, two children are drawn, then the node, then the other two.
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visit(r, world, passOn);
    draw(r, world, shown);
    for (; i < children_.size(); ++i) children_[i]->visit(r, world, passOn);
}

// --- Layer, ColorLayer, Scene -------------------------------------------------------

namespace {

void makeFullScreen(Node* n) {
    // The size is read once, at init; a later change of the design size does not reach the node.
    n->setContentSize(Director::get().winSize());
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setIgnoreAnchorForPosition(true);
    n->setPosition(0, 0);
}

}  // namespace

Ptr<Layer> Layer::create() { return makeInit<Layer>(); }

bool Layer::init() {
    makeFullScreen(this);
    return true;
}

Ptr<ColorLayer> ColorLayer::create(Color4B c) { return makeInit<ColorLayer>(c); }

bool ColorLayer::init(Color4B c) {
    if (!Layer::init()) return false;
    setColor(Color3B{c.r, c.g, c.b});
    // Alpha is stored as the node's opacity, so it comes back to draw already multiplied by what
    // the parents pass on.
    setOpacity(c.a);
    return true;
}

void ColorLayer::draw(Renderer& r, const Affine& world, int opacity) {
    const Size s = contentSize();
    const Color3B c = displayedColor();
    const uint8_t a = uint8_t(std::clamp(opacity, 0, 255));
    // Corners run bottom-left, bottom-right, top-left, top-right, not round the edge. Each is
    // transformed by itself, so a turned or skewed layer keeps its shape.
    const Vec2 p[4] = {world.apply(Vec2(0, 0)), world.apply(Vec2(s.width, 0)), world.apply(Vec2(0, s.height)),
                       world.apply(Vec2(s.width, s.height))};
    Vertex q[4];
    for (int i = 0; i < 4; ++i) q[i] = Vertex{p[i].x, p[i].y, 0, 0, c.r, c.g, c.b, a};
    r.drawQuad(nullptr, q, BlendFunc::alpha());
}

Ptr<Scene> Scene::create() { return makeInit<Scene>(); }

bool Scene::init() {
    makeFullScreen(this);
    return true;
}

}  // namespace eng
