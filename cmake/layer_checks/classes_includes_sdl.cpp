// Game code asking SDL for a key code: stopped.
#include "engine/platform.h"
#include <SDL2/SDL_keycode.h>
