// The generated pack fits the layouts that use it: sizes, hit areas, scroll
// range, sound lengths, skeleton animations and the dictionary's shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/audio_limiter.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/plist.h"
#include "engine/texture.h"
#include "skeleton/skeleton.h"

namespace fs = std::filesystem;

namespace {

// Used in two ways: as a path for direct file checks, and as a string with a trailing slash for
// the engine's search path. The macro must already be defined when this unit is compiled.
const fs::path kPack = ENGINE_DEFAULT_CONTENT_DIR;

// The engine's file lookup is one shared object, so the fixture swaps its search paths before each
// test and puts the earlier ones back afterwards. Tests can then ask for a picture or skeleton by
// bare name.
class PackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so a pack without its marker
        // gives this one message instead of a failure for each picture.
        ASSERT_TRUE(fs::exists(kPack / ".complete")) << "no generated pack in " << kPack;
        eng::setLogEcho(false);
        saved_ = eng::Files::get().searchPaths();
        // This replaces the list instead of adding to it, so a file missing from the pack can't be
        // found through a path that was set before.
        eng::Files::get().setSearchPaths({kPack.string() + "/"});
    }
    void TearDown() override { eng::Files::get().setSearchPaths(saved_); }

    // A missing picture is recorded here but doesn't end the test, because gtest's ASSERT macros
    // need a function returning void. The caller gets the null pointer and must check it before
    // use.
    static eng::Ptr<eng::Texture> image(const std::string& name) {
        auto t = eng::Texture::fromFile(name);
        EXPECT_TRUE(t) << name;
        return t;
    }
    // Alpha at (x, y) with y measured from the bottom, as in the scenes.
    static int alphaAt(const eng::Texture& t, int x, int yUp) {
        // Pixel rows are stored from the top down, so the row is flipped: in a picture 768 high,
        // yUp 0 reads row 767.
        int row = t.height() - 1 - yUp;
        // Four bytes per pixel with alpha last. Nothing is range-checked, so x and yUp must lie
        // inside the picture.
        return t.pixels()[(size_t(row) * t.width() + x) * 4 + 3];
    }

    std::vector<std::string> saved_;
};

// A file that can't be opened gives an empty string, which wavSeconds then reports as -1.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Seconds of PCM audio in a RIFF/WAVE file; negative when it is not one.
double wavSeconds(const std::string& b) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return -1;
    uint32_t rate = 0, data = 0;
    uint16_t channels = 0, bits = 0;
    // The loop head has no step because each chunk sets its own length. The condition makes sure
    // the 8 bytes of chunk id and length can be read.
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t len;
        // Copying avoids a misaligned read. The bytes are taken in the host's order, which has to
        // be little-endian as in the file.
        std::memcpy(&len, b.data() + at + 4, 4);
        // The format fields start 8 bytes into the chunk and take 16, hence the 24. Channels, rate
        // and bits per sample then sit at offsets 10, 12 and 22 from the chunk's start.
        if (b.compare(at, 4, "fmt ") == 0 && at + 24 <= b.size()) {
            std::memcpy(&channels, b.data() + at + 10, 2);
            std::memcpy(&rate, b.data() + at + 12, 4);
            std::memcpy(&bits, b.data() + at + 22, 2);
        } else if (b.compare(at, 4, "data") == 0) {
            data = len;
        }
        // RIFF pads odd-sized chunks to an even length: a chunk of 5 bytes takes 8 + 5 + 1 = 14.
        // Without the pad the next id would be read one byte early.
        at += 8 + len + (len & 1);
    }
    // Without a usable format chunk the division below would be by zero.
    if (!rate || !channels || !bits) return -1;
    // Bytes divided by bytes per second: at 44100 Hz, 2 channels and 16 bits a second takes 176400
    // bytes, so 352800 bytes last 2 seconds.
    return double(data) / (rate * channels * (bits / 8));
}

// The 16-bit mono samples of a RIFF/WAVE file (the pack's kind), as shares
// of full scale; empty when it is not one.
std::vector<float> wavSamples(const std::string& b) {
    std::vector<float> out;
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return out;
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t len;
        std::memcpy(&len, b.data() + at + 4, 4);
        if (b.compare(at, 4, "data") == 0)
            for (size_t i = at + 8; i + 2 <= std::min(b.size(), at + 8 + size_t(len)); i += 2) {
                int16_t v;
                std::memcpy(&v, b.data() + i, 2);
                out.push_back(float(v) / 32767);
            }
        at += 8 + len + (len & 1);
    }
    return out;
}

double dB(double level) { return 20 * std::log10(std::max(level, 1e-9)); }

// Loudness as the mix hears it: RMS over the 20 ms stretches that sound.
double loudnessDb(const std::vector<float>& s) {
    double total = 0;
    size_t n = 0;
    for (size_t a = 0; a < s.size(); a += 441) {
        double p = 0;
        const size_t end = std::min(s.size(), a + 441);
        for (size_t i = a; i < end; ++i) p += double(s[i]) * s[i];
        if (std::sqrt(p / double(end - a)) > 0.0056) total += p, n += end - a;  // -45 dBFS
    }
    return n ? dB(std::sqrt(total / double(n))) : -200;
}

double peakDb(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return dB(p);
}

}  // namespace

TEST_F(PackTest, FullScreenPicturesAreDesignSized) {
    for (const char* name :
         {"splash.png", "MainScreen_sky_bg.png", "MainScreen_Front_bg.png", "MainScreen_FirstScreen_1.png",
          "MainScreen_FirstScreen_2.png", "LS_BG.png", "GitlMain_BG.png", "GitlMain_faceBook.png",
          "Debate_BG.png", "Phase4_BG.png", "Phs5_Flash.png", "character_BG_1.png", "character_BG_2.png",
          "character_BG_3.png", "SelectCharacter_BG_1.png", "SelectCharacter_BG_2.png"}) {
        auto t = image(name);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width(), 1024) << name;
        EXPECT_EQ(t->height(), 768) << name;
    }
}

// Backgrounds their scenes keep at scale 1 under the layer's 0.8 are drawn
// wide enough to span the screen.
TEST_F(PackTest, BackgroundsAtScaleOneSpanTheWideLayout) {
    for (const char* name :
         {"Phase5_BG.png", "Character_Bg.png", "Phs2_Boy1_BG.png", "Phs2_Boy2_BG.png", "Phs2_Boy3_BG2.png"}) {
        auto t = image(name);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width(), 1280) << name;
        EXPECT_EQ(t->height(), 768) << name;
    }
    // The dim backdrop of the popups spans the widest screen (21:9) too.
    auto dim = image("PopUp_Bg.png");
    ASSERT_TRUE(dim);
    EXPECT_GE(dim->width(), 1680);
}

TEST_F(PackTest, InboxPageHoldsTheIconAreaUnderTheIcon) {
    auto page = image("GitlMain_faceBookselect.png");
    ASSERT_TRUE(page);
    // the icon area is given in the page's own space; the page is centred at (516, 376)
    ASSERT_GE(page->width(), 763);
    // The area starts at (688, 580) and measures 75 by 62, so its far corner is (763, 642), the
    // least size that contains it.
    ASSERT_GE(page->height(), 642);
    // The page's lower left corner on screen; subtracting it turns screen positions into page
    // positions.
    float ox = 516 - page->width() / 2.0f, oy = 376 - page->height() / 2.0f;
    float iconX = 770 - ox, iconY = 616 - oy;  // the message icon, in page space
    // iconX works out as 254 + width / 2 and iconY as 240 + height / 2, so these four checks
    // accept pages 868 to 1018 wide and 680 to 804 high. Moving the icon or the page shifts both
    // ranges.
    EXPECT_GE(iconX, 688);
    EXPECT_LE(iconX, 688 + 75);
    EXPECT_GE(iconY, 580);
    EXPECT_LE(iconY, 580 + 62);
}

TEST_F(PackTest, ProfilePageCoversTheFrameWindowOverTheWholeScroll) {
    auto frame = image("GitlMain_faceBook.png");
    auto page = image("GitlMain_infoimg.png");
    ASSERT_TRUE(frame && page);
    // the window is the see-through part of the frame along the page's column
    int lo = -1, hi = -1;
    // Records the lowest and highest fully clear rows in column 574. Opaque rows between them go
    // unnoticed, so the window is taken to be one unbroken run.
    for (int y = 0; y < frame->height(); ++y)
        if (alphaAt(*frame, 574, y) == 0) {
            if (lo < 0) lo = y;
            hi = y;
        }
    // Must stop here: with both still -1 the middle row below would be outside the picture.
    ASSERT_GE(lo, 0) << "frame has no window";
    int left = -1, right = -1;
    for (int x = 0; x < frame->width(); ++x)
        if (alphaAt(*frame, x, (lo + hi) / 2) == 0) {
            if (left < 0) left = x;
            right = x;
        }
    float half = page->height() / 2.0f;
    // Each y is the page's centre. For a window from row 100 to 600, the low end needs half >= 958
    // and the high end half >= 803, so the page would have to be at least 1916 high.
    for (float y : {-357.0f, 903.0f}) {  // both ends of the scroll
        // hi is a pixel's index, so the window's upper edge is at hi + 1; the same holds for right
        // below.
        EXPECT_GE(y + half, hi + 1) << "gap above the page at y " << y;
        EXPECT_LE(y - half, lo) << "gap below the page at y " << y;
    }
    EXPECT_LE(574 - page->width() / 2.0f, left);
    EXPECT_GE(574 + page->width() / 2.0f, right + 1);
    // what lies below the window at the scroll's end is never seen: plain page
    // (the last entries and "The end" are drawn above it)
    const int unseen = lo - int(903.0f - half);  // page rows from its bottom
    // With the window's bottom at 100 and half at 958, the page's lower edge ends at 903 - 958 =
    // -55, leaving 155 rows below the window.
    ASSERT_GT(unseen, 0);
    const auto& px = page->pixels();
    // Returns all four channels, so a difference in colour or in alpha counts as drawing. It flips
    // y the same way as alphaAt.
    auto at = [&](int x, int yUp) {
        const size_t i = (size_t(page->height() - 1 - yUp) * size_t(page->width()) + size_t(x)) * 4;
        return std::vector<uint8_t>(px.begin() + long(i), px.begin() + long(i) + 4);
    };
    // One pixel near the bottom centre stands for the plain page; the pixels scanned below are
    // compared with it.
    const auto plain = at(page->width() / 2, 10);
    int drawn = 0;
    // The lowest 10 rows and 30 columns at each side are left out, so an edge drawn there doesn't
    // count.
    for (int yUp = 10; yUp < unseen; ++yUp)
        for (int x = 30; x < page->width() - 30; ++x) drawn += at(x, yUp) != plain;
    EXPECT_EQ(drawn, 0) << "the page's last " << unseen << " rows are never scrolled into view";
    // the arrow areas show an arrow
    EXPECT_GT(alphaAt(*frame, 831 + 22, 415 + 19), 0);
    EXPECT_GT(alphaAt(*frame, 836 + 20, 106 + 20), 0);
}

TEST_F(PackTest, CutOutsAndHolesAreTransparent) {
    auto iris = image("TransitionRoundFade.png");
    ASSERT_TRUE(iris);
    EXPECT_GE(iris->width(), 1024);
    EXPECT_GE(iris->height(), 768);
    int cx = iris->width() / 2, cy = iris->height() / 2, r = 0;
    EXPECT_EQ(alphaAt(*iris, cx, cy), 0);
    EXPECT_EQ(alphaAt(*iris, 0, 0), 255);
    while (cx + r < iris->width() && alphaAt(*iris, cx + r, cy) < 128) ++r;
    EXPECT_GE(r * 17, 640) << "at scale 17 the hole must hold the screen";

    auto frame = image("Phs5_Frame.png");
    ASSERT_TRUE(frame);
    // the photo sits behind the frame at scale (0.75, 0.77) of the window
    int fx = frame->width() / 2, fy = frame->height() / 2;
    EXPECT_EQ(alphaAt(*frame, fx - 1024 * 3 / 8 + 4, fy), 0);
    EXPECT_EQ(alphaAt(*frame, fx + 1024 * 3 / 8 - 4, fy), 0);
    EXPECT_EQ(alphaAt(*frame, fx, fy + int(768 * 0.77 / 2) - 4), 0);
    EXPECT_GT(alphaAt(*frame, 2, fy), 0);

    for (const char* name : {"Common_Indication_Hand.png", "Phs2_Dress1_1.png", "Phs1_Bag1_1.png",
                             "MainScreen_heart.png", "Setting_Next.png", "MainScreen_FirstScreen_1.png"}) {
        auto t = image(name);
        ASSERT_TRUE(t);
        EXPECT_EQ(alphaAt(*t, 0, 0), 0) << name << " should be cut out";
    }
}

TEST_F(PackTest, ObjectsFitTheirLayouts) {
    // dresses hang about 100 apart on the stand and must overlap
    auto dress = image("Phs2_Dress1_1.png");
    ASSERT_TRUE(dress);
    EXPECT_GT(dress->width(), 107);
    // a bag's hit rectangle (140 by 180) lies within its picture
    auto bagPic = image("Phs1_Bag1_1.png");
    ASSERT_TRUE(bagPic);
    EXPECT_GE(bagPic->width(), 140);
    EXPECT_GE(bagPic->height(), 180);
    // the speech bubble holds its largest label box (215 by 185) around (w/2 - 25, h/2 - 10)
    auto bubble = image("Main_popup.png");
    ASSERT_TRUE(bubble);
    EXPECT_GE(bubble->width() / 2.0 - 25 - 107.5, 0);
    EXPECT_LE(bubble->width() / 2.0 - 25 + 107.5, bubble->width());
    EXPECT_GE(bubble->height() / 2.0 - 10 - 92.5, 0);
    // the language panel, turned by 90 degrees, holds all eleven buttons and the close button
    auto box = image("PopUp_Box.png");
    ASSERT_TRUE(box);
    float halfW = box->height() / 2.0f, halfH = box->width() / 2.0f;
    EXPECT_LE(512 - halfW, 269 - 72);
    EXPECT_GE(512 + halfW, 880);
    EXPECT_LE(384 - halfH, 201 - 72);
    EXPECT_GE(384 + halfH, 691);
    // the answer card holds its option boxes (207 wide from x 87, top row at 226)
    auto card = image("square_popup.png");
    ASSERT_TRUE(card);
    EXPECT_GE(card->width(), 87 + 207);
    EXPECT_GE(card->height(), 226 + 26);
    // the portrait, the cover and the frame are one size and line up; along
    // the middle row the portrait starts under the frame's border and the
    // frame's hole shows only portrait
    auto portrait = image("Phs2_Boy3_Drawing_Paper1.png");
    auto cover = image("Phs2_Boy3_Drawing_Blank_Paper.png");
    auto picFrame = image("Phs2_Boy3_Frame1.png");
    ASSERT_TRUE(portrait && cover && picFrame);
    for (const auto& t : {cover, picFrame}) {
        EXPECT_EQ(t->width(), portrait->width());
        EXPECT_EQ(t->height(), portrait->height());
    }
    const int mid = portrait->height() / 2;
    int paperFrom = 0, holeFrom = 0;
    while (paperFrom < portrait->width() && alphaAt(*portrait, paperFrom, mid) == 0) ++paperFrom;
    while (holeFrom < picFrame->width() && alphaAt(*picFrame, holeFrom, mid) == 255) ++holeFrom;
    EXPECT_LT(paperFrom, holeFrom) << "the portrait's edge shows inside the frame";
    EXPECT_GT(holeFrom, 0);
    // the pencil's tip, 230 from its centre, is at its end
    auto pencil = image("Phs2_Boy3_Pencil1_1.png");
    ASSERT_TRUE(pencil);
    EXPECT_NEAR(pencil->height() / 2.0, 230, 10);
}

// Voices loudest, the music at least 6 dB under every voice line, effects'
// peaks far from full scale: what keeps the mix clear and unclipped. A tap
// often starts a voice line and two sparkles at once: a line at its peak
// with three effects at theirs, mixed with the mixer's headroom, stays under
// its limiter, which would otherwise duck the voice.
TEST_F(PackTest, SoundsFollowTheLoudnessPlan) {
    const std::set<std::string> music = {"main screen.mp3", "level screen.mp3"};
    const std::set<std::string> effects = {"Other button.mp3",
                                           "otherbutton.mp3",
                                           "Tap Button.mp3",
                                           "Up-Down Arrow Tap.mp3",
                                           "Sparkle 1.mp3",
                                           "Sparkle 2.mp3",
                                           "Sparkle 3.mp3",
                                           "Sparkle 4.mp3",
                                           "Thinking pop up.mp3",
                                           "pop up Window open.mp3",
                                           "pop up Window close.mp3",
                                           "Right-Wrong Sign popUp.mp3",
                                           "Camera Click.mp3",
                                           "Drawing Sketch.mp3",
                                           "Tap.mp3",
                                           "Tap2.mp3"};
    double loudestMusic = -200;
    for (const std::string& m : music)
        loudestMusic = std::max(loudestMusic, loudnessDb(wavSamples(readAll(kPack / m))));
    ASSERT_GT(loudestMusic, -60) << "the music sounds";
    int voices = 0;
    double voicePeak = -200, effectPeak = -200;
    for (const auto& e : fs::directory_iterator(kPack)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() != ".mp3" || music.count(name)) continue;
        const std::vector<float> s = wavSamples(readAll(e.path()));
        SCOPED_TRACE(name);
        if (effects.count(name)) {
            effectPeak = std::max(effectPeak, peakDb(s));
            continue;
        }
        ++voices;
        voicePeak = std::max(voicePeak, peakDb(s));
        EXPECT_GE(loudnessDb(s), loudestMusic + 6) << "a voice over the music";
    }
    EXPECT_GT(voices, 50);
    auto share = [](double dbfs) { return std::pow(10.0, dbfs / 20); };
    EXPECT_LE(eng::kMixHeadroom * (share(voicePeak) + 3 * share(effectPeak)), eng::kLimiterCeiling)
        << "the loudest voice's peak " << voicePeak << " dB, the loudest effect's " << effectPeak << " dB";
}

TEST_F(PackTest, SoundsAreWaveDataOfTheLengthsTheScenesExpect) {
    int sounds = 0;
    for (const auto& e : fs::directory_iterator(kPack)) {
        // The files carry the .mp3 names the game asks for but hold WAV data, so the extension
        // picks them and wavSeconds checks the content.
        if (e.path().extension() != ".mp3") continue;
        ++sounds;
        double s = wavSeconds(readAll(e.path()));
        EXPECT_GT(s, 0.03) << e.path().filename() << " is not playable WAV data";
        EXPECT_LT(s, 12) << e.path().filename();
    }
    // Without this, a pack with no sounds would pass the loop above untested.
    EXPECT_GT(sounds, 0);
    struct Line {
        const char* file;
        double seconds;
    };
    for (const Line& l : std::vector<Line>{{"Valentine's day is about.mp3", 7.09},
                                           {"Let me give them a chance.mp3", 3.18},
                                           {"Let me choose a beautiful dress for her.mp3", 2.37},
                                           {"Please choose a size.mp3", 1.64},
                                           {"which bag will match with the dress.mp3", 3.83},
                                           {"Each and every girl loves chocolate.mp3", 5.21},
                                           {"Please help me to choose the right one.mp3", 2.35},
                                           {"i need to choose valentine card.mp3", 4.46},
                                           {"i don't want to buy her anything..i will draw.mp3", 4.87},
                                           {"How should i draw her_ Please choose a portrait.mp3", 3.1},
                                           {"help me choose a nice frame.mp3", 1.67},
                                           {"let me wrap my gift..please help me choose a .mp3", 3.54},
                                           {"she is definitely gona select me.mp3", 2.24},
                                           {"lets create some beautiful memories.mp3", 3.67}}) {
        // A missing or unreadable file gives -1 and so fails here too. The file names must match
        // exactly, odd spellings included.
        EXPECT_NEAR(wavSeconds(readAll(kPack / l.file)), l.seconds, 0.1) << l.file;
    }
    for (const char* loop : {"main screen.mp3", "level screen.mp3"}) {
        double s = wavSeconds(readAll(kPack / loop));
        EXPECT_GE(s, 2.0) << loop;
        EXPECT_LE(s, 10.0) << loop;
    }
}

TEST_F(PackTest, SkeletonsHaveEveryAnimationTheScenesPlay) {
    const std::vector<std::string> boys = {"Idle",          "Idle_EB",  "Happy",      "Happy_EB",
                                           "Laugh",         "Laugh_EB", "Sad",        "Sad_EB",
                                           "Left",          "Right",    "Lookaround", "Idle_Smile",
                                           "Idle_Smile_EB", "Random",   "Lipasing",   "Lipasing_EB"};
    const std::vector<std::string> girl = {"Idle",         "Idle_EB",  "Happy",       "Happy_EB",   "Laugh",
                                           "Laugh_EB",     "Left",     "Right",       "Lookaround", "Thiking",
                                           "Watch_in_tab", "Lipasing", "Lipasing_EB", "Sad",        "Sad_EB"};
    struct Case {
        std::string stem;
        std::vector<std::string> animations;
    };
    const std::vector<Case> cases = {
        {"boy-1 body - ani", boys},
        {"boy-3 body ani", boys},
        {"boy-2 body", boys},
        {"phase-1 -ani", girl},
        {"girl1", {"Idle", "Idle_EB", "Lipasing", "Lipasing_EB"}},
        {"Boy_Girl", {"Idle", "Idle_EB", "Happy_EB", "Happy_Idle", "Tap", "Tap2"}},
    };
    for (const auto& c : cases) {
        auto data = skel::SkeletonData::load(c.stem + ".json", c.stem + ".atlas", 1.0f);
        ASSERT_TRUE(data) << c.stem;
        for (const auto& a : c.animations) {
            const skel::AnimationInfo* info = data->findAnimation(a);
            ASSERT_TRUE(info) << c.stem << " lacks " << a;
            EXPECT_GE(info->duration, 0.5f) << c.stem << " " << a;
            EXPECT_LE(info->duration, 3.0f) << c.stem << " " << a;
        }
        // lip-sync moves the mouth; the _EB variants blink
        auto doc = nlohmann::json::parse(readAll(kPack / (c.stem + ".json")));
        for (auto a = doc["animations"].begin(); a != doc["animations"].end(); ++a) {
            const std::string name = a.key();
            std::set<std::string> mouths, eyes;
            if (a->contains("slots")) {
                for (auto sl = (*a)["slots"].begin(); sl != (*a)["slots"].end(); ++sl) {
                    if (!sl->contains("attachment")) continue;
                    for (const auto& k : (*sl)["attachment"]) {
                        std::string att = k.value("name", "");
                        if (sl.key().find("mouth") != std::string::npos) mouths.insert(att);
                        if (sl.key().find("eye") != std::string::npos) eyes.insert(att);
                    }
                }
            }
            if (name.rfind("Lipasing", 0) == 0) {
                EXPECT_GE(mouths.size(), 2u) << c.stem << " " << name;
            }
            if (name.size() > 3 && name.compare(name.size() - 3, 3, "_EB") == 0) {
                EXPECT_GE(eyes.size(), 2u) << c.stem << " " << name << " does not blink";
            }
        }
    }
    auto girlData = skel::SkeletonData::load("phase-1 -ani.json", "phase-1 -ani.atlas", 1.0f);
    ASSERT_TRUE(girlData);
    EXPECT_TRUE(girlData->hasSlot("i-pad"));
}

TEST_F(PackTest, FiguresStandWhereTheScenesPlaceThem) {
    // root position and scale as the scenes place them (roots below the screen):
    // the head must show, and not be cut off at the top
    struct Placement {
        std::string stem;
        float x, y, scale;
    };
    const std::vector<Placement> placements = {
        {"boy-1 body - ani", 154, -483, 1.2f}, {"boy-1 body - ani", 130, -680, 1.0f},
        {"boy-1 body - ani", 213, -350, 1.0f}, {"boy-1 body - ani", 450, -330, 1.1f},
        {"boy-3 body ani", 448, -370, 0.9f},   {"boy-3 body ani", 70, -547, 0.7f},
        {"boy-3 body ani", 213, -500, 0.9f},   {"boy-3 body ani", 380, -250, 0.85f},
        {"boy-2 body", 885, -330, 1.1f},       {"boy-2 body", 130, -370, 0.7f},
        {"boy-2 body", 837, -300, 1.0f},       {"boy-2 body", 435, -180, 1.0f},
        {"phase-1 -ani", 572, -5, 1.0f},       {"girl1", 509, -5, 1.0f},
        {"Boy_Girl", 514, 90, 1.0f},
    };
    for (const auto& p : placements) {
        auto node = skel::SkeletonNode::createFromFiles(p.stem + ".json", p.stem + ".atlas", 1.0f);
        ASSERT_TRUE(node) << p.stem;
        // Position and scale are set before the box is read, since the limits below are screen
        // coordinates.
        node->setPosition(p.x, p.y);
        node->setScale(p.scale, p.scale);
        eng::Rect box = node->boundingBox();
        // Adds the skeleton and its y to failure messages, because several placements share a
        // stem.
        SCOPED_TRACE(p.stem + " at y " + std::to_string(p.y));
        EXPECT_GE(box.maxY(), 200);
        EXPECT_LE(box.maxY(), 768);
        // The figure must reach down to the screen's bottom or to its root, whichever is higher: a
        // root at -483 gives a limit of 0, one at 90 gives 91.
        EXPECT_LE(box.minY(), std::max(0.0f, p.y + 1));
    }
}

TEST_F(PackTest, DictionaryHasChooseLevelInEveryLanguageSlot) {
    auto root = eng::loadPlist("MultiLanguage.plist");
    ASSERT_TRUE(root && root->isDict());
    auto it = root->dict()->find("Choose Level");
    ASSERT_NE(it, root->dict()->end());
    ASSERT_TRUE(it->second.isArray());
    const auto& a = *it->second.array();
    ASSERT_EQ(a.size(), 55u);
    // Checked for the whole array first, because the lines below dereference the strings without
    // testing them.
    for (const auto& v : a) ASSERT_TRUE(v.isString());
    EXPECT_EQ(*a[13].string(), "Choose Level");
    std::set<std::string> seen;
    for (int id : {2, 10, 15, 19, 21, 26, 29, 34, 41, 54}) {
        EXPECT_NE(*a[id].string(), "Choose Level") << "language " << id << " is not translated";
        seen.insert(*a[id].string());
    }
    // The set drops duplicates, so ten ids must leave ten different strings.
    EXPECT_EQ(seen.size(), 10u) << "two languages share a translation";
    EXPECT_EQ(*a[25].string(), "Choose Level");  // unsupported languages read English
}

TEST_F(PackTest, ParticleFilesNameTexturesInThePack) {
    for (const char* name : {"valentineparticle.plist", "ToolCompleteParticle.plist",
                             "PhaseCompleteParticle.plist", "heart.plist", "MainScreen_particle.plist"}) {
        auto root = eng::loadPlist(name);
        ASSERT_TRUE(root && root->isDict()) << name;
        const auto& d = *root->dict();
        ASSERT_TRUE(d.count("textureFileName")) << name;
        EXPECT_TRUE(fs::exists(kPack / *d.at("textureFileName").string())) << name;
        EXPECT_GT(d.at("maxParticles").number(), 0) << name;
        EXPECT_GT(d.at("particleLifespan").number(), 0) << name;
        EXPECT_GT(d.at("startColorAlpha").number(), 0) << name;
    }
}

// The labels' font ships in the pack as the file the game asks for: a
// TrueType font (rounded, bold), not the engine's fallback.
TEST_F(PackTest, LabelFontIsInThePack) {
    // Opened directly instead of through the engine, so a fallback font can't hide a missing file.
    std::ifstream f(kPack / "ARLRDBD.ttf", std::ios::binary);
    ASSERT_TRUE(f) << "ARLRDBD.ttf";
    unsigned char head[4] = {};
    f.read(reinterpret_cast<char*>(head), 4);
    // A TrueType file begins with the version 1.0 as bytes 0, 1, 0, 0. The buffer starts zeroed,
    // so an empty file fails on the second byte.
    EXPECT_EQ(head[0], 0);
    EXPECT_EQ(head[1], 1);
    EXPECT_EQ(head[2], 0);
    EXPECT_EQ(head[3], 0);
}
