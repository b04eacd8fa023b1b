// The broken-content tour: files of the content pack in turn are
// truncated, emptied and replaced by random bytes, and a tour of every
// scene must keep running: a scene on screen, input back on within 5 s of
// game time, no crash and no sanitizer report. The damaged file is the only
// copy (no folder to fall back to).
//
// A run damages a sample of kSampled files, drawn with a seed it prints
// (a new one each run; BROKEN_CONTENT_SEED=S draws that run's sample again).
// The whole pack, which takes long, is
//
//     BROKEN_CONTENT_ALL=1 ./test_robustness --gtest_filter='BrokenContent.*'
//
// and BROKEN_CONTENT_SHARD=I/N then runs every N-th file from the I-th
// (0-based), for processes side by side.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/audio_sdl.h"
#include "engine/director.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/texture.h"
#include "robustness/scenes.h"
#include "support/harness.h"

namespace fs = std::filesystem;

namespace {

using robustness::collectTargets;

enum class Damage { Truncated, Emptied, RandomBytes };
constexpr Damage kDamages[] = {Damage::Truncated, Damage::Emptied, Damage::RandomBytes};
const char* damageName(Damage d) {
    switch (d) {
        case Damage::Truncated: return "truncated";
        case Damage::Emptied: return "emptied";
        case Damage::RandomBytes: return "random bytes";
    }
    return "";
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string damaged(const std::string& good, Damage d, std::mt19937& rng) {
    switch (d) {
        case Damage::Truncated: return good.substr(0, good.size() / 2);
        case Damage::Emptied: return {};
        case Damage::RandomBytes: {
            std::string out(std::max<size_t>(good.size(), 64), '\0');
            for (char& c : out) c = char(rng());
            return out;
        }
    }
    return {};
}

// A copy of the pack made of links to its files, but for one real damaged
// file.
class PackCopy {
public:
    explicit PackCopy(const std::vector<fs::path>& files) {
        std::string tmpl = (fs::temp_directory_path() / "broken-pack-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) return;
        dir_ = tmpl;
        for (const fs::path& f : files) fs::create_symlink(f, dir_ / f.filename());
    }
    ~PackCopy() {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    void damage(const fs::path& file, const std::string& bytes) {
        fs::remove(dir_ / file.filename());
        std::ofstream(dir_ / file.filename(), std::ios::binary) << bytes;
    }
    void restore(const fs::path& file) {
        fs::remove(dir_ / file.filename());
        fs::create_symlink(file, dir_ / file.filename());
    }
    std::string dir() const { return dir_.string(); }

private:
    fs::path dir_;
};

// Steps `seconds`; false once input stayed off for more than 5 s.
bool stepWatchingInput(GameHarness& h, double seconds, double& offSince) {
    eng::Director& d = eng::Director::get();
    for (double t = 0; t < seconds; t += GameHarness::kFrame) {
        h.frames(1);
        if (d.dispatcher().isEnabled()) offSince = -1;
        else if (offSince < 0) offSince = d.time();
        else if (d.time() - offSince > 5.0) return false;
    }
    return true;
}

// The tour: the launch to the main screen, then every scene from its
// factory, each tapped on its shown parts and left with the back key.
// Returns what went wrong, or "".
std::string tour(GameHarness& h, std::mt19937& rng) {
    double offSince = -1;
    eng::TextureCache::get().clear();  // the damaged copy must be read, not a cached good one
    h.launch();
    eng::Audio::get().setBackend(eng::makeSdlAudioBackend());  // sounds are decoded too
    if (!stepWatchingInput(h, 6, offSince)) return "input stayed off after the launch";
    for (const robustness::SceneStart& s : robustness::kStarts) {
        if (!s.create) continue;
        eng::Director::get().replaceScene(s.create());
        offSince = -1;
        if (!stepWatchingInput(h, 3, offSince)) return std::string("input stayed off in ") + s.name;
        for (int i = 0; i < 6; ++i) {
            std::vector<eng::Vec2> targets;
            if (eng::Scene* sc = h.runningScene()) collectTargets(sc, targets);
            if (!targets.empty()) {
                const eng::Vec2 p = targets[rng() % targets.size()];
                h.tap(p.x, p.y);
            }
            if (!stepWatchingInput(h, 0.7, offSince))
                return std::string("input stayed off after a tap in ") + s.name;
        }
        h.back();
        if (!stepWatchingInput(h, 1, offSince))
            return std::string("input stayed off after back in ") + s.name;
        if (!h.runningScene()) return std::string("no scene running after ") + s.name;
    }
    return "";
}

constexpr size_t kSampled = 6;

// The files this run damages: the sample its seed draws, or with
// BROKEN_CONTENT_ALL every file of its shard.
std::vector<fs::path> filesOfThisRun(const std::vector<fs::path>& files) {
    std::vector<fs::path> mine;
    if (std::getenv("BROKEN_CONTENT_ALL")) {
        unsigned shard = 0, shards = 1;
        if (const char* v = std::getenv("BROKEN_CONTENT_SHARD")) std::sscanf(v, "%u/%u", &shard, &shards);
        if (shards == 0 || shard >= shards) return mine;
        for (size_t i = shard; i < files.size(); i += shards) mine.push_back(files[i]);
        return mine;
    }
    unsigned seed = std::random_device{}();
    if (const char* v = std::getenv("BROKEN_CONTENT_SEED")) seed = unsigned(std::strtoul(v, nullptr, 10));
    std::fprintf(stderr, "broken content: sample of %zu files, BROKEN_CONTENT_SEED=%u\n", kSampled, seed);
    std::mt19937 pick(seed);
    std::sample(files.begin(), files.end(), std::back_inserter(mine), kSampled, pick);
    return mine;
}

TEST(BrokenContent, DamagedFilesKeepTheTourRunning) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(ENGINE_DEFAULT_CONTENT_DIR))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    const std::vector<fs::path> mine = filesOfThisRun(files);
    ASSERT_FALSE(mine.empty()) << "BROKEN_CONTENT_SHARD must be I/N with I < N";
    eng::setLogEcho(false);
    PackCopy pack(files);
    ASSERT_FALSE(pack.dir().empty());
    GameHarness::Options o;
    o.contentDirs = {pack.dir()};
    o.searchPack = false;
    GameHarness h(o);
    std::mt19937 rng(18);
    int runs = 0;
    int lines[3] = {0, 0, 0};  // tours whose log names the file: never, once, more often
    for (const fs::path& f : mine) {
        const std::string good = readAll(f);
        for (Damage d : kDamages) {
            SCOPED_TRACE(f.filename().string() + ", " + damageName(d));
            pack.damage(f, damaged(good, d, rng));
            const std::string failure = tour(h, rng);
            EXPECT_EQ(failure, "");
            ++runs;
            ++lines[std::min(h.logCount(f.filename().string()), 2)];
            pack.restore(f);
        }
        if (runs % 60 == 0) std::fprintf(stderr, "broken content: %d tours so far\n", runs);
    }
    std::fprintf(stderr,
                 "broken content: %zu files, %d damaged tours; the log names the file never in %d "
                 "(not read by the tour, or read fine), once in %d, more often in %d\n",
                 mine.size(), runs, lines[0], lines[1], lines[2]);
    eng::setLogEcho(true);
}

}  // namespace
