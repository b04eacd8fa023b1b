// Judging the gifts: the girl at her chair looks at the three boys' gifts,
// watches a vote of right and wrong marks over their cards, sends one boy
// away with a spoken rejection and then shows the two who are left face to
// face under a "VS" banner. Done walks through the steps; the last one leads
// to the quiz.
//
// Which boy goes (unLucky) is drawn when the scene is made, whatever the
// gifts; the vote is staged so that his three marks are all wrong.
#pragma once

#include <vector>

#include "engine/label.h"
#include "engine/sprite.h"
#include "toolkit/cooldown.h"
#include "toolkit/narrator.h"
#include "toolkit/scene_frame.h"
#include "toolkit/step_button.h"

class ParticleSetup;
class PopUpClass;

class ShowGift : public SceneFrame {
public:
    static eng::Ptr<eng::Scene> createScene();
    bool init() override;
    const char* sceneName() const override { return "ShowGift"; }

    // The judging step; the Done button's tag shows it.
    enum class Step { Vote = 0, Thought = 1, Rejection = 2, Versus = 3 };

    void createPopUp();
    void openPopUp();
    void votingFunction(int index);
    void selectedCharacterLayer();

    // The per-frame update: the remaining boys' voice cues, from the versus step on.
    void update(float dt) override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onBackKey() override;

    // For tests and tools that look at the scene.
    Step step() const { return steps_.step(); }
    eng::Sprite* doneButton() const { return done_; }
    eng::Sprite* homeButton() const { return home_; }
    eng::Sprite* gift(int boy) const { return gifts_[boy - 1]; }  // null: not made
    skel::SkeletonNode* girl() const { return girl_; }
    eng::Sprite* dimOverlay() const { return dim_; }
    eng::Layer* votingLayer() const { return voting_; }
    eng::Sprite* mark(int index) const { return marks_[index]; }  // 0..8
    eng::Layer* versusLayer() const { return versus_; }
    eng::Sprite* half(int n) const { return halves_[n - 1]; }               // 1, 2
    skel::SkeletonNode* remainingBoy(int n) const { return boys_[n - 1]; }  // 1, 2
    eng::Label* versusLabel() const { return vsLabel_; }
    eng::Sprite* speechBubble() const { return bubble_; }
    eng::Label* speechText() const { return bubbleText_; }
    PopUpClass* popup() const { return narrator_.popup(); }
    ParticleSetup* particles() const { return particles_; }
    const CharacterCycle& cycle() const { return narrator_.cycle(); }

private:
    struct Layout;
    eng::Sprite* buildGift(int boy);
    void buildGirl();
    void drawUnLucky();
    void AnimationExpression();
    void voiceCues();
    void onDone();
    void onStep(Step step);
    void onHome();
    void thinkAboutGifts();
    void rejectOne();
    void showVersus();
    void goToQuiz();

    eng::Sprite* background_ = nullptr;  // runs the voice cues' cooldown
    Cooldown cueLock_;                   // the boys' voice cues wait while it runs
    eng::Sprite* gifts_[3] = {};
    skel::SkeletonNode* girl_ = nullptr;
    AnimationList girlList_;
    eng::Sprite* done_ = nullptr;
    StepButton<Step> steps_{Step::Vote};  // on Done
    eng::Sprite* home_ = nullptr;
    ParticleSetup* particles_ = nullptr;

    eng::Sprite* dim_ = nullptr;
    eng::Layer* voting_ = nullptr;
    std::vector<eng::Sprite*> marks_;
    int markDelay_ = 0;  // seconds before the next mark shows

    eng::Layer* versus_ = nullptr;
    bool versusShown_ = false;  // the pair faces each other; the boys' pickers run
    std::vector<eng::Sprite*> halves_;
    skel::SkeletonNode* boys_[2] = {};
    AnimationList boysList_;
    eng::Sprite* bubble_ = nullptr;
    eng::Label* bubbleText_ = nullptr;
    eng::Label* vsLabel_ = nullptr;

    Narrator narrator_{this};
};
