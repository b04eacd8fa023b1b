/*
 * Answers a set of fontconfig calls from a text list of faces that comes with the page, in place
 * of a scan of installed fonts. FcInitLoadConfigAndFonts reads the list once into a shared config;
 * matching, sorting and listing then work on that config, so its result must be checked for null
 * before it is passed on. The same pattern type serves as a face of the list, as a request and as
 * a result. Patterns and font sets handed out are heap copies that the caller destroys, while the
 * config stays for the whole run.
 */
#include "engine/fonts_web.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"

// One face of the list: "file \t family \t full name \t weight \t
// characters" a line, the characters as hex ranges ("20-7e,a0,627-64a").
struct FcPattern {
    // Values by object name. A string object can hold several, in the order they were added; an
    // integer object holds one.
    std::map<std::string, std::vector<std::string>> strings;
    std::map<std::string, int> ints;
    std::set<uint32_t> chars;  // a face's own, or those asked for
};
// FcPatternAddCharSet copies the characters into the pattern, so the set can be destroyed straight
// after.
struct FcCharSet {
    std::set<uint32_t> chars;
};
// Holds nothing, since FcFontList returns whole faces whatever objects were asked for.
struct FcObjectSet {};
struct FcConfig {
    // A config from FcInitLoadConfigAndFonts has at least one face, which FcFontMatch depends on.
    // The order also settles ties in matching and sorting.
    std::vector<FcPattern> faces;  // in the order the desktop prefers them
};

namespace {

constexpr const char* kFaceList = "/fonts/faces.txt";

// Makes "Noto Sans" and "notosans" compare equal; hyphens and other signs stay. The cast is needed
// because tolower is undefined for negative char values.
std::string squeezed(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "20-7e,a0" gives the 95 characters from 0x20 to 0x7e and then 0xa0. Each part must start with a
// hex number, because stoul throws otherwise.
std::set<uint32_t> parseRanges(const std::string& text) {
    std::set<uint32_t> out;
    std::stringstream in(text);
    std::string range;
    while (std::getline(in, range, ',')) {
        const size_t dash = range.find('-');
        const uint32_t a = uint32_t(std::stoul(range.substr(0, dash), nullptr, 16));
        const uint32_t b =
            dash == std::string::npos ? a : uint32_t(std::stoul(range.substr(dash + 1), nullptr, 16));
        // A range adds at most 0x20000 characters. The limit also ends the loop when b is the
        // largest uint32_t, where c <= b would hold for every c. A range with b below a adds
        // nothing.
        for (uint32_t c = a; c <= b && c - a < 0x20000; ++c) out.insert(c);
    }
    return out;
}

bool readFaces(FcConfig& config) {
    std::ifstream in(kFaceList);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string v; std::getline(fields, v, '\t');) f.push_back(v);
        // Skips blank lines and lines with a wrong number of fields. getline gives no field after
        // a final tab, so a face with an empty character list has four and is skipped too.
        if (f.size() != 5) continue;
        FcPattern face;
        face.strings[FC_FILE] = {"/fonts/" + f[0]};
        face.strings[FC_FAMILY] = {f[1]};
        face.strings[FC_FULLNAME] = {f[2]};
        face.ints[FC_INDEX] = 0;
        // Taken as it stands, so the list must use fontconfig's scale: FcFontMatch compares it
        // with values such as FC_WEIGHT_BOLD.
        face.ints[FC_WEIGHT] = std::atoi(f[3].c_str());
        face.chars = parseRanges(f[4]);
        config.faces.push_back(std::move(face));
    }
    return !config.faces.empty();
}

// The pointer refers into the pattern and is good only while the pattern and that list of strings
// stay unchanged.
const std::string* firstString(const FcPattern& p, const char* object) {
    auto it = p.strings.find(object);
    return it == p.strings.end() || it->second.empty() ? nullptr : &it->second.front();
}

// A request that names no weight is treated as one for regular.
int weightOf(const FcPattern& p) {
    auto it = p.ints.find(FC_WEIGHT);
    return it == p.ints.end() ? FC_WEIGHT_REGULAR : it->second;
}

// Each face gets its own heap copy, to be released through FcFontSetDestroy.
FcFontSet* setOf(std::vector<FcPattern> faces) {
    auto* s = new FcFontSet{int(faces.size()), int(faces.size()), new FcPattern*[faces.size() + 1]};
    for (size_t i = 0; i < faces.size(); ++i) s->fonts[i] = new FcPattern(std::move(faces[i]));
    return s;
}

// Counts only characters that were asked for, so a large face gains nothing from the others it
// holds.
size_t covered(const FcPattern& face, const std::set<uint32_t>& chars) {
    return size_t(
        std::count_if(chars.begin(), chars.end(), [&](uint32_t c) { return face.chars.count(c) > 0; }));
}

// A TrueType or OpenType file's weight class (100 to 900) from its OS/2
// table, 0 when the file does not say.
int openTypeWeight(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Font files store numbers high byte first. A failed read gives 0 and leaves the stream
    // failed, so later reads give 0 as well; a missing file thus shows 0 tables and the result is
    // 0.
    auto u16 = [&](std::streamoff at) {
        unsigned char b[2] = {0, 0};
        in.seekg(at);
        in.read(reinterpret_cast<char*>(b), 2);
        return in ? unsigned(b[0]) << 8 | b[1] : 0u;
    };
    auto u32 = [&](std::streamoff at) { return u16(at) << 16 | u16(at + 2); };
    const unsigned tables = u16(4);
    for (unsigned t = 0; t < tables && in; ++t) {
        // The table records start at byte 12 and take 16 bytes each, so record 2 is at 44. Its
        // table's offset is 8 bytes in, at 52, and the weight class is 4 bytes into the table
        // itself.
        const std::streamoff entry = 12 + 16 * std::streamoff(t);
        if (u32(entry) == 0x4F532F32) return int(u16(std::streamoff(u32(entry + 8)) + 4));  // 'OS/2'
    }
    return 0;
}

// fontconfig's scale for an OpenType weight class.
int fontconfigWeight(int openType) {
    constexpr struct {
        int openType, fc;
    } kScale[] = {{100, 0},   {200, 40},  {300, 50},  {350, 55},  {380, 75}, {400, 80},
                  {500, 100}, {600, 180}, {700, 200}, {800, 205}, {900, 210}};
    int fc = kScale[0].fc;
    // The last step not above the weight wins, so the table must stay in ascending order. Nothing
    // is interpolated: 650 gives 180, as 600 does, and a value below 100 keeps the first step's 0.
    for (const auto& s : kScale)
        if (openType >= s.openType) fc = s.fc;
    return fc;
}

}  // namespace

extern "C" {

// The static keeps a null result too, so a missing list is read and logged once. Callers share the
// config and must not delete it.
FcConfig* FcInitLoadConfigAndFonts() {
    static FcConfig* config = [] {
        auto* c = new FcConfig();
        if (readFaces(*c)) return c;
        eng::logWarning("Fonts: no fallback faces came with the page (%s)", kFaceList);
        delete c;
        return static_cast<FcConfig*>(nullptr);
    }();
    return config;
}

FcPattern* FcPatternCreate() { return new FcPattern(); }
void FcPatternDestroy(FcPattern* p) { delete p; }

// Adds behind earlier values. FcFontMatch looks at the first family only, so the order of the
// calls matters.
FcBool FcPatternAddString(FcPattern* p, const char* object, const FcChar8* s) {
    p->strings[object].emplace_back(reinterpret_cast<const char*>(s));
    return FcTrue;
}

// Replaces an earlier value, unlike the string version, which is why FcPatternGetInteger accepts
// index 0 alone.
FcBool FcPatternAddInteger(FcPattern* p, const char* object, int i) {
    p->ints[object] = i;
    return FcTrue;
}

FcBool FcPatternAddCharSet(FcPattern* p, const char*, const FcCharSet* c) {
    p->chars = c->chars;
    return FcTrue;
}

// The text still belongs to the pattern: the caller must not free it or use it after destroying
// the pattern. Without a match, *s is left untouched.
FcResult FcPatternGetString(const FcPattern* p, const char* object, int n, FcChar8** s) {
    auto it = p->strings.find(object);
    if (it == p->strings.end() || n < 0 || size_t(n) >= it->second.size()) return FcResultNoMatch;
    *s = reinterpret_cast<FcChar8*>(const_cast<char*>(it->second[size_t(n)].c_str()));
    return FcResultMatch;
}

FcResult FcPatternGetInteger(const FcPattern* p, const char* object, int n, int* i) {
    auto it = p->ints.find(object);
    if (it == p->ints.end() || n != 0) return FcResultNoMatch;
    *i = it->second;
    return FcResultMatch;
}

// "family" or "family:bold".
FcPattern* FcNameParse(const FcChar8* name) {
    std::string text(reinterpret_cast<const char*>(name));
    auto* p = new FcPattern();
    const size_t colon = text.find(':');
    p->strings[FC_FAMILY] = {text.substr(0, colon)};
    // Only the exact suffix "bold" counts; "Sans:italic" gives the family "Sans" in regular
    // weight.
    p->ints[FC_WEIGHT] =
        colon != std::string::npos && text.substr(colon + 1) == "bold" ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    return p;
}

// No substitution rules exist here, so the request reaches FcFontMatch as the caller built it.
FcBool FcConfigSubstitute(FcConfig*, FcPattern*, FcMatchKind) { return FcTrue; }
void FcDefaultSubstitute(FcPattern*) {}

// The face of the family asked for nearest in weight; for a family not in
// the list (or "sans-serif"), the nearest of the first family's faces.
FcPattern* FcFontMatch(FcConfig* config, FcPattern* p, FcResult* result) {
    const std::string* family = firstString(*p, FC_FAMILY);
    const std::string& first = config->faces.front().strings.at(FC_FAMILY).front();
    auto ofFamily = [&](const std::string& name) {
        std::vector<const FcPattern*> out;
        for (const FcPattern& f : config->faces)
            if (squeezed(f.strings.at(FC_FAMILY).front()) == squeezed(name)) out.push_back(&f);
        return out;
    };
    std::vector<const FcPattern*> faces = family ? ofFamily(*family) : std::vector<const FcPattern*>{};
    // This finds at least the first face itself, so the list is not empty and the result of
    // min_element can be dereferenced.
    if (faces.empty()) faces = ofFamily(first);
    const int weight = weightOf(*p);
    const FcPattern* best =
        *std::min_element(faces.begin(), faces.end(), [&](const FcPattern* a, const FcPattern* b) {
            // For weight 100, a face of 80 (distance 20) beats one of 200 (distance 100). At equal
            // distance min_element keeps the earlier face, so the list's order decides.
            return std::abs(weightOf(*a) - weight) < std::abs(weightOf(*b) - weight);
        });
    *result = FcResultMatch;
    return new FcPattern(*best);
}

// The faces by how many of the characters asked for they hold (most first,
// the list's order among equals); trimmed, a face adding none is left out.
FcFontSet* FcFontSort(FcConfig* config, FcPattern* p, FcBool trim, FcCharSet**, FcResult* result) {
    std::vector<const FcPattern*> order;
    for (const FcPattern& f : config->faces) order.push_back(&f);
    std::stable_sort(order.begin(), order.end(), [&](const FcPattern* a, const FcPattern* b) {
        return covered(*a, p->chars) > covered(*b, p->chars);
    });
    std::vector<FcPattern> out;
    std::set<uint32_t> have;
    for (const FcPattern* f : order) {
        const size_t before = have.size();
        for (uint32_t c : p->chars)
            if (f->chars.count(c)) have.insert(c);
        // With a, b and c asked for and faces X (a, b), Y (a) and Z (c), X and Z stay and Y is
        // dropped. The first face is kept even if it holds none of the characters, so the set is
        // not empty.
        if (trim && have.size() == before && !out.empty()) continue;
        out.push_back(*f);
    }
    *result = FcResultMatch;
    return setOf(std::move(out));
}

// A separate copy, because the caller destroys the prepared pattern and the original font
// independently.
FcPattern* FcFontRenderPrepare(FcConfig*, FcPattern*, FcPattern* font) { return new FcPattern(*font); }

// The pattern does not filter: every face of the list is returned, in the list's order.
FcFontSet* FcFontList(FcConfig* config, FcPattern*, FcObjectSet*) { return setOf(config->faces); }

void FcFontSetDestroy(FcFontSet* s) {
    for (int i = 0; i < s->nfont; ++i) delete s->fonts[i];
    delete[] s->fonts;
    delete s;
}

FcObjectSet* FcObjectSetBuild(const char*, ...) { return new FcObjectSet(); }
void FcObjectSetDestroy(FcObjectSet* os) { delete os; }
FcCharSet* FcCharSetCreate() { return new FcCharSet(); }

FcBool FcCharSetAddChar(FcCharSet* c, FcChar32 ucs4) {
    c->chars.insert(ucs4);
    return FcTrue;
}

void FcCharSetDestroy(FcCharSet* c) { delete c; }

// A file on the list gives its listed face, found by exact path. For another file only the path
// and the converted weight are filled in, without family or characters, and null is returned when
// no weight can be read. A null config just skips the list.
FcPattern* FcFreeTypeQuery(const FcChar8* file, unsigned int, FcBlanks*, int* count) {
    if (count) *count = 1;
    const std::string path = reinterpret_cast<const char*>(file);
    if (FcConfig* config = FcInitLoadConfigAndFonts())
        for (const FcPattern& face : config->faces)
            if (const std::string* f = firstString(face, FC_FILE); f && *f == path)
                return new FcPattern(face);
    const int weight = openTypeWeight(path);
    if (weight <= 0) return nullptr;
    auto* p = new FcPattern();
    p->strings[FC_FILE] = {path};
    p->ints[FC_WEIGHT] = fontconfigWeight(weight);
    return p;
}

}  // extern "C"
