// The process's host: whatever the program installed, else a quiet stand-in
// that only logs, so the game never calls into nothing.

#include "host/host.h"

#include "engine/log.h"
#include "engine/trace.h"

namespace host {
namespace {

class NoHost final : public Host {
public:
    void call(const std::string& method, const std::string& arg) override {
        eng::traceEmit("host", {{"call", method}, {"arg", arg}});
        eng::log("host: no host installed, skipped %s(%s)", method.c_str(), arg.c_str());
    }
    std::string deviceLanguage() override { return "en"; }
    void messageBox(const std::string& title, const std::string& text) override {
        eng::log("host: message box \"%s\": %s", title.c_str(), text.c_str());
    }
};

std::unique_ptr<Host>& slot() {
    static std::unique_ptr<Host> h;
    return h;
}

}  // namespace

Host& current() {
    auto& h = slot();
    if (!h) h = std::make_unique<NoHost>();
    return *h;
}

void install(std::unique_ptr<Host> h) { slot() = std::move(h); }

}  // namespace host
