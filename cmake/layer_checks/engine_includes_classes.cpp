// The engine reaching up into the game (from the repository root): not found.
#include "engine/node.h"
#include "Classes/base/globals.h"
