// Launch to the splash's first drawn frame, headless, as a new process:
//
//     bench_launch [RUNS]
//
// Starts itself RUNS times (default 9) and prints the median milliseconds
// from the exec to each step of a launch: main reached (program loading),
// the host and the native entry, the GL context, the game's launch, and the
// first frame drawn and finished (glFinish) by the GL renderer.
#include <GLES2/gl2.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game_boot.h"

namespace {

constexpr const char* kSteps[] = {"main reached", "host + native entry", "GL context", "game launched",
                                  "first frame drawn"};
constexpr int kStepCount = 5;

// The child: one launch, its wall-clock milestones on stdout.
int launchOnce() {
    double at[kStepCount];
    at[0] = bench::wallMs();
    bench::GameBoot game;
    if (!game.prepare()) return 1;
    at[1] = bench::wallMs();
    if (!game.openPlatform(true)) return 1;
    at[2] = bench::wallMs();
    if (!game.launchGame()) return 1;
    at[3] = bench::wallMs();
    game.frame();
    glFinish();
    at[4] = bench::wallMs();
    for (double t : at) std::printf("%.3f\n", t);
    return 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return launchOnce();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    std::vector<std::vector<double>> steps(kStepCount);
    for (int r = 0; r < runs; ++r) {
        int fds[2];
        if (pipe(fds) != 0) return 1;
        const double start = bench::wallMs();
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            execl("/proc/self/exe", argv[0], "--child", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        FILE* in = fdopen(fds[0], "r");
        double t = 0;
        for (int i = 0; i < kStepCount && std::fscanf(in, "%lf", &t) == 1; ++i) steps[size_t(i)].push_back(t - start);
        std::fclose(in);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || steps[kStepCount - 1].size() != size_t(r) + 1) {
            std::fprintf(stderr, "launch %d failed\n", r + 1);
            return 1;
        }
    }
    std::printf("launch, headless, median of %d processes (ms from exec)\n", runs);
    for (int i = 0; i < kStepCount; ++i) std::printf("  %-22s %8.1f\n", kSteps[i], median(steps[size_t(i)]));
    return 0;
}
