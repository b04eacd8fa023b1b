// Image-button menus.
#include "engine/menu.h"

#include "engine/director.h"
#include "engine/log.h"

namespace eng {

// --- MenuItemImage ---------------------------------------------------------------

Ptr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& pressed,
                                         Handler onClick) {
    return makeInit<MenuItemImage>(normal, pressed, std::move(onClick));
}

// The normal picture is set before the pressed one, and it alone gives the item its size. An empty
// normal name is logged but the item is still made, with an empty sprite that a later
// setNormalImage can fill.
bool MenuItemImage::init(const std::string& normal, const std::string& pressed, Handler onClick) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Fades and tints of the item reach its pictures.
    setCascadeOpacity(true);
    setCascadeColor(true);
    onClick_ = std::move(onClick);
    if (normal.empty()) log("MenuItemImage: no normal image given");
    setNormalImage(normal);
    setPressedImage(pressed);
    return true;
}

void MenuItemImage::setNormalImage(const std::string& file) {
    if (!normal_) {
        Ptr<Sprite> s = Sprite::createEmpty();
        s->setAnchorPoint(Vec2(0, 0));
        addChild(s, 0);
        normal_ = s.get();
    }
    if (!file.empty()) normal_->setTexture(file);
    setContentSize(normal_->contentSize());
    setSelected(selected_);
}

void MenuItemImage::setPressedImage(const std::string& file) {
    if (file.empty()) {
        if (pressed_) {
            pressed_->removeFromParent();
            pressed_ = nullptr;
        }
        setSelected(selected_);
        return;
    }
    if (!pressed_) {
        Ptr<Sprite> s = Sprite::createEmpty();
        s->setAnchorPoint(Vec2(0, 0));
        addChild(s, 0);
        pressed_ = s.get();
    }
    pressed_->setTexture(file);
    setSelected(selected_);
}

// The flag is kept even when there is no pressed picture to show; the normal one then stays
// visible. The image setters call this again with the current flag so that a picture changed
// during a press shows at once.
void MenuItemImage::setSelected(bool s) {
    selected_ = s;
    const bool showPressed = s && pressed_ && pressed_->texture();
    if (normal_) normal_->setVisible(!showPressed);
    if (pressed_) pressed_->setVisible(showPressed);
}

void MenuItemImage::activate() {
    if (!enabled_ || !onClick_) return;
    Ptr<MenuItemImage> keep(this);  // the callback may remove the menu
    // A copy is called because the callback may replace onClick_ through setCallback, which would
    // destroy the function while it runs.
    Handler h = onClick_;
    h(this);
}

std::string MenuItemImage::imageName() const {
    if (selected_ && pressed_ && pressed_->texture()) return pressed_->imageName();
    return normal_ ? normal_->imageName() : std::string();
}

// --- Menu -------------------------------------------------------------------------------

Ptr<Menu> Menu::create(std::vector<MenuItemImage*> items) { return makeInit<Menu>(std::move(items)); }

bool Menu::init(std::vector<MenuItemImage*> items) {
    setContentSize(Director::get().winSize());
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorForPosition(true);
    setPosition(0, 0);
    for (MenuItemImage* it : items) addItem(it);
    return true;
}

void Menu::addItem(const Ptr<MenuItemImage>& item, int z, int tag) {
    if (!item) {
        log("Menu::addItem: null item refused");
        return;
    }
    addChild(item, z, tag);
}

void Menu::onEnter() {
    Node::onEnter();
    // The menu can enter more than once; a listener still registered is kept, so that one touch is
    // not answered twice.
    if (listener_ && listener_->isRegistered()) return;
    listener_ = TouchListener::create();
    listener_->setSwallowTouches(true);
    listener_->onBegan = [this](Touch* t) {
        if (!enabled_) return false;
        // A hidden ancestor hides the menu without changing the menu's own flag, so the whole
        // chain is checked.
        for (const Node* p = this; p; p = p->parent())
            if (!p->isVisible()) return false;
        MenuItemImage* item = itemAt(t->location);
        if (!item) return false;
        tracked_ = item;
        item->setSelected(true);
        return true;
    };
    listener_->onMoved = [this](Touch* t) {
        if (tracked_) tracked_->setSelected(itemAt(t->location) == tracked_);
    };
    listener_->onEnded = [this](Touch* t) {
        Ptr<MenuItemImage> item(tracked_);
        // Cleared before activate, whose callback may destroy this menu; no member may be touched
        // after that call.
        tracked_ = nullptr;
        if (!item) return;
        item->setSelected(false);
        if (enabled_ && itemAt(t->location) == item.get()) item->activate();
    };
    listener_->onCancelled = [this](Touch*) {
        if (tracked_) tracked_->setSelected(false);
        tracked_ = nullptr;
    };
    Director::get().dispatcher().addWithSceneGraphPriority(listener_, this);
}

MenuItemImage* Menu::itemAt(Vec2 world) const {
    const auto& kids = children();
    // Topmost item first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemImage*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Size s = item->contentSize();
        // The test is made in the item's own space, so scaled or turned items are hit where they
        // are drawn. Example: a 100x40 item centred at (200, 100) has its corner at (150, 80), so
        // a touch at (160, 90) becomes (10, 10) and hits.
        const Vec2 p = item->toNodeSpace(world);
        if (Rect(0, 0, s.width, s.height).contains(p)) return item;
    }
    return nullptr;
}

}  // namespace eng
