// Launch to the first frame that shows the splash's picture, as a new
// process, beside the least SDL + GL program that draws a first frame
// (bench_minimal_gl):
//
//     bench_launch [RUNS] [--window] [--also OTHER_BENCH_LAUNCH]
//
// Starts the minimal program and then itself, in turn, RUNS times each
// (default 9), headless (SDL's offscreen driver) or, with --window, in a
// window on $DISPLAY, and prints the median milliseconds from the exec to
// each step of a launch: main reached (program loading), the host and the
// native entry, the GL context, the game's launch, and the first frame
// that shows the splash's picture, drawn, presented and finished
// (glFinish) by the GL renderer; then each
// program's figure over the minimal one's. --also adds a third program in
// the same turns: the bench_launch of another build (run as
// `OTHER --child [--window]`), so that two builds are measured side by side.
#include <GLES2/gl2.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/gl_renderer.h"
#include "game_boot.h"

namespace {

constexpr const char* kSteps[] = {"main reached", "host + native entry", "GL context", "game launched",
                                  "first picture"};
constexpr int kStepCount = 5;
// Frames a launch may take to show the splash's picture (about 5 s).
constexpr int kMostFrames = 300;

// The child: one launch, its wall-clock milestones on stdout.
int launchOnce(bool headless) {
    double at[kStepCount];
    at[0] = bench::wallMs();
    bench::GameBoot game;
    if (!game.prepare()) return 1;
    at[1] = bench::wallMs();
    if (!game.openPlatform(headless)) return 1;
    at[2] = bench::wallMs();
    if (!game.launchGame()) return 1;
    at[3] = bench::wallMs();
    // The first frame that shows the splash's picture: a frame drawn while
    // it is still decoding holds only the clear colour (no draw call).
    for (int n = 0; n < kMostFrames; ++n) {
        game.frame();
        glFinish();
        const eng::GlRenderer* gl = eng::GlRenderer::current();
        if (gl && gl->drawCalls() > 0) break;
    }
    at[4] = bench::wallMs();
    for (double t : at) std::printf("%.3f\n", t);
    return 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One program's launches: its command and the milliseconds of each step.
struct Contender {
    std::string name;
    std::vector<std::string> argv;
    std::vector<std::vector<double>> steps = std::vector<std::vector<double>>(kStepCount);
};

// Runs the program once; false if it failed or did not report every step.
bool runOnce(Contender& c) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::vector<char*> args;
    for (std::string& a : c.argv) args.push_back(a.data());
    args.push_back(nullptr);
    const double start = bench::wallMs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    FILE* in = fdopen(fds[0], "r");
    std::vector<double> got;
    double t = 0;
    while (got.size() < kStepCount && std::fscanf(in, "%lf", &t) == 1) got.push_back(t - start);
    std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got.size() != kStepCount) return false;
    for (int i = 0; i < kStepCount; ++i) c.steps[size_t(i)].push_back(got[size_t(i)]);
    return true;
}

// bench_minimal_gl, built beside this program.
std::string besideMe(const char* name) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return name;
    std::string path(self, size_t(n));
    return path.substr(0, path.rfind('/') + 1) + name;
}

}  // namespace

int main(int argc, char** argv) {
    bool window = false, child = false;
    int runs = 9;
    std::string also;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--child") == 0) child = true;
        else if (std::strcmp(argv[i], "--window") == 0) window = true;
        else if (std::strcmp(argv[i], "--also") == 0 && i + 1 < argc) also = argv[++i];
        else runs = std::max(1, std::atoi(argv[i]));
    }
    if (child) return launchOnce(!window);

    std::vector<Contender> programs;
    programs.push_back({"minimal", {besideMe("bench_minimal_gl")}});
    programs.push_back({"this build", {"/proc/self/exe", "--child"}});
    if (!also.empty()) programs.push_back({"other build", {also, "--child"}});
    for (Contender& c : programs)
        if (window) c.argv.push_back("--window");
    for (int r = 0; r < runs; ++r)
        for (Contender& c : programs)
            if (!runOnce(c)) {
                std::fprintf(stderr, "launch %d of %s failed\n", r + 1, c.argv[0].c_str());
                return 1;
            }

    std::printf("launch, %s, median of %d processes each (ms from exec)\n",
                window ? "in a window" : "headless", runs);
    std::printf("  %-22s", "step");
    for (const Contender& c : programs) std::printf(" %12s", c.name.c_str());
    for (size_t p = 1; p < programs.size(); ++p) std::printf(" %12s", (programs[p].name + " / min").c_str());
    std::printf("\n");
    for (int i = 0; i < kStepCount; ++i) {
        std::printf("  %-22s", kSteps[i]);
        for (const Contender& c : programs) std::printf(" %12.1f", median(c.steps[size_t(i)]));
        const double floor = median(programs[0].steps[size_t(i)]);
        for (size_t p = 1; p < programs.size(); ++p)
            std::printf(" %12.2f", median(programs[p].steps[size_t(i)]) / floor);
        std::printf("\n");
    }
    return 0;
}
