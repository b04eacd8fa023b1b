// Binary skeleton reader (.skel of 3.7 and 3.8).
//
// The file is turned into the document the JSON export of the same skeleton
// holds (names instead of indices, colours as hex, keys as objects) and read
// by the JSON reader, so both forms give the same data and pass the same
// checks. Layout: big-endian floats and 32-bit ints, variable-length ints
// (7 bits a byte, low group first, 0x80 when another follows), strings as a
// length plus one (0: none) then UTF-8; 3.8 names attachments, skins, events
// and keyed attachments by an index into a table of strings at the start.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "skeleton/document.h"

namespace skel {

namespace {

[[noreturn]] void fail(const std::string& why) { throw ReadError(why); }

class Input {
public:
    Input(const std::string& bytes) : p_(reinterpret_cast<const uint8_t*>(bytes.data())), end_(p_ + bytes.size()) {}

    uint8_t byte() {
        if (p_ == end_) fail("the file ends early");
        return *p_++;
    }
    bool boolean() { return byte() != 0; }
    int sbyte() { return int8_t(byte()); }
    int32_t int32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | byte();
        return int32_t(v);
    }
    float number() {
        const int32_t bits = int32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // zigzag: false reads a signed value.
    int varint(bool positive = true) {
        uint32_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const uint8_t b = byte();
            v |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        return positive ? int(v) : int((v >> 1) ^ (0u - (v & 1)));
    }
    // A count of things each at least a byte long.
    size_t count() {
        const int n = varint();
        if (n < 0 || size_t(n) > size_t(end_ - p_)) fail("a count runs past the end of the file");
        return size_t(n);
    }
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

std::string hex(uint32_t v, int digits) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%0*x", digits, unsigned(digits == 6 ? v & 0xFFFFFF : v));
    return buf;
}

template <size_t N>
const char* nameOf(const char* const (&names)[N], int i, const char* what) {
    if (i < 0 || size_t(i) >= N) fail(std::string("unknown ") + what + " " + std::to_string(i));
    return names[size_t(i)];
}

const char* const kInherit[] = {"normal", "onlyTranslation", "noRotationOrReflection", "noScale",
                                "noScaleOrReflection"};
const char* const kBlend[] = {"normal", "additive", "multiply", "screen"};
const char* const kPosition[] = {"fixed", "percent"};
const char* const kSpacing[] = {"length", "fixed", "percent"};
const char* const kRotate[] = {"tangent", "chain", "chainScale"};
enum AttachmentType { Region, BoundingBox, Mesh, LinkedMesh, PathType, Point, ClippingType };

class Decoder {
public:
    explicit Decoder(const std::string& bytes) : in_(bytes) {}

    Json decode() {
        Json root = Json::object();
        Json info = Json::object();
        const Input start = in_;
        std::string hash, version;
        try {
            hash = in_.text();
            version = in_.text();
        } catch (const ReadError&) {
            version.clear();  // not this layout: maybe a later one
        }
        checkBinaryVersion(version, start);
        info["hash"] = hash;
        v38_ = version.compare(0, 3, "3.8") == 0;
        info["spine"] = version;
        if (v38_) {
            info["x"] = in_.number();
            info["y"] = in_.number();
        }
        info["width"] = in_.number();
        info["height"] = in_.number();
        root["skeleton"] = info;
        nonessential_ = in_.boolean();
        if (nonessential_) {
            in_.number();  // fps
            in_.string();  // images
            in_.string();  // audio
        }
        if (v38_)
            for (size_t i = 0, n = in_.count(); i < n; ++i) strings_.push_back(in_.text());
        root["bones"] = bones();
        root["slots"] = slots();
        root["ik"] = iks();
        root["transform"] = transforms();
        root["path"] = paths();
        root["skins"] = skins();
        root["events"] = events();
        Json anims = Json::object();
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            std::string name = in_.text();
            anims[name] = animation();
        }
        root["animations"] = anims;
        return root;
    }

private:
    static void refuse(const std::string& version) {
        fail("binary format version " + version.substr(0, 20) +
             " is not supported (this runtime reads 3.7 and 3.8 binaries)");
    }

    static void checkBinaryVersion(const std::string& version, Input start) {
        if (version.compare(0, 3, "3.7") == 0 || version.compare(0, 3, "3.8") == 0) return;
        if (version.size() > 2 && std::isdigit(static_cast<unsigned char>(version[0])) && version[1] == '.')
            refuse(version);
        // 4.x begins with a 64-bit hash, then the version.
        std::string later;
        try {
            start.skip(8);
            later = start.text();
        } catch (const ReadError&) {
        }
        if (later.size() > 2 && std::isdigit(static_cast<unsigned char>(later[0])) && later[1] == '.') refuse(later);
        fail("not a skeleton file of a version this runtime knows");
    }

    std::optional<std::string> ref() {
        if (!v38_) return in_.string();
        const int i = in_.varint();
        if (i == 0) return std::nullopt;
        if (i < 0 || size_t(i) > strings_.size()) fail("a name refers past the file's table of names");
        return strings_[size_t(i - 1)];
    }
    std::string refText() { return ref().value_or(""); }

    const std::string& named(const std::vector<std::string>& names, int i, const char* what) {
        if (i < 0 || size_t(i) >= names.size()) fail(std::string("a ") + what + " index is out of range");
        return names[size_t(i)];
    }
    const std::string& bone(int i) { return named(boneNames_, i, "bone"); }
    const std::string& slot(int i) { return named(slotNames_, i, "slot"); }

    Json boneList() {
        Json list = Json::array();
        for (size_t i = 0, n = in_.count(); i < n; ++i) list.push_back(bone(in_.varint()));
        return list;
    }

    Json bones() {
        Json list = Json::array();
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            Json b = Json::object();
            b["name"] = in_.text();
            if (i > 0) b["parent"] = bone(in_.varint());
            for (const char* k : {"rotation", "x", "y", "scaleX", "scaleY", "shearX", "shearY", "length"})
                b[k] = in_.number();
            b["transform"] = nameOf(kInherit, in_.varint(), "bone transform");
            if (v38_) b["skin"] = in_.boolean();
            if (nonessential_) in_.int32();  // colour in the editor
            boneNames_.push_back(b["name"]);
            list.push_back(b);
        }
        return list;
    }

    Json slots() {
        Json list = Json::array();
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            Json s = Json::object();
            s["name"] = in_.text();
            s["bone"] = bone(in_.varint());
            s["color"] = hex(uint32_t(in_.int32()), 8);
            if (int32_t dark = in_.int32(); dark != -1) s["dark"] = hex(uint32_t(dark), 6);
            if (auto a = ref()) s["attachment"] = *a;
            s["blend"] = nameOf(kBlend, in_.varint(), "blend mode");
            slotNames_.push_back(s["name"]);
            list.push_back(s);
        }
        return list;
    }

    // Name, order, the skin flag (3.8) and bones: what every constraint has.
    Json constraintHead(std::vector<std::string>& names) {
        Json c = Json::object();
        c["name"] = in_.text();
        c["order"] = in_.varint();
        if (v38_) c["skin"] = in_.boolean();
        c["bones"] = boneList();
        names.push_back(c["name"]);
        return c;
    }

    Json iks() {
        Json list = Json::array();
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            Json c = constraintHead(ikNames_);
            c["target"] = bone(in_.varint());
            c["mix"] = in_.number();
            if (v38_) c["softness"] = in_.number();
            c["bendPositive"] = in_.sbyte() >= 0;
            c["compress"] = in_.boolean();
            c["stretch"] = in_.boolean();
            c["uniform"] = in_.boolean();
            list.push_back(c);
        }
        return list;
    }

    Json transforms() {
        Json list = Json::array();
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            Json c = constraintHead(transformNames_);
            c["target"] = bone(in_.varint());
            c["local"] = in_.boolean();
            c["relative"] = in_.boolean();
            for (const char* k : {"rotation", "x", "y", "scaleX", "scaleY", "shearY", "rotateMix", "translateMix",
                                  "scaleMix", "shearMix"})
                c[k] = in_.number();
            list.push_back(c);
        }
        return list;
    }

    Json paths() {
        Json list = Json::array();
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            Json c = constraintHead(pathNames_);
            c["target"] = slot(in_.varint());
            c["positionMode"] = nameOf(kPosition, in_.varint(), "position mode");
            c["spacingMode"] = nameOf(kSpacing, in_.varint(), "spacing mode");
            c["rotateMode"] = nameOf(kRotate, in_.varint(), "rotate mode");
            for (const char* k : {"rotation", "position", "spacing", "rotateMix", "translateMix"}) c[k] = in_.number();
            list.push_back(c);
        }
        return list;
    }

    Json floats(size_t n) {
        Json list = Json::array();
        for (size_t i = 0; i < n; ++i) list.push_back(in_.number());
        return list;
    }

    // x,y per vertex, or per vertex its influence count then bone, x, y, weight.
    Json vertices(size_t vertexCount) {
        if (!in_.boolean()) return floats(vertexCount * 2);
        Json list = Json::array();
        for (size_t v = 0; v < vertexCount; ++v) {
            const size_t bones = in_.count();
            list.push_back(bones);
            for (size_t k = 0; k < bones; ++k) {
                list.push_back(in_.varint());
                list.push_back(in_.number());
                list.push_back(in_.number());
                list.push_back(in_.number());
            }
        }
        return list;
    }

    Json shorts() {
        Json list = Json::array();
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            const int hi = in_.byte();
            list.push_back(hi << 8 | in_.byte());
        }
        return list;
    }

    void outline(Json& a) {
        const size_t count = in_.count();
        a["vertexCount"] = count;
        a["vertices"] = vertices(count);
    }

    Json attachment() {
        Json a = Json::object();
        if (auto name = ref()) a["name"] = *name;
        const int type = in_.byte();
        auto path = [&] {
            if (auto p = ref()) a["path"] = *p;
        };
        auto editorColour = [&] {
            if (nonessential_) in_.int32();
        };
        switch (type) {
        case Region:
            path();
            for (const char* k : {"rotation", "x", "y", "scaleX", "scaleY", "width", "height"}) a[k] = in_.number();
            a["color"] = hex(uint32_t(in_.int32()), 8);
            break;
        case BoundingBox:
            a["type"] = "boundingbox";
            outline(a);
            editorColour();
            break;
        case Mesh: {
            a["type"] = "mesh";
            path();
            a["color"] = hex(uint32_t(in_.int32()), 8);
            const size_t count = in_.count();
            a["uvs"] = floats(count * 2);
            a["triangles"] = shorts();
            a["vertices"] = vertices(count);
            a["hull"] = in_.varint();
            if (nonessential_) {
                a["edges"] = shorts();
                a["width"] = in_.number();
                a["height"] = in_.number();
            }
            break;
        }
        case LinkedMesh:
            a["type"] = "linkedmesh";
            path();
            a["color"] = hex(uint32_t(in_.int32()), 8);
            if (auto skin = ref()) a["skin"] = *skin;
            a["parent"] = refText();
            a["deform"] = in_.boolean();
            if (nonessential_) {
                a["width"] = in_.number();
                a["height"] = in_.number();
            }
            break;
        case PathType: {
            a["type"] = "path";
            a["closed"] = in_.boolean();
            a["constantSpeed"] = in_.boolean();
            outline(a);
            a["lengths"] = floats(size_t(a["vertexCount"].get<size_t>() / 3));
            editorColour();
            break;
        }
        case Point:
            a["type"] = "point";
            for (const char* k : {"rotation", "x", "y"}) a[k] = in_.number();
            editorColour();
            break;
        case ClippingType:
            a["type"] = "clipping";
            a["end"] = slot(in_.varint());
            outline(a);
            editorColour();
            break;
        default: fail("unknown attachment type " + std::to_string(type));
        }
        return a;
    }

    Json skinAttachments(size_t slotCount) {
        Json slots = Json::object();
        for (size_t i = 0; i < slotCount; ++i) {
            const std::string& s = slot(in_.varint());
            Json& perSlot = slots[s];
            if (perSlot.is_null()) perSlot = Json::object();
            for (size_t k = 0, m = in_.count(); k < m; ++k) {
                const std::string key = refText();
                perSlot[key] = attachment();
            }
        }
        return slots;
    }

    // Indices into a list of names, as the names.
    Json namesOf(const std::vector<std::string>& names, const char* what) {
        Json list = Json::array();
        for (size_t i = 0, n = in_.count(); i < n; ++i) list.push_back(named(names, in_.varint(), what));
        return list;
    }

    Json skins() {
        Json list = Json::array();
        // The default skin: its attachments only, left out when it has none.
        if (const size_t slots = in_.count(); slots > 0) {
            Json s = Json::object();
            s["name"] = "default";
            s["attachments"] = skinAttachments(slots);
            skinNames_.push_back("default");
            list.push_back(s);
        }
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            Json s = Json::object();
            s["name"] = v38_ ? refText() : in_.text();
            if (v38_) {
                s["bones"] = boneList();
                s["ik"] = namesOf(ikNames_, "ik constraint");
                s["transform"] = namesOf(transformNames_, "transform constraint");
                s["path"] = namesOf(pathNames_, "path constraint");
            }
            s["attachments"] = skinAttachments(in_.count());
            skinNames_.push_back(s["name"]);
            list.push_back(s);
        }
        return list;
    }

    Json events() {
        Json all = Json::object();
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            Json e = Json::object();
            const std::string name = v38_ ? refText() : in_.text();
            e["int"] = in_.varint(false);
            e["float"] = in_.number();
            if (auto s = in_.string()) e["string"] = *s;
            if (auto audio = in_.string()) {
                e["audio"] = *audio;
                e["volume"] = in_.number();
                e["balance"] = in_.number();
            }
            eventNames_.push_back(name);
            eventAudio_.push_back(e.contains("audio"));
            all[name] = e;
        }
        return all;
    }

    // Interpolation to the next key, on every key but the last.
    void curve(Json& key, size_t i, size_t frames) {
        if (i + 1 >= frames) return;
        switch (in_.byte()) {
        case 0: break;
        case 1: key["curve"] = "stepped"; break;
        case 2: key["curve"] = floats(4); break;
        default: fail("unknown curve type");
        }
    }

    // `frames` keys of time then `fields` numbers, with curves.
    Json keys(const std::vector<const char*>& fields) {
        Json list = Json::array();
        const size_t frames = in_.count();
        for (size_t i = 0; i < frames; ++i) {
            Json k = Json::object();
            k["time"] = in_.number();
            for (const char* f : fields) k[f] = in_.number();
            curve(k, i, frames);
            list.push_back(k);
        }
        return list;
    }

    Json animation() {
        Json an = Json::object();
        Json slotsJ = Json::object();
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            Json& timelines = slotsJ[slot(in_.varint())];
            for (size_t t = 0, m = in_.count(); t < m; ++t) {
                const int type = in_.byte();
                const size_t frames = in_.count();
                Json list = Json::array();
                for (size_t f = 0; f < frames; ++f) {
                    Json k = Json::object();
                    k["time"] = in_.number();
                    if (type == 0) {
                        const std::optional<std::string> name = ref();
                        k["name"] = name ? Json(*name) : Json();
                    } else if (type == 1) {
                        k["color"] = hex(uint32_t(in_.int32()), 8);
                        curve(k, f, frames);
                    } else if (type == 2) {
                        k["light"] = hex(uint32_t(in_.int32()), 8);
                        k["dark"] = hex(uint32_t(in_.int32()), 6);
                        curve(k, f, frames);
                    } else {
                        fail("unknown slot timeline " + std::to_string(type));
                    }
                    list.push_back(k);
                }
                timelines[type == 0 ? "attachment" : type == 1 ? "color" : "twoColor"] = list;
            }
        }
        if (!slotsJ.empty()) an["slots"] = slotsJ;

        Json bonesJ = Json::object();
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            Json& timelines = bonesJ[bone(in_.varint())];
            for (size_t t = 0, m = in_.count(); t < m; ++t) {
                switch (in_.byte()) {
                case 0: timelines["rotate"] = keys({"angle"}); break;
                case 1: timelines["translate"] = keys({"x", "y"}); break;
                case 2: timelines["scale"] = keys({"x", "y"}); break;
                case 3: timelines["shear"] = keys({"x", "y"}); break;
                default: fail("unknown bone timeline");
                }
            }
        }
        if (!bonesJ.empty()) an["bones"] = bonesJ;

        Json ikJ = Json::object();
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            const std::string& name = named(ikNames_, in_.varint(), "ik constraint");
            Json list = Json::array();
            const size_t frames = in_.count();
            for (size_t f = 0; f < frames; ++f) {
                Json k = Json::object();
                k["time"] = in_.number();
                k["mix"] = in_.number();
                if (v38_) k["softness"] = in_.number();
                k["bendPositive"] = in_.sbyte() >= 0;
                k["compress"] = in_.boolean();
                k["stretch"] = in_.boolean();
                curve(k, f, frames);
                list.push_back(k);
            }
            ikJ[name] = list;
        }
        if (!ikJ.empty()) an["ik"] = ikJ;

        Json transformJ = Json::object();
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            const std::string& name = named(transformNames_, in_.varint(), "transform constraint");
            transformJ[name] = keys({"rotateMix", "translateMix", "scaleMix", "shearMix"});
        }
        if (!transformJ.empty()) an["transform"] = transformJ;

        Json pathJ = Json::object();
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            Json& timelines = pathJ[named(pathNames_, in_.varint(), "path constraint")];
            for (size_t t = 0, m = in_.count(); t < m; ++t) {
                switch (in_.byte()) {
                case 0: timelines["position"] = keys({"position"}); break;
                case 1: timelines["spacing"] = keys({"spacing"}); break;
                case 2: timelines["mix"] = keys({"rotateMix", "translateMix"}); break;
                default: fail("unknown path constraint timeline");
                }
            }
        }
        if (!pathJ.empty()) an["path"] = pathJ;

        Json deformJ = Json::object();
        for (size_t i = 0, n = in_.count(); i < n; ++i) {
            Json& skin = deformJ[named(skinNames_, in_.varint(), "skin")];
            for (size_t s = 0, m = in_.count(); s < m; ++s) {
                Json& perSlot = skin[slot(in_.varint())];
                for (size_t a = 0, o = in_.count(); a < o; ++a) {
                    const std::string name = refText();
                    Json list = Json::array();
                    const size_t frames = in_.count();
                    for (size_t f = 0; f < frames; ++f) {
                        Json k = Json::object();
                        k["time"] = in_.number();
                        if (const size_t count = in_.count(); count > 0) {
                            k["offset"] = in_.varint();
                            k["vertices"] = floats(count);
                        }
                        curve(k, f, frames);
                        list.push_back(k);
                    }
                    perSlot[name] = list;
                }
            }
        }
        if (!deformJ.empty()) an["deform"] = deformJ;

        if (const size_t n = in_.count(); n > 0) {
            Json list = Json::array();
            for (size_t i = 0; i < n; ++i) {
                Json k = Json::object();
                k["time"] = in_.number();
                Json offsets = Json::array();
                for (size_t o = 0, m = in_.count(); o < m; ++o) {
                    Json e = Json::object();
                    e["slot"] = slot(in_.varint());
                    e["offset"] = in_.varint();
                    offsets.push_back(e);
                }
                if (!offsets.empty()) k["offsets"] = offsets;
                list.push_back(k);
            }
            an["drawOrder"] = list;
        }

        if (const size_t n = in_.count(); n > 0) {
            Json list = Json::array();
            for (size_t i = 0; i < n; ++i) {
                Json k = Json::object();
                k["time"] = in_.number();
                const int e = in_.varint();
                k["name"] = named(eventNames_, e, "event");
                k["int"] = in_.varint(false);
                k["float"] = in_.number();
                if (in_.boolean()) k["string"] = in_.text();
                if (eventAudio_[size_t(e)]) {
                    k["volume"] = in_.number();
                    k["balance"] = in_.number();
                }
                list.push_back(k);
            }
            an["events"] = list;
        }
        return an;
    }

    Input in_;
    bool v38_ = false, nonessential_ = false;
    std::vector<std::string> strings_;
    std::vector<std::string> boneNames_, slotNames_, ikNames_, transformNames_, pathNames_, skinNames_, eventNames_;
    std::vector<bool> eventAudio_;
};

}  // namespace

bool readSkeletonBinary(const std::string& bytes, float scale, SkeletonData::Impl& d, std::string& error) {
    try {
        readSkeletonDocument(Decoder(bytes).decode(), scale, d);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace skel
