#include "app/json_out.h"

#include <cmath>
#include <cstdio>

namespace app {

Json jsonNumber(double v) {
    // nlohmann-json writes 512.0 as "512.0"; as a dump's box or a volume it
    // reads "512", and -0 reads "0".
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9007199254740992.0) return int64_t(v);
    return v;  // NaN and infinities are written as null
}

Json jsonValue(const eng::TraceValue& v) {
    if (const bool* b = std::get_if<bool>(&v)) return *b;
    if (const int* i = std::get_if<int>(&v)) return *i;
    if (const double* d = std::get_if<double>(&v)) return jsonNumber(*d);
    return std::get<std::string>(v);
}

std::string jsonText(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string jsonWithTime(double seconds, const Json& object) {
    char t[48];
    std::snprintf(t, sizeof t, "%.3f", std::isfinite(seconds) ? seconds : 0.0);
    std::string rest = jsonText(object);  // "{...}"
    std::string out = std::string("{\"t\":") + t;
    if (rest.size() > 2) out += ',';
    out.append(rest, 1, std::string::npos);
    return out;
}

}  // namespace app
