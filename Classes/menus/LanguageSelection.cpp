/*
 * Builds a modal popup from two menus: a backdrop that takes stray touches and, added after it,
 * the close and language buttons. Those buttons share Button_TouchMethod, which disables their
 * menu and schedules the exit 0.3 s later: the popup removes itself, or a new main screen replaces
 * the scene. A chosen language goes into LanguageID, the settings and the host before that delay
 * starts, so the rebuilt screen finds it in place.
 */
#include "menus/LanguageSelection.h"

#include "base/globals.h"
#include "base/host_bridge.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/settings.h"
#include "engine_ext/device_language.h"
#include "engine_ext/settings_keys.h"
#include "menus/MainScreen.h"
#include "toolkit/helpers.h"
#include "toolkit/layout.h"

namespace {

// One button per supported language, in the panel's reading order.
struct LanguageButton {
    eng::Vec2 at;  // design units
    int languageId;
};
// The index is also the number in "Language_%d.png" and the item's tag, so the order has to follow
// the artwork: index 2 draws Language_2.png and picks id 10, "de".
constexpr LanguageButton kLanguageButtons[] = {
    {{269, 594}, 54},  // Chinese
    {{440, 594}, 19},  // French
    {{605, 594}, 10},  // German
    {{765, 594}, 15},  // Spanish
    {{269, 393}, 41},  // Russian
    {{440, 393}, 29},  // Korean
    {{605, 393}, 26},  // Japanese
    {{765, 393}, 34},  // Dutch
    {{269, 201}, 2},   // Arabic
    {{440, 201}, 21},  // Hindi
    {{605, 201}, kEnglishLanguageId},
};
constexpr int kButtonCount = int(std::size(kLanguageButtons));

constexpr eng::Vec2 kCloseAt = {880, 691};
constexpr float kLanguageButtonScale = 0.6f;  // of the mean scale
constexpr float kCloseDelay = 0.3f;

}  // namespace

eng::Ptr<LanguageSelection> LanguageSelection::create() { return eng::makeInit<LanguageSelection>(); }

// The close tag, 1001, also falls outside the table and gives -1, so a caller has to check for
// that tag before it treats -1 as a bad index.
int LanguageSelection::languageForButton(int index) {
    if (index < 0 || index >= kButtonCount) return -1;
    return kLanguageButtons[index].languageId;
}

bool LanguageSelection::init() {
    if (!eng::Layer::init()) return false;
    // removeFromParentTHIS makes the opposite calls. Code that removes the popup directly has to
    // restore the host's button itself, as LevelScreen::onBackKey does.
    demoClass::QUORPromotion_ShowHomeScreenPopup(false);
    demoClass::QUORPromotion_HideMoreButton();

    winSize_ = eng::Director::get().winSize();
    // A square or portrait window gets an empty layer: init still succeeds, but buttonMenu_ stays
    // null, which Button_TouchMethod checks.
    if (winSize_.width <= winSize_.height) return true;

    const eng::Vec2 centre(winSize_.width / 2, winSize_.height / 2);
    const float mean = layoutMeanScale();

    // A full-screen button without a callback: it swallows every touch that
    // no popup button takes, so the screen beneath stays still.
    auto backdropMenu = eng::Menu::create();
    backdropMenu->setPosition(0, 0);
    auto backdrop = eng::MenuItemImage::create("PopUp_Bg.png", "PopUp_Bg.png");
    backdrop->setTag(kBackdropTag);
    backdrop->setPosition(centre);
    // One colour: on a window taller than 16:9 it is drawn taller, to dim
    // the room above and below the scene's squeezed layer too.
    backdrop->setScale(1.3f * POSX, POSY / wideLayerScaleY());
    backdropMenu->addItem(backdrop, 0, kBackdropTag);
    addChild(backdropMenu);
    backdropMenu_ = backdropMenu.get();

    auto panel = eng::Sprite::create("PopUp_Box.png");
    panel->setPosition(centre);
    panel->setRotation(90);
    addChild(panel);

    auto buttonMenu = eng::Menu::create();
    buttonMenu->setPosition(0, 0);
    addChild(buttonMenu);
    buttonMenu_ = buttonMenu.get();

    // Each button's callback knows which button it is; the tags only show it.
    auto onPress = [this](int which) {
        return [this, which](eng::MenuItemImage* sender) { Button_TouchMethod(sender, which); };
    };
    auto close = eng::MenuItemImage::create("PopUp_Close.png", "PopUp_Close.png", onPress(kCloseTag));
    close->setPosition(design(kCloseAt));
    close->setScale(mean);
    buttonMenu->addItem(close, 0, kCloseTag);
    close->setTag(kCloseTag);

    for (int i = 0; i < kButtonCount; ++i) {
        const std::string file = numbered("Language_%d.png", i);
        auto button = eng::MenuItemImage::create(file, file, onPress(i));
        button->setPosition(design(kLanguageButtons[i].at));
        button->setScale(kLanguageButtonScale * mean);
        buttonMenu->addItem(button, 0, i);
        button->setTag(i);
    }
    return true;
}

void LanguageSelection::Button_TouchMethod(eng::MenuItemImage* sender, int which) {
    if (!sender || !buttonMenu_) return;
    const int languageId = languageForButton(which);
    if (which != kCloseTag && languageId < 0) return;

    eng::Audio::get().playEffect("Other button.mp3");
    const float s = sender->scale();
    sender->runAction(
        eng::Sequence::create({eng::ScaleTo::create(0.2f, s - 0.1f), eng::ScaleTo::create(0.2f, s + 0.1f)}));

    if (which == kCloseTag) {
        // With the menu disabled, a second press during the delay cannot store a language or
        // schedule another exit.
        buttonMenu_->setEnabled(false);
        scheduleOnce([this](float dt) { removeFromParentTHIS(dt); }, kCloseDelay, "removeFromParentTHIS");
        return;
    }

    LanguageID = languageId;
    // The flag is needed beside the id, because the id's absent value, 0, is itself a valid table
    // index ("ad") and cannot mean that nothing was chosen.
    setting::set(eng::settings(), setting::kHasChosenLanguage, true);
    eng::settings().flush();
    setting::set(eng::settings(), setting::kChosenLanguage, LanguageID);
    eng::settings().flush();
    buttonMenu_->setEnabled(false);
    demoClass::My_LanguageCodeIs(LanguageID);
    scheduleOnce([this](float dt) { navigate(dt); }, kCloseDelay, "navigate");
}

void LanguageSelection::removeFromParentTHIS(float /*delta*/) {
    demoClass::QUORPromotion_ShowMoreButton();
    // The popup also opens over the level screen, whose init sets isMainScreen to false; there the
    // home-screen popup is not asked for again.
    if (isMainScreen) demoClass::QUORPromotion_ShowHomeScreenPopup(true);
    // This comes last, because the parent may hold the reference that keeps the layer alive.
    removeFromParent(true);
}

void LanguageSelection::navigate(float /*delta*/) {
    eng::Director::get().replaceScene(MainScreen::createScene());
}
