// Menus of image buttons. The menu is a full-screen node at (0, 0) (like a
// layer); its items are placed in its space. Its touch listener claims a
// touch only when it begins on an enabled, visible item, swallows it, shows
// the pressed image while the finger stays on that item, and calls the item's
// callback when the touch ends on it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/sprite.h"

namespace eng {

class MenuItemImage : public Node {
public:
    using Handler = std::function<void(MenuItemImage* sender)>;
    // Missing images give an item of size 0 (never hit), logged.
    static Ptr<MenuItemImage> create(const std::string& normal, const std::string& pressed,
                                     Handler onClick = nullptr);
    bool init(const std::string& normal, const std::string& pressed, Handler onClick);
    using Node::init;
    void setCallback(Handler h) { onClick_ = std::move(h); }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void setNormalImage(const std::string& file);
    void setPressedImage(const std::string& file);
    void setSelected(bool s);  // shows the pressed image
    bool isSelected() const { return selected_; }
    void activate();  // runs the callback
    Sprite* normalSprite() const { return normal_; }
    Sprite* pressedSprite() const { return pressed_; }
    std::string imageName() const override;
    const char* kind() const override { return "menuitem"; }

private:
    Sprite* normal_ = nullptr;
    Sprite* pressed_ = nullptr;
    Handler onClick_;
    bool enabled_ = true, selected_ = false;
};

class Menu : public Node {
public:
    static Ptr<Menu> create(std::vector<MenuItemImage*> items = {});
    bool init(std::vector<MenuItemImage*> items);
    using Node::init;
    void addItem(const Ptr<MenuItemImage>& item, int z = 0, int tag = -1);
    // Off: no item answers.
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    const char* kind() const override { return "menu"; }
    void onEnter() override;

private:
    MenuItemImage* itemAt(Vec2 world) const;
    Ptr<TouchListener> listener_;
    MenuItemImage* tracked_ = nullptr;
    bool enabled_ = true;
};

}  // namespace eng
