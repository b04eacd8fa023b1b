/*
 * Sets up and tears down the stage for each toolkit test and answers its questions about sound.
 * The content folder is built once per process, with the PNG, skeleton, atlas and particle files
 * generated in code; `SetUp` then points the engine at it, resets the director, installs a
 * `RecordingBackend` and runs a scene with one layer. The backend appends each started and
 * individually stopped sound to the static `played_` and `stopped_` lists, which `soundFiles`,
 * `soundCount` and `stopOf` search. Time moves only when a test calls `step`, `frames` or `tap`,
 * so the recorded times are repeatable.
 */
#include "toolkit_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include <unistd.h>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/random.h"
#include "skeleton/skeleton.h"

// Static because the backend writes to them without knowing the running test. They carry over from
// one test to the next until `SetUp` clears them.
std::vector<PlayedSound> ToolkitTest::played_;
std::vector<StoppedSound> ToolkitTest::stopped_;

// Distinct lengths, so that a test can tell which one decided a timing.
const std::vector<FixtureAnimation> kFixtureAnimations = {
    {"Idle", 1.0f},          {"Idle_EB", 0.8f},        {"Happy", 0.7f},       {"Happy_EB", 0.9f},
    {"Laugh", 1.1f},         {"Laugh_EB", 1.2f},       {"Sad", 0.6f},         {"Sad_EB", 0.65f},
    {"Left", 0.5f},          {"Right", 0.55f},         {"Lookaround", 1.3f},  {"Thiking", 0.75f},
    {"Watch_in_tab", 0.85f}, {"Idle_Smile_EB", 0.95f}, {"Idle_Smile", 0.45f}, {"Random", 1.4f},
    {"Lipasing", 0.25f},     {"Lipasing_EB", 0.3f},
};

// Gives 0 for a name that is not in the table, so a misspelt animation shows up as a zero
// duration.
float fixtureDuration(const std::string& name) {
    for (const FixtureAnimation& a : kFixtureAnimations)
        if (name == a.name) return a.duration;
    return 0;
}

namespace {

namespace fs = std::filesystem;

// The bitwise CRC-32 that PNG uses, without its final inversion, which `chunk` applies.
uint32_t crc32(const unsigned char* p, size_t n, uint32_t c = 0xffffffffu) {
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // `0u - (c & 1u)` is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c;
}

// Most significant byte first, as PNG wants: 13 becomes 00 00 00 0d.
void put32(std::vector<unsigned char>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<unsigned char>(x >> s));
}

// The length counts the data alone, while the checksum covers the type and the data. `type` must
// have at least four characters.
void chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(body.data(), body.size()) ^ 0xffffffffu);
}

// An opaque RGBA PNG of one colour, stored without compression.
void writePng(const fs::path& path, int w, int h) {
    std::vector<unsigned char> raw;
    for (int y = 0; y < h; ++y) {
        // Each row starts with a filter byte, 0 for unfiltered. A 20 by 20 image thus takes 20 *
        // (1 + 80) = 1620 bytes.
        raw.push_back(0);
        for (int x = 0; x < w; ++x) raw.insert(raw.end(), {200, 80, 120, 255});
    }
    std::vector<unsigned char> z = {0x78, 0x01};
    // Adler-32 of the uncompressed rows, which closes the zlib stream.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block holds at most 65535 bytes, so larger images need several. The 700 by 520 one
    // has 1,456,520 raw bytes and takes 23 blocks. The `off == 0` test still writes one final
    // block when there are no rows.
    for (size_t off = 0; off < raw.size() || off == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - off);
        const bool last = off + n >= raw.size();
        z.push_back(last ? 1 : 0);
        // The block length goes low byte first, followed by its complement: 1620 is written as 54
        // 06 ab f9. A reader rejects the block if the two do not match.
        z.push_back(n & 0xff);
        z.push_back((n >> 8) & 0xff);
        z.push_back(~n & 0xff);
        z.push_back((~n >> 8) & 0xff);
        z.insert(z.end(), raw.begin() + off, raw.begin() + off + n);
        off += n;
        if (last) break;
    }
    put32(z, (b << 16) | a);
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    std::vector<unsigned char> ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    // Eight bits per channel and colour type 6, RGBA, which must agree with the four bytes written
    // per pixel above.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

std::string skeletonJson() {
    std::string anims;
    for (const FixtureAnimation& a : kFixtureAnimations) {
        // The comma goes before every entry but the first, since JSON allows none after the last.
        if (!anims.empty()) anims += ",\n";
        char buf[256];
        // The last key's time sets the animation's length, so it comes from the same table as
        // `fixtureDuration`. An entry longer than the buffer would be cut off and break the JSON.
        std::snprintf(buf, sizeof buf,
                      "\"%s\": {\"bones\": {\"body\": {\"rotate\": [{\"time\": 0, \"angle\": 0},"
                      " {\"time\": %.3f, \"angle\": 10}]}}}",
                      a.name, a.duration);
        anims += buf;
    }
    return "{\n\"skeleton\": {\"spine\": \"3.6.53\", \"width\": 40, \"height\": 80},\n"
           "\"bones\": [{\"name\": \"root\"}, {\"name\": \"body\", \"parent\": \"root\", \"y\": 40}],\n"
           "\"slots\": [{\"name\": \"body\", \"bone\": \"body\", \"attachment\": \"body\"},\n"
           "            {\"name\": \"i-pad\", \"bone\": \"body\", \"attachment\": \"body\"}],\n"
           "\"skins\": {\"default\": {\"body\": {\"body\": {\"width\": 40, \"height\": 80}},\n"
           "                        \"i-pad\": {\"body\": {\"width\": 40, \"height\": 80}}}},\n"
           "\"animations\": {\n" +
           anims + "\n}\n}\n";
}

// The page name and size must match the 8 by 8 `toolkit_skeleton.png` written by `contentFolder`.
// Its one region, `body`, serves both slots of the skeleton.
const char* const kAtlas =
    "\ntoolkit_skeleton.png\n"
    "size: 8,8\n"
    "format: RGBA8888\n"
    "filter: Linear,Linear\n"
    "repeat: none\n"
    "body\n"
    "  rotate: false\n"
    "  xy: 0, 0\n"
    "  size: 8, 8\n"
    "  orig: 8, 8\n"
    "  offset: 0, 0\n"
    "  index: -1\n";

// Emission lasts 0.5 s and a particle lives another 0.5 s, so the effect is over after about one
// second.
const char* const kParticles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\"><dict>\n"
    "<key>emitterType</key><real>0</real>\n"
    "<key>maxParticles</key><real>20</real>\n"
    "<key>duration</key><real>0.5</real>\n"
    "<key>particleLifespan</key><real>0.5</real>\n"
    "<key>startParticleSize</key><real>8</real>\n"
    "<key>finishParticleSize</key><real>2</real>\n"
    "<key>speed</key><real>50</real>\n"
    "<key>angleVariance</key><real>180</real>\n"
    "<key>textureFileName</key><string>toolkit_particle.png</string>\n"
    "</dict></plist>\n";

const std::string& contentFolder() {
    static const std::string dir = [] {
        // The process id keeps test programs running side by side out of each other's folder.
        fs::path d = fs::temp_directory_path() / ("toolkit_test_" + std::to_string(::getpid()));
        fs::create_directories(d);
        struct Image {
            const char* name;
            int w, h;
        };
        const Image images[] = {
            {"Main_popup.png", 300, 240},
            {"PopUp_Bg.png", 700, 520},
            {"Common_Indication_Hand.png", 60, 80},
            {"Common_Indication_Round.png", 50, 50},
            {"Common_ArrowIndication.png", 40, 60},
            {"toolkit_a.png", 20, 20},
            {"toolkit_b.png", 30, 10},
            {"toolkit_skeleton.png", 8, 8},
            {"toolkit_particle.png", 4, 4},
        };
        for (const Image& i : images) writePng(d / i.name, i.w, i.h);
        const char* const sounds[] = {
            "Other button.mp3",  "Tap Button.mp3",  "Thinking pop up.mp3", "Sparkle 4.mp3",
            "Sparkle 2.mp3",     "Boy 1_Happy.mp3", "Boy 1_Laugh.mp3",     "Boy 1_Sad.mp3",
            "Boy 1_Random.mp3",  "Boy 2_Happy.mp3", "Boy 3_Happy.mp3",     "toolkit_clip.mp3",
            "toolkit_voice.mp3",
        };
        // Empty files will do, because `RecordingBackend` notes the name and never opens them.
        for (const char* s : sounds) writeText(d / s, "");
        for (const char* p :
             {"valentineparticle.plist", "ToolCompleteParticle.plist", "PhaseCompleteParticle.plist"})
            writeText(d / p, kParticles);
        writeText(d / "toolkit_skeleton.json", skeletonJson());
        writeText(d / "toolkit_skeleton.atlas", kAtlas);
        // Removed when the test program ends.
        static struct Cleanup {
            // A copy of its own, since `dir` finishes construction later and is therefore
            // destroyed before this object.
            fs::path dir;
            ~Cleanup() {
                // With an error code `remove_all` does not throw on a file system error; an
                // exception leaving a destructor would end the program.
                std::error_code ec;
                fs::remove_all(dir, ec);
            }
        } cleanup{d};
        return d.string();
    }();
    return dir;
}

// Plays nothing; remembers what was started and stopped.
class RecordingBackend : public eng::AudioBackend {
public:
    int playEffect(const std::string& path, bool loop, float, float, float) override {
        // Ids start at 1 and are not reused within a backend. Each test gets a new backend, so
        // they start over with it.
        const int id = next_++;
        ToolkitTest::played_.push_back(
            {fs::path(path).filename().string(), id, loop, eng::Director::get().time()});
        active_.insert(id);
        return id;
    }
    void stopEffect(int id) override {
        ToolkitTest::stopped_.push_back({id, eng::Director::get().time()});
        active_.erase(id);
    }
    // Empties the active set without adding to `stopped_`, so `stopOf` knows only of sounds
    // stopped one by one.
    void stopAllEffects() override { active_.clear(); }
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void setEffectsVolume(float) override {}
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void setMusicVolume(float) override {}
    // Sounds do not run out here: one that does not loop also counts as playing until it is
    // stopped.
    bool isPlaying(int id) const override { return active_.count(id) > 0; }

private:
    int next_ = 1;
    std::set<int> active_;
};

}  // namespace

void ToolkitTest::SetUp() {
    eng::setLogEcho(false);
    played_.clear();
    stopped_.clear();
    contentDir_ = contentFolder();
    // The generated folder is listed ahead of the engine's own content.
    eng::Files::get().setSearchPaths({contentDir_, ENGINE_DEFAULT_CONTENT_DIR});
    eng::Director& d = eng::Director::get();
    d.reset();
    // Frame and design size are equal at the start of a test, and both are set again here in case
    // the last test called `setWindow`.
    d.setFrameSize(eng::Size(1024, 768));
    d.setDesignSize(eng::Size(1024, 768));
    eng::Audio::get().setBackend(std::make_unique<RecordingBackend>());
    eng::seedRandom(20240214);
    eng::Ptr<eng::Scene> scene = eng::Scene::create();
    eng::Ptr<eng::Layer> layer = eng::Layer::create();
    scene->addChild(layer);
    // The plain pointers stay good after the local handles go, because the director holds the
    // scene and the scene holds the layer.
    scene_ = scene.get();
    layer_ = layer.get();
    d.runWithScene(scene);
    frames(1);
}

void ToolkitTest::TearDown() {
    eng::Director::get().reset();
    // Replaces the recorder, so that nothing is added to the lists between tests.
    eng::Audio::get().setBackend(eng::makeNullAudioBackend());
    scene_ = nullptr;
    layer_ = nullptr;
}

void ToolkitTest::step(double seconds) {
    // Rounds to the nearest frame: 0.1 s gives 6, and 0.02 s, which is 1.2 frames, gives 1. Tests
    // add `kFrame` where they must land past a deadline.
    int n = static_cast<int>(seconds / kFrame + 0.5);
    frames(n < 1 ? 1 : n);
}

void ToolkitTest::frames(int n) {
    for (int i = 0; i < n; ++i) eng::Director::get().step(kFrame);
}

double ToolkitTest::now() const { return eng::Director::get().time(); }

void ToolkitTest::tap(float x, float y) {
    eng::Director& d = eng::Director::get();
    const eng::Vec2 view = d.designToView(eng::Vec2(x, y));
    // Queued touches are handled in the frame that follows, so press and release each get one. A
    // tap therefore moves the clock on by two frames.
    d.queueTouchDown(view);
    frames(1);
    d.queueTouchUp(view);
    frames(1);
}

void ToolkitTest::setWindow(float w, float h) { eng::Director::get().setDesignSize(eng::Size(w, h)); }

// Returns null when the files do not load. Otherwise the layer owns the node, and the pointer is
// good only while it stays there.
skel::SkeletonNode* ToolkitTest::addSkeleton() {
    eng::Ptr<skel::SkeletonNode> s =
        skel::SkeletonNode::createFromFiles("toolkit_skeleton.json", "toolkit_skeleton.atlas", 1.0f);
    if (!s) return nullptr;
    s->setPosition(512, 100);
    layer_->addChild(s);
    s->setAnimation(0, "Idle", true);
    return s.get();
}

std::vector<std::string> ToolkitTest::soundFiles() const {
    std::vector<std::string> out;
    for (const PlayedSound& p : played_) out.push_back(p.file);
    return out;
}

int ToolkitTest::soundCount(const std::string& file) const {
    int n = 0;
    // The comparison adds 1 for each match, so the name has to be exact, extension included.
    for (const PlayedSound& p : played_) n += p.file == file;
    return n;
}

bool ToolkitTest::stopped(int id) const { return stopOf(id) != nullptr; }

// Finds the first stop recorded for the id, or null. The pointer leads into `stopped_`, so the
// next recorded stop may invalidate it.
const StoppedSound* ToolkitTest::stopOf(int id) const {
    for (const StoppedSound& s : stopped_)
        if (s.id == id) return &s;
    return nullptr;
}
