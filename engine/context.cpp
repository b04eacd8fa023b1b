// The current context: made on first use, renewed by tests.
#include "engine/context.h"

#include <new>

namespace eng {

namespace {
Context* gCurrent = nullptr;  // the process's one engine state
}  // namespace

Context::Context()
    : log(makeLogState()),
      trace(makeTraceState()),
      random(makeRandomSource()),
      workers(makeWorkerSwitch()),
      media(makeMediaLibraries()),
      files(makeFiles()),
      settings(makeSettings()),
      renderers(makeRendererStack()),
      decoding(makeDecodePool()),
      textures(makeTextureCache()),
      fonts(makeFontSystem()),
      audio(makeAudio()),
      director(makeDirector()) {}

void Context::make(Context*& slot) {
    // The slot holds the context while its parts are made: a part may reach
    // those made before it.
    slot = static_cast<Context*>(::operator new(sizeof(Context)));
    new (slot) Context();
}

Context& Context::current() {
    if (!gCurrent) make(gCurrent);
    return *gCurrent;
}

void Context::renew() {
    if (gCurrent) {
        // Current until its last part is gone: a part that goes may still
        // reach those made before it.
        gCurrent->~Context();
        ::operator delete(gCurrent);
    }
    make(gCurrent);
}

}  // namespace eng
