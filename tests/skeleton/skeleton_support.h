// Shared by the skeleton tests: content lookup on the fixtures plus a
// scratch folder, a log recorder and a renderer that records draw calls.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/texture.h"
#include "skeleton/skeleton.h"

namespace skel_test {

// Gives each skeleton test its own content folder and ways to observe the result.
// SkeletonTest::SetUp() points the file search at a fresh scratch folder followed by the fixtures,
// and TearDown() puts the earlier paths back, so a fixture that overrides SetUp() must call this
// one before loading anything. LogRecorder collects log lines while it is in scope, and Recorder
// stands in for the renderer and keeps what is drawn.
inline std::string fixtures() { return std::string(TEST_SOURCE_DIR) + "/skeleton/fixtures/"; }

struct LogRecorder {
    std::vector<std::string> lines;
    int handle;
    // The sink holds `this`, so a recorder must stay where it was built and not be copied.
    LogRecorder() : handle(eng::addLogSink([this](const std::string& l) { lines.push_back(l); })) {}
    ~LogRecorder() { eng::removeLogSink(handle); }
    int count(const std::string& exact) const {
        int n = 0;
        for (const auto& l : lines) n += l == exact;
        return n;
    }
};

struct Recorder : eng::Renderer {
    struct Call {
        eng::Texture* tex;
        std::vector<eng::Vertex> verts;
        std::vector<uint16_t> idx;
        eng::BlendFunc blend;
    };
    std::vector<Call> calls;
    void drawTriangles(eng::Texture* tex, const eng::Vertex* v, int nv, const uint16_t* idx, int ni,
                       eng::BlendFunc blend) override {
        // Vertices and indices are copied, so they can be checked after the draw has ended; the
        // texture is kept as a bare pointer.
        calls.push_back({tex, {v, v + nv}, {idx, idx + ni}, blend});
    }
    void setColorMask(eng::ColorMask) override {}
    void flush() override {}
    int drawCalls() const override { return int(calls.size()); }
    // Joined in drawing order. Each call's indices still count from its own first vertex.
    std::vector<eng::Vertex> allVertices() const {
        std::vector<eng::Vertex> out;
        for (const auto& c : calls) out.insert(out.end(), c.verts.begin(), c.verts.end());
        return out;
    }
};

// Content lookup: a scratch folder (for files a test writes) then the fixtures.
class SkeletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogEcho(false);
        // one folder per process: ctest runs the cases side by side
        scratch_ = std::filesystem::path(TEST_BINARY_DIR) / "skeleton-scratch" /
                   (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                    std::to_string(::getpid()));
        std::filesystem::remove_all(scratch_);
        std::filesystem::create_directories(scratch_);
        saved_ = eng::Files::get().searchPaths();
        eng::Files::get().setSearchPaths({scratch_.string() + "/", fixtures()});
    }
    void TearDown() override { eng::Files::get().setSearchPaths(saved_); }

    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test loads it.
        std::ofstream(scratch_ / name, std::ios::binary) << text;
    }
    eng::Ptr<skel::SkeletonNode> hero(float scale = 1) {
        return skel::SkeletonNode::createFromFiles("hero.json", "hero.atlas", scale);
    }

    std::filesystem::path scratch_;
    std::vector<std::string> saved_;
};

}  // namespace skel_test
