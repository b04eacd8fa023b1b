// Particle systems: emission over time, duration, stop / reset, emitter
// modes, movement of the system, and bad files.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/particles.h"
#include "engine/renderer.h"
#include "media_support.h"

using namespace eng;

namespace {

// Collects particle quads (their centres in world units) without GL.
struct QuadRecorder : Renderer {
    // Centres gather one entry per quad over every draw call, so a test takes a new recorder for
    // each picture it wants to inspect.
    std::vector<Vec2> centres;
    std::vector<float> widths;  // bottom edge length of each quad
    std::vector<BlendFunc> blends;
    // Vertices come four to a quad, and corners i and i + 3 lie diagonally opposite, so their
    // midpoint is the centre even when the quad is rotated. With n = 8 the loop reads quads at 0
    // and 4; a trailing group of fewer than four is skipped. Blends get one entry per call rather
    // than per quad, which is why drawCalls() can return their number.
    void drawTriangles(Texture*, const Vertex* v, int n, const uint16_t*, int, BlendFunc b) override {
        for (int i = 0; i + 3 < n; i += 4) {
            centres.push_back(Vec2((v[i].x + v[i + 3].x) / 2, (v[i].y + v[i + 3].y) / 2));
            widths.push_back(Vec2(v[i].x, v[i].y).distance(Vec2(v[i + 1].x, v[i + 1].y)));
        }
        blends.push_back(b);
    }
    void setColorMask(ColorMask) override {}
    void flush() override {}
    int drawCalls() const override { return int(blends.size()); }
};

// Returns the bare name, not the path: the fixture makes dir the only search path, so the name is
// enough for ParticleSystem::create. The stream is a temporary that closes at the end of its
// statement, so the file is complete on return.
std::string writePlist(const std::string& dir, const std::string& name, const std::string& body) {
    std::ofstream(dir + name) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<plist version=\"1.0\"><dict>"
                              << body << "</dict></plist>\n";
    return name;
}

// std::to_string writes six decimals, so 0.5 becomes 0.500000 and anything smaller than that
// precision would be written as zero.
std::string real(const char* k, double v) {
    return std::string("<key>") + k + "</key><real>" + std::to_string(v) + "</real>";
}

class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = media_test::scratchDir("particles");
        // The search paths belong to the shared Files object, so they are kept here and put back
        // in TearDown; otherwise later tests would look for their files in this scratch folder.
        saved = Files::get().searchPaths();
        Files::get().setSearchPaths({dir});
    }
    void TearDown() override { Files::get().setSearchPaths(saved); }
    void run(ParticleSystem& p, float seconds) {
        // The small slack keeps rounding in the summed t from adding a step: 0.25 s is exactly 15
        // steps of 1/60 s.
        for (float t = 0; t < seconds - 1e-4f; t += 1.0f / 60) p.update(1.0f / 60);
    }
    std::string dir;
    std::vector<std::string> saved;
};

}  // namespace

TEST_F(Particles, EmitsAtMaxOverLifeAndStopsAfterDuration) {
    std::string f = writePlist(dir, "burst.plist",
                               real("maxParticles", 20) + real("particleLifespan", 1) +
                                   real("duration", 0.5) + real("speed", 0) + real("angleVariance", 0));
    Ptr<ParticleSystem> p = ParticleSystem::create(f);
    ASSERT_TRUE(p);
    run(*p, 0.25f);
    EXPECT_NEAR(p->particleCount(), 5, 1) << "20 per 1 s life = 20 per second";
    EXPECT_TRUE(p->isActive());
    run(*p, 0.5f);
    EXPECT_FALSE(p->isActive()) << "duration over";
    // 0.75 s have passed, but births ended at 0.5 s, giving 20 x 0.5 = 10. The oldest is still
    // younger than its 1 s life, so none has gone yet.
    int n = p->particleCount();
    EXPECT_NEAR(n, 10, 1);
    // The last births, at about 0.5 s, end at about 1.5 s; this run reaches 1.85 s.
    run(*p, 1.1f);
    EXPECT_EQ(p->particleCount(), 0) << "live particles finish, no new ones";
}

TEST_F(Particles, ForeverKeepsThePoolFullAndStopResetRestart) {
    std::string f = writePlist(dir, "loop.plist",
                               real("maxParticles", 10) + real("particleLifespan", 0.5) +
                                   real("duration", -1) + real("particleLifespanVariance", 0));
    Ptr<ParticleSystem> p = ParticleSystem::create(f);
    run(*p, 3);
    EXPECT_TRUE(p->isActive());
    // Three seconds are six lifetimes, so the pool has turned over several times. The lower bound
    // leaves room for slots that wait for their next birth after a death.
    EXPECT_GE(p->particleCount(), 8);
    EXPECT_LE(p->particleCount(), 10);
    p->stopSystem();
    EXPECT_FALSE(p->isActive());
    EXPECT_GT(p->particleCount(), 0) << "stopping lets live particles finish";
    // Longer than the 0.5 s life, which has no variance here, so even a particle born just before
    // the stop is gone.
    run(*p, 0.6f);
    EXPECT_EQ(p->particleCount(), 0);
    p->resetSystem();
    EXPECT_TRUE(p->isActive());
    run(*p, 0.2f);
    EXPECT_GT(p->particleCount(), 0);
    // Unlike the reset above, which found an empty pool, this one comes while particles are alive.
    p->resetSystem();
    EXPECT_EQ(p->particleCount(), 0) << "reset drops live particles";
}

TEST_F(Particles, GravityAndRadiusModesMoveAsConfigured) {
    // With a single slot, the rate from maximum over life would be 1 / 5 per second and the first
    // birth would come late. An emissionRate of 100 gives 100 / 60, more than one birth in the
    // first step, so the particle falls for nearly the whole second.
    std::string g = writePlist(dir, "fall.plist",
                               real("maxParticles", 1) + real("particleLifespan", 5) + real("duration", -1) +
                                   real("emissionRate", 100) + real("speed", 0) + real("gravityy", -100));
    Ptr<ParticleSystem> p = ParticleSystem::create(g);
    p->setPosition(100, 500);
    run(*p, 1.0f);
    QuadRecorder rec;
    p->visit(rec, Affine::identity(), 255);
    ASSERT_EQ(rec.centres.size(), 1u);
    EXPECT_NEAR(rec.centres[0].x, 100, 0.5);
    // 100 x 1 x 1 / 2 = 50 units of fall; the tolerance covers the stepwise integration and the
    // time of birth.
    EXPECT_NEAR(rec.centres[0].y, 500 - 50, 6) << "about g t^2 / 2 after 1 s";

    // Equal inner and outer radii hold each particle 80 units from the centre at whatever angle it
    // has reached.
    std::string r =
        writePlist(dir, "ring.plist",
                   "<key>emitterType</key><integer>1</integer>" + real("maxParticles", 30) +
                       real("particleLifespan", 2) + real("duration", -1) + real("maxRadius", 80) +
                       real("minRadius", 80) + real("rotatePerSecond", 90));
    Ptr<ParticleSystem> ring = ParticleSystem::create(r);
    ring->setPosition(300, 300);
    run(*ring, 1.0f);
    QuadRecorder rr;
    ring->visit(rr, Affine::identity(), 255);
    // About 30 / 2 = 15 particles are expected; the floor keeps the loop below from passing with
    // nothing to check.
    ASSERT_GT(rr.centres.size(), 5u);
    for (Vec2 c : rr.centres) EXPECT_NEAR(c.distance(Vec2(300, 300)), 80, 0.5);
}

TEST_F(Particles, MovingTheSystemLeavesOldParticlesBehindAndScaleApplies) {
    std::string f =
        writePlist(dir, "still.plist",
                   real("maxParticles", 100) + real("particleLifespan", 10) + real("duration", -1) +
                       real("speed", 0) + real("startParticleSize", 8) + real("finishParticleSize", 8) +
                       "<key>blendFuncSource</key><integer>770</integer>"
                       "<key>blendFuncDestination</key><integer>1</integer>");
    Ptr<Node> parent = Node::create();
    Ptr<ParticleSystem> p = ParticleSystem::create(f);
    parent->addChild(p);
    p->setPosition(100, 100);
    run(*p, 0.5f);
    // The rate is 100 / 10 = 10 per second, so about 5 are born at the first place. With a 10 s
    // life none dies during the test, and this count must be found there unchanged later.
    const size_t early = size_t(p->particleCount());
    p->setPosition(400, 100);
    run(*p, 0.5f);
    QuadRecorder rec;
    parent->visit(rec, Affine::identity(), 255);
    // The two blend integers in the plist must come out as additive blending. Access through at()
    // throws if nothing was drawn instead of reading past the end.
    ASSERT_EQ(rec.blends.at(0), BlendFunc::additive());
    size_t atOld = 0, atNew = 0;
    for (Vec2 c : rec.centres) {
        atOld += c.distance(Vec2(100, 100)) < 1;
        atNew += c.distance(Vec2(400, 100)) < 1;
    }
    EXPECT_EQ(atOld, early);
    EXPECT_GT(atNew, 0u);
    // Together the two places account for every quad, so none was dragged along part of the way.
    EXPECT_EQ(atOld + atNew, rec.centres.size());
    EXPECT_NEAR(rec.widths.at(0), 8, 0.01);

    // The system's scale sizes its particles; births stay where they were.
    p->setScale(2);
    // No update runs between the two visits, so the scale is the only difference: widths go from 8
    // to 8 x 2 = 16.
    QuadRecorder scaled;
    parent->visit(scaled, Affine::identity(), 255);
    EXPECT_NEAR(scaled.widths.at(0), 16, 0.01);
    EXPECT_NEAR(scaled.centres.at(0).distance(Vec2(100, 100)), 0, 1);
}

TEST_F(Particles, BadFilesLogOnceAndStillGiveASystem) {
    media_test::LogCapture logs;
    Ptr<ParticleSystem> missing = ParticleSystem::create("no-such-particles.plist");
    ASSERT_TRUE(missing);
    EXPECT_EQ(logs.count("no-such-particles.plist"), 1);
    run(*missing, 0.5f);
    EXPECT_GT(missing->particleCount(), 0) << "emits with defaults";

    // Four entries have the wrong type or an unknown value, yet one log line is expected for the
    // whole file. The sound lifespan and duration at the end must still be usable.
    std::string bad = writePlist(dir, "bad.plist",
                                 "<key>maxParticles</key><string>lots</string>"
                                 "<key>gravityx</key><array><real>1</real></array>"
                                 "<key>textureFileName</key><integer>3</integer>"
                                 "<key>blendFuncSource</key><integer>12345</integer>" +
                                     real("particleLifespan", 1) + real("duration", -1));
    Ptr<ParticleSystem> p = ParticleSystem::create(bad);
    ASSERT_TRUE(p);
    EXPECT_EQ(logs.count("bad.plist"), 1);
    // Twice the 1 s lifespan, so the particles counted next are not just the first ones born.
    run(*p, 2);
    EXPECT_GT(p->particleCount(), 0);

    // Written directly because writePlist would wrap the text in a valid header and root element.
    std::ofstream(dir + "garbage.plist") << "this is <not xml";
    EXPECT_TRUE(ParticleSystem::create("garbage.plist"));
    EXPECT_EQ(logs.count("garbage.plist"), 1);
    EXPECT_FALSE(ParticleSystem::create(""));
}

// Values far out of any range are refused as values, never converted: the
// sanitizer build stops on a float-to-int overflow.
TEST_F(Particles, HugeValuesAreRefusedNotConverted) {
    media_test::LogCapture logs;
    const char* keys[] = {"maxParticles", "blendFuncSource",  "blendFuncDestination",
                          "emitterType",  "particleLifespan", "duration"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        // A later key wins, so the huge value replaces a sound one.
        const std::string body = real("particleLifespan", 1) + real("duration", -1) + std::string("<key>") +
                                 key + "</key><real>1e20</real>";
        // Each key gets its own file name, so the log count below sees only that file's line.
        std::string file = writePlist(dir, std::string("huge-") + key + ".plist", body);
        Ptr<ParticleSystem> p = ParticleSystem::create(file);
        ASSERT_TRUE(p);
        EXPECT_EQ(logs.count(file), 1);
        // Stepping and drawing have no expectation of their own; they put the loaded values to
        // use, so one that slipped through could still stop the sanitizer build.
        run(*p, 0.5f);
        QuadRecorder r;
        p->visit(r, Affine::identity(), 255);
    }
}
