// Small JSON writing helpers shared by the trace and the scene dump. Output
// is byte-for-byte reproducible: numbers use the shortest round-trip form.
#pragma once

#include <string>

#include "engine/trace.h"

namespace app {

void appendJsonString(std::string& out, const std::string& s);
void appendJsonNumber(std::string& out, double v);
void appendJsonNumber(std::string& out, float v);
void appendJsonValue(std::string& out, const eng::TraceValue& v);
// Game time as the trace writes it: seconds with 3 decimals.
void appendJsonTime(std::string& out, double seconds);

}  // namespace app
