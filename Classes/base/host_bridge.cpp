/*
 * Forwards the game's requests to the current host as a method name plus one text argument, and
 * handles what the host reports back. The callbacks either only log or change settings, and each
 * settings change is flushed at once. Incoming names are resolved through one table; the banner
 * callback there takes text, which is checked before any scaling starts.
 */
#include "base/host_bridge.h"

#include <cctype>
#include <cstdio>

#include "base/globals.h"
#include "engine/actions.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine_ext/settings_keys.h"
#include "host/host.h"

// --- calls out ---------------------------------------------------------------

void demoClass::My_LanguageCodeIs(int languageId) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", languageId);
    host::current().call("call_multilang", text);
}

void demoClass::QUORPromotion_ShowMoreButton() { host::current().call("showMore", ""); }

void demoClass::QUORPromotion_HideMoreButton() { host::current().call("hideMore", ""); }

void demoClass::QUORPromotion_ShowHomeScreenPopup(bool show) {
    host::current().call(show ? "mainScreenTrue" : "mainScreenFalse", "");
}

void demoClass::getInstance() { host::current().call("getInstance", ""); }

void demoClass::Open_Share_Sheet() { host::current().call("SaveImageAndroidJNI", "Image_Save.png"); }

void demoClass::saveToGallry(const std::string& fileName) {
    host::current().call("SaveImageToGallery", fileName);
}

void GoogleAnalytics::sendScreen(const std::string& screenName) {
    host::current().call("sendScreen", screenName);
}

// --- callbacks -----------------------------------------------------------------

namespace {

// A whole number from 0 to 99 written in decimal digits, nothing else.
bool parseBannerRoom(const std::string& text, int& out) {
    // Two characters at most keep the result within 99, so the sum below cannot overflow; a
    // leading zero passes, so "07" gives 7.
    if (text.empty() || text.size() > 2) return false;
    int n = 0;
    for (char c : text) {
        // The cast matters: isdigit is undefined for a negative char other than EOF.
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        n = n * 10 + (c - '0');
    }
    out = n;
    return true;
}

}  // namespace

void ScaleMyView(const std::string& n) {
    int value = 0;
    if (!parseBannerRoom(n, value)) {
        eng::log("ScaleMyView: ignored \"%s\" (expected a whole number from 0 to 99)", n.c_str());
        return;
    }
    ScaleMyView_Global(value);
}

void ScaleMyView_Global(int n) {
    // n is one less than the percentage: 89 gives 90 and r = 0.9, 99 gives 100 and full height.
    ScalePixels = float(n + 1);
    eng::log("%d View Scale", n);
    float r = ScalePixels / 100.0f;
    eng::Scene* scene = eng::Director::get().runningScene();
    const bool bottom = setting::get(eng::settings(), setting::kAdGravityBottom);
    // Only the height changes, so the anchor decides which edge stays put: y = 1 pins the top, y =
    // 0 the bottom.
    if (scene) scene->setAnchorPoint(bottom ? eng::Vec2(0.5f, 1.0f) : eng::Vec2(0.5f, 0.0f));
    eng::log("Scale : %f", double(r));
    // An unchanged ratio ends here, so repeated reports neither restart the animation nor write
    // settings.
    if (!scene || scene->scaleY() == r) return;
    // Each change animates from full height, not from the previous ratio.
    scene->setScaleY(1.0f);
    scene->runAction(eng::ScaleTo::create(0.5f, 1.0f, r));
    setting::set(eng::settings(), setting::kScaleRatio, r);
    eng::settings().flush();
}

void isAdColonyAdAvailable() {
    host::current().messageBox("AdColony ad Available", "AdColony ad Available");
    setting::set(eng::settings(), setting::kAdAvailable, true);
    eng::settings().flush();
}

void AdColonyVideoShown() {
    host::current().messageBox("AdColony Video Compelte", "AdColony Video Compelte");
    setting::set(eng::settings(), setting::kAdAvailable, false);
    eng::settings().flush();
}

void saveShareCallback() { eng::log("Sharing Done"); }

void interstialAdClosed() { eng::log("Admob Interstial Ad Closed From democlass"); }

namespace host_callback {

std::span<const Entry> all() {
    // Static storage keeps the returned span, and the entry pointers find() hands out, valid after
    // the call.
    static constexpr Entry kAll[] = {
        {kScaleMyView, true, [](const std::string& n) { ScaleMyView(n); }},
        {kAdAvailable, false, [](const std::string&) { isAdColonyAdAvailable(); }},
        {kAdShown, false, [](const std::string&) { AdColonyVideoShown(); }},
        {kShareDone, false, [](const std::string&) { saveShareCallback(); }},
        {kInterstitialClosed, false, [](const std::string&) { interstialAdClosed(); }},
    };
    return kAll;
}

const Entry* find(std::string_view name) {
    // The view compares characters, not addresses, so the exact name matches from any buffer, case
    // included.
    for (const Entry& e : all())
        if (name == e.name) return &e;
    return nullptr;
}

}  // namespace host_callback
