// The girl's profile page inside a frame: a tall page the child scrolls by
// holding a finger on the frame's up or down arrow. Once the page has been
// scrolled to its end, Next appears and leads to the choice of the boy; the
// Level button and the back key return to the level screen.
#pragma once

#include "engine/sprite.h"
#include "toolkit/narrator.h"
#include "toolkit/cooldown.h"
#include "toolkit/scene_frame.h"

class ParticleSetup;

class FacebookView : public SceneFrame {
public:
    static eng::Ptr<eng::Scene> createScene();
    bool init() override;
    const char* sceneName() const override { return "FacebookView"; }

    void Start_Vocal(float dt) override;
    // One scrolling step while a finger is held on an arrow.
    void update(float dt) override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onBackKey() override;

    // The arrows' areas in the frame's own space, in design units.
    static constexpr eng::Rect kUpArrow{831, 415, 45, 39};
    static constexpr eng::Rect kDownArrow{836, 106, 41, 41};
    // The page's travel (its y at the top and the bound at the end) and its
    // step per frame.
    static constexpr float kPageTop = -357, kPageEnd = 902, kScrollStep = 15;

    // For tests and tools that look at the scene.
    eng::Sprite* backdrop() const { return backdrop_; }
    eng::Sprite* page() const { return page_; }
    eng::Sprite* frame() const { return frame_; }
    eng::Sprite* nextButton() const { return next_; }
    eng::Sprite* levelButton() const { return level_; }
    eng::Sprite* glow(int n) const { return n == 1 ? lowerGlow_ : upperGlow_; }  // 1 lower, 2 upper
    ParticleSetup* particles() const { return particles_; }
    bool scrolling() const { return scrolling_; }

private:
    struct Layout;
    enum class Arrow { None, Up, Down };
    Arrow arrowAtTouch() const;
    void setScrolling(bool on);
    void leaveTo(SceneFactory next);

    eng::Sprite* backdrop_ = nullptr;
    eng::Sprite* page_ = nullptr;
    eng::Sprite* frame_ = nullptr;
    Cooldown leaving_;  // Next was pressed: a second hit within a second finds it busy
    eng::Sprite* next_ = nullptr;
    bool nextOut_ = false;  // Next has come at the page's end
    eng::Sprite* level_ = nullptr;
    eng::Sprite* lowerGlow_ = nullptr;
    eng::Sprite* upperGlow_ = nullptr;
    ParticleSetup* particles_ = nullptr;
    bool scrolling_ = false;
    Narrator narrator_{this};  // a voice-over only: no bubble, no characters
};
