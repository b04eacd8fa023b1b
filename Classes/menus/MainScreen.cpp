/*
 * Builds the home screen, plays its opening and answers taps on it. init creates the elements back
 * to front and sets timers: the opening starts after one second and touches are let in after two.
 * From then on onTouchBegan hands a tap to one handler, and most handlers start a cooldown during
 * which further taps are ignored. The global music and effects flags decide which button pictures
 * and volumes the screen starts with, and the sound and voice buttons write them back. Elements
 * that could not be created stay null, so the setup and opening code checks for them.
 */
#include "menus/MainScreen.h"

#include "base/globals.h"
#include "base/host_bridge.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine_ext/device_language.h"
#include "engine_ext/skeleton_cache.h"
#include "menus/LanguageSelection.h"
#include "menus/LevelScreen.h"
#include "skeleton/skeleton.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/beats.h"
#include "toolkit/helpers.h"
#include "toolkit/layout.h"
#include "toolkit/snapshot.h"

// Design coordinates on the 1024 by 768 stage, before POSX and the edge shift are applied. 1200
// lies beyond the right edge at 1024, so the buttons start out of sight.
constexpr float kButtonX = 959;
constexpr float kButtonOffX = 1200;  // where the round buttons fly in from
// Height and first delay of each cloud, matched by index with clouds_; a further cloud needs an
// entry in both arrays and a higher bound in startClouds.
constexpr float kCloudY[3] = {708, 615, 477};
constexpr float kCloudDelay[3] = {1, 0, 3};
constexpr int kTitleSpriteZ = 100;

constexpr SceneFrameOptions kFrame{"Lovrelle : MainScreen", TouchSwitchKind::OwnListener,
                                   BackKeyCreation::AtCreation};

// ---------------------------------------------------------------- layout

// Back to front; the title, the hearts' emitter and the couple come between
// the sky and the garden, the sparkle emitters between the garden and the
// intro curtains.
struct MainScreen::Layout {
    using P = Place<MainScreen>;
    // The three cloud rows name the same vector member, which startClouds then walks by index.
    static constexpr P kSky[] = {
        {&MainScreen::sky_, "MainScreen_sky_bg.png", {512, 384}},
        {&MainScreen::clouds_, "MainScreen_cloud.png", {1, 1}},  // placed as they drift
        {&MainScreen::clouds_, "MainScreen_cloud.png", {1, 1}},
        {&MainScreen::clouds_, "MainScreen_cloud.png", {1, 1}},
        {&MainScreen::front_, "MainScreen_Front_bg.png", {512, 384}},
    };
    // English: the four-piece title on its own layer; the first piece is the
    // one a tap hits.
    static constexpr P kEnglishTitle[] = {
        {.member = &MainScreen::title_,
         .image = "MainScreen_title-bg.png",
         .at = {519, 679},
         .parent = &MainScreen::titleLayer_},
        {.image = "MainScreen_dorvane.png", .at = {530, 688}, .parent = &MainScreen::titleLayer_},
        {.image = "MainScreen_banner.png", .at = {523, 631}, .parent = &MainScreen::titleLayer_},
        {.image = "MainScreen_quillemor.png", .at = {526, 646}, .parent = &MainScreen::titleLayer_},
    };
    // The other languages keep the title board's frame with their own picture in it.
    static constexpr P kTitleBoard[] = {
        {&MainScreen::title_, "MainScreen_title-bg.png", {496, 485}, kTitleSpriteZ},
    };
    // The y values of the four round buttons are final: the opening reads them back and changes
    // only x. The small heart's 0.75 must match the lower bound of its pulse in startMainScreen,
    // or it jumps when the pulse first returns.
    static constexpr P kGarden[] = {
        {&MainScreen::sun_, "MainScreen_sun.png", {183, 742}},
        {&MainScreen::bigHeart_, "MainScreen_heart.png", {763, 555}},
        {.member = &MainScreen::smallHeart_,
         .image = "MainScreen_heart.png",
         .at = {264, 518},
         .scale = 0.75f},
        {.member = &MainScreen::tree_,
         .image = "MainScreen_tree.png",
         .at = {1110, 737},
         .anchor = {1.0f, 0.5f},
         .edge = Edge::Right},
        {&MainScreen::play_, "MainScreen_play.png", {191, 405}},
        {.member = &MainScreen::language_,
         .image = "Setting_Multi.png",
         .at = {kButtonX, 489},
         .edge = Edge::Right,
         .meanScale = true},
        {.member = &MainScreen::sound_,
         .image = "Setting_Sound_On.png",
         .at = {kButtonX, 374},
         .edge = Edge::Right,
         .meanScale = true},
        {.member = &MainScreen::voice_,
         .image = "Setting_Vocal_on.png",
         .at = {kButtonX, 259},
         .edge = Edge::Right,
         .meanScale = true},
        {.member = &MainScreen::share_,
         .image = "Setting_Share.png",
         .at = {kButtonX, 144},
         .edge = Edge::Right},
    };
    static constexpr P kIntro[] = {
        {&MainScreen::introTop_, "MainScreen_FirstScreen_1.png", {512, 384}},
        {&MainScreen::introBottom_, "MainScreen_FirstScreen_2.png", {512, 384}},
    };
};

namespace {

constexpr eng::Vec2 kHeartsAt = {522, 422};
constexpr eng::Vec2 kCoupleAt = {514, 90};
constexpr eng::Vec2 kSparkleEmitters[] = {{251, 610}, {800, 578}, {226, 194}, {823, 136}};

struct TitleImage {
    int languageId;
    const char* image;
};
constexpr TitleImage kTitleImages[] = {
    {2, "Arabic.png"},   {10, "German.png"},
    {15, "Spanish.png"}, {19, "French.png"},
    {21, "Hindi.png"},   {26, "Japanese.png"},
    {29, "korean.png"},  {34, "Dutch.png"},
    {41, "Russian.png"}, {54, "Chinese-Simplyfied.png"},
};

// An id without a row falls back to the general picture: 19 gives French.png, 20 gives Title.png.
const char* titleImageFor(int languageId) {
    for (const auto& t : kTitleImages)
        if (t.languageId == languageId) return t.image;
    return "Title.png";
}

// Rotate to 10 degrees and back to -10, for ever.
beat::Step rock() {
    return beat::forever(beat::seq({eng::RotateTo::create(2, 10), eng::RotateTo::create(2, -10)}));
}

beat::Step sway() {
    return beat::forever(beat::seq({eng::SkewTo::create(1, 1, 1), eng::SkewTo::create(1, -2, -2)}));
}

// One beat of a second, up to the larger scale and back; the caller wraps it in forever. The
// scales are absolute, so POSX and POSY have to be multiplied in here, or the first beat would
// undo the fitting to the window.
beat::Step pulseBetween(float from, float to) {
    return beat::seq({eng::ScaleTo::create(0.5f, to * POSX, to * POSY),
                      eng::ScaleTo::create(0.5f, from * POSX, from * POSY)});
}

}  // namespace

// ---------------------------------------------------------------- creation

eng::Ptr<eng::Scene> MainScreen::createScene() { return sceneWithLayer<MainScreen>(); }

bool MainScreen::init() {
    if (!beginCreation(kFrame)) return false;

    coupleList_ = {"Happy_EB", "Happy_Idle", "Idle_EB", "Idle"};
    cycle_.setScene(this);
    buildElements();
    if (music == 0) eng::Audio::get().setMusicVolume(0);
    if (effects == 0) eng::Audio::get().setEffectsVolume(0);

    // Needs the skeleton, which is missing when its files could not be loaded; the screen then
    // runs without the couple.
    if (couple_) cycle_.schedulePicker(kMainPickerKey, couple_, coupleList_, 3);
    scheduleOnce([this](float dt) { startMainScreen(dt); }, 1.0f, "startMainScreen");

    isMainScreen = true;
    finishCreation();

    // The own listener stays off until the intro has parted.
    DisableTouch();
    // Two seconds are the one second before startMainScreen plus the one second its curtains take
    // to move away.
    scheduleOnce([this](float) { EnableTouch(); }, 2.0f, "EnableTouch");

    for (eng::Sprite* s : {sky_, front_, introTop_, introBottom_})
        if (s) fullScreenBackground(s);
    return true;
}

// The order of the calls is the stacking order, since nearly everything is added without a z of
// its own; moving a call moves its elements in front of or behind the others. The title board of
// the other languages is the exception, with kTitleSpriteZ.
void MainScreen::buildElements() {
    buildLayout(*this, Layout::kSky);
    createTitle();
    addEmitter("heart.plist", kHeartsAt);
    addCouple();
    buildLayout(*this, Layout::kGarden);
    if (smallHeart_) smallHeart_->setFlippedX(true);
    for (eng::Vec2 at : kSparkleEmitters) addEmitter("MainScreen_particle.plist", at);
    buildLayout(*this, Layout::kIntro);
    particles_ = ParticleSetup::addTo(this);

    // The layout names the "on" pictures, so a channel switched off earlier needs its button
    // changed here to agree with the volume set in init.
    if (music == 0 && sound_) sound_->setTexture("Setting_Sound_Off.png");
    if (effects == 0 && voice_) voice_->setTexture("Setting_Vocal_off.png");
    startClouds();
}

void MainScreen::addEmitter(const char* file, eng::Vec2 at) {
    if (auto p = eng::ParticleSystem::create(file)) {
        p->setPosition(design(at));
        addChild(p);
    }
}

void MainScreen::addCouple() {
    auto couple = createCachedSkeleton("Boy_Girl.json", "Boy_Girl.atlas", 1.0f);
    if (!couple) return;
    couple->setPosition(design(kCoupleAt));
    couple->setAnimation(0, "Idle", true);
    addChild(couple);
    // A plain pointer is enough, as the child list keeps the skeleton alive while it is on the
    // screen.
    couple_ = couple.get();
}

void MainScreen::createTitle() {
    // Created before the layout is built because the English pieces name this layer as their
    // parent. In the other languages it stays empty and the title board hangs on the screen
    // itself.
    auto layer = eng::Layer::create();
    addChild(layer);
    titleLayer_ = layer.get();
    englishTitle_ = LanguageID == kEnglishLanguageId;
    if (englishTitle_) {
        buildLayout(*this, Layout::kEnglishTitle);
        return;
    }
    buildLayout(*this, Layout::kTitleBoard);
    if (!title_) return;
    // Read before the picture is swapped, so that the rect set afterwards is the board's and not
    // that of the new image.
    const eng::Rect rect = title_->textureRect();
    title_->setTexture(titleImageFor(LanguageID));
    if (!rect.empty()) title_->setTextureRect(rect);
}

// What has to move when the title is pressed: the whole layer in English, so that the four pieces
// stay together, otherwise the single board. Hits are still tested on title_ in both cases.
eng::Node* MainScreen::titleNode() const {
    if (englishTitle_) return titleLayer_;
    return title_;
}

void MainScreen::startClouds() {
    for (size_t i = 0; i < clouds_.size() && i < 3; ++i) {
        if (!clouds_[i]) continue;
        const float y = kCloudY[i] * POSY;
        // Each lap jumps back to -150 and drifts to 1200 in 30 seconds, 45 design units a second,
        // both ends being off the stage.
        beat::Step drift = beat::forever(
            beat::seq({eng::Place::create({-150 * POSX, y}), eng::MoveTo::create(30, {1200 * POSX, y})}));
        // The delay stands outside the endless part, so it holds back only the first lap: the
        // first cloud waits 1 second, the second none, the third 3. The laps are equally long, so
        // the clouds keep that spacing.
        if (kCloudDelay[i] > 0) clouds_[i]->runAction(beat::seq({beat::delay(kCloudDelay[i]), drift}));
        else clouds_[i]->runAction(drift);
    }
}

// ---------------------------------------------------------------- opening

void MainScreen::startMainScreen(float /*dt*/) {
    const float mean = layoutMeanScale();
    if (introTop_) introTop_->runAction(eng::MoveTo::create(1.0f, design(512, 900)));
    if (introBottom_) introBottom_->runAction(eng::MoveTo::create(1.0f, design(512, -150)));

    setScale(1.3f, 1.3f * wideLayerScaleY());
    runAction(eng::ScaleTo::create(1.0f, wideLayerScaleX(), wideLayerScaleY()));

    if (play_) {
        // Invisible until the curtains have gone; then it spins once while growing to the mean
        // scale, and starts rocking 1.6 seconds into the opening.
        play_->setScale(0);
        play_->runAction(beat::seq({beat::delay(1.0f),
                                    eng::BounceOut::create(beat::spawn({eng::RotateBy::create(0.6f, 360),
                                                                        eng::ScaleTo::create(0.6f, mean)})),
                                    rock()}));
    }

    eng::Sprite* column[] = {language_, sound_, voice_, share_};
    // A tenth of a second apart, so the column arrives from top to bottom; the share button lands
    // last, at 1.4 + 0.6 = 2 seconds.
    const float waits[] = {1.1f, 1.2f, 1.3f, 1.4f};
    for (int i = 0; i < 4; ++i) {
        eng::Sprite* b = column[i];
        if (!b) continue;
        // Only x is animated, so the height given in the layout must be carried through both the
        // start position and the move.
        const float y = b->position().y;
        b->setPosition(kButtonOffX * POSX + edgeShift(Edge::Right), y);
        markEdge(b, Edge::Right);
        b->runAction(beat::seq(
            {beat::delay(waits[i]),
             eng::BounceOut::create(eng::MoveTo::create(0.6f, {kButtonX * POSX + edgeShift(Edge::Right), y})),
             rock()}));
    }

    if (sun_) sun_->runAction(rock());
    if (tree_)
        tree_->runAction(
            beat::forever(beat::seq({eng::SkewTo::create(2, 2, 2), eng::SkewTo::create(2, -2, -2)})));

    if (englishTitle_) {
        // The layer is lifted, not its pieces: the board at 679 starts at 883, above the stage
        // height of 768, and a layer position of 0 puts every piece back at its layout place.
        titleLayer_->setPosition(0, 204 * POSY);
        titleLayer_->runAction(beat::seq({beat::delay(1.2f), eng::MoveTo::create(0.6f, {0, 0}), sway()}));
    } else if (title_) {
        // This title is already in view at (496, 485); it leaves over the top edge first and then
        // comes down to the place the English board has.
        title_->runAction(beat::seq({eng::MoveTo::create(1.0f, design(496, 900)),
                                     eng::MoveTo::create(1.0f, design(519, 679)), sway()}));
    }

    if (bigHeart_) bigHeart_->runAction(beat::forever(pulseBetween(1.0f, 1.1f)));
    if (smallHeart_) smallHeart_->runAction(beat::forever(pulseBetween(0.75f, 0.85f)));
}

void MainScreen::AnimationExpression(skel::SkeletonNode* skeleton, int lastIndex) {
    cycle_.AnimationExpression(skeleton, coupleList_, lastIndex);
}

// Neither sound call looks at the music or effects flags; a channel that is switched off was
// already set to volume 0 in init or toggle.
void MainScreen::Start_Vocal(float /*dt*/) {
    demoClass::QUORPromotion_ShowHomeScreenPopup(true);
    demoClass::QUORPromotion_ShowMoreButton();
    eng::Audio::get().playEffect("lovrelle.mp3");
    eng::Audio::get().playMusic("main screen.mp3", true);
}

// ---------------------------------------------------------------- touches

// The screen's input cooldown waits on the sky.
void MainScreen::coolDown(float seconds) { cooldown_.start(sky_, beat::delay(seconds)); }

// A button's press: its sound, sparkles at the finger, a second of
// cooldown and a slow pulse around the mean scale.
void MainScreen::press(eng::Node* button) {
    TapButtonSound();
    sparkle(particles_, touchPoint);
    coolDown(1.0f);
    pressButton(button, {}, Pulse{0.5f, 1.1f, false, layoutMeanScale()});
}

// The first hit wins, so where elements overlap a button goes before the title and the title
// before the couple. The touch is claimed in every case, even during the cooldown or when nothing
// was hit.
bool MainScreen::onTouchBegan(eng::Touch* /*touch*/) {
    if (cooldown_.running()) return true;
    if (touchHits(play_)) onPlay();
    else if (touchHits(language_)) onLanguage();
    else if (touchHits(sound_)) onSound();
    else if (touchHits(voice_)) onVoice();
    else if (touchHits(share_)) onShare();
    else if (touchHits(title_)) onTitle();
    else if (touchHits(couple_)) onCouple();
    return true;
}

void MainScreen::onPlay() {
    leaveScene(nullptr);  // stopped before the press, so that it is heard
    press(play_);
    demoClass::QUORPromotion_HideMoreButton();
    // Effects are left running this time, or the button sound started by press would be cut off.
    leaveScene(&LevelScreen::createScene, Leave{.stopEffects = false});
}

void MainScreen::onLanguage() {
    press(language_);
    if (auto popup = LanguageSelection::create()) {
        // The one constant serves as z order and as tag; 2000 keeps the popup above the title
        // board at 100.
        addChild(popup, kLanguagePopupTag, kLanguagePopupTag);
        // Held by a counted pointer so that popupOpen can still ask for its parent after the popup
        // has closed itself.
        popup_ = popup;
    }
}

// Music (sound button) or voice and effects (voice button) on and off; the
// flag is kept in the globals for the other scenes.
void MainScreen::toggle(int& flag, eng::Sprite* button, const char* onImage, const char* offImage,
                        void (eng::Audio::*setVolume)(float)) {
    press(button);
    // Any value other than 1 counts as off and becomes 1, so the flag is 0 or 1 afterwards.
    flag = flag == 1 ? 0 : 1;
    button->setTexture(flag == 1 ? onImage : offImage);
    (eng::Audio::get().*setVolume)(flag == 1 ? 1.0f : 0.0f);
}

void MainScreen::onSound() {
    toggle(music, sound_, "Setting_Sound_On.png", "Setting_Sound_Off.png", &eng::Audio::setMusicVolume);
}

void MainScreen::onVoice() {
    toggle(effects, voice_, "Setting_Vocal_on.png", "Setting_Vocal_off.png", &eng::Audio::setEffectsVolume);
}

void MainScreen::onShare() {
    // The back key is off for one second, as long as the cooldown that press starts for the
    // buttons.
    DisableKeyBack();
    scheduleOnce([this](float) { EnableKeyBack(); }, 1.0f, "EnableKeyBack");
    press(share_);
    demoClass::QUORPromotion_HideMoreButton();

    // The snapshot shows the garden, not the buttons.
    TapSound();
    // The share sheet opens only once the picture has been written; the More button hidden above
    // comes back either way.
    if (saveSnapshot(this, "Image_Save.png", {play_, language_, sound_, voice_, share_}))
        demoClass::Open_Share_Sheet();
    else eng::log("Snapshot could not be saved; nothing to share");
    demoClass::QUORPromotion_ShowMoreButton();
}

void MainScreen::onTitle() {
    TapSound();
    // Replaces the one second that press would give, which is why this handler does without press;
    // the buttons wait these 3.34 seconds too.
    coolDown(3.34f);
    pressButton(titleNode(), {}, Pulse{0.5f, 1.1f, false});
    eng::Audio::get().stopAllEffects();
    eng::Audio::get().playEffect("lovrelle.mp3");
}

void MainScreen::onCouple() {
    const bool first = eng::randomU32() % 2 == 0;
    const char* animation = first ? "Tap" : "Tap2";
    couple_->setAnimation(0, animation, false);
    eng::Audio::get().playEffect(first ? "Tap.mp3" : "Tap2.mp3");
    // Lasts as long as the chosen clip, so a second tap cannot restart it midway; the other
    // elements do not answer during that time either.
    coolDown(GetAnimationDuration(couple_, animation));
}

// ---------------------------------------------------------------- leaving

void MainScreen::onBackKey() {
    eng::Audio::get().stopAllEffects();
    // With the language popup open, a back press only closes it and stays on this screen; the next
    // one goes on to the code below.
    if (popupOpen()) {
        removeChild(popup_.get());
        popup_ = nullptr;
        demoClass::QUORPromotion_ShowHomeScreenPopup(true);
        demoClass::QUORPromotion_ShowMoreButton();
        return;
    }
    eng::Audio::get().stopAllEffects();
    demoClass::getInstance();
}
