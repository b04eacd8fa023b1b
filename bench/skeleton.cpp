// Skeleton runtime costs: parsing the largest content-pack skeleton, and the
// per-frame update and draw of one and of six skeletons (CPU only: drawing
// goes to a renderer that only takes the vertices). Then a generated rig
// using the whole format: 100 bones, 10 ik, 10 transform and 10 path
// constraints, a clipped run of slots, two-colour slots and events (goal:
// update and draw in under 50 us). Last, for each of the game's skeletons
// and the rig: reading the skeleton (JSON text, and the same skeleton as a
// 3.8 binary export) against its parsed atlas, and one update (animation
// state, pose and world transforms).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "skeleton/model.h"
#include "skeleton/skel_encoder.h"
#include "skeleton/skeleton.h"

namespace {

const char* kLargest = "Boy_Girl";  // the largest skeleton file of the pack

// Stands in for a GL renderer so that drawing costs only the node's own work. The running vertex
// sum is the result the benchmarks hand to DoNotOptimize or divide by the iteration count.
struct DiscardRenderer : eng::Renderer {
    size_t vertices = 0;
    void drawTriangles(eng::Texture*, const eng::Vertex*, int nv, const uint16_t*, int,
                       eng::BlendFunc) override {
        vertices += size_t(nv);
    }
    void setColorMask(eng::ColorMask) override {}
    void flush() override {}
    int drawCalls() const override { return 0; }
};

void useContent() {
    eng::setLogEcho(false);
    eng::Files::get().setSearchPaths({std::string(ENGINE_DEFAULT_CONTENT_DIR) + "/"});
}

const std::vector<std::string> kCharacters = {"Boy_Girl", "boy-1 body - ani", "boy-2 body", "boy-3 body ani",
                                              "girl1",    "phase-1 -ani"};

void BM_ParseLargest(benchmark::State& state) {
    useContent();
    const std::string b = kLargest;
    for (auto _ : state) {
        auto data = skel::SkeletonData::load(b + ".json", b + ".atlas", 1);
        if (!data) {
            // SkipWithError only marks the run as failed; the return is what leaves the timing
            // loop.
            state.SkipWithError("content pack missing");
            return;
        }
        benchmark::DoNotOptimize(data.get());
    }
}
BENCHMARK(BM_ParseLargest)->Unit(benchmark::kMicrosecond);

// Gives an empty list if one skeleton fails to load, dropping those already made, so callers need
// only test empty(). Each skeleton must have at least one animation, because the index below is a
// remainder by their count.
std::vector<eng::Ptr<skel::SkeletonNode>> makeNodes(size_t n) {
    std::vector<eng::Ptr<skel::SkeletonNode>> nodes;
    for (size_t i = 0; i < n; ++i) {
        const std::string& b = kCharacters[i % kCharacters.size()];
        auto node = skel::SkeletonNode::createFromFiles(b + ".json", b + ".atlas", 1);
        if (!node) return {};
        const auto& anims = node->data()->animations();
        // Node i plays animation i modulo the count, so with three animations node 4 plays index
        // 1. Looping keeps the pose changing however many iterations the library picks.
        node->setAnimation(0, anims[i % anims.size()].name, true);
        node->setPosition(float(100 + 150 * i), 100);
        nodes.push_back(node);
    }
    return nodes;
}

// One frame: every node advances, then every node draws.
void BM_Frame(benchmark::State& state) {
    useContent();
    auto nodes = makeNodes(size_t(state.range(0)));
    if (nodes.empty()) {
        state.SkipWithError("content pack missing");
        return;
    }
    DiscardRenderer r;
    for (auto _ : state) {
        // The step is fixed and not measured, so a slow machine poses the same sequence of frames
        // as a fast one.
        for (auto& n : nodes) n->update(1.0f / 60);
        for (auto& n : nodes) n->draw(r, n->nodeToParent(), 255);
    }
    benchmark::DoNotOptimize(r.vertices);
}
BENCHMARK(BM_Frame)->Arg(1)->Arg(6)->Unit(benchmark::kMicrosecond);

// Together with BM_DrawOnly this splits the one-skeleton figure of BM_Frame into its two halves.
void BM_UpdateOnly(benchmark::State& state) {
    useContent();
    auto nodes = makeNodes(1);
    if (nodes.empty()) {
        state.SkipWithError("content pack missing");
        return;
    }
    for (auto _ : state) nodes[0]->update(1.0f / 60);
}
BENCHMARK(BM_UpdateOnly)->Unit(benchmark::kMicrosecond);

void BM_DrawOnly(benchmark::State& state) {
    useContent();
    auto nodes = makeNodes(1);
    if (nodes.empty()) {
        state.SkipWithError("content pack missing");
        return;
    }
    DiscardRenderer r;
    // Poses the skeleton once outside the timing; the loop then draws that same pose again and
    // again.
    nodes[0]->update(1.0f / 60);
    for (auto _ : state) nodes[0]->draw(r, eng::Affine::identity(), 255);
    benchmark::DoNotOptimize(r.vertices);
}
BENCHMARK(BM_DrawOnly)->Unit(benchmark::kMicrosecond);

// The generated rig: ten limbs of six bones (the last of five), each with a
// two-bone ik, a transform constraint toward a leader bone and a path
// constraint laying two bones along a curve; the first limb is clipped.
// Also that rig in a crossfade between two poses.
std::string rigJson() {
    std::string bones = R"({"name":"root"})", slots, skin, ik, tc, pc, keys;
    auto add = [](std::string& list, const std::string& item) { list += (list.empty() ? "" : ",") + item; };
    for (int k = 0; k < 10; ++k) {
        const std::string K = std::to_string(k);
        const int chain = k == 9 ? 5 : 6;
        for (int i = 0; i < chain; ++i) {
            std::string name = "l" + K + "_" + std::to_string(i);
            std::string parent = i == 0 ? "root" : "l" + K + "_" + std::to_string(i - 1);
            add(bones, R"({"name":")" + name + R"(","parent":")" + parent + R"(","x":)" +
                           (i == 0 ? std::to_string(k * 20 - 100) : "12") + R"(,"rotation":10,"length":12})");
            add(slots, R"({"name":")" + name + R"(","bone":")" + name + R"(","attachment":"r")" +
                           (k % 3 == 0 ? R"(,"dark":"203040")" : "") + "}");
            add(skin, "\"" + name + R"(":{"r":{"path":")" + (i % 2 ? "head" : "arm") +
                          R"(","x":6,"width":12,"height":6}})");
        }
        add(bones,
            R"({"name":"t)" + K + R"(","parent":"root","x":)" + std::to_string(k * 20 - 90) + R"(,"y":30})");
        add(bones, R"({"name":"lead)" + K + R"(","parent":"root","y":-20,"rotation":30})");
        add(bones, R"({"name":"p)" + K + R"(_0","parent":"root","length":10})");
        add(bones, R"({"name":"p)" + K + R"(_1","parent":"p)" + K + R"(_0","x":10,"length":10})");
        add(slots, R"({"name":"path)" + K + R"(","bone":"root","attachment":"path"})");
        add(skin, R"("path)" + K +
                      R"(":{"path":{"type":"path","vertexCount":6,"lengths":[60],)"
                      R"("vertices":[0,-20,0,0,0,20,40,60,60,60,80,60]}})");
        add(ik, R"({"name":"ik)" + K + R"(","order":)" + std::to_string(3 * k) + R"(,"bones":["l)" + K +
                    R"(_0","l)" + K + R"(_1"],"target":"t)" + K + R"("})");
        add(tc, R"({"name":"tc)" + K + R"(","order":)" + std::to_string(3 * k + 1) + R"(,"bones":["l)" + K +
                    R"(_3"],"target":"lead)" + K +
                    R"(","rotateMix":0.5,"translateMix":0.2,"scaleMix":0.5,"shearMix":0})");
        add(pc, R"({"name":"pc)" + K + R"(","order":)" + std::to_string(3 * k + 2) + R"(,"bones":["p)" + K +
                    R"(_0","p)" + K + R"(_1"],"target":"path)" + K +
                    R"(","spacingMode":"fixed","spacing":15,)"
                    R"("rotateMode":"chain","position":0.1})");
        add(keys, R"("t)" + K +
                      R"(":{"translate":[{"time":0},{"time":1,"x":10,"y":-15},{"time":2}]},)"
                      R"("l)" +
                      K + R"(_4":{"rotate":[{"time":0},{"time":1,"angle":40},{"time":2}]})");
    }
    add(slots, R"({"name":"clip","bone":"root","attachment":"clip"})");
    add(skin, R"("clip":{"clip":{"type":"clipping","end":"l0_5","vertexCount":5,)"
              R"("vertices":[-120,-40,-60,-40,-60,40,-90,0,-120,40]}})");
    // The clip comes first in the draw order.
    slots = R"({"name":"clip","bone":"root","attachment":"clip"},)" +
            slots.substr(0, slots.rfind(R"(,{"name":"clip")"));
    return R"({"skeleton":{"spine":"3.8.99"},"bones":[)" + bones + R"(],"slots":[)" + slots + R"(],"ik":[)" +
           ik + R"(],"transform":[)" + tc + R"(],"path":[)" + pc +
           R"(],"skins":[{"name":"default","attachments":{)" + skin +
           R"(}}],"events":{"step":{}},"animations":{"move":{"bones":{)" + keys +
           R"(},"paths":{"pc0":{"position":[{"time":0,"position":0.1},{"time":2,"position":0.5}]}},)"
           R"("events":[{"time":0.5,"name":"step"},{"time":1.5,"name":"step"}]}}})";
}

// The rig's file in a scratch folder of this process, the atlas beside the
// test fixtures.
const std::string& rigFolder() {
    // The static writes the rig once, on the first call, and the process id keeps two runs at the
    // same time out of each other's folder.
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("skeleton-rig-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        std::ofstream(d / "rig.json") << rigJson();
        std::atexit([] { std::filesystem::remove_all(rigFolder()); });
        return d.string() + "/";
    }();
    return dir;
}

// Sets the paths on each call, unlike useContent(), so a rig benchmark does not depend on what ran
// before it. The rig file is written here, ahead of the timing loops.
void useRig() {
    eng::setLogEcho(false);
    eng::Files::get().setSearchPaths({rigFolder(), BENCH_SKELETON_FIXTURES});
}

void BM_RigParse(benchmark::State& state) {
    useRig();
    for (auto _ : state) {
        auto data = skel::SkeletonData::load("rig.json", "hero.atlas", 1);
        if (!data) {
            state.SkipWithError("the rig does not load");
            return;
        }
        benchmark::DoNotOptimize(data.get());
    }
}
BENCHMARK(BM_RigParse)->Unit(benchmark::kMicrosecond);

void BM_RigUpdateAndDraw(benchmark::State& state) {
    useRig();
    auto node = skel::SkeletonNode::createFromFiles("rig.json", "hero.atlas", 1);
    if (!node) {
        state.SkipWithError("the rig does not load");
        return;
    }
    node->setAnimation(0, "move", true);
    int events = 0;
    // Counting gives the listener a body to run, so delivering events is part of the timed work.
    node->setEventListener([&](int, const skel::TrackEntry&, const skel::Event&) { ++events; });
    DiscardRenderer r;
    for (auto _ : state) {
        node->update(1.0f / 60);
        node->draw(r, eng::Affine::identity(), 255);
    }
    // An average, read after the loop when the iteration count is final. One pass of "move" is 120
    // frames.
    state.counters["vertices/frame"] = double(r.vertices) / double(state.iterations());
    benchmark::DoNotOptimize(events);
}
BENCHMARK(BM_RigUpdateAndDraw)->Unit(benchmark::kMicrosecond);

// The same rig for ever in a crossfade: two poses applied and blended each frame.
void BM_RigCrossfadeUpdateAndDraw(benchmark::State& state) {
    useRig();
    auto node = skel::SkeletonNode::createFromFiles("rig.json", "hero.atlas", 1);
    if (!node) {
        state.SkipWithError("the rig does not load");
        return;
    }
    // A mix of a million seconds would take 60 million frames of 1/60 s to finish, so the fade
    // stays near its start for the whole run.
    node->setDefaultMix(1e6f);
    node->setAnimation(0, "move", true);
    // Moves the first playback on by half a second before the second one starts from zero, so the
    // two blended poses differ.
    node->update(0.5f);
    node->setAnimation(0, "move", true);
    DiscardRenderer r;
    for (auto _ : state) {
        node->update(1.0f / 60);
        node->draw(r, eng::Affine::identity(), 255);
    }
    benchmark::DoNotOptimize(r.vertices);
}
BENCHMARK(BM_RigCrossfadeUpdateAndDraw)->Unit(benchmark::kMicrosecond);

// The game's six skeletons and the rig, by index: 0..5, 6 the rig.
struct Skeleton {
    std::string name, json, skel;  // the JSON text, and the same as a 3.8 binary
    skel::Atlas atlas;             // parsed, pages not loaded
};

const Skeleton& skeletonFile(size_t i) {
    static std::vector<std::unique_ptr<Skeleton>> all = [] {
        std::vector<std::unique_ptr<Skeleton>> out;
        useContent();
        std::vector<std::string> names = kCharacters;
        names.push_back("rig");
        for (const std::string& n : names) {
            auto sk = std::make_unique<Skeleton>();
            sk->name = n;
            const bool rig = n == "rig";
            auto json = rig ? std::optional<std::string>(rigJson()) : eng::Files::get().readText(n + ".json");
            std::ifstream heroAtlas(std::string(BENCH_SKELETON_FIXTURES) + "hero.atlas");
            auto atlas =
                rig ? std::optional<std::string>(std::string(std::istreambuf_iterator<char>(heroAtlas), {}))
                    : eng::Files::get().readText(n + ".atlas");
            std::string error;
            if (!json || !atlas || !sk->atlas.parse(*atlas, "", false, error)) return decltype(out){};
            sk->json = *json;
            sk->skel = skel_test::SkelEncoder::encode(nlohmann::ordered_json::parse(sk->json), "3.8.99");
            out.push_back(std::move(sk));
        }
        return out;
    }();
    static const Skeleton none;
    return i < all.size() ? *all[i] : none;
}

template <class Read>
void readSkeleton(benchmark::State& state, Read read) {
    const Skeleton& sk = skeletonFile(size_t(state.range(0)));
    if (sk.json.empty()) {
        state.SkipWithError("content pack missing");
        return;
    }
    state.SetLabel(sk.name);
    for (auto _ : state) {
        skel::SkeletonData::Impl d;
        d.atlas = sk.atlas;
        std::string error;
        if (!read(sk, d, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(d.bones.data());
    }
}

void BM_ReadJson(benchmark::State& state) {
    readSkeleton(state, [](const Skeleton& sk, skel::SkeletonData::Impl& d, std::string& error) {
        return skel::readSkeletonJson(sk.json, 1, d, error);
    });
}
BENCHMARK(BM_ReadJson)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

void BM_ReadBinary(benchmark::State& state) {
    readSkeleton(state, [](const Skeleton& sk, skel::SkeletonData::Impl& d, std::string& error) {
        return skel::readSkeletonBinary(sk.skel, 1, d, error);
    });
}
BENCHMARK(BM_ReadBinary)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

// One update of a node playing each animation of the skeleton in turn
// (a second each, looping).
void BM_Update(benchmark::State& state) {
    const size_t i = size_t(state.range(0));
    if (i == kCharacters.size()) useRig();
    else useContent();
    const std::string& b = i == kCharacters.size() ? std::string("rig") : kCharacters[i];
    auto node = skel::SkeletonNode::createFromFiles(b + ".json",
                                                    i == kCharacters.size() ? "hero.atlas" : b + ".atlas", 1);
    if (!node) {
        state.SkipWithError("content pack missing");
        return;
    }
    state.SetLabel(b);
    const auto& anims = node->data()->animations();
    size_t frame = 0;
    for (auto _ : state) {
        if (frame++ % 60 == 0) node->setAnimation(0, anims[(frame / 60) % anims.size()].name, true);
        node->update(1.0f / 60);
    }
}
BENCHMARK(BM_Update)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);
// The same for a fixed 600 frames, for counting instructions (valgrind
// --tool=callgrind --toggle-collect='skel::SkeletonNode::update*').
BENCHMARK(BM_Update)->Name("BM_Update600")->DenseRange(0, 6)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

// Expands to main(), so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
