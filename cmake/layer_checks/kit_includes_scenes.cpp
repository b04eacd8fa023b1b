// The kit reaching up into a scene: not found.
#include "base/globals.h"
#include "toolkit/scene_frame.h"
#include "story/Debate.h"
