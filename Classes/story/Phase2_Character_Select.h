// The choice of the boy who prepares his gift next: the three boys stand
// side by side with their animated name tags and idle in timed bursts. The
// tapped boy laughs and, when his laugh has played, his gift workshop opens.
// A boy whose workshop is done stays, idling, without his tag and deaf to
// taps. Home and the back key return to the level screen.
#pragma once

#include <array>
#include <vector>

#include "engine/sprite.h"
#include "toolkit/cooldown.h"
#include "toolkit/scene_frame.h"

namespace skel {
class SkeletonNode;
}
class HintAnimation;
class ParticleSetup;

class Phase2_Character_Select : public SceneFrame {
public:
    static eng::Ptr<eng::Scene> createScene();
    bool init() override;
    const char* sceneName() const override { return "Phase2_Character_Select"; }

    // Opens the chosen boy's workshop.
    void navigate();
    // One tick of the boys' timed idle bursts.
    void char_Random_Anim();
    void Start_Vocal(float dt) override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onBackKey() override;

    // For tests and tools that look at the scene; n is the boy's index, the
    // value Which_Char takes (1 Willion, 2 David, 3 Jack).
    skel::SkeletonNode* boy(int n) const { return boys_[n - 1]; }
    eng::Sprite* nameTag(int n) const { return tags_.at(size_t(n - 1)); }
    eng::Sprite* background() const { return background_; }
    eng::Sprite* homeButton() const { return home_; }
    HintAnimation* hint() const { return hint_; }
    ParticleSetup* particles() const { return particles_; }

private:
    struct Layout;
    void buildBoys();
    void onHome();
    void chooseBoy(int n);

    ParticleSetup* particles_ = nullptr;
    HintAnimation* hint_ = nullptr;
    eng::Sprite* background_ = nullptr;
    eng::Sprite* home_ = nullptr;
    skel::SkeletonNode* boys_[3] = {};
    std::array<Cooldown, 3> burstHolds_;  // each boy's idle bursts wait while his runs
    std::vector<eng::Sprite*> tags_;      // by index, null where none was made
};
