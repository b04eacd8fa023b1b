#include "engine/media_libraries.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <atomic>
#include <mutex>
#include <string>
#include <future>

#include "engine/log.h"
#include "engine/workers.h"

namespace eng::media {

namespace {

// One library: opened once, by whichever thread asks first.
template <class Table>
struct Slot {
    Slot(const char* name, const char* what) : soname(name), without(what) {}
    const char* soname;
    const char* without;  // what the game does without it, for the log
    std::once_flag once;
    Table table{};
    bool ok = false;
    std::string why;  // why it is missing
    std::atomic<bool> said{false};
};

Slot<ImageLibrary> gImage{"libSDL2_image-2.0.so.0", "SDL_image: no picture is decoded"};
Slot<MixerLibrary> gMixer{"libSDL2_mixer-2.0.so.0", "SDL_mixer: no sound"};
Slot<FontLibrary> gFont{"libSDL2_ttf-2.0.so.0", "SDL_ttf: labels show no text"};
Slot<FontConfigLibrary> gFontConfig{"libfontconfig.so.1", "fontconfig: only the content's fonts are used"};

#ifndef __EMSCRIPTEN__
template <class F>
bool bind(void* lib, const char* name, F& fn, std::string& why) {
    fn = reinterpret_cast<F>(dlsym(lib, name));
    if (!fn && why.empty()) why = std::string("it has no ") + name;
    return fn != nullptr;
}

// Resolves every function of a table; false (and why) if one is missing.
#define ENGINE_MEDIA_BIND(prefix, name) ok = bind(lib, #prefix #name, t.name, why) && ok;
#define ENGINE_MEDIA_FILL(Table, functions)            \
    bool fill(void* lib, Table& t, std::string& why) { \
        bool ok = true;                                \
        functions(ENGINE_MEDIA_BIND) return ok;        \
    }
ENGINE_MEDIA_FILL(ImageLibrary, ENGINE_IMAGE_FUNCTIONS)
ENGINE_MEDIA_FILL(MixerLibrary, ENGINE_MIXER_FUNCTIONS)
ENGINE_MEDIA_FILL(FontLibrary, ENGINE_FONT_FUNCTIONS)
ENGINE_MEDIA_FILL(FontConfigLibrary, ENGINE_FONTCONFIG_FUNCTIONS)
#undef ENGINE_MEDIA_FILL
#undef ENGINE_MEDIA_BIND

#endif

// What a library needs once opened, before its first caller has it.
void started(const ImageLibrary& t) { t.Init(IMG_INIT_PNG); }  // not racing in the decoding workers
void started(const MixerLibrary&) {}
void started(const FontLibrary&) {}
void started(const FontConfigLibrary&) {}

#ifdef __EMSCRIPTEN__
// The browser build links the libraries in (there is no dlopen on a page):
// each table points at them.
#define ENGINE_MEDIA_LINK(prefix, name) t.name = &::prefix##name;
#define ENGINE_MEDIA_LINKED(Table, functions) \
    void link(Table& t) { functions(ENGINE_MEDIA_LINK) }
ENGINE_MEDIA_LINKED(ImageLibrary, ENGINE_IMAGE_FUNCTIONS)
ENGINE_MEDIA_LINKED(MixerLibrary, ENGINE_MIXER_FUNCTIONS)
ENGINE_MEDIA_LINKED(FontLibrary, ENGINE_FONT_FUNCTIONS)
ENGINE_MEDIA_LINKED(FontConfigLibrary, ENGINE_FONTCONFIG_FUNCTIONS)
#undef ENGINE_MEDIA_LINKED
#undef ENGINE_MEDIA_LINK

template <class Table>
void open(Slot<Table>& s) {
    std::call_once(s.once, [&s] {
        link(s.table);
        s.ok = true;
        started(s.table);
    });
}
#else
// Opens the library unless it is open already, or being opened on another
// thread (then waits for it). Never logs: it may run on the loading thread
// while the program ends. The library stays loaded for the whole process.
template <class Table>
void open(Slot<Table>& s) {
    std::call_once(s.once, [&s] {
        void* lib = dlopen(s.soname, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* error = dlerror();
            s.why = error ? error : "it cannot be opened";
            return;
        }
        s.ok = fill(lib, s.table, s.why);
        if (s.ok) started(s.table);
    });
}
#endif

template <class Table>
const Table* get(Slot<Table>& s) {
    open(s);
    if (s.ok) return &s.table;
    if (!s.said.exchange(true)) logWarning("Media: without %s (%s)", s.without, s.why.c_str());
    return nullptr;
}

// The loading job, waited for when the program ends (it may end first).
std::future<void> gLoader;
struct JoinAtExit {
    ~JoinAtExit() {
        if (gLoader.valid()) gLoader.wait();
    }
} gJoinAtExit;

}  // namespace

const ImageLibrary* image() { return get(gImage); }
const MixerLibrary* mixer() { return get(gMixer); }
const FontLibrary* font() { return get(gFont); }
const FontConfigLibrary* fontConfig() { return get(gFontConfig); }

void startLoading() {
    if (gLoader.valid()) return;
    // The audio device and the first pictures have opened theirs by now, as
    // a rule; the first label comes with the next scene.
    gLoader = workers::run([] {
        open(gFont);
        open(gFontConfig);
        open(gImage);
        open(gMixer);
    });
}

}  // namespace eng::media
