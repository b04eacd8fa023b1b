// What the story tests share: a recorder of the sounds a child hears with
// the game time each one starts at, and small look-ups on skeletons.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "skeleton/skeleton.h"
#include "support/scene_test.h"

namespace story_test {

// Sounds started from its creation on, each with the game time (seconds
// since the recorder was made) of the frame that started it. Drive the game
// through it so that the clock counts every frame.
class SoundClock {
public:
    explicit SoundClock(GameHarness& h) : h_(h), seen_(h.soundsStarted().size()) {}

    void step(double seconds) {
        const int n = seconds <= 0 ? 1 : int(seconds / GameHarness::kFrame + 0.5);
        for (int i = 0; i < n; ++i) frame([&] { h_.frames(1); });
    }
    void tap(eng::Vec2 p) {
        frame([&] { h_.down(p.x, p.y); });
        frame([&] { h_.up(p.x, p.y); });
    }
    void tapOn(const eng::Node* n) { tap(scene_test::screenCentre(n)); }
    double now() const { return t_; }

    // When `file` first started, or -1.
    double at(const std::string& file) const {
        for (const auto& [t, f] : heard_)
            if (f == file) return t;
        return -1;
    }
    int count(const std::string& file) const {
        int c = 0;
        for (const auto& [t, f] : heard_) c += f == file;
        return c;
    }
    const std::vector<std::pair<double, std::string>>& heard() const { return heard_; }

private:
    template <class F>
    void frame(F&& f) {
        f();
        t_ += GameHarness::kFrame;
        const auto all = h_.soundsStarted();
        for (; seen_ < all.size(); ++seen_) heard_.emplace_back(t_, all[seen_]);
    }
    GameHarness& h_;
    size_t seen_;
    double t_ = 0;
    std::vector<std::pair<double, std::string>> heard_;
};

// One frame's worth of slack on a time measured in whole frames.
inline constexpr double kSlack = 1.5 * GameHarness::kFrame;

// How many scenes of the class `name` were made since the last clearRecords.
inline int created(const GameHarness& h, const std::string& name) {
    int n = 0;
    for (const auto& e : h.events("create")) n += GameHarness::field(e, "scene") == name;
    return n;
}

// The animation on a skeleton's track, or "" for none.
inline std::string playing(const skel::SkeletonNode* s, int track) {
    const skel::TrackEntry* e = s ? s->current(track) : nullptr;
    return e ? e->animation : std::string();
}

}  // namespace story_test
