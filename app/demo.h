// The built-in demo: a scripted tour of both levels as a child would play
// them, with a screenshot of every scene and step when run headless.
#pragma once

#include <string>

#include "engine/math.h"

namespace app {

// The tour, in the scripted-run language (see script.h): the menus, the
// whole dress-up and the whole story up to the photo with the winner. Its
// `shot` lines name pictures relative to the demo's folder, numbered in the
// order they are taken. Its taps and strokes land where the game draws
// what they aim at in a window of `window` pixels (the scenes' layer is
// narrower on a wider window).
std::string demoTour(eng::Size window);

// Makes a new folder for the demo's pictures in `parent`, named after the
// local time ("lovrelle-demo-20261223-231500", with "-2", "-3", ... if that
// exists). Returns its path, or "" with `error` set.
std::string makeDemoFolder(const std::string& parent, std::string& error);

// Copies the pictures the game saved in `writable` (the shared snapshot and
// the photo) into the demo's folder. Returns how many were copied.
int copySavedPictures(const std::string& writable, const std::string& folder);

}  // namespace app
