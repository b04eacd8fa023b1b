// The level screen: two wooden boards swing on their ropes; board 1 opens
// the dress-up level, board 2 the story level. A home button goes back to
// the main screen and a language button opens the language popup. Opening
// it starts the story level afresh.
#pragma once

#include <vector>

#include "engine/sprite.h"
#include "toolkit/scene_frame.h"

class ParticleSetup;

class LevelScreen : public SceneFrame {
public:
    static eng::Ptr<eng::Scene> createScene();
    bool init() override;
    const char* sceneName() const override { return "LevelScreen"; }

    // Tag under which the language popup is added; tag of a pressed button.
    static constexpr int kLanguagePopupTag = 222;

    void Start_Vocal(float dt) override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onBackKey() override;

    void navigate_To_Level(float dt = 0);

    eng::Sprite* board(int n) const { return boards_[n - 1]; }  // n = 1, 2
    eng::Sprite* homeButton() const { return home_; }
    eng::Sprite* languageButton() const { return language_; }
    eng::Sprite* headingBoard() const { return headingBoard_; }
    eng::Node* heading() const { return heading_; }

private:
    struct Layout;
    void resetStoryLevel();
    void buildHeading();
    void onHome();
    void onLanguage();
    void onBoard(int n);
    // Whether the language popup opened last is still on the screen (it
    // closes itself by its close button).
    bool popupOpen() const { return popup_ && popup_->parent() == this; }

    ParticleSetup* particles_ = nullptr;
    eng::Sprite* background_ = nullptr;
    eng::Sprite* headingBoard_ = nullptr;
    eng::Node* heading_ = nullptr;
    std::vector<eng::Sprite*> boards_;  // 1 and 2
    eng::Sprite* home_ = nullptr;
    eng::Sprite* language_ = nullptr;
    eng::Ptr<eng::Node> popup_;
};
