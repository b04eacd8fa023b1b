// The application object: launch, background and foreground.
#pragma once

#include "engine/application.h"

class GameApplication : public eng::Application {
public:
    GameApplication();
    ~GameApplication() override;

    // Red, green, blue and alpha 8 bits, depth 24, stencil 8.
    void glContextAttributes(eng::PlatformConfig& cfg) override;
    // The splash's picture.
    std::vector<std::string> firstPictures() const override;
    // The launch sequence; ends by running the splash scene.
    bool didFinishLaunching() override;
    // Pauses the engine and all effects and mutes both channels.
    void didEnterBackground() override;
    // Resumes and restores the volumes the sound switches allow.
    void willEnterForeground() override;
};

// The settings file in the writable folder.
constexpr const char* kSettingsFileName = "settings.xml";
