// Skeletal animation for Spine 3.x skeletons (JSON, and binary .skel of 3.7
// and 3.8) with text atlases.
// SkeletonData (parsed skeleton + its atlas and page textures) can be shared
// by many SkeletonNodes; a node built on borrowed data never frees it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/node.h"

namespace eng {
class Texture;
}

namespace skel {

struct AnimationInfo {
    std::string name;
    float duration = 0;  // seconds
};

// A skeleton JSON file read and parsed ahead of SkeletonData::load, on any
// thread (it touches nothing shared), so that the load itself only builds.
class SkeletonFile {
public:
    // Reads the file at a full path; a file that does not read or parse
    // gives a SkeletonFile that says why.
    static std::shared_ptr<const SkeletonFile> read(const std::string& path);
    // Parses a file's text.
    static std::shared_ptr<const SkeletonFile> parse(const std::string& text, const std::string& path = {});
    ~SkeletonFile();
    const std::string& path() const { return path_; }
    bool ok() const { return doc_ != nullptr; }
    const std::string& error() const { return error_; }
    // The parsed document (the reader's business); null when not ok.
    struct Document;
    const Document* document() const { return doc_.get(); }

private:
    SkeletonFile();
    std::string path_, error_;
    std::unique_ptr<Document> doc_;
};

class SkeletonData {
public:
    // Reads the atlas (and its page images) and the skeleton at `scale`: a
    // binary export when the file name ends in ".skel", JSON otherwise.
    // Null on failure, after logging "Error reading atlas file." or
    // "Error reading skeleton data file." (plus a line with the detail).
    // `ahead`: the JSON file already read, used when it is the copy the
    // search would read (else, or when it did not parse, the file is read
    // as without it).
    static std::unique_ptr<SkeletonData> load(const std::string& jsonFile, const std::string& atlasFile,
                                              float scale, const SkeletonFile* ahead = nullptr);
    ~SkeletonData();
    // The JSON file it was read from, as given to load.
    const std::string& jsonFile() const;
    // In the order the file stores them.
    const std::vector<AnimationInfo>& animations() const;
    const AnimationInfo* findAnimation(const std::string& name) const;
    bool hasSlot(const std::string& name) const;
    // Skins besides the default one, in file order.
    std::vector<std::string> skinNames() const;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    SkeletonData();
    std::unique_ptr<Impl> impl_;
};

// An animation event as a key fired it: the event's own values unless the
// key gives others.
struct Event {
    std::string name;
    float time = 0;  // the key's time in the animation
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    std::string audioPath;
    float volume = 1, balance = 0;
};

// A playing entry on a track.
struct TrackEntry {
    std::string animation;  // name
    float duration = 0;     // the animation's duration
    float trackTime = 0;    // seconds played since it started (after its delay)
    bool loop = false;
    float delay = 0;  // for queued entries: seconds before it starts
    // Crossfade from the entry it replaced: over mixDuration seconds (0: it
    // took over at once), mixTime of them played so far.
    float mixDuration = 0, mixTime = 0;
    // Unique over the process (1, 2, ...): tells a new entry from an old one
    // that happened to live at the same address.
    uint64_t serial = 0;
    const std::string& animationName() const { return animation; }
    float animationDuration() const { return duration; }
};

class SkeletonNode : public eng::Node {
public:
    // Loads and owns its data. Null on failure (logged as SkeletonData::load).
    static eng::Ptr<SkeletonNode> createFromFiles(const std::string& jsonFile, const std::string& atlasFile,
                                                  float scale);
    // Borrows data owned elsewhere (the game's cache). Null for null data.
    static eng::Ptr<SkeletonNode> createWithData(SkeletonData* data);
    ~SkeletonNode() override;

    // Replaces what plays on the track; clears its queue. Unknown name:
    // nothing changes, one log line, returns null. With a mix duration for
    // the pair (see setMix) the new entry crossfades from the pose of the
    // one it replaces, which plays on meanwhile; with none it shows at once.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    // Queues after the track's last entry. delay <= 0: starts when the
    // previous entry reaches the end of its animation's duration (a looping
    // entry: at its next loop boundary), less the pair's mix duration, so
    // the crossfade ends there; delay > 0: that many seconds after the
    // previous entry started. Empty track: starts after `delay`.
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay);
    // Crossfade durations in seconds: for one pair (from, to), and for every
    // other pair (0 unless set: entries take over at once). Events of the
    // entry being faded out no longer fire. Unknown names: nothing changes,
    // one log line, false.
    bool setMix(const std::string& from, const std::string& to, float seconds);
    void setDefaultMix(float seconds);
    // The playing entry of a track, or null.
    TrackEntry* current(int track) const;
    // Tracks in use so far: one past the highest track ever set or queued
    // (0 after clearTracks); tracks below it may be clear.
    int trackCount() const;
    void clearTracks();
    void clearTrack(int track);
    void setTimeScale(float s);
    // Hears every event key an entry's time crosses: once per pass (a loop
    // crossed twice in one frame fires twice), in the frame it is crossed,
    // after the frame's pose is applied. The entry is a copy, so the
    // listener may change the tracks. Empty function: no listener.
    using EventListener = std::function<void(int track, const TrackEntry& entry, const Event& event)>;
    void setEventListener(EventListener listener);

    bool hasSlot(const std::string& name) const;
    // Shows a named skin: setup attachments and attachment keys are looked
    // up in it, then in the default skin, and its skin-scoped bones and
    // constraints switch on; an attachment of the old skin stays where the
    // new one has none of that name. "" goes back to the default skin alone. Unknown name: nothing changes,
    // one log line, false.
    bool setSkin(const std::string& name);
    // Composes: adds a named skin to the one shown (a base skin plus parts).
    // Its attachments replace those of the same name, its skin-scoped bones
    // and constraints switch on beside the others; attachment keys look in
    // the parts added last first. setSkin starts again from one skin.
    // Unknown name: nothing changes, one log line, false.
    bool addSkin(const std::string& name);
    // Slot colour; alpha 0 hides its attachment without removing it. False
    // for an unknown slot.
    bool setSlotColor(const std::string& slot, eng::Color4F c);
    eng::Color4F slotColor(const std::string& slot) const;
    // Bone world position in node space (tests, eyes following a finger).
    eng::Vec2 bonePosition(const std::string& bone) const;

    // A bounding-box attachment shown in the current pose: its outline in
    // node space.
    struct HitBox {
        std::string slot, name;  // the slot showing it, the attachment's name
        std::vector<eng::Vec2> points;
        bool contains(eng::Vec2 p) const;  // inside the outline (even-odd)
    };
    // Every shown bounding box, in drawing order.
    std::vector<HitBox> hitBoxes() const;
    // The topmost of `boxes` containing `p` (node space), or null.
    static const HitBox* hitBoxAt(const std::vector<HitBox>& boxes, eng::Vec2 p);
    // The point attachment a slot shows: its place in node space and its
    // rotation in degrees. False when the slot shows no point.
    bool pointOf(const std::string& slot, eng::Vec2& at, float& degrees) const;

    // Draws every page as premultiplied (a 3.x export made with
    // "premultiply alpha" says so nowhere); pages saying "pma: true" are
    // drawn so anyway.
    void setPremultipliedAlpha(bool on) { premultiplied_ = on; }

    SkeletonData* data() const { return data_; }

    // Box of the attachments' world vertices in the current pose, carried
    // into the parent's space. Empty when nothing is shown.
    eng::Rect boundingBox() const override;
    void update(float dt) override;  // advances the animation state
    void draw(eng::Renderer& r, const eng::Affine& world, int opacity) override;
    void onEnter() override;
    const char* kind() const override { return "skeleton"; }

    struct State;

private:
    SkeletonNode();
    // Holds its data's page pictures while it lives (the data alone does not
    // keep their GL copies across a scene change) and has them read again
    // if a scene change let them go.
    void takeUpPages();
    SkeletonData* data_ = nullptr;
    std::vector<eng::Ptr<eng::Texture>> pages_;
    std::unique_ptr<SkeletonData> owned_;
    std::unique_ptr<State> st_;
    bool premultiplied_ = false;
};

}  // namespace skel
