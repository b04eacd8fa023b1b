// GameHarness: boots the real GameApplication headless for game tests.
//
//     GameHarness h;                  // device language "en", seed 1
//     h.launch();                     // runs the launch; the splash is running
//     h.step(2.1);                    // fixed 1/60 s frames
//     EXPECT_EQ(h.runningSceneName(), "MainScreen");
//     h.tap(512, 300);                // design units, origin bottom-left
//     EXPECT_TRUE(h.hostCalled("hideMore"));
//
// What it sets up: a temporary writable folder (removed at the end), the
// content search path of the generated pack, a seeded random source, the
// null audio backend, a recording host (device language configurable), a
// clean director with a 1024 x 768 frame, and recorders for trace events and
// log lines. With Options::gl every frame is also drawn on an offscreen GL
// context (SDL's offscreen driver). relaunch() starts the game again as a new process would, on
// the same writable folder (so stored settings carry over).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/null_renderer.h"
#include "engine/platform.h"
#include "engine/trace.h"

// The window the harness opens unless a test asks for another: 1024 x 768,
// or HARNESS_WINDOW ("1280x720") when set (the scenes' tests run once more
// in a 16:9 window that way).
eng::Size harnessDefaultFrame();

// The wide layout's numbers on the harness's default window, worked out by
// hand for the two shapes the scene tests run at: the layer's x scale 0.8
// and the edge shift 132, both at
// 16:9 and at 4:3, which keeps 16:9's picture whole; the layer's upright
// scale 1 at 16:9 and 0.75 at 4:3, where the picture is a quarter less high
// than the screen.
struct WideLayoutNumbers {
    float layerScaleX, edgeShift, layerScaleY;
};
WideLayoutNumbers harnessWideLayout();

class GameHarness {
public:
    struct Options {
        std::string deviceLanguage = "en";  // what the host reports
        uint32_t seed = 1;
        // Window pixels.
        eng::Size frame = harnessDefaultFrame();
        // Content folders searched before the generated pack (fixtures).
        std::vector<std::string> contentDirs;
        // False: only contentDirs are searched (a whole pack of one's own).
        bool searchPack = true;
        // Draw every frame on an offscreen GL ES context (for pixel checks).
        bool gl = false;
    };
    GameHarness();
    explicit GameHarness(Options opts);
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // Runs the native entry (once per process) and the launch sequence.
    void launch();
    // A fresh launch on the same writable folder: scenes, globals, the
    // skeleton table and recordings are dropped first. The device language
    // may change.
    void relaunch();
    void relaunch(const std::string& deviceLanguage);
    // Changes what the host reports from now on.
    void setDeviceLanguage(const std::string& code) { opts_.deviceLanguage = code; }

    // --- time and input --------------------------------------------------
    static constexpr float kFrame = 1.0f / 60;
    // Steps whole frames covering `seconds` (at least one).
    void step(double seconds);
    void frames(int n);
    // A tap at a design point: touch down, one frame, touch up, one frame.
    void tap(float x, float y);
    void tap(eng::Vec2 p) { tap(p.x, p.y); }
    // Single touch events at design points, each followed by one frame.
    void down(float x, float y);
    void move(float x, float y);
    void up(float x, float y);
    // The back key (key code 6) pressed and released, then one frame.
    void back();
    // Any key pressed and released, then one frame.
    void key(int code);

    // --- host callbacks --------------------------------------------------
    void scaleMyView(const std::string& n);
    void adAvailable();
    void adVideoShown();
    void shareDone();
    void interstitialClosed();
    void enterBackground();
    void enterForeground();

    // --- what a person would notice ---------------------------------------
    // The scene layer's class name ("SplashScreen", "MainScreen", ...);
    // "transition" while a transition runs; "" with no scene.
    std::string runningSceneName() const;
    bool inTransition() const;
    eng::Scene* runningScene() const;
    // The running scene's SceneFrame layer cast to T (null if another class).
    template <class T>
    T* layerAs() const {
        return dynamic_cast<T*>(runningLayer());
    }
    eng::Node* runningLayer() const;
    // Nodes of the running scene (and, in a transition, of the scene it draws) whose
    // image is `image` and that are shown: visible with all their ancestors,
    // opacity above 0 and a scale other than 0.
    std::vector<eng::Node*> findShown(const std::string& image) const;
    bool shown(const std::string& image) const { return !findShown(image).empty(); }

    // Every trace event since launch (or clearRecords), in order.
    const std::vector<eng::TraceEvent>& events() const { return events_; }
    std::vector<eng::TraceEvent> events(const std::string& ev) const;
    // Field of an event as text ("" when absent).
    static std::string field(const eng::TraceEvent& e, const std::string& name);
    // Sound files started as effects / music, in order.
    std::vector<std::string> soundsStarted() const;
    std::vector<std::string> musicStarted() const;
    bool soundStarted(const std::string& file) const;
    float effectsVolume() const;
    float musicVolume() const;

    // Host calls as (method, argument), in order.
    const std::vector<std::pair<std::string, std::string>>& hostCalls() const { return hostCalls_; }
    bool hostCalled(const std::string& method) const;
    bool hostCalled(const std::string& method, const std::string& arg) const;
    // Message boxes the game showed, as (title, text).
    const std::vector<std::pair<std::string, std::string>>& messageBoxes() const { return boxes_; }

    // Settings writes as (key, value as text), in order; and the store itself.
    std::vector<std::pair<std::string, std::string>> settingWrites() const;
    bool getBool(const std::string& key, bool def = false) const;
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0) const;
    std::string getString(const std::string& key, const std::string& def = {}) const;

    // Log lines since launch (or clearRecords).
    const std::vector<std::string>& logLines() const { return logs_; }
    bool logged(const std::string& substring) const;
    int logCount(const std::string& substring) const;

    void clearRecords();
    const std::string& writableDir() const { return dir_; }

    // --- pixels (Options::gl) ------------------------------------------------
    // Whether the offscreen GL context could be made (false without GL).
    bool hasGl() const { return platform_ != nullptr; }
    // Without GL, render textures are made on a null renderer from now on
    // (begin/end, clear, blend, mask, read back and save all work; the
    // picture keeps its clear colour). For a scene that draws into one:
    //     void SetUp() override { h.useNullRenderer(); SceneTest::SetUp(); }
    void useNullRenderer() { targets_.makeCurrent(); }
    eng::NullRenderer& nullRenderer() { return targets_; }
    // Draws the running scene now and saves it as PNG; false without GL.
    bool screenshot(const std::string& path);

    struct RecordingHost;

private:
    void prepareProcess();
    Options opts_;
    std::unique_ptr<eng::Platform> platform_;
    // What render textures are made with when there is no GL context.
    eng::NullRenderer targets_;
    std::string dir_;
    int logSink_ = -1, traceListener_ = -1;
    std::vector<eng::TraceEvent> events_;
    std::vector<std::string> logs_;
    std::vector<std::pair<std::string, std::string>> hostCalls_;
    std::vector<std::pair<std::string, std::string>> boxes_;
};
