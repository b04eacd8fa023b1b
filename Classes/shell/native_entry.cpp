#include "shell/native_entry.h"

#include <memory>

#include "engine/log.h"
#include "shell/GameApplication.h"

extern "C" void lovrelle_native_entry() {
    // One application per process: a second start of the library is a no-op.
    static std::unique_ptr<GameApplication> app;
    if (app) {
        eng::log("main: native entry called again; keeping the running application");
        return;
    }
    eng::log("main: native entry, creating GameApplication");
    app = std::make_unique<GameApplication>();
}
