// Skeleton JSON reader (3.x layouts: bones, slots, constraints, skins, events, animations).
//
// Everything is checked as it is read: a wrong type, an unknown bone, slot or
// region, an index out of range or keys out of time order refuse the whole
// file, so the runtime never reads past its own arrays later. Attachment
// names that no skin has are kept as names and show nothing, as the editor
// does.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "engine/files.h"
#include "skeleton/build.h"
#include "skeleton/json.h"

namespace skel {

namespace {

// No real file nests this deep; parsing stops here, before the key counting
// could run off the stack.
constexpr int kMaxDepth = 64;
// A missing key and an explicit null both come back as nullptr, so callers fall back to their
// default for either. The pointer leads into the parsed document itself and holds only as long as
// that document does.
const Json* field(const Json& o, const char* key) {
    if (!o.is_object()) fail(std::string("expected an object around '") + key + "'");
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return nullptr;
    return &*it;
}

// The value is checked as a double before it is narrowed, so infinities, NaN and magnitudes above
// 1e9 are refused and the cast to float cannot overflow. The default is returned as given, without
// these checks.
float num(const Json& o, const char* key, float def) {
    const Json* v = field(o, key);
    if (!v) return def;
    if (!v->is_number()) fail(std::string("'") + key + "' is not a number");
    double d = v->get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e9) fail(std::string("'") + key + "' is out of range");
    return float(d);
}

// The default stands in for a missing or null key. An empty string in the file is returned as
// empty, which is why several callers test the result with empty().
std::string str(const Json& o, const char* key, const std::string& def) {
    const Json* v = field(o, key);
    if (!v) return def;
    if (!v->is_string()) fail(std::string("'") + key + "' is not a string");
    return v->get<std::string>();
}

// Numbers such as 0 and 1 are refused here; the flag has to be a JSON true or false.
bool boolean(const Json& o, const char* key, bool def) {
    const Json* v = field(o, key);
    if (!v) return def;
    if (!v->is_boolean()) fail(std::string("'") + key + "' is not true or false");
    return v->get<bool>();
}

// Hands back the same value it was given, so the check can sit right inside a range-for without
// copying the list. An empty list passes; callers that need an entry test for that themselves.
const Json& arrayOf(const Json& v, const std::string& what) {
    if (!v.is_array()) fail("'" + what + "' is not a list");
    return v;
}

// The counterpart of arrayOf for objects. It also returns its argument by reference, which the
// iterator loops below depend on.
const Json& objectOf(const Json& v, const std::string& what) {
    if (!v.is_object()) fail("'" + what + "' is not an object");
    return v;
}

// Holds every element to the same limits as num, so one bad entry refuses the whole list. An empty
// list gives an empty vector.
std::vector<float> numbers(const Json& v, const std::string& what) {
    arrayOf(v, what);
    std::vector<float> out;
    out.reserve(v.size());
    for (const Json& e : v) {
        if (!e.is_number()) fail("'" + what + "' holds a value that is not a number");
        double d = e.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 1e9) fail("'" + what + "' holds a value out of range");
        out.push_back(float(d));
    }
    return out;
}

// Takes both letter cases; -1 marks anything that is not a hex digit, and color tests for it.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "RRGGBBAA" (or "RRGGBB").
eng::Color4F color(const Json& o, const char* key, eng::Color4F def) {
    // A missing key, a null and an empty string all end up as the default.
    std::string s = str(o, key, "");
    if (s.empty()) return def;
    if (s.size() != 8 && s.size() != 6) fail(std::string("'") + key + "' is not a colour");
    // Starting at 1 leaves alpha opaque when the text has just six digits.
    float c[4] = {1, 1, 1, 1};
    // Each pair of digits is one channel. "ff8000" has three pairs: 255/255 = 1, 128/255 = about
    // 0.502 and 0, with alpha left at 1.
    for (size_t i = 0; i < s.size() / 2; ++i) {
        int hi = hexDigit(s[2 * i]), lo = hexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) fail(std::string("'") + key + "' is not a colour");
        c[i] = float(hi * 16 + lo) / 255.0f;
    }
    return {c[0], c[1], c[2], c[3]};
}

// A key without "curve" and one that says "linear" get the same default-built Curve. The other
// forms are "stepped", a list of four bezier numbers, or a plain number with its companions beside
// it in the key.
Curve curve(const Json& key) {
    const Json* v = field(key, "curve");
    if (!v) return {};
    if (v->is_string()) {
        std::string s = v->get<std::string>();
        if (s == "stepped") return {Curve::Stepped};
        if (s != "linear") fail("unknown curve '" + s + "'");
        return {};
    }
    // Here all four control values sit in one list, and any other count is refused.
    if (v->is_array()) {
        std::vector<float> p = numbers(*v, "curve");
        if (p.size() != 4) fail("a bezier curve needs four numbers");
        return Curve::bezier(p[0], p[1], p[2], p[3]);
    }
    // Newer layout: curve = cx1, then c2, c3, c4.
    if (v->is_number())
        return Curve::bezier(num(key, "curve", 0), num(key, "c2", 0), num(key, "c3", 1), num(key, "c4", 1));
    fail("'curve' is neither a name nor numbers");
}

// A key's time, checked to be in order after `last`.
float jsonKeyTime(const Json& key, float& last, float& duration, const std::string& what) {
    // A key without "time" counts as time 0. `last` and `duration` are passed by reference: the
    // caller starts `last` at 0 for each timeline and hands in the same variable for every key,
    // while `duration` belongs to the whole animation.
    return keyTime(num(objectOf(key, what), "time", 0), last, duration, what);
}

// A "transform" name settles the mode, and the two older flags are then not looked at. Without it
// the flags decide, each counting as true when absent.
Inherit inheritMode(const Json& b) {
    std::string t = str(b, "transform", "");
    if (t.empty()) {
        // Older files: two flags instead of a mode.
        bool rot = boolean(b, "inheritRotation", true), scale = boolean(b, "inheritScale", true);
        // The case with both flags off has to be tested first, since either of the single tests
        // below would also match it.
        if (!rot && !scale) return Inherit::OnlyTranslation;
        if (!scale) return Inherit::NoScale;
        if (!rot) return Inherit::NoRotationOrReflection;
        return Inherit::Normal;
    }
    if (t == "normal") return Inherit::Normal;
    if (t == "onlyTranslation") return Inherit::OnlyTranslation;
    if (t == "noRotationOrReflection") return Inherit::NoRotationOrReflection;
    if (t == "noScale") return Inherit::NoScale;
    if (t == "noScaleOrReflection") return Inherit::NoScaleOrReflection;
    fail("unknown bone transform '" + t + "'");
}

// A slot that names no blend mode gets normal; a name outside these four refuses the file.
BlendMode blendMode(const Json& s) {
    std::string b = str(s, "blend", "normal");
    if (b == "normal") return BlendMode::Normal;
    if (b == "additive") return BlendMode::Additive;
    if (b == "multiply") return BlendMode::Multiply;
    if (b == "screen") return BlendMode::Screen;
    fail("unknown blend mode '" + b + "'");
}

// Bones are added in file order and a parent is looked up among those added so far. A bone listed
// before its parent, or naming itself as parent, is therefore refused, and a parent's index is
// lower than its child's.
void readBones(const Json& root, float scale, SkeletonData::Impl& d) {
    const Json* bones = field(root, "bones");
    if (!bones) fail("no bones");
    for (const Json& b : arrayOf(*bones, "bones")) {
        objectOf(b, "bone");
        BoneData bd;
        bd.name = str(b, "name", "");
        std::string parent = str(b, "parent", "");
        if (!parent.empty()) {
            // No "parent" leaves bd.parent at its initial value; a name that is given has to
            // resolve.
            bd.parent = d.findBone(parent);
            if (bd.parent < 0) fail("bone '" + bd.name + "' has an unknown parent '" + parent + "'");
        }
        // Lengths and positions take the import scale. Rotation, scale and shear below do not
        // depend on the size of the units and are kept as written.
        bd.length = num(b, "length", 0) * scale;
        bd.x = num(b, "x", 0) * scale;
        bd.y = num(b, "y", 0) * scale;
        bd.rotation = num(b, "rotation", 0);
        bd.scaleX = num(b, "scaleX", 1);
        bd.scaleY = num(b, "scaleY", 1);
        bd.shearX = num(b, "shearX", 0);
        bd.shearY = num(b, "shearY", 0);
        bd.inherit = inheritMode(b);
        bd.skinRequired = boolean(b, "skin", false);
        addBone(d, std::move(bd));
    }
    // An empty "bones" list gets past arrayOf, so it is refused here like a missing one.
    if (d.bones.empty()) fail("no bones");
}

// "dark": RRGGBB, the colour a two-colour tinted slot gives black.
void readDarkColor(const Json& s, SlotData& sd) {
    // The presence of the key is what switches two-colour tinting on, so it is tested before the
    // colour is read.
    if (!field(s, "dark")) return;
    sd.hasDark = true;
    sd.dark = color(s, "dark", {});
    // Alpha is forced to 1 whatever the text held: "00000080" still ends up as opaque black.
    sd.dark.a = 1;
}

// Needs the bones in place, as each slot is tied to one by index. A file without slots is
// accepted, unlike one without bones.
void readSlots(const Json& root, SkeletonData::Impl& d) {
    const Json* slots = field(root, "slots");
    if (!slots) return;
    for (const Json& s : arrayOf(*slots, "slots")) {
        objectOf(s, "slot");
        SlotData sd;
        sd.name = str(s, "name", "");
        std::string bone = str(s, "bone", "");
        sd.bone = d.findBone(bone);
        if (sd.bone < 0) fail("slot '" + sd.name + "' has an unknown bone '" + bone + "'");
        sd.color = color(s, "color", {});
        readDarkColor(s, sd);
        // The name is stored without looking it up, since skins are read later.
        sd.attachment = str(s, "attachment", "");
        sd.blend = blendMode(s);
        addSlot(d, std::move(sd));
    }
}

// A constraint's bone names, as indices.
std::vector<int> constrainedBones(const Json& j, const SkeletonData::Impl& d, const std::string& what) {
    // The result keeps the order of the file's list. At least one bone is required, so code that
    // uses a constraint can count on a first entry.
    const Json* bones = field(j, "bones");
    if (!bones) fail(what + " has no bones");
    std::vector<int> out;
    for (const Json& b : arrayOf(*bones, "bones")) {
        // An entry that is not a string is treated like an unknown name and refused with the same
        // message.
        int bi = b.is_string() ? d.findBone(b.get<std::string>()) : -1;
        if (bi < 0) fail(what + " names an unknown bone");
        out.push_back(bi);
    }
    if (out.empty()) fail(what + " has no bones");
    return out;
}

// What every constraint has: name, order, skin flag and bones. Returns how
// error messages name it.
template <class C>
std::string readConstraintHead(const Json& j, const char* kind, const SkeletonData::Impl& d, C& c) {
    // Fills the fields the ik, transform and path constraint types share, which is why it is a
    // template. Bones must have been read before, because the names are turned into indices here.
    objectOf(j, kind);
    c.name = str(j, "name", "");
    std::string what = std::string(kind) + " '" + c.name + "'";
    // A missing order becomes -1, and so does anything below -1. The cast drops fractions, so 2.7
    // gives 2.
    c.order = int(std::clamp(num(j, "order", -1), -1.0f, 1e6f));
    c.skinRequired = boolean(j, "skin", false);
    c.bones = constrainedBones(j, d, what);
    return what;
}

// A constraint's place in d.transforms is the index that skins and animation timelines store, so
// the order of this list has to stay as it was read.
void readTransforms(const Json& root, float scale, SkeletonData::Impl& d) {
    const Json* list = field(root, "transform");
    if (!list) return;
    for (const Json& j : arrayOf(*list, "transform")) {
        TransformData t;
        std::string what = readConstraintHead(j, "transform constraint", d, t);
        std::string target = str(j, "target", "");
        t.target = d.findBone(target);
        if (t.target < 0) fail(what + " has an unknown target '" + target + "'");
        t.local = boolean(j, "local", false);
        t.relative = boolean(j, "relative", false);
        t.offsetRotation = num(j, "rotation", 0);
        // Just the x and y offsets are distances and take the scale.
        t.offsetX = num(j, "x", 0) * scale;
        t.offsetY = num(j, "y", 0) * scale;
        // Scale offsets default to 0, not 1 as a bone's scale does: a missing offset is meant to
        // change nothing.
        t.offsetScaleX = num(j, "scaleX", 0);
        t.offsetScaleY = num(j, "scaleY", 0);
        t.offsetShearY = num(j, "shearY", 0);
        // Mixes default to 1, which is also the default readTransformTimelines gives a key that
        // leaves one out.
        t.rotateMix = num(j, "rotateMix", 1);
        t.translateMix = num(j, "translateMix", 1);
        t.scaleMix = num(j, "scaleMix", 1);
        t.shearMix = num(j, "shearMix", 1);
        d.transforms.push_back(std::move(t));
    }
}

template <class Mode>
Mode modeOf(const Json& j, const char* key, const char* def,
            const std::vector<std::pair<const char*, Mode>>& names) {
    // The default goes through the same search as a value from the file, so `def` must itself be
    // one of `names`.
    std::string v = str(j, key, def);
    for (const auto& [n, m] : names)
        if (v == n) return m;
    fail(std::string("unknown ") + key + " '" + v + "'");
}

// Unlike the other constraints, a path constraint targets a slot, so the slots must have been read
// by now. The modes are read before position and spacing because they decide whether those two are
// distances.
void readPaths(const Json& root, float scale, SkeletonData::Impl& d) {
    const Json* list = field(root, "path");
    if (!list) return;
    using P = PathData;
    for (const Json& j : arrayOf(*list, "path")) {
        PathData p;
        std::string what = readConstraintHead(j, "path constraint", d, p);
        std::string target = str(j, "target", "");
        p.target = d.findSlot(target);
        if (p.target < 0) fail(what + " has an unknown target slot '" + target + "'");
        p.positionMode = modeOf<P::Position>(
            j, "positionMode", "percent", {{"fixed", P::Position::Fixed}, {"percent", P::Position::Percent}});
        p.spacingMode = modeOf<P::Spacing>(
            j, "spacingMode", "length",
            {{"length", P::Spacing::Length}, {"fixed", P::Spacing::Fixed}, {"percent", P::Spacing::Percent}});
        p.rotateMode = modeOf<P::Rotate>(j, "rotateMode", "tangent",
                                         {{"tangent", P::Rotate::Tangent},
                                          {"chain", P::Rotate::Chain},
                                          {"chainScale", P::Rotate::ChainScale}});
        p.offsetRotation = num(j, "rotation", 0);
        // A fixed position is a distance and takes the scale, a percent one is a fraction and does
        // not. With scale 0.5, a fixed 100 becomes 50 while a percent 0.25 stays 0.25.
        p.position = num(j, "position", 0) * (p.positionMode == P::Position::Fixed ? scale : 1);
        // Here two of the three modes, length and fixed, are distances; percent alone stays
        // unscaled.
        p.spacing = num(j, "spacing", 0) * (p.spacingMode == P::Spacing::Percent ? 1 : scale);
        p.rotateMix = num(j, "rotateMix", 1);
        p.translateMix = num(j, "translateMix", 1);
        d.paths.push_back(std::move(p));
    }
}

template <class T>
int findConstraint(const std::vector<T>& list, const std::string& name) {
    // A linear search in which the first match wins if two constraints share a name. The index
    // returned is the one timelines and skins keep; -1 means no such name.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return int(i);
    return -1;
}

// An animation's keys for one kind of constraint: {name: [keys]}, each key
// giving `keys` (with their defaults) times `mul`.
void readConstraintTimelines(const Json& j, ConstraintTimeline::Kind kind, int constraint,
                             const std::vector<std::pair<const char*, float>>& keys, float mul,
                             Animation& an) {
    // Values go into one flat list with `width` numbers per key, so key i starts at i * width. For
    // a transform constraint the width is 4, and its third key takes values 8 to 11. Times and
    // curves have one entry per key.
    ConstraintTimeline t;
    t.kind = kind;
    t.constraint = constraint;
    t.width = int(keys.size());
    float last = 0;
    for (const Json& k : arrayOf(j, "constraint keys")) {
        t.times.push_back(jsonKeyTime(k, last, an.duration, "constraint keys"));
        // The factor applies to the default as well as to a value from the file, so defaults must
        // be given in file units.
        for (const auto& [key, def] : keys) t.values.push_back(num(k, key, def) * mul);
        t.curves.push_back(curve(k));
    }
    // An empty key list adds no timeline, so each one stored here has at least one key.
    if (!t.times.empty()) an.constraints.push_back(std::move(t));
}

void readTransformTimelines(const Json& tj, const SkeletonData::Impl& d, Animation& an) {
    // objectOf returns tj itself, so begin() and tj.end() belong to the same object and may be
    // compared. The other loops of this shape rely on the same thing.
    for (auto it = objectOf(tj, "transform").begin(); it != tj.end(); ++it) {
        int c = findConstraint(d.transforms, it.key());
        if (c < 0)
            fail("animation '" + an.name + "' names an unknown transform constraint '" + it.key() + "'");
        readConstraintTimelines(it.value(), ConstraintTimeline::Transform, c,
                                {{"rotateMix", 1}, {"translateMix", 1}, {"scaleMix", 1}, {"shearMix", 1}}, 1,
                                an);
    }
}

// Runs after the bones, since both the constrained bones and the target are looked up by name.
void readIk(const Json& root, float scale, SkeletonData::Impl& d) {
    const Json* iks = field(root, "ik");
    if (!iks) return;
    for (const Json& j : arrayOf(*iks, "ik")) {
        IkData ik;
        std::string what = readConstraintHead(j, "ik constraint", d, ik);
        std::string target = str(j, "target", "");
        ik.target = d.findBone(target);
        if (ik.target < 0) fail(what + " has an unknown target '" + target + "'");
        ik.mix = num(j, "mix", 1);
        // The flag becomes a sign, +1 or -1, and readIkTimelines stores its keys the same way.
        ik.bend = boolean(j, "bendPositive", true) ? 1 : -1;
        ik.compress = boolean(j, "compress", false);
        ik.stretch = boolean(j, "stretch", false);
        ik.uniform = boolean(j, "uniform", false);
        // Softness is a distance and so is scaled; the mix is a plain fraction.
        ik.softness = num(j, "softness", 0) * scale;
        addIk(d, std::move(ik));
    }
}

// Each constraint holds an object of timeline kind to key list. The constraint's own modes choose
// the scaling, matching what readPaths did for the setup values, so keyed and unkeyed numbers
// share the same units.
void readPathTimelines(const Json& pj, float scale, const SkeletonData::Impl& d, Animation& an) {
    using T = ConstraintTimeline;
    for (auto it = objectOf(pj, "paths").begin(); it != pj.end(); ++it) {
        int c = findConstraint(d.paths, it.key());
        if (c < 0) fail("animation '" + an.name + "' names an unknown path constraint '" + it.key() + "'");
        // The constraint is needed for its position and spacing modes, which the animation's keys
        // do not repeat.
        const PathData& p = d.paths[size_t(c)];
        for (auto tl = objectOf(it.value(), it.key()).begin(); tl != it.value().end(); ++tl) {
            const std::string& kind = tl.key();
            // With scale 0.5, a key of 40 on a fixed position is stored as 20, and a key of 0.4 on
            // a percent position stays 0.4.
            if (kind == "position")
                readConstraintTimelines(tl.value(), T::PathPosition, c, {{"position", 0}},
                                        p.positionMode == PathData::Position::Fixed ? scale : 1, an);
            else if (kind == "spacing")
                readConstraintTimelines(tl.value(), T::PathSpacing, c, {{"spacing", 0}},
                                        p.spacingMode == PathData::Spacing::Percent ? 1 : scale, an);
            else if (kind == "mix")
                readConstraintTimelines(tl.value(), T::PathMix, c, {{"rotateMix", 1}, {"translateMix", 1}}, 1,
                                        an);
            else fail("unknown path constraint timeline '" + kind + "'");
        }
    }
}

// Every key adds one entry to each list of the timeline, so one index serves them all. What a key
// leaves out falls back to the format's defaults (mix 1, softness 0, positive bend), not to the
// constraint's setup values.
void readIkTimelines(const Json& ikJ, float scale, const SkeletonData::Impl& d, Animation& an) {
    for (auto it = objectOf(ikJ, "ik").begin(); it != ikJ.end(); ++it) {
        int ik = findConstraint(d.iks, it.key());
        if (ik < 0) fail("animation '" + an.name + "' names an unknown ik constraint '" + it.key() + "'");
        IkTimeline t;
        t.constraint = ik;
        float last = 0;
        for (const Json& k : arrayOf(it.value(), it.key())) {
            t.times.push_back(jsonKeyTime(k, last, an.duration, "ik"));
            t.mixes.push_back(num(k, "mix", 1));
            t.softness.push_back(num(k, "softness", 0) * scale);
            t.bends.push_back(boolean(k, "bendPositive", true) ? 1 : -1);
            t.compress.push_back(boolean(k, "compress", false));
            t.stretch.push_back(boolean(k, "stretch", false));
            t.curves.push_back(curve(k));
        }
        // A constraint with no keys leaves no timeline behind.
        if (!t.times.empty()) an.iks.push_back(std::move(t));
    }
}

void readRegion(const Json& j, float scale, Attachment& a, const SkeletonData::Impl& d) {
    // The region is looked up by "path", or by the attachment's name when there is none, so a.name
    // must be set before this is called.
    findRegion(d, str(j, "path", a.name), a);
    // The numbers are passed on unscaled, with the scale beside them. A missing width or height
    // goes in as -1, which keeps it apart from a size of 0 in the file.
    placeRegion({num(j, "x", 0), num(j, "y", 0), num(j, "scaleX", 1), num(j, "scaleY", 1),
                 num(j, "rotation", 0), num(j, "width", -1), num(j, "height", -1)},
                scale, a);
}

// All three lists are required. They are checked as plain numbers here and then handed to setMesh
// together with the bone count.
void readMesh(const Json& j, float scale, Attachment& a, int boneCount) {
    const Json* uvsJ = field(j, "uvs");
    const Json* trisJ = field(j, "triangles");
    const Json* vertsJ = field(j, "vertices");
    if (!uvsJ || !trisJ || !vertsJ) fail("mesh '" + a.name + "' lacks uvs, triangles or vertices");
    std::vector<int> triangles;
    for (float f : numbers(*trisJ, "triangles")) {
        // JSON numbers arrive as floats, so an index must survive the trip to int and back: 2.5
        // becomes 2 and is refused. numbers has already capped the size at 1e9, so the cast fits
        // an int.
        if (float(int(f)) != f) fail("mesh '" + a.name + "' has a triangle index out of range");
        triangles.push_back(int(f));
    }
    setMesh(numbers(*uvsJ, "uvs"), triangles, numbers(*vertsJ, "vertices"), scale, a, boneCount);
}

// A path (bezier control points: in, point, out per anchor), clipping
// polygon or bounding box: "vertexCount" points.
void readOutline(const Json& j, float scale, Attachment& a, const SkeletonData::Impl& d) {
    // A missing count reads as 0. The range is tested before the casts, so they act on small
    // values, and the last test refuses fractions such as 3.5.
    float count = num(j, "vertexCount", 0);
    if (count < 0 || count > 65535 || float(int(count)) != count)
        fail("'" + a.name + "' has a bad vertex count");
    // The count has to be in the attachment before setVertices runs, since that call is given it
    // through `a` and not as an argument.
    a.vertexCount = int(count);
    const Json* vertsJ = field(j, "vertices");
    if (!vertsJ) fail("'" + a.name + "' has no vertices");
    setVertices(numbers(*vertsJ, "vertices"), scale, a, int(d.bones.size()));
    // A bounding box is nothing but its vertices, so it is done here.
    if (a.type == Attachment::Type::BoundingBox) return;
    if (a.type == Attachment::Type::Clipping) {
        std::string end = str(j, "end", "");
        // No "end" is allowed and passed on as -1. An end slot that is named but unknown refuses
        // the file, so the two cases are kept apart.
        int endSlot = end.empty() ? -1 : d.findSlot(end);
        if (!end.empty() && endSlot < 0)
            fail("clipping '" + a.name + "' ends at an unknown slot '" + end + "'");
        finishClipping(a, endSlot);
        return;
    }
    a.closed = boolean(j, "closed", false);
    a.constantSpeed = boolean(j, "constantSpeed", true);
    // "lengths" may be absent; finishPath then gets an empty list.
    const Json* lengths = field(j, "lengths");
    finishPath(a, lengths ? numbers(*lengths, "lengths") : std::vector<float>{}, scale);
}

void readSkin(const Json& attachments, float scale, SkeletonData::Impl& d, int skin,
              std::vector<LinkedMesh>& linked) {
    // The layout is slot name, then attachment key, then the attachment. The skin's attachment
    // list must already have an entry for every slot, which readSkins sees to before calling.
    for (auto it = objectOf(attachments, "skin").begin(); it != attachments.end(); ++it) {
        int slot = d.findSlot(it.key());
        if (slot < 0) fail("the skin names an unknown slot '" + it.key() + "'");
        for (auto at = objectOf(it.value(), it.key()).begin(); at != it.value().end(); ++at) {
            const Json& j = objectOf(at.value(), at.key());
            std::string type = str(j, "type", "region");
            Attachment a;
            // Three names are in play. The key is what the attachment is stored under, "name"
            // defaults to the key, and "path" defaults to "name". With key "a", name "b" and no
            // path, the entry is stored under "a" and region "b" is looked up.
            a.name = str(j, "name", at.key());
            a.color = color(j, "color", {});
            if (type == "region") {
                a.type = Attachment::Type::Region;
                readRegion(j, scale, a, d);
            } else if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh") {
                a.type = Attachment::Type::Mesh;
                findRegion(d, str(j, "path", a.name), a);
                readMesh(j, scale, a, int(d.bones.size()));
            } else if (type == "linkedmesh") {
                a.type = Attachment::Type::Mesh;
                findRegion(d, str(j, "path", a.name), a);
                // A linked mesh takes its shape from a parent that may not have been read yet,
                // perhaps in a later skin. So just its place and the parent's name are noted here,
                // and linkMeshes joins them once all skins are in. The "deform" flag falls back to
                // the older "ffd", then to true.
                linked.push_back({skin, slot, at.key(), str(j, "parent", ""), str(j, "skin", "default"),
                                  boolean(j, "deform", boolean(j, "ffd", true))});
            } else if (type == "clipping" || type == "path" || type == "boundingbox") {
                // These three types share the vertex layout; readOutline looks at a.type to decide
                // what else to read, so the type is set first.
                a.type = type == "path"       ? Attachment::Type::Path
                         : type == "clipping" ? Attachment::Type::Clipping
                                              : Attachment::Type::BoundingBox;
                readOutline(j, scale, a, d);
            } else if (type == "point") {
                a.type = Attachment::Type::Point;
                // A point has a place and an angle but no image, so no region is looked up. The
                // angle is not scaled.
                a.pointX = num(j, "x", 0) * scale;
                a.pointY = num(j, "y", 0) * scale;
                a.pointRotation = num(j, "rotation", 0);
            } else {
                fail("unknown attachment type '" + type + "'");
            }
            // Stored under the key and not a.name, as the key is what slots, attachment timelines
            // and deform timelines refer to.
            d.skins[size_t(skin)].attachments[size_t(slot)][at.key()] = std::move(a);
        }
    }
}

// Names in a skin's "bones", "ik", "transform" or "path" list, as indices.
std::vector<int> skinScoped(const Json& s, const char* key, const std::string& skin,
                            const std::function<int(const std::string&)>& find) {
    // The caller passes the lookup, so the same code serves bones and all three kinds of
    // constraint; `find` must return a negative number for an unknown name. A missing list gives
    // an empty result.
    std::vector<int> out;
    const Json* list = field(s, key);
    if (!list) return out;
    for (const Json& n : arrayOf(*list, key)) {
        int i = n.is_string() ? find(n.get<std::string>()) : -1;
        if (i < 0) fail("skin '" + skin + "' lists an unknown " + key + " entry");
        out.push_back(i);
    }
    return out;
}

// 3.8 and later: a list of {name, attachments, bones, ik, transform, path};
// before: an object of skin name -> attachments.
void readSkins(const Json& root, float scale, SkeletonData::Impl& d) {
    // The default skin exists at index 0 even if the file does not mention it. Any skins already
    // in `d` are dropped.
    d.skins.assign(1, {});
    d.skins[0].name = "default";
    const Json* skins = field(root, "skins");
    std::vector<std::pair<std::string, const Json*>> found;  // name, attachments (maybe null)
    std::vector<const Json*> entries;                        // the 3.8 skin objects
    if (!skins) {
        // No skins at all: an empty default skin.
    } else if (skins->is_object()) {
        // In this layout a skin is just its attachments, so a null is stored to show there are no
        // bone or constraint lists to read. `found` and `entries` must grow in step, since the
        // loop below uses one index for both.
        for (auto it = skins->begin(); it != skins->end(); ++it) {
            found.emplace_back(it.key(), &it.value());
            entries.push_back(nullptr);
        }
    } else if (skins->is_array()) {
        for (const Json& s : *skins) {
            // Attachments may be missing here: such a skin can still list bones and constraints.
            // The pointers lead into the document, which outlives this function.
            found.emplace_back(str(objectOf(s, "skin"), "name", ""), field(s, "attachments"));
            entries.push_back(&s);
        }
    } else {
        fail("'skins' is neither an object nor a list");
    }
    std::vector<LinkedMesh> linked;
    // Leaves room for the default skin plus one per entry, so adding skins does not have to move
    // the ones already read.
    d.skins.reserve(found.size() + 1);
    for (size_t k = 0; k < found.size(); ++k) {
        const std::string& name = found[k].first;
        const int index = skinNamed(d, name);
        Skin& skin = d.skins[size_t(index)];
        // readSkin writes by slot index, so the list needs its full length first.
        skin.attachments.resize(d.slots.size());
        if (const Json* s = entries[k]) {
            // The lists hold indices into the bones and constraints, so all of those must have
            // been read before the skins.
            skin.bones = skinScoped(*s, "bones", name, [&](const std::string& n) { return d.findBone(n); });
            skin.iks =
                skinScoped(*s, "ik", name, [&](const std::string& n) { return findConstraint(d.iks, n); });
            skin.transforms = skinScoped(
                *s, "transform", name, [&](const std::string& n) { return findConstraint(d.transforms, n); });
            skin.paths = skinScoped(*s, "path", name,
                                    [&](const std::string& n) { return findConstraint(d.paths, n); });
        }
        if (found[k].second) readSkin(*found[k].second, scale, d, index, linked);
    }
    // Covers the default skin when the file has no entry for it. After this every skin has one
    // attachment map per slot.
    for (Skin& s : d.skins) s.attachments.resize(d.slots.size());
    // Must come last: a linked mesh may name a parent in any skin, so all of them have to be
    // filled.
    linkMeshes(d, linked);
}

// Each bone holds an object of timeline kind to key list, and each kind with at least one key
// becomes a BoneTimeline of its own.
void readBoneTimelines(const Json& bonesJ, float scale, const SkeletonData::Impl& d, Animation& an) {
    for (auto it = objectOf(bonesJ, "bones").begin(); it != bonesJ.end(); ++it) {
        int bone = d.findBone(it.key());
        if (bone < 0) fail("animation '" + an.name + "' names an unknown bone '" + it.key() + "'");
        for (auto tl = objectOf(it.value(), it.key()).begin(); tl != it.value().end(); ++tl) {
            BoneTimeline t;
            t.bone = bone;
            const std::string& kind = tl.key();
            // `def` is what a missing x or y means and `mul` the factor for both. Translation is a
            // distance and takes the import scale; scale keys default to 1, so a key that gives
            // just x leaves y unchanged.
            float def = 0, mul = 1;
            if (kind == "rotate") t.kind = BoneTimeline::Rotate;
            else if (kind == "translate") {
                t.kind = BoneTimeline::Translate;
                mul = scale;
            } else if (kind == "scale") {
                t.kind = BoneTimeline::Scale;
                def = 1;
            } else if (kind == "shear") t.kind = BoneTimeline::Shear;
            else fail("unknown bone timeline '" + kind + "'");
            float last = 0;
            for (const Json& k : arrayOf(tl.value(), kind)) {
                t.times.push_back(jsonKeyTime(k, last, an.duration, kind));
                // Rotation stores one number per key and the other kinds two, so key i starts at i
                // for rotation and at 2 * i for the rest.
                if (t.kind == BoneTimeline::Rotate) {
                    // The angle is looked for under "angle", then "value", then taken as 0. The
                    // inner call runs first, so a "value" of the wrong type is refused even when
                    // "angle" is there.
                    t.values.push_back(num(k, "angle", num(k, "value", 0)));
                } else {
                    t.values.push_back(num(k, "x", def) * mul);
                    t.values.push_back(num(k, "y", def) * mul);
                }
                t.curves.push_back(curve(k));
            }
            if (!t.times.empty()) an.bones.push_back(std::move(t));
        }
    }
}

// Handles the two families of slot timeline: attachment switches, which have no curve because a
// name cannot be blended, and colours, which do.
void readSlotTimelines(const Json& slotsJ, const SkeletonData::Impl& d, Animation& an) {
    for (auto it = objectOf(slotsJ, "slots").begin(); it != slotsJ.end(); ++it) {
        int slot = d.findSlot(it.key());
        if (slot < 0) fail("animation '" + an.name + "' names an unknown slot '" + it.key() + "'");
        for (auto tl = objectOf(it.value(), it.key()).begin(); tl != it.value().end(); ++tl) {
            const std::string& kind = tl.key();
            float last = 0;
            if (kind == "attachment") {
                AttachmentTimeline t;
                t.slot = slot;
                for (const Json& k : arrayOf(tl.value(), kind)) {
                    t.times.push_back(jsonKeyTime(k, last, an.duration, kind));
                    // A null or missing name is stored as an empty one. Names are not looked up
                    // here, so one that no skin has does not refuse the file.
                    t.names.push_back(str(k, "name", ""));
                }
                if (!t.times.empty()) an.attachments.push_back(std::move(t));
            } else if (kind == "color" || kind == "twoColor" || kind == "rgba" || kind == "rgba2") {
                ColorTimeline t;
                t.slot = slot;
                // One-colour kinds keep their value under "color", two-colour kinds under "light"
                // with a "dark" beside it.
                const char* key = (kind == "color" || kind == "rgba") ? "color" : "light";
                const bool two = kind == "twoColor" || kind == "rgba2";
                for (const Json& k : arrayOf(tl.value(), kind)) {
                    t.times.push_back(jsonKeyTime(k, last, an.duration, kind));
                    t.colors.push_back(color(k, key, {}));
                    // `darks` is either empty or has one entry per key, so its being filled tells
                    // a two-colour timeline from a plain one. A key without "dark" gets opaque
                    // black.
                    if (two) t.darks.push_back(color(k, "dark", {0, 0, 0, 1}));
                    t.curves.push_back(curve(k));
                }
                if (!t.times.empty()) an.colors.push_back(std::move(t));
            } else {
                fail("unknown slot timeline '" + kind + "'");
            }
        }
    }
}

// The nesting is skin, slot, attachment key, then the list of keys. Skins must be complete, linked
// meshes included, because each key is worked out against its attachment.
void readDeformTimelines(const Json& deformJ, float scale, const SkeletonData::Impl& d, Animation& an) {
    for (auto sk = objectOf(deformJ, "deform").begin(); sk != deformJ.end(); ++sk) {
        int skin = d.findSkin(sk.key());
        for (auto it = objectOf(sk.value(), sk.key()).begin(); it != sk.value().end(); ++it) {
            int slot = d.findSlot(it.key());
            if (slot < 0) fail("animation '" + an.name + "' deforms an unknown slot '" + it.key() + "'");
            for (auto at = objectOf(it.value(), it.key()).begin(); at != it.value().end(); ++at) {
                const Attachment* a = d.attachmentIn(skin, slot, at.key());
                float last = 0;
                // The keys are still walked, so their times are checked and can lengthen the
                // animation, but no timeline is stored.
                if (!a || a->type == Attachment::Type::Region) {
                    // Nothing with vertices: only its length counts.
                    for (const Json& k : arrayOf(at.value(), at.key()))
                        jsonKeyTime(k, last, an.duration, "deform");
                    continue;
                }
                DeformTimeline t;
                t.slot = slot;
                // The timeline keeps a pointer, not a copy, so the attachment has to stay where it
                // is for as long as the animation is used.
                t.attachment = a;
                for (const Json& k : arrayOf(at.value(), at.key())) {
                    t.times.push_back(jsonKeyTime(k, last, an.duration, "deform"));
                    const Json* vj = field(k, "vertices");
                    // A key may leave out "vertices", and deformKey then gets an empty list. The
                    // offset defaults to 0, so a list without one begins at the first number.
                    t.vertices.push_back(deformKey(*a, vj ? numbers(*vj, "vertices") : std::vector<float>{},
                                                   num(k, "offset", 0), scale));
                    t.curves.push_back(curve(k));
                }
                if (!t.times.empty()) an.deforms.push_back(std::move(t));
            }
        }
    }
}

// Each key gets a complete slot order of its own, so `times` and `orders` stay the same length and
// a key does not build on the one before it.
void readDrawOrder(const Json& keys, const SkeletonData::Impl& d, Animation& an) {
    float last = 0;
    for (const Json& k : arrayOf(keys, "drawOrder")) {
        an.drawOrder.times.push_back(jsonKeyTime(k, last, an.duration, "drawOrder"));
        // Stays empty when the key has no "offsets"; the order is then made from the slot count
        // alone.
        std::vector<std::pair<int, float>> moves;
        if (const Json* offs = field(k, "offsets")) {
            for (const Json& o : arrayOf(*offs, "offsets")) {
                std::string slotName = str(objectOf(o, "offset"), "slot", "");
                int slot = d.findSlot(slotName);
                if (slot < 0) fail("a draw order key names an unknown slot '" + slotName + "'");
                moves.emplace_back(slot, num(o, "offset", 0));
            }
        }
        std::vector<int> order = drawOrderFrom(moves, int(d.slots.size()));
        an.drawOrder.orders.push_back(std::move(order));
    }
}

// Values an event or an event key gives, over `e`.
void readEventValues(const Json& j, Event& e) {
    // Each field's default is what `e` already holds, so a second call overrides just the fields
    // its JSON gives. readEvents uses this to fill a definition, readEventTimeline to lay a key's
    // values over a copy of it.
    float i = num(j, "int", float(e.intValue));
    // 2147483520 is the largest float that still fits an int; the next one up is 2^31. Clamping to
    // it keeps the cast in range.
    e.intValue = int(std::clamp(i, -2147483520.0f, 2147483520.0f));
    e.floatValue = num(j, "float", e.floatValue);
    e.stringValue = str(j, "string", e.stringValue);
    e.audioPath = str(j, "audio", e.audioPath);
    e.volume = num(j, "volume", e.volume);
    e.balance = num(j, "balance", e.balance);
}

// Must run before the animations, whose event keys look these definitions up by name and copy
// them.
void readEvents(const Json& root, SkeletonData::Impl& d) {
    const Json* events = field(root, "events");
    if (!events) return;
    for (auto it = objectOf(*events, "events").begin(); it != events->end(); ++it) {
        Event e;
        e.name = it.key();
        readEventValues(objectOf(it.value(), it.key()), e);
        d.events.push_back(std::move(e));
    }
}

void readEventTimeline(const Json& keys, const SkeletonData::Impl& d, Animation& an) {
    float last = 0;
    for (const Json& k : arrayOf(keys, "events")) {
        float t = jsonKeyTime(k, last, an.duration, "events");
        std::string name = str(k, "name", "");
        auto e =
            std::find_if(d.events.begin(), d.events.end(), [&](const Event& x) { return x.name == name; });
        if (e == d.events.end()) fail("animation '" + an.name + "' fires an unknown event '" + name + "'");
        an.events.times.push_back(t);
        // The definition is copied first and the key's own values go over the copy. If the
        // definition has int 5 and string "hit" and the key gives just int 7, the fired event has
        // 7 and "hit". The definition itself is not changed.
        an.events.events.push_back(*e);
        an.events.events.back().time = t;
        readEventValues(k, an.events.events.back());
    }
}

// Timelines this runtime does not play still count toward the duration.
void countKeys(const Json& v, float& duration) {
    // Walks the whole subtree, since the layout of these timelines is not known here. An object
    // counts as a key when it sits directly in a list and has a numeric "time". Recursion goes no
    // deeper than the document, whose nesting kMaxDepth limits.
    if (v.is_array()) {
        for (const Json& k : v) {
            if (k.is_object()) {
                if (const Json* t = field(k, "time"); t && t->is_number()) {
                    const double time = t->get<double>();
                    // Written as a negated range so that a NaN, which fails both comparisons, is
                    // refused as well.
                    if (!(time >= 0 && time <= kMaxKeyTime))
                        fail("a key lies outside the first hour of its animation");
                    duration = std::max(duration, float(time));
                }
            }
            // A key may hold further lists, so it is searched too.
            countKeys(k, duration);
        }
    } else if (v.is_object()) {
        for (const Json& e : v) countKeys(e, duration);
    }
}

// Needs everything else in place, as timelines refer to bones, slots, constraints, skins and
// events by index, pointer or copy. All parts of an animation raise the same an.duration, so it
// ends up as the latest key time among them.
void readAnimations(const Json& root, float scale, SkeletonData::Impl& d) {
    const Json* anims = field(root, "animations");
    if (!anims) return;
    for (auto it = objectOf(*anims, "animations").begin(); it != anims->end(); ++it) {
        Animation an;
        an.name = it.key();
        const Json& a = objectOf(it.value(), it.key());
        // Some parts have two accepted spellings. A part with an unknown name is not refused; it
        // goes to countKeys for its length.
        for (auto part = a.begin(); part != a.end(); ++part) {
            const std::string& k = part.key();
            if (k == "bones") readBoneTimelines(part.value(), scale, d, an);
            else if (k == "slots") readSlotTimelines(part.value(), d, an);
            else if (k == "deform" || k == "ffd") readDeformTimelines(part.value(), scale, d, an);
            else if (k == "drawOrder" || k == "draworder") readDrawOrder(part.value(), d, an);
            else if (k == "ik") readIkTimelines(part.value(), scale, d, an);
            else if (k == "events") readEventTimeline(part.value(), d, an);
            else if (k == "transform") readTransformTimelines(part.value(), d, an);
            else if (k == "paths" || k == "path")
                readPathTimelines(part.value(), scale, d, an);  // "path" from 3.8
            else countKeys(part.value(), an.duration);          // constraints
        }
        d.animations.push_back(std::move(an));
    }
}

// Reads a skeleton document (the 3.x JSON layout) into `d`. Throws
// ReadError (or the library's exceptions) on anything malformed.
void readSkeletonDocument(const Json& root, float scale, SkeletonData::Impl& d) {
    // The order of the calls matters, as each step looks names up in what earlier ones filled:
    // bones come first, slots before path constraints and skins, constraints before skins, and
    // skins and events before animations. When something fails midway, `d` keeps what was read
    // until then.
    objectOf(root, "skeleton file");
    // The header is optional; without it no version check is made and d.version stays as it was.
    if (const Json* info = field(root, "skeleton")) {
        objectOf(*info, "skeleton");
        const std::string version = str(*info, "spine", "");
        checkVersion(version);
        // The version already in `d` is passed along as the fallback.
        d.version = versionNumber(version, d.version);
        d.width = num(*info, "width", 0) * scale;
        d.height = num(*info, "height", 0) * scale;
    }
    readBones(root, scale, d);
    readSlots(root, d);
    readIk(root, scale, d);
    readTransforms(root, scale, d);
    readPaths(root, scale, d);
    readSkins(root, scale, d);
    readEvents(root, d);
    readAnimations(root, scale, d);
    // Runs last, when every list in `d` has been filled.
    finishData(d);
}

}  // namespace

// Owns the parsed JSON, so that one parsed file can be read into skeleton data more than once, for
// instance at different scales.
struct SkeletonFile::Document {
    JsonDocument json;
};

// Both are defaulted here, below Document, because destroying an owned Document needs its full
// definition.
SkeletonFile::SkeletonFile() = default;
SkeletonFile::~SkeletonFile() = default;

// The result is not null even on failure: an unreadable file gives an object with its error set
// and no document, so callers test ok() and not the pointer.
std::shared_ptr<const SkeletonFile> SkeletonFile::read(const std::string& path) {
    auto bytes = eng::Files::readPath(path);
    if (!bytes) {
        auto f = std::shared_ptr<SkeletonFile>(new SkeletonFile());
        f->path_ = path;
        f->error_ = "cannot read the file";
        return f;
    }
    return parse(std::string(bytes->begin(), bytes->end()), path);
}

// Just parses the text; bones, slots and the rest are checked later, in readSkeletonJson. As with
// read, a failure is reported through the returned object.
std::shared_ptr<const SkeletonFile> SkeletonFile::parse(const std::string& text, const std::string& path) {
    auto f = std::shared_ptr<SkeletonFile>(new SkeletonFile());
    f->path_ = path;
    try {
        auto doc = std::make_unique<Document>();
        // The document is handed over only once parsing has succeeded, so a failed parse leaves
        // doc_ empty.
        if (doc->json.parse(text, kMaxDepth, f->error_)) f->doc_ = std::move(doc);
    } catch (const std::exception& e) {
        f->error_ = e.what();
    }
    return f;
}

bool readSkeletonJson(const std::string& text, float scale, SkeletonData::Impl& d, std::string& error) {
    // The shared pointer from parse is a temporary that lives until the end of this statement, so
    // the reference stays good for the whole call.
    return readSkeletonJson(*SkeletonFile::parse(text), scale, d, error);
}

bool readSkeletonJson(const SkeletonFile& file, float scale, SkeletonData::Impl& d, std::string& error) {
    // A file that could not be read or parsed has no document to use, so its stored error is
    // passed on and `d` is left untouched.
    if (!file.ok()) {
        error = file.error();
        return false;
    }
    try {
        readSkeletonDocument(file.document()->json.root(), scale, d);
        // On success `error` is not written, so the caller should go by the return value and not
        // by the text.
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace skel
