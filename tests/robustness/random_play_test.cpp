// Random play: seeded streams of taps, drags, long holds, back keys,
// background / foreground pairs and host callbacks over every scene, from
// launch and from each scene's factory. A run fails on a crash, a sanitizer
// report, or the input switch left off for more than 5 s of game time; it
// prints its seed and its last events either way.
//
//     RANDOM_PLAY_EVENTS=N   events per seed (default 5,000; 10 seeds)
//     RANDOM_PLAY_SEED=S     run seed S alone (with the parameter's start)

#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/input.h"
#include "engine/log.h"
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
constexpr int kSeeds = 10;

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

void printRecent() {
    std::fprintf(stderr, "random play: seed %u, last %zu events:\n", gSeed, gRecent.size());
    for (const std::string& e : gRecent) std::fprintf(stderr, "  %s\n", e.c_str());
}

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
        offSince_ = -1;
    }

    // One random event. False once the input switch stayed off too long.
    bool event() {
        const int kind = pick(100);
        if (kind < 30) {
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
        } else if (kind < 69 && pick(10) == 0) {
            begin(kStarts[pick(kStartCount)]);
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
            case 1: note("host isAdColonyAdAvailable"); h_.adAvailable(); break;
            case 2: note("host AdColonyVideoShown"); h_.adVideoShown(); break;
            case 3: note("host saveShareCallback"); h_.shareDone(); break;
            default: note("host interstialAdClosed"); h_.interstitialClosed(); break;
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

    bool checkInput() {
        eng::Director& d = eng::Director::get();
        if (d.dispatcher().isEnabled()) {
            offSince_ = -1;
            return true;
        }
        if (offSince_ < 0) offSince_ = d.time();
        return d.time() - offSince_ <= kLongestInputOff;
    }

public:
    // Game seconds played over all starts, and events per scene.
    double gameTime() const { return gameTime_ + eng::Director::get().time(); }
    const std::map<std::string, long>& eventsPerScene() const { return perScene_; }

private:
    void note(std::string e) {
        const std::string scene = h_.runningSceneName();
        ++perScene_[scene];
        gRecent.push_back(scene + ": " + std::move(e));
        if (gRecent.size() > kEventsShown) gRecent.pop_front();
    }

    GameHarness& h_;
    std::mt19937 rng_;
    bool started_ = false;
    double offSince_ = -1;
    double gameTime_ = 0;
    std::map<std::string, long> perScene_;
};

class RandomPlay : public ::testing::TestWithParam<int> {};

TEST_P(RandomPlay, NeverCrashesAndNeverLeavesInputOff) {
    gSeed = unsigned(envNumber("RANDOM_PLAY_SEED", GetParam()));
    const long events = envNumber("RANDOM_PLAY_EVENTS", kDefaultEvents);
    gRecent.clear();
    onDeath(printRecent);
    eng::setLogEcho(false);

    GameHarness::Options o;
    o.seed = gSeed;
    GameHarness h(o);
    Player player(h, gSeed);
    player.begin(kStarts[size_t(GetParam()) % kStartCount]);
    long done = 0;
    for (; done < events; ++done) {
        if (!player.event()) break;
    }
    if (done < events) printRecent();
    EXPECT_EQ(done, events) << "input stayed off for more than " << kLongestInputOff
                            << " s of game time (seed " << gSeed << ")";
    std::string scenes;
    for (const auto& [name, n] : player.eventsPerScene())
        scenes += " " + (name.empty() ? std::string("(none)") : name) + "=" + std::to_string(n);
    std::fprintf(stderr, "random play: seed %u, %ld events, %.0f s of game time; events per scene:%s\n", gSeed,
                 done, player.gameTime(), scenes.c_str());
    eng::setLogEcho(true);
    onDeath(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPlay, ::testing::Range(1, kSeeds + 1));

}  // namespace
