// A scene file's includes: its own folders and the layers below compile.
#include "engine/renderer.h"
#include "host/host.h"
#include "skeleton/skeleton.h"
#include "toolkit/layout.h"
#include "toolkit/scene_frame.h"
