// Process-wide game state. The scenes take no arguments: what one scene
// decides and a later one needs travels through these plain globals. They
// start at the values below on every launch, are never persisted and are
// touched on the engine thread only.
//
// The names are the game's own, and three of them mislead: towerPositions
// holds the translation dictionary (nothing of towers or positions);
// Which_Char is the boy whose workshop runs, whichChar the quiz's winner,
// two different boys that only differ in case.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/plist.h"

// One flag a boy: whose workshop is done (entries 1..3 used).
using CharDoneFlags = std::array<bool, 10>;
using Names = std::vector<std::string>;

// Every global once: its type, its name and the value it starts at. The
// declarations below, the definitions and resetGlobalsToStartValues() are
// all made from this one list.
#define LOVRELLE_GLOBALS(X)                                                                                  \
    /* Interface language: an id of the 55-code table (engine_ext/device_language.h), replaced at launch. */ \
    X(int, LanguageID, 10)                                                                                   \
    /* The localisation dictionary ("MultiLanguage.plist"), held for the process; null until launch. */      \
    X(eng::PlistDict*, towerPositions, nullptr)                                                              \
    /* Sound switches: 1 on, 0 off. They drive the volumes, not the playing. */                              \
    X(int, music, 1)                                                                                         \
    X(int, effects, 1)                                                                                       \
    /* Wide-layout correction and its edge shift in design units (true and 132 after launch). */             \
    X(bool, isIphone5, false)                                                                                \
    X(int, I5_Width, 0)                                                                                      \
    X(bool, isMainScreen, false) /* the main screen is under the language popup */                           \
    X(int, Which_Level, 0)       /* 1 dress-up, 2 story */                                                   \
    X(int, Which_Char, 1)        /* 1 Willion, 2 David, 3 Jack */                                            \
    X(CharDoneFlags, Is_Phase2_Char_Done, {})                                                                \
    /* A speech bubble is open (the workshop's back key reads it). */                                        \
    X(bool, Is_Popup_Open, false)                                                                            \
    /* Set by the scenes whose bubbles lay no backdrop; the bubbles themselves follow their                  \
       narrator's Backdrop. */                                                                               \
    X(bool, Is_Girl_Main_View, false)                                                                        \
    /* Gift choices of the three workshops (0: none yet). */                                                 \
    X(int, Which_Dress_Selected, 0)                                                                          \
    X(int, Which_Dress_Size_Selected, 0)                                                                     \
    X(int, Which_Dress_Bag_Selected, 0)                                                                      \
    X(int, Which_Chocolate_Box_Selected, 0)                                                                  \
    X(int, Which_Chocolate_Selected, 0)                                                                      \
    X(int, Which_Card_Selected, 0)                                                                           \
    X(int, Which_Photo_Selected, 0)                                                                          \
    X(int, Which_Photo_Frame_Selected, 0)                                                                    \
    X(int, Which_Photo_Frame_Wrapper_Selected, 0)                                                            \
    X(int, unLucky, 0)          /* the boy sent away, 1..3 */                                                \
    X(Names, charcterNamel, {}) /* the three boys' names */                                                  \
    X(Names, jsonNamel, {})     /* skeleton files of the two left */                                         \
    X(Names, atlasNamel, {})    /* their atlas files */                                                      \
    X(int, whichChar, 0)        /* quiz winner, 1..3 (0 before any quiz) */                                  \
    /* Dress-up outfit: last item tried per category (1 each) and what is worn (0 none). */                  \
    X(int, DressNo, 1)                                                                                       \
    X(int, TopNo, 1)                                                                                         \
    X(int, BottomNo, 1)                                                                                      \
    X(int, JacketNo, 1)                                                                                      \
    X(int, WhichDress, 0)                                                                                    \
    X(int, WhichJacket, 0)                                                                                   \
    X(int, WhichTop, 0)                                                                                      \
    X(int, WhichBottom, 0)                                                                                   \
    /* Banner room reported by the host, in per cent of the screen height. */                                \
    X(float, ScalePixels, 100.0f)

#define LOVRELLE_DECLARE_GLOBAL(type, name, start) extern type name;
LOVRELLE_GLOBALS(LOVRELLE_DECLARE_GLOBAL)
#undef LOVRELLE_DECLARE_GLOBAL

// Puts every global back to its start value, as a fresh process has them
// (used by relaunches within one process: tests and scripted runs).
void resetGlobalsToStartValues();
