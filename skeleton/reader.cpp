// Skeleton JSON reader (3.x layout: bones, slots, skins, animations).
//
// Everything is checked as it is read: a wrong type, an unknown bone, slot or
// region, an index out of range or keys out of time order refuse the whole
// file, so the runtime never reads past its own arrays later. Attachment
// names that the default skin lacks (other skins, bounding boxes) are kept
// as names and show nothing, as the editor does.

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "skeleton/model.h"

namespace skel {

namespace {

// ordered_json keeps the file's order of animations.
using Json = nlohmann::ordered_json;

// No real file nests this deep; parsing stops here, before the library's
// recursive copies and the key counting could run off the stack.
constexpr int kMaxDepth = 64;
// The latest time a key may have, in seconds. A longer animation is a
// damaged file, and would hold whatever waits for its end for ever.
constexpr double kMaxKeyTime = 3600;

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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
    Curve c;
    const Json* v = field(key, "curve");
    if (!v) return c;
    if (v->is_string()) {
        std::string s = v->get<std::string>();
        if (s == "stepped") c.kind = Curve::Stepped;
        else if (s != "linear") fail("unknown curve '" + s + "'");
    } else if (v->is_array()) {
        std::vector<float> p = numbers(*v, "curve");
        if (p.size() != 4) fail("a bezier curve needs four numbers");
        c = {Curve::Bezier, p[0], p[1], p[2], p[3]};
    } else if (v->is_number()) {
        // Newer layout: curve = cx1, then c2, c3, c4.
        c = {Curve::Bezier, num(key, "curve", 0), num(key, "c2", 0), num(key, "c3", 1), num(key, "c4", 1)};
    } else {
        fail("'curve' is neither a name nor numbers");
    }
    if (c.kind == Curve::Bezier) {
        c.cx1 = std::clamp(c.cx1, 0.0f, 1.0f);
        c.cx2 = std::clamp(c.cx2, 0.0f, 1.0f);
    }
    return c;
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
        d.bones.push_back(std::move(bd));
    }
    if (d.bones.empty()) fail("no bones");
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
        sd.attachment = str(s, "attachment", "");
        sd.blend = blendMode(s);
        d.slots.push_back(std::move(sd));
    }
}

void readIk(const Json& root, SkeletonData::Impl& d) {
    const Json* iks = field(root, "ik");
    if (!iks) return;
    for (const Json& j : arrayOf(*iks, "ik")) {
        objectOf(j, "ik constraint");
        IkData ik;
        ik.name = str(j, "name", "");
        ik.order = int(num(j, "order", 0));
        const Json* bones = field(j, "bones");
        if (!bones) fail("ik constraint '" + ik.name + "' has no bones");
        for (const Json& b : arrayOf(*bones, "bones")) {
            if (!b.is_string()) fail("ik constraint '" + ik.name + "' names a bone with a non-string");
            int bi = d.findBone(b.get<std::string>());
            if (bi < 0) fail("ik constraint '" + ik.name + "' names an unknown bone");
            ik.bones.push_back(bi);
        }
        if (ik.bones.empty() || ik.bones.size() > 2)
            fail("ik constraint '" + ik.name + "' needs one or two bones");
        if (ik.bones.size() == 2 && d.bones[size_t(ik.bones[1])].parent != ik.bones[0])
            fail("ik constraint '" + ik.name + "': the second bone must be a child of the first");
        std::string target = str(j, "target", "");
        ik.target = d.findBone(target);
        if (ik.target < 0) fail("ik constraint '" + ik.name + "' has an unknown target '" + target + "'");
        ik.mix = num(j, "mix", 1);
        ik.bend = boolean(j, "bendPositive", true) ? 1 : -1;
        d.iks.push_back(std::move(ik));
    }
    std::stable_sort(d.iks.begin(), d.iks.end(),
                     [](const IkData& a, const IkData& b) { return a.order < b.order; });
}

int findIk(const SkeletonData::Impl& d, const std::string& name) {
    for (size_t i = 0; i < d.iks.size(); ++i)
        if (d.iks[i].name == name) return int(i);
    return -1;
}

void readIkTimelines(const Json& ikJ, const SkeletonData::Impl& d, Animation& an) {
    for (auto it = objectOf(ikJ, "ik").begin(); it != ikJ.end(); ++it) {
        int ik = findIk(d, it.key());
        if (ik < 0) fail("animation '" + an.name + "' names an unknown ik constraint '" + it.key() + "'");
        IkTimeline t;
        t.constraint = ik;
        float last = 0;
        for (const Json& k : arrayOf(it.value(), it.key())) {
            t.times.push_back(keyTime(k, last, an.duration, "ik"));
            t.mixes.push_back(num(k, "mix", 1));
            t.bends.push_back(boolean(k, "bendPositive", true) ? 1 : -1);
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

void readMeshGeometry(const Json& j, float scale, Attachment& a, int boneCount) {
    const Json* uvsJ = field(j, "uvs");
    const Json* trisJ = field(j, "triangles");
    const Json* vertsJ = field(j, "vertices");
    if (!uvsJ || !trisJ || !vertsJ) fail("mesh '" + a.name + "' lacks uvs, triangles or vertices");
    a.regionUVs = numbers(*uvsJ, "uvs");
    if (a.regionUVs.size() % 2) fail("mesh '" + a.name + "' has an odd number of uvs");
    a.vertexCount = int(a.regionUVs.size() / 2);
    if (a.vertexCount > 65535) fail("mesh '" + a.name + "' has too many vertices");
    std::vector<float> v = numbers(*vertsJ, "vertices");
    if (v.size() == a.regionUVs.size()) {
        a.weighted = false;
        a.vertices = std::move(v);
        for (float& f : a.vertices) f *= scale;
    } else {
        // Per vertex: influence count, then (bone, x, y, weight) per influence.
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

struct LinkedMesh {
    int slot;
    std::string name, parent;
};

void readSkin(const Json& attachments, float scale, SkeletonData::Impl& d,
              std::vector<LinkedMesh>& linked) {
    for (auto it = attachments.begin(); it != attachments.end(); ++it) {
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
                std::string skinName = str(j, "skin", "default");
                if (skinName != "default") continue;  // only the default skin is kept
                a.type = Attachment::Type::Mesh;
                a.region = region(d, str(j, "path", a.name));
                a.texture = d.atlas.page(a.region->page).texture.get();
                linked.push_back({slot, at.key(), str(j, "parent", "")});
            } else if (type == "boundingbox" || type == "path" || type == "point" ||
                       type == "clipping") {
                continue;  // nothing to draw
            } else {
                fail("unknown attachment type '" + type + "'");
            }
            d.skin[size_t(slot)][at.key()] = std::move(a);
        }
    }
}

void readSkins(const Json& root, float scale, SkeletonData::Impl& d) {
    d.skin.assign(d.slots.size(), {});
    const Json* skins = field(root, "skins");
    if (!skins) return;
    const Json* def = nullptr;
    if (skins->is_object()) {
        def = field(*skins, "default");
    } else if (skins->is_array()) {
        for (const Json& s : *skins)
            if (str(objectOf(s, "skin"), "name", "") == "default") def = field(s, "attachments");
    } else {
        fail("'skins' is neither an object nor a list");
    }
    if (!def) return;
    std::vector<LinkedMesh> linked;
    readSkin(objectOf(*def, "default"), scale, d, linked);
    for (const LinkedMesh& l : linked) {
        auto& slotMap = d.skin[size_t(l.slot)];
        auto p = slotMap.find(l.parent);
        if (p == slotMap.end() || p->second.type != Attachment::Type::Mesh || p->second.regionUVs.empty())
            fail("linked mesh '" + l.name + "' has no parent mesh '" + l.parent + "'");
        Attachment& a = slotMap[l.name];
        const Attachment& parent = p->second;
        a.weighted = parent.weighted;
        a.vertexCount = parent.vertexCount;
        a.bones = parent.bones;
        a.vertices = parent.vertices;
        a.regionUVs = parent.regionUVs;
        a.triangles = parent.triangles;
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
                for (const Json& k : arrayOf(tl.value(), kind)) {
                    t.times.push_back(keyTime(k, last, an.duration, kind));
                    t.colors.push_back(color(k, key, {}));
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
        bool isDefault = sk.key() == "default";
        for (auto it = objectOf(sk.value(), sk.key()).begin(); it != sk.value().end(); ++it) {
            int slot = d.findSlot(it.key());
            if (slot < 0) fail("animation '" + an.name + "' deforms an unknown slot '" + it.key() + "'");
            for (auto at = objectOf(it.value(), it.key()).begin(); at != it.value().end(); ++at) {
                const Attachment* a = isDefault ? d.attachment(slot, at.key()) : nullptr;
                float last = 0;
                if (!a || a->type != Attachment::Type::Mesh) {
                    // Another skin, or not a mesh: only its length counts.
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
            else if (k == "ik") readIkTimelines(part.value(), d, an);
            else countKeys(part.value(), an.duration);  // events, constraints
        }
        d.infos.push_back({an.name, an.duration});
        d.animations.push_back(std::move(an));
    }
}

}  // namespace

bool readSkeletonJson(const std::string& text, float scale, SkeletonData::Impl& d,
                      std::string& error) {
    try {
        Json root = Json::parse(text, [](int depth, Json::parse_event_t, Json&) {
            if (depth > kMaxDepth) fail("the file nests lists and objects too deeply");
            return true;
        });
        objectOf(root, "skeleton file");
        if (const Json* info = field(root, "skeleton")) {
            objectOf(*info, "skeleton");
            d.width = num(*info, "width", 0) * scale;
            d.height = num(*info, "height", 0) * scale;
        }
        readBones(root, scale, d);
        readSlots(root, d);
        readIk(root, d);
        readSkins(root, scale, d);
        readAnimations(root, scale, d);
        for (size_t i = 0; i < d.slots.size(); ++i)
            d.setupAttachments.push_back(d.attachment(int(i), d.slots[i].attachment));
        for (Animation& an : d.animations)
            for (AttachmentTimeline& t : an.attachments)
                for (const std::string& n : t.names) t.shown.push_back(d.attachment(t.slot, n));
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace skel
