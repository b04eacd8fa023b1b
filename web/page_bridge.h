// Where the game meets the page's app script (web/app/app.js): the web
// host's browser, the store that keeps the writable folder across visits,
// and the phone's lifecycle as the page sees it (hidden / shown, held
// sideways or not, the back gesture).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/web_host.h"

namespace web {

// The page's languages (only `lang` when one is given, as --lang does on
// the desktop), share sheet and downloads.
std::unique_ptr<host::Browser> makePageBrowser(const std::string& lang = {});

// Has the page's store keep every whole file written under the folder it
// loaded at start (the writable folder), once each is in place.
void keepWrittenFilesInPageStore();

// What the page's lifecycle calls in the game: the page hidden or held the
// wrong way up (pause and mute), shown the right way again (resume), and
// the browser's back (the back key). Set once at start.
struct PageLifecycle {
    std::function<void()> background, foreground, back;
};
void setPageLifecycle(PageLifecycle lifecycle);

}  // namespace web
