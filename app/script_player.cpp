/*
 * Plays a parsed script as a state machine that can stop after each frame. next_ names the current
 * command and phase_ counts its frames; next() runs commands until one needs a frame, plays that
 * frame and returns true, so the following call resumes in the same place. Commands without frames
 * run on within the same call. playScript simply repeats next() until it returns false, then takes
 * the status.
 */
#include "app/script_player.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/scene_dump.h"
#include "base/host_bridge.h"
#include "engine/application.h"
#include "engine/director.h"
#include "engine/input.h"
#include "toolkit/scene_frame.h"

namespace app {

namespace {

eng::Vec2 toView(float x, float y) { return eng::Director::get().designToView(eng::Vec2(x, y)); }

// The parser has already checked the name; should the lookup miss here, the command does nothing.
void deliverHost(const Command& c) {
    if (const host_callback::Entry* cb = host_callback::find(c.text)) cb->call(c.arg);
}

// Falls back to the node kind when the scene has no name, and to an empty string when no scene is
// running.
std::string runningName() {
    eng::Scene* s = eng::Director::get().runningScene();
    if (!s) return "";
    std::string name = sceneNameOf(s);
    return name.empty() ? s->kind() : name;
}

bool writeText(const std::string& path, const std::string& text, std::string& why) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        why = std::strerror(errno);
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first in the condition so that the file is closed even after a short write.
    // Its result matters as well, since buffered data may fail to reach the disk only at this
    // point.
    if (std::fclose(f) != 0 || !ok) {
        why = "write failed";
        return false;
    }
    return true;
}

}  // namespace

// Both arguments are kept as references, so the script and the io must outlive the run; a
// temporary would leave them dangling.
ScriptRun::ScriptRun(const Script& script, const PlayerIo& io) : script_(script), io_(io) {}

void ScriptRun::report(const Command& c, const std::string& what) const {
    std::fprintf(stderr, "%s:%d: %s\n", script_.file.c_str(), c.line, what.c_str());
}

// Moves next_ past the last command, so any further next() returns false and the status stays. The
// false returned here lets next() end with a single return statement.
bool ScriptRun::end(int status) {
    status_ = status;
    next_ = script_.commands.size();
    return false;
}

// Moves the position on before the frame runs, so phase_ already counts that frame. Calls
// io_.frame without testing it, so it must be set.
bool ScriptRun::frame(bool commandDone) {
    if (commandDone) {
        ++next_;
        phase_ = 0;
    } else {
        ++phase_;
    }
    io_.frame();
    return true;
}

void ScriptRun::touch(TouchKind kind, eng::Vec2 view) const {
    // A touch function in io_ replaces the director's queue entirely; a touch doesn't go to both.
    if (io_.touch) return io_.touch(kind, view);
    eng::Director& d = eng::Director::get();
    switch (kind) {
        case TouchKind::Down: d.queueTouchDown(view); break;
        case TouchKind::Move: d.queueTouchMove(view); break;
        case TouchKind::Up: d.queueTouchUp(view); break;
    }
}

bool ScriptRun::next() {
    eng::Director& d = eng::Director::get();
    // quitRequested may be unset, and calling an empty std::function would throw.
    auto quit = [&]() { return io_.quitRequested && io_.quitRequested(); };
    while (next_ < script_.commands.size()) {
        const Command& c = script_.commands[next_];
        // Between commands and between a wait's frames (a press is never
        // left without its release).
        if ((phase_ == 0 || c.op == Op::Wait) && quit()) return end(kExitOk);
        switch (c.op) {
            case Op::Wait:
                // A wait of 0.05 s is 3 frames: phase_ runs 0, 1, 2, and at 2 the test 2 + 1 == 3
                // marks the command done. A wait of 0 frames falls through without playing any.
                if (phase_ < framesFor(c.seconds)) return frame(phase_ + 1 == framesFor(c.seconds));
                break;
            case Op::Tap:
                // Press and release take one call of next() each, so a frame sees the touch down
                // before it goes up.
                if (phase_ == 0) {
                    touch(TouchKind::Down, toView(c.x, c.y));
                    return frame(false);
                }
                touch(TouchKind::Up, toView(c.x, c.y));
                return frame(true);
            case Op::Down: touch(TouchKind::Down, toView(c.x, c.y)); return frame(true);
            case Op::Move: touch(TouchKind::Move, toView(c.x, c.y)); return frame(true);
            case Op::Up: touch(TouchKind::Up, toView(c.x, c.y)); return frame(true);
            case Op::TapNode: {
                // Releases at the stored point without searching again, because the node may have
                // moved or vanished during the frame after the press.
                if (phase_ == 1) {
                    touch(TouchKind::Up, d.designToView(tapAt_));
                    return frame(true);
                }
                // "FILE.json BOX": one of the skeleton's bounding boxes.
                std::string image = c.text, box;
                if (size_t p = c.text.find(".json "); p != std::string::npos) {
                    // In "hero.json left hand" the match is at 4, so the image is the first 9
                    // characters, "hero.json", and the box starts at 10: "left hand".
                    image = c.text.substr(0, p + 5);
                    box = c.text.substr(p + 6);
                }
                const auto found = topmostShown(collectNodes(d.runningScene()), image);
                if (!found) {
                    report(c, "tapnode: no shown node has the image or skeleton '" + image + "' (scene " +
                                  runningName() + ")");
                    return end(kExitNoNode);
                }
                const std::optional<eng::Vec2> inBox = box.empty() ? std::nullopt : boxTapPoint(*found, box);
                // A named box that isn't shown ends the run; there is no falling back to the
                // middle of the skeleton.
                if (!box.empty() && !inBox) {
                    report(c, "tapnode: the skeleton '" + image + "' shows no bounding box '" + box + "'");
                    return end(kExitNoNode);
                }
                // Kept in design units and converted at the press and again at the release.
                tapAt_ = inBox ? *inBox : tapPoint(*found, d.winSize());
                touch(TouchKind::Down, d.designToView(tapAt_));
                return frame(false);
            }
            case Op::Back:
            case Op::Key: {
                const eng::KeyCode k = c.op == Op::Back ? eng::KeyCode::Back : eng::KeyCode(c.key);
                if (phase_ == 0) {
                    d.queueKeyDown(k);
                    return frame(false);
                }
                d.queueKeyUp(k);
                return frame(true);
            }
            case Op::Background:
                // Plays no frame, so a foreground on the next line follows with no frame between
                // the two.
                if (auto* a = eng::Application::instance()) a->didEnterBackground();
                break;
            case Op::Foreground:
                if (auto* a = eng::Application::instance()) a->willEnterForeground();
                break;
            case Op::Host: deliverHost(c); break;
            case Op::Shot:
                // A missing screenshot function counts as a failed write.
                if (!io_.screenshot || !io_.screenshot(c.text)) {
                    report(c, "shot: cannot write '" + c.text + "'");
                    return end(kExitFailed);
                }
                break;
            case Op::Dump: {
                std::string why;
                const std::string json = dumpJson(d.time(), runningName(), collectNodes(d.runningScene()));
                if (!writeText(c.text, json, why)) {
                    report(c, "dump: cannot write '" + c.text + "': " + why);
                    return end(kExitFailed);
                }
                break;
            }
        }
        // A command without frames of its own (or a wait of none) is done.
        ++next_;
        phase_ = 0;
    }
    return false;
}

int playScript(const Script& script, const PlayerIo& io) {
    ScriptRun run(script, io);
    while (run.next()) {
    }
    return run.status();
}

}  // namespace app
