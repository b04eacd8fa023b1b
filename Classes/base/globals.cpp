/*
 * Expands the one list twice, into definitions and into assignments, so launch and reset values
 * agree.
 */
#include "base/globals.h"

#define LOVRELLE_DEFINE_GLOBAL(type, name, start) type name = start;
LOVRELLE_GLOBALS(LOVRELLE_DEFINE_GLOBAL)
#undef LOVRELLE_DEFINE_GLOBAL

void resetGlobalsToStartValues() {
#define LOVRELLE_RESET_GLOBAL(type, name, start) name = start;
    LOVRELLE_GLOBALS(LOVRELLE_RESET_GLOBAL)
#undef LOVRELLE_RESET_GLOBAL
}
