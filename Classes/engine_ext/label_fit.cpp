#include "engine_ext/label_fit.h"

#include <cmath>

void wrapText(eng::Label* label, eng::Size size) {
    if (!label) return;
    const float width = label->contentSize().width;
    // An empty label has nothing to fit (and would divide by zero).
    if (!(width > 0)) return;
    const double ratio = static_cast<double>(size.width) / width * label->fontSize();
    if (!std::isfinite(ratio)) return;
    // Integer part first, then the comparison: 39.6 at size 40 gives 39.
    const double n = std::trunc(ratio);
    if (n < label->fontSize()) label->setFontSize(static_cast<float>(n));
}
