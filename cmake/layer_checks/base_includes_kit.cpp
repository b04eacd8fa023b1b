// The base reaching up into the kit: not found.
#include "base/globals.h"
#include "engine_ext/device_language.h"
#include "toolkit/layout.h"
