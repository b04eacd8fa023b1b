// Scripts of scripted runs: one command per line, checked as a whole before
// anything runs.
//
//     # comment
//     wait 2.5            advance game time
//     tap 512 300         touch down, one frame, touch up, one frame (design units)
//     down X Y / move X Y / up X Y
//     tapnode Setting_Next.png
//     back                the back key pressed and released
//     key 6               any engine key code
//     background / foreground
//     host ScaleMyView 90
//     shot out.png / dump scene.json
#pragma once

#include <string>
#include <vector>

namespace app {

enum class Op { Wait, Tap, Down, Move, Up, TapNode, Back, Key, Background, Foreground, Host, Shot, Dump };

struct Command {
    Op op = Op::Wait;
    int line = 0;
    double seconds = 0;  // wait
    float x = 0, y = 0;  // tap, down, move, up (design units, origin bottom-left)
    int key = 0;         // key
    std::string text;    // tapnode image, host callback name, shot / dump file
    std::string arg;     // host argument
    bool hasArg = false;
};

struct Script {
    std::string file;
    std::vector<Command> commands;
};

// Parses script text. On failure returns false with `error` set to
// "FILE:LINE: what is wrong".
bool parseScript(const std::string& file, const std::string& text, Script& out, std::string& error);
// Reads and parses a script file.
bool loadScript(const std::string& file, Script& out, std::string& error);

// Number of whole 1/60 s frames that cover `seconds`.
long framesFor(double seconds);

}  // namespace app
