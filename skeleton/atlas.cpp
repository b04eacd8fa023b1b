// Text atlas reader.
//
// Layout of the text: pages separated by blank lines; a page starts with its
// image name followed by "key: value" header lines (size, format, filter,
// repeat); then each region is a name line followed by its indented fields
// (rotate, xy, size, orig, offset, index, or the newer bounds / offsets).

#include "skeleton/atlas.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "engine/files.h"
#include "engine/log.h"

namespace skel {

namespace {

// A string of nothing but blanks comes back empty, which is how parse recognises a separator line.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// Splits "key: a, b" into key and trimmed values. False when there is no colon.
bool splitField(const std::string& line, std::string& key, std::vector<std::string>& values) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    key = trim(line.substr(0, colon));
    values.clear();
    std::string rest = line.substr(colon + 1);
    size_t start = 0;
    // At least one value is pushed even when nothing follows the colon, so callers may read
    // values[0] without a check: "a: 1," gives "1" and "", and "a:" gives a single "".
    while (true) {
        size_t comma = rest.find(',', start);
        values.push_back(
            trim(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return !key.empty();
}

// Takes a whole decimal number or nothing: "12px" fails because end stops at the 'p'. The limit of
// a million either way keeps later sums such as x + width far from overflowing an int. On failure
// out is left as it was.
bool toInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < -1000000 || v > 1000000) return false;
    out = int(v);
    return true;
}

// The count must match exactly. A failure part way leaves the earlier numbers written, so callers
// pass a scratch array and copy from it only on success.
bool ints(const std::vector<std::string>& vals, size_t n, int* out) {
    if (vals.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!toInt(vals[i], out[i])) return false;
    return true;
}

// Needs the raw line, since trim removes the very blanks it looks for.
bool isIndented(const std::string& line) { return !line.empty() && (line[0] == ' ' || line[0] == '\t'); }

// "size" is also a region field, so the key alone does not settle what a line is; parse looks at
// the indentation and at whether the page has regions yet as well.
bool isPageKey(const std::string& key) {
    return key == "size" || key == "format" || key == "filter" || key == "repeat" || key == "pma" ||
           key == "scale";
}

}  // namespace

// Walks the lines once, with page and region pointing at what is being filled in, then loads
// textures and computes texture coordinates in two closing passes. Earlier contents are discarded
// at the start, and a failure leaves both lists empty with the reason in error.
bool Atlas::parse(const std::string& text, const std::string& dir, bool loadTextures, std::string& error) {
    pages_.clear();
    regions_.clear();
    std::vector<std::string> lines;
    {
        std::istringstream in(text);
        std::string l;
        while (std::getline(in, l)) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
    }

    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    bool regionHasXY = false, regionHasSize = false;
    int regionLine = 0;
    std::string key;
    std::vector<std::string> vals;

    // Takes a zero-based index and reports it counted from one. It returns false so that a caller
    // can leave parse with a single return.
    auto fail = [&](size_t lineNo, const std::string& why) {
        error = "line " + std::to_string(lineNo + 1) + ": " + why;
        pages_.clear();
        regions_.clear();
        return false;
    };
    // A region is complete once it has a position and a size inside its page.
    auto finishRegion = [&]() -> std::string {
        // No open region is no error, so this can be called at every blank line, region name and
        // the end of the text.
        if (!region) return {};
        AtlasRegion& r = *region;
        if (!regionHasXY || !regionHasSize) return "region '" + r.name + "' has no position or size";
        if (r.width < 0 || r.height < 0 || r.x < 0 || r.y < 0)
            return "region '" + r.name + "' has a negative bound";
        // Without an original size the region counts as untrimmed: a size of 30, 20 alone gives an
        // original of 30 by 20.
        if (r.origWidth == 0 && r.origHeight == 0) {
            r.origWidth = r.width;
            r.origHeight = r.height;
        }
        const AtlasPage& p = pages_[size_t(r.page)];
        // A rotated region lies on its side in the page, so a size of 30, 20 covers 20 across and
        // 30 down. Touching the page edge is allowed, and a page that declares no size is not
        // checked.
        int pw = r.rotate ? r.height : r.width, ph = r.rotate ? r.width : r.height;
        if (p.width > 0 && p.height > 0 && (r.x + pw > p.width || r.y + ph > p.height))
            return "region '" + r.name + "' lies outside its page";
        region = nullptr;
        return {};
    };

    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& raw = lines[i];
        std::string line = trim(raw);
        if (line.empty()) {
            // The error names the line where the region began, not the blank line that ended it.
            if (std::string e = finishRegion(); !e.empty()) return fail(size_t(regionLine), e);
            page = nullptr;
            continue;
        }
        if (!page) {
            // A colon here means a header or field line with no page above it, so image names
            // cannot contain one.
            if (isIndented(raw) || line.find(':') != std::string::npos)
                return fail(i, "expected a page image name");
            if (!eng::Files::staysInside(line))
                return fail(i, "page image '" + line + "' lies outside the atlas's folder");
            pages_.push_back({});
            // Stays valid while in use: pages_ grows only when page is null.
            page = &pages_.back();
            page->name = line;
            continue;
        }
        // True once the newest region belongs to the current page. From then on an unindented line
        // is a region name, even one that reads like "size: 4, 4".
        const bool pageHasRegions = !regions_.empty() && regions_.back().page == int(pages_.size()) - 1;
        if (!isIndented(raw)) {
            // Page header field, or a new region name.
            if (!pageHasRegions && splitField(line, key, vals) && isPageKey(key)) {
                if (key == "size") {
                    int wh[2];
                    if (!ints(vals, 2, wh) || wh[0] <= 0 || wh[1] <= 0) return fail(i, "bad page size");
                    page->width = wh[0];
                    page->height = wh[1];
                } else if (key == "format") {
                    page->format = vals[0];
                } else if (key == "filter") {
                    if (vals.size() != 2) return fail(i, "bad page filter");
                    page->minFilter = vals[0];
                    page->magFilter = vals[1];
                } else if (key == "repeat") {
                    // "x", "y" and "xy" switch on the axes they name; "none" holds neither letter
                    // and leaves both off.
                    page->repeatX = vals[0].find('x') != std::string::npos;
                    page->repeatY = vals[0].find('y') != std::string::npos;
                } else if (key == "pma") {
                    page->premultiplied = vals[0] == "true";
                }
                // Also reached by "scale", which is accepted but changes nothing.
                continue;
            }
            // The previous region has to be closed before the push_back below, which may move the
            // vector's elements and leave the old region pointer dangling.
            if (std::string e = finishRegion(); !e.empty()) return fail(size_t(regionLine), e);
            regions_.push_back({});
            region = &regions_.back();
            region->name = line;
            region->page = int(pages_.size()) - 1;
            regionHasXY = regionHasSize = false;
            regionLine = int(i);
            continue;
        }
        if (!region) {
            // 4.x indents a page's fields under its name.
            if (!pageHasRegions && splitField(line, key, vals) && isPageKey(key))
                return fail(i, "this is a 4.x atlas; the runtime reads the atlases of 3.x exports");
            return fail(i, "field outside a region");
        }
        if (!splitField(line, key, vals)) return fail(i, "expected 'key: value'");
        AtlasRegion& r = *region;
        int v4[4];
        if (key == "rotate") {
            if (vals.size() != 1) return fail(i, "bad rotate");
            // Only a quarter turn or none is handled; any other angle, such as 180, is refused
            // rather than drawn wrongly.
            if (vals[0] == "true" || vals[0] == "90") r.rotate = true;
            else if (vals[0] == "false" || vals[0] == "0") r.rotate = false;
            else return fail(i, "unsupported rotate '" + vals[0] + "'");
        } else if (key == "xy") {
            // Negative values pass here and are refused in finishRegion, which runs when all
            // fields are in, so fields may come in any order.
            if (!ints(vals, 2, v4)) return fail(i, "bad xy");
            r.x = v4[0];
            r.y = v4[1];
            regionHasXY = true;
        } else if (key == "size") {
            if (!ints(vals, 2, v4)) return fail(i, "bad size");
            r.width = v4[0];
            r.height = v4[1];
            regionHasSize = true;
        } else if (key == "bounds") {
            // The newer form of xy and size in one line, so it satisfies both requirements at
            // once.
            if (!ints(vals, 4, v4)) return fail(i, "bad bounds");
            r.x = v4[0];
            r.y = v4[1];
            r.width = v4[2];
            r.height = v4[3];
            regionHasXY = regionHasSize = true;
        } else if (key == "orig") {
            if (!ints(vals, 2, v4) || v4[0] < 0 || v4[1] < 0) return fail(i, "bad orig");
            r.origWidth = v4[0];
            r.origHeight = v4[1];
        } else if (key == "offset") {
            if (!ints(vals, 2, v4)) return fail(i, "bad offset");
            r.offsetX = v4[0];
            r.offsetY = v4[1];
        } else if (key == "offsets") {
            if (!ints(vals, 4, v4) || v4[2] < 0 || v4[3] < 0) return fail(i, "bad offsets");
            r.offsetX = v4[0];
            r.offsetY = v4[1];
            r.origWidth = v4[2];
            r.origHeight = v4[3];
        } else if (key == "index") {
            if (!ints(vals, 1, v4)) return fail(i, "bad index");
            r.index = v4[0];
        }
        // Other fields (split, pad, custom values) do not affect drawing.
    }
    // The last region needs no blank line after it, so it is closed here.
    if (std::string e = finishRegion(); !e.empty()) return fail(size_t(regionLine), e);
    if (pages_.empty()) return fail(lines.size() ? lines.size() - 1 : 0, "no page");

    for (AtlasPage& p : pages_) {
        if (loadTextures) {
            p.texture = eng::TextureCache::get().loadForData(dir + p.name);
            // A size in the header wins over the image's own; the image only fills in a missing
            // one. A texture that did not load does not fail the parse.
            if (p.texture && (p.width <= 0 || p.height <= 0)) {
                p.width = p.texture->width();
                p.height = p.texture->height();
            }
        }
    }
    for (AtlasRegion& r : regions_) {
        const AtlasPage& p = pages_[size_t(r.page)];
        if (p.width <= 0 || p.height <= 0) continue;  // no size and no image: nothing to draw
        float pw = float(p.width), ph = float(p.height);
        r.u = float(r.x) / pw;
        r.v = float(r.y) / ph;
        // The sides swap as in finishRegion. On a 100 by 200 page, a region at 10, 20 of size 30,
        // 40 ends at u2 0.4 and v2 0.3; rotated, it ends at 0.5 and 0.25.
        r.u2 = float(r.x + (r.rotate ? r.height : r.width)) / pw;
        r.v2 = float(r.y + (r.rotate ? r.width : r.height)) / ph;
    }
    return true;
}

// Searches in file order across all pages, so the first of several regions with the same name
// wins, whatever their index. The pointer refers into regions_ and is good only until the next
// parse.
const AtlasRegion* Atlas::find(const std::string& name) const {
    for (const AtlasRegion& r : regions_)
        if (r.name == name) return &r;
    return nullptr;
}

}  // namespace skel
