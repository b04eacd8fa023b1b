// Binary exports (.skel, 3.7 and 3.8): read into the same data as the JSON
// of the same skeleton, and refused cleanly when damaged or of another
// version.

#include <cmath>
#include <string>
#include <vector>

#include "skel_encoder.h"
#include "skeleton_support.h"

using skel::SkeletonNode;
using skel_test::SkelEncoder;
using Json = nlohmann::ordered_json;

namespace {

class BinarySkeletons : public skel_test::SkeletonTest {
protected:
    Json fixture(const std::string& name) { return Json::parse(*eng::Files::get().readText(name)); }
    void writeBytes(const std::string& name, const std::string& bytes) { write(name, bytes); }

    // What a child would see of a node: every bone's place and every drawn vertex.
    static std::vector<float> seen(SkeletonNode& n, const Json& doc) {
        std::vector<float> out;
        for (const Json& b : doc["bones"]) {
            eng::Vec2 p = n.bonePosition(b["name"]);
            out.insert(out.end(), {p.x, p.y});
        }
        skel_test::Recorder r;
        n.draw(r, eng::Affine::identity(), 255);
        for (const auto& c : r.calls) {
            out.push_back(float(c.blend.src));
            for (const eng::Vertex& v : c.verts)
                out.insert(out.end(), {v.x, v.y, v.u, v.v, float(v.a), float(v.r)});
        }
        return out;
    }

    static void expectSame(const std::vector<float>& a, const std::vector<float>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-4f) << "at " << i;
    }
};

TEST_F(BinarySkeletons, EachFixtureReadsAsItsJsonDoes) {
    struct Case {
        const char* json;
        const char* atlas;
        bool needs38;  // skin-scoped bones and constraints exist from 3.8
    };
    const Case cases[] = {
        {"hero.json", "hero.atlas", false},      {"skins.json", "hero.atlas", true},
        {"transform.json", "hero.atlas", false}, {"vine.json", "hero.atlas", false},
        {"tank.json", "hero.atlas", false},      {"clip.json", "hero.atlas", false},
        {"clip_self.json", "hero.atlas", false}, {"boxes.json", "hero.atlas", false},
        {"tint.json", "hero.atlas", false},      {"events.json", "hero.atlas", false},
        {"ik_soft.json", "hero.atlas", true},  // softness is written from 3.8
    };
    for (const Case& c : cases) {
        for (const char* version : {"3.7.94", "3.8.99"}) {
            if (c.needs38 && std::string(version) < "3.8") continue;
            for (bool nonessential : {false, true}) {
                SCOPED_TRACE(std::string(c.json) + " as " + version +
                             (nonessential ? " with editor data" : ""));
                const Json doc = fixture(c.json);
                writeBytes("b.skel", SkelEncoder::encode(doc, version, nonessential));
                auto fromJson = SkeletonNode::createFromFiles(c.json, c.atlas, 2);
                auto fromBinary = SkeletonNode::createFromFiles("b.skel", c.atlas, 2);
                ASSERT_TRUE(fromJson);
                ASSERT_TRUE(fromBinary);
                const auto& anims = fromJson->data()->animations();
                ASSERT_EQ(fromBinary->data()->animations().size(), anims.size());
                for (size_t i = 0; i < anims.size(); ++i) {
                    EXPECT_EQ(fromBinary->data()->animations()[i].name, anims[i].name);
                    EXPECT_FLOAT_EQ(fromBinary->data()->animations()[i].duration, anims[i].duration);
                }
                EXPECT_EQ(fromBinary->data()->skinNames(), fromJson->data()->skinNames());
                expectSame(seen(*fromBinary, doc), seen(*fromJson, doc));
                std::vector<std::string> skins = fromJson->data()->skinNames();
                skins.insert(skins.begin(), "");
                int events[2] = {0, 0};
                fromJson->setEventListener(
                    [&](int, const skel::TrackEntry&, const skel::Event& e) { events[0] += e.intValue + 1; });
                fromBinary->setEventListener(
                    [&](int, const skel::TrackEntry&, const skel::Event& e) { events[1] += e.intValue + 1; });
                for (const std::string& skin : skins) {
                    fromJson->setSkin(skin);
                    fromBinary->setSkin(skin);
                    for (const skel::AnimationInfo& a : anims) {
                        SCOPED_TRACE(a.name + " in skin '" + skin + "'");
                        fromJson->setAnimation(0, a.name, false);
                        fromBinary->setAnimation(0, a.name, false);
                        for (float t : {0.0f, 0.3f, 0.4f, 0.5f}) {
                            fromJson->update(t);
                            fromBinary->update(t);
                            expectSame(seen(*fromBinary, doc), seen(*fromJson, doc));
                        }
                    }
                }
                EXPECT_EQ(events[1], events[0]);
            }
        }
    }
}

TEST_F(BinarySkeletons, IkSoftnessAndMixPlayFromA38Binary) {
    // An arm of 10 + 10 with softness 4 reaching for a target at 18: eased
    // to 17.75. Reach keys the softness to 0 (straight to the target) and
    // the mix from 1 toward 0.5 as the target moves to (5, 12).
    writeBytes("soft.skel", SkelEncoder::encode(fixture("ik_soft.json"), "3.8.99", false));
    auto n = SkeletonNode::createFromFiles("soft.skel", "hero.atlas", 1);
    ASSERT_TRUE(n);
    EXPECT_NEAR(n->bonePosition("hand").x, 17.75f, 1e-3f);
    EXPECT_NEAR(n->bonePosition("hand").y, 0, 1e-3f);
    n->setAnimation(0, "Reach", false);
    n->update(0);
    EXPECT_NEAR(n->bonePosition("hand").x, 18, 1e-3f);
    n->update(1);
    // Mix 0.5: each bone half its own turn from the rest pose, so the hand
    // falls short of the target.
    const eng::Vec2 hand = n->bonePosition("hand");
    EXPECT_GT(std::hypot(hand.x - 5, hand.y - 12), 1);
}

// A 3.8 file written byte by byte as the format lays it out: one bone
// turned 30 degrees, a slot showing a region, and an animation turning the
// bone on to 90.
TEST_F(BinarySkeletons, AHandWrittenFileOfTheDocumentedLayout) {
    SkelEncoder w;
    w.text("hash");                                      // hash
    w.text("3.8.99");                                    // version
    for (float f : {0.f, 0.f, 32.f, 32.f}) w.number(f);  // x, y, width, height
    w.boolean(false);                                    // no nonessential data
    w.varint(1);                                         // strings: "body"
    w.text("body");
    w.varint(1);  // bones: root
    w.text("root");
    for (float f : {30.f, 5.f, 0.f, 1.f, 1.f, 0.f, 0.f, 0.f})
        w.number(f);   // rotation, x, y, scale, shear, length
    w.varint(0);       // transform normal
    w.boolean(false);  // not skin-scoped
    w.varint(1);       // slots
    w.text("body");
    w.varint(0);                                                        // bone root
    w.int32(0xffffffff);                                                // colour
    w.int32(0xffffffff);                                                // no dark colour
    w.varint(1);                                                        // setup attachment: strings[0]
    w.varint(0);                                                        // blend normal
    w.varint(0);                                                        // ik
    w.varint(0);                                                        // transform
    w.varint(0);                                                        // path
    w.varint(1);                                                        // default skin: one slot
    w.varint(0);                                                        //   slot 0
    w.varint(1);                                                        //   one attachment
    w.varint(1);                                                        //     named strings[0]
    w.varint(0);                                                        //     its own name: the key
    w.byte(0);                                                          //     region
    w.varint(0);                                                        //     path: the name
    for (float f : {0.f, 0.f, 0.f, 1.f, 1.f, 32.f, 32.f}) w.number(f);  // rotation, x, y, scale, size
    w.int32(0xffffffff);
    w.varint(0);  // no other skins
    w.varint(0);  // events
    w.varint(1);  // animations
    w.text("Turn");
    w.varint(0);  // slot timelines
    w.varint(1);  // bone timelines: root
    w.varint(0);
    w.varint(1);
    w.byte(0);    //   rotate
    w.varint(2);  //   two keys
    w.number(0);
    w.number(0);
    w.byte(0);  //   linear to the next
    w.number(1);
    w.number(60);
    for (int i = 0; i < 6; ++i) w.varint(0);  // ik, transform, path, deform, draw order, events
    writeBytes("hand.skel", w.out_);
    auto n = SkeletonNode::createFromFiles("hand.skel", "hero.atlas", 1);
    ASSERT_TRUE(n);
    ASSERT_EQ(n->data()->animations().size(), 1u);
    EXPECT_FLOAT_EQ(n->data()->animations()[0].duration, 1);
    eng::Rect box = n->boundingBox();
    EXPECT_NEAR(box.midX(), 5, 1e-3);
    // The 32 x 32 square: turned 30 + 15 at 0.25 s, a quarter at 1 s.
    n->setAnimation(0, "Turn", false);
    n->update(0.25f);
    EXPECT_NEAR(n->boundingBox().size.width, 32 * std::sqrt(2.0f), 1e-2);
    n->update(0.75f);
    EXPECT_NEAR(n->boundingBox().size.width, 32, 1e-3);
}

TEST_F(BinarySkeletons, TheFuzzSeedsWrittenByAnotherHandRead) {
    // Written by a short script of their own, not by the encoder above: a
    // root and a neck, a region and an unweighted mesh, an ik, a colour key
    // on a bezier curve and a stepped rotate key.
    for (const char* seed : {"seed-3.7.skel", "seed-3.8.skel"}) {
        SCOPED_TRACE(seed);
        std::filesystem::copy_file(std::string(TEST_SOURCE_DIR) + "/../fuzz/corpus/skeleton_binary/" + seed,
                                   scratch_ / "seed.skel", std::filesystem::copy_options::overwrite_existing);
        skel_test::LogRecorder log;
        auto n = SkeletonNode::createFromFiles("seed.skel", "hero.atlas", 1);
        ASSERT_TRUE(n) << (log.lines.empty() ? "" : log.lines.back());
        ASSERT_EQ(n->data()->animations().size(), 1u);
        EXPECT_EQ(n->data()->animations()[0].name, "Nod");
        EXPECT_FLOAT_EQ(n->data()->animations()[0].duration, 1);
        // The neck (90 degrees, 20 up) aims its ik at the root: turned down.
        EXPECT_NEAR(n->bonePosition("neck").y, 20, 1e-4);
        n->setAnimation(0, "Nod", false);
        n->update(0.25f);
        const float eased = n->slotColor("head").a;  // slow to start on its curve
        EXPECT_GT(eased, 0.9f);
        EXPECT_LT(eased, 1.0f);
        n->update(0.75f);
        EXPECT_NEAR(n->slotColor("head").a, 128 / 255.0f, 1e-3);
        EXPECT_FLOAT_EQ(n->slotColor("body").a, 1);
        EXPECT_NEAR(n->bonePosition("neck").x, 0, 1e-4);
    }
}

TEST_F(BinarySkeletons, OtherVersionsAndDamagedFilesAreRefusedWithOneLine) {
    const std::string good = SkelEncoder::encode(fixture("hero.json"), "3.8.99");
    auto refusal = [&](const std::string& bytes) {
        writeBytes("x.skel", bytes);
        skel_test::LogRecorder log;
        EXPECT_FALSE(skel::SkeletonData::load("x.skel", "hero.atlas", 1));
        EXPECT_EQ(log.count("Error reading skeleton data file."), 1);
        return log.lines.empty() ? std::string() : log.lines.back();
    };
    // 4.x: a 64-bit hash, then the version.
    SkelEncoder four;
    four.int32(0x12345678);
    four.int32(0x9abcdef0);
    four.text("4.0.64");
    four.out_ += good.substr(20);
    EXPECT_EQ(refusal(four.out_),
              "skeleton: 'x.skel': binary format version 4.0.64 is not supported (this runtime reads 3.7 and "
              "3.8 binaries)");
    EXPECT_EQ(refusal(SkelEncoder::encode(fixture("hero.json"), "3.6.53")),
              "skeleton: 'x.skel': binary format version 3.6.53 is not supported (this runtime reads 3.7 and "
              "3.8 binaries)");
    EXPECT_EQ(refusal("not a skeleton at all"),
              "skeleton: 'x.skel': not a skeleton file of a version this runtime knows");
    // Cut anywhere: refused, never read past the end.
    for (size_t n = 0; n + 1 < good.size(); n += 7) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(refusal(good.substr(0, n)).empty());
    }
    // The whole file reads.
    writeBytes("x.skel", good);
    EXPECT_TRUE(skel::SkeletonData::load("x.skel", "hero.atlas", 1));
}

}  // namespace
