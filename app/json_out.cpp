#include "app/json_out.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace app {

void appendJsonString(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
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
