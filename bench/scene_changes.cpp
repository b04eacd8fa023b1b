// The longest frame around every scene change of both levels, in a window
// (run it under xvfb-run), from the tap's frame to 2.5 s later: what a
// child sees as a freeze when a scene changes. Then the peak resident
// memory of the whole tour.
//
//     xvfb-run -a bench_scene_changes [RUNS]
//
// The scenes change the way the game changes them (the next scene's
// factory runs in the frame of the tap, then the round fade) in the order a
// child meets them over the dress-up and the story. Frames are fixed 1/60 s
// steps drawn and presented as fast as they go; each change's figure is the
// median over RUNS tours (default 3) of its longest frame.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dressup/Phase4.h"
#include "game_boot.h"
#include "menus/LevelScreen.h"
#include "menus/MainScreen.h"
#include "shell/globals.h"
#include "shell/scene_frame.h"
#include "story/Debate.h"
#include "story/FacebookView.h"
#include "story/GirlMainView.h"
#include "story/Phase2.h"
#include "story/Phase2_Character_Select.h"
#include "story/Phase5.h"
#include "story/ShowGift.h"

namespace {

struct Change {
    const char* to;
    eng::Ptr<eng::Scene> (*create)();
    int boy;  // Which_Char for a workshop, else 0
};

// Both levels in the order a child plays them, and back to the menus.
constexpr Change kTour[] = {
    {"LevelScreen", &LevelScreen::createScene, 0},
    {"Phase4", &Phase4::createScene, 0},
    {"LevelScreen", &LevelScreen::createScene, 0},
    {"GirlMainView", &GirlMainView::createScene, 0},
    {"FacebookView", &FacebookView::createScene, 0},
    {"Phase2_Character_Select", &Phase2_Character_Select::createScene, 0},
    {"Phase2 (Willion)", &Phase2::createScene, 1},
    {"Phase2_Character_Select", &Phase2_Character_Select::createScene, 0},
    {"Phase2 (David)", &Phase2::createScene, 2},
    {"Phase2_Character_Select", &Phase2_Character_Select::createScene, 0},
    {"Phase2 (Jack)", &Phase2::createScene, 3},
    {"ShowGift", &ShowGift::createScene, 0},
    {"Debate", &Debate::createScene, 0},
    {"Phase5", &Phase5::createScene, 0},
    {"LevelScreen", &LevelScreen::createScene, 0},
    {"MainScreen", &MainScreen::createScene, 0},
};
constexpr int kChanges = int(sizeof kTour / sizeof kTour[0]);
constexpr int kFramesAfter = 150;  // 2.5 s: the fade and the opening

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Longest frame of `frames` frames, the first one running `first` before it.
double longestFrame(bench::GameBoot& game, int frames, const std::function<void()>& first) {
    double longest = 0;
    for (int i = 0; i < frames; ++i) {
        const double t0 = bench::wallMs();
        if (i == 0 && first) first();
        game.frame();
        longest = std::max(longest, bench::wallMs() - t0);
    }
    return longest;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (!eng::Platform::displayAvailable()) {
        std::fprintf(stderr, "no display: run under xvfb-run -a\n");
        return 1;
    }
    bench::GameBoot game;
    if (!game.prepare() || !game.launch(false)) {
        std::fprintf(stderr, "the game did not launch\n");
        return 1;
    }
    eng::Director& director = eng::Director::get();
    // The splash hands over to the main screen by itself (once: every
    // tour ends back on the main screen).
    double splash = 0;
    for (int i = 0; i < 600 && sceneNameOf(director.runningScene()) != "MainScreen"; ++i)
        splash = std::max(splash, game.frame());
    splash = std::max(splash, longestFrame(game, kFramesAfter, {}));
    std::vector<std::vector<double>> longest(kChanges);
    for (int run = 0; run < runs; ++run) {
        for (int c = 0; c < kChanges; ++c) {
            const Change& ch = kTour[c];
            longest[size_t(c)].push_back(longestFrame(game, kFramesAfter, [&] {
                if (ch.boy) Which_Char = ch.boy;
                SceneFrame::replaceWithFade(ch.create());
            }));
        }
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%-32s %s\n", "change (to)", "longest frame, ms (median of runs)");
    std::printf("%-32s %8.1f\n", "SplashScreen -> MainScreen", splash);
    double worst = 0;
    for (int c = 0; c < kChanges; ++c) {
        const double m = median(longest[size_t(c)]);
        worst = std::max(worst, m);
        std::printf("%-32s %8.1f\n", kTour[c].to, m);
    }
    std::printf("%-32s %8.1f\n", "worst scene change", worst);
    std::printf("peak resident memory: %.0f MB (%d tours in a window)\n", double(ru.ru_maxrss) / 1024.0, runs);
    return 0;
}
