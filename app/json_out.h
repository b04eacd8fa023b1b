// JSON for the trace and the scene dump, written by nlohmann-json. Output is
// byte-for-byte reproducible: numbers in the shortest round-trip form (whole
// numbers without a fraction), text kept as it is when it is UTF-8 and any
// stray byte shown as U+FFFD, so every line stays valid JSON.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/trace.h"

namespace app {

using Json = nlohmann::ordered_json;  // keys in the order they are set

Json jsonNumber(double v);
Json jsonValue(const eng::TraceValue& v);
// Compact text of a value.
std::string jsonText(const Json& j);
// An object's text with "t" (game time, seconds with 3 decimals) as its
// first member, which nlohmann-json would write with as few digits as it can.
std::string jsonWithTime(double seconds, const Json& object);

}  // namespace app
