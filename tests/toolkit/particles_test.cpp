/*
 * Checks the particle layer: one lasting system that restarts on a tap, and short bursts that
 * ResetParticle starts after a delay. The tests tell the two apart through bursts(), which
 * searches the layer's children, and compare what they find with the sounds the stage recorded.
 * Delays are measured on the director's clock, so the order of requests and steps matters.
 */
#include <gtest/gtest.h>

#include "engine/particles.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/helpers.h"
#include "toolkit_fixture.h"

namespace {

class ParticlesTest : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        eng::Ptr<ParticleSetup> p = ParticleSetup::create();
        ASSERT_NE(p, nullptr);
        layer_->addChild(p, 1000);
        particles_ = p.get();
    }
    // Collects the layer's present burst systems made from the given file, in child order. The
    // result holds bare pointers, good only until a frame drops a finished burst.
    std::vector<eng::ParticleSystem*> bursts(const std::string& file) const {
        std::vector<eng::ParticleSystem*> out;
        for (const eng::Ptr<eng::Node>& c : particles_->children()) {
            auto* ps = dynamic_cast<eng::ParticleSystem*>(c.get());
            // The tap system is left out, so asking for its own file finds only extra systems made
            // beside it.
            if (ps && ps != particles_->tapParticles() && ps->file() == file) out.push_back(ps);
        }
        return out;
    }
    ParticleSetup* particles_ = nullptr;
};

TEST_F(ParticlesTest, TapParticlesWaitForTheFirstTap) {
    eng::ParticleSystem* tap = particles_->tapParticles();
    ASSERT_NE(tap, nullptr);
    EXPECT_EQ(tap->file(), "valentineparticle.plist");
    EXPECT_EQ(tap->localZOrder(), 10000);
    EXPECT_FALSE(tap->isActive());
    step(0.5);
    EXPECT_EQ(tap->particleCount(), 0);
}

TEST_F(ParticlesTest, BurstsByKindWithTheirSoundPlaceAndDepth) {
    setWindow(2048, 1536);
    struct Case {
        bool phase;
        const char* file;
        const char* sound;
        eng::Vec2 where;
        int z;
    };
    const Case cases[] = {
        {false, "ToolCompleteParticle.plist", "Sparkle 4.mp3", {300, 200}, 10000},
        {true, "PhaseCompleteParticle.plist", "Sparkle 2.mp3", {1024, 1536}, 9990},
    };
    // The second case passes 300, 200 as well, yet expects the top centre of the window: 2048 / 2
    // and the full height 1536. The first burst is still alive then, and the file filter keeps it
    // out of the count.
    for (const Case& c : cases) {
        played_.clear();
        particles_->ResetParticle(c.phase, eng::Vec2(300, 200), 0);
        frames(2);
        const auto found = bursts(c.file);
        ASSERT_EQ(found.size(), 1u) << c.file;
        EXPECT_EQ(found[0]->position(), c.where);
        EXPECT_EQ(found[0]->localZOrder(), c.z);
        EXPECT_FLOAT_EQ(found[0]->scaleX(), 2);
        EXPECT_FLOAT_EQ(found[0]->scaleY(), 2);
        EXPECT_EQ(soundFiles(), std::vector<std::string>{c.sound});
    }
}

TEST_F(ParticlesTest, SecondRequestBeforeTheFirstFiresGivesOneBurstAtTheFirstsTime) {
    particles_->ResetParticle(false, eng::Vec2(100, 100), 1.0f);
    const double due = now() + 1.0;
    step(0.5);
    // Alone, this request would fire at 1.5 s. It takes over the pending one instead: its kind is
    // used, at the first one's 1.0 s.
    particles_->ResetParticle(true, eng::Vec2(800, 600), 1.0f);
    while (now() < due - kFrame / 2) {
        ASSERT_TRUE(played_.empty()) << "at " << now();
        frames(1);
    }
    frames(2);
    EXPECT_EQ(soundFiles(), std::vector<std::string>{"Sparkle 2.mp3"});
    EXPECT_EQ(bursts("PhaseCompleteParticle.plist").size(), 1u);
    EXPECT_TRUE(bursts("ToolCompleteParticle.plist").empty());
    // Runs to about 2.0 s, past the 1.5 s at which a second burst would have come.
    step(1.0);
    EXPECT_EQ(played_.size(), 1u);
}

TEST_F(ParticlesTest, TapRestartsTheEffectAtTheNewPoint) {
    particles_->tapResetParticle(eng::Vec2(100, 100));
    frames(3);
    particles_->tapResetParticle(eng::Vec2(700, 500));
    eng::ParticleSystem* tap = particles_->tapParticles();
    EXPECT_EQ(tap->position(), eng::Vec2(700, 500));
    EXPECT_TRUE(tap->isActive());
    EXPECT_EQ(soundCount("Sparkle 4.mp3"), 2);
    // Still the one tap system: no new one per tap.
    EXPECT_TRUE(bursts("valentineparticle.plist").empty());
}

}  // namespace

namespace {

TEST_F(ParticlesTest, FinishedBurstsAreDroppedButTheTapEffectStays) {
    particles_->ResetParticle(false, eng::Vec2(300, 200), 0);
    frames(2);
    ASSERT_EQ(bursts("ToolCompleteParticle.plist").size(), 1u);
    // The test bursts emit for 0.5 s and their particles live 0.5 s.
    step(5);
    EXPECT_TRUE(bursts("ToolCompleteParticle.plist").empty());
    EXPECT_NE(particles_->tapParticles(), nullptr);
    EXPECT_EQ(particles_->tapParticles()->parent(), particles_);
}

TEST_F(ParticlesTest, AScenesSparkleLayerAndTheSparkleUnderTheFinger) {
    ParticleSetup* added = ParticleSetup::addTo(layer_, 500);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->parent(), layer_);
    EXPECT_EQ(added->localZOrder(), 500);
    // Without a parent there is no layer to return, so callers must expect null.
    EXPECT_EQ(ParticleSetup::addTo(nullptr), nullptr);

    sparkle(nullptr, {300, 200});  // a scene without the layer: nothing
    sparkle(particles_, {300, 200});
    frames(2);
    // added is a second particle layer; the sparkle goes to particles_, the one bursts() searches.
    const auto found = bursts("ToolCompleteParticle.plist");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->position(), eng::Vec2(300, 200));
}

}  // namespace
