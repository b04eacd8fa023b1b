// A scene file's includes: its own folders and the layers below compile.
#include "engine/renderer.h"
#include "host/host.h"
#include "shell/scene_frame.h"
#include "skeleton/skeleton.h"
#include "toolkit/layout.h"
