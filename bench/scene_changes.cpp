// The longest frame around every scene change of both levels, in a window
// (run it under xvfb-run), from the tap's frame to 2.5 s later: what a
// child sees as a freeze when a scene changes. Then the peak resident
// memory of the whole tour.
//
//     xvfb-run -a bench_scene_changes [RUNS] [FRAMES] [headless]
//
// The scenes change the way the game changes them (the next scene's
// factory runs in the frame of the tap, then the round fade) in the order a
// child meets them over the dress-up and the story. Frames are fixed 1/60 s
// steps, drawn and presented at most one each 1/60 s of the wall clock, as
// the desktop program's frames follow the display (so what the game does
// ahead, while a scene stands still, has the time it has there), FRAMES of
// them (default 150, 2.5 s) from each change's tap; each change's figures
// are the medians over RUNS tours (default 3) of its longest frame in wall
// time and in this thread's CPU time (which others' builds on the machine do
// not stretch), and the longest over the tours in CPU time (the first
// meeting usually). The splash's hand-over is timed from the frame that
// replaces it; the splash's own frames before it, a picture standing still,
// are given apart.
// In a window, frames are kept when nothing on them changed, as the desktop
// program keeps them; the share kept is printed. `headless` plays as the
// program does without a window (nothing drawn) for the memory figures,
// which are given after each tour. An audio device is open (SDL's dummy
// driver), as the game opens one: sounds are decoded and played.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game_boot.h"
#include "toolkit/scene_frame.h"
#include "tour_scenes.h"

namespace {

using bench::Change;
using bench::kChanges;
using bench::kTour;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double peakMb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_maxrss) / 1024.0;
}

struct Longest {
    double wall = 0, cpu = 0;
    void widen(const Longest& l) {
        wall = std::max(wall, l.wall);
        cpu = std::max(cpu, l.cpu);
    }
};

bool gPaced = true;  // frames at most at the display's pace (not headless)

// Longest frame of `frames` frames, the first one running `first` before it.
Longest longestFrame(bench::GameBoot& game, int frames, const std::function<void()>& first) {
    Longest l;
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double w0 = bench::wallMs(), c0 = threadCpuMs();
        if (i == 0 && first) first();
        game.frame();
        l.wall = std::max(l.wall, bench::wallMs() - w0);
        l.cpu = std::max(l.cpu, threadCpuMs() - c0);
        if (gPaced) std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
    }
    return l;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int framesAfter = argc > 2 ? std::max(1, std::atoi(argv[2])) : 150;
    const bool headless = argc > 3 && std::string(argv[3]) == "headless";
    if (!headless && !eng::Platform::displayAvailable()) {
        std::fprintf(stderr, "no display: run under xvfb-run -a\n");
        return 1;
    }
    bench::GameBoot game;
    if (!game.prepare() || !game.launch(headless, true)) {
        std::fprintf(stderr, "the game did not launch\n");
        return 1;
    }
    eng::Director& director = eng::Director::get();
    if (headless) game.playHeadless();
    gPaced = !headless;
    director.setKeepUnchangedFrames(true);
    // The splash hands over to the main screen by itself (once: every
    // tour ends back on the main screen), in the frame whose step runs the
    // main screen's factory.
    Longest splashShown, splash;
    for (int i = 0; i < 600 && sceneNameOf(director.runningScene()) != "MainScreen"; ++i) {
        const Longest l = longestFrame(game, 1, {});
        (sceneNameOf(director.runningScene()) == "MainScreen" ? splash : splashShown).widen(l);
    }
    splash.widen(longestFrame(game, framesAfter, {}));
    std::vector<std::vector<double>> wall(kChanges), cpu(kChanges);
    std::vector<double> tourPeaks;
    for (int run = 0; run < runs; ++run) {
        // Every tour meets the scenes as the first one did: no picture left
        // over from the tour before (but what the game itself keeps).
        eng::TextureCache::get().removeUnused();
        for (int c = 0; c < kChanges; ++c) {
            const Change& ch = kTour[c];
            const Longest l = longestFrame(game, framesAfter, [&] {
                if (ch.boy) Which_Char = ch.boy;
                SceneFrame::replaceWithFade(ch.create());
            });
            wall[size_t(c)].push_back(l.wall);
            cpu[size_t(c)].push_back(l.cpu);
        }
        tourPeaks.push_back(peakMb());
    }
    std::printf(
        "longest frame around each scene change, ms (median of %d tours; cpu max: the longest of them)\n",
        runs);
    std::printf("%-32s %8s %8s %8s\n", "change (to)", "wall", "cpu", "cpu max");
    std::printf("%-32s %8.1f %8.1f\n", "(the splash standing, before)", splashShown.wall, splashShown.cpu);
    std::printf("%-32s %8.1f %8.1f %8.1f\n", "SplashScreen -> MainScreen", splash.wall, splash.cpu,
                splash.cpu);
    Longest worst;
    double worstMax = splash.cpu;
    for (int c = 0; c < kChanges; ++c) {
        const Longest m{median(wall[size_t(c)]), median(cpu[size_t(c)])};
        const double most = *std::max_element(cpu[size_t(c)].begin(), cpu[size_t(c)].end());
        worst.widen(m);
        worstMax = std::max(worstMax, most);
        std::printf("%-32s %8.1f %8.1f %8.1f\n", kTour[c].to, m.wall, m.cpu, most);
    }
    std::printf("%-32s %8.1f %8.1f %8.1f\n", "worst scene change", worst.wall, worst.cpu, worstMax);
    std::printf("peak resident memory after each tour (%s), MB:", headless ? "headless" : "in a window");
    for (double mb : tourPeaks) std::printf(" %.0f", mb);
    std::printf("\n");
    const unsigned long all = director.framesDrawn() + director.framesKept();
    if (!headless && all > 0)
        std::printf("frames kept unchanged: %lu of %lu (%.1f%%)\n", director.framesKept(), all,
                    100.0 * double(director.framesKept()) / double(all));
    return 0;
}
