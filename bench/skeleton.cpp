// Skeleton runtime costs: parsing the largest content-pack skeleton, and the
// per-frame update and draw of one and of six skeletons (CPU only: drawing
// goes to a renderer that only takes the vertices).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "skeleton/skeleton.h"

namespace {

const char* kLargest = "Boy_Girl";  // the largest skeleton file of the pack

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
    static bool done = [] {
        eng::setLogEcho(false);
        eng::Files::get().setSearchPaths({std::string(ENGINE_DEFAULT_CONTENT_DIR) + "/"});
        return true;
    }();
    (void)done;
}

const std::vector<std::string> kCharacters = {"Boy_Girl", "boy-1 body - ani", "boy-2 body",
                                              "boy-3 body ani", "girl1", "phase-1 -ani"};

void BM_ParseLargest(benchmark::State& state) {
    useContent();
    const std::string b = kLargest;
    for (auto _ : state) {
        auto data = skel::SkeletonData::load(b + ".json", b + ".atlas", 1);
        if (!data) {
            state.SkipWithError("content pack missing");
            return;
        }
        benchmark::DoNotOptimize(data.get());
    }
}
BENCHMARK(BM_ParseLargest)->Unit(benchmark::kMicrosecond);

std::vector<eng::Ptr<skel::SkeletonNode>> makeNodes(size_t n) {
    std::vector<eng::Ptr<skel::SkeletonNode>> nodes;
    for (size_t i = 0; i < n; ++i) {
        const std::string& b = kCharacters[i % kCharacters.size()];
        auto node = skel::SkeletonNode::createFromFiles(b + ".json", b + ".atlas", 1);
        if (!node) return {};
        const auto& anims = node->data()->animations();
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
        for (auto& n : nodes) n->update(1.0f / 60);
        for (auto& n : nodes) n->draw(r, n->nodeToParent(), 255);
    }
    benchmark::DoNotOptimize(r.vertices);
}
BENCHMARK(BM_Frame)->Arg(1)->Arg(6)->Unit(benchmark::kMicrosecond);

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
    nodes[0]->update(1.0f / 60);
    for (auto _ : state) nodes[0]->draw(r, eng::Affine::identity(), 255);
    benchmark::DoNotOptimize(r.vertices);
}
BENCHMARK(BM_DrawOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
