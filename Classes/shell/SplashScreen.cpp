#include "shell/SplashScreen.h"

#include "base/host_bridge.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine_ext/skeleton_cache.h"

#include "menus/MainScreen.h"

namespace {

// The game's skeletons in the order a child meets them: read and parsed
// while the splash shows, so that no scene change parses one.
const std::vector<std::string> kSkeletonsAhead = {
    "Boy_Girl.json",       "phase-1 -ani.json", "boy-1 body - ani.json",
    "boy-3 body ani.json", "boy-2 body.json",   "girl1.json",
};
constexpr float kReadAheadAfter = 0.25f;  // seconds of the splash's 2.0

// The main screen's own pictures, asked for while the splash shows so that
// they are decoded and uploaded a few a frame before the hand-over, whose
// frame then only draws them.
const char* const kMainScreenPictures[] = {
    "MainScreen_sky_bg.png",        "MainScreen_Front_bg.png", "MainScreen_FirstScreen_1.png",
    "MainScreen_FirstScreen_2.png", "MainScreen_cloud.png",    "MainScreen_title-bg.png",
    "MainScreen_dorvane.png",       "MainScreen_banner.png",   "MainScreen_quillemor.png",
    "MainScreen_sun.png",           "MainScreen_heart.png",    "MainScreen_tree.png",
    "MainScreen_play.png",          "Setting_Multi.png",       "Setting_Sound_On.png",
    "Setting_Vocal_on.png",         "Setting_Share.png",
};
constexpr float kPicturesAheadAfter = 0.5f;
// System fonts of the game's labels: resolving one the first time asks the
// font library for every installed face.
const std::vector<std::string> kSystemFonts = {"Arial Rounded MT Bold", "Arial"};
constexpr float kFontsAheadAfter = 0.75f;

}  // namespace

eng::Ptr<eng::Scene> SplashScreen::createScene() { return sceneWithLayer<SplashScreen>(); }

bool SplashScreen::init() {
    // Only the layer: the splash sends no analytics and takes no input.
    if (!eng::Layer::init()) return false;
    demoClass::QUORPromotion_HideMoreButton();
    auto sprite = eng::Sprite::create(kSplashPicture);
    if (sprite) {
        sprite->setPosition(512 * POSX, 384 * POSY);
        sprite->setScale(POSX, POSY);
        addChild(sprite);
        splash_ = sprite.get();
    }
    // Once the splash is on screen: the reading must not slow its first frame.
    scheduleOnce([](float) { prefetchSkeletonFiles(kSkeletonsAhead); }, kReadAheadAfter, "ReadAhead");
    scheduleOnce([this](float) { loadMainScreenPictures(); }, kPicturesAheadAfter, "PicturesAhead");
    scheduleOnce([](float) { eng::Label::resolveFontsAhead(kSystemFonts); }, kFontsAheadAfter, "FontsAhead");
    scheduleOnce([this](float dt) { RunMyScene(dt); }, 2.0f, "RunMyScene");
    return true;
}

void SplashScreen::loadMainScreenPictures() {
    // Held until the main screen holds them; art without one of them
    // simply goes without (the main screen says so when it asks).
    for (const char* name : kMainScreenPictures)
        if (eng::Files::get().exists(name))
            if (eng::Texture* t = eng::TextureCache::get().load(name)) picturesAhead_.emplace_back(t);
}

void SplashScreen::RunMyScene(float delta) {
    (void)delta;
    eng::Director::get().replaceScene(MainScreen::createScene());
}
