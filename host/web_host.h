// The browser host: plays the part of the phone activity in a web page.
// The device language comes from the browser's language list, a shared
// picture goes to the browser's share sheet (or is downloaded where the
// browser shares no files), a picture saved to the gallery is downloaded
// under a new number each time, and promotion, ads and analytics calls are
// logged and go nowhere: the page sends nothing to anyone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"

namespace host {

// What the web host asks of the page; host/web/ answers it with the page's
// script, tests with a recording stand-in.
class Browser {
public:
    virtual ~Browser() = default;
    // navigator.languages, the most wanted first (may be empty).
    virtual std::vector<std::string> languages() = 0;
    // The share sheet with the picture as a file where the browser can
    // share files, else a download of it (the page says which in the log).
    virtual void share(const std::vector<unsigned char>& png, const std::string& name) = 0;
    // The picture offered as a download under `name`.
    virtual void download(const std::vector<unsigned char>& png, const std::string& name) = 0;
};

// The two-letter code of the first language the browser lists ("de-AT" ->
// "de"), "en" when it lists none or the first is not one.
std::string languageFromBrowser(const std::vector<std::string>& languages);

// The file under the writable folder that keeps the last gallery number.
inline constexpr const char* kWebGalleryNumberFile = "Gallery_Number.txt";

// Pictures are read from `writableDir` (a folder, ending in '/' or not).
std::unique_ptr<Host> makeWebHost(std::unique_ptr<Browser> browser, const std::string& writableDir);

}  // namespace host
