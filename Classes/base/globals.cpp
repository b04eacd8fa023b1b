/*
 * Gives the process-wide globals their start values, then offers one function that assigns the
 * same values again in a running process. The two lists must agree, and nothing checks that they
 * do: a global added to the definitions but not to the reset would carry its old value into the
 * next relaunch.
 */
#include "base/globals.h"

#include <algorithm>

int LanguageID = 10;
eng::PlistDict* towerPositions = nullptr;
int music = 1;
int effects = 1;
bool isIphone5 = false;
int I5_Width = 0;
bool isMainScreen = false;
int Which_Level = 0;
int Which_Char = 1;
bool Is_Phase2_Char_Done[10] = {};
bool Is_Popup_Open = false;
bool Is_Girl_Main_View = false;
int Which_Dress_Selected = 0;
int Which_Dress_Size_Selected = 0;
int Which_Dress_Bag_Selected = 0;
int Which_Chocolate_Box_Selected = 0;
int Which_Chocolate_Selected = 0;
int Which_Card_Selected = 0;
int Which_Photo_Selected = 0;
int Which_Photo_Frame_Selected = 0;
int Which_Photo_Frame_Wrapper_Selected = 0;
int unLucky = 0;
std::vector<std::string> charcterNamel;
std::vector<std::string> jsonNamel;
std::vector<std::string> atlasNamel;
int whichChar = 0;
int DressNo = 1, TopNo = 1, BottomNo = 1, JacketNo = 1;
int WhichDress = 0, WhichJacket = 0;
int WhichTop = 0, WhichBottom = 0;
float ScalePixels = 100.0f;

void resetGlobalsToStartValues() {
    LanguageID = 10;
    // Drops the pointer, not the dictionary, whose storage belongs to localisation.cpp. Text
    // lookups return their keys until loadLanguageDictionary sets it again.
    towerPositions = nullptr;
    music = 1;
    effects = 1;
    isIphone5 = false;
    I5_Width = 0;
    isMainScreen = false;
    Which_Level = 0;
    Which_Char = 1;
    std::fill(std::begin(Is_Phase2_Char_Done), std::end(Is_Phase2_Char_Done), false);
    Is_Popup_Open = false;
    Is_Girl_Main_View = false;
    Which_Dress_Selected = Which_Dress_Size_Selected = Which_Dress_Bag_Selected = 0;
    Which_Chocolate_Box_Selected = Which_Chocolate_Selected = Which_Card_Selected = 0;
    Which_Photo_Selected = Which_Photo_Frame_Selected = Which_Photo_Frame_Wrapper_Selected = 0;
    unLucky = 0;
    charcterNamel.clear();
    jsonNamel.clear();
    atlasNamel.clear();
    whichChar = 0;
    // These restart at 1 because Phase4 builds image names from them, such as Phase4_Dress1.png;
    // the Which values below use 0 for nothing worn.
    DressNo = TopNo = BottomNo = JacketNo = 1;
    WhichDress = WhichJacket = WhichTop = WhichBottom = 0;
    ScalePixels = 100.0f;
}
