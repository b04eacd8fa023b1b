// The parsed, immutable skeleton: bones, slots, constraints, skins with their
// attachments, events and the animations' timelines. Shared by every node built on
// the same SkeletonData. Private to the skeleton runtime.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "skeleton/atlas.h"
#include "skeleton/skeleton.h"

namespace skel {

// How a bone takes its parent's world transform.
enum class Inherit { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };

enum class BlendMode { Normal, Additive, Multiply, Screen };

struct BoneData {
    std::string name;
    int parent = -1;  // always an earlier bone
    float length = 0;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    Inherit inherit = Inherit::Normal;
    bool skinRequired = false;  // active only while a skin listing it is set
};

// Turns one bone, or a parent and child pair, so the chain reaches a target bone.
struct IkData {
    std::string name;
    int order = -1;          // -1: the file gives none
    std::vector<int> bones;  // one bone, or a bone and its child
    int target = 0;
    float mix = 1;
    int bend = 1;  // +1: the joint bends counter-clockwise
    bool skinRequired = false;
    // 3.8, two bones: how far short of full reach the chain starts to slow,
    // straightening only when the target is that far out of reach.
    float softness = 0;
    // 3.8: a single bone scales along x to reach a nearer (compress) or
    // farther (stretch) target; two bones stretch when out of reach.
    // Uniform scales y with x.
    bool compress = false, stretch = false, uniform = false;
};

// Moves bones toward a target bone's transform (world or local, absolute or
// added to theirs), by a mix per part, with offsets.
struct TransformData {
    std::string name;
    int order = -1;
    bool skinRequired = false;
    std::vector<int> bones;
    int target = 0;
    float rotateMix = 1, translateMix = 1, scaleMix = 1, shearMix = 1;
    float offsetRotation = 0, offsetX = 0, offsetY = 0, offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
    bool local = false, relative = false;
};

// Lays bones along a path attachment shown by a slot.
struct PathData {
    enum class Position { Fixed, Percent };
    enum class Spacing { Length, Fixed, Percent };
    enum class Rotate { Tangent, Chain, ChainScale };
    std::string name;
    int order = -1;
    bool skinRequired = false;
    std::vector<int> bones;
    int target = 0;  // slot
    Position positionMode = Position::Percent;
    Spacing spacingMode = Spacing::Length;
    Rotate rotateMode = Rotate::Tangent;
    float offsetRotation = 0, position = 0, spacing = 0, rotateMix = 1, translateMix = 1;
};

// One constraint in the order constraints are solved.
struct ConstraintRef {
    enum Kind : uint8_t { Ik, Transform, Path };
    Kind kind = Ik;
    int index = 0;  // into that kind's list
};

struct SlotData {
    std::string name;
    int bone = 0;
    eng::Color4F color;
    bool hasDark = false;  // two-colour tint: `dark` is what the texture's black becomes
    eng::Color4F dark{0, 0, 0, 1};
    std::string attachment;  // setup attachment name, empty for none
    BlendMode blend = BlendMode::Normal;
};

struct Attachment {
    // Paths, clipping polygons and bounding boxes keep only vertices (like
    // an untextured mesh) and draw nothing themselves; a point keeps its
    // place and rotation in bone space.
    enum class Type { Region, Mesh, Path, Clipping, BoundingBox, Point };
    Type type = Type::Region;
    std::string name;
    eng::Color4F color;
    const AtlasRegion* region = nullptr;
    eng::Texture* texture = nullptr;  // the region's page image; null draws nothing

    // Region: the four corners in bone space (BL, TL, TR, BR as x,y pairs)
    // and their texture coordinates.
    float corners[8] = {};
    float cornerUVs[8] = {};

    // Mesh. Unweighted: `vertices` holds x,y per vertex in bone space.
    // Weighted: `bones` holds, per vertex, the influence count then the bone
    // indices; `vertices` holds x,y,weight per influence.
    bool weighted = false;
    int vertexCount = 0;
    std::vector<int> bones;
    std::vector<float> vertices;
    std::vector<float> regionUVs;  // 0..1 inside the region, v down
    std::vector<float> uvs;        // page coordinates
    std::vector<uint16_t> triangles;
    // Number of floats a deform key carries: x,y per vertex (unweighted) or
    // per influence (weighted).
    // Linked mesh that plays its parent mesh's deform keys, or null.
    const Attachment* deformParent = nullptr;
    // Clipping: the slot after which clipping ends (-1: the last one).
    int endSlot = -1;
    // Path: cumulative length at the end of each curve, in the setup pose.
    std::vector<float> lengths;
    bool closed = false, constantSpeed = true;
    // Point.
    float pointX = 0, pointY = 0, pointRotation = 0;
    // What only shapes a drawn picture (regions and meshes draw).
    bool draws() const { return type == Type::Region || type == Type::Mesh; }
    int deformLength() const { return weighted ? int(vertices.size() / 3 * 2) : vertexCount * 2; }
};

// Interpolation from one key to the next. A bezier is sampled when read at
// ten even steps of its parameter and played as the line through those
// points, as exporters' curves are meant to be played.
struct Curve {
    enum Kind : uint8_t { Linear, Stepped, Bezier };
    static constexpr int kSamples = 10;
    Kind kind = Linear;
    // Bezier: the points at parameter 0.1, 0.2, ... 1 (the last is 1, 1).
    float xs[kSamples] = {}, ys[kSamples] = {};
    static Curve bezier(float cx1, float cy1, float cx2, float cy2);
    // Maps the linear fraction between two keys to the curved one.
    float apply(float t) const;
};

struct BoneTimeline {
    enum Kind : uint8_t { Rotate, Translate, Scale, Shear };
    Kind kind = Rotate;
    int bone = 0;
    std::vector<float> times;
    std::vector<float> values;  // one (rotate) or two (x, y) per key
    std::vector<Curve> curves;  // one per key
};

struct AttachmentTimeline {
    int slot = 0;
    std::vector<float> times;
    std::vector<std::string> names;        // empty: no attachment
    std::vector<const Attachment*> shown;  // names resolved in the default skin
};

struct ColorTimeline {
    int slot = 0;
    std::vector<float> times;
    std::vector<eng::Color4F> colors;
    std::vector<eng::Color4F> darks;  // two-colour keys only
    std::vector<Curve> curves;
};

struct DeformTimeline {
    int slot = 0;
    const Attachment* attachment = nullptr;
    std::vector<float> times;
    // Per key, deformLength() floats: absolute vertex positions for
    // unweighted meshes, offsets added to each influence for weighted ones.
    std::vector<std::vector<float>> vertices;
    std::vector<Curve> curves;
};

struct DrawOrderTimeline {
    std::vector<float> times;
    std::vector<std::vector<int>> orders;  // slot indices in drawing order; empty: setup order
};

struct IkTimeline {
    int constraint = 0;
    std::vector<float> times;
    std::vector<float> mixes, softness;
    std::vector<int> bends;
    std::vector<uint8_t> compress, stretch;
    std::vector<Curve> curves;
};

// Keys of a transform constraint's four mixes (rotate, translate, scale,
// shear) or a path constraint's position, spacing or two mixes (rotate,
// translate): `width` values per key.
struct ConstraintTimeline {
    enum Kind : uint8_t { Transform, PathPosition, PathSpacing, PathMix };
    Kind kind = Transform;
    int constraint = 0;
    int width = 4;
    std::vector<float> times;
    std::vector<float> values;
    std::vector<Curve> curves;
};

struct EventTimeline {
    std::vector<float> times;
    std::vector<Event> events;  // one per key
};

struct Animation {
    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> bones;
    std::vector<AttachmentTimeline> attachments;
    std::vector<ColorTimeline> colors;
    std::vector<DeformTimeline> deforms;
    std::vector<IkTimeline> iks;
    std::vector<ConstraintTimeline> constraints;
    DrawOrderTimeline drawOrder;
    EventTimeline events;
};

// A named set of attachments per slot. Skins after the default one may also
// switch on skin-scoped bones and constraints (by index).
struct Skin {
    std::string name;
    // Per slot, attachments by name. Node-based map, so Attachment pointers
    // stay valid.
    std::vector<std::unordered_map<std::string, Attachment>> attachments;
    std::vector<int> bones, iks, transforms, paths;
};

struct SkeletonData::Impl {
    std::string name;  // the JSON file, for log lines
    // The exporter's version as major * 100 + minor (307 for "3.7.94"): some
    // poses follow the rules of the version that wrote the file. A file that
    // gives none is taken as the latest 3.x.
    int version = 308;
    float width = 0, height = 0;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<IkData> iks;  // in file order
    std::vector<TransformData> transforms;
    std::vector<PathData> paths;
    std::vector<ConstraintRef> constraintOrder;  // every constraint, as solved
    std::vector<Skin> skins;                     // [0] is the default skin (maybe empty)
    std::vector<Event> events;                   // the declared events with their default values
    std::vector<Animation> animations;
    std::vector<AnimationInfo> infos;                 // parallel to animations
    std::vector<const Attachment*> setupAttachments;  // per slot, may be null
    Atlas atlas;

    int findBone(const std::string& n) const;
    int findSlot(const std::string& n) const;
    const Animation* findAnimation(const std::string& n) const;
    int findSkin(const std::string& n) const;
    // The named attachment of a slot in exactly that skin, or null.
    const Attachment* attachmentIn(int skin, int slot, const std::string& n) const;
    // Looked up in `skin`, then in the default skin.
    const Attachment* attachment(int slot, const std::string& n, int skin = 0) const;
};

// Parses skeleton JSON against an atlas at a scale into `out`. False with a
// reason on any malformed, mistyped or inconsistent input.
bool readSkeletonJson(const std::string& text, float scale, SkeletonData::Impl& out, std::string& error);
// The same from a file parsed ahead.
bool readSkeletonJson(const SkeletonFile& file, float scale, SkeletonData::Impl& out, std::string& error);
// The same from a binary export (.skel) of 3.7 or 3.8.
bool readSkeletonBinary(const std::string& bytes, float scale, SkeletonData::Impl& out, std::string& error);

}  // namespace skel
