// A scene's header naming another scene (only its source may, to leave for
// it): refused, unless the header belongs to that scene.
#include "menus/LevelScreen.h"
