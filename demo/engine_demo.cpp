// A test scene for the engine's media side: moving sprites, labels (outline,
// wrapping, shrink-to-fit), a particle system that follows the mouse, a
// scratch card render texture erased by dragging, a tap sound and looping
// music. Esc or Backspace quits, F12 saves a screenshot.
//
//   demo_engine_demo [--headless] [--frames N] [--screenshot out.png]

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/platform.h"
#include "engine/render_texture.h"
#include "engine/sprite.h"

using namespace eng;

namespace {

// --- generated content ------------------------------------------------------

// A heart of the given colour on transparent ground.
Ptr<Texture> heartTexture(int n, Color4B c) {
    // Starts all zero, so the pixels the loop skips stay fully transparent.
    std::vector<uint8_t> px(size_t(n) * n * 4, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Maps pixel centres to a square 2.6 units wide and turns y upwards, since row 0 is
            // the top of the picture. With n = 96 the first pixel gives u = -1.29 and v = 1.34.
            float u = (x + 0.5f) / n * 2.6f - 1.3f, v = 1.35f - (y + 0.5f) / n * 2.6f;
            // The heart curve (u² + v² - 1)³ - u²v³ is zero on the outline and negative inside.
            // The middle, u = v = 0, gives -1 and is filled. The edge is hard: a pixel is either c
            // or clear.
            float f = std::pow(u * u + v * v - 1, 3.0f) - u * u * v * v * v;
            if (f > 0) continue;
            uint8_t* p = &px[(size_t(y) * n + size_t(x)) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return Texture::fromPixels(n, n, std::move(px), "heart");
}

Ptr<Texture> checkerTexture(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + size_t(x)) * 4];
            // Squares of 20 pixels: x = 20, y = 0 gives 1 (light), while x = 20, y = 20 gives 2,
            // which is even (dark).
            bool on = ((x / 20) + (y / 20)) % 2;
            p[0] = on ? 250 : 200;
            p[1] = on ? 200 : 170;
            p[2] = on ? 90 : 60;
            p[3] = 255;
        }
    return Texture::fromPixels(w, h, std::move(px), "card");
}

// Writes the notes one after another as 16-bit mono PCM. All samples are made first, because the
// header in front of them holds their size in bytes.
void writeWav(const std::string& path, const std::vector<float>& notes, float noteSeconds) {
    const int rate = 22050;
    std::vector<int16_t> s;
    for (float f : notes)
        for (int i = 0; i < int(rate * noteSeconds); ++i) {
            // Full level until the last 800 samples (36 ms), then a straight fade to nearly zero,
            // so a note does not end in a click. A 0.08 s note has about 1764 samples and starts
            // to fade at 964. The sine restarts at zero with each note, so the joins are quiet.
            float env = std::min(1.0f, (rate * noteSeconds - float(i)) / 800.0f);
            s.push_back(int16_t(6000 * env * std::sin(2 * kPi * f * float(i) / rate)));
        }
    // The bytes go out in the machine's own order, and RIFF wants the low byte first, so this
    // relies on a little-endian machine.
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    const uint32_t bytes = uint32_t(s.size() * 2);
    o.write("RIFF", 4);
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the format chunk
    // and 8 of the data chunk's header make 36, then the samples.
    u32(o, 36 + bytes);
    o.write("WAVEfmt ", 8);
    // The 16 bytes of the format chunk: PCM, one channel, the sample rate, bytes per second (rate
    // * 2), bytes per sample frame, bits per sample.
    u32(o, 16);
    u16(o, 1);
    u16(o, 1);
    u32(o, rate);
    u32(o, rate * 2);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, bytes);
    o.write(reinterpret_cast<const char*>(s.data()), std::streamsize(bytes));
}

// File names are appended straight to dir, so it must end in a slash. This has to run before
// buildScene() and the audio calls, which ask for these files by name.
void writeContent(const std::string& dir) {
    std::ofstream(dir + "demo_sparkle.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>emitterType</key><integer>0</integer>"
           "<key>maxParticles</key><integer>150</integer>"
           "<key>duration</key><real>-1</real>"
           "<key>particleLifespan</key><real>1.2</real><key>particleLifespanVariance</key><real>0.4</real>"
           "<key>startParticleSize</key><real>28</real><key>finishParticleSize</key><real>4</real>"
           "<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.4</real>"
           "<key>startColorBlue</key><real>0.7</real><key>startColorAlpha</key><real>1</real>"
           "<key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>1</real>"
           "<key>finishColorBlue</key><real>1</real><key>finishColorAlpha</key><real>0</real>"
           "<key>angle</key><real>90</real><key>angleVariance</key><real>40</real>"
           "<key>speed</key><real>160</real><key>speedVariance</key><real>40</real>"
           "<key>gravityx</key><real>0</real><key>gravityy</key><real>-220</real>"
           "<key>sourcePositionVariancex</key><real>8</real><key>sourcePositionVariancey</key><real>8</real>"
           "<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>1</"
           "integer>"
           "</dict></plist>\n";
    // The tap is two notes, 0.16 s in all; the music is eight notes, a loop of 2.4 s.
    writeWav(dir + "demo_tap.wav", {880, 1320}, 0.08f);
    writeWav(dir + "demo_music.ogg", {523, 659, 784, 659, 587, 698, 880, 698}, 0.3f);  // WAV inside
}

// --- the scene ---------------------------------------------------------------

struct Demo {
    // Plain pointers to nodes that buildScene() added to the scene, usable only while the scene
    // holds them. card and eraser stay null if the render texture could not be made.
    Scene* scene = nullptr;
    RenderTexture* card = nullptr;
    Sprite* eraser = nullptr;
    ParticleSystem* sparkle = nullptr;
    Label* status = nullptr;
    bool quit = false;
    Vec2 lastTip;
    int taps = 0;
};

// Fills d with the nodes the listeners and scratch() need later, so it has to run before listen().
Ptr<Scene> buildScene(Demo& d) {
    Ptr<Scene> scene = Scene::create();
    d.scene = scene.get();
    scene->addChild(ColorLayer::create(Color4B{60, 20, 70, 255}), -10);

    // A row of hearts turning and pulsing, each in its own colour.
    const Color4B colours[] = {{255, 80, 120, 255},
                               {255, 160, 200, 255},
                               {220, 40, 80, 255},
                               {255, 200, 220, 255},
                               {200, 60, 160, 255}};
    for (int i = 0; i < 5; ++i) {
        Ptr<Sprite> h = Sprite::createWithTexture(heartTexture(96, colours[i]));
        h->setPosition(140 + i * 185.0f, 600);
        // Odd hearts turn by +360 degrees and even ones by -360, in 3 to 7 seconds, so neighbours
        // turn opposite ways at different speeds. The pulse below is a second action running
        // alongside.
        h->runAction(RepeatForever::create(RotateBy::create(3.0f + i, i % 2 ? 360 : -360)));
        h->runAction(RepeatForever::create(
            Sequence::create({ScaleTo::create(0.6f, 1.3f), ScaleTo::create(0.6f, 0.9f)})));
        scene->addChild(h, 1);
    }

    Ptr<Label> title = Label::create("Engine demo: sprites, text, particles, sound", "DejaVu Sans Bold", 40);
    title->setTextColor({255, 255, 255, 255});
    title->setOutline({150, 0, 60, 255}, 3);
    title->setPosition(512, 720);
    scene->addChild(title, 2);

    Ptr<Label> wrapped = Label::create(
        "Drag on the card to scratch it away. Tap anywhere for a sound and a burst of sparkles. "
        "This text wraps inside its box and shrinks until it fits.",
        "missing-font-on-purpose.ttf", 60, Size(380, 200), HAlign::Left, VAlign::Top);
    wrapped->setOverflow(Overflow::Shrink);
    wrapped->setTextColor({255, 230, 120, 255});
    wrapped->setPosition(240, 300);
    scene->addChild(wrapped, 2);

    // Scripts the chosen font lacks pick an installed font that has them.
    const char* greetings[] = {"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7",
                               "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87",
                               "\xe4\xbd\xa0\xe5\xa5\xbd", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"};
    for (int i = 0; i < 4; ++i) {
        Ptr<Label> g = Label::create(greetings[i], "DejaVu Sans", 34);
        g->setPosition(90 + i * 110.0f, 80);
        scene->addChild(g, 2);
    }

    Ptr<Label> status = Label::create("taps: 0", "DejaVu Sans", 28);
    status->setPosition(240, 150);
    scene->addChild(status, 2);
    d.status = status.get();

    // The scratch card: a picture under a cover that the eraser wipes off.
    Ptr<Sprite> prize = Sprite::createWithTexture(heartTexture(220, {255, 40, 90, 255}));
    prize->setPosition(740, 280);
    scene->addChild(prize, 0);
    Ptr<RenderTexture> card = RenderTexture::create(360, 300);
    // Without a render texture the prize is simply left uncovered, and scratch() does nothing.
    if (card) {
        card->setPosition(740, 280);
        Ptr<Sprite> cover = Sprite::createWithTexture(checkerTexture(360, 300));
        // This position is in the card's own coordinates, where 180, 150 is the middle of its 360
        // by 300, not in the scene's.
        cover->setPosition(180, 150);
        // The cover is drawn into the card once and never joins the scene. Only its pixels remain,
        // and scratch() takes those away for good.
        card->begin();
        card->visitInto(cover.get());
        card->end();
        scene->addChild(card, 1);
        d.card = card.get();
        Ptr<Sprite> eraser = Sprite::createWithTexture(heartTexture(60, {255, 255, 255, 255}));
        // The source adds nothing and the card keeps (1 - source) of what it has. White, opaque
        // heart pixels therefore bring it to 0, and the clear ones around them leave it as it was.
        eraser->setBlendFunc(BlendFunc{kZero, kOneMinusSrcColor});
        // Being a child keeps the eraser alive, but it must not be seen there. It starts far off
        // the screen. After a first scratch it stays at the last card position, and its order of
        // -20 puts it behind the opaque background at -10.
        eraser->setPosition(100000, 100000);
        scene->addChild(eraser, -20);
        d.eraser = eraser.get();
    }

    Ptr<ParticleSystem> sparkle = ParticleSystem::create("demo_sparkle.plist");
    sparkle->setPosition(512, 420);
    scene->addChild(sparkle, 5);
    d.sparkle = sparkle.get();
    return scene;
}

// Stamps the eraser along the drag, in the card's own pixels.
void scratch(Demo& d, Vec2 world) {
    if (!d.card || !d.eraser) return;
    // The eraser is drawn inside the card, so the touch has to be turned into the card's space
    // first.
    Vec2 local = d.card->toNodeSpace(world);
    d.card->begin();
    d.eraser->setPosition(local);
    // A new angle for each stamp keeps the heart's outline from repeating along the stroke.
    d.eraser->setRotation(float(std::rand() % 360));
    // The mask lets only alpha be written: the cover's colours stay in the card and it just turns
    // transparent where the heart falls, showing the prize behind.
    d.card->visitInto(d.eraser, d.eraser->blendFunc(), ColorMask{false, false, false, true});
    d.card->end();
}

// The callbacks hold d by reference and use its status and sparkle unchecked, so d must outlive
// the listeners and buildScene() must have filled it.
void listen(Demo& d) {
    Ptr<TouchListener> touch = TouchListener::create();
    touch->onBegan = [&d](Touch* t) {
        ++d.taps;
        d.status->setString("taps: " + std::to_string(d.taps));
        Audio::get().playEffect("demo_tap.wav");
        d.sparkle->setPosition(t->location);
        // The emitter is moved before it restarts, so the new burst begins under the finger.
        d.sparkle->resetSystem();
        scratch(d, t->location);
        return true;
    };
    touch->onMoved = [&d](Touch* t) {
        d.sparkle->setPosition(t->location);
        scratch(d, t->location);
    };
    Director::get().dispatcher().addWithSceneGraphPriority(touch, d.scene);
    Ptr<KeyListener> keys = KeyListener::create();
    keys->onReleased = [&d](KeyCode k) {
        // Only sets the flag; the main loop reads it before its next frame, so the current one is
        // finished.
        if (k == KeyCode::Back) d.quit = true;
    };
    Director::get().dispatcher().addWithSceneGraphPriority(keys, d.scene);
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    // A negative count means no limit. Zero, which atol also gives for text that is no number,
    // runs no frame at all.
    long frames = -1;
    std::string shot;
    for (int i = 1; i < argc; ++i) {
        // An option that lacks its value fails the i + 1 < argc test and falls through to the
        // usage text, as an unknown one does.
        if (!std::strcmp(argv[i], "--headless")) headless = true;
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) shot = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--headless] [--frames N] [--screenshot out.png]\n", argv[0]);
            return 2;
        }
    }
    if (!headless && !Platform::displayAvailable()) {
        std::fprintf(stderr, "No display found; run with --headless (offscreen GL) instead.\n");
        return 1;
    }
    // The slash is needed because writeContent() and the F12 path append bare file names.
    std::string dir = (std::filesystem::temp_directory_path() / "engine_demo").string() + "/";
    std::filesystem::create_directories(dir);
    writeContent(dir);
    Files::get().setSearchPaths({dir});
    Files::get().setWritablePath(dir);

    PlatformConfig cfg;
    cfg.title = "Engine demo";
    cfg.headless = headless;
    // Comes before buildScene(), which creates textures and a render texture and so needs the
    // graphics to be up.
    std::unique_ptr<Platform> platform = Platform::create(cfg);
    if (!platform) return 1;
    Director& director = Director::get();
    director.setDesignSize(Size(1024, 768));

    Demo d;
    Ptr<Scene> scene = buildScene(d);
    director.runWithScene(scene);
    listen(d);
    Audio::get().playMusic("demo_music.ogg", true);
    Audio::get().setMusicVolume(0.4f);

    PlatformEvents ev;
    ev.onQuit = [&] { d.quit = true; };
    ev.onDesktopKey = [&](DesktopKey key) {
        if (key == DesktopKey::F12) {
            std::string path = dir + "engine_demo_f12.png";
            if (platform->screenshot(path)) log("screenshot: %s", path.c_str());
        }
    };
    ev.onFocusLost = [&] {
        director.pause();
        Audio::get().pauseAllEffects();
    };
    ev.onFocusGained = [&] {
        director.resume();
        Audio::get().resumeAllEffects();
    };

    // Read just before the loop, so the time spent loading does not count in the first step.
    double last = platform->nowSeconds();
    for (long n = 0; !d.quit && (frames < 0 || n < frames); ++n) {
        platform->pumpEvents(ev);
        double now = platform->nowSeconds();
        // Headless runs step a fixed frame so a capture is reproducible.
        float dt = headless ? 1.0f / 60 : float(now - last);
        last = now;
        // Frame 30 is half a second in. The 21 stamps run from (620, 220) to (860, 340) and cross
        // the card's middle, (740, 280), at i = 10. A run of 30 frames or fewer ends before this.
        if (headless && n == 30) {
            // Scripted scratch across the card, as a drag would.
            for (int i = 0; i <= 20; ++i) scratch(d, Vec2(620 + i * 12.0f, 220 + i * 6.0f));
        }
        director.step(dt);
        platform->renderFrame();
    }
    // Shows the last frame drawn. A failed capture gives exit code 1, so a calling script can
    // tell.
    if (!shot.empty()) {
        if (!platform->screenshot(shot)) return 1;
        std::printf("screenshot: %s\n", shot.c_str());
    }
    Audio::get().stopMusic();
    // Comes while the platform still exists. The locals then go in reverse order, the scene before
    // the platform.
    director.reset();
    return 0;
}
