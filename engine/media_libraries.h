// The media libraries, reached at run time: SDL_image (PNG decoding and
// saving), SDL_mixer (sound), SDL_ttf (text) and fontconfig (the system's
// fonts). They are not linked: Debian's builds of them bring some thirty
// codec and support libraries (fluidsynth, jack, pulse, glib, tiff, webp,
// harfbuzz, ...) whose loading and relocation would stand between the exec
// and the first frame. Each library is one table of the functions the engine
// calls, opened (dlopen) and resolved once.
//
// Each opens at its first use, on the thread that needs it (the audio
// device, a decoding worker, the first label); once the first frame is on
// screen the platform opens the rest on a thread of its own
// (startLoading), so that no later frame waits for one. A caller that
// comes while that thread opens its library waits for it. Opened on a
// thread from the exec on, beside the GL driver's own loading, they made
// the launch slower: the two wait on the loader's lock and the address
// space's.
//
// A library that cannot be opened, or lacks a function, gives a null table
// and one warning in the log, from the first caller: the audio module keeps
// the null backend, a picture is not decoded (a missing picture), a label
// draws no text.
//
// Internal to the engine (it includes the libraries' headers).
#pragma once

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>
#include <SDL2/SDL_ttf.h>
#ifdef __EMSCRIPTEN__
#include "engine/fonts_web.h"  // the faces that travel with the page
#else
#include <fontconfig/fontconfig.h>
#endif

namespace eng::media {

// Each list names a library's functions without their prefix.
// clang-format off
#define ENGINE_IMAGE_FUNCTIONS(X) X(IMG_, Init) X(IMG_, LoadTyped_RW) X(IMG_, SavePNG_RW)
#define ENGINE_MIXER_FUNCTIONS(X)                                                                          \
    X(Mix_, Init) X(Mix_, Quit) X(Mix_, OpenAudio) X(Mix_, CloseAudio) X(Mix_, AllocateChannels)            \
    X(Mix_, LoadWAV_RW) X(Mix_, FreeChunk) X(Mix_, LoadMUS_RW) X(Mix_, FreeMusic) X(Mix_, PlayChannel)      \
    X(Mix_, HaltChannel) X(Mix_, Pause) X(Mix_, Resume) X(Mix_, Playing) X(Mix_, Volume) X(Mix_, SetPanning) \
    X(Mix_, PlayMusic) X(Mix_, HaltMusic) X(Mix_, PlayingMusic) X(Mix_, VolumeMusic) X(Mix_, GetChunk)      \
    X(Mix_, SetPostMix) X(Mix_, QuerySpec)
#define ENGINE_FONT_FUNCTIONS(X)                                                                           \
    X(TTF_, Init) X(TTF_, WasInit) X(TTF_, OpenFontIndex) X(TTF_, CloseFont) X(TTF_, SetFontOutline)        \
    X(TTF_, SetFontScriptName) X(TTF_, SetFontDirection) X(TTF_, FontLineSkip) X(TTF_, GlyphIsProvided32)   \
    X(TTF_, SizeUTF8) X(TTF_, RenderUTF8_Blended)
#define ENGINE_FONTCONFIG_FUNCTIONS(X)                                                                     \
    X(Fc, InitLoadConfigAndFonts) X(Fc, PatternCreate) X(Fc, PatternDestroy) X(Fc, PatternAddString)        \
    X(Fc, PatternAddInteger) X(Fc, PatternAddCharSet) X(Fc, PatternGetString) X(Fc, PatternGetInteger)      \
    X(Fc, NameParse) X(Fc, ConfigSubstitute) X(Fc, DefaultSubstitute) X(Fc, FontMatch) X(Fc, FontSort)      \
    X(Fc, FontRenderPrepare) X(Fc, FontList) X(Fc, FontSetDestroy) X(Fc, ObjectSetBuild)                    \
    X(Fc, ObjectSetDestroy) X(Fc, CharSetCreate) X(Fc, CharSetAddChar) X(Fc, CharSetDestroy)             \
    X(Fc, FreeTypeQuery)
// clang-format on

#define ENGINE_MEDIA_FIELD(prefix, name) decltype(&::prefix##name) name;
struct ImageLibrary {
    ENGINE_IMAGE_FUNCTIONS(ENGINE_MEDIA_FIELD)
};
struct MixerLibrary {
    ENGINE_MIXER_FUNCTIONS(ENGINE_MEDIA_FIELD)
};
struct FontLibrary {
    ENGINE_FONT_FUNCTIONS(ENGINE_MEDIA_FIELD)
};
struct FontConfigLibrary {
    ENGINE_FONTCONFIG_FUNCTIONS(ENGINE_MEDIA_FIELD)
};
#undef ENGINE_MEDIA_FIELD

// Opens every library not yet opened on a thread of its own (once; inline
// where workers run inline).
void startLoading();

// Null when the library is missing (said once in the log).
const ImageLibrary* image();
const MixerLibrary* mixer();
const FontLibrary* font();
const FontConfigLibrary* fontConfig();

}  // namespace eng::media
