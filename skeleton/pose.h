// The changing half of a skeleton: bone locals and world transforms, slot
// colours, attachments and draw order, for one node. Private to the runtime.
#pragma once

#include <vector>

#include "skeleton/model.h"

namespace skel {

struct Bone {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // World transform: world = (a*x + b*y + worldX, c*x + d*y + worldY).
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};

struct Slot {
    eng::Color4F color;  // what is drawn this frame
    eng::Color4F base;   // setup colour, or what the owner set
    eng::Color4F dark;   // two-colour tint's dark colour this frame
    const Attachment* attachment = nullptr;
    const Attachment* deformOf = nullptr;  // which attachment `deform` belongs to
    std::vector<float> deform;
};

// What animations set (bone locals, slots, draw order, constraint values):
// a pose's own values, kept aside whole while a crossfade poses the
// animation it leaves.
struct PoseValues {
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    std::vector<int> drawOrder;
    struct Ik {
        float mix = 1, softness = 0;
        int bend = 1;
        bool compress = false, stretch = false;
        bool active = true;
    };
    std::vector<Ik> iks;
    struct Transform {
        float rotate = 1, translate = 1, scale = 1, shear = 1;
        bool active = true;
    };
    std::vector<Transform> transforms;
    struct Path {
        float position = 0, spacing = 0, rotate = 1, translate = 1;
        bool active = true;
    };
    std::vector<Path> paths;
};

class Pose : public PoseValues {
public:
    explicit Pose(const SkeletonData::Impl& data);

    // Bones, attachments, draw order, constraints and colours back to their rest values
    // (colours to each slot's base).
    void reset();
    // Applies one animation at `time` seconds over the current values.
    void apply(const Animation& anim, float time, bool loop);
    // World transforms of every bone, then the ik constraints in order.
    void updateWorld();

    // Sets a skin (0: none, back to the default skin alone). Setup
    // attachments then come from it, then from the default skin; one the old
    // skin showed stays where the new skin has none of that name. Skin-scoped bones and
    // constraints are active only while their skin is set.
    void setSkin(int skin);
    // Adds a skin to the shown one: its attachments replace those of the
    // same name, its bones and constraints switch on too.
    void addSkin(int skin);
    // A slot's attachment of that name in the shown skins (the last added
    // first), then in the default skin; null when none has it.
    const Attachment* shownAttachment(int slot, const std::string& name) const;
    bool boneActive(int bone) const { return boneActive_[size_t(bone)] != 0; }
    // Whether a slot is drawn at all (its bone is active).
    bool slotActive(int slot) const { return boneActive(data_->slots[size_t(slot)].bone); }

    using Values = PoseValues;
    void save(Values& out) const { out = static_cast<const Values&>(*this); }
    void restore(const Values& v) { static_cast<Values&>(*this) = v; }
    // Crossfade: the values move from `from` toward the current ones by
    // alpha (0: `from`, 1: unchanged). Attachments, draw order and bends are
    // the current ones; a deform fades when `from` deformed the attachment
    // shown now (before 3.7: and showed it too). `turns`: the fade's own
    // memory of each bone's turn (empty when it begins), so that from 3.6 a
    // bone keeps the way round it took first.
    void blendFrom(const Values& from, float alpha, std::vector<float>& turns);
    // From 3.7: the deforms a fading-out animation keys for the attachments
    // shown now, into its values `from`, where it did not show them itself.
    void deformsOf(const Animation& anim, float time, bool loop, Values& from) const;

    // World (skeleton-space) vertices of a slot's attachment as x,y pairs;
    // returns the vertex count (0 when the slot shows nothing drawable).
    int worldVertices(int slot, std::vector<float>& out) const;

    const SkeletonData::Impl& data() const { return *data_; }

private:
    void updateBone(size_t i);
    // The world axes of a bone that takes only part of its parent's transform.
    static void inheritPartly(Bone& b, Inherit inherit, const Bone& parent);
    // A bone's world transform and its descendants'.
    void updateSubtree(int bone);
    // After a constraint set bones' world transforms: their locals follow
    // (so later constraints start from there) and their children move.
    void worldChanged(const std::vector<int>& changed);
    void applyTransform(const TransformData& t, const Transform& mix);
    void applyPath(const PathData& p, const Path& state);
    // The point `dist` along the current path (pathVerts_), with the
    // tangent's angle in radians.
    void pathPoint(const Attachment& path, float dist, float& x, float& y, float& angle);
    // The four control points of one curve of the current path.
    void curvePoints(const Attachment& path, int curve, const float* q[4]) const;
    void solveIk(const IkData& ik, const Ik& state);
    // Scales a bone along x by `mix` of (wanted / now), y too if uniform.
    void stretchBone(int bone, float wanted, float now, float mix, bool uniform);
    // Two bones turned fully so the chain reaches (tx, ty): in the parent's
    // frame (false when a bone does not take its parent's whole transform),
    // or by world angles.
    bool solveTwoBones(int first, int second, float tx, float ty, int bend);
    void solveTwoBonesInWorld(int first, int second, float tx, float ty, int bend);
    // Softness: a target near full reach pulled in toward the chain's root,
    // so the chain straightens only when the target is well out of reach.
    void soften(int first, float reach, float softness, float& tx, float& ty) const;
    // Turns a bone so its x axis points at (tx, ty), by `mix` of the way:
    // exactly in its parent's frame (false when the bone does not take its
    // parent's whole transform), or by world angles.
    bool aimLocal(int bone, float tx, float ty, float mix);
    void aim(int bone, float tx, float ty, float mix);
    // Whether a bone's world transform is mirrored (no bone, -1: not).
    bool mirrored(int bone) const;
    const SkeletonData::Impl* data_;
    std::vector<int> skins_;  // shown, in the order added; empty: the default skin alone
    // In the shown skins only, not the default skin.
    const Attachment* inShownSkins(int slot, const std::string& name) const;
    // Which bones and constraints the shown skins switch on.
    void activate();
    std::vector<const Attachment*> setup_;  // per slot, through the skin
    std::vector<char> boneActive_;
    // Bones a constraint moved carry the pass's mark (marks only grow, so
    // nothing needs clearing between passes).
    std::vector<uint32_t> moved_;
    uint32_t mark_ = 0;
    uint32_t nextMark();
    std::vector<Bone> setupBones_;  // the setup pose's locals
    // Scratch for path constraints: world control points, the length at the
    // end of each curve, spaces.
    std::vector<float> pathVerts_, pathLengths_, spaces_;
    std::vector<float> fineLengths_;  // per curve, its finer lengths once measured (else -1)
};

}  // namespace skel
