// A test scene for the scene toolkit: the girl cycles her expressions and
// lip-syncs a line in a speech bubble that opens and closes with its sound, a
// hand blinks over a heart, and taps sparkle (a burst on the heart, the tap
// effect elsewhere; every fourth heart tap a phase burst).
//
//   demo_toolkit_demo                         a window; click to tap, Esc quits
//   demo_toolkit_demo --headless --seconds 12 --shot-at 3.5 /tmp/popup.png
//
// Headless runs tap by themselves so that every part shows.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/globals.h"
#include "engine/actions.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "engine/texture.h"
#include "skeleton/skeleton.h"
#include "toolkit/HintAnimation.h"
#include "toolkit/ParticleSetup.h"
#include "toolkit/PopUpClass.h"
#include "toolkit/character_cycle.h"
#include "toolkit/custom_actions.h"
#include "toolkit/helpers.h"

namespace {

// These are the names inside the skeleton's data, so their spelling has to stay as it is there.
const AnimationList kGirlList = {"Happy_EB", "Happy",      "Idle_EB", "Idle",    "Laugh_EB",    "Laugh",
                                 "Left",     "Lookaround", "Right",   "Thiking", "Watch_in_tab"};
// Scaled by POSX and POSY wherever a node is placed; the automatic taps pass it unscaled to
// designToView().
const eng::Vec2 kHeart(760, 300);

struct Line {
    const char* text;
    const char* voice;
    float seconds;  // lip-sync length
};
const Line kLines[] = {
    {"Valentine's day is about love!", "Valentine's day is about.mp3", 2.5f},
    {"Tap the heart to make it sparkle.", "Other button.mp3", 1.5f},
};

class ToolkitDemo : public eng::Layer {
public:
    // If the layer can't be made, the scene is returned all the same, empty.
    static eng::Ptr<eng::Scene> createScene() {
        eng::Ptr<eng::Scene> scene = eng::Scene::create();
        eng::Ptr<ToolkitDemo> layer = eng::makeInit<ToolkitDemo>();
        if (layer) scene->addChild(layer);
        return scene;
    }

    // Fails only if the base class does. The girl, bubble, hint and sparkles are each optional: a
    // part that can't be made leaves its pointer null, and speak(), close() and onTap() test for
    // that.
    bool init() override {
        if (!eng::Layer::init()) return false;
        cycle_.setScene(this);

        createSprite(this, "GitlMain_BG.png", 512 * POSX, 384 * POSY, -1);
        heart_ = createSprite(this, "Common_Indication_Round.png", kHeart.x * POSX, kHeart.y * POSY, 5);

        eng::Ptr<skel::SkeletonNode> girl =
            skel::SkeletonNode::createFromFiles("phase-1 -ani.json", "phase-1 -ani.atlas", 1.0f);
        if (girl) {
            girl_ = girl.get();
            girl_->setPosition(300 * POSX, 0);
            addChild(girl_, 10);
            girl_->setAnimation(0, "Idle", true);
            cycle_.setMainCharacter(girl_, kGirlList);
            // The last argument is the index of the list's last entry, 10 for these 11 names.
            cycle_.schedulePicker(kMainPickerKey, girl_, kGirlList, static_cast<int>(kGirlList.size()) - 1);
        }

        eng::Ptr<PopUpClass> popup = PopUpClass::create();
        if (popup) {
            popup->setSwallowsTouches(false);  // bubbles without a backdrop: taps go on
            addChild(popup, 50);
            popup_ = popup.get();
        }
        eng::Ptr<HintAnimation> hint = HintAnimation::create();
        if (hint) {
            addChild(hint, 1000);
            hint_ = hint.get();
            hint_->BlinkHint(eng::Vec2(kHeart.x * POSX, kHeart.y * POSY), 1.0f, -1);
        }
        eng::Ptr<ParticleSetup> sparkles = ParticleSetup::create();
        if (sparkles) {
            addChild(sparkles, 1000);
            sparkles_ = sparkles.get();
        }

        listener_ = eng::TouchListener::create();
        listener_->onBegan = [this](eng::Touch* t) {
            // Turns the touch into this layer's space. The heart is a child of this layer, so its
            // bounding box is in the same space and onTap() can compare the two.
            onTap(toNodeSpace(t->location));
            return true;
        };
        eng::Director::get().dispatcher().addWithSceneGraphPriority(listener_, this);

        // The talk: speak, close, pause, speak the next line, for ever.
        runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::Delay::create(1.5f), eng::Call::create([this] { speak(kLines[0]); }),
                                   eng::Delay::create(3.0f), eng::Call::create([this] { close(); }),
                                   eng::Delay::create(1.5f), eng::Call::create([this] { speak(kLines[1]); }),
                                   eng::Delay::create(2.5f), eng::Call::create([this] { close(); })})));
        return true;
    }

private:
    // The talk started in init() calls this at 1.5 s and 6.0 s of each round, and close() at 4.5 s
    // and 8.5 s, where the next round begins. The voice plays only if there is a girl to speak it;
    // the bubble opens either way.
    void speak(const Line& line) {
        eng::log("demo: speak \"%s\"", line.text);
        if (popup_) popup_->setPopUpImgPosition(eng::Vec2(620 * POSX, 430 * POSY), -1, 1, line.text);
        if (girl_) {
            // The cycle is given the playing sound's id first, then told to move the lips. How
            // long they move comes from the line's own seconds, not from the sound file.
            cycle_.setCurrentVoice(
                static_cast<unsigned>(eng::Audio::get().playEffect(line.voice, false, 1.0f, 0.0f, 1.0f)));
            cycle_.lipsingAnimation(girl_, line.seconds);
        }
    }

    void close() {
        eng::log("demo: close the bubble");
        if (popup_) popup_->closePopup();
    }

    void onTap(eng::Vec2 p) {
        // Divides the scale out again, so the logged numbers are the ones to write before POSX and
        // POSY in code.
        eng::log("demo: tap Vec2(POSX*%.0f,POSY*%.0f)", p.x / POSX, p.y / POSY);
        // Without sparkles a tap is only logged: the heart does not react and the hint stays.
        if (!sparkles_) return;
        // The test is against the sprite's rectangle, so its corners count as the heart too.
        if (heart_ && heart_->boundingBox().contains(p)) {
            TapSound();
            ScaleInOutEffectOnce(heart_);
            if (hint_) hint_->HideHint();
            ++heartTaps_;
            // The count was raised just above, so taps 1 to 3 give false and the 4th, 8th and so
            // on give true.
            sparkles_->ResetParticle(heartTaps_ % 4 == 0, p, 0);
            // The hint comes back after a while.
            if (hint_)
                runAction(eng::Sequence::create({eng::Delay::create(3.0f), eng::Call::create([this] {
                                                     // The pointer was tested before the wait was started
                                                     // and nothing in this class clears it, so it is used
                                                     // here unchecked.
                                                     hint_->BlinkHint(
                                                         eng::Vec2(kHeart.x * POSX, kHeart.y * POSY), -1);
                                                 })}));
        } else {
            sparkles_->tapResetParticle(p);
        }
    }

    CharacterCycle cycle_;
    // Set once in init() and held as children of this layer, which is why plain pointers are
    // enough.
    skel::SkeletonNode* girl_ = nullptr;
    eng::Sprite* heart_ = nullptr;
    PopUpClass* popup_ = nullptr;
    HintAnimation* hint_ = nullptr;
    ParticleSetup* sparkles_ = nullptr;
    eng::Ptr<eng::TouchListener> listener_;
    int heartTaps_ = 0;
};

struct Options {
    bool headless = false;
    double seconds = 0;  // 0: until quit (headless: 12 s)
    std::vector<std::pair<double, std::string>> shots;
};

// Returns false after printing the usage text, and main() then exits with 2. An option without all
// its values counts as unknown: --shot-at needs two more arguments, a time and a file.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--headless")) {
            o.headless = true;
        } else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
            o.seconds = std::atof(argv[++i]);
        } else if (!std::strcmp(argv[i], "--shot-at") && i + 2 < argc) {
            const double at = std::atof(argv[i + 1]);
            // Kept in the order given. The main loop looks only at the next one, so times should
            // rise: with 5 before 3, both pictures are taken at 5 s.
            o.shots.emplace_back(at, argv[i + 2]);
            i += 2;
        } else {
            std::fprintf(stderr,
                         "usage: demo_toolkit_demo [--headless] [--seconds S] "
                         "[--shot-at S FILE.png]...\n");
            return false;
        }
    }
    // Without a window nobody can close the run, so it needs an end. Twelve seconds take in the
    // last automatic tap, at 8 s, and a full round of the talk, 8.5 s.
    if (o.headless && o.seconds <= 0) o.seconds = 12;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options opts;
    if (!parse(argc, argv, opts)) return 2;
    if (!opts.headless && !eng::Platform::displayAvailable()) {
        std::fprintf(stderr, "demo_toolkit_demo: no display; run with --headless\n");
        return 1;
    }
    eng::Files::get().setSearchPaths({ENGINE_DEFAULT_CONTENT_DIR});
    // Both seeds are constants, so the engine's random numbers start from the same point in every
    // run of the same kind.
    eng::seedRandom(opts.headless ? 1u : 0x5eed1234u);

    eng::PlatformConfig cfg;
    cfg.title = "Toolkit demo";
    cfg.headless = opts.headless;
    cfg.vsync = !opts.headless;
    std::unique_ptr<eng::Platform> platform = eng::Platform::create(cfg);
    if (!platform) return 1;

    eng::Director& director = eng::Director::get();
    director.setDesignSize(eng::Size(1024, 768));
    director.runWithScene(ToolkitDemo::createScene());

    // Headless runs tap the way a child would: the heart, then elsewhere.
    const std::vector<std::pair<double, eng::Vec2>> autoTaps = {
        {2.0, kHeart},
        {4.0, eng::Vec2(200, 600)},
        {6.5, kHeart},
        {8.0, eng::Vec2(500, 150)},
    };
    // Each index points at the next entry still to come and only moves forward, so the tap times
    // above must be in rising order.
    size_t nextTap = 0, nextShot = 0;

    bool quit = false;
    eng::PlatformEvents events;
    events.onQuit = [&] { quit = true; };
    const double step = 1.0 / 60;
    double last = platform->nowSeconds();
    while (!quit) {
        platform->pumpEvents(events);
        if (opts.headless) {
            // Goes by the director's time, not the clock. With fixed steps of 1/60 s a tap falls
            // on the same frame however fast the machine is.
            if (nextTap < autoTaps.size() && director.time() >= autoTaps[nextTap].first) {
                // The queue takes view coordinates, while the list holds design ones. Down and up
                // are both queued ahead of the step below.
                const eng::Vec2 view = director.designToView(autoTaps[nextTap].second);
                director.queueTouchDown(view);
                director.queueTouchUp(view);
                ++nextTap;
            }
            director.step(static_cast<float>(step));
        } else {
            const double now = platform->nowSeconds();
            director.step(static_cast<float>(now - last));
            last = now;
        }
        platform->renderFrame();
        // Comes after the frame is drawn, so the picture shows the state at that time. Several
        // shots due at once all get this frame. A failed one is not logged but is still passed
        // over, so the loop ends.
        while (nextShot < opts.shots.size() && director.time() >= opts.shots[nextShot].first) {
            if (platform->screenshot(opts.shots[nextShot].second))
                eng::log("demo: screenshot %s", opts.shots[nextShot].second.c_str());
            ++nextShot;
        }
        // Tested last, so a shot due at the very end, such as 12 in a 12 s run, is still taken.
        if (opts.seconds > 0 && director.time() >= opts.seconds) quit = true;
    }
    // The order matters: first the scene that uses the textures, then the cache that keeps them,
    // then the platform they were made on.
    director.reset();
    eng::TextureCache::get().clear();
    platform.reset();
    return 0;
}
