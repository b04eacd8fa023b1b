// Shrinks a label's font so that its text fits a width: the label's own fit
// for fixed headings and boards.
#pragma once

#include "engine/label.h"

// n = integer part of (size.width / current content width x current font
// size); the font size becomes n only when n is smaller, so a label that
// already fits is left alone. The height is not used. Set the text and font
// first, then call it once.
void wrapText(eng::Label* label, eng::Size size);
