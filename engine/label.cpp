// Text labels rasterised with SDL_ttf. Layout (line breaks, sizes, the
// shrink-to-fit size) is measured as soon as anything changes, so the content
// size is always current (a label with a box: when drawn or measured, or
// ahead on the text thread); pixels are rendered on the next draw.
#include "engine/label.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/ahead.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/media_libraries.h"
#include "engine/utf8.h"
#include "engine/workers.h"

namespace eng {

// --- types ---------------------------------------------------------------

struct Label::Raster {
    std::string fontPath;  // font file actually used
    int fontIndex = 0;     // face in a collection (.ttc)
    int px = 0;            // pixel size used
    float usedSize = 0;    // renderedFontSize()
    std::vector<std::string> lines;
    std::vector<int> lineWidths;
    int lineSkip = 0;
    Size text;  // whole block incl. outline
    Ptr<Texture> tex;
    bool pixelsDirty = true;
};

namespace {

struct FontRef {
    std::string path;
    int index = 0;
};

// The fallbacks, by family, in order of preference: the fonts the bootstrap
// installs, wherever the system keeps them.
const char* const kFallbackFamilies[] = {"DejaVu Sans", "Noto Sans"};

// The font libraries' functions: reached only once ttfReady() or
// fontConfig() found the library.
const media::FontLibrary& ttf() { return *media::font(); }
const media::FontConfigLibrary& fc() { return *media::fontConfig(); }

bool ttfReady() {
    if (!media::font()) return false;
    if (ttf().WasInit()) return true;
    if (ttf().Init() != 0) {
        static bool said = false;
        if (!said) log("Label: the font library did not start: %s", TTF_GetError());
        said = true;
        return false;
    }
    return true;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool looksLikeFontFile(const std::string& name) {
    std::string l = lower(name);
    auto ends = [&](const char* e) {
        size_t n = std::strlen(e);
        return l.size() >= n && l.compare(l.size() - n, n, e) == 0;
    };
    return ends(".ttf") || ends(".otf") || ends(".ttc");
}

bool wantsBold(const std::string& name) {
    std::string l = lower(name);
    if (l.find("bold") != std::string::npos) return true;
    size_t dot = l.rfind('.');
    std::string stem = dot == std::string::npos ? l : l.substr(0, dot);
    return stem.size() > 2 && stem.compare(stem.size() - 2, 2, "bd") == 0;
}

// FreeType lets faces of one library be used on several threads, one thread
// a face, but faces are made and freed one at a time.
std::mutex& faceLifeMutex() {
    static std::mutex* m = new std::mutex();
    return *m;
}

// Opened fonts by (file, face, pixel size, outline). Sizes tried by
// shrink-to-fit add up; the cache is emptied when it grows large (nothing
// keeps a font handle between calls). One cache a thread.
class FontCache {
public:
    ~FontCache() { clear(); }
    TTF_Font* get(const FontRef& f, int px, int outline) {
        if (!ttfReady() || f.path.empty()) return nullptr;
        px = std::clamp(px, 1, 2048);
        auto key = std::make_tuple(f.path, f.index, px, outline);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        if (fonts_.size() > 96) clear();
        std::lock_guard<std::mutex> lock(faceLifeMutex());
        TTF_Font* font = ttf().OpenFontIndex(f.path.c_str(), px, f.index);
        if (font && outline > 0) ttf().SetFontOutline(font, outline);
        fonts_[key] = font;
        return font;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(faceLifeMutex());
        if (!fonts_.empty() && ttf().WasInit())
            for (auto& [k, f] : fonts_)
                if (f) ttf().CloseFont(f);
        fonts_.clear();
    }

private:
    std::map<std::tuple<std::string, int, int, int>, TTF_Font*> fonts_;
};

// The calling thread's fonts (the text threads have their own).
FontCache& fonts() {
    thread_local FontCache c;
    return c;
}

bool loads(const FontRef& f) { return fonts().get(f, 16, 0) != nullptr; }

// --- the system's fonts, through fontconfig ----------------------------------

FcConfig* fontConfig() {
    static FcConfig* config = [] {
        FcConfig* c = media::fontConfig() ? fc().InitLoadConfigAndFonts() : nullptr;
        if (!c) log("Label: fontconfig did not start; only fonts of the content are used");
        return c;
    }();
    return config;
}

// A face fontconfig knows, when SDL_ttf loads it.
FontRef loadableFace(FcPattern* face) {
    FcChar8* file = nullptr;
    int index = 0;
    if (!face || fc().PatternGetString(face, FC_FILE, 0, &file) != FcResultMatch) return {};
    fc().PatternGetInteger(face, FC_INDEX, 0, &index);
    FontRef f{reinterpret_cast<const char*>(file), index};
    return loads(f) ? f : FontRef{};
}

std::string squeezed(const std::string& name) {
    std::string out;
    for (char c : lower(name))
        if (c != ' ') out += c;
    return out;
}

bool propertyIs(FcPattern* face, const char* object, const std::string& name) {
    FcChar8* value = nullptr;
    for (int i = 0; fc().PatternGetString(face, object, i, &value) == FcResultMatch; ++i)
        if (squeezed(reinterpret_cast<const char*>(value)) == squeezed(name)) return true;
    return false;
}

// The installed face of a family ("DejaVu Sans"), bold or regular; nothing
// when the family is not installed (fontconfig would offer a stand-in).
FontRef familyFace(const std::string& family, bool bold) {
    FcConfig* config = fontConfig();
    if (!config) return {};
    FcPattern* want = fc().PatternCreate();
    fc().PatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    fc().PatternAddInteger(want, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    fc().PatternAddInteger(want, FC_SLANT, FC_SLANT_ROMAN);
    fc().ConfigSubstitute(config, want, FcMatchPattern);
    fc().DefaultSubstitute(want);
    FcResult result;
    FcPattern* face = fc().FontMatch(config, want, &result);
    FontRef f = face && propertyIs(face, FC_FAMILY, family) ? loadableFace(face) : FontRef{};
    if (face) fc().PatternDestroy(face);
    fc().PatternDestroy(want);
    return f;
}

// An installed font named as a system font: by family ("DejaVu Sans") or by
// full name ("DejaVu Sans Bold"), spaces and case ignored.
FontRef findInstalled(const std::string& name) {
    if (FontRef f = familyFace(name, wantsBold(name)); !f.path.empty()) return f;
    FcConfig* config = fontConfig();
    if (!config) return {};
    FcPattern* all = fc().PatternCreate();
    FcObjectSet* props = fc().ObjectSetBuild(FC_FILE, FC_INDEX, FC_FULLNAME, nullptr);
    FcFontSet* faces = fc().FontList(config, all, props);
    FontRef found;
    for (int i = 0; faces && i < faces->nfont && found.path.empty(); ++i)
        if (propertyIs(faces->fonts[i], FC_FULLNAME, name)) found = loadableFace(faces->fonts[i]);
    if (faces) fc().FontSetDestroy(faces);
    fc().ObjectSetDestroy(props);
    fc().PatternDestroy(all);
    return found;
}

// For a font that is missing: the first fallback family installed, else
// whatever sans-serif face fontconfig has.
FontRef fallbackFor(const std::string& name) {
    const bool bold = wantsBold(name);
    for (const char* family : kFallbackFamilies)
        if (FontRef f = familyFace(family, bold); !f.path.empty()) return f;
    FcConfig* config = fontConfig();
    if (!config) return {};
    FcPattern* want =
        fc().NameParse(reinterpret_cast<const FcChar8*>(bold ? "sans-serif:bold" : "sans-serif"));
    fc().ConfigSubstitute(config, want, FcMatchPattern);
    fc().DefaultSubstitute(want);
    FcResult result;
    FcPattern* face = fc().FontMatch(config, want, &result);
    FontRef f = loadableFace(face);
    if (face) fc().PatternDestroy(face);
    fc().PatternDestroy(want);
    return f;
}

// The weight of a font file's face as fontconfig reads it (regular when it
// cannot say).
int weightOf(const FontRef& f) {
    int weight = FC_WEIGHT_REGULAR, count = 0;
    if (!fontConfig()) return weight;
    FcPattern* face = fc().FreeTypeQuery(reinterpret_cast<const FcChar8*>(f.path.c_str()), unsigned(f.index),
                                         nullptr, &count);
    if (!face) return weight;
    if (fc().PatternGetInteger(face, FC_WEIGHT, 0, &weight) != FcResultMatch) weight = FC_WEIGHT_REGULAR;
    fc().PatternDestroy(face);
    return weight;
}

// The installed faces fontconfig sorts first for these characters in this
// weight (a bold label's text stays bold), best coverage first (faces that
// add nothing are left out).
std::vector<FontRef> facesCovering(const std::vector<uint32_t>& chars, int weight) {
    std::vector<FontRef> out;
    FcConfig* config = fontConfig();
    if (!config) return out;
    FcPattern* want = fc().NameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    fc().PatternAddInteger(want, FC_WEIGHT, weight);
    FcCharSet* set = fc().CharSetCreate();
    for (uint32_t c : chars) fc().CharSetAddChar(set, c);
    fc().PatternAddCharSet(want, FC_CHARSET, set);
    fc().ConfigSubstitute(config, want, FcMatchPattern);
    fc().DefaultSubstitute(want);
    FcResult result;
    FcFontSet* sorted = fc().FontSort(config, want, FcTrue, nullptr, &result);
    for (int i = 0; sorted && i < sorted->nfont && out.size() < 8; ++i) {
        FcPattern* face = fc().FontRenderPrepare(config, want, sorted->fonts[i]);
        if (FontRef f = loadableFace(face); !f.path.empty()) out.push_back(f);
        if (face) fc().PatternDestroy(face);
    }
    if (sorted) fc().FontSetDestroy(sorted);
    fc().CharSetDestroy(set);
    fc().PatternDestroy(want);
    return out;
}

// Font names resolved so far.
std::map<std::string, FontRef>& resolvedFonts() {
    static std::map<std::string, FontRef> resolved;
    return resolved;
}

// Fontconfig is asked from one thread at a time.
std::mutex& fontConfigMutex() {
    static std::mutex* m = new std::mutex();
    return *m;
}

// What a name comes to: `found` (a content file that loads) or else an
// installed font or a fallback, and the line to log about a fallback.
// Runs on any thread; `why` says what is wrong with a name that falls back.
struct Resolution {
    FontRef font;
    std::string note;
};

Resolution installedOrFallback(const std::string& name, FontRef found, const char* why) {
    std::lock_guard<std::mutex> lock(fontConfigMutex());
    Resolution r{std::move(found), {}};
    if (r.font.path.empty() && !name.empty() && !looksLikeFontFile(name)) r.font = findInstalled(name);
    if (!r.font.path.empty()) return r;
    r.font = fallbackFor(name);
    r.note = "Label: font '" + name + "' " + why +
             (r.font.path.empty() ? " and no fallback font is installed" : "; using " + r.font.path);
    return r;
}

// System font names being resolved on a thread, by name.
AheadResults<Resolution>& fontsAhead() {
    static AheadResults<Resolution> ahead;
    return ahead;
}

// Font name -> font file, each name resolved (and any fallback logged) once.
FontRef resolveFont(const std::string& name) {
    std::map<std::string, FontRef>& resolved = resolvedFonts();
    auto it = resolved.find(name);
    if (it != resolved.end()) return it->second;
    Resolution r;
    if (std::optional<Resolution> ahead = fontsAhead().take(name)) {
        r = std::move(*ahead);
    } else {
        FontRef f;
        if (!name.empty()) {
            Files::get().decodeFirst(name, [&](const std::string& full) {
                if (loads(FontRef{full, 0})) f = {full, 0};
                return !f.path.empty();
            });
        }
        const char* why = looksLikeFontFile(name)
                              ? (Files::get().fullPath(name).empty() ? "not found" : "does not load")
                              : "is not installed";
        r = installedOrFallback(name, f, why);
    }
    if (!r.note.empty()) log("%s", r.note.c_str());
    resolved[name] = r.font;
    return r.font;
}

// --- text cleaning -------------------------------------------------------

// Paragraphs of printable text: CR/LF variants break lines, tabs become
// spaces, other control characters are dropped.
std::vector<std::vector<uint32_t>> paragraphs(const std::string& text) {
    std::vector<std::vector<uint32_t>> out(1);
    std::vector<uint32_t> cps = decodeUtf8(text);
    for (size_t i = 0; i < cps.size(); ++i) {
        uint32_t c = cps[i];
        if (c == '\r') {
            if (i + 1 < cps.size() && cps[i + 1] == '\n') ++i;
            out.emplace_back();
        } else if (c == '\n' || c == 0x2028 || c == 0x2029 || c == 0x85) {
            out.emplace_back();
        } else if (c == '\t') {
            out.back().push_back(' ');
        } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
            continue;
        } else {
            out.back().push_back(c);
        }
    }
    return out;
}

std::string encode(const std::vector<uint32_t>& cps, size_t from, size_t to) {
    std::string s;
    for (size_t i = from; i < to; ++i) appendUtf8(s, cps[i]);
    return s;
}

int textWidth(TTF_Font* f, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    if (ttf().SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Scripts written without spaces (CJK) break between any two characters.
bool breaksAnywhere(const std::vector<uint32_t>& p, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (p[i] < 0x2E80) return false;
    return true;
}

// Greedy word wrap; a word wider than the box is broken between characters
// (`brokeWord` tells, so shrink-to-fit can prefer a size that keeps words).
// Stops early once more than `maxLines` lines are out (the caller only
// needs to know that the text does not fit then).
void wrapParagraph(TTF_Font* f, const std::vector<uint32_t>& p, int maxW, std::vector<std::string>& lines,
                   bool& brokeWord, size_t maxLines) {
    if (maxW <= 0) {
        lines.push_back(encode(p, 0, p.size()));
        return;
    }
    const size_t before = lines.size();
    size_t lineStart = 0, lineEnd = 0;
    bool open = false;
    size_t i = 0;
    while (i < p.size() && lines.size() <= maxLines) {
        while (i < p.size() && p[i] == ' ') ++i;
        if (i >= p.size()) break;
        size_t ws = i;
        while (i < p.size() && p[i] != ' ') ++i;
        size_t we = i;
        if (open && textWidth(f, encode(p, lineStart, we)) <= maxW) {
            lineEnd = we;
            continue;
        }
        if (open) lines.push_back(encode(p, lineStart, lineEnd));
        open = false;
        size_t s = ws;
        while (s < we && lines.size() <= maxLines) {
            size_t e = s + 1;
            while (e < we && textWidth(f, encode(p, s, e + 1)) <= maxW) ++e;
            if (e == we) {
                lineStart = s;
                lineEnd = we;
                open = true;
                break;
            }
            lines.push_back(encode(p, s, e));
            if (!breaksAnywhere(p, ws, we)) brokeWord = true;
            s = e;
        }
    }
    if (open) lines.push_back(encode(p, lineStart, lineEnd));
    else if (lines.size() == before) lines.emplace_back();
}

// Shaping hints for the text's script: HarfBuzz needs the script to pick
// the right shaper (joining, reordering) and the direction for RTL text.
struct Script {
    const char* tag = "Zzzz";
    bool rtl = false;
};

Script scriptOf(const std::string& text) {
    struct Range {
        uint32_t lo, hi;
        const char* tag;
        bool rtl;
    };
    static const Range ranges[] = {
        {0x0590, 0x05FF, "Hebr", true},  {0xFB1D, 0xFB4F, "Hebr", true},  {0x0600, 0x06FF, "Arab", true},
        {0x0750, 0x077F, "Arab", true},  {0x08A0, 0x08FF, "Arab", true},  {0xFB50, 0xFDFF, "Arab", true},
        {0xFE70, 0xFEFF, "Arab", true},  {0x0900, 0x097F, "Deva", false}, {0x0980, 0x09FF, "Beng", false},
        {0x0A00, 0x0A7F, "Guru", false}, {0x0A80, 0x0AFF, "Gujr", false}, {0x0B80, 0x0BFF, "Taml", false},
        {0x0C00, 0x0C7F, "Telu", false}, {0x0C80, 0x0CFF, "Knda", false}, {0x0D00, 0x0D7F, "Mlym", false},
        {0x0D80, 0x0DFF, "Sinh", false}, {0x0E00, 0x0E7F, "Thai", false}, {0x0E80, 0x0EFF, "Laoo", false},
        {0x1000, 0x109F, "Mymr", false}, {0x1780, 0x17FF, "Khmr", false},
    };
    for (uint32_t c : decodeUtf8(text))
        for (const Range& r : ranges)
            if (c >= r.lo && c <= r.hi) return {r.tag, r.rtl};
    return {};
}

void applyScript(TTF_Font* f, const Script& s) {
    ttf().SetFontScriptName(f, s.tag);
    ttf().SetFontDirection(f, s.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
}

struct Layout {
    std::vector<std::string> lines;
    std::vector<int> widths;
    int lineSkip = 0;
    int w = 0, h = 0;  // including outline
    bool brokeWord = false;
};

// `boxH` > 0: a layout taller than that is given up half-way, its height
// only telling that it does not fit.
Layout layoutText(FontCache& fc, const FontRef& font, int px, int outline, const std::string& text, int boxW,
                  int boxH = 0) {
    Layout L;
    if (text.empty()) return L;
    TTF_Font* f = fc.get(font, px, 0);
    if (!f) {
        // No font to draw with: nothing is drawn, but the text still takes
        // about its room, so that what lies on it can be touched.
        const std::vector<std::vector<uint32_t>> paras = paragraphs(text);
        for (const auto& p : paras) L.w = std::max(L.w, int(p.size()) * px / 2);
        L.h = int(paras.size()) * px * 6 / 5;
        return L;
    }
    applyScript(f, scriptOf(text));
    int inner = boxW > 0 ? std::max(1, boxW - 2 * outline) : 0;
    L.lineSkip = ttf().FontLineSkip(f);
    size_t maxLines = SIZE_MAX;
    if (boxH > 0 && L.lineSkip > 0) maxLines = size_t(std::max(0, boxH - 2 * outline) / L.lineSkip);
    for (const auto& p : paragraphs(text)) {
        wrapParagraph(f, p, inner, L.lines, L.brokeWord, maxLines);
        if (L.lines.size() > maxLines) {
            L.h = int(L.lines.size()) * L.lineSkip + 2 * outline;
            L.w = boxW + 1;
            return L;
        }
    }
    int maxW = 0;
    for (const auto& line : L.lines) {
        int w = textWidth(f, line);
        L.widths.push_back(w);
        maxW = std::max(maxW, w);
    }
    L.w = maxW + 2 * outline;
    L.h = int(L.lines.size()) * L.lineSkip + 2 * outline;
    return L;
}

// Which font covers the text: the chosen one when it has every glyph, else
// the installed font that has the most of the missing ones.
FontRef coverFont(const FontRef& chosen, const std::string& text) {
    TTF_Font* f = fonts().get(chosen, 16, 0);
    if (!f) return chosen;
    std::vector<uint32_t> missing;
    for (uint32_t c : decodeUtf8(text)) {
        if (c < 0x20 || c == 0xFFFD || c == ' ' || (c >= 0x7F && c < 0xA0)) continue;
        if (!ttf().GlyphIsProvided32(f, c)) missing.push_back(c);
    }
    if (missing.empty()) return chosen;
    // One question to fontconfig per set of missing characters.
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    static std::map<std::pair<std::string, std::vector<uint32_t>>, std::vector<FontRef>> asked;
    if (asked.size() > 256) asked.clear();
    auto key = std::make_pair(chosen.path + "#" + std::to_string(chosen.index), missing);
    auto it = asked.find(key);
    if (it == asked.end()) {
        std::lock_guard<std::mutex> lock(fontConfigMutex());
        it = asked.emplace(std::move(key), facesCovering(missing, weightOf(chosen))).first;
    }
    FontRef best = chosen;
    size_t bestCount = 0;
    for (const FontRef& cand : it->second) {
        if (cand.path == chosen.path && cand.index == chosen.index) continue;
        TTF_Font* cf = fonts().get(cand, 16, 0);
        if (!cf) continue;
        size_t n = 0;
        for (uint32_t c : missing)
            if (ttf().GlyphIsProvided32(cf, c)) ++n;
        if (n > bestCount) {
            best = cand;
            bestCount = n;
            if (n == missing.size()) break;
        }
    }
    return best;
}

// Draws a rendered glyph surface (coverage in its alpha) in colour c onto
// an RGBA buffer with straight-alpha "over".
void compose(std::vector<uint8_t>& dst, int dw, int dh, SDL_Surface* src, int x, int y, Color4B c) {
    SDL_Surface* s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGBA32, 0);
    if (!s) return;
    SDL_LockSurface(s);
    for (int sy = 0; sy < s->h; ++sy) {
        int ty = y + sy;
        if (ty < 0 || ty >= dh) continue;
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(sy) * size_t(s->pitch);
        for (int sx = 0; sx < s->w; ++sx) {
            int tx = x + sx;
            if (tx < 0 || tx >= dw) continue;
            float sa = (row[sx * 4 + 3] / 255.0f) * (c.a / 255.0f);
            if (sa <= 0) continue;
            uint8_t* d = &dst[(size_t(ty) * size_t(dw) + size_t(tx)) * 4];
            float da = d[3] / 255.0f;
            float oa = sa + da * (1 - sa);
            auto mix = [&](uint8_t sc, uint8_t dc) {
                return uint8_t(std::lround((sc * sa + dc * da * (1 - sa)) / oa));
            };
            d[0] = mix(c.r, d[0]);
            d[1] = mix(c.g, d[1]);
            d[2] = mix(c.b, d[2]);
            d[3] = uint8_t(std::lround(oa * 255));
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
}

// What a label's layout depends on, read off the label on the main thread
// (where fonts are resolved), so the layout itself can run on any thread.
struct LayoutRequest {
    FontRef font;
    std::string text;
    float size = 12;
    int outline = 0;
    int boxW = 0, boxH = 0;
    bool shrink = false;
    bool operator==(const LayoutRequest& o) const {
        return font.path == o.font.path && font.index == o.font.index && text == o.text && size == o.size &&
               outline == o.outline && boxW == o.boxW && boxH == o.boxH && shrink == o.shrink;
    }
};

struct LaidOut {
    Layout layout;
    int px = 0;          // pixel size used
    float usedSize = 0;  // renderedFontSize()
};

// The layout at the set size, or with shrink-to-fit the largest size whose
// wrapped text fits the box with whole words; when no size keeps a word
// whole, the largest that fits at all; 1 when none does.
LaidOut layOut(FontCache& fc, const LayoutRequest& q) {
    LaidOut out;
    const int setPx = std::max(1, int(std::lround(q.size)));
    out.layout = layoutText(fc, q.font, setPx, q.outline, q.text, q.boxW);
    out.usedSize = q.size;
    out.px = setPx;
    auto fits = [&](const Layout& t) {
        return (q.boxW <= 0 || t.w <= q.boxW) && (q.boxH <= 0 || t.h <= q.boxH);
    };
    // Shrinking also aims to keep words whole.
    auto fitsWhole = [&](const Layout& t) { return fits(t) && !t.brokeWord; };
    if (!q.shrink || fitsWhole(out.layout)) return out;
    // A binary search over the sizes; each size is laid out once for both
    // searches.
    std::map<int, Layout> tried;
    auto at = [&](int px) -> const Layout& {
        auto it = tried.find(px);
        if (it == tried.end())
            it = tried.emplace(px, layoutText(fc, q.font, px, q.outline, q.text, q.boxW, q.boxH)).first;
        return it->second;
    };
    auto largest = [&](auto&& ok, int& px) {
        int lo = 1, hi = setPx - 1;
        int found = 0;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (ok(at(mid))) {
                found = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        px = found > 0 ? found : 1;
        // Size 1 is kept whole even when it does not fit.
        return found > 0 ? at(found) : layoutText(fc, q.font, 1, q.outline, q.text, q.boxW);
    };
    int bestPx = 1;
    Layout best = largest(fitsWhole, bestPx);
    if (!fitsWhole(best)) best = largest(fits, bestPx);
    out.layout = std::move(best);
    out.px = bestPx;
    out.usedSize = float(bestPx);
    return out;
}

}  // namespace

// A layout handed to the text thread; `done` is set under the thread's
// mutex, and the result read only after it.
struct Label::Ahead {
    LayoutRequest request;
    bool done = false;
    LaidOut result;
};

namespace {

// The text thread: lays out requests in turn with fonts of its own. Started
// on first use; it lives as long as the process.
class LayoutThread {
public:
    void submit(std::shared_ptr<Label::Ahead> a) {
        std::lock_guard<std::mutex> lock(m_);
        if (!thread_.joinable() && !workers::runInline()) {
            try {
                thread_ = workers::startThread([this] { work(); });
            } catch (const std::system_error&) {
                // No thread: take() lays each out; requests nobody holds go.
                std::erase_if(queue_, [](const auto& q) { return q.use_count() == 1; });
            }
        }
        queue_.push_back(std::move(a));
        work_.notify_one();
    }
    // The result of `a`: worked out here when the thread has not begun it,
    // else waited for.
    LaidOut take(Label::Ahead& a) {
        std::unique_lock<std::mutex> lock(m_);
        auto queued =
            std::find_if(queue_.begin(), queue_.end(), [&](const auto& q) { return q.get() == &a; });
        if (queued != queue_.end()) {
            queue_.erase(queued);
            lock.unlock();
            return layOut(fonts(), a.request);
        }
        finished_.wait(lock, [&] { return a.done; });
        return std::move(a.result);
    }

private:
    void work() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            work_.wait(lock, [&] { return !queue_.empty(); });
            std::shared_ptr<Label::Ahead> a = std::move(queue_.front());
            queue_.pop_front();
            if (a.use_count() == 1) continue;  // the label changed or went
            lock.unlock();
            LaidOut out = layOut(fonts(), a->request);
            lock.lock();
            a->result = std::move(out);
            a->done = true;
            finished_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable work_, finished_;
    std::deque<std::shared_ptr<Label::Ahead>> queue_;
    std::thread thread_;
};

LayoutThread& layoutThread() {
    static LayoutThread* t = new LayoutThread();  // never joined: it outlives every label
    return *t;
}

// Labels with a box changed since the last layOutAhead().
std::set<const Label*>& changedLabels() {
    static std::set<const Label*> changed;
    return changed;
}

}  // namespace

// --- the rasteriser ----------------------------------------------------------

struct LabelRasterizer {
    static LayoutRequest requestFor(const Label& l) {
        LayoutRequest q;
        q.font = coverFont(resolveFont(l.font_), l.text_);
        q.text = l.text_;
        q.size = l.fontSize_;
        q.outline = std::max(0, l.outlineWidth_);
        q.boxW = l.box_.width > 0 ? int(std::floor(l.box_.width)) : 0;
        q.boxH = l.box_.height > 0 ? int(std::floor(l.box_.height)) : 0;
        q.shrink = l.overflow_ == Overflow::Shrink && (q.boxW > 0 || q.boxH > 0);
        return q;
    }

    static void layout(const Label& l) {
        if (!l.raster_) l.raster_ = std::make_shared<Label::Raster>();
        Label::Raster& R = *l.raster_;
        const LayoutRequest q = requestFor(l);
        const std::shared_ptr<Label::Ahead> ahead = std::move(l.ahead_);
        LaidOut out = ahead && ahead->request == q ? layoutThread().take(*ahead) : layOut(fonts(), q);
        R.fontPath = q.font.path;
        R.fontIndex = q.font.index;
        R.px = out.px;
        R.usedSize = out.usedSize;
        R.lines = std::move(out.layout.lines);
        R.lineWidths = std::move(out.layout.widths);
        R.lineSkip = out.layout.lineSkip;
        R.text = Size(float(out.layout.w), float(out.layout.h));
        R.pixelsDirty = true;
        l.dirty_ = false;
    }

    static void layOutAhead(const Label& l) {
        // A font not resolved yet is left to the label's own layout, which
        // logs what resolving it has to say.
        if (!l.dirty_ || !l.raster_ || !resolvedFonts().count(l.font_)) return;
        auto a = std::make_shared<Label::Ahead>();
        a->request = requestFor(l);
        l.ahead_ = a;
        layoutThread().submit(std::move(a));
    }

    static void rasterise(const Label& l) {
        Label::Raster& R = *l.raster_;
        R.pixelsDirty = false;
        R.tex = nullptr;
        if (R.lines.empty() || R.text.width <= 0 || R.text.height <= 0) return;
        int outline = std::max(0, l.outlineWidth_);
        FontRef font{R.fontPath, R.fontIndex};
        TTF_Font* inner = fonts().get(font, R.px, 0);
        TTF_Font* outer = outline > 0 ? fonts().get(font, R.px, outline) : nullptr;
        if (!inner) return;
        const Script script = scriptOf(l.text_);
        applyScript(inner, script);
        if (outer) applyScript(outer, script);
        int w =
            l.box_.width > 0 ? std::max(int(std::ceil(l.box_.width)), int(R.text.width)) : int(R.text.width);
        int h = int(R.text.height);
        if (w <= 0 || h <= 0 || size_t(w) * size_t(h) > (size_t(1) << 26)) return;
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 0);
        int innerW = l.box_.width > 0 ? int(std::ceil(l.box_.width)) : int(R.text.width);
        const SDL_Color white{255, 255, 255, 255};
        for (size_t i = 0; i < R.lines.size(); ++i) {
            if (R.lines[i].empty()) continue;
            int lw = R.lineWidths[i] + 2 * outline;
            int x = 0;
            if (l.hAlign_ == HAlign::Center) x = (innerW - lw) / 2;
            else if (l.hAlign_ == HAlign::Right) x = innerW - lw;
            x = std::max(0, x);
            int y = int(i) * R.lineSkip;
            if (outer) {
                if (SDL_Surface* s = ttf().RenderUTF8_Blended(outer, R.lines[i].c_str(), white)) {
                    compose(px, w, h, s, x, y, l.outlineColor_);
                    SDL_FreeSurface(s);
                }
            }
            if (SDL_Surface* s = ttf().RenderUTF8_Blended(inner, R.lines[i].c_str(), white)) {
                compose(px, w, h, s, x + outline, y + outline, l.textColor_);
                SDL_FreeSurface(s);
            }
        }
        R.tex = Texture::fromPixels(w, h, std::move(px));
    }
};

// --- public functions --------------------------------------------------------

Ptr<Label> Label::create(const std::string& text, const std::string& font, float size, Size box, HAlign h,
                         VAlign v) {
    return makeInit<Label>(text, font, size, box, h, v);
}

bool Label::init(const std::string& text, const std::string& font, float size, Size box, HAlign h, VAlign v) {
    if (!Node::init()) return false;
    text_ = text;
    font_ = font;
    fontSize_ = size > 0 ? size : 1;
    box_ = Size(std::max(0.0f, box.width), std::max(0.0f, box.height));
    hAlign_ = h;
    vAlign_ = v;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    markDirty();
    return true;
}

void Label::setString(const std::string& utf8) {
    if (utf8 == text_ && raster_) return;
    text_ = utf8;
    markDirty();
}

void Label::setFont(const std::string& font) {
    font_ = font;
    markDirty();
    layoutNow();  // a font that does not load is logged now
}

void Label::setFontSize(float s) {
    fontSize_ = s > 0 ? s : 1;
    markDirty();
}

void Label::setBox(Size box) {
    box_ = Size(std::max(0.0f, box.width), std::max(0.0f, box.height));
    markDirty();
}

void Label::setAlignment(HAlign h, VAlign v) {
    hAlign_ = h;
    vAlign_ = v;
    markDirty();
}

void Label::setOverflow(Overflow o) {
    overflow_ = o;
    markDirty();
}

void Label::setTextColor(Color4B c) {
    textColor_ = c;
    if (raster_) raster_->pixelsDirty = true;
}

void Label::setOutline(Color4B c, int width) {
    outlineColor_ = c;
    outlineWidth_ = std::max(0, width);
    markDirty();
}

float Label::renderedFontSize() const {
    layoutNow();
    return raster_ ? raster_->usedSize : fontSize_;
}

Size Label::textSize() const {
    layoutNow();
    return raster_ ? raster_->text : Size();
}

Label::~Label() { changedLabels().erase(this); }

void Label::resolveFontsAhead(const std::vector<std::string>& names) {
    if (!ttfReady()) return;  // the font library starts here, not on the thread
    // Only names fontconfig answers: a font of the content is quick to find.
    std::vector<std::pair<std::string, AheadResults<Resolution>::Work>> works;
    for (const std::string& name : names) {
        if (name.empty() || looksLikeFontFile(name) || Files::get().exists(name) ||
            resolvedFonts().count(name))
            continue;
        works.emplace_back(name, [name] { return installedOrFallback(name, {}, "is not installed"); });
    }
    fontsAhead().start(std::move(works));
}

void Label::layOutAhead() {
    std::set<const Label*> changed;
    changed.swap(changedLabels());
    for (const Label* l : changed) LabelRasterizer::layOutAhead(*l);
}

void Label::markDirty() {
    dirty_ = true;
    ahead_ = nullptr;
    if (raster_ && box_.width > 0 && box_.height > 0) {
        // The box is the content size: the text is laid out when drawn or
        // measured, once however many setters came before.
        setContentSize(box_);
        changedLabels().insert(this);
        return;
    }
    layoutNow();
    Size text = raster_ ? raster_->text : Size();
    setContentSize(
        Size(box_.width > 0 ? box_.width : text.width, box_.height > 0 ? box_.height : text.height));
}

void Label::layoutNow() const {
    if (dirty_ || !raster_) LabelRasterizer::layout(*this);
}

Rect Label::textBlock(float tw, float th) const {
    const Size cs = contentSize();
    // The text block inside the content rect (node space, y up).
    float x0 = 0, x1 = tw;
    float top = cs.height;
    if (vAlign_ == VAlign::Center) top = (cs.height + th) / 2;
    else if (vAlign_ == VAlign::Bottom) top = th;
    if (box_.width > 0 && hAlign_ != HAlign::Left && tw > cs.width) {
        // Wider than the box (outline or a glyph wider than it): keep it aligned.
        float extra = tw - cs.width;
        x0 = hAlign_ == HAlign::Center ? -extra / 2 : -extra;
        x1 = x0 + tw;
    }
    return Rect(x0, top - th, x1 - x0, th);
}

std::vector<Vec2> Label::inkPoints() const {
    layoutNow();
    std::vector<Vec2> out;
    if (!raster_) return out;
    if (raster_->pixelsDirty) LabelRasterizer::rasterise(*this);
    const Texture* tex = raster_->tex.get();
    if (!tex) return out;
    const int w = tex->width(), h = tex->height();
    const Rect block = textBlock(float(w), float(h));
    const std::vector<uint8_t>& px = tex->pixels();
    // A clamped label draws only what lies inside its box.
    const Size cs = contentSize();
    const bool clamped = overflow_ == Overflow::Clamp && box_.width > 0 && box_.height > 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] > 0) {
                const Vec2 p(block.minX() + float(x) + 0.5f, block.maxY() - float(y) - 0.5f);
                if (!clamped || Rect(0, 0, cs.width, cs.height).contains(p)) out.push_back(p);
            }
    return out;
}

void Label::draw(Renderer& r, const Affine& world, int opacity) {
    layoutNow();
    if (!raster_) return;
    if (raster_->pixelsDirty) LabelRasterizer::rasterise(*this);
    Texture* tex = raster_->tex.get();
    if (!tex) return;
    const Rect block = textBlock(float(tex->width()), float(tex->height()));
    float x0 = block.minX(), x1 = block.maxX(), y0 = block.minY(), y1 = block.maxY();
    const float tw = float(tex->width()), th = float(tex->height());
    const Size cs = contentSize();
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    if (overflow_ == Overflow::Clamp && box_.width > 0 && box_.height > 0) {
        // Cut what lies outside the box; v runs top-down in the texture.
        const float ox = x0, otop = y1;
        x0 = std::max(x0, 0.0f);
        x1 = std::min(x1, cs.width);
        y0 = std::max(y0, 0.0f);
        y1 = std::min(y1, cs.height);
        if (x1 <= x0 || y1 <= y0) return;
        u0 = (x0 - ox) / tw;
        u1 = (x1 - ox) / tw;
        v0 = (otop - y1) / th;
        v1 = (otop - y0) / th;
    }
    Color3B c = displayedColor();
    uint8_t a = uint8_t(std::clamp(opacity, 0, 255));
    Vertex q[4] = {
        {0, 0, u0, v1, c.r, c.g, c.b, a},
        {0, 0, u1, v1, c.r, c.g, c.b, a},
        {0, 0, u0, v0, c.r, c.g, c.b, a},
        {0, 0, u1, v0, c.r, c.g, c.b, a},
    };
    const Vec2 pts[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (int i = 0; i < 4; ++i) {
        Vec2 p = world.apply(pts[i]);
        q[i].x = p.x;
        q[i].y = p.y;
    }
    r.drawQuad(tex, q, BlendFunc::alpha());
}

}  // namespace eng
