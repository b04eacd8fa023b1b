// Plays a checked script against the running game.
#pragma once

#include <functional>
#include <string>

#include "app/script.h"

namespace app {

// What the player needs from the program around it.
struct PlayerIo {
    std::function<void()> frame;                                 // one fixed 1/60 s frame
    std::function<bool(const std::string& path)> screenshot;     // the window as PNG
    std::function<bool()> quitRequested;                         // window closed, signal
};

// Exit codes of a scripted run.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;     // a file could not be written
constexpr int kExitNoNode = 3;     // tapnode found nothing to tap

// Runs every command in order; returns the exit code. Problems are reported
// as one line "FILE:LINE: what" on stderr.
int playScript(const Script& script, const PlayerIo& io);

}  // namespace app
