// SkeletonData loading, the per-node animation state (tracks with queued
// entries) and the skeleton node: update, drawing and bounds.

#include "skeleton/skeleton.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <map>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "skeleton/clipping.h"
#include "skeleton/model.h"
#include "skeleton/pose.h"

namespace skel {

// ---------------------------------------------------------------------------
// Data

int SkeletonData::Impl::findBone(const std::string& n) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n) return int(i);
    return -1;
}

// First match wins if names repeat. The -1 for an unknown name is what callers test with i < 0
// before indexing the pose's slots, which are addressed by this same index.
int SkeletonData::Impl::findSlot(const std::string& n) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == n) return int(i);
    return -1;
}

// Returns a pointer into the animations vector. Entries store it and the mix table uses it as a
// key, so the vector must not be changed while a node plays from this data.
const Animation* SkeletonData::Impl::findAnimation(const std::string& n) const {
    for (const Animation& a : animations)
        if (a.name == n) return &a;
    return nullptr;
}

int SkeletonData::Impl::findSkin(const std::string& n) const {
    for (size_t i = 0; i < skins.size(); ++i)
        if (skins[i].name == n) return int(i);
    return -1;
}

// An empty name means no attachment. Skin and slot are both range-checked, so a skin whose
// per-slot list is shorter than the slot count gives null instead of reading past its end.
const Attachment* SkeletonData::Impl::attachmentIn(int skin, int slot, const std::string& n) const {
    if (n.empty() || skin < 0 || size_t(skin) >= skins.size()) return nullptr;
    const auto& perSlot = skins[size_t(skin)].attachments;
    if (slot < 0 || size_t(slot) >= perSlot.size()) return nullptr;
    auto it = perSlot[size_t(slot)].find(n);
    return it == perSlot[size_t(slot)].end() ? nullptr : &it->second;
}

// The chosen skin is tried first, then skin 0. With skin 2 lacking the name the result comes from
// skin 0, and for skin 0 or a negative index the first lookup is skipped.
const Attachment* SkeletonData::Impl::attachment(int slot, const std::string& n, int skin) const {
    const Attachment* a = skin > 0 ? attachmentIn(skin, slot, n) : nullptr;
    return a ? a : attachmentIn(0, slot, n);
}

// Constructor and destructor are defined here, where Impl is a complete type, because unique_ptr
// needs that to create and delete it.
SkeletonData::SkeletonData() : impl_(std::make_unique<Impl>()) {}
SkeletonData::~SkeletonData() = default;

// The atlas is parsed first, so the skeleton readers get a d that already holds it. Failure of
// either file is logged and gives null, and the half-built data is freed with the local pointer.
std::unique_ptr<SkeletonData> SkeletonData::load(const std::string& jsonFile, const std::string& atlasFile,
                                                 float scale, const SkeletonFile* ahead) {
    std::unique_ptr<SkeletonData> data(new SkeletonData());
    Impl& d = *data->impl_;
    d.name = jsonFile;

    // Each file is taken from the first folder whose copy reads cleanly.
    std::string error = "cannot read the file";
    // The error text is reset for each path tried, then may be overwritten by the parser, so the
    // message logged at the end belongs to the last copy tried and not to an earlier folder.
    auto readWith = [&](const std::string& file, auto parse) {
        return eng::Files::get().decodeFirst(file, [&](const std::string& path) {
            auto bytes = eng::Files::readPath(path);
            error = "cannot read the file";
            return bytes && parse(std::string(bytes->begin(), bytes->end()));
        });
    };
    // The folder keeps its trailing slash: "a/b/hero.atlas" gives "a/b/", and a name without a
    // slash gives an empty folder.
    size_t slash = atlasFile.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string() : atlasFile.substr(0, slash + 1);
    if (!readWith(atlasFile,
                  [&](const std::string& text) { return d.atlas.parse(text, dir, true, error); })) {
        eng::log("Error reading atlas file.");
        eng::log("skeleton: atlas '%s': %s", atlasFile.c_str(), error.c_str());
        return nullptr;
    }
    // A copy that failed half-way leaves nothing behind but the atlas.
    auto startOver = [&] {
        // The atlas has to be moved out before d is overwritten, or it would be lost with the
        // other fields and the skeleton would have no pages.
        Atlas atlas = std::move(d.atlas);
        d = Impl{};
        d.atlas = std::move(atlas);
        d.name = jsonFile;
    };
    // Binary exports by their extension.
    const bool binary = jsonFile.size() > 5 && jsonFile.compare(jsonFile.size() - 5, 5, ".skel") == 0;
    const bool read = eng::Files::get().decodeFirst(jsonFile, [&](const std::string& path) {
        startOver();
        // The skeleton file read ahead of time is used just when it is JSON, read well and came
        // from the very path being tried. Otherwise a copy from another folder could stand in for
        // the one whose turn it is.
        if (!binary && ahead && ahead->ok() && ahead->path() == path)
            return readSkeletonJson(*ahead, scale, d, error);
        auto bytes = eng::Files::readPath(path);
        error = "cannot read the file";
        if (!bytes) return false;
        const std::string text(bytes->begin(), bytes->end());
        return binary ? readSkeletonBinary(text, scale, d, error) : readSkeletonJson(text, scale, d, error);
    });
    if (!read) {
        eng::log("Error reading skeleton data file.");
        eng::log("skeleton: '%s': %s", jsonFile.c_str(), error.c_str());
        return nullptr;
    }
    return data;
}

const std::string& SkeletonData::jsonFile() const { return impl_->name; }

const std::vector<AnimationInfo>& SkeletonData::animations() const { return impl_->infos; }

const AnimationInfo* SkeletonData::findAnimation(const std::string& name) const {
    for (const AnimationInfo& a : impl_->infos)
        if (a.name == name) return &a;
    return nullptr;
}

bool SkeletonData::hasSlot(const std::string& name) const { return impl_->findSlot(name) >= 0; }

std::vector<std::string> SkeletonData::skinNames() const {
    std::vector<std::string> out;
    // Starts at 1 because index 0 is the default skin, which callers select with an empty name.
    for (size_t i = 1; i < impl_->skins.size(); ++i) out.push_back(impl_->skins[i].name);
    return out;
}

// ---------------------------------------------------------------------------
// Animation state

namespace {

// What the node keeps per playing animation beyond the public TrackEntry that callers receive.
// Entries own each other through from, newest first, so dropping one frees the whole chain of
// fades beneath it.
struct Entry : TrackEntry {
    const Animation* anim = nullptr;
    // Starts below zero so that a key at time 0 counts as crossed on the first frame.
    float eventsUntil = -1;       // track time up to which event keys have fired
    std::unique_ptr<Entry> from;  // the entry being faded out, while mixing
    std::vector<float> turns;     // per bone, the fade's turn so far (see Pose::blendFrom)
};

// Entries a crossfade chain keeps (quick switches fade from a fade); an
// older one is dropped.
constexpr int kMaxMixChain = 4;

// Passes of a looping entry one frame may fire events for; the rest of a
// huge step is skipped.
constexpr int kMaxEventPasses = 64;

// The current entry may itself still be waiting on its delay. Entries are held by pointer, so a
// TrackEntry handed to a caller stays at the same address when it moves from the queue to current,
// and dies when the track drops it.
struct Track {
    std::unique_ptr<Entry> current;
    std::deque<std::unique_ptr<Entry>> queue;  // waiting, in order
};

// Track numbers are small in practice; the cap keeps a bad number from
// allocating without bound.
constexpr int kMaxTracks = 64;

std::unique_ptr<Entry> makeEntry(const Animation* a, bool loop) {
    // One counter serves all nodes and is atomic, so serials stay distinct across threads. The
    // first one given out is 1.
    static std::atomic<uint64_t> lastSerial{0};
    auto e = std::make_unique<Entry>();
    e->serial = ++lastSerial;
    e->anim = a;
    e->animation = a->name;
    e->duration = a->duration;
    e->loop = loop;
    return e;
}

// Premultiplied colours already carry their alpha: the source factor is one.
eng::BlendFunc blendFunc(BlendMode m, bool premultiplied) {
    switch (m) {
        case BlendMode::Normal:
            return premultiplied ? eng::BlendFunc::premultiplied() : eng::BlendFunc::alpha();
        case BlendMode::Additive: return {premultiplied ? eng::kOne : eng::kSrcAlpha, eng::kOne};
        case BlendMode::Multiply: return {eng::kDstColor, eng::kOneMinusSrcAlpha};
        case BlendMode::Screen: return {eng::kOne, eng::kOneMinusSrcColor};
    }
    // Reached only if the value is none of the listed modes.
    return eng::BlendFunc::alpha();
}

// Clamps before scaling, so products above 1 cannot wrap around in the byte. 0.5 becomes 127.5 and
// rounds to 128.
uint8_t toByte(float f) { return uint8_t(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

struct SkeletonNode::State {
    explicit State(const SkeletonData::Impl& d) : pose(d) {}
    Pose pose;
    std::vector<Track> tracks;
    float timeScale = 1;
    SkeletonNode::EventListener listener;
    struct Fired {
        int track;
        TrackEntry entry;
        Event event;
    };
    std::vector<Fired> fired;  // this frame's, delivered after the pose
    bool dirty = true;         // pose not yet applied since the state changed
    float defaultMix = 0;
    std::map<std::pair<const Animation*, const Animation*>, float> mixes;
    std::deque<Pose::Values> mixScratch;  // two per level of a crossfade chain (grows keeping references)
    // Reused buffers for drawing.
    std::vector<float> verts;
    std::vector<eng::Vertex> batch;
    std::vector<eng::TintVertex> tintBatch;
    Clipper clipper;
    int clipEnd = -1;  // the slot the running clip ends after
    std::vector<uint16_t> indices;

    // Creating track 5 on an empty list makes tracks 0 to 5, the lower ones empty. Growth can move
    // the Track objects, so a returned pointer must not be kept past the next creating call; the
    // entries themselves stay put.
    Track* track(int i, bool create) {
        if (i < 0 || i >= kMaxTracks) return nullptr;
        if (size_t(i) >= tracks.size()) {
            if (!create) return nullptr;
            tracks.resize(size_t(i) + 1);
        }
        return &tracks[size_t(i)];
    }

    // Queues the event keys of `e` in (from, to] of one pass (from < 0
    // includes a key at 0).
    void firePass(int track, const Entry& e, float from, float to) {
        // The lower bound is exclusive and the upper inclusive, so a key lying exactly on a
        // frame's time fires once, in the frame that reaches it. The entry is copied as a plain
        // TrackEntry, so the listener sees its values as of this moment.
        const EventTimeline& et = e.anim->events;
        for (size_t i = 0; i < et.times.size(); ++i)
            if (et.times[i] > from && et.times[i] <= to) fired.push_back({track, e, et.events[i]});
    }

    // Fires the keys the entry's time crossed since the last call.
    void fireEvents(int track, Entry& e) {
        float from = e.eventsUntil, to = e.trackTime;
        // Moved along before the early return, so when the track time has gone backwards nothing
        // fires and counting resumes from the new, lower time.
        e.eventsUntil = to;
        if (e.anim->events.times.empty() || to <= from) return;
        const float d = e.duration;
        if (!e.loop || d <= 0) {
            firePass(track, e, from, to);
            return;
        }
        // Splits the crossed span into passes of the loop. With duration 2, from 1.5 and to 4.5,
        // the passes are 0 to 2: the first covers (1.5, 2], the second the whole pass including a
        // key at 0, and the third runs from its start to 0.5.
        long first = from < 0 ? 0 : long(std::floor(from / d)), last = long(std::floor(to / d));
        // Keeps the latest passes when there are too many: with last at 100, first becomes 37,
        // which leaves 64.
        first = std::max(first, last - kMaxEventPasses + 1);
        for (long p = first; p <= last; ++p) {
            float start = float(p) * d;
            // A pass entered during this step starts at -1 so its key at 0 fires. If from lies
            // exactly on the start, lo is 0, because that key already fired in the frame that
            // ended there.
            float lo = from >= start ? from - start : -1;
            float hi = p == last ? to - start : d;
            firePass(track, e, lo, hi);
        }
    }

    // The pair is ordered, so a mix from A to B says nothing about B to A. A stored zero beats the
    // default and makes that switch a hard cut.
    float mixFor(const Animation* from, const Animation* to) const {
        auto it = mixes.find({from, to});
        return it != mixes.end() ? it->second : defaultMix;
    }

    // `next` takes over from `old` (which has started): it fades from it
    // when the pair has a mix duration.
    void takeOver(Entry& next, std::unique_ptr<Entry> old) {
        // Without a mix duration the function returns and old is destroyed with its parameter,
        // together with anything it was still fading from.
        const float mix = mixFor(old->anim, next.anim);
        if (mix <= 0) return;
        next.mixDuration = mix;
        next.mixTime = 0;
        next.turns.clear();
        next.from = std::move(old);
        // Walks at most four links down from next and cuts whatever hangs below, so next keeps up
        // to four older entries. On a shorter chain the walk ends at the last entry and the reset
        // does nothing.
        Entry* e = &next;
        for (int depth = 0; e->from && depth < kMaxMixChain; ++depth) e = e->from.get();
        e->from.reset();
    }

    // Time passes for the entries being faded out under `e`; each fade that
    // is complete lets go of its entry.
    static void advanceMix(Entry& e, float delta) {
        // Works down the chain: this entry's fade moves on, then the outgoing entry's own time,
        // then the fade beneath that. Outgoing entries keep animating this way, but update fires
        // events for the current entry alone.
        if (!e.from) return;
        e.mixTime += delta;
        if (e.mixTime >= e.mixDuration) {
            e.from.reset();
            return;
        }
        e.from->trackTime += delta;
        advanceMix(*e.from, delta);
    }

    void advance(Track& t, float delta) {
        Entry* cur = t.current.get();
        if (!cur) return;
        float curDelta = delta;
        // The part of the frame left after the wait goes to the entry. With a delay of 0.3 and a
        // delta of 0.5, the delay drops to -0.2 and the entry advances by 0.2.
        if (cur->delay > 0) {
            cur->delay -= delta;
            if (cur->delay > 0) return;
            curDelta = -cur->delay;
            cur->delay = 0;
        }
        if (!t.queue.empty()) {
            // The next entry's delay counts on the current entry's time as of
            // the last frame, so an entry whose end was seen in one frame is
            // followed in the next one, keeping the time left over.
            Entry& next = *t.queue.front();
            // A queued entry's delay is a point on the current entry's track time. With the
            // current at 1.05, a delay of 1.0 and a delta of 0.1, the next entry starts at 0.05 +
            // 0.1 = 0.15.
            float nextTime = cur->trackTime - next.delay;
            if (nextTime >= 0) {
                // Must be cleared, since a positive delay marks an entry as still waiting and
                // would keep it from being posed or firing events.
                next.delay = 0;
                next.trackTime = nextTime + delta;
                std::unique_ptr<Entry> old = std::move(t.current);
                // This path returns before the normal advance below, so the outgoing entry gets
                // its time here and does not stand still for a frame at the start of the fade.
                old->trackTime += curDelta;
                t.current = std::move(t.queue.front());
                t.queue.pop_front();
                takeOver(*t.current, std::move(old));
                if (t.current->from) {
                    // The fade counts from this frame: its time so far is
                    // the frame's, not what was left over of the entry before.
                    t.current->mixTime = delta;
                    // A frame at least as long as the fade finishes it at once.
                    if (t.current->mixTime >= t.current->mixDuration) t.current->from.reset();
                }
                return;
            }
        }
        cur->trackTime += curDelta;
        advanceMix(*cur, curDelta);
    }

    // Poses an entry over what lower tracks set: a fading entry blends from
    // the pose of the one it replaces (itself maybe fading).
    void applyEntry(Entry& e, size_t depth) {
        if (!e.from) {
            pose.apply(*e.anim, e.trackTime, e.loop);
            return;
        }
        // Depth 0 uses buffers 0 and 1, depth 1 uses 2 and 3, and so on. A level's buffers stay in
        // use while the recursion fills those of the next level, so levels must not share them.
        if (mixScratch.size() < 2 * depth + 2) mixScratch.resize(2 * depth + 2);
        Pose::Values& below = mixScratch[2 * depth];
        Pose::Values& old = mixScratch[2 * depth + 1];
        // The order matters. The pose of the lower tracks is saved, the outgoing entry is posed
        // over it and saved as old, then the lower pose is restored so the new entry starts from
        // the same base. Without the restore, values set by the outgoing animation would leak into
        // the new one at full strength.
        pose.save(below);
        applyEntry(*e.from, depth + 1);
        pose.save(old);
        pose.restore(below);
        pose.apply(*e.anim, e.trackTime, e.loop);
        pose.deformsOf(*e.from->anim, e.from->trackTime, e.from->loop, old);
        // A mix time of 0.1 in a duration of 0.4 gives a weight of 0.25. takeOver sets up a fade
        // only for a positive duration, so the divisor starts out above zero.
        pose.blendFrom(old, std::clamp(e.mixTime / e.mixDuration, 0.0f, 1.0f), e.turns);
    }

    // Rebuilds the pose from scratch: reset, then the tracks in rising order so higher ones go
    // over lower ones, then world transforms once at the end. Accessors call it when dirty is set,
    // so a change made between updates shows up without waiting for the next frame.
    void applyPose() {
        pose.reset();
        for (Track& t : tracks) {
            Entry* e = t.current.get();
            if (e && e->delay <= 0) applyEntry(*e, 0);
        }
        pose.updateWorld();
        dirty = false;
    }
};

namespace {

// The named animation and the track it goes on; both null (logged) when
// either is unknown.
struct Placement {
    const Animation* animation = nullptr;
    Track* track = nullptr;
};

// The name is checked before the track is asked for, so an unknown animation does not create an
// empty track.
Placement place(SkeletonData& data, SkeletonNode::State& st, int track, const std::string& name) {
    const Animation* a = data.impl().findAnimation(name);
    if (!a) {
        eng::log("skeleton: animation '%s' not found in '%s'", name.c_str(), data.impl().name.c_str());
        return {};
    }
    Track* t = st.track(track, true);
    if (!t) {
        eng::log("skeleton: track %d out of range", track);
        return {};
    }
    return {a, t};
}

}  // namespace

// ---------------------------------------------------------------------------
// Node

SkeletonNode::SkeletonNode() = default;
// Defaulted here because State must be a complete type where its unique_ptr is destroyed.
SkeletonNode::~SkeletonNode() = default;

eng::Ptr<SkeletonNode> SkeletonNode::createFromFiles(const std::string& jsonFile,
                                                     const std::string& atlasFile, float scale) {
    std::unique_ptr<SkeletonData> data = SkeletonData::load(jsonFile, atlasFile, scale);
    if (!data) return nullptr;
    eng::Ptr<SkeletonNode> node(new SkeletonNode());
    node->owned_ = std::move(data);
    node->data_ = node->owned_.get();
    node->st_ = std::make_unique<State>(node->data_->impl());
    node->takeUpPages();
    return node;
}

// The node stores a plain pointer and takes no ownership, so the data must outlive it. Nodes from
// createFromFiles hold their data in owned_ and use data_ in the same way.
eng::Ptr<SkeletonNode> SkeletonNode::createWithData(SkeletonData* data) {
    if (!data) {
        eng::log("skeleton: no data to build a node on");
        return nullptr;
    }
    eng::Ptr<SkeletonNode> node(new SkeletonNode());
    node->data_ = data;
    node->st_ = std::make_unique<State>(data->impl());
    node->takeUpPages();
    return node;
}

void SkeletonNode::takeUpPages() {
    for (const AtlasPage& page : data_->impl().atlas.pages())
        if (page.texture) {
            pages_.push_back(page.texture);
            eng::TextureCache::get().wake(page.texture.get());
        }
}

// Asks for the per-frame update on entering; it is update that moves the tracks and delivers
// events.
void SkeletonNode::onEnter() {
    eng::Node::onEnter();
    scheduleUpdate();
}

// Replaces what the track plays and drops its queue. On an unknown name or bad track number it
// returns null and leaves the track as it was. The returned entry belongs to the track and must
// not be used once the track has let go of it.
TrackEntry* SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    auto [a, t] = place(*data_, *st_, track, name);
    if (!t) return nullptr;
    t->queue.clear();
    std::unique_ptr<Entry> old = std::move(t->current);
    t->current = makeEntry(a, loop);
    // An entry still waiting on its delay was never shown, so there is nothing to fade from and it
    // is simply dropped.
    if (old && old->delay <= 0) st_->takeOver(*t->current, std::move(old));
    st_->dirty = true;
    return t->current.get();
}

bool SkeletonNode::setMix(const std::string& from, const std::string& to, float seconds) {
    const SkeletonData::Impl& d = data_->impl();
    const Animation *a = d.findAnimation(from), *b = d.findAnimation(to);
    if (!a || !b) {
        eng::log("skeleton: no mix from '%s' to '%s' in '%s': unknown animation", from.c_str(), to.c_str(),
                 d.name.c_str());
        return false;
    }
    // Negative and non-finite times become zero, a hard cut. takeOver copies the duration when a
    // switch happens, so a fade already running keeps its length.
    st_->mixes[{a, b}] = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
    return true;
}

void SkeletonNode::setDefaultMix(float seconds) {
    st_->defaultMix = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
}

// Queues behind the last entry of the track. On an empty track the animation becomes current at
// once and delay is a plain wait; otherwise delay is measured on the previous entry's track time.
TrackEntry* SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay) {
    auto [a, t] = place(*data_, *st_, track, name);
    if (!t) return nullptr;
    std::unique_ptr<Entry> e = makeEntry(a, loop);
    Entry* last = t->queue.empty() ? t->current.get() : t->queue.back().get();
    if (!last) {
        e->delay = std::max(delay, 0.0f);
        t->current = std::move(e);
        st_->dirty = true;
        return t->current.get();
    }
    if (delay <= 0) {
        // At the end of the previous entry's pass: its duration, or for a
        // looping entry the loop boundary after the time it has reached.
        float d = last->duration;
        // A looping entry of duration 2 that has reached 4.5 gives 2 * (1 + 2) = 6, the next
        // boundary. A non-looping one of duration 2 at 2.5 gives 2.5, as its end has already
        // passed.
        if (last->loop) delay = d > 0 ? d * (1 + std::floor(last->trackTime / d)) : last->trackTime;
        else delay = std::max(d, last->trackTime);
        // Starts earlier by the mix duration, so the fade ends where the previous pass ends: a
        // boundary at 6 with a mix of 0.5 gives 5.5.
        delay = std::max(delay - st_->mixFor(last->anim, a), 0.0f);
    }
    e->delay = delay;
    t->queue.push_back(std::move(e));
    return t->queue.back().get();
}

// Can return an entry that is still waiting on its delay. Null means the track does not exist or
// is empty.
TrackEntry* SkeletonNode::current(int track) const {
    Track* t = st_->track(track, false);
    return t ? t->current.get() : nullptr;
}

// Highest track index used so far plus one, counting empty tracks. clearTrack does not lower it,
// clearTracks brings it to zero.
int SkeletonNode::trackCount() const { return int(st_->tracks.size()); }

// Frees the entries, so TrackEntry pointers obtained earlier are no longer valid.
void SkeletonNode::clearTracks() {
    st_->tracks.clear();
    st_->dirty = true;
}

void SkeletonNode::clearTrack(int track) {
    if (Track* t = st_->track(track, false)) {
        t->current.reset();
        t->queue.clear();
        st_->dirty = true;
    }
}

// Zero is accepted and freezes playback. Negative and non-finite values fall back to normal speed.
void SkeletonNode::setTimeScale(float s) { st_->timeScale = std::isfinite(s) && s >= 0 ? s : 1.0f; }

bool SkeletonNode::hasSlot(const std::string& name) const { return data_->hasSlot(name); }

namespace {

// A skin's index ("" is the default skin, 0); -1, logged, when unknown.
int skinIndex(const SkeletonData& data, const std::string& name) {
    int skin = name.empty() ? 0 : data.impl().findSkin(name);
    if (skin < 0) eng::log("skeleton: skin '%s' not found in '%s'", name.c_str(), data.impl().name.c_str());
    return skin;
}

}  // namespace

// An unknown name returns false and leaves the skin and the pose untouched.
bool SkeletonNode::setSkin(const std::string& name) {
    int skin = skinIndex(*data_, name);
    if (skin < 0) return false;
    st_->pose.setSkin(skin);
    st_->dirty = true;
    return true;
}

bool SkeletonNode::addSkin(const std::string& name) {
    int skin = skinIndex(*data_, name);
    if (skin < 0) return false;
    st_->pose.addSkin(skin);
    st_->dirty = true;
    return true;
}

bool SkeletonNode::setSlotColor(const std::string& slot, eng::Color4F c) {
    int i = data_->impl().findSlot(slot);
    if (i < 0) return false;
    Slot& s = st_->pose.slots[size_t(i)];
    s.base = c;
    s.color = c;
    st_->dirty = true;
    return true;
}

eng::Color4F SkeletonNode::slotColor(const std::string& slot) const {
    int i = data_->impl().findSlot(slot);
    if (i < 0) return {};
    // A pending change is applied first, so the colour returned includes what the current
    // animations do to the slot.
    if (st_->dirty) st_->applyPose();
    return st_->pose.slots[size_t(i)].color;
}

eng::Vec2 SkeletonNode::bonePosition(const std::string& bone) const {
    int i = data_->impl().findBone(bone);
    if (i < 0) return {};
    if (st_->dirty) st_->applyPose();
    const Bone& b = st_->pose.bones[size_t(i)];
    // In the skeleton's own space: the node's transform is not applied here, whereas boundingBox
    // returns parent space.
    return {b.worldX, b.worldY};
}

// Covers the drawn attachments of active slots, transforming each vertex to parent space before
// taking the extremes, so the box stays tight when the node is rotated. Clipping is not taken into
// account.
eng::Rect SkeletonNode::boundingBox() const {
    if (st_->dirty) st_->applyPose();
    const eng::Affine m = nodeToParent();
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (size_t i = 0; i < st_->pose.slots.size(); ++i) {
        const Attachment* a = st_->pose.slots[i].attachment;
        if (!a || !a->draws() || !st_->pose.slotActive(int(i))) continue;
        int n = st_->pose.worldVertices(int(i), st_->verts);
        for (int k = 0; k < n; ++k) {
            eng::Vec2 p = m.apply({st_->verts[size_t(2 * k)], st_->verts[size_t(2 * k + 1)]});
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    // With no vertex seen the limits are still at their infinite starting values, minimum above
    // maximum, and an empty rectangle is returned.
    if (minX > maxX) return {};
    return {minX, minY, maxX - minX, maxY - minY};
}

std::vector<SkeletonNode::HitBox> SkeletonNode::hitBoxes() const {
    if (st_->dirty) st_->applyPose();
    std::vector<HitBox> out;
    const Pose& pose = st_->pose;
    // Listed in draw order, back to front, which hitBoxAt depends on. Points are in the skeleton's
    // own space.
    for (int si : pose.drawOrder) {
        const Attachment* a = pose.slots[size_t(si)].attachment;
        if (!a || a->type != Attachment::Type::BoundingBox || !pose.slotActive(si)) continue;
        HitBox box{data_->impl().slots[size_t(si)].name, a->name, {}};
        int n = pose.worldVertices(si, st_->verts);
        for (int k = 0; k < n; ++k)
            box.points.push_back({st_->verts[size_t(2 * k)], st_->verts[size_t(2 * k + 1)]});
        out.push_back(std::move(box));
    }
    return out;
}

bool SkeletonNode::HitBox::contains(eng::Vec2 p) const {
    // Even-odd rule: a ray to the right crosses the outline an odd number of times.
    bool inside = false;
    // j trails i and starts at the last point, so the closing edge is tested too. With no points
    // the starting value wraps, but the loop body never runs and the result is false.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const eng::Vec2 &a = points[i], &b = points[j];
        // The first test passes only if the edge's ends lie on different sides of the ray, so b.y
        // - a.y cannot be zero in the division. For the square from (0,0) to (2,2) and the point
        // (1,1), the right edge is crossed and the left is not, giving inside.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

const SkeletonNode::HitBox* SkeletonNode::hitBoxAt(const std::vector<HitBox>& boxes, eng::Vec2 p) {
    // Goes from the last box to the first, so the frontmost of overlapping boxes wins. The result
    // points into the caller's vector and lives no longer than it.
    for (auto b = boxes.rbegin(); b != boxes.rend(); ++b)
        if (b->points.size() >= 3 && b->contains(p)) return &*b;
    return nullptr;
}

// Writes at and degrees only when it returns true, which needs an active slot currently showing a
// point attachment.
bool SkeletonNode::pointOf(const std::string& slot, eng::Vec2& at, float& degrees) const {
    int i = data_->impl().findSlot(slot);
    if (i < 0) return false;
    if (st_->dirty) st_->applyPose();
    const Attachment* a = st_->pose.slots[size_t(i)].attachment;
    if (!a || a->type != Attachment::Type::Point || !st_->pose.slotActive(i)) return false;
    const Bone& b = st_->pose.bones[size_t(data_->impl().slots[size_t(i)].bone)];
    at = {b.a * a->pointX + b.b * a->pointY + b.worldX, b.c * a->pointX + b.d * a->pointY + b.worldY};
    // The point's x axis carried by the bone.
    const float c = std::cos(eng::degToRad(a->pointRotation)), s = std::sin(eng::degToRad(a->pointRotation));
    // Just the bone's 2x2 part is applied, since a direction has no position. For a bone turned by
    // 90 degrees and a point rotation of 30, this is atan2(cos 30, -sin 30), which is 120 degrees.
    degrees = std::atan2(b.c * c + b.d * s, b.a * c + b.b * s) * 180.0f / eng::kPi;
    return true;
}

// Tracks advance and collect events first, the pose is built next, and the listener runs last, so
// it sees this frame's finished pose.
void SkeletonNode::update(float dt) {
    State& st = *st_;
    float delta = dt * st.timeScale;
    st.fired.clear();
    for (size_t i = 0; i < st.tracks.size(); ++i) {
        Track& t = st.tracks[i];
        st.advance(t, delta);
        // A waiting entry fires nothing, and its eventsUntil stays below zero until it starts.
        if (t.current && t.current->delay <= 0) st.fireEvents(int(i), *t.current);
    }
    st.applyPose();
    // The listener may replace entries, this node's listener or the node:
    // deliver from copies of our own.
    if (st.fired.empty() || !st.listener) return;
    std::vector<State::Fired> fired;
    fired.swap(st.fired);
    SkeletonNode::EventListener listener = st.listener;
    for (const State::Fired& f : fired) listener(f.track, f.entry, f.event);
}

void SkeletonNode::setEventListener(EventListener listener) { st_->listener = std::move(listener); }

void SkeletonNode::draw(eng::Renderer& r, const eng::Affine& world, int opacity) {
    State& st = *st_;
    if (st.dirty) st.applyPose();
    const SkeletonData::Impl& d = data_->impl();
    eng::Color3B nc = displayedColor();
    const float nr = nc.r / 255.0f, ng = nc.g / 255.0f, nb = nc.b / 255.0f;
    const float na = std::clamp(opacity, 0, 255) / 255.0f;
    if (na <= 0) return;

    // One batch at a time, plain or two-colour tinted, sent when the
    // texture, blend or kind changes.
    eng::Texture* batchTex = nullptr;
    eng::BlendFunc batchBlend;
    bool batchTinted = false;
    auto flush = [&]() {
        // At most one of the two vertex batches holds anything, as a change of kind flushes first.
        // That is why they can share a single index buffer.
        if (!st.batch.empty())
            r.drawTriangles(batchTex, st.batch.data(), int(st.batch.size()), st.indices.data(),
                            int(st.indices.size()), batchBlend);
        if (!st.tintBatch.empty())
            r.drawTintedTriangles(batchTex, st.tintBatch.data(), int(st.tintBatch.size()), st.indices.data(),
                                  int(st.indices.size()), batchBlend);
        st.batch.clear();
        st.tintBatch.clear();
        st.indices.clear();
    };
    // Two triangles over a region's four corners, sharing the diagonal between corners 0 and 2.
    static const uint16_t kQuad[6] = {0, 1, 2, 2, 3, 0};

    auto drawSlot = [&](int si) {
        const Slot& s = st.pose.slots[size_t(si)];
        const Attachment* a = s.attachment;
        if (!a || !st.pose.slotActive(si)) return;
        if (a->type == Attachment::Type::Clipping) {
            // Clips the slots after it up to its end slot; one clip at a time.
            if (st.clipper.active()) return;
            int n = st.pose.worldVertices(si, st.verts);
            st.clipper.begin(st.verts.data(), n);
            st.clipEnd = a->endSlot;
            return;
        }
        if (!a->draws() || !a->texture) return;
        const eng::Color4F& ac = a->color;
        float alpha = na * s.color.a * ac.a;
        // Leaves before the vertices are computed, so fully transparent slots cost little and do
        // not break up the batch.
        if (alpha <= 0) return;
        int n = st.pose.worldVertices(si, st.verts);
        if (n <= 0) return;
        const float* pos = st.verts.data();
        const float* uv = a->type == Attachment::Type::Region ? a->cornerUVs : a->uvs.data();
        const uint16_t* tris = a->type == Attachment::Type::Region ? kQuad : a->triangles.data();
        int nIdx = a->type == Attachment::Type::Region ? 6 : int(a->triangles.size());
        // From here on the clipped geometry replaces the attachment's own. Clipping can change the
        // vertex count, so n is taken again from the x, y pairs, and a slot cut away completely
        // draws nothing.
        if (st.clipper.active()) {
            st.clipper.clip(pos, uv, tris, nIdx);
            pos = st.clipper.pos.data();
            uv = st.clipper.uv.data();
            tris = st.clipper.tris.data();
            nIdx = int(st.clipper.tris.size());
            n = int(st.clipper.pos.size() / 2);
            if (nIdx == 0) return;
        }
        const SlotData& sd = d.slots[size_t(si)];
        const bool pma = premultiplied_ || (a->region && d.atlas.page(a->region->page).premultiplied);
        eng::BlendFunc blend = blendFunc(sd.blend, pma);
        const size_t inBatch = st.batch.size() + st.tintBatch.size();
        // Indices are 16 bits wide, so a batch is sent before its vertices pass 65535: 65000
        // waiting plus 600 new ones forces a flush. The test precedes the assignments below,
        // because flush must use the old texture and blend.
        if (inBatch > 0 && (a->texture != batchTex || !(blend == batchBlend) || sd.hasDark != batchTinted ||
                            inBatch + size_t(n) > 65535))
            flush();
        batchTex = a->texture;
        batchBlend = blend;
        batchTinted = sd.hasDark;
        const float keep = pma ? alpha : 1;  // premultiplied textures take premultiplied tints
        // With white tints and an alpha of 0.5, the colour bytes are 128 for a premultiplied
        // texture and 255 for a plain one; the alpha byte is 128 in both cases.
        const uint8_t cr = toByte(nr * s.color.r * ac.r * keep), cg = toByte(ng * s.color.g * ac.g * keep),
                      cb = toByte(nb * s.color.b * ac.b * keep), ca = toByte(alpha);
        const uint16_t base = uint16_t(st.batch.size() + st.tintBatch.size());
        if (sd.hasDark) {
            const uint8_t dr = toByte(s.dark.r * keep), dg = toByte(s.dark.g * keep),
                          db = toByte(s.dark.b * keep);
            const uint8_t da = pma ? 255 : 0;
            for (int k = 0; k < n; ++k) {
                eng::Vec2 p = world.apply({pos[2 * k], pos[2 * k + 1]});
                st.tintBatch.push_back({p.x, p.y, uv[2 * k], uv[2 * k + 1], cr, cg, cb, ca, dr, dg, db, da});
            }
        } else {
            for (int k = 0; k < n; ++k) {
                eng::Vec2 p = world.apply({pos[2 * k], pos[2 * k + 1]});
                st.batch.push_back({p.x, p.y, uv[2 * k], uv[2 * k + 1], cr, cg, cb, ca});
            }
        }
        // Attachment indices count from its own first vertex and are shifted to their place in the
        // batch. After one quad, the next quad's 0, 1, 2, 2, 3, 0 become 4, 5, 6, 6, 7, 4.
        for (int i = 0; i < nIdx; ++i) st.indices.push_back(uint16_t(base + tris[i]));
    };
    // The clipper lives in the node's state between draws, so each draw starts with it off.
    st.clipper.end();
    for (int si : st.pose.drawOrder) {
        // A clip that names its own slot as the end clips to the last slot:
        // the end is looked for among the slots after the one that started it.
        const bool wasClipping = st.clipper.active();
        drawSlot(si);
        // Ends after the slot is drawn, so the end slot itself is still clipped. The test also
        // runs when drawSlot returned early, so a hidden end slot still closes the clip.
        if (wasClipping && st.clipEnd == si) st.clipper.end();
    }
    st.clipper.end();
    // Sends the last batch, which no later change of texture or blend would push out.
    flush();
}

}  // namespace skel
