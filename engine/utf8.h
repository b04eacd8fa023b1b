// UTF-8 in and out, for the text module (and anything else that must walk
// text by characters). Malformed input never fails: each byte that does not
// start a well-formed sequence (overlong forms, surrogates and values past
// U+10FFFF included) reads as U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

std::vector<uint32_t> decodeUtf8(const std::string& s);
void appendUtf8(std::string& out, uint32_t codePoint);

}  // namespace eng
