// How soon a sound not yet in memory is heard after it is played, and what
// the play costs the thread that plays it: every sound of the pack in turn,
// played at the start of a 60 Hz frame with SDL's disk audio driver, which
// writes the mixer's output to a file.
//
//     bench_voice_onset [ROUNDS] [CONTENT] [each]
//
// The onset is measured in the mix itself: the file's length when play() is
// called is where the mixer stands then, and the first sample that is not
// silence after it is where the sound begins. The mixer starts a channel at
// the start of a buffer (1024 frames, 23.2 ms), so onsets come in steps of
// a buffer. Between two sounds the effects are stopped and let go (as at a
// scene change), so each play decodes its file. ROUNDS (default 1) plays the
// pack that many times; CONTENT defaults to the generated pack; `each` also
// prints every play's onset (ms) and sound, for pairing two builds' runs.
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio.h"
#include "engine/audio_sdl.h"
#include "engine/log.h"

namespace {

constexpr double kRate = 44100;  // the mixer's output: 16-bit stereo
constexpr auto kFrame = std::chrono::microseconds(16667);

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Frames of the mix written so far.
long mixedFrames(const std::string& file) {
    struct stat st {};
    return stat(file.c_str(), &st) == 0 ? long(st.st_size / 4) : 0;
}

// Sleeps whole frames from `start` on, as a paced main thread does.
void frames(std::chrono::steady_clock::time_point& start, int n) {
    for (int i = 0; i < n; ++i) std::this_thread::sleep_until(start += kFrame);
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const std::filesystem::path content = argc > 2 ? argv[2] : ENGINE_DEFAULT_CONTENT_DIR;
    const bool each = argc > 3 && std::string(argv[3]) == "each";
    eng::setLogEcho(std::getenv("BENCH_LOG") != nullptr);
    std::vector<std::string> sounds;
    for (const auto& e : std::filesystem::directory_iterator(content))
        if (e.path().extension() == ".mp3") sounds.push_back(e.path().string());
    std::sort(sounds.begin(), sounds.end());
    const std::string mix =
        (std::filesystem::temp_directory_path() / ("voice-onset-" + std::to_string(getpid()) + ".raw"))
            .string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", mix.c_str(), 1);
    auto audio = eng::makeSdlAudioBackend();
    if (!audio || sounds.empty()) {
        std::fprintf(stderr, "no disk audio device, or no sounds in %s\n", content.c_str());
        return 1;
    }
    struct Play {
        long at;
        double cpu;
    };
    std::vector<Play> plays;
    auto start = std::chrono::steady_clock::now();
    frames(start, 10);
    for (int round = 0; round < rounds; ++round)
        for (const std::string& s : sounds) {
            const long at = mixedFrames(mix);
            const double c0 = threadCpuMs();
            audio->playEffect(s, false, 1, 0, 1);
            plays.push_back({at, threadCpuMs() - c0});
            frames(start, 15);  // heard for a quarter of a second
            audio->stopAllEffects();
            audio->releaseIdle();
            frames(start, 10);  // and silence before the next
        }
    audio.reset();
    std::vector<int16_t> pcm(size_t(mixedFrames(mix)) * 2);
    std::ifstream(mix, std::ios::binary)
        .read(reinterpret_cast<char*>(pcm.data()), std::streamsize(pcm.size() * 2));
    std::filesystem::remove(mix);
    std::vector<double> onsets, cpus;
    int silent = 0;
    for (size_t i = 0; i < plays.size(); ++i) {
        const long end = i + 1 < plays.size() ? plays[i + 1].at : long(pcm.size() / 2);
        long f = plays[i].at;
        while (f < end && pcm[size_t(f) * 2] == 0 && pcm[size_t(f) * 2 + 1] == 0) ++f;
        cpus.push_back(plays[i].cpu);
        if (f >= end) ++silent;
        else onsets.push_back(double(f - plays[i].at) / kRate * 1e3);
        if (each)
            std::printf("%.1f %s\n", f >= end ? -1.0 : onsets.back(),
                        std::filesystem::path(sounds[i % sounds.size()]).filename().c_str());
    }
    std::printf("%zu plays of %zu sounds, %d not heard\n", plays.size(), sounds.size(), silent);
    double sum = 0;
    for (double o : onsets) sum += o;
    std::printf("onset after play(), ms: mean %.1f, median %.1f, 90th %.1f, max %.1f\n",
                onsets.empty() ? 0 : sum / double(onsets.size()), percentile(onsets, 0.5),
                percentile(onsets, 0.9), percentile(onsets, 1.0));
    std::printf("play() on the calling thread, CPU ms: median %.2f, 90th %.2f, max %.2f\n",
                percentile(cpus, 0.5), percentile(cpus, 0.9), percentile(cpus, 1.0));
    return 0;
}
