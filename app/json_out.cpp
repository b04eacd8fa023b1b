#include "app/json_out.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace app {

namespace {

// Length of the well-formed UTF-8 sequence starting at s[i] (1 to 4), or 0
// when the bytes there are not one (overlong forms and surrogates included).
size_t utf8Length(const std::string& s, size_t i) {
    const unsigned char c = (unsigned char)s[i];
    if (c < 0x80) return 1;
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char b = (unsigned char)s[i + k];
        if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return 0;
    }
    return n;
}

}  // namespace

void appendJsonString(std::string& out, const std::string& s) {
    out += '"';
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = (unsigned char)s[i];
        if (c >= 0x80) {
            // Text is kept as it is when it is UTF-8; a stray byte becomes
            // U+FFFD, so every line stays valid JSON.
            const size_t n = utf8Length(s, i);
            if (n == 0) {
                out += "\xEF\xBF\xBD";
            } else {
                out.append(s, i, n);
                i += n - 1;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += char(c);
                }
        }
    }
    out += '"';
}

namespace {

template <class T>
void appendShortest(std::string& out, T v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    if (v == 0) v = 0;  // no "-0"
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) {
        out += "null";
        return;
    }
    out.append(buf, p);
}

}  // namespace

void appendJsonNumber(std::string& out, double v) { appendShortest(out, v); }
void appendJsonNumber(std::string& out, float v) { appendShortest(out, v); }

void appendJsonValue(std::string& out, const eng::TraceValue& v) {
    if (const bool* b = std::get_if<bool>(&v)) out += *b ? "true" : "false";
    else if (const int* i = std::get_if<int>(&v)) out += std::to_string(*i);
    else if (const double* d = std::get_if<double>(&v)) appendJsonNumber(out, *d);
    else appendJsonString(out, std::get<std::string>(v));
}

void appendJsonTime(std::string& out, double seconds) {
    char buf[48];
    if (!std::isfinite(seconds)) seconds = 0;
    std::snprintf(buf, sizeof buf, "%.3f", seconds);
    out += buf;
}

}  // namespace app
