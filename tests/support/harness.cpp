/*
 * Runs the real game inside the test's own process and turns what it does into lists that a test
 * can query. The constructor makes a temporary folder and hooks a log sink and a trace listener;
 * launch then brings the process-wide singletons to a known state, installs the recording host and
 * starts the application. Input is queued on the director, and the frame stepped right after lets
 * the game act on it. Trace events, log lines, host calls and message boxes collect in four member
 * lists, which the look-ups filter on demand. Since the singletons are shared, two harnesses alive
 * at once would overwrite each other's setup.
 */
#include "support/harness.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "base/globals.h"
#include "base/host_bridge.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "engine_ext/TransitionRoundFade.h"
#include "engine_ext/skeleton_cache.h"
#include "host/host.h"
#include "shell/native_entry.h"
#include "toolkit/scene_frame.h"

#ifndef ENGINE_DEFAULT_CONTENT_DIR
#define ENGINE_DEFAULT_CONTENT_DIR "build/content"
#endif

// Records every call, reports the harness's device language, never blocks.
struct GameHarness::RecordingHost final : host::Host {
    explicit RecordingHost(GameHarness* h) : h_(h) {}
    // Each call is kept twice: as a trace event, where its order among sounds and settings writes
    // can be seen, and in hostCalls_, which hostCalled searches.
    void call(const std::string& method, const std::string& arg) override {
        eng::traceEmit("host", {{"call", method}, {"arg", arg}});
        h_->hostCalls_.emplace_back(method, arg);
    }
    // Read from the options at each call, so setDeviceLanguage takes effect without a relaunch.
    std::string deviceLanguage() override { return h_->opts_.deviceLanguage; }
    void messageBox(const std::string& title, const std::string& text) override {
        eng::log("host: message box \"%s\": %s", title.c_str(), text.c_str());
        h_->boxes_.emplace_back(title, text);
    }
    GameHarness* h_;
};

namespace {

// Doubles go through a stream with its default six significant digits, so 2.0 becomes "2" and
// 0.123456789 becomes "0.123457"; tests comparing field texts must expect that form. The bool, int
// and double cases return early, and std::get would throw for anything that is not a string by
// then.
std::string valueText(const eng::TraceValue& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v)) {
        std::ostringstream out;
        out << *d;
        return out.str();
    }
    return std::get<std::string>(v);
}

// Looks at one node only; collectShown applies it at every level on the way down, which is what
// makes a hidden ancestor hide its whole subtree.
bool chainShown(const eng::Node* n) { return n->isVisible() && n->scaleX() != 0 && n->scaleY() != 0; }

void collectShown(eng::Node* n, const std::string& image, std::vector<eng::Node*>& out) {
    if (!n || !chainShown(n)) return;
    // Opacity is tested for the match alone and does not end the descent, so the children of a
    // fully transparent node are still visited and judged by their own displayed opacity.
    if (n->imageName() == image && n->displayedOpacity() > 0) out.push_back(n);
    for (const auto& c : n->children()) collectShown(c.get(), image, out);
}

// Keeps every library loaded so far mapped for good. The GL driver is
// loaded with a context and unloaded with it; pinned, it stays symbolised,
// so the leak checker can tell its own allocations apart from ours.
void pinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // The main program is listed with an empty name and is skipped. RTLD_NOLOAD opens
            // nothing new, it only finds what is already mapped, and RTLD_NODELETE then keeps that
            // mapped after later closes.
            if (info->dlpi_name && *info->dlpi_name)
                ::dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero asks for the next library; any other value would end the walk.
            return 0;
        },
        nullptr);
}

std::unique_ptr<eng::Platform> makeGlPlatform(eng::Size frame) {
    eng::PlatformConfig cfg;
    cfg.headless = true;
    cfg.audio = false;
    cfg.vsync = false;
    cfg.width = int(frame.width);
    cfg.height = int(frame.height);
    auto p = eng::Platform::create(cfg);
    // Pinning has to wait until the context exists, because the driver is loaded along with it.
    if (p) pinLoadedLibraries();
    else eng::log("harness: no offscreen GL context; drawing is off");
    return p;
}

}  // namespace

GameHarness::GameHarness() : GameHarness(Options{}) {}

WideLayoutNumbers harnessWideLayout() {
    const eng::Size f = harnessDefaultFrame();
    // Cross-multiplied to compare shapes without dividing: 1280x720 gives 11520 on both sides, so
    // exactly 16:9 passes without the message.
    if (f.width * 9 > f.height * 16)
        std::fprintf(stderr, "harness: no wide-layout numbers for a %gx%g window; 16:9's used\n",
                     double(f.width), double(f.height));
    // For 1024x768 both products are 3072, which selects 0.75; any other shape gets 1.
    return {0.8f, 132, f.width * 3 == f.height * 4 ? 0.75f : 1.0f};
}

eng::Size harnessDefaultFrame() {
    int w = 0, h = 0;
    // Both numbers must be read and be positive, otherwise the whole setting is ignored: "1280x"
    // and "0x720" both end up at 1024x768.
    if (const char* s = std::getenv("HARNESS_WINDOW");
        s && std::sscanf(s, "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
        return eng::Size(float(w), float(h));
    return eng::Size(1024, 768);
}

GameHarness::GameHarness(Options opts) : opts_(std::move(opts)) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lovrelle-test-XXXXXX").string();
    // mkdtemp fills in the X's within tmpl itself, hence the writable buffer. The game gets a
    // subfolder, so the destructor has to remove its parent.
    if (char* made = ::mkdtemp(tmpl.data())) dir_ = std::string(made) + "/writable";
    std::filesystem::create_directories(dir_);
    eng::setLogEcho(std::getenv("HARNESS_LOG") != nullptr);
    logSink_ = eng::addLogSink([this](const std::string& line) { logs_.push_back(line); });
    traceListener_ = eng::addTraceListener([this](const eng::TraceEvent& e) { events_.push_back(e); });
}

GameHarness::~GameHarness() {
    // Scenes are dropped first, before the textures, the context and the host they may use.
    eng::Director::get().reset();
    if (platform_) {
        // The context goes with this harness: textures must not keep its names.
        eng::TextureCache::get().clear();
        platform_.reset();
    }
    clearSkeletonCacheTable();
    eng::installSettings(eng::makeMemorySettings());
    // The recording host points back at this harness, as do the two listeners removed below, so
    // none may stay installed once the lists are gone.
    host::install(nullptr);
    eng::removeLogSink(logSink_);
    eng::removeTraceListener(traceListener_);
    eng::setLogEcho(true);
    resetGlobalsToStartValues();
    if (!dir_.empty()) {
        std::error_code ec;
        // With an error code, a folder that cannot be removed does not throw out of the
        // destructor.
        std::filesystem::remove_all(std::filesystem::path(dir_).parent_path(), ec);
    }
}

void GameHarness::prepareProcess() {
    eng::Director& d = eng::Director::get();
    d.reset();
    d.dispatcher().setEnabled(true);
    d.setFrameSize(opts_.frame);
    clearSkeletonCacheTable();
    resetGlobalsToStartValues();
    eng::installSettings(eng::makeMemorySettings());
    // Seeded again at every launch, so a relaunch draws the same random sequence as the first
    // start.
    eng::seedRandom(opts_.seed);
    eng::Audio& audio = eng::Audio::get();
    audio.setBackend(eng::makeNullAudioBackend());
    audio.setEffectsVolume(1.0f);
    audio.setMusicVolume(1.0f);
    eng::Files& files = eng::Files::get();
    std::vector<std::string> search = opts_.contentDirs;
    if (opts_.searchPack) search.push_back(ENGINE_DEFAULT_CONTENT_DIR);
    files.setSearchPaths(search);
    files.setWritablePath(dir_);
    host::install(std::make_unique<RecordingHost>(this));
    // Comes last, so that nothing recorded during the resets above shows up as the game's own
    // doing.
    clearRecords();
}

void GameHarness::launch() {
    prepareProcess();
    // A context made once is kept across relaunches; if none could be made, the next launch tries
    // again.
    if (opts_.gl && !platform_) {
        platform_ = makeGlPlatform(opts_.frame);
        clearRecords();
    }
    // The entry runs once per process, even across harnesses, while the launch sequence below runs
    // every time.
    if (!eng::Application::instance()) lovrelle_native_entry();
    eng::Application::instance()->didFinishLaunching();
}

void GameHarness::relaunch() { launch(); }

void GameHarness::relaunch(const std::string& deviceLanguage) {
    opts_.deviceLanguage = deviceLanguage;
    launch();
}

// --- time and input -----------------------------------------------------------

void GameHarness::frames(int n) {
    for (int i = 0; i < n; ++i) eng::Director::get().step(kFrame);
}

void GameHarness::step(double seconds) {
    // Rounds to the nearest frame: 2.1 s is 126 frames, and 0.001 s rounds to 0, which the next
    // line raises to 1.
    int n = int(seconds / kFrame + 0.5);
    frames(n < 1 ? 1 : n);
}

void GameHarness::down(float x, float y) {
    eng::Director& d = eng::Director::get();
    // Tests speak in design units and the director's queue takes view points, so the conversion
    // uses the frame size set at launch.
    d.queueTouchDown(d.designToView({x, y}));
    frames(1);
}

void GameHarness::move(float x, float y) {
    eng::Director& d = eng::Director::get();
    d.queueTouchMove(d.designToView({x, y}));
    frames(1);
}

void GameHarness::up(float x, float y) {
    eng::Director& d = eng::Director::get();
    d.queueTouchUp(d.designToView({x, y}));
    frames(1);
}

void GameHarness::tap(float x, float y) {
    down(x, y);
    up(x, y);
}

void GameHarness::back() { key(int(eng::KeyCode::Back)); }

void GameHarness::key(int code) {
    eng::Director& d = eng::Director::get();
    // Press and release are queued together and share one frame, unlike a tap, whose two halves
    // get a frame each.
    d.queueKeyDown(eng::KeyCode(code));
    d.queueKeyUp(eng::KeyCode(code));
    frames(1);
}

// --- host callbacks ---------------------------------------------------------------

void GameHarness::scaleMyView(const std::string& n) { ScaleMyView(n); }
void GameHarness::adAvailable() { isAdColonyAdAvailable(); }
void GameHarness::adVideoShown() { AdColonyVideoShown(); }
void GameHarness::shareDone() { saveShareCallback(); }
void GameHarness::interstitialClosed() { interstialAdClosed(); }
// The application exists only after the native entry has run, so these two need a launch first.
void GameHarness::enterBackground() { eng::Application::instance()->didEnterBackground(); }
void GameHarness::enterForeground() { eng::Application::instance()->willEnterForeground(); }

// --- inspection -----------------------------------------------------------------

eng::Scene* GameHarness::runningScene() const { return eng::Director::get().runningScene(); }

bool GameHarness::inTransition() const {
    return dynamic_cast<eng::TransitionScene*>(runningScene()) != nullptr;
}

std::string GameHarness::runningSceneName() const {
    // Must be asked first, because during a transition the running scene is the transition itself
    // and not a game scene.
    if (inTransition()) return "transition";
    return sceneNameOf(runningScene());
}

eng::Node* GameHarness::runningLayer() const { return sceneFrameOf(runningScene()); }

std::vector<eng::Node*> GameHarness::findShown(const std::string& image) const {
    std::vector<eng::Node*> out;
    eng::Scene* s = runningScene();
    collectShown(s, image, out);
    if (auto* t = dynamic_cast<eng::TransitionScene*>(s)) {
        // A round fade draws one of its scenes at a time; other transitions
        // are taken to show both.
        auto* fade = dynamic_cast<TransitionRoundFade*>(t);
        // A fade reports which side it draws and only that side is searched; for other transitions
        // the outgoing scene's nodes come before the incoming one's.
        if (!fade || !fade->incomingShown()) collectShown(t->outgoing(), image, out);
        if (!fade || fade->incomingShown()) collectShown(t->incoming(), image, out);
    }
    return out;
}

std::vector<eng::TraceEvent> GameHarness::events(const std::string& ev) const {
    std::vector<eng::TraceEvent> out;
    for (const auto& e : events_)
        if (e.ev == ev) out.push_back(e);
    return out;
}

std::string GameHarness::field(const eng::TraceEvent& e, const std::string& name) {
    // The first field of that name wins.
    for (const auto& [k, v] : e.fields)
        if (k == name) return valueText(v);
    return {};
}

// Built afresh from the events on each call, so clearRecords and relaunch empty it. A caller that
// keeps an index into it, as SoundClock does, must not span either.
std::vector<std::string> GameHarness::soundsStarted() const {
    std::vector<std::string> out;
    for (const auto& e : events_)
        if (e.ev == "sound") out.push_back(field(e, "file"));
    return out;
}

std::vector<std::string> GameHarness::musicStarted() const {
    std::vector<std::string> out;
    for (const auto& e : events_)
        if (e.ev == "music") out.push_back(field(e, "file"));
    return out;
}

bool GameHarness::soundStarted(const std::string& file) const {
    for (const auto& s : soundsStarted())
        if (s == file) return true;
    return false;
}

float GameHarness::effectsVolume() const { return eng::Audio::get().effectsVolume(); }
float GameHarness::musicVolume() const { return eng::Audio::get().musicVolume(); }

bool GameHarness::hostCalled(const std::string& method) const {
    for (const auto& c : hostCalls_)
        if (c.first == method) return true;
    return false;
}

bool GameHarness::hostCalled(const std::string& method, const std::string& arg) const {
    for (const auto& c : hostCalls_)
        if (c.first == method && c.second == arg) return true;
    return false;
}

std::vector<std::pair<std::string, std::string>> GameHarness::settingWrites() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : events_)
        if (e.ev == "setting") out.emplace_back(field(e, "key"), field(e, "value"));
    return out;
}

bool GameHarness::getBool(const std::string& key, bool def) const {
    // Asks the store installed now instead of the recorded writes, so clearRecords does not change
    // the answer.
    return eng::settings().getBool(key, def);
}
int GameHarness::getInt(const std::string& key, int def) const { return eng::settings().getInt(key, def); }
float GameHarness::getFloat(const std::string& key, float def) const {
    return eng::settings().getFloat(key, def);
}
std::string GameHarness::getString(const std::string& key, const std::string& def) const {
    return eng::settings().getString(key, def);
}

bool GameHarness::logged(const std::string& substring) const { return logCount(substring) > 0; }

// Counts lines, not occurrences: a line holding the text twice adds one.
int GameHarness::logCount(const std::string& substring) const {
    int n = 0;
    for (const auto& l : logs_)
        if (l.find(substring) != std::string::npos) ++n;
    return n;
}

bool GameHarness::screenshot(const std::string& path) {
    if (!platform_) return false;
    // Draws the present state without stepping the director, so taking a picture does not advance
    // the game.
    platform_->renderFrame();
    return platform_->screenshot(path);
}

void GameHarness::clearRecords() {
    events_.clear();
    logs_.clear();
    hostCalls_.clear();
    boxes_.clear();
}
