#include "engine/renderer.h"

#include "engine/context.h"
#include "engine/log.h"

namespace eng {

ContextPart<RendererStack> makeRendererStack() { return makeContextPart<RendererStack>(); }

namespace {
// Renderers' numbers, never the same twice in the process (a render
// texture knows by it whether a renderer is the one it was made with).
unsigned gGenerations = 0;
Renderer*& currentOne() { return Context::current().renderers->current; }
}  // namespace

Renderer::Renderer() : generation_(++gGenerations) {}

// The current renderers form a stack through before_; one that goes leaves
// it wherever it stands.
Renderer::~Renderer() {
    Renderer*& top = currentOne();
    if (top == this) {
        top = before_;
        return;
    }
    for (Renderer* r = top; r; r = r->before_)
        if (r->before_ == this) {
            r->before_ = before_;
            return;
        }
}

unsigned Renderer::createTarget(Texture*) {
    log("Renderer: this renderer cannot draw off screen");
    return 0;
}

Renderer* Renderer::current() { return currentOne(); }

void Renderer::makeCurrent() {
    Renderer*& top = currentOne();
    if (top == this) return;
    for (Renderer* r = top; r; r = r->before_)  // out of the stack first
        if (r->before_ == this) r->before_ = before_;
    before_ = top;
    top = this;
}

}  // namespace eng
