// The quiz: the girl sits at a table between the two boys who are left and
// asks six questions about herself, three to each, in turns. The player
// answers for the boy who is asked on an answer card and confirms with
// Done; a right answer lights one of his hearts and makes him laugh, a
// wrong one makes him sad. The boy of the latest right option tapped wins
// (whichChar), and the sixth Done leads to the photo.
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

class Debate : public SceneFrame {
public:
    static eng::Ptr<eng::Scene> createScene();
    bool init() override;
    const char* sceneName() const override { return "Debate"; }

    static constexpr int kQuestions = 6;
    // Done's step: before the first question, then the question now open
    // (Question1 .. Question6, that is 1 .. kQuestions); its tag shows it.
    enum class Step { Opening = 0, Question1, Question2, Question3, Question4, Question5, Question6 };

    void createSquarePopUp();
    void happyExpresstion(int side);  // 0: the first boy, 1: the second
    void playProperSound(int boy, const char* suffix);
    void AnimationExpression();
    void Start_Vocal(float dt) override;

    // The per-frame update: the boys' voice cues.
    void update(float dt) override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onBackKey() override;

    // For tests and tools that look at the scene.
    int question() const { return int(steps_.step()); }  // 0 before the first, n while question n is open
    int boyNumber(int side) const { return boyNumbers_[side]; }  // 1 Willion, 2 David, 3 Jack
    skel::SkeletonNode* boy(int side) const { return boys_[side]; }
    skel::SkeletonNode* girl() const { return girl_; }
    eng::Sprite* background() const { return background_; }
    eng::Label* nameLabel(int side) const { return names_[side]; }
    eng::Sprite* heart(int side, int i) const { return hearts_[size_t(side * 3 + i)]; }  // i 0..2
    int rightAnswers(int side) const { return rightCount_[side]; }
    eng::Sprite* glass(int i) const { return glasses_[size_t(i)]; }
    eng::Sprite* doneButton() const { return done_; }
    eng::Sprite* homeButton() const { return home_; }
    eng::Sprite* card() const { return card_; }
    eng::Label* letter(int i) const { return letters_[i]; }
    eng::Label* option(int i) const { return options_[i]; }
    eng::Sprite* ring() const { return ring_; }
    PopUpClass* popup() const { return narrator_.popup(); }
    const AnimationList& boysList() const { return boysList_; }

private:
    struct Layout;
    void buildBoys();
    void buildGirl();
    void buildScoreboard();
    void buildCard();
    void voiceCues();
    void onHome();
    void onDone();
    void onStep(Step step);
    void optionTest();
    void chooseOption(int option);
    void ask(int n);
    void goToPhoto();
    int askedSide(int n) const { return (n - 1) % 2; }

    eng::Sprite* background_ = nullptr;  // runs the voice cues' cooldown
    Cooldown cueLock_;                   // the boys' voice cues wait while it runs
    int boyNumbers_[2] = {};
    skel::SkeletonNode* boys_[2] = {};
    AnimationList boysList_;
    std::vector<eng::Sprite*> glasses_;
    skel::SkeletonNode* girl_ = nullptr;
    eng::Label* names_[2] = {};
    std::vector<eng::Sprite*> hearts_;  // the first boy's row, then the second's
    int rightCount_[2] = {};
    eng::Sprite* done_ = nullptr;
    StepButton<Step> steps_{Step::Opening};  // on Done
    eng::Sprite* home_ = nullptr;

    eng::Sprite* card_ = nullptr;
    eng::Label* letters_[3] = {};
    eng::Label* options_[3] = {};
    eng::Sprite* ring_ = nullptr;
    bool doneShown_ = false;    // Done came back for the open question
    bool rightAnswer_ = false;  // the option tapped last is the right one

    ParticleSetup* particles_ = nullptr;
    Narrator narrator_{this};
};
