// The page bridge (web/page_bridge.h): calls into the page's app script
// (`Module.lovrelleApp`, web/app/app.js) and the three entry points it calls
// back. The script decides what a browser can do (share files or not,
// storage or none); this side only hands over bytes and names.

#include "web/page_bridge.h"

#include <emscripten.h>

#include <cstdlib>
#include <sstream>

#include "engine/files.h"

namespace web {
namespace {

// The browser's languages, one a line (malloc'd, freed by the caller).
EM_JS(char*, page_languages, (), {
    const list = (navigator.languages && navigator.languages.length) ? navigator.languages
                                                                     : [navigator.language || ""];
    return allocateUTF8(list.join("\n"));
});

EM_JS(void, page_hand_picture, (int share, const unsigned char* bytes, int size, const char* name), {
    const copy = HEAPU8.slice(bytes, bytes + size);
    const app = Module.lovrelleApp;
    const fileName = UTF8ToString(name);
    if (share) app.share(copy, fileName);
    else app.download(copy, fileName);
});

EM_JS(void, page_file_written, (const char* path), { Module.lovrelleApp.fileWritten(UTF8ToString(path)); });

class PageBrowser final : public host::Browser {
public:
    explicit PageBrowser(std::string lang) : lang_(std::move(lang)) {}
    std::vector<std::string> languages() override {
        if (!lang_.empty()) return {lang_};
        char* text = page_languages();
        std::vector<std::string> out;
        std::istringstream lines(text ? text : "");
        std::free(text);
        for (std::string l; std::getline(lines, l);) out.push_back(l);
        return out;
    }
    void share(const std::vector<unsigned char>& png, const std::string& name) override {
        page_hand_picture(1, png.data(), int(png.size()), name.c_str());
    }
    void download(const std::vector<unsigned char>& png, const std::string& name) override {
        page_hand_picture(0, png.data(), int(png.size()), name.c_str());
    }

private:
    std::string lang_;
};

PageLifecycle& lifecycle() {
    static PageLifecycle l;
    return l;
}

void run(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

std::unique_ptr<host::Browser> makePageBrowser(const std::string& lang) {
    return std::make_unique<PageBrowser>(lang);
}

void keepWrittenFilesInPageStore() {
    eng::Files::setWholeWriteHook([](const std::string& path) { page_file_written(path.c_str()); });
}

void setPageLifecycle(PageLifecycle l) { lifecycle() = std::move(l); }

}  // namespace web

// Called by the page's app script.
extern "C" {
EMSCRIPTEN_KEEPALIVE void lovrelle_page_background() { web::run(web::lifecycle().background); }
EMSCRIPTEN_KEEPALIVE void lovrelle_page_foreground() { web::run(web::lifecycle().foreground); }
EMSCRIPTEN_KEEPALIVE void lovrelle_page_back() { web::run(web::lifecycle().back); }
}
