// Where the game plugs into the engine, reaching up into the base: not found.
#include "engine_ext/scene_scaling.h"
#include "base/globals.h"
