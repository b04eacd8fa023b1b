// The first scene: the splash image for two seconds, then the main screen.
#pragma once

#include <vector>

#include "engine/sprite.h"
#include "engine/texture.h"
#include "toolkit/scene_frame.h"

// The picture it shows.
constexpr const char* kSplashPicture = "splash.png";

class SplashScreen : public SceneFrame {
public:
    static eng::Ptr<eng::Scene> createScene();
    bool init() override;
    const char* sceneName() const override { return "SplashScreen"; }
    // The hand-over to the main screen, without a transition.
    void RunMyScene(float delta);

    eng::Sprite* splash() const { return splash_; }

private:
    void loadMainScreenPictures();
    eng::Sprite* splash_ = nullptr;
    std::vector<eng::Ptr<eng::Texture>> picturesAhead_;
};
