/*
 * Language ids are positions in one code table, so both lookups and the device's own language come
 * down to an exact match or a linear search.
 */
#include "engine_ext/device_language.h"

#include "host/host.h"

namespace {

// The order fixes the ids, and a chosen id is kept in the settings, so entries must not move: "en"
// is at index 13, which is kEnglishLanguageId.
constexpr const char* kCodes[kLanguageCount] = {
    "ad", "af", "ar", "be", "bg", "bn", "bs", "ca", "cs", "da", "de", "el", "em", "en",
    "eo", "es", "et", "fa", "fi", "fr", "he", "hi", "hr", "hu", "id", "it", "ja", "ka",
    "kn", "ko", "lt", "lv", "mk", "mr", "nl", "no", "pa", "pl", "pt", "px", "ro", "ru",
    "sk", "sl", "sq", "sr", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi", "zh",
};

}  // namespace

const char* languageCode(int id) { return (id >= 0 && id < kLanguageCount) ? kCodes[id] : nullptr; }

int languageIdForCode(const std::string& code) {
    for (int i = 0; i < kLanguageCount; ++i)
        if (code == kCodes[i]) return i;
    return kEnglishLanguageId;
}

int deviceLanguageId() { return languageIdForCode(host::current().deviceLanguage()); }

const SupportedLanguage* findSupportedLanguage(int id) {
    for (const auto& l : kSupportedLanguages)
        if (l.id == id) return &l;
    return nullptr;
}
