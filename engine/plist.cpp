// XML property lists through pugixml.
#include "engine/plist.h"

#include <cstdlib>
#include <pugixml.hpp>

#include "engine/files.h"
#include "engine/log.h"

namespace eng {

namespace {

// Far deeper than any real list; a limit keeps a hostile file off the stack.
constexpr int kMaxDepth = 100;

bool parseValue(const pugi::xml_node& n, PlistValue& out, int depth);

// Walks the children as key/value pairs and calls parseValue for each value, which calls back here
// for nested dicts. The map is built locally and moved into out only at the end, so a failure
// leaves out as it was.
bool parseDict(const pugi::xml_node& n, PlistValue& out, int depth) {
    PlistDict d;
    for (pugi::xml_node k = n.first_child(); k; k = k.next_sibling()) {
        if (k.type() != pugi::node_element) continue;
        if (std::string(k.name()) != "key") return false;
        // The value is the next element after the key, past any text or comment nodes. In key a,
        // key b, integer 1, the second key is taken as the value of a, and parseValue rejects its
        // tag.
        pugi::xml_node v = k.next_sibling();
        while (v && v.type() != pugi::node_element) v = v.next_sibling();
        if (!v) return false;
        PlistValue val;
        if (!parseValue(v, val, depth + 1)) return false;
        // Assigning through operator[] makes the last of several equal keys win.
        d[k.text().get()] = std::move(val);
        // Moves onto the value, so that the loop's own step goes on to the next key.
        k = v;
    }
    out.v = std::move(d);
    return true;
}

// Picks the stored type from the tag name; an unknown tag fails, and that failure passes up
// through every enclosing container.
bool parseValue(const pugi::xml_node& n, PlistValue& out, int depth) {
    // The root is at depth 0 and each dict or array adds one, so a value at depth 100 still parses
    // and one at 101 fails.
    if (depth > kMaxDepth) return false;
    const std::string tag = n.name();
    if (tag == "dict") return parseDict(n, out, depth);
    if (tag == "array") {
        PlistArray a;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            PlistValue v;
            if (!parseValue(c, v, depth + 1)) return false;
            a.push_back(std::move(v));
        }
        out.v = std::move(a);
        return true;
    }
    // Dates and data stay as their text; nothing is decoded here.
    if (tag == "string" || tag == "date" || tag == "data") {
        out.v = std::string(n.text().get());
        return true;
    }
    if (tag == "integer") {
        const char* s = n.text().get();
        char* end = nullptr;
        const long long v = std::strtoll(s, &end, 10);
        if (end == s) {
            out.v = std::strtod(s, nullptr);  // "1.0" written as an integer
        } else {
            out.v = v;
        }
        return true;
    }
    if (tag == "real") {
        out.v = std::strtod(n.text().get(), nullptr);
        return true;
    }
    if (tag == "true") {
        out.v = true;
        return true;
    }
    if (tag == "false") {
        out.v = false;
        return true;
    }
    return false;
}

}  // namespace

// Converts more than isNumber() admits: booleans give 1 or 0, and strings are parsed.
double PlistValue::number(double def) const {
    if (auto* i = std::get_if<long long>(&v)) return double(*i);
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (auto* s = std::get_if<std::string>(&v)) {
        const char* p = s->c_str();
        char* end = nullptr;
        const double r = std::strtod(p, &end);
        if (end == p) return def;
        while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
        // Only trailing whitespace may follow the number: "12 " gives 12, "12px" gives def.
        return *end ? def : r;
    }
    return def;
}

std::unique_ptr<PlistValue> parsePlist(const std::string& xml) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) return nullptr;
    pugi::xml_node root = doc.document_element();
    if (!root) return nullptr;
    // The plist wrapper is optional; inside it the first element is the value and later ones are
    // ignored.
    if (std::string(root.name()) == "plist") {
        root = root.first_child();
        while (root && root.type() != pugi::node_element) root = root.next_sibling();
        if (!root) return nullptr;
    }
    auto out = std::make_unique<PlistValue>();
    if (!parseValue(root, *out, 0)) return nullptr;
    return out;
}

std::unique_ptr<PlistValue> loadPlist(const std::string& name) {
    std::unique_ptr<PlistValue> v;
    // Separates a name with no candidate path from one whose candidates failed to read or parse,
    // for the two warnings below.
    bool seen = false;
    Files::get().decodeFirst(name, [&](const std::string& path) {
        seen = true;
        auto bytes = Files::readPath(path);
        if (bytes) v = parsePlist(std::string(bytes->begin(), bytes->end()));
        return v != nullptr;
    });
    if (!seen) logWarning("Plist: cannot find %s", name.c_str());
    else if (!v) logWarning("Plist: %s is not a valid property list", name.c_str());
    return v;
}

}  // namespace eng
