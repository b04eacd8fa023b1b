// The host reaching into the game: not found.
#include "menus/MainScreen.h"
