// Extras of the desktop host that the desktop program uses.
#pragma once

#include <functional>
#include <string>

namespace host {

// Where the desktop host sends message boxes besides the log: the window
// program shows them as an in-game notice. Empty: log line only.
using NoticeHandler = std::function<void(const std::string& title, const std::string& text)>;
void setNoticeHandler(NoticeHandler h);

// The two letters of a locale string such as "de_DE.UTF-8" (lower case);
// "en" for "C", "POSIX", empty or malformed values.
std::string languageFromLocale(const std::string& locale);

// The user's Pictures folder as `xdg-user-dir PICTURES` gives it
// (XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else of the
// environment), except that where neither sets it, it is ~/Pictures.
std::string picturesFolder();

}  // namespace host
