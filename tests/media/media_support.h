// Shared by the media tests: one headless GL context for the whole run, a
// scratch folder, solid-colour textures and pixel probes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/gl_renderer.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/texture.h"

namespace media_test {

// The headless platform (offscreen GL), made once; null when GL is missing.
// It lives until the process ends: tearing the GL driver down at exit would
// unload it before the leak checker can name its own allocations.
inline eng::Platform* platform() {
    static eng::Platform* p = [] {
        eng::setLogEcho(false);
        eng::PlatformConfig cfg;
        cfg.headless = true;
        cfg.audio = false;
        cfg.vsync = false;
        return eng::Platform::create(cfg).release();
    }();
    return p;
}

inline eng::GlRenderer& gl() {
    platform();
    return *eng::GlRenderer::current();
}

// A fresh folder under the build tree for files a test writes.
// One folder per process: ctest runs test cases as parallel processes.
inline std::string scratchDir(const std::string& name) {
    std::filesystem::path p =
        std::filesystem::path(TEST_BINARY_DIR) / "media-scratch" / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string() + "/";
}

inline eng::Ptr<eng::Texture> solid(int w, int h, eng::Color4B c) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return eng::Texture::fromPixels(w, h, std::move(px));
}

// RGBA of pixel (x, y) in an image whose row 0 is the top row, given a
// point in design units with y up.
struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    eng::Color4B at(int x, int yUp) const {
        int row = h - 1 - yUp;
        const uint8_t* p = &px[(size_t(row) * size_t(w) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// Captures every log line while alive.
struct LogCapture {
    std::vector<std::string> lines;
    int handle;
    LogCapture() : handle(eng::addLogSink([this](const std::string& l) { lines.push_back(l); })) {}
    ~LogCapture() { eng::removeLogSink(handle); }
    int count(const std::string& part) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(part) != std::string::npos;
        return n;
    }
};

}  // namespace media_test

// The offscreen GL context is part of the test environment: its absence fails.
#define REQUIRE_GL() ASSERT_NE(media_test::platform(), nullptr) << "no offscreen GL context"
