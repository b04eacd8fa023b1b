// The game's side of the host bridge: calls out to the host (promotion,
// sharing, gallery, language, analytics) and the callbacks the host makes
// into the game. Calls out go through host::current(); every one shows up
// as a "host" trace event with the host method's name and its argument.
#pragma once

#include <span>
#include <string>
#include <string_view>

class demoClass {
public:
    // Tells the host the chosen language id, as decimal text ("call_multilang").
    static void My_LanguageCodeIs(int languageId);
    static void QUORPromotion_ShowMoreButton();  // "showMore"
    static void QUORPromotion_HideMoreButton();  // "hideMore"
    // "mainScreenTrue" or "mainScreenFalse".
    static void QUORPromotion_ShowHomeScreenPopup(bool show);
    static void getInstance();  // "getInstance"
    // Shares "Image_Save.png" from the writable folder ("SaveImageAndroidJNI").
    static void Open_Share_Sheet();
    // Copies the named file of the writable folder to the gallery
    // ("SaveImageToGallery").
    static void saveToGallry(const std::string& fileName);
};

namespace GoogleAnalytics {
// Reports the screen the player is on ("sendScreen").
void sendScreen(const std::string& screenName);
}  // namespace GoogleAnalytics

// --- callbacks from the host (engine thread) --------------------------------

// Banner room: `n` is the text of a whole number from 0 to 99 (per cent of
// the screen height kept for the game, minus one). Anything else is ignored
// with one log line.
void ScaleMyView(const std::string& n);
// The banner-room algorithm for an already checked n.
void ScaleMyView_Global(int n);
// A rewarded video became available / was shown.
void isAdColonyAdAvailable();
void AdColonyVideoShown();
// The share sheet closed.
void saveShareCallback();
// An interstitial ad was closed.
void interstialAdClosed();

// The callbacks above by the names hosts call them: a script's `host NAME`,
// the phone's bridge natives. Each takes the text argument its host sends
// (ignored by those that take none).
namespace host_callback {
inline constexpr char kScaleMyView[] = "ScaleMyView";
inline constexpr char kAdAvailable[] = "isAdColonyAdAvailable";
inline constexpr char kAdShown[] = "AdColonyVideoShown";
inline constexpr char kShareDone[] = "saveShareCallback";
inline constexpr char kInterstitialClosed[] = "interstialAdClosed";

struct Entry {
    const char* name;
    bool takesArg;
    void (*call)(const std::string& arg);
};
// Every callback, in the order above.
std::span<const Entry> all();
// The callback named `name`, or null.
const Entry* find(std::string_view name);
}  // namespace host_callback
