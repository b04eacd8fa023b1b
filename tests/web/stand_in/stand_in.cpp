// A stand-in for the game in the page, for testing the page's app side
// (web/app/, web/page_bridge, host/web_host) without the game's own build:
// the real web host, the real whole-file writes and their hook, the real
// emscripten file system; the test drives it through the entries below.

#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/files.h"
#include "host/host.h"
#include "host/web_host.h"
#include "web/page_bridge.h"

namespace {

struct State {
    std::string language;
    int background = 0, foreground = 0, back = 0;
} state;

}  // namespace

extern "C" {

// Writes a whole file under the writable folder as the game does.
EMSCRIPTEN_KEEPALIVE int stand_in_write(const char* name, const unsigned char* bytes, int size) {
    std::string why;
    return eng::Files::writePath(eng::Files::get().writablePath() + name,
                                 std::vector<unsigned char>(bytes, bytes + size), why)
               ? 1
               : 0;
}

EMSCRIPTEN_KEEPALIVE void stand_in_call(const char* method, const char* arg) {
    host::current().call(method, arg);
}

EMSCRIPTEN_KEEPALIVE const char* stand_in_state() {
    static std::string json;
    char counts[96];
    std::snprintf(counts, sizeof counts, "\"background\":%d,\"foreground\":%d,\"back\":%d", state.background,
                  state.foreground, state.back);
    json = "{\"language\":\"" + state.language + "\"," + counts + "}";
    return json.c_str();
}

}  // extern "C"

int main() {
    eng::Files::get().setWritablePath("/data/lovrelle/");
    host::install(host::makeWebHost(web::makePageBrowser(), eng::Files::get().writablePath()));
    web::keepWrittenFilesInPageStore();
    web::setPageLifecycle({[] { ++state.background; }, [] { ++state.foreground; }, [] { ++state.back; }});
    state.language = host::current().deviceLanguage();
    return 0;
}
