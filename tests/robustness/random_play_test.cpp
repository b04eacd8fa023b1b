// Random play: seeded streams of taps, drags, long holds, back keys,
// presses followed at once by an exit, background / foreground pairs and
// host callbacks. The streams start in turn from the launch, from each
// scene's factory (kStarts), so every scene, the story's included, gets its
// share of the events, and from a random press along the built-in tour,
// which reaches the deep steps (the quiz's end, a drawing half done); such a
// stream first leaves at once, as an impatient child does. After each
// stream a child's escape must work: the back key and the Home / Level
// buttons, a few seconds apart, reach the main screen, and from there the
// level screen opens and answers. A run fails on a crash, a sanitizer
// report, the input switch left off for more than 5 s of game time, or an
// escape that does not get through; it prints its seed and its last events
// either way, and the events per scene.
//
// Each run draws its own 10 seeds and prints them.
//
//     RANDOM_PLAY_EVENTS=N   events per seed (default 5,000; 10 seeds)
//     RANDOM_PLAY_STREAM=N   events per stream (default 40)
//     RANDOM_PLAY_SEED=S     run seed S alone (with the parameter's start)
//     RANDOM_PLAY_TOUR=1     every stream starts on the tour, walking its
//                            presses in order, each left by the back key
//                            and then by the exit button

#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "app/demo.h"
#include "app/script.h"
#include "app/script_player.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "robustness/scenes.h"
#include "support/harness.h"

namespace {

using robustness::collectTargets;

using robustness::kStartCount;
using robustness::kStarts;
using robustness::SceneStart;

constexpr double kLongestInputOff = 5.0;  // game seconds
constexpr size_t kEventsShown = 40;
constexpr int kDefaultEvents = 5000;
constexpr int kDefaultStream = 40;
constexpr int kSeeds = 10;
// The escape: a try every few seconds (the back key answers from 2.0 s of
// a scene), alternating the back key and the scene's exit button.
constexpr double kEscapePause = 2.5;  // game seconds
constexpr int kEscapeTries = 8;
constexpr double kSceneChange = 4.0;  // longest wait for the next scene
// The exit buttons a child finds: Level / Home in every scene of the
// levels, the level screen's way back to the main screen.
constexpr const char* kExitButtons[] = {"Setting_Level.png", "Setting_Prev.png"};

long envNumber(const char* name, long def) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : def;
}

// The last events of the run in progress, also printed when a sanitizer
// ends the process.
std::deque<std::string> gRecent;
unsigned gSeed = 0;

void printRecent();

// Has the sanitizer runtime print the recent events when it kills the run;
// a build without sanitizers (a release build of the tests) has none.
void onDeath(void (*callback)()) {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(callback);
#else
    (void)callback;
#endif
}

// The built-in tour without its pictures, and where a child presses in it.
struct Tour {
    std::vector<app::Command> commands;
    std::vector<size_t> presses;  // indices of taps, lifts and back keys
};

const Tour& tour() {
    static const Tour t = [] {
        Tour out;
        app::Script script;
        std::string error;
        if (!app::parseScript("tour", app::demoTour(harnessDefaultFrame()), script, error)) {
            std::fprintf(stderr, "random play: the tour does not parse: %s\n", error.c_str());
            return out;
        }
        for (const app::Command& c : script.commands) {
            if (c.op == app::Op::Shot || c.op == app::Op::Dump) continue;
            if (c.op == app::Op::Tap || c.op == app::Op::TapNode || c.op == app::Op::Up ||
                c.op == app::Op::Back)
                out.presses.push_back(out.commands.size());
            out.commands.push_back(c);
        }
        return out;
    }();
    return t;
}

void printRecent() {
    std::fprintf(stderr, "random play: seed %u, last %zu events:\n", gSeed, gRecent.size());
    for (const std::string& e : gRecent) std::fprintf(stderr, "  %s\n", e.c_str());
}

// The liveness oracle: how long the input switch has been off, told by the
// switch's own trace events, so that input turned on and off again between
// two looks (a scene handing over to one whose first tap turns it off)
// counts as on.
class InputWatch {
public:
    InputWatch()
        : listener_(eng::addTraceListener([this](const eng::TraceEvent& e) {
              if (e.ev != "input" || e.fields.empty()) return;
              const bool* on = std::get_if<bool>(&e.fields.front().second);
              if (on) offSince_ = *on ? -1 : eng::Director::get().time();
          })) {}
    ~InputWatch() { eng::removeTraceListener(listener_); }
    InputWatch(const InputWatch&) = delete;
    InputWatch& operator=(const InputWatch&) = delete;

    // A launch: the director's clock starts again.
    void restart() { offSince_ = -1; }
    // False once the switch has been off for more than kLongestInputOff.
    bool held() {
        eng::Director& d = eng::Director::get();
        if (d.dispatcher().isEnabled()) offSince_ = -1;
        else if (offSince_ < 0) offSince_ = d.time();
        return offSince_ < 0 || d.time() - offSince_ <= kLongestInputOff;
    }

private:
    double offSince_ = -1;
    int listener_;
};

class Player {
public:
    Player(GameHarness& h, unsigned seed) : h_(h), rng_(seed) {}

    // Starts from `start` (the launch, or a scene put in place of the splash).
    void begin(const SceneStart& start) {
        note(std::string("start ") + start.name);
        gameTime_ += eng::Director::get().time();
        if (started_) h_.relaunch();
        else h_.launch();
        started_ = true;
        if (start.create) {
            eng::Director::get().replaceScene(start.create());
            h_.frames(1);
        }
        input_.restart();
    }

    // From the launch along the tour to one of its presses, then an exit at
    // once: press `sweep / 2` and the back key for even `sweep`, its exit
    // button for odd; with a negative `sweep` a press and an exit of the
    // stream's own pick.
    void beginOnTour(long sweep) {
        const Tour& t = tour();
        begin(SceneStart{"launch", nullptr});
        if (t.presses.empty()) return;
        const size_t n = t.presses.size();
        const size_t last = t.presses[sweep < 0 ? size_t(pick(int(n))) : size_t(sweep / 2) % n];
        note("tour to its command " + std::to_string(last) + " (script line " +
             std::to_string(t.commands[last].line) + ")");
        app::Script part;
        part.file = "tour";
        part.commands.assign(t.commands.begin(), t.commands.begin() + long(last) + 1);
        app::PlayerIo io;
        io.frame = [this] { h_.frames(1); };
        io.screenshot = [](const std::string&) { return true; };
        app::playScript(part, io);
        leaveAtOnce(sweep < 0 ? -1 : int(sweep % 2));
    }

    // The child's way out after a stream; false, with the reason in `why`,
    // when it does not reach the main screen or the level screen does not
    // open from there and answer.
    bool escape(std::string& why) {
        note("escape");
        for (int i = 0; i < kEscapeTries && !settledOn("MainScreen"); ++i) {
            if (!advance(kEscapePause)) return stuck(why, "input stayed off during the escape");
            if (settledOn("MainScreen")) break;
            if (i % 2 == 0) {
                note("escape: back");
                h_.back();
            } else if (!tapShown(kExitButtons)) {
                note("escape: no exit button shown");
            }
        }
        if (!settledOn("MainScreen")) return stuck(why, "the escape did not reach the main screen");
        // The main screen answers from 2.0 s; the back key closes a language popup.
        if (!advance(kEscapePause)) return stuck(why, "input stayed off on the main screen");
        h_.back();
        if (!advance(0.5)) return stuck(why, "input stayed off on the main screen");
        const char* play[] = {"MainScreen_play.png"};
        if (!tapUntil(play, "LevelScreen"))
            return stuck(why, "the level screen did not open from the main screen");
        const char* home[] = {"Setting_Prev.png"};
        if (!tapUntil(home, "MainScreen"))
            return stuck(why, "the level screen did not answer its home button");
        return true;
    }

    // One random event. False once the input switch stayed off too long.
    bool event() {
        ++perScene_[h_.runningSceneName()];
        const int kind = pick(100);
        if (kind < 2) {
            const eng::Vec2 p = point();
            note("tap " + xy(p) + ", then away");
            h_.tap(p.x, p.y);
            leaveAtOnce();
        } else if (kind < 30) {
            const eng::Vec2 p = point();
            note("tap " + xy(p));
            h_.tap(p.x, p.y);
        } else if (kind < 42) {
            eng::Vec2 p = point();
            note("drag from " + xy(p));
            h_.down(p.x, p.y);
            for (int i = 0, n = 2 + pick(8); i < n; ++i) {
                p = clampToSurface(p + eng::Vec2(float(pick(121) - 60), float(pick(121) - 60)));
                h_.move(p.x, p.y);
            }
            h_.up(p.x, p.y);
        } else if (kind < 46) {
            const eng::Vec2 p = point();
            const double hold = 0.5 + pick(250) / 100.0;
            note("hold " + xy(p) + " for " + std::to_string(hold) + " s");
            h_.down(p.x, p.y);
            if (!advance(hold)) return false;
            h_.up(p.x, p.y);
        } else if (kind < 54) {
            note("back");
            h_.back();
        } else if (kind < 56) {
            const int code = pick(70);
            note("key " + std::to_string(code));
            h_.key(code);
        } else if (kind < 60) {
            note("background, foreground");
            h_.enterBackground();
            h_.frames(1 + pick(30));
            h_.enterForeground();
        } else if (kind < 67) {
            hostCallback();
        } else {
            const double s = (1 + pick(60)) / 60.0;
            note("wait " + std::to_string(s));
            if (!advance(s)) return false;
        }
        return checkInput();
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    eng::Vec2 point() {
        if (pick(4) != 0) {
            std::vector<eng::Vec2> targets;
            if (eng::Scene* s = h_.runningScene()) collectTargets(s, targets);
            if (!targets.empty()) return targets[size_t(pick(int(targets.size())))];
        }
        return eng::Vec2(float(pick(1025)), float(pick(769)));
    }

    static eng::Vec2 clampToSurface(eng::Vec2 p) {
        return eng::Vec2(std::clamp(p.x, 0.0f, 1024.0f), std::clamp(p.y, 0.0f, 768.0f));
    }
    static std::string xy(eng::Vec2 p) { return std::to_string(int(p.x)) + " " + std::to_string(int(p.y)); }

    void hostCallback() {
        switch (pick(5)) {
            case 0: {
                const std::string n = std::to_string(pick(200));
                note("host ScaleMyView " + n);
                h_.scaleMyView(n);
                break;
            }
            case 1:
                note("host isAdColonyAdAvailable");
                h_.adAvailable();
                break;
            case 2:
                note("host AdColonyVideoShown");
                h_.adVideoShown();
                break;
            case 3:
                note("host saveShareCallback");
                h_.shareDone();
                break;
            default:
                note("host interstialAdClosed");
                h_.interstitialClosed();
                break;
        }
        h_.frames(1);
    }

    // Steps `seconds`, frame by frame, watching the input switch.
    bool advance(double seconds) {
        for (double t = 0; t < seconds; t += GameHarness::kFrame) {
            h_.frames(1);
            if (!checkInput()) return false;
        }
        return true;
    }

    // Within 0.8 s, the back key (`how` 0) or the scene's exit button (1);
    // -1: either.
    void leaveAtOnce(int how = -1) {
        h_.frames(pick(48));
        if ((how < 0 ? pick(2) : how) == 0) {
            note("back at once");
            h_.back();
        } else if (!tapShown(kExitButtons)) {
            note("no exit button shown");
        }
    }

    // The running scene is `name` and no transition runs.
    bool settledOn(const char* name) const { return !h_.inTransition() && h_.runningSceneName() == name; }

    bool waitFor(const char* name) {
        for (double t = 0; t < kSceneChange && !settledOn(name); t += GameHarness::kFrame) h_.frames(1);
        return settledOn(name);
    }

    // Taps the middle of the first shown node of one of `images`.
    template <size_t N>
    bool tapShown(const char* const (&images)[N]) {
        for (const char* image : images) {
            const std::vector<eng::Node*> found = h_.findShown(image);
            if (found.empty()) continue;
            const eng::Node* n = found.front();
            const eng::Rect b = n->boundingBox();
            const eng::Vec2 p = n->parent()->toWorldSpace(eng::Vec2(b.midX(), b.midY()));
            note(std::string("tap ") + image);
            h_.tap(p.x, p.y);
            return true;
        }
        return false;
    }

    // Taps the button (again after a pause, as a child does while the
    // screen is still busy with an earlier press) until `scene` runs.
    template <size_t N>
    bool tapUntil(const char* const (&button)[N], const char* scene) {
        for (int i = 0; i < kEscapeTries; ++i) {
            if (tapShown(button) && waitFor(scene)) return true;
            if (!advance(kEscapePause)) return false;
        }
        return false;
    }

    bool stuck(std::string& why, const char* what) {
        why = std::string(what) + " (on " + h_.runningSceneName() + ")";
        return false;
    }

    bool checkInput() { return input_.held(); }

public:
    // Game seconds played over all starts, and events per scene.
    double gameTime() const { return gameTime_ + eng::Director::get().time(); }
    const std::map<std::string, long>& eventsPerScene() const { return perScene_; }

private:
    void note(std::string e) {
        const std::string scene = h_.runningSceneName();
        gRecent.push_back(scene + ": " + std::move(e));
        if (gRecent.size() > kEventsShown) gRecent.pop_front();
    }

    GameHarness& h_;
    std::mt19937 rng_;
    bool started_ = false;
    InputWatch input_;
    double gameTime_ = 0;
    std::map<std::string, long> perScene_;
};

class RandomPlay : public ::testing::TestWithParam<int> {};

// Seeds differ from run to run (each run prints its own); RANDOM_PLAY_SEED
// repeats one.
unsigned runSeed(int param) {
    static const unsigned base = std::random_device{}() % 1000000u * 100u;
    return unsigned(envNumber("RANDOM_PLAY_SEED", long(base) + param));
}

TEST(RandomPlayOracle, InputTurnedOnAndOffAgainBetweenTwoLooksCountsAsOn) {
    GameHarness h;  // no launch: no scene but this test's touches the switch
    eng::Director::get().reset();
    eng::Dispatcher& input = eng::Director::get().dispatcher();
    InputWatch watch;
    input.setEnabled(false);
    ASSERT_TRUE(watch.held());
    h.step(3.0);
    ASSERT_TRUE(watch.held());
    // A hand-over turns it on, the next scene's first tap off, before the next look.
    input.setEnabled(true);
    input.setEnabled(false);
    h.step(3.0);
    EXPECT_TRUE(watch.held()) << "3 s off after a moment on";
    h.step(2.5);
    EXPECT_FALSE(watch.held()) << "5.5 s off since that moment";
    input.setEnabled(true);
}

TEST_P(RandomPlay, NeverCrashesAndAChildCanAlwaysGetBackToTheMainScreen) {
    gSeed = runSeed(GetParam());
    std::fprintf(stderr, "random play: seed %u (RANDOM_PLAY_SEED=%u plays it again)\n", gSeed, gSeed);
    const long events = envNumber("RANDOM_PLAY_EVENTS", kDefaultEvents);
    const long stream = std::max(1L, envNumber("RANDOM_PLAY_STREAM", kDefaultStream));
    gRecent.clear();
    onDeath(printRecent);
    eng::setLogEcho(false);

    GameHarness::Options o;
    o.seed = gSeed;
    GameHarness h(o);
    Player player(h, gSeed);
    // Each seed starts its turn through the scenes at another place.
    size_t next = size_t(GetParam());
    const bool tourOnly = envNumber("RANDOM_PLAY_TOUR", 0) != 0;
    long done = 0, streams = 0;
    std::string failure;
    while (done < events && failure.empty()) {
        const size_t start = next++ % (kStartCount + 1);
        if (tourOnly) player.beginOnTour(streams);
        else if (start == size_t(kStartCount)) player.beginOnTour(-1);
        else player.begin(kStarts[start]);
        ++streams;
        for (long i = 0; i < stream && done < events; ++i, ++done) {
            if (!player.event()) {
                failure = "input stayed off for more than " + std::to_string(int(kLongestInputOff)) +
                          " s of game time";
                break;
            }
        }
        if (failure.empty()) player.escape(failure);
    }
    if (!failure.empty()) printRecent();
    EXPECT_TRUE(failure.empty()) << failure << " (seed " << gSeed << ", after " << done << " events)";
    std::string scenes;
    for (const auto& [name, n] : player.eventsPerScene())
        scenes += " " + (name.empty() ? std::string("(none)") : name) + "=" + std::to_string(n);
    std::fprintf(
        stderr, "random play: seed %u, %ld events in %ld streams, %.0f s of game time; events per scene:%s\n",
        gSeed, done, streams, player.gameTime(), scenes.c_str());
    if (tourOnly) std::fprintf(stderr, "random play: the tour has %zu presses\n", tour().presses.size());
    eng::setLogEcho(true);
    onDeath(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPlay, ::testing::Range(1, kSeeds + 1));

}  // namespace
