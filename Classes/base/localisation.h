// Interface language: the choice at launch and the dictionary lookup. The
// code table itself lives in engine_ext/device_language.h.
#pragma once

#include <string>

#include "engine_ext/device_language.h"

// Chooses the language at launch: the stored choice ("IsLocalAppLanguage",
// "MyMultiLanguageID") unchanged, else the device's id narrowed to the
// supported ids (anything else gives 13); sets LanguageID and tells the host.
int chooseLaunchLanguage();

// Loads "MultiLanguage.plist" into towerPositions (an empty dictionary when
// the file is missing or not a dictionary). Held for the whole process.
void loadLanguageDictionary();

// The text under `key` in the current language: LanguageID is refreshed from
// the device (not narrowed) and then from the stored choice, and the entry at
// that index is returned. A missing key, a short array or an entry that is
// not text gives the key itself.
std::string QuorMultiLanguageString(const std::string& key);
