// Named skins: what is drawn with each skin set, the old skin's attachments
// replaced by the new one's, skin-scoped bones and constraints.

#include <cmath>
#include <string>
#include <vector>

#include "skeleton_support.h"

using skel_test::Recorder;

namespace {

// Which hero.atlas region a drawn quad's texture coordinates fall in.
std::string regionAt(float u, float v) {
    struct Box {
        const char* name;
        float u0, v0, u1, v1;
    };
    static const Box boxes[] = {{"body", 0, 0, .5f, .5f},
                                {"head", .5f, 0, .75f, .25f},
                                {"arm", .5f, .25f, .75f, .375f},
                                {"glow", .75f, 0, 1, .25f},
                                {"cape", 0, .5f, .5f, 1}};
    for (const Box& b : boxes)
        if (u > b.u0 && u < b.u1 && v > b.v0 && v < b.v1) return b.name;
    return "?";
}

// Regions drawn, in drawing order (one per quad).
std::vector<std::string> drawn(skel::SkeletonNode& n) {
    Recorder r;
    n.draw(r, eng::Affine{}, 255);
    std::vector<eng::Vertex> v = r.allVertices();
    std::vector<std::string> out;
    for (size_t i = 0; i + 3 < v.size(); i += 4) {
        float u = 0, w = 0;
        for (size_t k = i; k < i + 4; ++k) {
            u += v[k].u / 4;
            w += v[k].v / 4;
        }
        out.push_back(regionAt(u, w));
    }
    return out;
}

using Names = std::vector<std::string>;

class Skins : public skel_test::SkeletonTest {
protected:
    void SetUp() override {
        SkeletonTest::SetUp();
        node = skel::SkeletonNode::createFromFiles("skins.json", "hero.atlas", 1);
        ASSERT_TRUE(node);
    }
    eng::Ptr<skel::SkeletonNode> node;
};

TEST_F(Skins, EachSkinDrawsItsAttachmentsAndBones) {
    EXPECT_EQ(node->data()->skinNames(), (Names{"knight", "guard"}));
    // No skin: the default skin's body only; skin-scoped bones are off.
    EXPECT_EQ(drawn(*node), (Names{"body"}));

    ASSERT_TRUE(node->setSkin("knight"));
    EXPECT_EQ(drawn(*node), (Names{"body", "head", "arm"}));
    // The knight's own ik constraint turns the sword towards (30, 0).
    eng::Vec2 tip = node->bonePosition("tip");
    EXPECT_NEAR(tip.x, 10 + 10 / std::sqrt(2.0f), 1e-3);
    EXPECT_NEAR(tip.y, 20 - 10 / std::sqrt(2.0f), 1e-3);

    // The guard's head replaces the knight's; the sword's bone is off, so its
    // attachment (kept, as the guard has none of that name) is not drawn.
    ASSERT_TRUE(node->setSkin("guard"));
    EXPECT_EQ(drawn(*node), (Names{"body", "glow", "cape"}));
    tip = node->bonePosition("tip");
    EXPECT_NEAR(tip.x, 20, 1e-3);
    EXPECT_NEAR(tip.y, 20, 1e-3);

    ASSERT_TRUE(node->setSkin(""));
    EXPECT_EQ(drawn(*node), (Names{"body"}));
}

TEST_F(Skins, AddedSkinsComposeOverTheShownOne) {
    // The knight plus the guard's parts: the guard's head over the knight's,
    // the knight's sword, and both skins' bones (and the knight's ik) on.
    ASSERT_TRUE(node->setSkin("knight"));
    ASSERT_TRUE(node->addSkin("guard"));
    EXPECT_EQ(drawn(*node), (Names{"body", "glow", "arm", "cape"}));
    eng::Vec2 tip = node->bonePosition("tip");
    EXPECT_NEAR(tip.x, 10 + 10 / std::sqrt(2.0f), 1e-3);
    EXPECT_NEAR(tip.y, 20 - 10 / std::sqrt(2.0f), 1e-3);
    // A key hides the head; with the tracks cleared the guard's shows again.
    node->setAnimation(0, "Bare", false);
    node->update(0.5f);
    EXPECT_EQ(drawn(*node), (Names{"body", "arm", "cape"}));
    node->clearTracks();
    EXPECT_EQ(drawn(*node), (Names{"body", "glow", "arm", "cape"}));

    // Setting a skin starts again from it alone.
    ASSERT_TRUE(node->setSkin("guard"));
    EXPECT_EQ(drawn(*node), (Names{"body", "glow", "cape"}));
    // Parts on the default skin alone, and an unknown part.
    ASSERT_TRUE(node->setSkin(""));
    ASSERT_TRUE(node->addSkin("knight"));
    EXPECT_EQ(drawn(*node), (Names{"body", "head", "arm"}));
    skel_test::LogRecorder log;
    EXPECT_FALSE(node->addSkin("cloak"));
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(drawn(*node), (Names{"body", "head", "arm"}));
}

TEST_F(Skins, AttachmentKeysAndUnknownSkins) {
    ASSERT_TRUE(node->setSkin("knight"));
    node->setAnimation(0, "Bare", false);
    node->update(0.25f);
    EXPECT_EQ(drawn(*node), (Names{"body", "head", "arm"}));
    node->update(0.25f);
    EXPECT_EQ(drawn(*node), (Names{"body", "arm"}));

    skel_test::LogRecorder log;
    EXPECT_FALSE(node->setSkin("wizard"));
    EXPECT_EQ(log.count("skeleton: skin 'wizard' not found in 'skins.json'"), 1);
    EXPECT_EQ(drawn(*node), (Names{"body", "arm"}));
}

TEST_F(Skins, OlderLayoutKeysSkinsByName) {
    write("old.json", R"({
"bones": [ { "name": "root" } ],
"slots": [ { "name": "face", "bone": "root", "attachment": "face" } ],
"skins": {
	"happy": { "face": { "face": { "path": "head", "width": 16, "height": 16 } } },
	"default": { "face": { "face": { "path": "body", "width": 32, "height": 32 } } },
	"sad": { "face": { "face": { "path": "glow", "width": 16, "height": 16 } } }
}
})");
    auto n = skel::SkeletonNode::createFromFiles("old.json", "hero.atlas", 1);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->data()->skinNames(), (Names{"happy", "sad"}));
    EXPECT_EQ(drawn(*n), (Names{"body"}));
    n->setSkin("sad");
    EXPECT_EQ(drawn(*n), (Names{"glow"}));
    n->setSkin("happy");
    EXPECT_EQ(drawn(*n), (Names{"head"}));
}

TEST_F(Skins, LinkedMeshesInSkinsPlayTheirParentsDeformKeys) {
    write("linked.json", R"({
"bones": [ { "name": "root" } ],
"slots": [ { "name": "flag", "bone": "root", "attachment": "flag" } ],
"skins": [
	{ "name": "default", "attachments": { "flag": { "flag": { "type": "mesh", "path": "body",
		"uvs": [ 0, 1, 1, 1, 1, 0, 0, 0 ], "triangles": [ 0, 1, 2, 2, 3, 0 ],
		"vertices": [ -10, -10, 10, -10, 10, 10, -10, 10 ] } } } },
	{ "name": "red", "attachments": { "flag": { "flag": { "type": "linkedmesh", "path": "head", "parent": "flag" } } } },
	{ "name": "still", "attachments": { "flag": { "flag": { "type": "linkedmesh", "path": "glow", "parent": "flag",
		"skin": "default", "deform": false } } } }
],
"animations": { "Wave": { "deform": { "default": { "flag": { "flag": [ { "time": 0, "vertices": [ 5, 0 ] } ] } } } } }
})");
    auto n = skel::SkeletonNode::createFromFiles("linked.json", "hero.atlas", 1);
    ASSERT_TRUE(n);
    n->setAnimation(0, "Wave", false);
    n->update(0);
    struct Case {
        const char* skin;
        float firstX;
    };
    for (Case c : {Case{"", -5}, Case{"red", -5}, Case{"still", -10}}) {
        SCOPED_TRACE(c.skin);
        ASSERT_TRUE(n->setSkin(c.skin));
        n->update(0);
        Recorder r;
        n->draw(r, eng::Affine{}, 255);
        ASSERT_FALSE(r.allVertices().empty());
        EXPECT_NEAR(r.allVertices()[0].x, c.firstX, 1e-4);
    }
}

}  // namespace
