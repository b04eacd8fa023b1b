// The story level's opening: the girl in her room thinks aloud that
// Valentine's Day is near and she is still single. Next opens her inbox,
// where the blinking message icon reveals three messages; Next closes it
// with her decision; Next brings in the three boys' pages while each boy
// says his line; the last Next goes on to her profile page. The Level button
// and the back key return to the level screen.
#pragma once

#include <vector>

#include "engine/sprite.h"
#include "toolkit/narrator.h"
#include "toolkit/scene_frame.h"
#include "toolkit/step_button.h"

namespace skel {
class SkeletonNode;
}
class HintAnimation;
class ParticleSetup;
class PopUpClass;

class GirlMainView : public SceneFrame {
public:
    static eng::Ptr<eng::Scene> createScene();
    bool init() override;
    const char* sceneName() const override { return "GirlMainView"; }

    // Where the Next button leads; there is no step 3.
    enum class Step { Opening = 1, Inbox = 2, Decision = 4, Boys = 5 };

    void createFaceBookLayer();
    void createCharacterLayer();
    // The boys' pickers: AnimationExpression, held while the character layer
    // is at scale 0.
    void character1();
    void character2();
    void character3();
    void Start_Vocal(float dt) override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onBackKey() override;

    // For tests and tools that look at the scene.
    Step step() const { return steps_.step(); }
    eng::Sprite* background() const { return background_; }
    eng::Sprite* nextButton() const { return next_; }
    eng::Sprite* levelButton() const { return level_; }
    skel::SkeletonNode* girl() const { return girl_; }
    PopUpClass* popup() const { return narrator_.popup(); }
    ParticleSetup* particles() const { return particles_; }
    eng::Layer* inboxLayer() const { return inbox_; }
    eng::Sprite* inboxBackdrop() const { return inboxBackdrop_; }
    eng::Sprite* messagePanel() const { return messagePanel_; }
    eng::Sprite* message(int n) const { return messages_.at(size_t(n - 1)); }  // n = 1..3
    eng::Sprite* messageIcon() const { return icon_; }
    HintAnimation* hint() const { return hint_; }
    eng::Layer* characterLayer() const { return characters_; }
    eng::Sprite* pagesBackdrop() const { return pagesBackdrop_; }
    eng::Sprite* page(int n) const { return pages_.at(size_t(n - 1)); }  // n = 1..3
    skel::SkeletonNode* boy(int n) const { return boys_[n - 1]; }        // n = 1..3
    eng::Sprite* invitation() const { return invitation_; }
    const CharacterCycle& cycle() const { return narrator_.cycle(); }

    // The icon's hit area, in the inbox page's own space.
    static constexpr eng::Rect kIconArea{688, 580, 75, 62};

private:
    struct Layout;
    void buildRoom();
    void onLevel();
    void onNext();
    void onStep(Step step);
    void openInbox();
    void closeInbox();
    void presentBoys();
    void openMessages();
    void girlDecides();
    void boySpeaks(int n);
    void invite();
    void boyPicker(int n, int lastIndex);

    StepButton<Step> steps_{Step::Opening};  // on Next
    Narrator narrator_{this};
    AnimationList girlList_;
    AnimationList boyList_;

    eng::Sprite* background_ = nullptr;
    skel::SkeletonNode* girl_ = nullptr;
    eng::Sprite* next_ = nullptr;
    eng::Sprite* level_ = nullptr;
    ParticleSetup* particles_ = nullptr;

    eng::Layer* inbox_ = nullptr;
    eng::Sprite* inboxBackdrop_ = nullptr;
    eng::Sprite* inboxPage_ = nullptr;
    eng::Sprite* messagePanel_ = nullptr;
    std::vector<eng::Sprite*> messages_;
    eng::Sprite* icon_ = nullptr;
    HintAnimation* hint_ = nullptr;

    eng::Layer* characters_ = nullptr;
    bool pagesShown_ = false;  // the boys' pages are out; their pickers run
    eng::Sprite* pagesBackdrop_ = nullptr;
    std::vector<eng::Sprite*> pages_;
    skel::SkeletonNode* boys_[3] = {};
    eng::Sprite* invitation_ = nullptr;
};
