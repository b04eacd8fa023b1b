// The browser has no fontconfig. The faces the desktop falls back to travel
// with the page instead (cut down to the characters the game's texts use,
// listed in /fonts/faces.txt by web/subset_fonts.py), and these calls,
// named and shaped as the few fontconfig calls the label module makes,
// answer from that list: a family by name, a face by full name, the default
// sans-serif face, and the faces sorted by how many of some characters they
// hold.
//
// Internal to the engine's browser build.
#pragma once

#include <cstdint>

extern "C" {

using FcChar8 = unsigned char;
using FcChar32 = uint32_t;
using FcBool = int;
struct FcConfig;
struct FcPattern;
struct FcObjectSet;
struct FcCharSet;
struct FcBlanks;
struct FcFontSet {
    int nfont;
    int sfont;
    FcPattern** fonts;
};
enum FcResult { FcResultMatch, FcResultNoMatch };
enum FcMatchKind { FcMatchPattern, FcMatchFont };

#define FcTrue 1
#define FcFalse 0
#define FC_FAMILY "family"
#define FC_FULLNAME "fullname"
#define FC_FILE "file"
#define FC_INDEX "index"
#define FC_WEIGHT "weight"
#define FC_SLANT "slant"
#define FC_CHARSET "charset"
#define FC_WEIGHT_REGULAR 80
#define FC_WEIGHT_BOLD 200
#define FC_SLANT_ROMAN 0

FcConfig* FcInitLoadConfigAndFonts();
FcPattern* FcPatternCreate();
void FcPatternDestroy(FcPattern* p);
FcBool FcPatternAddString(FcPattern* p, const char* object, const FcChar8* s);
FcBool FcPatternAddInteger(FcPattern* p, const char* object, int i);
FcBool FcPatternAddCharSet(FcPattern* p, const char* object, const FcCharSet* c);
FcResult FcPatternGetString(const FcPattern* p, const char* object, int n, FcChar8** s);
FcResult FcPatternGetInteger(const FcPattern* p, const char* object, int n, int* i);
FcPattern* FcNameParse(const FcChar8* name);
FcBool FcConfigSubstitute(FcConfig* config, FcPattern* p, FcMatchKind kind);
void FcDefaultSubstitute(FcPattern* p);
FcPattern* FcFontMatch(FcConfig* config, FcPattern* p, FcResult* result);
FcFontSet* FcFontSort(FcConfig* config, FcPattern* p, FcBool trim, FcCharSet** csp, FcResult* result);
FcPattern* FcFontRenderPrepare(FcConfig* config, FcPattern* pat, FcPattern* font);
FcFontSet* FcFontList(FcConfig* config, FcPattern* p, FcObjectSet* os);
void FcFontSetDestroy(FcFontSet* s);
FcObjectSet* FcObjectSetBuild(const char* first, ...);
void FcObjectSetDestroy(FcObjectSet* os);
FcCharSet* FcCharSetCreate();
FcBool FcCharSetAddChar(FcCharSet* c, FcChar32 ucs4);
void FcCharSetDestroy(FcCharSet* c);
// A font file's face: its weight, from the list or from the file's own OS/2
// table (null when neither says).
FcPattern* FcFreeTypeQuery(const FcChar8* file, unsigned int id, FcBlanks* blanks, int* count);

}  // extern "C"
