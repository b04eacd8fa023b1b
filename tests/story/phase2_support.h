// The gift workshop's test fixture: the game launched headless, the boy
// chosen in Which_Char, and a fresh workshop in place of the splash.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals.h"
#include "engine/director.h"
#include "story/Phase2.h"
#include "story/Phase2_Jack.h"
#include "story/Phase2_Jack_Drawing.h"
#include "story/Phase2_Willion.h"
#include "support/scene_test.h"
#include "toolkit/PopUpClass.h"

// Where a workshop's end leads.
inline const char* const kBoySelection = "Phase2_Character_Select";
inline const char* const kJudging = "ShowGift";

class Workshop : public ::testing::Test {
protected:
    GameHarness h;
    Phase2* scene = nullptr;

    explicit Workshop(GameHarness::Options opts = {}) : h(std::move(opts)) {}

    // Launches and opens the workshop of `boy` (creation = now); the
    // records start with the workshop's creation.
    void enter(int boy) {
        h.launch();
        h.clearRecords();
        Which_Char = boy;
        eng::Director::get().replaceScene(Phase2::createScene());
        h.frames(1);
        scene = h.layerAs<Phase2>();
        ASSERT_NE(scene, nullptr);
    }
    // The boy's workshop, and each kind of it (null for another boy's).
    Phase2::Workshop& workshop() const { return *scene->workshop(); }
    GroupWorkshop& groups() const { return kindOf<GroupWorkshop>(); }
    WillionWorkshop& willion() const { return kindOf<WillionWorkshop>(); }
    JackWorkshop& jack() const { return kindOf<JackWorkshop>(); }
    const JackDrawing& drawing() const { return jack().drawing(); }
    template <class W>
    W& kindOf() const {
        auto* w = dynamic_cast<W*>(scene->workshop());
        if (!w) ADD_FAILURE() << "the workshop is another boy's";
        return *w;
    }

    void tapOn(const eng::Node* n) {
        ASSERT_NE(n, nullptr);
        h.tap(scene_test::screenCentre(n));
    }
    // A point of the scene layer's own space, on the screen.
    eng::Vec2 onScreen(eng::Vec2 layerPoint) const { return scene->toWorldSpace(layerPoint); }

    bool popupOpen() const { return Is_Popup_Open; }
    std::string bubbleText() const { return scene->popup()->label()->string(); }
    bool nextShown() const { return scene->nextMenu()->isVisible() && scene->nextMenu()->isEnabled(); }
    void pressNext() { tapOn(scene->nextItem()); }

    // Waits for the step's bubble and for Next, then closes the bubble with
    // Next, and lets the 0.5 s input lock and the hint's delay pass.
    void closeBubble() {
        for (int i = 0; i < 120 && !(popupOpen() && nextShown()); ++i) h.frames(1);
        ASSERT_TRUE(popupOpen());
        ASSERT_TRUE(nextShown());
        h.step(0.3);  // the bubble has opened
        pressNext();
        h.step(0.6);
    }
    // Chooses item `index` of `group` and lets the selection lock pass.
    void choose(int group, int index) {
        tapOn(workshop().item(group, index));
        h.step(0.35);
    }

    int count(const std::string& sound) const {
        int n = 0;
        for (const auto& s : h.soundsStarted()) n += s == sound;
        return n;
    }
    static int praiseSounds(const std::vector<std::string>& sounds) {
        int n = 0;
        for (const auto& s : sounds)
            n += s == "Awesome.mp3" || s == "Good.mp3" || s == "Great.mp3" || s == "Nice.mp3" ||
                 s == "Lovely.mp3";
        return n;
    }
    int praiseHeard() const { return praiseSounds(h.soundsStarted()); }
};
