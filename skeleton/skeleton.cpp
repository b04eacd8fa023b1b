// SkeletonData loading, the per-node animation state (tracks with queued
// entries) and the skeleton node: update, drawing and bounds.

#include "skeleton/skeleton.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/renderer.h"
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

int SkeletonData::Impl::findSlot(const std::string& n) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == n) return int(i);
    return -1;
}

const Animation* SkeletonData::Impl::findAnimation(const std::string& n) const {
    for (const Animation& a : animations)
        if (a.name == n) return &a;
    return nullptr;
}

const Attachment* SkeletonData::Impl::attachment(int slot, const std::string& n) const {
    if (n.empty() || slot < 0 || size_t(slot) >= skin.size()) return nullptr;
    auto it = skin[size_t(slot)].find(n);
    return it == skin[size_t(slot)].end() ? nullptr : &it->second;
}

SkeletonData::SkeletonData() : impl_(std::make_unique<Impl>()) {}
SkeletonData::~SkeletonData() = default;

std::unique_ptr<SkeletonData> SkeletonData::load(const std::string& jsonFile,
                                                 const std::string& atlasFile, float scale) {
    std::unique_ptr<SkeletonData> data(new SkeletonData());
    Impl& d = *data->impl_;
    d.name = jsonFile;

    std::string error;
    std::optional<std::string> atlasText = eng::Files::get().readText(atlasFile);
    size_t slash = atlasFile.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string() : atlasFile.substr(0, slash + 1);
    if (!atlasText) error = "cannot read the file";
    if (!atlasText || !d.atlas.parse(*atlasText, dir, true, error)) {
        eng::log("Error reading atlas file.");
        eng::log("skeleton: atlas '%s': %s", atlasFile.c_str(), error.c_str());
        return nullptr;
    }

    std::optional<std::string> jsonText = eng::Files::get().readText(jsonFile);
    if (!jsonText) error = "cannot read the file";
    if (!jsonText || !readSkeletonJson(*jsonText, scale, d, error)) {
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

// ---------------------------------------------------------------------------
// Animation state

namespace {

struct Entry : TrackEntry {
    const Animation* anim = nullptr;
};

struct Track {
    std::unique_ptr<Entry> current;
    std::deque<std::unique_ptr<Entry>> queue;  // waiting, in order
};

// Track numbers are small in practice; the cap keeps a bad number from
// allocating without bound.
constexpr int kMaxTracks = 64;

std::unique_ptr<Entry> makeEntry(const Animation* a, bool loop) {
    static uint64_t lastSerial = 0;  // the engine's one thread makes every entry
    auto e = std::make_unique<Entry>();
    e->serial = ++lastSerial;
    e->anim = a;
    e->animation = a->name;
    e->duration = a->duration;
    e->loop = loop;
    return e;
}

eng::BlendFunc blendFunc(BlendMode m) {
    switch (m) {
    case BlendMode::Normal: return eng::BlendFunc::alpha();
    case BlendMode::Additive: return {eng::kSrcAlpha, eng::kOne};
    case BlendMode::Multiply: return {eng::kDstColor, eng::kOneMinusSrcAlpha};
    case BlendMode::Screen: return {eng::kOne, eng::kOneMinusSrcColor};
    }
    return eng::BlendFunc::alpha();
}

uint8_t toByte(float f) { return uint8_t(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

struct SkeletonNode::State {
    explicit State(const SkeletonData::Impl& d) : pose(d) {}
    Pose pose;
    std::vector<Track> tracks;
    float timeScale = 1;
    bool dirty = true;  // pose not yet applied since the state changed
    // Reused buffers for drawing.
    std::vector<float> verts;
    std::vector<eng::Vertex> batch;
    std::vector<uint16_t> indices;

    Track* track(int i, bool create) {
        if (i < 0 || i >= kMaxTracks) return nullptr;
        if (size_t(i) >= tracks.size()) {
            if (!create) return nullptr;
            tracks.resize(size_t(i) + 1);
        }
        return &tracks[size_t(i)];
    }

    void advance(Track& t, float delta) {
        Entry* cur = t.current.get();
        if (!cur) return;
        float curDelta = delta;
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
            float nextTime = cur->trackTime - next.delay;
            if (nextTime >= 0) {
                next.delay = 0;
                next.trackTime = nextTime + delta;
                t.current = std::move(t.queue.front());
                t.queue.pop_front();
                return;
            }
        }
        cur->trackTime += curDelta;
    }

    void applyPose() {
        pose.reset();
        for (const Track& t : tracks) {
            const Entry* e = t.current.get();
            if (e && e->delay <= 0) pose.apply(*e->anim, e->trackTime, e->loop);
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
SkeletonNode::~SkeletonNode() = default;

eng::Ptr<SkeletonNode> SkeletonNode::createFromFiles(const std::string& jsonFile,
                                                     const std::string& atlasFile, float scale) {
    std::unique_ptr<SkeletonData> data = SkeletonData::load(jsonFile, atlasFile, scale);
    if (!data) return nullptr;
    eng::Ptr<SkeletonNode> node(new SkeletonNode());
    node->owned_ = std::move(data);
    node->data_ = node->owned_.get();
    node->st_ = std::make_unique<State>(node->data_->impl());
    return node;
}

eng::Ptr<SkeletonNode> SkeletonNode::createWithData(SkeletonData* data) {
    if (!data) {
        eng::log("skeleton: no data to build a node on");
        return nullptr;
    }
    eng::Ptr<SkeletonNode> node(new SkeletonNode());
    node->data_ = data;
    node->st_ = std::make_unique<State>(data->impl());
    return node;
}

void SkeletonNode::onEnter() {
    eng::Node::onEnter();
    scheduleUpdate();
}

TrackEntry* SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    auto [a, t] = place(*data_, *st_, track, name);
    if (!t) return nullptr;
    t->queue.clear();
    t->current = makeEntry(a, loop);
    st_->dirty = true;
    return t->current.get();
}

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
        if (last->loop)
            delay = d > 0 ? d * (1 + std::floor(last->trackTime / d)) : last->trackTime;
        else
            delay = std::max(d, last->trackTime);
    }
    e->delay = delay;
    t->queue.push_back(std::move(e));
    return t->queue.back().get();
}

TrackEntry* SkeletonNode::current(int track) const {
    Track* t = st_->track(track, false);
    return t ? t->current.get() : nullptr;
}

int SkeletonNode::trackCount() const { return int(st_->tracks.size()); }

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

void SkeletonNode::setTimeScale(float s) { st_->timeScale = std::isfinite(s) && s >= 0 ? s : 1.0f; }

bool SkeletonNode::hasSlot(const std::string& name) const { return data_->hasSlot(name); }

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
    if (st_->dirty) st_->applyPose();
    return st_->pose.slots[size_t(i)].color;
}

eng::Vec2 SkeletonNode::bonePosition(const std::string& bone) const {
    int i = data_->impl().findBone(bone);
    if (i < 0) return {};
    if (st_->dirty) st_->applyPose();
    const Bone& b = st_->pose.bones[size_t(i)];
    return {b.worldX, b.worldY};
}

eng::Rect SkeletonNode::boundingBox() const {
    if (st_->dirty) st_->applyPose();
    const eng::Affine m = nodeToParent();
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (size_t i = 0; i < st_->pose.slots.size(); ++i) {
        int n = st_->pose.worldVertices(int(i), st_->verts);
        for (int k = 0; k < n; ++k) {
            eng::Vec2 p = m.apply({st_->verts[size_t(2 * k)], st_->verts[size_t(2 * k + 1)]});
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    if (minX > maxX) return {};
    return {minX, minY, maxX - minX, maxY - minY};
}

void SkeletonNode::update(float dt) {
    float delta = dt * st_->timeScale;
    for (Track& t : st_->tracks) st_->advance(t, delta);
    st_->applyPose();
}

void SkeletonNode::draw(eng::Renderer& r, const eng::Affine& world, int opacity) {
    State& st = *st_;
    if (st.dirty) st.applyPose();
    const SkeletonData::Impl& d = data_->impl();
    eng::Color3B nc = displayedColor();
    const float nr = nc.r / 255.0f, ng = nc.g / 255.0f, nb = nc.b / 255.0f;
    const float na = std::clamp(opacity, 0, 255) / 255.0f;
    if (na <= 0) return;

    eng::Texture* batchTex = nullptr;
    eng::BlendFunc batchBlend;
    auto flush = [&]() {
        if (!st.batch.empty())
            r.drawTriangles(batchTex, st.batch.data(), int(st.batch.size()), st.indices.data(),
                            int(st.indices.size()), batchBlend);
        st.batch.clear();
        st.indices.clear();
    };
    static const uint16_t kQuad[6] = {0, 1, 2, 2, 3, 0};

    for (int si : st.pose.drawOrder) {
        const Slot& s = st.pose.slots[size_t(si)];
        const Attachment* a = s.attachment;
        if (!a || !a->texture) continue;
        const eng::Color4F& ac = a->color;
        float alpha = na * s.color.a * ac.a;
        if (alpha <= 0) continue;
        int n = st.pose.worldVertices(si, st.verts);
        if (n <= 0) continue;
        eng::BlendFunc blend = blendFunc(d.slots[size_t(si)].blend);
        if (!st.batch.empty() &&
            (a->texture != batchTex || !(blend == batchBlend) || st.batch.size() + size_t(n) > 65535))
            flush();
        batchTex = a->texture;
        batchBlend = blend;
        const uint8_t cr = toByte(nr * s.color.r * ac.r), cg = toByte(ng * s.color.g * ac.g),
                      cb = toByte(nb * s.color.b * ac.b), ca = toByte(alpha);
        const float* uv = a->type == Attachment::Type::Region ? a->cornerUVs : a->uvs.data();
        const uint16_t base = uint16_t(st.batch.size());
        for (int k = 0; k < n; ++k) {
            eng::Vec2 p = world.apply({st.verts[size_t(2 * k)], st.verts[size_t(2 * k + 1)]});
            st.batch.push_back({p.x, p.y, uv[2 * k], uv[2 * k + 1], cr, cg, cb, ca});
        }
        if (a->type == Attachment::Type::Region)
            for (uint16_t i : kQuad) st.indices.push_back(uint16_t(base + i));
        else
            for (uint16_t i : a->triangles) st.indices.push_back(uint16_t(base + i));
    }
    flush();
}

}  // namespace skel
