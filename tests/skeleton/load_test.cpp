// Reading skeletons and atlases, and refusing broken ones.

#include <string>
#include <vector>

#include "skeleton_support.h"

using skel_test::LogRecorder;

namespace {

// Loads skeleton and atlas pairs and checks what comes back together with what was logged. The
// pairs are either the hero fixtures or small files written to the scratch folder from kMiniAtlas
// and miniJson, which form a valid pair that a test then alters in one place. A LogRecorder is
// created after the files are in place and just before the load, so its counts and lines belong to
// that load.
class SkeletonLoad : public skel_test::SkeletonTest {};

TEST_F(SkeletonLoad, AnimationsKeepFileOrderAndDurations) {
    auto data = skel::SkeletonData::load("hero.json", "hero.atlas", 1);
    ASSERT_TRUE(data);
    // The file's order, not alphabetical; the duration is the last key of any
    // timeline, events included.
    const std::vector<std::pair<std::string, float>> expected = {
        {"Idle", 1},    {"Happy", 0.5f}, {"Blink", 0.25f}, {"Curves", 1}, {"Turn", 1},
        {"Lift", 0.5f}, {"Wave", 0.75f}, {"Cheer", 2},     {"Glow", 1},   {"Spin", 1}};
    const auto& anims = data->animations();
    // The sizes must match before the loop, which indexes both lists with the same i.
    ASSERT_EQ(anims.size(), expected.size());
    for (size_t i = 0; i < anims.size(); ++i) {
        EXPECT_EQ(anims[i].name, expected[i].first);
        EXPECT_FLOAT_EQ(anims[i].duration, expected[i].second) << anims[i].name;
    }
    ASSERT_NE(data->findAnimation("Wave"), nullptr);
    EXPECT_FLOAT_EQ(data->findAnimation("Wave")->duration, 0.75f);
    EXPECT_EQ(data->findAnimation("wave"), nullptr);  // exact, case-sensitive
    // Slot lookup is case-sensitive too, like the animation lookup above.
    EXPECT_TRUE(data->hasSlot("head"));
    EXPECT_FALSE(data->hasSlot("Head"));
}

// A small valid skeleton; each refusal case changes one thing in it.
const char* kMiniAtlas =
    "\nmini.png\nsize: 64,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "body\n  rotate: false\n  xy: 0, 0\n  size: 32, 32\n  orig: 32, 32\n"
    "  offset: 0, 0\n  index: -1\n";

// Builds the skeleton text by joining the four fragments unescaped, so each argument has to be a
// complete JSON value, unless a case wants broken text. Arguments are positional: to change the
// skin, a caller also has to spell out bones and slots. The defaults fit kMiniAtlas: slot "body"
// on bone "hip" shows a 32 by 32 region named "body", and "Idle" lasts 1 s. The version text
// 3.6.53 is searched for and replaced by the format version test, so the two must stay in step.
std::string miniJson(
    const std::string& bones = R"([{"name":"root"},{"name":"hip","parent":"root","x":1}])",
    const std::string& slots = R"([{"name":"body","bone":"hip","attachment":"body"}])",
    const std::string& skin = R"({"default":{"body":{"body":{"width":32,"height":32}}}})",
    const std::string& anims =
        R"({"Idle":{"bones":{"hip":{"rotate":[{"time":0,"angle":0},{"time":1,"angle":5}]}}}})") {
    return R"({"skeleton":{"spine":"3.6.53"},"bones":)" + bones + R"(,"slots":)" + slots + R"(,"skins":)" +
           skin + R"(,"animations":)" + anims + "}";
}

// Baseline for the refusal table: if the unaltered pair did not load, the cases there would be
// refused for some other reason than the one they name.
TEST_F(SkeletonLoad, MiniSkeletonLoads) {
    write("mini.atlas", kMiniAtlas);
    write("mini.json", miniJson());
    LogRecorder log;
    auto node = skel::SkeletonNode::createFromFiles("mini.json", "mini.atlas", 1);
    ASSERT_TRUE(node);
    // The page image is missing here: the node is still built (it draws nothing).
    EXPECT_EQ(log.count("Error reading atlas file."), 0);
    EXPECT_EQ(log.count("Error reading skeleton data file."), 0);
}

// Each case goes through both entry points, the node factory and the plain data load, and has to
// be refused by both with the same headline message.
TEST_F(SkeletonLoad, RefusesWhatCannotBeRead) {
    const std::string atlasError = "Error reading atlas file.";
    const std::string jsonError = "Error reading skeleton data file.";
    struct Case {
        const char* what;
        std::string atlas;  // empty: no atlas file
        std::string json;   // empty: no skeleton file
        std::string message;
    };
    const std::string okAtlas = kMiniAtlas;
    // Most entries are wrong in a single value. The mesh has six uv numbers, so three vertices,
    // and triangle index 3 is one past the last, 2. The weighted mesh starts with "1,7": one
    // influence, from bone 7, where only bones 0 and 1 exist. The 32 by 32 region cannot fit its
    // 16 by 16 page. Where the fault lies in an animation, slots and skins may be passed as "[]"
    // and "{}" to keep the rest of the skeleton minimal.
    const std::vector<Case> cases = {
        {"missing atlas", "", miniJson(), atlasError},
        {"missing skeleton", okAtlas, "", jsonError},
        {"atlas truncated inside a region",
         "\nmini.png\nsize: 64,64\nformat: RGBA8888\nbody\n  rotate: false\n  xy: 0, 0", miniJson(),
         atlasError},
        {"atlas with a bad number", "\nmini.png\nsize: 64,64\nbody\n  xy: 0, zero\n  size: 32, 32\n",
         miniJson(), atlasError},
        {"atlas region outside its page", "\nmini.png\nsize: 16,16\nbody\n  xy: 0, 0\n  size: 32, 32\n",
         miniJson(), atlasError},
        {"atlas field before any region", "\nmini.png\nsize: 64,64\n  xy: 0, 0\n", miniJson(), atlasError},
        {"malformed json", okAtlas, R"({"bones":[{"name":"root"})", jsonError},
        {"json that is not an object", okAtlas, "[1, 2, 3]", jsonError},
        {"wrong type", okAtlas, miniJson(R"([{"name":"root"},{"name":"hip","parent":"root","x":"one"}])"),
         jsonError},
        {"no bones", okAtlas, miniJson("[]"), jsonError},
        {"unknown parent bone", okAtlas, miniJson(R"([{"name":"root"},{"name":"hip","parent":"pelvis"}])"),
         jsonError},
        {"slot on an unknown bone", okAtlas,
         miniJson(R"([{"name":"root"},{"name":"hip","parent":"root"}])",
                  R"([{"name":"body","bone":"chest","attachment":"body"}])"),
         jsonError},
        {"skin for an unknown slot", okAtlas,
         miniJson(R"([{"name":"root"},{"name":"hip","parent":"root"}])", R"([{"name":"body","bone":"hip"}])",
                  R"({"default":{"torso":{"body":{"width":32,"height":32}}}})"),
         jsonError},
        {"region missing from the atlas", okAtlas,
         miniJson(R"([{"name":"root"},{"name":"hip","parent":"root"}])",
                  R"([{"name":"body","bone":"hip","attachment":"body"}])",
                  R"({"default":{"body":{"body":{"path":"legs","width":32,"height":32}}}})"),
         jsonError},
        {"mesh triangle out of range", okAtlas,
         miniJson(
             R"([{"name":"root"},{"name":"hip","parent":"root"}])",
             R"([{"name":"body","bone":"hip","attachment":"body"}])",
             R"({"default":{"body":{"body":{"type":"mesh","uvs":[0,0,1,0,1,1],"triangles":[0,1,3],"vertices":[0,0,1,0,1,1]}}}})"),
         jsonError},
        {"weighted mesh naming a bone out of range", okAtlas,
         miniJson(
             R"([{"name":"root"},{"name":"hip","parent":"root"}])",
             R"([{"name":"body","bone":"hip","attachment":"body"}])",
             R"({"default":{"body":{"body":{"type":"mesh","uvs":[0,0,1,0,1,1],"triangles":[0,1,2],"vertices":[1,7,0,0,1, 1,0,1,0,1, 1,0,1,1,1]}}}})"),
         jsonError},
        {"animation of an unknown bone", okAtlas,
         miniJson(R"([{"name":"root"},{"name":"hip","parent":"root"}])",
                  R"([{"name":"body","bone":"hip","attachment":"body"}])",
                  R"({"default":{"body":{"body":{"width":32,"height":32}}}})",
                  R"({"Idle":{"bones":{"knee":{"rotate":[{"time":0,"angle":0}]}}}})"),
         jsonError},
        {"animation of an unknown slot", okAtlas,
         miniJson(R"([{"name":"root"},{"name":"hip","parent":"root"}])",
                  R"([{"name":"body","bone":"hip","attachment":"body"}])",
                  R"({"default":{"body":{"body":{"width":32,"height":32}}}})",
                  R"({"Idle":{"slots":{"hat":{"color":[{"time":0,"color":"ffffffff"}]}}}})"),
         jsonError},
        {"keys out of time order", okAtlas,
         miniJson(R"([{"name":"root"},{"name":"hip","parent":"root"}])",
                  R"([{"name":"body","bone":"hip","attachment":"body"}])",
                  R"({"default":{"body":{"body":{"width":32,"height":32}}}})",
                  R"({"Idle":{"bones":{"hip":{"rotate":[{"time":1,"angle":0},{"time":0.5,"angle":3}]}}}})"),
         jsonError},
        {"ik constraint with an unknown target", okAtlas,
         R"({"bones":[{"name":"root"},{"name":"hip","parent":"root"}],"ik":[{"name":"leg","bones":["hip"],"target":"foot"}]})",
         jsonError},
        {"json nested deeply under an animation's events", okAtlas,
         miniJson(R"([{"name":"root"},{"name":"hip","parent":"root"}])", "[]", "{}",
                  R"({"Idle":{"events":)" + std::string(30000, '[') + std::string(30000, ']') + "}}"),
         jsonError},
        {"json nested deeply at the root", okAtlas, std::string(30000, '[') + std::string(30000, ']'),
         jsonError},
        {"event an age into its animation", okAtlas,
         miniJson(R"([{"name":"root"},{"name":"hip","parent":"root"}])", "[]", "{}",
                  R"({"Idle":{"events":[{"time":1e30,"name":"hop"}]}})"),
         jsonError},
        {"bone key two hours into its animation", okAtlas,
         miniJson(R"([{"name":"root"},{"name":"hip","parent":"root"}])", "[]", "{}",
                  R"({"Idle":{"bones":{"hip":{"rotate":[{"time":7200,"angle":0}]}}}})"),
         jsonError},
        {"atlas page outside the content folders",
         "\n../../../../../../etc/passwd\nsize: 64,64\nbody\n  xy: 0, 0\n  size: 32, 32\n", miniJson(),
         atlasError},
        {"atlas page at an absolute path", "\n/etc/passwd\nsize: 64,64\nbody\n  xy: 0, 0\n  size: 32, 32\n",
         miniJson(), atlasError},
        {"bad colour", okAtlas,
         miniJson(R"([{"name":"root"},{"name":"hip","parent":"root"}])",
                  R"([{"name":"body","bone":"hip","attachment":"body","color":"fffzffff"}])"),
         jsonError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files of the previous case have to go first, or "missing atlas" would find the one
        // written before it. Removing a file that does not exist is no error, which covers the
        // first case and those that wrote only one file.
        std::filesystem::remove(scratch_ / "mini.atlas");
        std::filesystem::remove(scratch_ / "mini.json");
        if (!c.atlas.empty()) write("mini.atlas", c.atlas);
        if (!c.json.empty()) write("mini.json", c.json);
        // A new recorder for each case keeps the counts below from adding up over the table.
        LogRecorder log;
        EXPECT_FALSE(skel::SkeletonNode::createFromFiles("mini.json", "mini.atlas", 1));
        EXPECT_FALSE(skel::SkeletonData::load("mini.json", "mini.atlas", 1));
        // Two refused loads with one headline each make 2.
        EXPECT_EQ(log.count(c.message), 2);
        // Checks the other headline: an atlas case must not also report the skeleton, nor a
        // skeleton case the atlas.
        EXPECT_EQ(log.count(c.message == atlasError ? jsonError : atlasError), 0);
    }
}

TEST_F(SkeletonLoad, OtherFormatVersionsAreRefusedNamingTheVersion) {
    std::string atlas = kMiniAtlas;
    // Names the fixture image as the page, in place of one that does not exist here. The 8 is the
    // length of "mini.png".
    write("mini.atlas", atlas.replace(atlas.find("mini.png"), 8, "hero.png"));
    struct Case {
        std::string version;
        bool loads;
    };
    for (const Case& c : {Case{"4.0.64", false}, Case{"4.1.17", false}, Case{"2.1.27", false},
                          Case{"3.8.99", true}, Case{"3.3.07", true}, Case{"", true}}) {
        SCOPED_TRACE(c.version);
        std::string json = miniJson();
        // The 6 is the length of "3.6.53". If miniJson no longer held that text, find would return
        // npos and replace would throw.
        json.replace(json.find("3.6.53"), 6, c.version);
        write("mini.json", json);
        LogRecorder log;
        EXPECT_EQ(bool(skel::SkeletonData::load("mini.json", "mini.atlas", 1)), c.loads);
        if (!c.loads) {
            // Compares the whole log, so the headline must come first, the detail second, and no
            // further line may appear.
            EXPECT_EQ(log.lines,
                      (std::vector<std::string>{"Error reading skeleton data file.",
                                                "skeleton: 'mini.json': format version " + c.version +
                                                    " is not supported (this runtime reads 3.x files)"}));
        }
    }
}

TEST_F(SkeletonLoad, A4xAtlasIsNamedAsOne) {
    // 4.x indents the page's fields under its name; its regions' fields too.
    write("mini.atlas", "mini.png\n\tsize: 64, 64\n\tfilter: Linear, Linear\nbody\n\tbounds: 0, 0, 32, 32\n");
    write("mini.json", miniJson());
    LogRecorder log;
    EXPECT_FALSE(skel::SkeletonData::load("mini.json", "mini.atlas", 1));
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{
                  "Error reading atlas file.",
                  "skeleton: atlas 'mini.atlas': line 2: this is a 4.x atlas; the runtime reads the "
                  "atlases of 3.x exports"}));
}

TEST_F(SkeletonLoad, AtlasPageImageIsFoundBesideTheAtlas) {
    // An atlas in a sub-folder names its page by file name only.
    std::filesystem::create_directories(scratch_ / "chars");
    // The copy gets a new name, so the hero.png among the fixtures cannot satisfy the lookup;
    // moved.png exists only in chars. The folder has to be there before the copy.
    std::filesystem::copy_file(skel_test::fixtures() + "hero.png", scratch_ / "chars" / "moved.png");
    std::ifstream in(skel_test::fixtures() + "hero.atlas");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string atlas((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Replaces 8 characters with 9; the page line still carries no folder, which leaves the
    // atlas's own location as the clue.
    atlas.replace(atlas.find("hero.png"), 8, "moved.png");
    write("chars/moved.atlas", atlas);
    // The skeleton comes from the fixtures and the atlas from the sub-folder, so the two need not
    // lie together.
    auto node = skel::SkeletonNode::createFromFiles("hero.json", "chars/moved.atlas", 1);
    ASSERT_TRUE(node);
    skel_test::Recorder r;
    node->draw(r, eng::Affine::identity(), 255);
    // Exactly one call is required before calls[0] is read.
    ASSERT_EQ(r.calls.size(), 1u);
    ASSERT_NE(r.calls[0].tex, nullptr);
    // A width of 64 shows that the copied image was really loaded, beyond the node merely being
    // built, which also happens without a page image.
    EXPECT_EQ(r.calls[0].tex->width(), 64);
}

}  // namespace
