// A scene's source leaving for other scenes and using the kit and the base.
#include "base/globals.h"
#include "dressup/Phase4.h"
#include "menus/LevelScreen.h"
#include "story/GirlMainView.h"
#include "toolkit/scene_frame.h"
