// The keys the game keeps in the settings store, each named once with its
// type and the value a read gets while the key is absent. (The skeleton
// cache's per-atlas keys are formed from the atlas names and numbers, in
// engine_ext/skeleton_cache.cpp.)
//
//     const float ratio = setting::get(eng::settings(), setting::kScaleRatio);
//     setting::set(eng::settings(), setting::kScaleRatio, r);
#pragma once

#include "engine/settings.h"

namespace setting {

template <class T>
struct Key {
    const char* name;
    T absent;
};

// Banner room: every scene's vertical scale (1 without a banner; the launch
// writes 1 and forgets an earlier banner), its ad twin, and whether the
// banner sits at the bottom.
inline constexpr Key<float> kScaleRatio{"Scale_Ratio", 1.0f};
inline constexpr Key<float> kAdScaleRatio{"AdScaleRatio", 1.0f};
inline constexpr Key<bool> kAdGravityBottom{"Ad_Gravity_Bottom", false};
// A rewarded video is available.
inline constexpr Key<bool> kAdAvailable{"isAdColonyAdAvailable", false};
// The language the child chose in the popup, and whether there is one.
inline constexpr Key<bool> kHasChosenLanguage{"IsLocalAppLanguage", false};
inline constexpr Key<int> kChosenLanguage{"MyMultiLanguageID", 0};
// The skeleton cache's counters: the next slot, the next record number and
// the first-launch flag.
inline constexpr Key<int> kSpineIndex{"SpineIndex", 0};
inline constexpr Key<int> kSpineResetData{"SpineResetData", 0};
inline constexpr Key<bool> kFirstSpineLaunch{"IsAppOpenFirsTime_Spine", false};

inline bool get(const eng::SettingsStore& s, const Key<bool>& k) { return s.getBool(k.name, k.absent); }
inline int get(const eng::SettingsStore& s, const Key<int>& k) { return s.getInt(k.name, k.absent); }
inline float get(const eng::SettingsStore& s, const Key<float>& k) { return s.getFloat(k.name, k.absent); }
inline void set(eng::SettingsStore& s, const Key<bool>& k, bool v) { s.setBool(k.name, v); }
inline void set(eng::SettingsStore& s, const Key<int>& k, int v) { s.setInt(k.name, v); }
inline void set(eng::SettingsStore& s, const Key<float>& k, float v) { s.setFloat(k.name, v); }

}  // namespace setting
