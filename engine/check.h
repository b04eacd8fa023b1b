// Checks of what the code itself guarantees: a false one is a programmer's
// error, not bad input (bad input is logged and survived). ENG_CHECK stops
// the program with the condition and its place in the sanitizer build
// (LOVRELLE_CHECKS) and costs nothing elsewhere; the condition must have no
// side effect.
//
//     ENG_CHECK(page_ >= Tops && page_ <= Jackets);
#pragma once

#include <cstdio>
#include <cstdlib>

namespace eng {
[[noreturn]] inline void checkFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}
}  // namespace eng

#if defined(LOVRELLE_CHECKS)
#define ENG_CHECK(condition) ((condition) ? void(0) : ::eng::checkFailed(#condition, __FILE__, __LINE__))
#else
#define ENG_CHECK(condition) void(sizeof(condition))
#endif
