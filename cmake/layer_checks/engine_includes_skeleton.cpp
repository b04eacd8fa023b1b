// The engine reaching up into the skeleton runtime: not found.
#include "skeleton/skeleton.h"
