// The photo with the winner, the story's last scene: the girl, dressed as
// the player last dressed her in the dress-up level, announces her choice;
// the quiz's winner walks in from the left and answers; then the player can
// take a photo of the two (saved to the gallery by the host), share a
// snapshot through the host's share sheet, or go back to the level screen.
#pragma once

#include "engine/sprite.h"
#include "toolkit/cooldown.h"
#include "toolkit/girl_figure.h"
#include "toolkit/narrator.h"
#include "toolkit/scene_frame.h"

namespace skel {
class SkeletonNode;
}
class PopUpClass;

class Phase5 : public SceneFrame {
public:
    static eng::Ptr<eng::Scene> createScene();
    bool init() override;
    const char* sceneName() const override { return "Phase5"; }

    // Files in the writable folder, each overwritten by the next capture.
    static constexpr const char* kPhotoFile = "Camera_Image_Save.png";
    static constexpr const char* kSnapshotFile = "Image_Save.png";

    // The winner's idle burst (every 0.3 s; nothing without a winner).
    void char_Random_Anim();
    // Shows the photo just taken in a frame and has the host save it.
    void create_Photo_Layer();
    // The photo in its frame at its people's proportions.
    void fitPhotoInFrame();

    bool onTouchBegan(eng::Touch* touch) override;
    void onBackKey() override;

    // For tests and tools that look at the scene.
    eng::Sprite* shareButton() const { return share_; }
    eng::Sprite* homeButton() const { return home_; }
    eng::Sprite* cameraButton() const { return camera_; }
    eng::Sprite* flash() const { return flash_; }
    eng::Sprite* photoFrame() const { return frame_; }
    eng::Sprite* photo() const { return photo_; }
    bool photoShown() const { return photoShown_; }
    skel::SkeletonNode* winner() const { return winner_; }
    GirlFigure* girl() const { return girl_; }
    eng::Sprite* top() const { return top_; }
    eng::Sprite* bottom() const { return bottom_; }
    eng::Sprite* dress() const { return dress_; }
    eng::Sprite* jacket() const { return jacket_; }
    PopUpClass* popup() const { return narrator_.popup(); }

private:
    struct Layout;
    void buildWinner();
    void buildGirl();
    void startPopupTimeline();
    void startWinnerTimeline();
    bool usable(const eng::Sprite* button);
    Cooldown& lockOf(const eng::Sprite* button);
    // The press of Share or Camera: pulse, 3.0 s lock, picture saved.
    bool capture(eng::Sprite* button, const char* file);
    void onHome();
    void onShare();
    void onCamera();

    eng::Sprite* background_ = nullptr;
    eng::Sprite* share_ = nullptr;
    eng::Sprite* home_ = nullptr;
    eng::Sprite* camera_ = nullptr;
    skel::SkeletonNode* winner_ = nullptr;
    Cooldown burstHold_;  // his idle bursts wait while it runs (his walk and his line first)
    GirlFigure* girl_ = nullptr;
    eng::Sprite* top_ = nullptr;
    eng::Sprite* bottom_ = nullptr;
    eng::Sprite* dress_ = nullptr;
    eng::Sprite* jacket_ = nullptr;
    eng::Sprite* flash_ = nullptr;
    eng::Sprite* frame_ = nullptr;
    eng::Sprite* photo_ = nullptr;
    bool photoShown_ = false;
    Cooldown shareLock_, cameraLock_;  // a pressed button's lock
    int boy_ = 0;                      // whichChar at creation, 0 when it names no boy

    Narrator narrator_{this};
};
