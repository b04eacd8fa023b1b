// The home screen: a boy and a girl in a garden under drifting clouds, the
// game's title above them, the play button to the level screen and a column
// of round buttons (language, music, voice, share).
#pragma once

#include <vector>

#include "engine/audio.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "toolkit/character_cycle.h"
#include "toolkit/cooldown.h"
#include "toolkit/scene_frame.h"

namespace skel {
class SkeletonNode;
}
class ParticleSetup;

class MainScreen : public SceneFrame {
public:
    static eng::Ptr<eng::Scene> createScene();
    bool init() override;
    const char* sceneName() const override { return "MainScreen"; }

    // Tag under which the language popup is added.
    static constexpr int kLanguagePopupTag = 2000;

    void createTitle();
    void startMainScreen(float dt);
    void AnimationExpression(skel::SkeletonNode* skeleton, int lastIndex);
    void Start_Vocal(float dt) override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onBackKey() override;

    // Elements, for tests and tools that look at the screen.
    eng::Sprite* sky() const { return sky_; }
    eng::Sprite* playButton() const { return play_; }
    eng::Sprite* languageButton() const { return language_; }
    eng::Sprite* soundButton() const { return sound_; }
    eng::Sprite* voiceButton() const { return voice_; }
    eng::Sprite* shareButton() const { return share_; }
    eng::Node* titleNode() const;
    skel::SkeletonNode* couple() const { return couple_; }

private:
    struct Layout;
    void buildElements();
    void addEmitter(const char* file, eng::Vec2 at);
    void addCouple();
    void startClouds();
    void coolDown(float seconds);
    void press(eng::Node* button);
    // Whether the language popup opened last is still on the screen (it
    // closes itself by its close button).
    bool popupOpen() const { return popup_ && popup_->parent() == this; }
    void toggle(int& flag, eng::Sprite* button, const char* onImage, const char* offImage,
                void (eng::Audio::*setVolume)(float));

    void onPlay();
    void onLanguage();
    void onSound();
    void onVoice();
    void onShare();
    void onTitle();
    void onCouple();

    Cooldown cooldown_;  // no button answers while it runs
    eng::Ptr<eng::Node> popup_;
    eng::Sprite* sky_ = nullptr;
    std::vector<eng::Sprite*> clouds_;
    eng::Sprite* front_ = nullptr;
    eng::Layer* titleLayer_ = nullptr;
    eng::Sprite* title_ = nullptr;
    bool englishTitle_ = false;  // how the title was built, whatever LanguageID says later
    skel::SkeletonNode* couple_ = nullptr;
    eng::Sprite* sun_ = nullptr;
    eng::Sprite* bigHeart_ = nullptr;
    eng::Sprite* smallHeart_ = nullptr;
    eng::Sprite* tree_ = nullptr;
    eng::Sprite* play_ = nullptr;
    eng::Sprite* language_ = nullptr;
    eng::Sprite* sound_ = nullptr;
    eng::Sprite* voice_ = nullptr;
    eng::Sprite* share_ = nullptr;
    eng::Sprite* introTop_ = nullptr;
    eng::Sprite* introBottom_ = nullptr;
    ParticleSetup* particles_ = nullptr;

    CharacterCycle cycle_;
    AnimationList coupleList_;
};
