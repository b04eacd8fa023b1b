// Shared set-up for engine tests: a clean director with a 1024 x 768 design
// surface, a running scene, captured log lines and trace events.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/trace.h"

namespace enginetest {

// Sixty default steps make one second, which the tests use to turn durations into step counts.
constexpr float kFrame = 1.0f / 60;

class EngineTest : public ::testing::Test {
protected:
    // The director is shared between tests, so whatever an earlier one may have left in it is
    // cleared first. The sinks are added before the scene runs, so they also catch what starting
    // it logs or traces.
    void SetUp() override {
        eng::setLogEcho(false);
        eng::Director& d = eng::Director::get();
        d.reset();
        d.setRenderer(nullptr);
        d.setReplaceHook(nullptr);
        d.setRunHook(nullptr);
        d.setFrameSize({1024, 768});
        d.setDesignSize({1024, 768});
        logSink_ = eng::addLogSink([this](const std::string& l) { logs.push_back(l); });
        traceSink_ = eng::addTraceListener([this](const eng::TraceEvent& e) { events.push_back(e); });
        scene = eng::Scene::create();
        d.runWithScene(scene);
    }
    void TearDown() override {
        // Both sinks hold a pointer to this fixture and must be gone before it is destroyed.
        eng::removeLogSink(logSink_);
        eng::removeTraceListener(traceSink_);
        eng::Director::get().reset();
    }

    eng::Director& director() { return eng::Director::get(); }
    void steps(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) director().step(dt);
    }
    // Taps at a design point (the window is 1024 x 768, so view y is flipped).
    void touchDown(eng::Vec2 design) { director().queueTouchDown(director().designToView(design)); }
    // Like the other touch helpers, this just queues the event; listeners hear of it during the
    // next step.
    void touchMove(eng::Vec2 design) { director().queueTouchMove(director().designToView(design)); }
    void touchUp(eng::Vec2 design) { director().queueTouchUp(director().designToView(design)); }
    // Counts lines, so a line that contains the text twice counts once.
    int logsContaining(const std::string& part) const {
        int n = 0;
        for (const auto& l : logs)
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }
    std::vector<eng::TraceEvent> eventsNamed(const std::string& ev) const {
        std::vector<eng::TraceEvent> out;
        for (const auto& e : events)
            if (e.ev == ev) out.push_back(e);
        return out;
    }

    // A second reference to the first running scene. A test that wants the scene destroyed on
    // replacement has to clear it.
    eng::Ptr<eng::Scene> scene;
    std::vector<std::string> logs;
    std::vector<eng::TraceEvent> events;

private:
    int logSink_ = 0, traceSink_ = 0;
};

}  // namespace enginetest
