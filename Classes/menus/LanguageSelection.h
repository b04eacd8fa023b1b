// The language popup: a modal panel of eleven language buttons and a close
// button, laid over the main screen or the level screen. Picking a language
// stores it for later launches, tells the host and rebuilds the main screen.
#pragma once

#include "engine/menu.h"
#include "engine/node.h"

class LanguageSelection : public eng::Layer {
public:
    static eng::Ptr<LanguageSelection> create();
    bool init() override;

    // Shared callback of the close button and the language buttons.
    // `which`: the language button's number, or kCloseTag.
    void Button_TouchMethod(eng::MenuItemImage* sender, int which);
    // Closes the popup (shows the host's buttons again first).
    void removeFromParentTHIS(float delta);
    // Rebuilds the main screen in the chosen language, without a transition.
    void navigate(float delta);

    // Tags of the popup's items.
    static constexpr int kBackdropTag = 1000;
    static constexpr int kCloseTag = 1001;

    // Language id set by button `index` (0..10); -1 for any other index.
    static int languageForButton(int index);

private:
    eng::Size winSize_;
    eng::Menu* backdropMenu_ = nullptr;
    eng::Menu* buttonMenu_ = nullptr;
};
