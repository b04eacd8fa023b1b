#include "menus/MainScreen.h"

#include <climits>

#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render_texture.h"
#include "engine_ext/device_language.h"
#include "engine_ext/skeleton_cache.h"
#include "menus/LanguageSelection.h"
#include "menus/LevelScreen.h"
#include "shell/globals.h"
#include "shell/host_bridge.h"
#include "skeleton/skeleton.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/helpers.h"

namespace {

// ---------------------------------------------------------------- layout

enum class Kind { Background, Sprite, Title, Hearts, Couple, Emitter, Sparkles };
enum class Scaling { Layout, Mean, SmallHeart };
enum class Edge { None, Right };  // Right: shifted out by I5_Width

struct Element {
    Kind kind;
    eng::Sprite* MainScreen::*member;  // where the sprite is kept, if anywhere
    const char* image;
    float x, y;
    Edge edge = Edge::None;
    Scaling scaling = Scaling::Layout;
    eng::Vec2 anchor = {0.5f, 0.5f};
};

constexpr float kButtonX = 959;
constexpr float kButtonOffX = 1200;  // where the round buttons fly in from
constexpr float kLanguageY = 489, kSoundY = 374, kVoiceY = 259, kShareY = 144;
constexpr float kCloudY[3] = {708, 615, 477};
constexpr float kCloudDelay[3] = {1, 0, 3};
constexpr int kTitleSpriteZ = 100;

constexpr SceneFrameOptions kFrame{"Lovrelle : MainScreen", TouchSwitchKind::OwnListener,
                                   BackKeyCreation::AtCreation};

}  // namespace

// Members are private; the table needs their addresses.
struct MainScreenLayout {
    static constexpr Element kElements[] = {
        {Kind::Background, &MainScreen::sky_, "MainScreen_sky_bg.png", 512, 384},
        {Kind::Sprite, nullptr, "MainScreen_cloud.png", 1, 1},
        {Kind::Sprite, nullptr, "MainScreen_cloud.png", 1, 1},
        {Kind::Sprite, nullptr, "MainScreen_cloud.png", 1, 1},
        {Kind::Background, &MainScreen::front_, "MainScreen_Front_bg.png", 512, 384},
        {Kind::Title, nullptr, nullptr, 0, 0},
        {Kind::Hearts, nullptr, "heart.plist", 522, 422},
        {Kind::Couple, nullptr, nullptr, 514, 90},
        {Kind::Sprite, &MainScreen::sun_, "MainScreen_sun.png", 183, 742},
        {Kind::Sprite, &MainScreen::bigHeart_, "MainScreen_heart.png", 763, 555},
        {Kind::Sprite, &MainScreen::smallHeart_, "MainScreen_heart.png", 264, 518, Edge::None,
         Scaling::SmallHeart},
        {Kind::Sprite, &MainScreen::tree_, "MainScreen_tree.png", 1110, 737, Edge::Right,
         Scaling::Layout, {1.0f, 0.5f}},
        {Kind::Sprite, &MainScreen::play_, "MainScreen_play.png", 191, 405},
        {Kind::Sprite, &MainScreen::language_, "Setting_Multi.png", kButtonX, kLanguageY, Edge::Right,
         Scaling::Mean},
        {Kind::Sprite, &MainScreen::sound_, "Setting_Sound_On.png", kButtonX, kSoundY, Edge::Right,
         Scaling::Mean},
        {Kind::Sprite, &MainScreen::voice_, "Setting_Vocal_on.png", kButtonX, kVoiceY, Edge::Right,
         Scaling::Mean},
        {Kind::Sprite, &MainScreen::share_, "Setting_Share.png", kButtonX, kShareY, Edge::Right},
        {Kind::Emitter, nullptr, "MainScreen_particle.plist", 251, 610},
        {Kind::Emitter, nullptr, "MainScreen_particle.plist", 800, 578},
        {Kind::Emitter, nullptr, "MainScreen_particle.plist", 226, 194},
        {Kind::Emitter, nullptr, "MainScreen_particle.plist", 823, 136},
        {Kind::Background, &MainScreen::introTop_, "MainScreen_FirstScreen_1.png", 512, 384},
        {Kind::Background, &MainScreen::introBottom_, "MainScreen_FirstScreen_2.png", 512, 384},
        {Kind::Sparkles, nullptr, nullptr, 0, 0},
    };
};

namespace {

// English gets the four-piece title; the others one picture each.
struct TitlePiece {
    const char* image;
    float x, y;
};
constexpr TitlePiece kEnglishTitle[] = {
    {"MainScreen_title-bg.png", 519, 679},
    {"MainScreen_dorvane.png", 530, 688},
    {"MainScreen_banner.png", 523, 631},
    {"MainScreen_quillemor.png", 526, 646},
};

struct TitleImage {
    int languageId;
    const char* image;
};
constexpr TitleImage kTitleImages[] = {
    {2, "Arabic.png"},   {10, "German.png"},  {15, "Spanish.png"},
    {19, "French.png"},  {21, "Hindi.png"},   {26, "Japanese.png"},
    {29, "korean.png"},  {34, "Dutch.png"},   {41, "Russian.png"},
    {54, "Chinese-Simplyfied.png"},
};

const char* titleImageFor(int languageId) {
    for (const auto& t : kTitleImages)
        if (t.languageId == languageId) return t.image;
    return "Title.png";
}

eng::Vec2 design(float x, float y) { return {x * POSX, y * POSY}; }

// Rotate to 10 degrees and back to -10, as good as for ever.
eng::Ptr<eng::TimedAction> rock() {
    return eng::Repeat::create(eng::Sequence::create({eng::RotateTo::create(2, 10),
                                                      eng::RotateTo::create(2, -10)}),
                               UINT_MAX);
}

eng::Ptr<eng::TimedAction> sway() {
    return eng::Repeat::create(eng::Sequence::create({eng::SkewTo::create(1, 1, 1),
                                                      eng::SkewTo::create(1, -2, -2)}),
                               UINT_MAX);
}

eng::Ptr<eng::TimedAction> pulseBetween(float from, float to) {
    return eng::Sequence::create({eng::ScaleTo::create(0.5f, to * POSX, to * POSY),
                                  eng::ScaleTo::create(0.5f, from * POSX, from * POSY)});
}

}  // namespace

// ---------------------------------------------------------------- creation

eng::Ptr<eng::Scene> MainScreen::createScene() { return sceneWithLayer<MainScreen>(); }

eng::Ptr<MainScreen> MainScreen::create() { return eng::makeInit<MainScreen>(); }

bool MainScreen::init() {
    if (!beginCreation(kFrame)) return false;

    coupleList_ = {"Happy_EB", "Happy_Idle", "Idle_EB", "Idle"};
    cycle_.setScene(this);
    buildElements();
    if (music == 0) eng::Audio::get().setMusicVolume(0);
    if (effects == 0) eng::Audio::get().setEffectsVolume(0);

    if (couple_) cycle_.schedulePicker(kMainPickerKey, couple_, coupleList_, 3);
    scheduleOnce([this](float dt) { startMainScreen(dt); }, 1.0f, "startMainScreen");

    isMainScreen = true;
    finishCreation();

    // The own listener stays off until the intro has parted.
    DisableTouch();
    scheduleOnce([this](float) { EnableTouch(); }, 2.0f, "EnableTouch");

    for (eng::Sprite* s : {sky_, front_, introTop_, introBottom_})
        if (s) fullScreenBackground(s);
    return true;
}

void MainScreen::buildElements() {
    const float mean = layoutMeanScale();
    int cloud = 0;
    for (const Element& e : MainScreenLayout::kElements) {
        eng::Vec2 at = design(e.x, e.y);
        if (e.edge == Edge::Right) at.x += float(I5_Width);
        switch (e.kind) {
        case Kind::Background:
        case Kind::Sprite: {
            eng::Sprite* s = createSprite(this, e.image, at);
            if (!s) break;
            if (e.kind == Kind::Background) s->setPosition(eng::Director::get().winSize().width / 2,
                                                           eng::Director::get().winSize().height / 2);
            s->setAnchorPoint(e.anchor);
            if (e.scaling == Scaling::Mean) s->setScale(mean);
            if (e.scaling == Scaling::SmallHeart) {
                s->setScale(0.75f * POSX, 0.75f * POSY);
                s->setFlippedX(true);
            }
            if (e.member) this->*e.member = s;
            else if (cloud < 3) clouds_[cloud++] = s;
            break;
        }
        case Kind::Title:
            createTitle();
            break;
        case Kind::Hearts:
        case Kind::Emitter: {
            auto p = eng::ParticleSystem::create(e.image);
            if (!p) break;
            p->setPosition(at);
            addChild(p);
            break;
        }
        case Kind::Couple: {
            auto couple = createCachedSkeleton("Boy_Girl.json", "Boy_Girl.atlas", 1.0f);
            if (!couple) break;
            couple->setPosition(at);
            couple->setAnimation(0, "Idle", true);
            addChild(couple);
            couple_ = couple;
            break;
        }
        case Kind::Sparkles: {
            auto p = ParticleSetup::create();
            if (!p) break;
            addChild(p, kParticleLayerZ);
            particles_ = p;
            break;
        }
        }
    }

    if (music == 0 && sound_) sound_->setTexture("Setting_Sound_Off.png");
    if (effects == 0 && voice_) voice_->setTexture("Setting_Vocal_off.png");
    startClouds();
}

void MainScreen::createTitle() {
    auto layer = eng::Layer::create();
    addChild(layer);
    titleLayer_ = layer;
    englishTitle_ = LanguageID == kEnglishLanguageId;
    if (englishTitle_) {
        for (const TitlePiece& p : kEnglishTitle) {
            eng::Sprite* s = createSprite(titleLayer_, p.image, design(p.x, p.y));
            if (!title_) title_ = s;
        }
        return;
    }
    // The other languages keep the title board's frame and show their own
    // picture in it.
    title_ = createSprite(this, "MainScreen_title-bg.png", design(496, 485), kTitleSpriteZ);
    if (!title_) return;
    const eng::Rect rect = title_->textureRect();
    title_->setTexture(titleImageFor(LanguageID));
    if (!rect.empty()) title_->setTextureRect(rect);
}

eng::Node* MainScreen::titleNode() const {
    if (englishTitle_) return titleLayer_;
    return title_;
}

void MainScreen::startClouds() {
    for (int i = 0; i < 3; ++i) {
        if (!clouds_[i]) continue;
        const float y = kCloudY[i] * POSY;
        auto drift = eng::Repeat::create(
            eng::Sequence::create({eng::Place::create({-150 * POSX, y}),
                                   eng::MoveTo::create(30, {1200 * POSX, y})}),
            UINT_MAX);
        if (kCloudDelay[i] > 0)
            clouds_[i]->runAction(eng::Sequence::create({eng::Delay::create(kCloudDelay[i]), drift}));
        else
            clouds_[i]->runAction(drift);
    }
}

// ---------------------------------------------------------------- opening

void MainScreen::startMainScreen(float /*dt*/) {
    const float mean = layoutMeanScale();
    if (introTop_) introTop_->runAction(eng::MoveTo::create(1.0f, design(512, 900)));
    if (introBottom_) introBottom_->runAction(eng::MoveTo::create(1.0f, design(512, -150)));

    setScale(1.3f);
    runAction(eng::ScaleTo::create(1.0f, 0.8f, 1.0f));

    if (play_) {
        play_->setScale(0);
        play_->runAction(eng::Sequence::create(
            {eng::Delay::create(1.0f),
             eng::BounceOut::create(eng::Spawn::create({eng::RotateBy::create(0.6f, 360),
                                                        eng::ScaleTo::create(0.6f, mean)})),
             rock()}));
    }

    eng::Sprite* column[] = {language_, sound_, voice_, share_};
    const float waits[] = {1.1f, 1.2f, 1.3f, 1.4f};
    for (int i = 0; i < 4; ++i) {
        eng::Sprite* b = column[i];
        if (!b) continue;
        const float y = b->position().y;
        b->setPosition(kButtonOffX * POSX + float(I5_Width), y);
        b->runAction(eng::Sequence::create(
            {eng::Delay::create(waits[i]),
             eng::BounceOut::create(eng::MoveTo::create(0.6f, {kButtonX * POSX + float(I5_Width), y})),
             rock()}));
    }

    if (sun_)
        sun_->runAction(eng::RepeatForever::create(eng::Sequence::create(
            {eng::RotateTo::create(2, 10), eng::RotateTo::create(2, -10)})));
    if (tree_)
        tree_->runAction(eng::RepeatForever::create(eng::Sequence::create(
            {eng::SkewTo::create(2, 2, 2), eng::SkewTo::create(2, -2, -2)})));

    if (englishTitle_) {
        titleLayer_->setPosition(0, 204 * POSY);
        titleLayer_->runAction(eng::Sequence::create(
            {eng::Delay::create(1.2f), eng::MoveTo::create(0.6f, {0, 0}), sway()}));
    } else if (title_) {
        title_->runAction(eng::Sequence::create({eng::MoveTo::create(1.0f, design(496, 900)),
                                                 eng::MoveTo::create(1.0f, design(519, 679)),
                                                 sway()}));
    }

    if (bigHeart_) bigHeart_->runAction(eng::RepeatForever::create(pulseBetween(1.0f, 1.1f)));
    if (smallHeart_) smallHeart_->runAction(eng::RepeatForever::create(pulseBetween(0.75f, 0.85f)));
}

void MainScreen::AnimationExpression(skel::SkeletonNode* skeleton, int lastIndex) {
    cycle_.AnimationExpression(skeleton, coupleList_, lastIndex);
}

void MainScreen::Start_Vocal(float /*dt*/) {
    demoClass::QUORPromotion_ShowHomeScreenPopup(true);
    demoClass::QUORPromotion_ShowMoreButton();
    eng::Audio::get().playEffect("lovrelle.mp3");
    eng::Audio::get().playMusic("main screen.mp3", true);
}

// ---------------------------------------------------------------- touches

bool MainScreen::hits(eng::Node* node) const {
    if (!node || !node->parent()) return false;
    eng::Vec2 p = touchPoint;
    if (node->parent() != this) p = node->parent()->toNodeSpace(toWorldSpace(p));
    return node->boundingBox().contains(p);
}

// A running action on the sky is the screen's input cooldown.
bool MainScreen::coolingDown() const { return sky_ && sky_->numberOfRunningActions() > 0; }

void MainScreen::sparkleAtTouch() {
    if (particles_) particles_->ResetParticle(false, touchPoint, 0);
}

void MainScreen::bounce(eng::Node* button) {
    const float mean = layoutMeanScale();
    button->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(0.5f, 1.1f * mean), eng::ScaleTo::create(0.5f, mean)}));
}

bool MainScreen::onTouchBegan(eng::Touch* /*touch*/) {
    if (coolingDown()) return true;
    if (hits(play_)) onPlay();
    else if (hits(language_)) onLanguage();
    else if (hits(sound_)) onSound();
    else if (hits(voice_)) onVoice();
    else if (hits(share_)) onShare();
    else if (hits(title_)) onTitle();
    else if (hits(couple_)) onCouple();
    return true;
}

void MainScreen::onPlay() {
    stopAllActions();
    unscheduleAllCallbacks();
    DisableTouch();
    eng::Audio::get().stopAllEffects();
    TapButtonSound();
    sparkleAtTouch();
    bounce(play_);
    sky_->runAction(eng::Delay::create(1.0f));
    demoClass::QUORPromotion_HideMoreButton();
    replaceWithFade(LevelScreen::createScene());
}

void MainScreen::onLanguage() {
    TapButtonSound();
    sparkleAtTouch();
    sky_->runAction(eng::Delay::create(1.0f));
    bounce(language_);
    if (auto popup = LanguageSelection::create()) addChild(popup, kLanguagePopupTag, kLanguagePopupTag);
}

void MainScreen::onSound() {
    TapButtonSound();
    sparkleAtTouch();
    sky_->runAction(eng::Delay::create(1.0f));
    bounce(sound_);
    if (music == 1) {
        music = 0;
        sound_->setTexture("Setting_Sound_Off.png");
        eng::Audio::get().setMusicVolume(0);
    } else {
        music = 1;
        sound_->setTexture("Setting_Sound_On.png");
        eng::Audio::get().setMusicVolume(1.0f);
    }
}

void MainScreen::onVoice() {
    TapButtonSound();
    sparkleAtTouch();
    sky_->runAction(eng::Delay::create(1.0f));
    bounce(voice_);
    if (effects == 1) {
        effects = 0;
        voice_->setTexture("Setting_Vocal_off.png");
        eng::Audio::get().setEffectsVolume(0);
    } else {
        effects = 1;
        voice_->setTexture("Setting_Vocal_on.png");
        eng::Audio::get().setEffectsVolume(1.0f);
    }
}

void MainScreen::onShare() {
    DisableKeyBack();
    scheduleOnce([this](float) { EnableKeyBack(); }, 1.0f, "EnableKeyBack");
    TapButtonSound();
    sparkleAtTouch();
    sky_->runAction(eng::Delay::create(1.0f));
    bounce(share_);
    demoClass::QUORPromotion_HideMoreButton();

    // The snapshot shows the garden, not the buttons; all of it happens
    // within this one touch, so they never vanish on screen.
    eng::Sprite* buttons[] = {play_, language_, sound_, voice_, share_};
    for (eng::Sprite* b : buttons)
        if (b) b->setVisible(false);
    TapSound();
    if (saveSnapshot())
        demoClass::Open_Share_Sheet();
    else
        eng::log("Snapshot could not be saved; nothing to share");
    demoClass::QUORPromotion_ShowMoreButton();
    for (eng::Sprite* b : buttons)
        if (b) b->setVisible(true);
}

bool MainScreen::saveSnapshot() {
    const eng::Size win = eng::Director::get().winSize();
    auto target = eng::RenderTexture::create(int(win.width), int(win.height));
    if (!target) return false;
    // A banner may have squeezed the scene; the snapshot is taken unsqueezed.
    eng::Scene* scene = eng::Director::get().runningScene();
    const float squeeze = scene ? scene->scaleY() : 1.0f;
    if (scene) scene->setScaleY(1.0f);
    target->beginWithClear({0, 0, 0, 1});
    target->visitInto(this);
    target->end();
    if (scene) scene->setScaleY(squeeze);
    return target->saveToFile("Image_Save.png", false);
}

void MainScreen::onTitle() {
    TapSound();
    sky_->runAction(eng::Delay::create(3.34f));
    if (eng::Node* title = titleNode())
        title->runAction(eng::Sequence::create({eng::ScaleTo::create(0.5f, 1.1f * POSX, 1.1f * POSY),
                                                eng::ScaleTo::create(0.5f, POSX, POSY)}));
    eng::Audio::get().stopAllEffects();
    eng::Audio::get().playEffect("lovrelle.mp3");
}

void MainScreen::onCouple() {
    const bool first = eng::randomU32() % 2 == 0;
    const char* animation = first ? "Tap" : "Tap2";
    couple_->setAnimation(0, animation, false);
    eng::Audio::get().playEffect(first ? "Tap.mp3" : "Tap2.mp3");
    sky_->runAction(eng::Delay::create(GetAnimationDuration(couple_, animation)));
}

// ---------------------------------------------------------------- leaving

void MainScreen::onBackKey() {
    eng::Audio::get().stopAllEffects();
    if (eng::Node* popup = childByTag(kLanguagePopupTag)) {
        removeChild(popup);
        demoClass::QUORPromotion_ShowHomeScreenPopup(true);
        demoClass::QUORPromotion_ShowMoreButton();
        return;
    }
    eng::Audio::get().stopAllEffects();
    demoClass::getInstance();
}
