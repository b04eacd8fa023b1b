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

void deliverHost(const Command& c) {
    if (const host_callback::Entry* cb = host_callback::find(c.text)) cb->call(c.arg);
}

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
    if (std::fclose(f) != 0 || !ok) {
        why = "write failed";
        return false;
    }
    return true;
}

}  // namespace

int playScript(const Script& script, const PlayerIo& io) {
    eng::Director& d = eng::Director::get();
    auto report = [&](const Command& c, const std::string& what) {
        std::fprintf(stderr, "%s:%d: %s\n", script.file.c_str(), c.line, what.c_str());
    };
    auto quit = [&]() { return io.quitRequested && io.quitRequested(); };

    for (const Command& c : script.commands) {
        if (quit()) return kExitOk;
        switch (c.op) {
            case Op::Wait:
                for (long i = framesFor(c.seconds); i > 0 && !quit(); --i) io.frame();
                break;
            case Op::Tap:
                d.queueTouchDown(toView(c.x, c.y));
                io.frame();
                d.queueTouchUp(toView(c.x, c.y));
                io.frame();
                break;
            case Op::Down:
                d.queueTouchDown(toView(c.x, c.y));
                io.frame();
                break;
            case Op::Move:
                d.queueTouchMove(toView(c.x, c.y));
                io.frame();
                break;
            case Op::Up:
                d.queueTouchUp(toView(c.x, c.y));
                io.frame();
                break;
            case Op::TapNode: {
                // "FILE.json BOX": one of the skeleton's bounding boxes.
                std::string image = c.text, box;
                if (size_t p = c.text.find(".json "); p != std::string::npos) {
                    image = c.text.substr(0, p + 5);
                    box = c.text.substr(p + 6);
                }
                const auto found = topmostShown(collectNodes(d.runningScene()), image);
                if (!found) {
                    report(c, "tapnode: no shown node has the image or skeleton '" + image + "' (scene " +
                                  runningName() + ")");
                    return kExitNoNode;
                }
                const std::optional<eng::Vec2> inBox = box.empty() ? std::nullopt : boxTapPoint(*found, box);
                if (!box.empty() && !inBox) {
                    report(c, "tapnode: the skeleton '" + image + "' shows no bounding box '" + box + "'");
                    return kExitNoNode;
                }
                const eng::Vec2 centre = inBox ? *inBox : tapPoint(*found, d.winSize());
                d.queueTouchDown(d.designToView(centre));
                io.frame();
                d.queueTouchUp(d.designToView(centre));
                io.frame();
                break;
            }
            case Op::Back:
            case Op::Key: {
                const eng::KeyCode k = c.op == Op::Back ? eng::KeyCode::Back : eng::KeyCode(c.key);
                d.queueKeyDown(k);
                io.frame();
                d.queueKeyUp(k);
                io.frame();
                break;
            }
            case Op::Background:
                if (auto* a = eng::Application::instance()) a->didEnterBackground();
                break;
            case Op::Foreground:
                if (auto* a = eng::Application::instance()) a->willEnterForeground();
                break;
            case Op::Host:
                deliverHost(c);
                break;
            case Op::Shot:
                if (!io.screenshot || !io.screenshot(c.text)) {
                    report(c, "shot: cannot write '" + c.text + "'");
                    return kExitFailed;
                }
                break;
            case Op::Dump: {
                std::string why;
                const std::string json = dumpJson(d.time(), runningName(), collectNodes(d.runningScene()));
                if (!writeText(c.text, json, why)) {
                    report(c, "dump: cannot write '" + c.text + "': " + why);
                    return kExitFailed;
                }
                break;
            }
        }
    }
    return kExitOk;
}

}  // namespace app
