// Plays a checked script against the running game.
#pragma once

#include <functional>
#include <string>

#include "app/script.h"
#include "engine/math.h"

namespace app {

enum class TouchKind { Down, Move, Up };

// What the player needs from the program around it.
struct PlayerIo {
    std::function<void()> frame;                              // one fixed 1/60 s frame
    std::function<bool(const std::string& path)> screenshot;  // the window as PNG
    std::function<bool()> quitRequested;                      // window closed, signal
    // Where the script's touches go (view coordinates); unset, straight to
    // the director's queue. A program may have them made by its platform's
    // own events instead, as a finger would.
    std::function<void(TouchKind kind, eng::Vec2 view)> touch;
};

// Exit codes of a scripted run.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // a file could not be written
constexpr int kExitNoNode = 3;  // tapnode found nothing to tap

// Runs every command in order; returns the exit code. Problems are reported
// as one line "FILE:LINE: what" on stderr.
int playScript(const Script& script, const PlayerIo& io);

// The same run a frame at a time, for a program whose frames come from
// outside (a browser's animation frames): each next() plays commands up
// to and including the next frame.
class ScriptRun {
public:
    ScriptRun(const Script& script, const PlayerIo& io);
    // False once the run is over (then status() is its exit code).
    bool next();
    int status() const { return status_; }

private:
    bool frame(bool commandDone);
    void touch(TouchKind kind, eng::Vec2 view) const;
    bool end(int status);
    void report(const Command& c, const std::string& what) const;

    const Script& script_;
    const PlayerIo& io_;
    size_t next_ = 0;  // the command being played
    long phase_ = 0;   // frames of it played
    eng::Vec2 tapAt_;  // a tapnode's point, between its press and release
    int status_ = kExitOk;
};

}  // namespace app
