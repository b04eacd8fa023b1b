// Where the memory goes, step by step: the resident memory (anonymous and
// file-backed, from /proc/self/smaps_rollup) and the C heap (in use, and
// free but kept by malloc) after each step of a launch and of TOURS tours
// of both levels, in a window or headless:
//
//     bench_memory [TOURS] [window|headless]
//
// Each scene change runs 150 fixed 1/60 s frames. In a window they are drawn
// and presented as the desktop program does; headless nothing is drawn but
// one screenshot of every scene (as bench/tour.txt takes them), so the GL
// driver holds what a scripted run makes it hold. The last line is the peak
// resident memory of each tour.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/director.h"
#include "engine/texture.h"
#include "game_boot.h"
#include "toolkit/scene_frame.h"
#include "tour_scenes.h"

namespace {

// A field of /proc/self/smaps_rollup, in MB.
struct Resident {
    double rss = 0, anon = 0;
};
Resident resident() {
    std::ifstream in("/proc/self/smaps_rollup");
    Resident r;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string key;
        double kb = 0;
        f >> key >> kb;
        if (key == "Rss:") r.rss = kb / 1024;
        if (key == "Anonymous:") r.anon = kb / 1024;
    }
    return r;
}

double peakMb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_maxrss) / 1024.0;
}

void report(const char* step) {
    const Resident r = resident();
    const struct mallinfo2 m = mallinfo2();
    const eng::TextureCache::Held held = eng::TextureCache::get().held();
    std::printf("%-34s %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f %7.1f %5zu\n", step, peakMb(), r.rss, r.anon,
                r.rss - r.anon, double(m.uordblks + m.hblkhd) / 1048576.0, double(m.fordblks) / 1048576.0,
                double(held.pixelBytes) / 1048576.0, double(held.glBytes) / 1048576.0,
                eng::TextureCache::get().count());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int tours = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const bool headless = argc > 2 && std::string(argv[2]) == "headless";
    if (!headless && !eng::Platform::displayAvailable()) {
        std::fprintf(stderr, "no display: run under xvfb-run -a, or say headless\n");
        return 1;
    }
    std::printf(
        "MB after each step: peak resident so far; resident, of it anonymous, file-backed; C heap in\n"
        "use, free in malloc;\n"
        "texture pixels held, GL copies (w x h x 4); textures cached\n");
    std::printf("%-34s %7s %7s %7s %7s %7s %7s %7s %7s %5s\n", "step", "peak", "rss", "anon", "file", "heap",
                "hfree", "pixels", "gl", "tex");
    report("main reached");
    bench::GameBoot game;
    if (!game.prepare() || !game.openPlatform(headless)) {
        std::fprintf(stderr, "the game did not launch\n");
        return 1;
    }
    report("GL context");
    if (!game.launchGame()) return 1;
    if (headless) game.playHeadless();
    eng::Director& director = eng::Director::get();
    director.setKeepUnchangedFrames(true);
    report("launched");
    const std::string shot = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/lovrelle-memory-" +
                             std::to_string(getpid()) + ".png";
    auto play = [&](int frames) {
        for (int i = 0; i < frames; ++i) game.frame();
        if (headless) {
            game.platform().screenshot(shot);
            std::remove(shot.c_str());
        }
    };
    for (int i = 0; i < 600 && sceneNameOf(director.runningScene()) != "MainScreen"; ++i) game.frame();
    play(150);
    report("MainScreen (after the splash)");
    std::string peaks;
    for (int tour = 1; tour <= tours; ++tour) {
        std::printf("tour %d\n", tour);
        for (const bench::Change& ch : bench::kTour) {
            if (ch.boy) Which_Char = ch.boy;
            SceneFrame::replaceWithFade(ch.create());
            play(150);
            report(ch.to);
        }
        char buf[32];
        std::snprintf(buf, sizeof buf, " %.0f", peakMb());
        peaks += buf;
    }
    std::printf("peak resident memory after each tour, MB:%s\n", peaks.c_str());
    if (std::getenv("BENCH_MALLOC_STATS")) malloc_stats();
    return 0;
}
