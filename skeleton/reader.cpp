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
#include "skeleton/document.h"

namespace skel {

namespace {

// No real file nests this deep; parsing stops here, before the library's
// recursive copies and the key counting could run off the stack.
constexpr int kMaxDepth = 64;
// The latest time a key may have, in seconds. A longer animation is a
// damaged file, and would hold whatever waits for its end for ever.
constexpr double kMaxKeyTime = 3600;

[[noreturn]] void fail(const std::string& why) { throw ReadError(why); }

const Json* field(const Json& o, const char* key) {
    if (!o.is_object()) fail(std::string("expected an object around '") + key + "'");
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return nullptr;
    return &*it;
}

float num(const Json& o, const char* key, float def) {
    const Json* v = field(o, key);
    if (!v) return def;
    if (!v->is_number()) fail(std::string("'") + key + "' is not a number");
    double d = v->get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e9) fail(std::string("'") + key + "' is out of range");
    return float(d);
}

std::string str(const Json& o, const char* key, const std::string& def) {
    const Json* v = field(o, key);
    if (!v) return def;
    if (!v->is_string()) fail(std::string("'") + key + "' is not a string");
    return v->get<std::string>();
}

bool boolean(const Json& o, const char* key, bool def) {
    const Json* v = field(o, key);
    if (!v) return def;
    if (!v->is_boolean()) fail(std::string("'") + key + "' is not true or false");
    return v->get<bool>();
}

const Json& arrayOf(const Json& v, const std::string& what) {
    if (!v.is_array()) fail("'" + what + "' is not a list");
    return v;
}

const Json& objectOf(const Json& v, const std::string& what) {
    if (!v.is_object()) fail("'" + what + "' is not an object");
    return v;
}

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

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "RRGGBBAA" (or "RRGGBB").
eng::Color4F color(const Json& o, const char* key, eng::Color4F def) {
    std::string s = str(o, key, "");
    if (s.empty()) return def;
    if (s.size() != 8 && s.size() != 6) fail(std::string("'") + key + "' is not a colour");
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < s.size() / 2; ++i) {
        int hi = hexDigit(s[2 * i]), lo = hexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) fail(std::string("'") + key + "' is not a colour");
        c[i] = float(hi * 16 + lo) / 255.0f;
    }
    return {c[0], c[1], c[2], c[3]};
}

Curve curve(const Json& key) {
    const Json* v = field(key, "curve");
    if (!v) return {};
    if (v->is_string()) {
        std::string s = v->get<std::string>();
        if (s == "stepped") return {Curve::Stepped};
        if (s != "linear") fail("unknown curve '" + s + "'");
        return {};
    }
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

// Key time, checked to be in order after `last`.
float keyTime(const Json& key, float& last, float& duration, const std::string& what) {
    objectOf(key, what);
    float t = num(key, "time", 0);
    if (t > kMaxKeyTime) fail("a key of '" + what + "' lies more than an hour into its animation");
    if (t < 0 || t < last) fail("keys of '" + what + "' are out of time order");
    last = t;
    duration = std::max(duration, t);
    return t;
}

Inherit inheritMode(const Json& b) {
    std::string t = str(b, "transform", "");
    if (t.empty()) {
        // Older files: two flags instead of a mode.
        bool rot = boolean(b, "inheritRotation", true), scale = boolean(b, "inheritScale", true);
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

BlendMode blendMode(const Json& s) {
    std::string b = str(s, "blend", "normal");
    if (b == "normal") return BlendMode::Normal;
    if (b == "additive") return BlendMode::Additive;
    if (b == "multiply") return BlendMode::Multiply;
    if (b == "screen") return BlendMode::Screen;
    fail("unknown blend mode '" + b + "'");
}

void readBones(const Json& root, float scale, SkeletonData::Impl& d) {
    const Json* bones = field(root, "bones");
    if (!bones) fail("no bones");
    for (const Json& b : arrayOf(*bones, "bones")) {
        objectOf(b, "bone");
        BoneData bd;
        bd.name = str(b, "name", "");
        if (bd.name.empty()) fail("a bone has no name");
        if (d.findBone(bd.name) >= 0) fail("bone '" + bd.name + "' is defined twice");
        std::string parent = str(b, "parent", "");
        if (!parent.empty()) {
            bd.parent = d.findBone(parent);
            if (bd.parent < 0) fail("bone '" + bd.name + "' has an unknown parent '" + parent + "'");
        } else if (!d.bones.empty()) {
            fail("bone '" + bd.name + "' has no parent but is not the root");
        }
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
        d.bones.push_back(std::move(bd));
    }
    if (d.bones.empty()) fail("no bones");
}

// "dark": RRGGBB, the colour a two-colour tinted slot gives black.
void readDarkColor(const Json& s, SlotData& sd) {
    if (!field(s, "dark")) return;
    sd.hasDark = true;
    sd.dark = color(s, "dark", {});
    sd.dark.a = 1;
}

void readSlots(const Json& root, SkeletonData::Impl& d) {
    const Json* slots = field(root, "slots");
    if (!slots) return;
    for (const Json& s : arrayOf(*slots, "slots")) {
        objectOf(s, "slot");
        SlotData sd;
        sd.name = str(s, "name", "");
        if (sd.name.empty()) fail("a slot has no name");
        if (d.findSlot(sd.name) >= 0) fail("slot '" + sd.name + "' is defined twice");
        std::string bone = str(s, "bone", "");
        sd.bone = d.findBone(bone);
        if (sd.bone < 0) fail("slot '" + sd.name + "' has an unknown bone '" + bone + "'");
        sd.color = color(s, "color", {});
        readDarkColor(s, sd);
        sd.attachment = str(s, "attachment", "");
        sd.blend = blendMode(s);
        d.slots.push_back(std::move(sd));
    }
}

// A constraint's bone names, as indices.
std::vector<int> constrainedBones(const Json& j, const SkeletonData::Impl& d, const std::string& what) {
    const Json* bones = field(j, "bones");
    if (!bones) fail(what + " has no bones");
    std::vector<int> out;
    for (const Json& b : arrayOf(*bones, "bones")) {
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
    objectOf(j, kind);
    c.name = str(j, "name", "");
    std::string what = std::string(kind) + " '" + c.name + "'";
    c.order = int(std::clamp(num(j, "order", -1), -1.0f, 1e6f));
    c.skinRequired = boolean(j, "skin", false);
    c.bones = constrainedBones(j, d, what);
    return what;
}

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
        t.offsetX = num(j, "x", 0) * scale;
        t.offsetY = num(j, "y", 0) * scale;
        t.offsetScaleX = num(j, "scaleX", 0);
        t.offsetScaleY = num(j, "scaleY", 0);
        t.offsetShearY = num(j, "shearY", 0);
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
    std::string v = str(j, key, def);
    for (const auto& [n, m] : names)
        if (v == n) return m;
    fail(std::string("unknown ") + key + " '" + v + "'");
}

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
        p.positionMode = modeOf<P::Position>(j, "positionMode", "percent",
                                             {{"fixed", P::Position::Fixed}, {"percent", P::Position::Percent}});
        p.spacingMode = modeOf<P::Spacing>(
            j, "spacingMode", "length",
            {{"length", P::Spacing::Length}, {"fixed", P::Spacing::Fixed}, {"percent", P::Spacing::Percent}});
        p.rotateMode = modeOf<P::Rotate>(
            j, "rotateMode", "tangent",
            {{"tangent", P::Rotate::Tangent}, {"chain", P::Rotate::Chain}, {"chainScale", P::Rotate::ChainScale}});
        p.offsetRotation = num(j, "rotation", 0);
        p.position = num(j, "position", 0) * (p.positionMode == P::Position::Fixed ? scale : 1);
        p.spacing = num(j, "spacing", 0) * (p.spacingMode == P::Spacing::Percent ? 1 : scale);
        p.rotateMix = num(j, "rotateMix", 1);
        p.translateMix = num(j, "translateMix", 1);
        d.paths.push_back(std::move(p));
    }
}

template <class T>
int findConstraint(const std::vector<T>& list, const std::string& name) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return int(i);
    return -1;
}

// An animation's keys for one kind of constraint: {name: [keys]}, each key
// giving `keys` (with their defaults) times `mul`.
void readConstraintTimelines(const Json& j, ConstraintTimeline::Kind kind, int constraint,
                             const std::vector<std::pair<const char*, float>>& keys, float mul,
                             Animation& an) {
    ConstraintTimeline t;
    t.kind = kind;
    t.constraint = constraint;
    t.width = int(keys.size());
    float last = 0;
    for (const Json& k : arrayOf(j, "constraint keys")) {
        t.times.push_back(keyTime(k, last, an.duration, "constraint keys"));
        for (const auto& [key, def] : keys) t.values.push_back(num(k, key, def) * mul);
        t.curves.push_back(curve(k));
    }
    if (!t.times.empty()) an.constraints.push_back(std::move(t));
}

void readTransformTimelines(const Json& tj, const SkeletonData::Impl& d, Animation& an) {
    for (auto it = objectOf(tj, "transform").begin(); it != tj.end(); ++it) {
        int c = findConstraint(d.transforms, it.key());
        if (c < 0) fail("animation '" + an.name + "' names an unknown transform constraint '" + it.key() + "'");
        readConstraintTimelines(it.value(), ConstraintTimeline::Transform, c,
                                {{"rotateMix", 1}, {"translateMix", 1}, {"scaleMix", 1}, {"shearMix", 1}},
                                1, an);
    }
}

void readIk(const Json& root, float scale, SkeletonData::Impl& d) {
    const Json* iks = field(root, "ik");
    if (!iks) return;
    for (const Json& j : arrayOf(*iks, "ik")) {
        IkData ik;
        std::string what = readConstraintHead(j, "ik constraint", d, ik);
        if (ik.bones.size() > 2) fail(what + " needs one or two bones");
        if (ik.bones.size() == 2 && d.bones[size_t(ik.bones[1])].parent != ik.bones[0])
            fail(what + ": the second bone must be a child of the first");
        std::string target = str(j, "target", "");
        ik.target = d.findBone(target);
        if (ik.target < 0) fail(what + " has an unknown target '" + target + "'");
        ik.mix = num(j, "mix", 1);
        ik.bend = boolean(j, "bendPositive", true) ? 1 : -1;
        ik.compress = boolean(j, "compress", false);
        ik.stretch = boolean(j, "stretch", false);
        ik.uniform = boolean(j, "uniform", false);
        ik.softness = num(j, "softness", 0) * scale;
        d.iks.push_back(std::move(ik));
    }
}

void readPathTimelines(const Json& pj, float scale, const SkeletonData::Impl& d, Animation& an) {
    using T = ConstraintTimeline;
    for (auto it = objectOf(pj, "paths").begin(); it != pj.end(); ++it) {
        int c = findConstraint(d.paths, it.key());
        if (c < 0) fail("animation '" + an.name + "' names an unknown path constraint '" + it.key() + "'");
        const PathData& p = d.paths[size_t(c)];
        for (auto tl = objectOf(it.value(), it.key()).begin(); tl != it.value().end(); ++tl) {
            const std::string& kind = tl.key();
            if (kind == "position")
                readConstraintTimelines(tl.value(), T::PathPosition, c, {{"position", 0}},
                                        p.positionMode == PathData::Position::Fixed ? scale : 1, an);
            else if (kind == "spacing")
                readConstraintTimelines(tl.value(), T::PathSpacing, c, {{"spacing", 0}},
                                        p.spacingMode == PathData::Spacing::Percent ? 1 : scale, an);
            else if (kind == "mix")
                readConstraintTimelines(tl.value(), T::PathMix, c, {{"rotateMix", 1}, {"translateMix", 1}}, 1, an);
            else
                fail("unknown path constraint timeline '" + kind + "'");
        }
    }
}

int boneDepth(const SkeletonData::Impl& d, int bone) {
    int depth = 0;
    for (int b = d.bones[size_t(bone)].parent; b >= 0; b = d.bones[size_t(b)].parent) ++depth;
    return depth;
}

// The order constraints are solved in: the file's "order" fields. Files
// without them (before 3.5) solve every ik constraint first, those on bones
// nearer the root before the others (a leg before its foot whatever their
// names), then the path constraints, then the transform constraints, each
// in file order: a foot's transform follows the leg its path has placed.
void orderConstraints(SkeletonData::Impl& d) {
    struct Item {
        ConstraintRef ref;
        int order;
        std::vector<int> bones;
    };
    std::vector<Item> items;
    for (size_t i = 0; i < d.iks.size(); ++i)
        items.push_back({{ConstraintRef::Ik, int(i)}, d.iks[i].order, d.iks[i].bones});
    for (size_t i = 0; i < d.paths.size(); ++i)
        items.push_back({{ConstraintRef::Path, int(i)}, d.paths[i].order, d.paths[i].bones});
    for (size_t i = 0; i < d.transforms.size(); ++i)
        items.push_back({{ConstraintRef::Transform, int(i)}, d.transforms[i].order, d.transforms[i].bones});
    bool ordered = std::any_of(items.begin(), items.end(), [](const Item& it) { return it.order >= 0; });
    auto key = [&](const Item& it) {
        if (ordered) return it.order;
        if (it.ref.kind != ConstraintRef::Ik) return INT32_MAX;  // after every ik, in the order above
        int depth = INT32_MAX - 1;
        for (int b : it.bones) depth = std::min(depth, boneDepth(d, b));
        return depth;
    };
    std::stable_sort(items.begin(), items.end(),
                     [&](const Item& a, const Item& b) { return key(a) < key(b); });
    for (const Item& it : items) d.constraintOrder.push_back(it.ref);
}

void readIkTimelines(const Json& ikJ, float scale, const SkeletonData::Impl& d, Animation& an) {
    for (auto it = objectOf(ikJ, "ik").begin(); it != ikJ.end(); ++it) {
        int ik = findConstraint(d.iks, it.key());
        if (ik < 0) fail("animation '" + an.name + "' names an unknown ik constraint '" + it.key() + "'");
        IkTimeline t;
        t.constraint = ik;
        float last = 0;
        for (const Json& k : arrayOf(it.value(), it.key())) {
            t.times.push_back(keyTime(k, last, an.duration, "ik"));
            t.mixes.push_back(num(k, "mix", 1));
            t.softness.push_back(num(k, "softness", 0) * scale);
            t.bends.push_back(boolean(k, "bendPositive", true) ? 1 : -1);
            t.compress.push_back(boolean(k, "compress", false));
            t.stretch.push_back(boolean(k, "stretch", false));
            t.curves.push_back(curve(k));
        }
        if (!t.times.empty()) an.iks.push_back(std::move(t));
    }
}

void setRegionUVs(Attachment& a) {
    const AtlasRegion& r = *a.region;
    // Corners BL, TL, TR, BR; a rotated region is stored turned a quarter so
    // the image's top edge runs up the packed area's left side.
    if (r.rotate) {
        const float uv[8] = {r.u2, r.v2, r.u, r.v2, r.u, r.v, r.u2, r.v};
        std::copy(uv, uv + 8, a.cornerUVs);
    } else {
        const float uv[8] = {r.u, r.v2, r.u, r.v, r.u2, r.v, r.u2, r.v2};
        std::copy(uv, uv + 8, a.cornerUVs);
    }
}

void setMeshUVs(Attachment& a) {
    const AtlasRegion& r = *a.region;
    a.uvs.resize(a.regionUVs.size());
    float w = r.u2 - r.u, h = r.v2 - r.v;
    for (size_t i = 0; i + 1 < a.regionUVs.size(); i += 2) {
        float ru = a.regionUVs[i], rv = a.regionUVs[i + 1];
        if (r.rotate) {
            a.uvs[i] = r.u + rv * w;
            a.uvs[i + 1] = r.v + h - ru * h;
        } else {
            a.uvs[i] = r.u + ru * w;
            a.uvs[i + 1] = r.v + rv * h;
        }
    }
}

const AtlasRegion* region(const SkeletonData::Impl& d, const std::string& path) {
    const AtlasRegion* r = d.atlas.find(path);
    if (!r) fail("region '" + path + "' is not in the atlas");
    return r;
}

void readRegion(const Json& j, float scale, Attachment& a, const SkeletonData::Impl& d) {
    a.region = region(d, str(j, "path", a.name));
    a.texture = d.atlas.page(a.region->page).texture.get();
    const AtlasRegion& r = *a.region;
    float x = num(j, "x", 0) * scale, y = num(j, "y", 0) * scale;
    float sx = num(j, "scaleX", 1), sy = num(j, "scaleY", 1);
    float rot = num(j, "rotation", 0);
    float w = num(j, "width", float(r.origWidth)) * scale;
    float h = num(j, "height", float(r.origHeight)) * scale;
    // The packed area inside the attachment's box (whitespace stripped).
    float ow = r.origWidth > 0 ? float(r.origWidth) : 1, oh = r.origHeight > 0 ? float(r.origHeight) : 1;
    float rsx = w / ow * sx, rsy = h / oh * sy;
    float lx = -w / 2 * sx + float(r.offsetX) * rsx;
    float ly = -h / 2 * sy + float(r.offsetY) * rsy;
    float lx2 = lx + float(r.width) * rsx;
    float ly2 = ly + float(r.height) * rsy;
    float c = std::cos(eng::degToRad(rot)), s = std::sin(eng::degToRad(rot));
    const float local[8] = {lx, ly, lx, ly2, lx2, ly2, lx2, ly};
    for (int i = 0; i < 8; i += 2) {
        a.corners[i] = local[i] * c - local[i + 1] * s + x;
        a.corners[i + 1] = local[i] * s + local[i + 1] * c + y;
    }
    setRegionUVs(a);
}

// Vertices of a mesh, path or clipping polygon: x,y per vertex, or per
// vertex an influence count then (bone, x, y, weight) per influence.
void readVertices(const std::vector<float>& v, float scale, Attachment& a, int boneCount) {
    if (v.size() == size_t(a.vertexCount) * 2) {
        a.weighted = false;
        a.vertices = v;
        for (float& f : a.vertices) f *= scale;
        return;
    }
    a.weighted = true;
    size_t i = 0;
    for (int vi = 0; vi < a.vertexCount; ++vi) {
        if (i >= v.size()) fail("mesh '" + a.name + "' has too few weighted vertices");
        float cf = v[i++];
        int count = int(cf);
        if (float(count) != cf || count < 1 || count > boneCount || i + size_t(count) * 4 > v.size())
            fail("mesh '" + a.name + "' has a bad influence count");
        a.bones.push_back(count);
        for (int k = 0; k < count; ++k) {
            float bf = v[i];
            int bone = int(bf);
            if (float(bone) != bf || bone < 0 || bone >= boneCount)
                fail("mesh '" + a.name + "' names a bone out of range");
            a.bones.push_back(bone);
            a.vertices.push_back(v[i + 1] * scale);
            a.vertices.push_back(v[i + 2] * scale);
            a.vertices.push_back(v[i + 3]);
            i += 4;
        }
    }
    if (i != v.size()) fail("mesh '" + a.name + "' has vertices that match no uv");
}

void readMeshGeometry(const Json& j, float scale, Attachment& a, int boneCount) {
    const Json* uvsJ = field(j, "uvs");
    const Json* trisJ = field(j, "triangles");
    const Json* vertsJ = field(j, "vertices");
    if (!uvsJ || !trisJ || !vertsJ) fail("mesh '" + a.name + "' lacks uvs, triangles or vertices");
    a.regionUVs = numbers(*uvsJ, "uvs");
    if (a.regionUVs.size() % 2) fail("mesh '" + a.name + "' has an odd number of uvs");
    a.vertexCount = int(a.regionUVs.size() / 2);
    if (a.vertexCount > 65535) fail("mesh '" + a.name + "' has too many vertices");
    readVertices(numbers(*vertsJ, "vertices"), scale, a, boneCount);
    std::vector<float> t = numbers(*trisJ, "triangles");
    if (t.size() % 3) fail("mesh '" + a.name + "' has a partial triangle");
    a.triangles.reserve(t.size());
    for (float f : t) {
        int idx = int(f);
        if (float(idx) != f || idx < 0 || idx >= a.vertexCount)
            fail("mesh '" + a.name + "' has a triangle index out of range");
        a.triangles.push_back(uint16_t(idx));
    }
}

constexpr int kMaxClipPoints = 256;

// A path (bezier control points: in, point, out per anchor), clipping
// polygon or bounding box: "vertexCount" points.
void readOutline(const Json& j, float scale, Attachment& a, const SkeletonData::Impl& d) {
    float count = num(j, "vertexCount", 0);
    if (count < 0 || count > 65535 || float(int(count)) != count)
        fail("'" + a.name + "' has a bad vertex count");
    a.vertexCount = int(count);
    const Json* vertsJ = field(j, "vertices");
    if (!vertsJ) fail("'" + a.name + "' has no vertices");
    readVertices(numbers(*vertsJ, "vertices"), scale, a, int(d.bones.size()));
    if (a.type == Attachment::Type::BoundingBox) return;
    if (a.type == Attachment::Type::Clipping) {
        // Cut into triangles every frame: a bound keeps that cheap.
        if (a.vertexCount > kMaxClipPoints) fail("clipping '" + a.name + "' has too many points");
        std::string end = str(j, "end", "");
        a.endSlot = end.empty() ? -1 : d.findSlot(end);
        if (!end.empty() && a.endSlot < 0) fail("clipping '" + a.name + "' ends at an unknown slot '" + end + "'");
        return;
    }
    a.closed = boolean(j, "closed", false);
    a.constantSpeed = boolean(j, "constantSpeed", true);
    if (const Json* lengths = field(j, "lengths")) a.lengths = numbers(*lengths, "lengths");
    for (float& l : a.lengths) l *= scale;
    // One length per curve: a closed path has as many curves as anchors, an
    // open one a curve fewer. Exporters write one per anchor either way (an
    // open path's last is for the closing curve it does not draw).
    const size_t anchors = size_t(a.vertexCount / 3), curves = anchors - (a.closed ? 0 : 1);
    if (a.vertexCount < 6 || a.vertexCount % 3 || (a.lengths.size() != curves && a.lengths.size() != anchors))
        fail("path '" + a.name + "' has curves that do not match its lengths");
    a.lengths.resize(curves);
}

struct LinkedMesh {
    int skin, slot;
    std::string name, parent, parentSkin;
    bool deform;  // plays the parent's deform keys
};

void readSkin(const Json& attachments, float scale, SkeletonData::Impl& d, int skin,
              std::vector<LinkedMesh>& linked) {
    for (auto it = objectOf(attachments, "skin").begin(); it != attachments.end(); ++it) {
        int slot = d.findSlot(it.key());
        if (slot < 0) fail("the skin names an unknown slot '" + it.key() + "'");
        for (auto at = objectOf(it.value(), it.key()).begin(); at != it.value().end(); ++at) {
            const Json& j = objectOf(at.value(), at.key());
            std::string type = str(j, "type", "region");
            Attachment a;
            a.name = str(j, "name", at.key());
            a.color = color(j, "color", {});
            if (type == "region") {
                a.type = Attachment::Type::Region;
                readRegion(j, scale, a, d);
            } else if (type == "mesh" || type == "skinnedmesh" || type == "weightedmesh") {
                a.type = Attachment::Type::Mesh;
                a.region = region(d, str(j, "path", a.name));
                a.texture = d.atlas.page(a.region->page).texture.get();
                readMeshGeometry(j, scale, a, int(d.bones.size()));
                setMeshUVs(a);
            } else if (type == "linkedmesh") {
                a.type = Attachment::Type::Mesh;
                a.region = region(d, str(j, "path", a.name));
                a.texture = d.atlas.page(a.region->page).texture.get();
                linked.push_back({skin, slot, at.key(), str(j, "parent", ""), str(j, "skin", "default"),
                                  boolean(j, "deform", boolean(j, "ffd", true))});
            } else if (type == "clipping" || type == "path" || type == "boundingbox") {
                a.type = type == "path"       ? Attachment::Type::Path
                         : type == "clipping" ? Attachment::Type::Clipping
                                              : Attachment::Type::BoundingBox;
                readOutline(j, scale, a, d);
            } else if (type == "point") {
                a.type = Attachment::Type::Point;
                a.pointX = num(j, "x", 0) * scale;
                a.pointY = num(j, "y", 0) * scale;
                a.pointRotation = num(j, "rotation", 0);
            } else {
                fail("unknown attachment type '" + type + "'");
            }
            d.skins[size_t(skin)].attachments[size_t(slot)][at.key()] = std::move(a);
        }
    }
}

// Names in a skin's "bones", "ik", "transform" or "path" list, as indices.
std::vector<int> skinScoped(const Json& s, const char* key, const std::string& skin,
                            const std::function<int(const std::string&)>& find) {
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
    d.skins.assign(1, {});
    d.skins[0].name = "default";
    const Json* skins = field(root, "skins");
    std::vector<std::pair<std::string, const Json*>> found;  // name, attachments (maybe null)
    std::vector<const Json*> entries;                      // the 3.8 skin objects
    if (!skins) {
        // No skins at all: an empty default skin.
    } else if (skins->is_object()) {
        for (auto it = skins->begin(); it != skins->end(); ++it) {
            found.emplace_back(it.key(), &it.value());
            entries.push_back(nullptr);
        }
    } else if (skins->is_array()) {
        for (const Json& s : *skins) {
            found.emplace_back(str(objectOf(s, "skin"), "name", ""), field(s, "attachments"));
            entries.push_back(&s);
        }
    } else {
        fail("'skins' is neither an object nor a list");
    }
    std::vector<LinkedMesh> linked;
    d.skins.reserve(found.size() + 1);
    for (size_t k = 0; k < found.size(); ++k) {
        const std::string& name = found[k].first;
        if (name.empty()) fail("a skin has no name");
        int index = name == "default" ? 0 : d.findSkin(name);
        if (index < 0) {
            index = int(d.skins.size());
            d.skins.push_back({});
            d.skins.back().name = name;
        } else if (index > 0) {
            fail("skin '" + name + "' is defined twice");
        }
        Skin& skin = d.skins[size_t(index)];
        skin.attachments.resize(d.slots.size());
        if (const Json* s = entries[k]) {
            skin.bones = skinScoped(*s, "bones", name, [&](const std::string& n) { return d.findBone(n); });
            skin.iks = skinScoped(*s, "ik", name, [&](const std::string& n) { return findConstraint(d.iks, n); });
            skin.transforms = skinScoped(*s, "transform", name,
                                         [&](const std::string& n) { return findConstraint(d.transforms, n); });
            skin.paths = skinScoped(*s, "path", name, [&](const std::string& n) { return findConstraint(d.paths, n); });
        }
        if (found[k].second) readSkin(*found[k].second, scale, d, index, linked);
    }
    for (Skin& s : d.skins) s.attachments.resize(d.slots.size());
    for (const LinkedMesh& l : linked) {
        int parentSkin = d.findSkin(l.parentSkin);
        const Attachment* parent = d.attachmentIn(parentSkin, l.slot, l.parent);
        if (!parent || parent->type != Attachment::Type::Mesh || parent->regionUVs.empty())
            fail("linked mesh '" + l.name + "' has no parent mesh '" + l.parent + "'");
        Attachment& a = d.skins[size_t(l.skin)].attachments[size_t(l.slot)][l.name];
        a.weighted = parent->weighted;
        a.vertexCount = parent->vertexCount;
        a.bones = parent->bones;
        a.vertices = parent->vertices;
        a.regionUVs = parent->regionUVs;
        a.triangles = parent->triangles;
        if (l.deform) a.deformParent = parent;
        setMeshUVs(a);
    }
}

void readBoneTimelines(const Json& bonesJ, float scale, const SkeletonData::Impl& d, Animation& an) {
    for (auto it = objectOf(bonesJ, "bones").begin(); it != bonesJ.end(); ++it) {
        int bone = d.findBone(it.key());
        if (bone < 0) fail("animation '" + an.name + "' names an unknown bone '" + it.key() + "'");
        for (auto tl = objectOf(it.value(), it.key()).begin(); tl != it.value().end(); ++tl) {
            BoneTimeline t;
            t.bone = bone;
            const std::string& kind = tl.key();
            float def = 0, mul = 1;
            if (kind == "rotate") t.kind = BoneTimeline::Rotate;
            else if (kind == "translate") { t.kind = BoneTimeline::Translate; mul = scale; }
            else if (kind == "scale") { t.kind = BoneTimeline::Scale; def = 1; }
            else if (kind == "shear") t.kind = BoneTimeline::Shear;
            else fail("unknown bone timeline '" + kind + "'");
            float last = 0;
            for (const Json& k : arrayOf(tl.value(), kind)) {
                t.times.push_back(keyTime(k, last, an.duration, kind));
                if (t.kind == BoneTimeline::Rotate) {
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
                    t.times.push_back(keyTime(k, last, an.duration, kind));
                    t.names.push_back(str(k, "name", ""));
                }
                if (!t.times.empty()) an.attachments.push_back(std::move(t));
            } else if (kind == "color" || kind == "twoColor" || kind == "rgba" || kind == "rgba2") {
                ColorTimeline t;
                t.slot = slot;
                const char* key = (kind == "color" || kind == "rgba") ? "color" : "light";
                const bool two = kind == "twoColor" || kind == "rgba2";
                for (const Json& k : arrayOf(tl.value(), kind)) {
                    t.times.push_back(keyTime(k, last, an.duration, kind));
                    t.colors.push_back(color(k, key, {}));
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

void readDeformTimelines(const Json& deformJ, float scale, const SkeletonData::Impl& d,
                         Animation& an) {
    for (auto sk = objectOf(deformJ, "deform").begin(); sk != deformJ.end(); ++sk) {
        int skin = d.findSkin(sk.key());
        for (auto it = objectOf(sk.value(), sk.key()).begin(); it != sk.value().end(); ++it) {
            int slot = d.findSlot(it.key());
            if (slot < 0) fail("animation '" + an.name + "' deforms an unknown slot '" + it.key() + "'");
            for (auto at = objectOf(it.value(), it.key()).begin(); at != it.value().end(); ++at) {
                const Attachment* a = d.attachmentIn(skin, slot, at.key());
                float last = 0;
                if (!a || a->type == Attachment::Type::Region) {
                    // Nothing with vertices: only its length counts.
                    for (const Json& k : arrayOf(at.value(), at.key())) keyTime(k, last, an.duration, "deform");
                    continue;
                }
                DeformTimeline t;
                t.slot = slot;
                t.attachment = a;
                size_t len = size_t(a->deformLength());
                for (const Json& k : arrayOf(at.value(), at.key())) {
                    t.times.push_back(keyTime(k, last, an.duration, "deform"));
                    std::vector<float> full(len, 0.0f);
                    if (const Json* vj = field(k, "vertices")) {
                        std::vector<float> delta = numbers(*vj, "vertices");
                        float off = num(k, "offset", 0);
                        if (off < 0 || float(int(off)) != off || size_t(off) + delta.size() > len)
                            fail("a deform key of '" + a->name + "' does not fit its mesh");
                        for (size_t i = 0; i < delta.size(); ++i) full[size_t(off) + i] = delta[i] * scale;
                    }
                    if (!a->weighted)
                        for (size_t i = 0; i < len; ++i) full[i] += a->vertices[i];
                    t.vertices.push_back(std::move(full));
                    t.curves.push_back(curve(k));
                }
                if (!t.times.empty()) an.deforms.push_back(std::move(t));
            }
        }
    }
}

void readDrawOrder(const Json& keys, const SkeletonData::Impl& d, Animation& an) {
    float last = 0;
    int n = int(d.slots.size());
    for (const Json& k : arrayOf(keys, "drawOrder")) {
        an.drawOrder.times.push_back(keyTime(k, last, an.duration, "drawOrder"));
        std::vector<int> order;
        if (const Json* offs = field(k, "offsets")) {
            order.assign(size_t(n), -1);
            std::vector<int> unchanged;
            int original = 0;
            for (const Json& o : arrayOf(*offs, "offsets")) {
                std::string slotName = str(objectOf(o, "offset"), "slot", "");
                int slot = d.findSlot(slotName);
                if (slot < 0) fail("a draw order key names an unknown slot '" + slotName + "'");
                if (slot < original) fail("draw order offsets are not in slot order");
                while (original != slot) unchanged.push_back(original++);
                float off = num(o, "offset", 0);
                int target = original + int(off);
                if (float(int(off)) != off || target < 0 || target >= n || order[size_t(target)] != -1)
                    fail("a draw order offset moves a slot out of range");
                order[size_t(target)] = original++;
            }
            while (original < n) unchanged.push_back(original++);
            for (int i = n - 1; i >= 0; --i)
                if (order[size_t(i)] == -1) {
                    if (unchanged.empty()) fail("a draw order key is inconsistent");
                    order[size_t(i)] = unchanged.back();
                    unchanged.pop_back();
                }
        }
        an.drawOrder.orders.push_back(std::move(order));
    }
}

// Values an event or an event key gives, over `e`.
void readEventValues(const Json& j, Event& e) {
    float i = num(j, "int", float(e.intValue));
    e.intValue = int(std::clamp(i, -2147483520.0f, 2147483520.0f));
    e.floatValue = num(j, "float", e.floatValue);
    e.stringValue = str(j, "string", e.stringValue);
    e.audioPath = str(j, "audio", e.audioPath);
    e.volume = num(j, "volume", e.volume);
    e.balance = num(j, "balance", e.balance);
}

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
        float t = keyTime(k, last, an.duration, "events");
        std::string name = str(k, "name", "");
        auto e = std::find_if(d.events.begin(), d.events.end(),
                              [&](const Event& x) { return x.name == name; });
        if (e == d.events.end()) fail("animation '" + an.name + "' fires an unknown event '" + name + "'");
        an.events.times.push_back(t);
        an.events.events.push_back(*e);
        an.events.events.back().time = t;
        readEventValues(k, an.events.events.back());
    }
}

// Timelines this runtime does not play still count toward the duration.
void countKeys(const Json& v, float& duration) {
    if (v.is_array()) {
        for (const Json& k : v) {
            if (k.is_object()) {
                if (const Json* t = field(k, "time"); t && t->is_number()) {
                    const double time = t->get<double>();
                    if (!(time >= 0 && time <= kMaxKeyTime))
                        fail("a key lies outside the first hour of its animation");
                    duration = std::max(duration, float(time));
                }
            }
            countKeys(k, duration);
        }
    } else if (v.is_object()) {
        for (const Json& e : v) countKeys(e, duration);
    }
}

void readAnimations(const Json& root, float scale, SkeletonData::Impl& d) {
    const Json* anims = field(root, "animations");
    if (!anims) return;
    for (auto it = objectOf(*anims, "animations").begin(); it != anims->end(); ++it) {
        Animation an;
        an.name = it.key();
        const Json& a = objectOf(it.value(), it.key());
        for (auto part = a.begin(); part != a.end(); ++part) {
            const std::string& k = part.key();
            if (k == "bones") readBoneTimelines(part.value(), scale, d, an);
            else if (k == "slots") readSlotTimelines(part.value(), d, an);
            else if (k == "deform" || k == "ffd") readDeformTimelines(part.value(), scale, d, an);
            else if (k == "drawOrder" || k == "draworder") readDrawOrder(part.value(), d, an);
            else if (k == "ik") readIkTimelines(part.value(), scale, d, an);
            else if (k == "events") readEventTimeline(part.value(), d, an);
            else if (k == "transform") readTransformTimelines(part.value(), d, an);
            else if (k == "paths" || k == "path") readPathTimelines(part.value(), scale, d, an);  // "path" from 3.8
            else countKeys(part.value(), an.duration);  // constraints
        }
        d.infos.push_back({an.name, an.duration});
        d.animations.push_back(std::move(an));
    }
}

}  // namespace

void checkVersion(const std::string& version) {
    // Other major versions lay out the same names differently: refused
    // before anything is read, with the version the file gives.
    if (!version.empty() && version.compare(0, 2, "3.") != 0)
        fail("format version " + version.substr(0, 20) + " is not supported (this runtime reads 3.x files)");
}

namespace {

// "3.7.94" as 307; `def` when the text does not start with major.minor.
int versionNumber(const std::string& version, int def) {
    int major = 0, minor = 0;
    if (std::sscanf(version.c_str(), "%d.%d", &major, &minor) != 2 || major < 0 || minor < 0 || minor > 99)
        return def;
    return major * 100 + minor;
}

}  // namespace

void readSkeletonDocument(const Json& root, float scale, SkeletonData::Impl& d) {
    objectOf(root, "skeleton file");
    if (const Json* info = field(root, "skeleton")) {
        objectOf(*info, "skeleton");
        const std::string version = str(*info, "spine", "");
        checkVersion(version);
        d.version = versionNumber(version, d.version);
        d.width = num(*info, "width", 0) * scale;
        d.height = num(*info, "height", 0) * scale;
    }
    readBones(root, scale, d);
    readSlots(root, d);
    readIk(root, scale, d);
    readTransforms(root, scale, d);
    readPaths(root, scale, d);
    orderConstraints(d);
    readSkins(root, scale, d);
    readEvents(root, d);
    readAnimations(root, scale, d);
    for (size_t i = 0; i < d.slots.size(); ++i)
        d.setupAttachments.push_back(d.attachment(int(i), d.slots[i].attachment));
    for (Animation& an : d.animations)
        for (AttachmentTimeline& t : an.attachments)
            for (const std::string& n : t.names) t.shown.push_back(d.attachment(t.slot, n));
}

struct SkeletonFile::Document {
    Json root;
};

SkeletonFile::SkeletonFile() = default;
SkeletonFile::~SkeletonFile() = default;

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

std::shared_ptr<const SkeletonFile> SkeletonFile::parse(const std::string& text, const std::string& path) {
    auto f = std::shared_ptr<SkeletonFile>(new SkeletonFile());
    f->path_ = path;
    try {
        auto doc = std::make_unique<Document>();
        doc->root = Json::parse(text, [](int depth, Json::parse_event_t, Json&) {
            if (depth > kMaxDepth) fail("the file nests lists and objects too deeply");
            return true;
        });
        f->doc_ = std::move(doc);
    } catch (const std::exception& e) {
        f->error_ = e.what();
    }
    return f;
}

bool readSkeletonJson(const std::string& text, float scale, SkeletonData::Impl& d,
                      std::string& error) {
    return readSkeletonJson(*SkeletonFile::parse(text), scale, d, error);
}

bool readSkeletonJson(const SkeletonFile& file, float scale, SkeletonData::Impl& d,
                      std::string& error) {
    if (!file.ok()) {
        error = file.error();
        return false;
    }
    try {
        readSkeletonDocument(file.document()->root, scale, d);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace skel
