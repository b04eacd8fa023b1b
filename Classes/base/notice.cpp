/*
 * Draws a line of text over the running scene and leaves its fading and removal to a chain of
 * actions. The node name is the only link between calls: a new notice finds the old one by it and
 * removes it first.
 */
#include "base/notice.h"

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/label.h"

namespace {
constexpr int kNoticeZ = 100000;  // above every scene's own layers
constexpr float kShownSeconds = 2.5f;
constexpr float kFadeSeconds = 0.5f;
}  // namespace

void showInGameNotice(const std::string& title, const std::string& text) {
    eng::Scene* scene = eng::Director::get().runningScene();
    if (!scene) return;
    if (eng::Node* old = scene->childByName(kNoticeNodeName)) old->removeFromParent();

    // "Ad" and "Ready" give "Ad: Ready"; an empty or identical title leaves the text alone.
    std::string line = (title.empty() || title == text) ? text : title + ": " + text;
    eng::Size win = eng::Director::get().winSize();
    auto label = eng::Label::create(line, "Arial", 30);
    if (!label) return;
    label->setName(kNoticeNodeName);
    label->setTextColor({255, 255, 255, 255});
    label->setOutline({60, 20, 40, 255}, 3);
    label->setPosition(win.width / 2, win.height * 0.12f);
    scene->addChild(label, kNoticeZ);
    // Removal comes last, 3 seconds after the start: 2.5 shown and 0.5 fading.
    label->runAction(eng::Sequence::create(
        {eng::Delay::create(kShownSeconds), eng::FadeOut::create(kFadeSeconds), eng::RemoveSelf::create()}));
}
