// Pictures of a scene saved for the host (the photo for the gallery, the
// snapshot for the share sheet): the scene layer drawn into a target of the
// window's pixel size, as the screen shows it (the design surface stretched
// to the window), so that a gallery shows it with the proportions a person
// saw; some nodes (the buttons) put away while it is drawn and the banner
// room's vertical squeeze undone, saved as PNG without alpha.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/node.h"

// Draws `layer` into a target of the window's pixel size (at the window centre)
// with the running scene's vertical scale at 1.0 and the `without` nodes
// hidden; puts their visibility and the scale back and saves the picture as
// `file` under the writable folder (RGB). Everything
// happens within the call, so the hidden nodes never vanish on screen.
// False when no picture could be drawn or written (nothing is saved then).
bool saveSnapshot(eng::Node* layer, const std::string& file, std::initializer_list<eng::Node*> without = {});
