// Process-wide game state. The scenes take no arguments: what one scene
// decides and a later one needs travels through these plain globals. They
// start at the values below on every launch, are never persisted and are
// touched on the engine thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/plist.h"

// Interface language: an id of the 55-code table (shell/localisation.h).
extern int LanguageID;                 // 10, replaced at launch
// The localisation dictionary ("MultiLanguage.plist"), held for the process.
extern eng::PlistDict* towerPositions;  // null until launch

// Sound switches: 1 on, 0 off. They drive the volumes, not the playing.
extern int music;    // 1
extern int effects;  // 1

// Wide-layout correction and its edge shift in design units.
extern bool isIphone5;  // false, true after launch
extern int I5_Width;    // 0, 132 after launch

extern bool isMainScreen;  // the main screen is under the language popup
extern int Which_Level;    // 1 dress-up, 2 story
extern int Which_Char;     // 1 Willion, 2 David, 3 Jack (start 1)
extern bool Is_Phase2_Char_Done[10];  // entries 1..3 used

extern bool Is_Popup_Open;
extern bool Is_Girl_Main_View;

// Gift choices of the three workshops (0: none yet).
extern int Which_Dress_Selected;
extern int Which_Dress_Size_Selected;
extern int Which_Dress_Bag_Selected;
extern int Which_Chocolate_Box_Selected;
extern int Which_Chocolate_Selected;
extern int Which_Card_Selected;
extern int Which_Photo_Selected;
extern int Which_Photo_Frame_Selected;
extern int Which_Photo_Frame_Wrapper_Selected;

extern int unLucky;  // the boy sent away, 1..3
extern std::vector<std::string> charcterNamel;  // the three boys' names
extern std::vector<std::string> jsonNamel;      // skeleton files of the two left
extern std::vector<std::string> atlasNamel;     // their atlas files
extern int whichChar;  // quiz winner, 1..3 (0 before any quiz)

// Dress-up outfit: last item tried per category (1 each) and what is worn (0 none).
extern int DressNo, TopNo, BottomNo, JacketNo;
extern int WhichDress, WhichJacket;
extern int WhichTop, WhichBottom;

// Banner room reported by the host, in per cent of the screen height.
extern float ScalePixels;  // 100.0

// Puts every global back to its start value, as a fresh process has them
// (used by relaunches within one process: tests and scripted runs).
void resetGlobalsToStartValues();
