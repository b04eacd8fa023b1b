// Files, property lists, textures, settings, audio facade, log and random.
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <unistd.h>

#include "engine/ahead.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/null_renderer.h"
#include "engine/plist.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "fixture.h"
#include "support/counting_settings.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

namespace fs = std::filesystem;

class SupportTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // One folder per test process: ctest runs tests side by side.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(TEST_BINARY_DIR) /
              (std::string("engine_support_") + info->name() + "_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "real");
        fs::create_directories(dir / "pack");
        savedSearch = Files::get().searchPaths();
        savedWritable = Files::get().writablePath();
        Files::get().setSearchPaths({(dir / "real").string(), (dir / "pack").string()});
    }
    void TearDown() override {
        Files::get().setSearchPaths(savedSearch);
        Files::get().setWritablePath(savedWritable);
        TextureCache::get().clear();
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    // A tiny valid image written through SDL_image's PNG saver is not needed:
    // a BMP is decoded by content just as well.
    void writeBmp(const fs::path& p, int w, int h) {
        const int row = (w * 3 + 3) & ~3;
        const int size = 54 + row * h;
        std::string b(size_t(size), '\0');
        auto put32 = [&](int at, uint32_t v) {
            for (int i = 0; i < 4; ++i) b[size_t(at + i)] = char((v >> (8 * i)) & 0xff);
        };
        b[0] = 'B';
        b[1] = 'M';
        put32(2, uint32_t(size));
        put32(10, 54);
        put32(14, 40);
        put32(18, uint32_t(w));
        put32(22, uint32_t(h));
        b[26] = 1;
        b[28] = 24;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) b[size_t(54 + y * row + x * 3 + 2)] = char(200);  // red
        write(p, b);
    }
    fs::path dir;
    std::vector<std::string> savedSearch;
    std::string savedWritable;
};

TEST_F(SupportTest, ContentIsFoundInSearchOrder) {
    write(dir / "pack" / "a.txt", "pack");
    write(dir / "real" / "a.txt", "real");
    write(dir / "pack" / "b.txt", "only pack");
    EXPECT_EQ(*Files::get().readText("a.txt"), "real");
    EXPECT_EQ(*Files::get().readText("b.txt"), "only pack");
    EXPECT_FALSE(Files::get().readText("c.txt"));
    EXPECT_TRUE(Files::get().fullPath("c.txt").empty());
    const std::string abs = (dir / "pack" / "b.txt").string();
    EXPECT_EQ(Files::get().fullPath(abs), abs);
}

TEST_F(SupportTest, WriteFileCreatesItUnderTheWritableFolderAndIsTraced) {
    Files::get().setWritablePath("");
    EXPECT_FALSE(Files::get().writeFile("x.bin", {1}));  // no folder set
    Files::get().setWritablePath((dir / "w").string());
    EXPECT_EQ(Files::get().writablePath().back(), '/');
    ASSERT_TRUE(Files::get().writeFile("Image_Save.png", {1, 2, 3}));
    EXPECT_EQ(fs::file_size(dir / "w" / "Image_Save.png"), 3u);
    auto ev = eventsNamed("file");
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(std::get<std::string>(ev.back().fields[0].second), (dir / "w" / "Image_Save.png").string());
}

TEST_F(SupportTest, PlistValuesAndBrokenDocuments) {
    auto v = parsePlist(R"(<?xml version="1.0"?><plist version="1.0"><dict>
        <key>name</key><string>Hello</string>
        <key>n</key><integer>42</integer>
        <key>r</key><real>2.5</real>
        <key>yes</key><true/>
        <key>list</key><array><string>a</string><integer>1</integer></array>
        <key>inner</key><dict><key>k</key><string>7.5</string></dict>
        </dict></plist>)");
    ASSERT_TRUE(v);
    const PlistDict* d = v->dict();
    ASSERT_TRUE(d);
    EXPECT_EQ(*d->at("name").string(), "Hello");
    EXPECT_EQ(d->at("n").number(), 42);
    EXPECT_EQ(d->at("r").number(), 2.5);
    EXPECT_EQ(d->at("yes").number(), 1);
    EXPECT_EQ(d->at("list").array()->size(), 2u);
    EXPECT_EQ(d->at("inner").dict()->at("k").number(), 7.5);
    EXPECT_EQ(d->at("name").number(-1), -1);

    EXPECT_FALSE(parsePlist("<plist><dict><key>a</key></dict></plist>"));
    EXPECT_FALSE(parsePlist("not xml"));
    EXPECT_FALSE(loadPlist("missing.plist"));
    EXPECT_EQ(logsContaining("missing.plist"), 1);
}

// A copy in the user's folder that does not load gives way to the pack's,
// with one log line for the whole run, for every kind of file read whole.
TEST_F(SupportTest, ADamagedCopyFallsBackToTheNextFolder) {
    writeBmp(dir / "pack" / "Play.png", 4, 3);
    write(dir / "real" / "Play.png", "not an image");
    write(dir / "pack" / "list.plist", "<plist><string>pack</string></plist>");
    write(dir / "real" / "list.plist", "<plist><dict><key>x</key>");
    write(dir / "real" / "climb.png", "x");
    for (int i = 0; i < 2; ++i) {
        Ptr<Texture> t = Texture::fromFile("Play.png");
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width(), 4);
        auto v = loadPlist("list.plist");
        ASSERT_TRUE(v);
        EXPECT_EQ(*v->string(), "pack");
    }
    EXPECT_EQ(logsContaining("Play.png does not load"), 1);
    EXPECT_EQ(logsContaining("list.plist does not load"), 1);
    EXPECT_EQ(logsContaining("Texture:"), 0);
    // Names that climb out of the folders are never found.
    EXPECT_EQ(Files::get().fullPath("../real/climb.png"), "");
    EXPECT_EQ(Files::get().fullPath("sub/../../real/climb.png"), "");
    EXPECT_NE(Files::get().fullPath("climb.png"), "");
}

// Only PNG (and BMP) images of a texture's size are decoded: other formats
// and claimed sizes past any texture are refused before a decoder allocates
// what their header asks for.
TEST_F(SupportTest, ImagesAreSizedBeforeTheyAreDecoded) {
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    png +=
        std::string("\x00\x01\x86\xa0\x00\x00\x00\x10\x08\x06\x00\x00\x00\0\0\0\0", 17);  // 100000 x 16, CRC
    const struct {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"xcf.png", "gimp xcf v011" + std::string(64, '\0'), "not a PNG image"},
        {"wide.png", png, "its size (100000 x 16) is not that of a texture"},
        {"empty.png", "", "not a PNG image"},
        {"cut.png",
         std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\0\0\0\0"
                     "\x00\xc9\x03\x37IDATx",
                     42),
         "a chunk runs past the end of the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(dir / "pack" / c.name, c.bytes);
        EXPECT_FALSE(Texture::fromFile(c.name));
        EXPECT_EQ(logsContaining(std::string(c.name) + ": " + c.why), 1);
    }
}

// Nesting is refused past a fixed depth instead of running off the stack.
TEST_F(SupportTest, PlistNestingIsLimited) {
    auto nested = [](int depth) {
        std::string open, close;
        for (int i = 0; i < depth; ++i) open += i % 2 ? "<dict><key>k</key>" : "<array>";
        for (int i = depth - 1; i >= 0; --i) close += i % 2 ? "</dict>" : "</array>";
        return "<plist>" + open + "<string>deep</string>" + close + "</plist>";
    };
    EXPECT_TRUE(parsePlist(nested(50)));
    EXPECT_FALSE(parsePlist(nested(3000)));
    EXPECT_FALSE(parsePlist(nested(30000)));
}

TEST_F(SupportTest, TexturesDecodeToRgbaAndTheCacheKeepsWhatIsInUse) {
    writeBmp(dir / "pack" / "red.png", 3, 2);
    Texture* t = TextureCache::get().load("red.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->height(), 2);
    ASSERT_EQ(t->pixels().size(), 24u);
    EXPECT_EQ(t->pixels()[0], 200);
    EXPECT_EQ(t->pixels()[1], 0);
    EXPECT_EQ(t->pixels()[3], 255);
    EXPECT_EQ(TextureCache::get().load("red.png"), t);

    writeBmp(dir / "pack" / "other.png", 1, 1);
    Ptr<Sprite> s = Sprite::create("red.png");
    TextureCache::get().load("other.png");
    EXPECT_EQ(TextureCache::get().count(), 2u);
    TextureCache::get().removeUnused();
    EXPECT_EQ(TextureCache::get().count(), 1u);
    EXPECT_EQ(s->texture(), t);
    EXPECT_EQ(s->contentSize(), Size(3, 2));

    write(dir / "pack" / "broken.png", "this is no image");
    EXPECT_FALSE(TextureCache::get().load("broken.png"));
    EXPECT_EQ(logsContaining("broken.png"), 1);
}

// A PNG whose header says `w` x `h` and whose body is not a PNG's: sized at
// once, it fails only when decoded.
std::string pngHeaderOnly(uint8_t w, uint8_t h) {
    std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0", 19);
    b += char(w);
    b += std::string("\0\0\0", 3);
    b += char(h);
    b += std::string("\x08\x06\0\0\0", 5);
    return b + std::string(40, 'x');
}

// The cache sizes an image from its header at once and decodes it on a
// worker; the director takes the pixels in before it draws, so by the end
// of the frame that loaded it the picture is whole.
TEST_F(SupportTest, PixelsArriveByTheFrameThatLoadedThem) {
    writeBmp(dir / "pack" / "red.png", 3, 2);
    writeBmp(dir / "pack" / "blue.png", 5, 4);
    Ptr<Sprite> red = Sprite::create("red.png");
    Ptr<Sprite> blue = Sprite::create("blue.png");
    EXPECT_EQ(red->contentSize(), Size(3, 2)) << "sized at creation";
    EXPECT_EQ(blue->contentSize(), Size(5, 4));
    EXPECT_FALSE(red->texture()->pixelsArrived());
    EXPECT_EQ(TextureCache::get().outstanding(), 2);
    steps(1);
    EXPECT_EQ(TextureCache::get().outstanding(), 0);
    ASSERT_TRUE(red->texture()->pixelsArrived());
    ASSERT_EQ(red->texture()->pixels().size(), 24u);
    EXPECT_EQ(red->texture()->pixels()[0], 200);
    EXPECT_EQ(blue->texture()->pixels().size(), 80u);
    EXPECT_TRUE(logs.empty());

    // Reading the pixels before the frame waits for them, also when frames
    // do not wait.
    TextureCache::get().setWaitForDecodes(false);
    writeBmp(dir / "pack" / "green.png", 2, 2);
    Texture* green = TextureCache::get().load("green.png");
    EXPECT_EQ(green->pixels().size(), 16u);
    EXPECT_TRUE(green->pixelsArrived());
    TextureCache::get().setWaitForDecodes(true);
}

// Played by hand, frames take only the pictures that have arrived; the
// first frame drawn still waits for those asked for before it, so that it
// shows them (a large picture, which a worker cannot have decoded yet), and
// a later one does not.
TEST_F(SupportTest, TheFirstFrameDrawnWaitsForItsPictures) {
    writeBmp(dir / "pack" / "big.png", 1500, 1500);
    writeBmp(dir / "pack" / "later.png", 1500, 1500);
    NullRenderer r;
    Director::get().setRenderer(&r);
    TextureCache::get().setWaitForDecodes(false);
    Ptr<Sprite> big = Sprite::create("big.png");
    steps(1);
    EXPECT_TRUE(big->texture()->pixelsArrived()) << "the first frame drawn";
    Ptr<Sprite> later = Sprite::create("later.png");
    steps(1);
    EXPECT_FALSE(later->texture()->pixelsArrived()) << "a later frame does not wait";
    TextureCache::get().setWaitForDecodes(true);
    Director::get().setRenderer(nullptr);
}

// With nothing to keep decoded pixels (no GL context), a picture is sized
// at its load and decoded only when its pixels are asked for (a screenshot
// drawing it): not on a worker as well, only to be let go.
TEST_F(SupportTest, WithoutAKeeperPicturesDecodeOnlyWhenAsked) {
    writeBmp(dir / "pack" / "red.png", 3, 2);
    TextureCache::get().setKeepPixels(false);
    Ptr<Sprite> red = Sprite::create("red.png");
    EXPECT_EQ(red->contentSize(), Size(3, 2));
    EXPECT_EQ(TextureCache::get().outstanding(), 0) << "no decode started";
    steps(1);
    EXPECT_EQ(TextureCache::get().held().pixelBytes, 0u);
    ASSERT_EQ(red->texture()->pixels().size(), 24u);
    EXPECT_EQ(red->texture()->pixels()[0], 200);
    TextureCache::get().setKeepPixels(true);
}

// What the worker meets is said by the main thread, in the frame: a damaged
// copy in the user's folder gives way to the pack's (at the pack copy's
// size); an image that decodes nowhere draws nothing, and the next load
// tries it again.
TEST_F(SupportTest, DecodeFailuresAreLoggedInTheFrameAndFallBack) {
    write(dir / "real" / "pic.png", pngHeaderOnly(2, 2));
    writeBmp(dir / "pack" / "pic.png", 3, 2);
    write(dir / "pack" / "bad.png", pngHeaderOnly(7, 9));
    Ptr<Sprite> pic = Sprite::create("pic.png");
    Ptr<Sprite> bad = Sprite::create("bad.png");
    EXPECT_EQ(pic->contentSize(), Size(2, 2)) << "the first copy's header is the first look";
    EXPECT_EQ(bad->contentSize(), Size(7, 9));
    EXPECT_TRUE(logs.empty()) << "nothing is said from a worker thread";
    steps(1);
    EXPECT_EQ(pic->texture()->width(), 3);
    EXPECT_EQ(pic->texture()->pixels().size(), 24u);
    EXPECT_EQ(logsContaining("pic.png does not load; using"), 1);
    EXPECT_EQ(logsContaining("Texture: cannot decode image bad.png"), 1);
    EXPECT_TRUE(bad->texture()->pixels().empty());
    EXPECT_EQ(TextureCache::get().count(), 1u) << "the failed image is not kept";

    Ptr<Sprite> again = Sprite::create("bad.png");
    steps(1);
    EXPECT_EQ(logsContaining("Texture: cannot decode image bad.png"), 2);
    // A file that is not there is said at once, as before.
    EXPECT_FALSE(TextureCache::get().load("none.png"));
    EXPECT_EQ(logsContaining("image file not found: none.png"), 1);
}

// A scene change lets go of the pictures only the outgoing scene held;
// preloaded ones stay for every scene.
TEST_F(SupportTest, ASceneChangeReleasesPicturesNoSceneUses) {
    for (const char* name : {"shared.png", "old.png", "both.png", "new.png"})
        writeBmp(dir / "pack" / name, 2, 2);
    ASSERT_TRUE(TextureCache::get().preload("shared.png"));
    scene->addChild(Sprite::create("old.png"));
    scene->addChild(Sprite::create("both.png"));
    steps(1);
    Ptr<Scene> next = Scene::create();
    next->addChild(Sprite::create("both.png"));
    next->addChild(Sprite::create("new.png"));
    director().replaceScene(next);
    scene = nullptr;
    steps(1);
    for (const char* name : {"shared.png", "both.png", "new.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TextureCache::get().load(name)->pixels().size(), 16u);
    }
    EXPECT_EQ(TextureCache::get().count(), 3u) << "old.png is gone";
}

// A picture that long-lived data holds (a skeleton's atlas page) keeps its
// GL copy while a node of the next scene holds it too; once only the data
// does, a scene change lets the copy and the pixels go, and a node taking
// it up again has it decoded on the workers, in by the next frame.
std::vector<unsigned> gDeletedGlNames;
TEST_F(SupportTest, APictureOnlyItsDataHoldsLetsGoOfItsCopiesAtASceneChange) {
    for (const char* name : {"page.png", "plain.png"}) writeBmp(dir / "pack" / name, 2, 2);
    Texture::setGlDeleter([](unsigned n) { gDeletedGlNames.push_back(n); });
    gDeletedGlNames.clear();
    Ptr<Texture> page = TextureCache::get().loadForData("page.png");
    Ptr<Texture> plain = TextureCache::get().load("plain.png");  // held, but not as data
    scene->addChild(Sprite::createWithTexture(page));
    steps(1);
    page->setGlName(7);
    plain->setGlName(8);
    auto change = [&](Ptr<Scene> next) {
        director().replaceScene(next);
        scene = next;
        steps(1);
    };

    {
        Ptr<Scene> drawsIt = Scene::create();
        drawsIt->addChild(Sprite::createWithTexture(page));
        change(drawsIt);
    }
    EXPECT_EQ(page->glName(), 7u) << "a node of the scene holds it";
    change(Scene::create());
    EXPECT_EQ(page->glName(), 0u);
    EXPECT_EQ(gDeletedGlNames, std::vector<unsigned>{7});
    EXPECT_EQ(plain->glName(), 8u) << "only pictures loaded for data are let go while held";
    EXPECT_EQ(TextureCache::get().load("page.png"), page.get()) << "still cached, for its data";

    TextureCache::get().wake(page.get());
    EXPECT_EQ(TextureCache::get().outstanding(), 1) << "decoding again";
    steps(1);
    EXPECT_EQ(TextureCache::get().outstanding(), 0);
    ASSERT_EQ(page->pixels().size(), 16u);
    EXPECT_EQ(page->pixels()[0], 200);
    plain->setGlName(0);
    Texture::setGlDeleter(nullptr);
}

TEST_F(SupportTest, EverySettingWriteIsTraced) {
    installSettings(makeMemorySettings());
    SettingsStore& s = settings();
    s.setInt("LanguageID", 13);
    s.setFloat("Scale_Ratio", 1.0f);
    s.setBool("flag", true);
    s.setString("name", "x");
    EXPECT_EQ(s.getInt("LanguageID"), 13);
    EXPECT_EQ(s.getFloat("Scale_Ratio"), 1.0f);
    EXPECT_EQ(s.getInt("absent", 10), 10);
    EXPECT_EQ(s.getString("LanguageID", "def"), "def");  // another type reads as absent
    auto ev = eventsNamed("setting");
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(std::get<std::string>(ev[0].fields[0].second), "LanguageID");
    EXPECT_EQ(std::get<std::string>(ev[0].fields[1].second), "int");
    EXPECT_EQ(std::get<int>(ev[0].fields[2].second), 13);
    EXPECT_EQ(std::get<std::string>(ev[1].fields[1].second), "float");
    EXPECT_EQ(std::get<double>(ev[1].fields[2].second), 1.0);
}

TEST_F(SupportTest, AFlushBatchFlushesOnceAtItsOutermostEnd) {
    auto store = std::make_unique<testsupport::CountingSettings>();
    const int& flushes = store->flushes;
    installSettings(std::move(store));
    {
        SettingsFlushBatch frame;
        settings().flush();
        {
            SettingsFlushBatch inner;
            settings().flush();
            settings().flush();
        }
        EXPECT_EQ(flushes, 0) << "an inner batch's end does not flush";
    }
    EXPECT_EQ(flushes, 1);
    { SettingsFlushBatch quiet; }
    EXPECT_EQ(flushes, 1) << "a batch nobody asked to flush writes nothing";
    settings().flush();
    EXPECT_EQ(flushes, 2) << "outside a batch a flush is immediate";
    installSettings(makeMemorySettings());
}

TEST_F(SupportTest, AudioFacadeTracesCallsAndTimesWaveEffects) {
    Audio& a = Audio::get();
    a.setBackend(makeNullAudioBackend());
    // 0.5 s of 8 kHz mono 8-bit sound.
    std::string wav = "RIFF____WAVEfmt ";
    auto le = [](uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xff);
        return s;
    };
    wav += le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) + le(8000, 4) + le(1, 2) + le(8, 2);
    wav += "data" + le(4000, 4) + std::string(4000, '\x80');
    write(dir / "pack" / "voice.mp3", wav);

    const int id = a.playEffect("voice.mp3");
    EXPECT_GT(id, 0);
    EXPECT_TRUE(a.backend().isPlaying(id));
    steps(31);
    EXPECT_FALSE(a.backend().isPlaying(id));

    EXPECT_EQ(a.playEffect("gone.mp3"), 0);
    EXPECT_EQ(a.playEffect("gone.mp3"), 0);
    EXPECT_EQ(logsContaining("gone.mp3"), 1);
    a.setEffectsVolume(0);
    a.stopAllEffects();
    auto sounds = eventsNamed("sound");
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(std::get<std::string>(sounds[2].fields[0].second), "gone.mp3");
    EXPECT_EQ(std::get<int>(sounds[2].fields[1].second), 0);
    EXPECT_EQ(eventsNamed("stopAll").size(), 1u);
    EXPECT_EQ(a.effectsVolume(), 0);
    a.setEffectsVolume(1);
}

TEST_F(SupportTest, SeededRandomRepeatsAndStaysInRange) {
    seedRandom(1234);
    std::vector<uint32_t> first;
    for (int i = 0; i < 5; ++i) first.push_back(randomU32());
    seedRandom(1234);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(randomU32(), first[size_t(i)]);
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 2000; ++i) {
        const int v = randomInt(1, 3);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        sawLo |= v == 1;
        sawHi |= v == 3;
        const float f = random01();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
    EXPECT_TRUE(sawLo && sawHi);
    EXPECT_EQ(randomInt(5, 2), 5);
    EXPECT_EQ(randomInt(INT_MIN, INT_MAX) >= INT_MIN, true);
}

TEST_F(SupportTest, LogLinesReachSinksAndTheTrace) {
    eng::log("x = %f", 1024.0);
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back(), "x = 1024.000000");
    auto ev = eventsNamed("log");
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(std::get<std::string>(ev.back().fields[0].second), "x = 1024.000000");
}

// Results worked out ahead are taken once each, whatever became of their
// work: a work that throws gives an empty result (the taker does it
// itself), never a broken promise.
TEST_F(SupportTest, ResultsWorkedAheadAreAlwaysSet) {
    eng::AheadResults<std::string> ahead;
    ahead.start({{"font", [] { return std::string("found"); }},
                 {"broken", []() -> std::string { throw std::runtime_error("no library"); }},
                 {"font", [] { return std::string("second"); }}});
    EXPECT_TRUE(ahead.has("font"));
    EXPECT_EQ(ahead.take("font"), std::optional<std::string>("found"));
    EXPECT_EQ(ahead.take("font"), std::nullopt) << "taken once";
    EXPECT_EQ(ahead.take("broken"), std::nullopt);
    EXPECT_EQ(ahead.take("never asked"), std::nullopt);
    EXPECT_FALSE(ahead.has("broken"));
}

// A line said over and over with nothing between (a flood from the phone
// bridge's refusals) is written its first 20 times, then with its count at
// the 100th, 200th, ... 1,000th, 2,000th, ... time and when another line
// ends the run; lines that differ, or come between, are all written.
TEST_F(SupportTest, ARepeatedLogLineIsWrittenThenCounted) {
    const std::string line =
        "host: 1 engine call(s) refused: made while another ran (one engine thread only)";
    logs.clear();
    for (int i = 0; i < 5050; ++i)
        eng::log("host: %d engine call(s) refused: made while another ran (one engine thread only)", 1);
    for (int i = 0; i < 30; ++i) eng::log(i % 2 ? "touch" : "touch %d", i / 2);
    std::vector<std::string> expected(20, line);
    for (int n : {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 2000, 3000, 4000, 5000, 5050})
        expected.push_back(line + " [said " + std::to_string(n) + " times]");
    for (int i = 0; i < 30; ++i) expected.push_back(i % 2 ? "touch" : "touch " + std::to_string(i / 2));
    EXPECT_EQ(logs, expected);
    EXPECT_EQ(eventsNamed("log").size(), logs.size()) << "the trace keeps what the log keeps";
}

// A huge argument (a host callback's string, say) is cut to a few hundred
// bytes, marked, and never split inside a character; short lines stay whole.
TEST_F(SupportTest, LongLogLinesAreCutAndMarked) {
    const std::string fits(kMaxLogLine, 'a');
    const std::string huge(50u << 20, 'n');
    std::string accents;  // "é" is two bytes: byte kMaxLogLine starts no character
    while (accents.size() < 2 * kMaxLogLine) accents += "\xc3\xa9";
    struct Case {
        const char* name;
        std::function<void()> write;
        std::string expected;
    } cases[] = {
        {"fits", [&] { eng::log("%s", fits.c_str()); }, fits},
        {"printf", [&] { eng::log("ScaleMyView: ignored \"%s\"", huge.c_str()); },
         "ScaleMyView: ignored \"" + huge.substr(0, kMaxLogLine - 22) + " [... cut, 52428823 bytes in all]"},
        {"line", [&] { eng::logLine(huge); },
         huge.substr(0, kMaxLogLine) + " [... cut, 52428800 bytes in all]"},
        {"character", [&] { eng::logLine("x" + accents); },
         "x" + accents.substr(0, kMaxLogLine - 2) + " [... cut, 801 bytes in all]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        events.clear();
        c.write();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0], c.expected);
        auto ev = eventsNamed("log");
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(std::get<std::string>(ev[0].fields[0].second), c.expected);
    }
}

}  // namespace
