// The device-language table: 55 two-letter codes whose index is the language
// id, and the supported interface languages with their artwork.
#pragma once

#include <string>

constexpr int kLanguageCount = 55;
constexpr int kEnglishLanguageId = 13;

// Two-letter code of id 0..54 ("ad", "af", "ar", ...); null outside the table.
const char* languageCode(int id);
// Id of an exact two-letter code; 13 for a code that matches none.
int languageIdForCode(const std::string& code);
// The device's language id, from the host's two-letter code (not narrowed).
int deviceLanguageId();

struct SupportedLanguage {
    int id;
    const char* code;
    const char* titleImage;  // main-screen title; null for English (built from pieces)
    int popupButton;         // button index in the language popup ("Language_%d.png")
};
constexpr SupportedLanguage kSupportedLanguages[] = {
    {13, "en", nullptr, 10},
    {2, "ar", "Arabic.png", 8},
    {10, "de", "German.png", 2},
    {15, "es", "Spanish.png", 3},
    {19, "fr", "French.png", 1},
    {21, "hi", "Hindi.png", 9},
    {26, "ja", "Japanese.png", 6},
    {29, "ko", "korean.png", 5},
    {34, "nl", "Dutch.png", 7},
    {41, "ru", "Russian.png", 4},
    {54, "zh", "Chinese-Simplyfied.png", 0},
};
// The entry of a supported id, or null.
const SupportedLanguage* findSupportedLanguage(int id);
inline bool isSupportedLanguage(int id) { return findSupportedLanguage(id) != nullptr; }
