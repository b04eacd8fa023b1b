// The share button's snapshot, drawn for real on the offscreen GL context:
// the garden without the buttons, saved without alpha, then shared.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/render_texture.h"
#include "engine/texture.h"
#include "menu_helpers.h"
#include "menus/MainScreen.h"
#include "support/pixels.h"

using menus_test::enter;
using menus_test::screenCentre;
using pixels::difference;
using pixels::pixelAt;

namespace {

// Three pictures are compared at one point, the centre of the play button: the screen with its
// buttons, the shared snapshot, and the screen after the buttons are hidden by hand. The snapshot
// has to differ from the first and match the last.
TEST(ShareSnapshot, ShowsTheGardenWithoutTheButtons) {
    GameHarness::Options opts;
    opts.gl = true;
    GameHarness h(opts);
    auto* screen = enter<MainScreen>(h);
    ASSERT_NE(screen, nullptr);
    if (!h.hasGl()) GTEST_SKIP() << "no offscreen GL context on this machine";
    h.step(2.7);

    // Taken once, before anything is hidden, so that all three pictures are sampled at the same
    // spot.
    const eng::Vec2 play = screenCentre(screen->playButton());
    ASSERT_TRUE(eng::captureScreen("with_buttons.png", false));
    h.tap(screenCentre(screen->shareButton()));
    EXPECT_TRUE(h.hostCalled("SaveImageAndroidJNI", "Image_Save.png"));
    EXPECT_TRUE(screen->playButton()->isVisible());  // back at once

    // What the screen looks like with the buttons put away by hand.
    for (eng::Node* b : {(eng::Node*)screen->playButton(), (eng::Node*)screen->languageButton(),
                         (eng::Node*)screen->soundButton(), (eng::Node*)screen->voiceButton(),
                         (eng::Node*)screen->shareButton()})
        b->setVisible(false);
    ASSERT_TRUE(eng::captureScreen("without_buttons.png", false));

    const std::string dir = eng::Files::get().writablePath();
    auto snapshot = eng::Texture::fromFile(dir + "Image_Save.png");
    auto with = eng::Texture::fromFile(dir + "with_buttons.png");
    auto without = eng::Texture::fromFile(dir + "without_buttons.png");
    // Fatal, because the pointers are dereferenced from here on.
    ASSERT_TRUE(snapshot && with && without);
    EXPECT_EQ(snapshot->width(), int(eng::Director::get().frameSize().width));
    EXPECT_EQ(snapshot->height(), int(eng::Director::get().frameSize().height));

    // This check gives the next one its meaning: if the button and the garden behind it had nearly
    // the same colour, a snapshot that still held the button could pass as clean. The second limit
    // leaves room for small differences between the two drawings.
    EXPECT_GT(difference(pixelAt(*snapshot, play), pixelAt(*with, play)), 60);
    EXPECT_LT(difference(pixelAt(*snapshot, play), pixelAt(*without, play)), 24);

    // Saved as RGB: the PNG header's colour type is 2.
    std::ifstream in(dir + "Image_Save.png", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The colour type is at offset 25: 8 bytes of signature, 4 of chunk length, 4 of chunk type, 4
    // each of width and height, and 1 of bit depth come before it.
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(int(bytes[25]), 2);
}

// The failure path: the host is not asked to share, the failure is logged, and the share button is
// visible again afterwards.
TEST(ShareSnapshot, NothingIsSharedWhenTheSnapshotCannotBeMade) {
    GameHarness h;  // no GL: no off-screen image can be drawn
    auto* screen = enter<MainScreen>(h);
    ASSERT_NE(screen, nullptr);
    h.step(2.7);
    h.tap(screenCentre(screen->shareButton()));
    EXPECT_FALSE(h.hostCalled("SaveImageAndroidJNI"));
    EXPECT_TRUE(h.logged("Snapshot could not be saved"));
    EXPECT_TRUE(h.hostCalled("showMore"));
    EXPECT_TRUE(screen->shareButton()->isVisible());
}

TEST(ShareSnapshot, OnTheNullRendererTheSnapshotIsSavedAndSharedWithoutGl) {
    GameHarness h;
    h.useNullRenderer();
    auto* screen = enter<MainScreen>(h);
    ASSERT_NE(screen, nullptr);
    h.step(2.7);
    // Switched on just before the tap, since only the draws of the share matter here.
    h.nullRenderer().setRecording(true);
    h.tap(screenCentre(screen->shareButton()));
    EXPECT_TRUE(h.hostCalled("SaveImageAndroidJNI", "Image_Save.png"));
    EXPECT_FALSE(h.logged("Snapshot could not be saved"));
    EXPECT_TRUE(screen->shareButton()->isVisible());
    // The garden went into the snapshot, the buttons did not.
    bool drewIntoTarget = false;
    for (const auto& d : h.nullRenderer().draws()) {
        // A draw without a target is not part of an off-screen image, and the share button may
        // rightly appear there.
        if (!d.target) continue;
        drewIntoTarget = true;
        EXPECT_NE(d.texture, screen->shareButton()->texture());
    }
    // Without a single off-screen draw the loop would have checked nothing and still passed.
    EXPECT_TRUE(drewIntoTarget);
    auto snapshot = eng::Texture::fromFile(eng::Files::get().writablePath() + "Image_Save.png");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->width(), int(eng::Director::get().frameSize().width));
    EXPECT_EQ(pixelAt(*snapshot, {10, 10}), (eng::Color4B{0, 0, 0, 255})) << "the clear colour";
}

}  // namespace
