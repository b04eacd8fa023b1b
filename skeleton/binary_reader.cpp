// Binary skeleton reader (.skel of 3.7 and 3.8).
//
// Builds the skeleton data as it reads, through the same building steps and
// checks as the JSON reader, so both forms give the same data. Layout:
// big-endian floats and 32-bit ints, variable-length ints
// (7 bits a byte, low group first, 0x80 when another follows), strings as a
// length plus one (0: none) then UTF-8; 3.8 names attachments, skins, events
// and keyed attachments by an index into a table of strings at the start.

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "skeleton/build.h"

namespace skel {

namespace {

// A bounds-checked cursor over the bytes. It holds only two pointers into the caller's string, so
// that string must outlive it, and copying an Input saves a position that can be read again
// without moving the first one.
class Input {
public:
    Input(const std::string& bytes)
        : p_(reinterpret_cast<const uint8_t*>(bytes.data())), end_(p_ + bytes.size()) {}

    uint8_t byte() {
        // Multi-byte numbers are all built from this call, so this one test guards them. Only
        // string() and skip() move the cursor by themselves, and they compare lengths first.
        if (p_ == end_) fail("the file ends early");
        return *p_++;
    }
    bool boolean() { return byte() != 0; }
    // The cast makes the byte signed: 0xFF reads as -1, 0x01 as 1.
    int sbyte() { return int8_t(byte()); }
    int32_t int32() {
        uint32_t v = 0;
        // The first byte ends up highest: 00 00 01 2C gives 300.
        for (int i = 0; i < 4; ++i) v = v << 8 | byte();
        return int32_t(v);
    }
    // Refused when not finite or beyond what any real file holds.
    float number() {
        const int32_t bits = int32();
        float f;
        // Copies the bit pattern rather than converting the value: 3F 80 00 00 becomes 1.0f.
        std::memcpy(&f, &bits, 4);
        if (!std::isfinite(f) || std::fabs(f) > 1e9f) fail("a number is out of range");
        return f;
    }
    // zigzag: false reads a signed value.
    int varint(bool positive = true) {
        uint32_t v = 0;
        // At most five bytes are read, and the fifth adds only its low four bits to the 32-bit
        // value. AC 02 gives 0x2C + (2 << 7) = 300.
        for (int shift = 0; shift < 35; shift += 7) {
            const uint8_t b = byte();
            v |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        // A plain value with its top bit set comes out negative, so callers must test for n < 0
        // even without zigzag. With zigzag, 1 gives -1, 2 gives 1 and 3 gives -2.
        return positive ? int(v) : int((v >> 1) ^ (0u - (v & 1)));
    }
    // A count of things each at least a byte long.
    size_t count() {
        const int n = varint();
        // Callers size vectors from this result before reading the elements, so the limit also
        // keeps a corrupt count from asking for far more memory than the file's length could
        // justify.
        if (n < 0 || size_t(n) > size_t(end_ - p_)) fail("a count runs past the end of the file");
        return size_t(n);
    }
    // Tells a missing string from an empty one: a stored 0 gives nullopt, 1 gives "", and 4 is
    // followed by three bytes. Use text() where that difference does not matter.
    std::optional<std::string> string() {
        const size_t n = count();
        if (n == 0) return std::nullopt;
        if (n - 1 > size_t(end_ - p_)) fail("a string runs past the end of the file");
        std::string s(reinterpret_cast<const char*>(p_), n - 1);
        p_ += n - 1;
        return s;
    }
    std::string text() { return string().value_or(""); }
    void skip(size_t n) {
        if (n > size_t(end_ - p_)) fail("the file ends early");
        p_ += n;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// RRGGBBAA as a colour.
eng::Color4F rgba(uint32_t v) {
    // 0xFF8000FF gives red 1, green 128/255 (about 0.5), blue 0 and alpha 1.
    return {float(v >> 24 & 0xFF) / 255.0f, float(v >> 16 & 0xFF) / 255.0f, float(v >> 8 & 0xFF) / 255.0f,
            float(v & 0xFF) / 255.0f};
}

// xxRRGGBB as an opaque colour.
eng::Color4F rgb(uint32_t v) {
    // The top byte is ignored, so whatever the file holds there has no effect on alpha.
    return {float(v >> 16 & 0xFF) / 255.0f, float(v >> 8 & 0xFF) / 255.0f, float(v & 0xFF) / 255.0f, 1};
}

// A name table's entry `i`, checked.
template <size_t N>
size_t indexIn(const char* const (&)[N], int i, const char* what) {
    if (i < 0 || size_t(i) >= N) fail(std::string("unknown ") + what + " " + std::to_string(i));
    return size_t(i);
}

// In this table and the ones below, a value's position is the number the file stores for it.
// Reordering or inserting entries changes how existing files are read.
constexpr Inherit kInherit[] = {Inherit::Normal, Inherit::OnlyTranslation, Inherit::NoRotationOrReflection,
                                Inherit::NoScale, Inherit::NoScaleOrReflection};
constexpr BlendMode kBlend[] = {BlendMode::Normal, BlendMode::Additive, BlendMode::Multiply,
                                BlendMode::Screen};
constexpr PathData::Position kPosition[] = {PathData::Position::Fixed, PathData::Position::Percent};
constexpr PathData::Spacing kSpacing[] = {PathData::Spacing::Length, PathData::Spacing::Fixed,
                                          PathData::Spacing::Percent};
constexpr PathData::Rotate kRotate[] = {PathData::Rotate::Tangent, PathData::Rotate::Chain,
                                        PathData::Rotate::ChainScale};

template <class T, size_t N>
T pick(const T (&values)[N], int i, const char* what) {
    // Relies on fail() throwing: if it returned, the next line would index outside the table.
    if (i < 0 || size_t(i) >= N) fail(std::string("unknown ") + what + " " + std::to_string(i));
    return values[size_t(i)];
}

// The values are the type byte in front of each attachment, 0 for Region up to 6 for ClippingType,
// so the order is part of the format.
enum AttachmentType { Region, BoundingBox, Mesh, LinkedMeshType, PathType, Point, ClippingType };

// Reads one file from front to back into d_. The format has no markers to resynchronise on, so
// every field must be consumed in order, even one that is thrown away. The lists gathered on the
// way are never cleared, so an instance is good for a single decode().
class Decoder {
public:
    Decoder(const std::string& bytes, float scale, SkeletonData::Impl& d)
        : in_(bytes), scale_(scale), d_(d) {}

    void decode() {
        // Keeps the position at the start of the file, so that checkBinaryVersion can read the
        // same bytes again under a different layout.
        const Input start = in_;
        std::string version;
        try {
            in_.text();  // hash
            version = in_.text();
        } catch (const ReadError&) {
            version.clear();  // not this layout: maybe a later one
        }
        // Throws unless the version starts with 3.7 or 3.8, so from here on a false v38_ means
        // 3.7.
        checkBinaryVersion(version, start);
        v38_ = version.compare(0, 3, "3.8") == 0;
        d_.version = versionNumber(version, d_.version);
        if (v38_) {
            in_.number();  // x
            in_.number();  // y
        }
        d_.width = in_.number() * scale_;
        d_.height = in_.number() * scale_;
        nonessential_ = in_.boolean();
        if (nonessential_) {
            in_.number();  // fps
            in_.string();  // images
            in_.string();  // audio
        }
        // ref() looks names up here, so the table must be complete before slots() reads its first
        // attachment name.
        if (v38_)
            for (size_t i = 0, n = in_.count(); i < n; ++i) strings_.push_back(in_.text());
        // This is the file's order, and later sections depend on earlier ones: indices are checked
        // against the lists built so far. Slots need bones, constraints need both, skins need
        // slots and constraints, and animations need all of these and the events.
        bones();
        slots();
        iks();
        transforms();
        paths();
        skins();
        events();
        for (size_t i = 0, n = in_.count(); i < n; ++i) animation();
        finishData(d_);
    }

private:
    static void refuse(const std::string& version) {
        // Cuts the version to 20 characters, since the text comes from the file and may be long.
        fail("binary format version " + version.substr(0, 20) +
             " is not supported (this runtime reads 3.7 and 3.8 binaries)");
    }

    // Returns only for a supported version. `start` is passed by value, so skipping in it leaves
    // the decoder's own position alone.
    static void checkBinaryVersion(const std::string& version, Input start) {
        if (version.compare(0, 3, "3.7") == 0 || version.compare(0, 3, "3.8") == 0) return;
        // Text that looks like a version, such as "3.6.53", is named in the error. Anything else
        // may be the later layout misread, which is tried next.
        if (version.size() > 2 && std::isdigit(static_cast<unsigned char>(version[0])) && version[1] == '.')
            refuse(version);
        // 4.x begins with a 64-bit hash, then the version.
        std::string later;
        // A failed read leaves `later` empty, so the general message below is used instead of one
        // about the file ending early.
        try {
            start.skip(8);
            later = start.text();
        } catch (const ReadError&) {
        }
        if (later.size() > 2 && std::isdigit(static_cast<unsigned char>(later[0])) && later[1] == '.')
            refuse(later);
        fail("not a skeleton file of a version this runtime knows");
    }

    // Reads an optional name in either form. In 3.8 the stored index is one-based, with 0 for
    // none: 1 gives strings_[0], and an index equal to the table's size is the last valid one.
    std::optional<std::string> ref() {
        if (!v38_) return in_.string();
        const int i = in_.varint();
        if (i == 0) return std::nullopt;
        if (i < 0 || size_t(i) > strings_.size()) fail("a name refers past the file's table of names");
        return strings_[size_t(i - 1)];
    }
    std::string refText() { return ref().value_or(""); }
    // A name written in the table from 3.8, in place before.
    std::string name() { return v38_ ? refText() : in_.text(); }

    // An index below `n`, read.
    int index(size_t n, const char* what) {
        const int i = in_.varint();
        // varint() can return a negative number, so both ends are tested before callers index with
        // the result.
        if (i < 0 || size_t(i) >= n) fail(std::string("a ") + what + " index is out of range");
        return i;
    }
    int bone() { return index(d_.bones.size(), "bone"); }
    int slot() { return index(d_.slots.size(), "slot"); }

    std::vector<int> indices(size_t n, const char* what) {
        // The vector is sized by the count first, then filled in file order. Each entry goes
        // through index(), so the result can be used on the matching list without another test.
        std::vector<int> out(in_.count());
        for (int& i : out) i = index(n, what);
        return out;
    }

    void bones() {
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            BoneData b;
            b.name = in_.text();
            // The first bone has no parent field in the file. For later ones bone() checks against
            // the bones added so far, so a parent has to come before its children: bone 3 may name
            // only 0, 1 or 2.
            if (i > 0) b.parent = bone();
            b.rotation = in_.number();
            // Only lengths take the scale: position here and the bone length below. Rotation,
            // scale factors and shear are left as stored.
            b.x = in_.number() * scale_;
            b.y = in_.number() * scale_;
            b.scaleX = in_.number();
            b.scaleY = in_.number();
            b.shearX = in_.number();
            b.shearY = in_.number();
            b.length = in_.number() * scale_;
            b.inherit = pick(kInherit, in_.varint(), "bone transform");
            if (v38_) b.skinRequired = in_.boolean();
            // Read only to step over its four bytes. Without this, each later field of the file
            // would be misread.
            if (nonessential_) in_.int32();  // colour in the editor
            addBone(d_, std::move(b));
        }
        if (d_.bones.empty()) fail("no bones");
    }

    void slots() {
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            SlotData s;
            s.name = in_.text();
            s.bone = bone();
            s.color = rgba(uint32_t(in_.int32()));
            // All bits set (-1) means no dark colour. White is still possible, as 0x00FFFFFF,
            // because the top byte is not part of the colour.
            if (int32_t dark = in_.int32(); dark != -1) {
                s.hasDark = true;
                s.dark = rgb(uint32_t(dark));
            }
            s.attachment = refText();
            s.blend = pick(kBlend, in_.varint(), "blend mode");
            addSlot(d_, std::move(s));
        }
    }

    // Name, order, the skin flag (3.8) and bones: what every constraint has.
    template <class C>
    void constraintHead(C& c) {
        c.name = in_.text();
        // An odd order is pulled into range rather than refused, which also covers the negative
        // numbers varint() can return.
        c.order = std::clamp(in_.varint(), -1, 1000000);
        if (v38_) c.skinRequired = in_.boolean();
        c.bones = indices(d_.bones.size(), "bone");
        if (c.bones.empty()) fail("constraint '" + c.name + "' has no bones");
    }

    void iks() {
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            IkData c;
            constraintHead(c);
            c.target = bone();
            c.mix = in_.number();
            // Softness is a length, so it is scaled. It is stored only from 3.8; a 3.7 file leaves
            // the field at its default.
            if (v38_) c.softness = in_.number() * scale_;
            // Only the sign is kept, and 0 counts as positive.
            c.bend = in_.sbyte() >= 0 ? 1 : -1;
            c.compress = in_.boolean();
            c.stretch = in_.boolean();
            c.uniform = in_.boolean();
            addIk(d_, std::move(c));
        }
    }

    void transforms() {
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            TransformData c;
            constraintHead(c);
            c.target = bone();
            c.local = in_.boolean();
            c.relative = in_.boolean();
            c.offsetRotation = in_.number();
            // The x and y offsets are lengths and take the scale; the angles, scale offsets and
            // mixes do not.
            c.offsetX = in_.number() * scale_;
            c.offsetY = in_.number() * scale_;
            c.offsetScaleX = in_.number();
            c.offsetScaleY = in_.number();
            c.offsetShearY = in_.number();
            c.rotateMix = in_.number();
            c.translateMix = in_.number();
            c.scaleMix = in_.number();
            c.shearMix = in_.number();
            d_.transforms.push_back(std::move(c));
        }
    }

    void paths() {
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            PathData c;
            constraintHead(c);
            // A path constraint targets a slot, unlike the IK and transform constraints, whose
            // target is a bone.
            c.target = slot();
            c.positionMode = pick(kPosition, in_.varint(), "position mode");
            c.spacingMode = pick(kSpacing, in_.varint(), "spacing mode");
            c.rotateMode = pick(kRotate, in_.varint(), "rotate mode");
            c.offsetRotation = in_.number();
            // The mode must be read first, because it decides the unit. With scale 0.5, a Fixed
            // position of 100 becomes 50, while a Percent position of 0.25 stays 0.25.
            c.position = in_.number() * (c.positionMode == PathData::Position::Fixed ? scale_ : 1);
            // Length and Fixed spacing are both distances and are scaled; only Percent is left
            // alone.
            c.spacing = in_.number() * (c.spacingMode == PathData::Spacing::Percent ? 1 : scale_);
            c.rotateMix = in_.number();
            c.translateMix = in_.number();
            d_.paths.push_back(std::move(c));
        }
    }

    std::vector<float> floats(size_t n) {
        std::vector<float> out(n);
        for (float& f : out) f = in_.number();
        return out;
    }

    // x,y per vertex, or per vertex its influence count then bone, x, y,
    // weight: the values as the JSON layout lists them.
    std::vector<float> vertices(size_t vertexCount) {
        // The leading flag says whether weights follow. Values are returned unscaled either way,
        // as the callers hand scale_ on to setVertices or setMesh.
        if (!in_.boolean()) return floats(vertexCount * 2);
        std::vector<float> out;
        for (size_t v = 0; v < vertexCount; ++v) {
            const size_t bones = in_.count();
            // The counts and bone indices go into the same float list as the coordinates. A vertex
            // with two influences adds 1 + 2 * 4 = 9 values, so the list's length does not give
            // the vertex count.
            out.push_back(float(bones));
            for (size_t k = 0; k < bones; ++k) {
                out.push_back(float(in_.varint()));
                for (int f = 0; f < 3; ++f) out.push_back(in_.number());
            }
        }
        return out;
    }

    std::vector<int> shorts() {
        std::vector<int> out(in_.count());
        for (int& v : out) {
            // The high byte is read in its own statement because the operands of | have no fixed
            // order, and two byte() calls in one expression could swap. 01 02 gives 258.
            const int hi = in_.byte();
            v = hi << 8 | in_.byte();
        }
        return out;
    }

    // Reads the vertex count and vertices shared by bounding boxes, paths and clipping shapes. It
    // sets a.vertexCount, which the path case then uses to know how many lengths follow.
    void outline(Attachment& a) {
        const size_t count = in_.count();
        if (count > 65535) fail("'" + a.name + "' has a bad vertex count");
        a.vertexCount = int(count);
        setVertices(vertices(count), scale_, a, int(d_.bones.size()));
    }

    void attachment(int skin, int slotIndex, const std::string& key) {
        Attachment a;
        // The name falls back to the key in the skin, and the image path falls back in turn to
        // this name, so a.name must be set before path() is called.
        a.name = ref().value_or(key);
        const int type = in_.byte();
        // Each call consumes a name from the file, so it must be made exactly once and at the
        // point where the path is stored.
        auto path = [&] { return ref().value_or(a.name); };
        auto editorColour = [&] {
            if (nonessential_) in_.int32();
        };
        switch (type) {
            case Region: {
                a.type = Attachment::Type::Region;
                findRegion(d_, path(), a);
                // The box is collected unscaled, and placeRegion is given scale_ with it. Scaling
                // here as well would apply it twice.
                RegionBox box;
                box.rotation = in_.number();
                box.x = in_.number();
                box.y = in_.number();
                box.scaleX = in_.number();
                box.scaleY = in_.number();
                box.width = in_.number();
                box.height = in_.number();
                a.color = rgba(uint32_t(in_.int32()));
                placeRegion(box, scale_, a);
                break;
            }
            case BoundingBox:
                a.type = Attachment::Type::BoundingBox;
                outline(a);
                editorColour();
                break;
            case Mesh: {
                a.type = Attachment::Type::Mesh;
                findRegion(d_, path(), a);
                a.color = rgba(uint32_t(in_.int32()));
                const size_t count = in_.count();
                // UVs and triangles are read into locals first because the order in which function
                // arguments are evaluated is unspecified. Only vertices() may read inside the
                // setMesh call.
                std::vector<float> uvs = floats(count * 2);
                std::vector<int> triangles = shorts();
                setMesh(uvs, triangles, vertices(count), scale_, a, int(d_.bones.size()));
                // The hull count and the editor data after it are not kept, but must be consumed
                // to reach the next attachment.
                in_.varint();  // hull
                if (nonessential_) {
                    shorts();      // edges
                    in_.number();  // width
                    in_.number();  // height
                }
                break;
            }
            case LinkedMeshType: {
                a.type = Attachment::Type::Mesh;
                findRegion(d_, path(), a);
                a.color = rgba(uint32_t(in_.int32()));
                std::string parentSkin = ref().value_or("default");
                std::string parent = refText();
                // The parent is noted by name only, since it may sit in a slot or skin not read
                // yet. skins() passes the list to linkMeshes once all skins are in.
                linked_.push_back({skin, slotIndex, key, parent, parentSkin, in_.boolean()});
                if (nonessential_) {
                    in_.number();  // width
                    in_.number();  // height
                }
                break;
            }
            case PathType:
                a.type = Attachment::Type::Path;
                a.closed = in_.boolean();
                a.constantSpeed = in_.boolean();
                outline(a);
                // There is one stored length for every three vertices: 12 vertices are followed by
                // 4 floats. They are read unscaled and passed on with scale_.
                finishPath(a, floats(size_t(a.vertexCount / 3)), scale_);
                editorColour();
                break;
            case Point:
                a.type = Attachment::Type::Point;
                a.pointRotation = in_.number();
                a.pointX = in_.number() * scale_;
                a.pointY = in_.number() * scale_;
                editorColour();
                break;
            case ClippingType: {
                a.type = Attachment::Type::Clipping;
                // The end slot comes before the vertices in the file, so it is held here until
                // outline() has filled the shape.
                const int end = slot();
                outline(a);
                finishClipping(a, end);
                editorColour();
                break;
            }
            default: fail("unknown attachment type " + std::to_string(type));
        }
        // Needs the skin's list already sized to the slot count, which skinAttachments does. A
        // repeated key in the same slot replaces the earlier attachment.
        d_.skins[size_t(skin)].attachments[size_t(slotIndex)][key] = std::move(a);
    }

    void skinAttachments(int skin, size_t slotCount) {
        // The list has a place for each slot of the skeleton, as it is indexed by slot number;
        // slotCount is only how many slots have entries in the file.
        d_.skins[size_t(skin)].attachments.resize(d_.slots.size());
        for (size_t i = 0; i < slotCount; ++i) {
            const int s = slot();
            for (size_t k = 0, m = in_.count(); k < m; ++k) {
                const std::string key = refText();
                attachment(skin, s, key);
            }
        }
    }

    void skins() {
        // The default skin exists at index 0 even when the file gives it no attachments.
        d_.skins.assign(1, {});
        d_.skins[0].name = "default";
        // The default skin: its attachments only; the file's list of skins
        // counts it only when it has some.
        if (const size_t slots = in_.count(); slots > 0) {
            // Keeps the file's numbering, which deform timelines use. If the default skin is
            // empty, the file's skin 0 is the first named one, so fileSkins_[0] is that skin's
            // index in d_.skins and not 0.
            fileSkins_.push_back(0);
            skinAttachments(0, slots);
        }
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            const int index = skinNamed(d_, name());
            fileSkins_.push_back(index);
            if (v38_) {
                // Take this reference only after skinNamed, which may add to d_.skins and so move
                // its elements.
                Skin& s = d_.skins[size_t(index)];
                s.bones = indices(d_.bones.size(), "bone");
                s.iks = indices(d_.iks.size(), "ik constraint");
                s.transforms = indices(d_.transforms.size(), "transform constraint");
                s.paths = indices(d_.paths.size(), "path constraint");
            }
            skinAttachments(index, in_.count());
        }
        // Covers skins that skinAttachments never visited, such as a default skin without
        // attachments, so that each one can be indexed by slot.
        for (Skin& s : d_.skins) s.attachments.resize(d_.slots.size());
        // Runs after the last skin is read, when each possible parent is present, and before the
        // animations, whose deform keys refer to these meshes.
        linkMeshes(d_, linked_);
    }

    void events() {
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            Event e;
            e.name = name();
            // Event integers are zigzag coded, unlike the counts and indices: a stored 3 means -2.
            e.intValue = in_.varint(false);
            e.floatValue = in_.number();
            e.stringValue = in_.string().value_or("");
            const std::optional<std::string> audio = in_.string();
            if (audio) {
                e.audioPath = *audio;
                e.volume = in_.number();
                e.balance = in_.number();
            }
            // Stays parallel to d_.events. It records whether an audio string was present, not
            // whether it has characters, because an empty path is still followed by volume and
            // balance, here and in each event key.
            eventAudio_.push_back(bool(audio));
            d_.events.push_back(std::move(e));
        }
    }

    // Interpolation to the next key, on every key but the last.
    Curve curve(size_t i, size_t frames) {
        // The last key has no curve byte in the file. Reading one there would take the first byte
        // of whatever follows.
        if (i + 1 >= frames) return {};
        switch (in_.byte()) {
            case 0: return {};
            case 1: return {Curve::Stepped};
            case 2: {
                // Separate declarations fix the order of the four reads; as arguments of bezier()
                // they could be read in any order.
                const float cx1 = in_.number(), cy1 = in_.number(), cx2 = in_.number(), cy2 = in_.number();
                return Curve::bezier(cx1, cy1, cx2, cy2);
            }
            default: fail("unknown curve type");
        }
    }

    // A key's time, checked against the last one of its timeline.
    float time(float& last, const char* what) { return keyTime(in_.number(), last, an_->duration, what); }

    // Keys of time then `width` numbers (each times its factor), with curves.
    template <class T>
    void keys(T& t, const float* factors, size_t width, const char* what) {
        // `factors` must hold at least `width` entries. With width 2 and factors of 0.5, a key of
        // (10, 20) adds 5 and 10, so key i's numbers begin at values[i * width].
        float last = 0;
        for (size_t i = 0, frames = in_.count(); i < frames; ++i) {
            t.times.push_back(time(last, what));
            for (size_t k = 0; k < width; ++k) t.values.push_back(in_.number() * factors[k]);
            t.curves.push_back(curve(i, frames));
        }
    }

    void slotTimelines() {
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            const int s = slot();
            for (size_t t = 0, m = in_.count(); t < m; ++t) {
                const int type = in_.byte();
                // The key count follows the type byte in each kind of slot timeline, so it is read
                // once before the branch.
                const size_t frames = in_.count();
                float last = 0;
                if (type == 0) {
                    AttachmentTimeline tl;
                    tl.slot = s;
                    for (size_t f = 0; f < frames; ++f) {
                        tl.times.push_back(time(last, "attachment"));
                        tl.names.push_back(refText());
                    }
                    // A timeline without keys is dropped, here and for the other kinds, so a
                    // stored one has at least one key.
                    if (!tl.times.empty()) an_->attachments.push_back(std::move(tl));
                } else if (type == 1 || type == 2) {
                    ColorTimeline tl;
                    tl.slot = s;
                    for (size_t f = 0; f < frames; ++f) {
                        tl.times.push_back(time(last, "color"));
                        tl.colors.push_back(rgba(uint32_t(in_.int32())));
                        // Type 2 adds a dark colour to each key. For type 1 `darks` stays empty,
                        // while times, colours and curves always have equal lengths.
                        if (type == 2) tl.darks.push_back(rgb(uint32_t(in_.int32())));
                        tl.curves.push_back(curve(f, frames));
                    }
                    if (!tl.times.empty()) an_->colors.push_back(std::move(tl));
                } else {
                    fail("unknown slot timeline " + std::to_string(type));
                }
            }
        }
    }

    void boneTimelines() {
        static const char* const kinds[] = {"rotate", "translate", "scale", "shear"};
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            const int b = bone();
            for (size_t t = 0, m = in_.count(); t < m; ++t) {
                BoneTimeline tl;
                tl.bone = b;
                // The byte serves both as the position in `kinds` and, through the cast, as a
                // BoneTimeline::Kind, so the names must stay in that enum's order.
                const size_t kind = indexIn(kinds, in_.byte(), "bone timeline");
                tl.kind = BoneTimeline::Kind(kind);
                // Only translate (kind 1) holds lengths. Rotate has one number per key and the
                // others have two.
                const float factors[2] = {kind == 1 ? scale_ : 1, kind == 1 ? scale_ : 1};
                keys(tl, factors, kind == 0 ? 1 : 2, kinds[kind]);
                if (!tl.times.empty()) an_->bones.push_back(std::move(tl));
            }
        }
    }

    void ikTimelines() {
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            IkTimeline tl;
            tl.constraint = index(d_.iks.size(), "ik constraint");
            float last = 0;
            for (size_t f = 0, frames = in_.count(); f < frames; ++f) {
                tl.times.push_back(time(last, "ik"));
                tl.mixes.push_back(in_.number());
                // A 3.7 file has no softness, so 0 is stored to keep this list as long as `times`.
                tl.softness.push_back(v38_ ? in_.number() * scale_ : 0);
                tl.bends.push_back(in_.sbyte() >= 0 ? 1 : -1);
                tl.compress.push_back(in_.boolean());
                tl.stretch.push_back(in_.boolean());
                tl.curves.push_back(curve(f, frames));
            }
            if (!tl.times.empty()) an_->iks.push_back(std::move(tl));
        }
    }

    // Reads one timeline of keys for a transform or path constraint. `width` may be at most 4, the
    // size of the factors array; the same factor applies to each number of a key.
    void constraintTimeline(ConstraintTimeline::Kind kind, int constraint, size_t width, float factor) {
        ConstraintTimeline tl;
        tl.kind = kind;
        tl.constraint = constraint;
        tl.width = int(width);
        const float factors[4] = {factor, factor, factor, factor};
        keys(tl, factors, width, "constraint keys");
        if (!tl.times.empty()) an_->constraints.push_back(std::move(tl));
    }

    void transformTimelines() {
        for (size_t i = 0, n = in_.count(); i < n; ++i)
            constraintTimeline(ConstraintTimeline::Transform,
                               index(d_.transforms.size(), "transform constraint"), 4, 1);
    }

    void pathTimelines() {
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            const int c = index(d_.paths.size(), "path constraint");
            // The constraint's own mode decides whether its keys are scaled, by the same rule
            // paths() uses for the setup values. This keeps keyed and setup values in the same
            // unit.
            const PathData& p = d_.paths[size_t(c)];
            for (size_t t = 0, m = in_.count(); t < m; ++t) {
                switch (in_.byte()) {
                    case 0:
                        constraintTimeline(ConstraintTimeline::PathPosition, c, 1,
                                           p.positionMode == PathData::Position::Fixed ? scale_ : 1);
                        break;
                    case 1:
                        constraintTimeline(ConstraintTimeline::PathSpacing, c, 1,
                                           p.spacingMode == PathData::Spacing::Percent ? 1 : scale_);
                        break;
                    case 2: constraintTimeline(ConstraintTimeline::PathMix, c, 2, 1); break;
                    default: fail("unknown path constraint timeline");
                }
            }
        }
    }

    void deformTimelines() {
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            // The file counts skins its own way, so its index goes through fileSkins_ before being
            // used on d_.skins.
            const int skin = fileSkins_[size_t(index(fileSkins_.size(), "skin"))];
            for (size_t s = 0, m = in_.count(); s < m; ++s) {
                const int sl = slot();
                for (size_t k = 0, o = in_.count(); k < o; ++k) {
                    // The pointer is kept in the timeline and leads into the skins' data, so
                    // attachments must not be added or moved once animations are being read.
                    const Attachment* a = d_.attachmentIn(skin, sl, refText());
                    // Nothing with vertices: only its length counts.
                    const bool shaped = a && a->type != Attachment::Type::Region;
                    DeformTimeline tl;
                    tl.slot = sl;
                    tl.attachment = a;
                    float last = 0;
                    for (size_t f = 0, frames = in_.count(); f < frames; ++f) {
                        tl.times.push_back(time(last, "deform"));
                        std::vector<float> delta;
                        float offset = 0;
                        // A count of 0 means the key has no changes, and then no offset is stored.
                        // Otherwise the offset comes first, followed by `count` numbers.
                        if (const size_t count = in_.count(); count > 0) {
                            offset = float(in_.varint());
                            delta = floats(count);
                        }
                        // Keys of a missing or region attachment are still read in full to stay in
                        // step with the file, but no shape is made and the timeline is dropped
                        // below.
                        if (shaped) tl.vertices.push_back(deformKey(*a, delta, offset, scale_));
                        tl.curves.push_back(curve(f, frames));
                    }
                    if (shaped && !tl.times.empty()) an_->deforms.push_back(std::move(tl));
                }
            }
        }
    }

    void drawOrderTimeline() {
        float last = 0;
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            an_->drawOrder.times.push_back(time(last, "drawOrder"));
            std::vector<std::pair<int, float>> moves(in_.count());
            for (auto& [s, offset] : moves) {
                s = slot();
                // Read without zigzag, yet it can be negative: FF FF FF FF 0F comes out as -1, a
                // move the other way.
                offset = float(in_.varint());
            }
            an_->drawOrder.orders.push_back(drawOrderFrom(moves, int(d_.slots.size())));
        }
    }

    void eventTimeline() {
        float last = 0;
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            const float t = time(last, "events");
            const size_t e = size_t(index(d_.events.size(), "event"));
            // Starts from a copy of the event's setup values. The key always replaces the integer
            // and float, but the text only when its flag is set and volume and balance only for
            // events with audio.
            Event ev = d_.events[e];
            ev.time = t;
            ev.intValue = in_.varint(false);
            ev.floatValue = in_.number();
            if (in_.boolean()) ev.stringValue = in_.text();
            // Must match what events() found for this event, since the file stores these two
            // numbers only then.
            if (eventAudio_[e]) {
                ev.volume = in_.number();
                ev.balance = in_.number();
            }
            an_->events.times.push_back(t);
            an_->events.events.push_back(std::move(ev));
        }
    }

    void animation() {
        d_.animations.emplace_back();
        // Set anew for each animation because emplace_back may move the earlier ones. Nothing may
        // be added to d_.animations while one is being read.
        an_ = &d_.animations.back();
        an_->name = in_.text();
        // The eight groups come in this fixed order with no tags between them, and an unused one
        // still has its count of 0.
        slotTimelines();
        boneTimelines();
        ikTimelines();
        transformTimelines();
        pathTimelines();
        deformTimelines();
        drawOrderTimeline();
        eventTimeline();
    }

    Input in_;
    const float scale_;
    // Owned by the caller and filled in place as the file is read.
    SkeletonData::Impl& d_;
    Animation* an_ = nullptr;  // the one being read
    // Both are set in decode() from the header, before the first section that tests them.
    bool v38_ = false, nonessential_ = false;
    // Filled only for 3.8, where ref() reads from it; it stays empty for 3.7.
    std::vector<std::string> strings_;
    std::vector<int> fileSkins_;  // the file's skin indices, as ours
    std::vector<bool> eventAudio_;
    std::vector<LinkedMesh> linked_;
};

}  // namespace

// Turns any standard exception, a failed allocation included, into false with its message in
// `error`. On failure `d` may be partly filled, because the decoder writes into it as it goes, so
// the caller should not use it.
bool readSkeletonBinary(const std::string& bytes, float scale, SkeletonData::Impl& d, std::string& error) {
    try {
        Decoder(bytes, scale, d).decode();
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace skel
