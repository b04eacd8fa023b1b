// A scene reaching up into the application object: not found.
#include "menus/MainScreen.h"
#include "shell/GameApplication.h"
