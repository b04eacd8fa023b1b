/*
 * Picks the interface language and looks texts up by key and language index. The dictionary must
 * be loaded before lookups can translate; until then they return the key. Each lookup also
 * rewrites LanguageID, so a value assigned elsewhere lasts only until the next one.
 */
#include "base/localisation.h"

#include "base/globals.h"
#include "base/host_bridge.h"
#include "engine/log.h"
#include "engine/plist.h"
#include "engine/settings.h"
#include "engine_ext/settings_keys.h"

namespace {

// The dictionary's storage: it lives for the whole process.
eng::PlistDict& dictionaryStorage() {
    static eng::PlistDict dict;
    return dict;
}

}  // namespace

int chooseLaunchLanguage() {
    eng::SettingsStore& s = eng::settings();
    if (setting::get(s, setting::kHasChosenLanguage)) {
        LanguageID = setting::get(s, setting::kChosenLanguage);
    } else {
        int id = deviceLanguageId();
        LanguageID = isSupportedLanguage(id) ? id : kEnglishLanguageId;
    }
    demoClass::My_LanguageCodeIs(LanguageID);
    return LanguageID;
}

void loadLanguageDictionary() {
    eng::PlistDict& dict = dictionaryStorage();
    // Cleared first, so a failed reload leaves no old texts behind.
    dict.clear();
    std::unique_ptr<eng::PlistValue> root = eng::loadPlist("MultiLanguage.plist");
    if (root && root->dict()) {
        // Copied because root frees its tree on return.
        dict = *root->dict();
    } else if (root) {
        eng::log("MultiLanguage.plist: the root is not a dictionary; no translations");
    }
    towerPositions = &dict;
}

std::string QuorMultiLanguageString(const std::string& key) {
    LanguageID = deviceLanguageId();
    if (setting::get(eng::settings(), setting::kHasChosenLanguage))
        LanguageID = setting::get(eng::settings(), setting::kChosenLanguage);
    if (!towerPositions) return key;
    auto it = towerPositions->find(key);
    if (it == towerPositions->end() || !it->second.array()) return key;
    const eng::PlistArray& texts = *it->second.array();
    // The negative test comes before the cast, which would turn -1 into a huge index; with 20
    // texts, id 19 is the last that passes.
    if (LanguageID < 0 || size_t(LanguageID) >= texts.size()) return key;
    const std::string* text = texts[size_t(LanguageID)].string();
    return text ? *text : key;
}
