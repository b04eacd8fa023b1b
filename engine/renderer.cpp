#include "engine/renderer.h"

#include "engine/log.h"

namespace eng {

namespace {
Renderer* gCurrent = nullptr;
unsigned gGenerations = 0;
}  // namespace

Renderer::Renderer() : generation_(++gGenerations) {}

// The current renderers form a stack through before_; one that goes leaves
// it wherever it stands.
Renderer::~Renderer() {
    if (gCurrent == this) {
        gCurrent = before_;
        return;
    }
    for (Renderer* r = gCurrent; r; r = r->before_)
        if (r->before_ == this) {
            r->before_ = before_;
            return;
        }
}

unsigned Renderer::createTarget(Texture*) {
    log("Renderer: this renderer cannot draw off screen");
    return 0;
}

Renderer* Renderer::current() { return gCurrent; }

void Renderer::makeCurrent() {
    if (gCurrent == this) return;
    for (Renderer* r = gCurrent; r; r = r->before_)  // out of the stack first
        if (r->before_ == this) r->before_ = before_;
    before_ = gCurrent;
    gCurrent = this;
}

}  // namespace eng
