// Building the skeleton data from the values a file gives (either reader),
// checked as it is built.

#include "skeleton/build.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace skel {

// Builds the skeleton data piece by piece from plain values and throws ReadError through fail as
// soon as one does not fit. Bones go in before the slots and ik constraints that index them, and
// an attachment needs its region and vertexCount before its corners, vertices or uvs can be worked
// out. Linked meshes copy from their parents once the skins are filled. finishData comes last,
// because it sorts the constraints and looks attachments up by slot and name.
void fail(const std::string& why) { throw ReadError(why); }

// An empty version passes. The compared prefix includes the dot, so "30.1" is refused like "4.0".
void checkVersion(const std::string& version) {
    // Other major versions lay out the same names differently: refused
    // before anything is read, with the version the file gives.
    if (!version.empty() && version.compare(0, 2, "3.") != 0)
        fail("format version " + version.substr(0, 20) + " is not supported (this runtime reads 3.x files)");
}

int versionNumber(const std::string& version, int def) {
    int major = 0, minor = 0;
    // A minor above 99 would run into the next major's numbers: 3.100 would come out as 400, the
    // same as 4.0.
    if (std::sscanf(version.c_str(), "%d.%d", &major, &minor) != 2 || major < 0 || minor < 0 || minor > 99)
        return def;
    return major * 100 + minor;
}

void addBone(SkeletonData::Impl& d, BoneData b) {
    if (b.name.empty()) fail("a bone has no name");
    if (d.findBone(b.name) >= 0) fail("bone '" + b.name + "' is defined twice");
    if (b.parent < 0 && !d.bones.empty()) fail("bone '" + b.name + "' has no parent but is not the root");
    // A parent's index is smaller than its child's, so a walk up the parents, as in boneDepth,
    // comes to an end.
    if (b.parent >= int(d.bones.size()) || (b.parent >= 0 && d.bones.empty()))
        fail("bone '" + b.name + "' has a parent that is not an earlier bone");
    d.bones.push_back(std::move(b));
}

void addSlot(SkeletonData::Impl& d, SlotData s) {
    if (s.name.empty()) fail("a slot has no name");
    if (d.findSlot(s.name) >= 0) fail("slot '" + s.name + "' is defined twice");
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (s.bone < 0 || size_t(s.bone) >= d.bones.size()) fail("slot '" + s.name + "' has an unknown bone");
    d.slots.push_back(std::move(s));
}

// Expects bone indices that are already in range: d.bones is indexed with them here to compare the
// parent.
void addIk(SkeletonData::Impl& d, IkData ik) {
    const std::string what = "ik constraint '" + ik.name + "'";
    if (ik.bones.empty() || ik.bones.size() > 2) fail(what + " needs one or two bones");
    if (ik.bones.size() == 2 && d.bones[size_t(ik.bones[1])].parent != ik.bones[0])
        fail(what + ": the second bone must be a child of the first");
    d.iks.push_back(std::move(ik));
}

int skinNamed(SkeletonData::Impl& d, const std::string& name) {
    if (name.empty()) fail("a skin has no name");
    // "default" gives 0 without a lookup or a new entry and may come more than once, so the list
    // must already hold the default skin at index 0.
    int index = name == "default" ? 0 : d.findSkin(name);
    if (index > 0) fail("skin '" + name + "' is defined twice");
    if (index < 0) {
        index = int(d.skins.size());
        d.skins.push_back({});
        d.skins.back().name = name;
    }
    return index;
}

// `last` belongs to one run of keys and carries the previous time from call to call, while
// `duration` gathers the maximum over whatever shares it. Equal times are accepted.
float keyTime(float t, float& last, float& duration, const std::string& what) {
    if (t > kMaxKeyTime) fail("a key of '" + what + "' lies more than an hour into its animation");
    // Written as !(t >= 0) so that a NaN, which fails every comparison, is refused too.
    if (!(t >= 0) || t < last) fail("keys of '" + what + "' are out of time order");
    last = t;
    duration = std::max(duration, t);
    return t;
}

// Has to run before placeRegion or setMesh, which both read through a.region. The texture is a
// plain pointer taken from the atlas page, so the attachment does not keep it alive.
void findRegion(const SkeletonData::Impl& d, const std::string& path, Attachment& a) {
    a.region = d.atlas.find(path);
    if (!a.region) fail("region '" + path + "' is not in the atlas");
    a.texture = d.atlas.page(a.region->page).texture.get();
}

namespace {

void setRegionUVs(Attachment& a) {
    const AtlasRegion& r = *a.region;
    // Corners BL, TL, TR, BR; a rotated region is stored turned a quarter so
    // its corners take the next corner's place.
    if (r.rotate) {
        // The bottom left corner gets (u2, v2), the place the bottom right has when unrotated.
        // setMeshUVs gives the same for the region uv (0, 1), so the two must change together.
        const float uv[8] = {r.u2, r.v2, r.u, r.v2, r.u, r.v, r.u2, r.v};
        std::copy(uv, uv + 8, a.cornerUVs);
    } else {
        const float uv[8] = {r.u, r.v2, r.u, r.v, r.u2, r.v, r.u2, r.v2};
        std::copy(uv, uv + 8, a.cornerUVs);
    }
}

// Maps uvs within the region (0..1) to uvs on the atlas page. regionUVs stays as read, since
// linkMeshes maps it again through another region.
void setMeshUVs(Attachment& a) {
    const AtlasRegion& r = *a.region;
    a.uvs.resize(a.regionUVs.size());
    float w = r.u2 - r.u, h = r.v2 - r.v;
    for (size_t i = 0; i + 1 < a.regionUVs.size(); i += 2) {
        float ru = a.regionUVs[i], rv = a.regionUVs[i + 1];
        if (r.rotate) {
            // Rotated, the region's v runs along the page's u, and its u runs backwards along the
            // page's v. With u 0.5..0.75 and v 0..0.5, the point (0.25, 1) lands at u = 0.5 + 1 *
            // 0.25 = 0.75 and v = 0.5 - 0.25 * 0.5 = 0.375.
            a.uvs[i] = r.u + rv * w;
            a.uvs[i + 1] = r.v + h - ru * h;
        } else {
            a.uvs[i] = r.u + ru * w;
            a.uvs[i + 1] = r.v + rv * h;
        }
    }
}

// Cutting ears tests a candidate corner against the other points, for up to as many corners and
// rounds as there are points, so the work can grow with the cube of this number.
constexpr int kMaxClipPoints = 256;

}  // namespace

// Works around the box's centre: the packed area is placed and scaled there, then turned, then
// moved to x, y. The box's own scale therefore leaves x and y alone, while `scale` applies to them
// as well as to the size.
void placeRegion(const RegionBox& box, float scale, Attachment& a) {
    const AtlasRegion& r = *a.region;
    const float x = box.x * scale, y = box.y * scale, sx = box.scaleX, sy = box.scaleY;
    const float w = (box.width < 0 ? float(r.origWidth) : box.width) * scale;
    const float h = (box.height < 0 ? float(r.origHeight) : box.height) * scale;
    // The packed area inside the attachment's box (whitespace stripped).
    float ow = r.origWidth > 0 ? float(r.origWidth) : 1, oh = r.origHeight > 0 ? float(r.origHeight) : 1;
    // Units per original pixel. For a box 100 wide over an original width of 100, an offset of 10
    // and a packed width of 60 give lx = -50 + 10 = -40 and lx2 = -40 + 60 = 20.
    float rsx = w / ow * sx, rsy = h / oh * sy;
    float lx = -w / 2 * sx + float(r.offsetX) * rsx;
    float ly = -h / 2 * sy + float(r.offsetY) * rsy;
    float lx2 = lx + float(r.width) * rsx;
    float ly2 = ly + float(r.height) * rsy;
    float c = std::cos(eng::degToRad(box.rotation)), s = std::sin(eng::degToRad(box.rotation));
    // Same corner order as cornerUVs: bottom left, top left, top right, bottom right.
    const float local[8] = {lx, ly, lx, ly2, lx2, ly2, lx2, ly};
    for (int i = 0; i < 8; i += 2) {
        a.corners[i] = local[i] * c - local[i + 1] * s + x;
        a.corners[i + 1] = local[i] * s + local[i + 1] * c + y;
    }
    setRegionUVs(a);
}

// Tells the two layouts apart by size alone, so a.vertexCount must be set first. They cannot be
// confused, as a weighted vertex takes at least five floats and an unweighted one two. Weighted
// data is split: the values 2, 0, 10, 5, 0.25, 3, -4, 6, 0.75 at scale 2 put 2, 0, 3 into bones
// and 20, 10, 0.25, -8, 12, 0.75 into vertices.
void setVertices(const std::vector<float>& v, float scale, Attachment& a, int boneCount) {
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
        // Counts come as floats, so one with a fraction is refused by casting there and back. The
        // size test makes sure the loop below can read four values per influence without passing
        // the end of v.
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
            // The weight is a share and not a length, so it is not scaled.
            a.vertices.push_back(v[i + 3]);
            i += 4;
        }
    }
    // Values left over mean that vertices and uvs disagree in number.
    if (i != v.size()) fail("mesh '" + a.name + "' has vertices that match no uv");
}

void setMesh(const std::vector<float>& uvs, const std::vector<int>& triangles,
             const std::vector<float>& vertices, float scale, Attachment& a, int boneCount) {
    a.regionUVs = uvs;
    if (a.regionUVs.size() % 2) fail("mesh '" + a.name + "' has an odd number of uvs");
    // The uvs decide the vertex count, which setVertices needs to recognise the layout and the
    // loop below to check the indices.
    a.vertexCount = int(a.regionUVs.size() / 2);
    // Triangle indices are stored in 16 bits.
    if (a.vertexCount > 65535) fail("mesh '" + a.name + "' has too many vertices");
    setVertices(vertices, scale, a, boneCount);
    if (triangles.size() % 3) fail("mesh '" + a.name + "' has a partial triangle");
    a.triangles.reserve(triangles.size());
    for (int idx : triangles) {
        if (idx < 0 || idx >= a.vertexCount) fail("mesh '" + a.name + "' has a triangle index out of range");
        a.triangles.push_back(uint16_t(idx));
    }
    setMeshUVs(a);
}

void finishClipping(Attachment& a, int endSlot) {
    // Cut into triangles every frame: a bound keeps that cheap.
    if (a.vertexCount > kMaxClipPoints) fail("clipping '" + a.name + "' has too many points");
    a.endSlot = endSlot;
}

void finishPath(Attachment& a, std::vector<float> lengths, float scale) {
    a.lengths = std::move(lengths);
    for (float& l : a.lengths) l *= scale;
    // One length per curve: a closed path has as many curves as anchors, an
    // open one a curve fewer. Exporters write one per anchor either way (an
    // open path's last is for the closing curve it does not draw).
    const size_t anchors = size_t(a.vertexCount / 3), curves = anchors - (a.closed ? 0 : 1);
    // The count test has to come first: an open path with fewer than three vertices has no
    // anchors, and `curves` wraps round to a huge number that must not reach the resize. Nine
    // vertices make three anchors, so an open path has two curves and may bring two or three
    // lengths.
    if (a.vertexCount < 6 || a.vertexCount % 3 || (a.lengths.size() != curves && a.lengths.size() != anchors))
        fail("path '" + a.name + "' has curves that do not match its lengths");
    a.lengths.resize(curves);
}

// Each linked mesh must already stand in its skin with its own region. A parent without regionUVs
// is refused, so a parent that is itself linked has to come earlier in the list.
void linkMeshes(SkeletonData::Impl& d, const std::vector<LinkedMesh>& linked) {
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
        // The parent's uvs are mapped through this mesh's own region, which may lie elsewhere on a
        // page or be rotated.
        setMeshUVs(a);
    }
}

// Fills a whole key from the stretch that `delta` covers, with zero change elsewhere. For
// unweighted vertices 10, 20, 30, 40, a delta of 1, 2 at offset 2 and scale 2 gives 10, 20, 32,
// 44. A weighted mesh keeps the bare offsets.
std::vector<float> deformKey(const Attachment& a, const std::vector<float>& delta, float offset,
                             float scale) {
    const size_t len = size_t(a.deformLength());
    std::vector<float> full(len, 0.0f);
    if (offset < 0 || float(int(offset)) != offset || size_t(offset) + delta.size() > len)
        fail("a deform key of '" + a.name + "' does not fit its mesh");
    for (size_t i = 0; i < delta.size(); ++i) full[size_t(offset) + i] = delta[i] * scale;
    // a.vertices was scaled by setVertices, so only the delta is multiplied here, and by the same
    // scale.
    if (!a.weighted)
        for (size_t i = 0; i < len; ++i) full[i] += a.vertices[i];
    return full;
}

// The result holds a slot for each draw position. Moved slots are put in place first, then the
// others fill the gaps in their old order: with four slots and slot 0 moved by 2, the result is 1,
// 2, 0, 3.
std::vector<int> drawOrderFrom(const std::vector<std::pair<int, float>>& moves, int n) {
    if (moves.empty()) return {};
    std::vector<int> order(size_t(n), -1);
    std::vector<int> unchanged;
    int original = 0;
    for (const auto& [slot, off] : moves) {
        if (slot < 0 || slot >= n) fail("a draw order key names an unknown slot");
        // `original` is already past the last moved slot, so this also refuses a slot named twice.
        if (slot < original) fail("draw order offsets are not in slot order");
        while (original != slot) unchanged.push_back(original++);
        int target = original + int(off);
        if (float(int(off)) != off || target < 0 || target >= n || order[size_t(target)] != -1)
            fail("a draw order offset moves a slot out of range");
        order[size_t(target)] = original++;
    }
    while (original < n) unchanged.push_back(original++);
    // Filled from the back because pop_back hands out the highest remaining slot first, which
    // keeps the unmoved slots in order.
    for (int i = n - 1; i >= 0; --i)
        if (order[size_t(i)] == -1) {
            if (unchanged.empty()) fail("a draw order key is inconsistent");
            order[size_t(i)] = unchanged.back();
            unchanged.pop_back();
        }
    return order;
}

namespace {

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
    // The order of these three loops counts: the stable sort leaves items with equal keys as they
    // were added.
    std::vector<Item> items;
    for (size_t i = 0; i < d.iks.size(); ++i)
        items.push_back({{ConstraintRef::Ik, int(i)}, d.iks[i].order, d.iks[i].bones});
    for (size_t i = 0; i < d.paths.size(); ++i)
        items.push_back({{ConstraintRef::Path, int(i)}, d.paths[i].order, d.paths[i].bones});
    for (size_t i = 0; i < d.transforms.size(); ++i)
        items.push_back({{ConstraintRef::Transform, int(i)}, d.transforms[i].order, d.transforms[i].bones});
    // A single order of 0 or more switches the whole list to that field, and items with a negative
    // one then sort to the front.
    bool ordered = std::any_of(items.begin(), items.end(), [](const Item& it) { return it.order >= 0; });
    auto key = [&](const Item& it) {
        if (ordered) return it.order;
        if (it.ref.kind != ConstraintRef::Ik) return INT32_MAX;  // after every ik, in the order above
        // The bone nearest the root decides: an ik on bones at depths 2 and 3 gets 2 and goes
        // before one at depth 4. Starting one below INT32_MAX keeps each ik ahead of the other
        // kinds.
        int depth = INT32_MAX - 1;
        for (int b : it.bones) depth = std::min(depth, boneDepth(d, b));
        return depth;
    };
    std::stable_sort(items.begin(), items.end(),
                     [&](const Item& a, const Item& b) { return key(a) < key(b); });
    d.constraintOrder.clear();
    for (const Item& it : items) d.constraintOrder.push_back(it.ref);
}

}  // namespace

void finishData(SkeletonData::Impl& d) {
    orderConstraints(d);
    // Done before the lookups below, so that each skin has an entry for every slot, even those it
    // gives no attachment.
    for (Skin& s : d.skins) s.attachments.resize(d.slots.size());
    d.setupAttachments.clear();
    for (size_t i = 0; i < d.slots.size(); ++i)
        d.setupAttachments.push_back(d.attachment(int(i), d.slots[i].attachment));
    d.infos.clear();
    for (Animation& an : d.animations) {
        d.infos.push_back({an.name, an.duration});
        // `shown` is filled in step with `names`, so the same index finds a key's name and its
        // attachment.
        for (AttachmentTimeline& t : an.attachments)
            for (const std::string& n : t.names) t.shown.push_back(d.attachment(t.slot, n));
    }
}

}  // namespace skel
