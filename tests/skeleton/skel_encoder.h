// Writes a skeleton JSON document as a binary export (.skel) of 3.7 or 3.8,
// field by field as the exporter lays them out: the binary reader's tests
// load both forms and compare what they play and draw.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace skel_test {

// Turns a JSON skeleton into export bytes by appending to one growing string. encode() hands the
// document to write(), which has a second encoder produce the body and then puts the head in front
// of it. Bones, slots, constraints, skins and events are named in the JSON but mostly numbered in
// the output, so the helpers look up list positions while the sections go out in a fixed order.
// That order matters: skins and events record their names as they are written, and the animations
// that follow look up those records. A test can also default-construct an encoder and call the
// primitives itself to build a file by hand.
class SkelEncoder {
public:
    using Json = nlohmann::ordered_json;

    // `version` "3.7.x" or "3.8.x"; nonessential data (editor colours, mesh
    // edges) is written when asked.
    static std::string encode(const Json& doc, const std::string& version, bool nonessential = false) {
        // Only the first three characters decide the layout: "3.8.99" selects 3.8, and any other
        // prefix selects 3.7. The whole version string still goes into the head as given.
        SkelEncoder e(doc, version.compare(0, 3, "3.8") == 0, nonessential);
        e.write(version);
        return e.out_;
    }

    // For files written by hand with the primitives below.
    SkelEncoder() : doc_(empty()), v38_(true), nonessential_(false) {}

    // Primitives, as the format has them.
    void byte(int b) { out_.push_back(char(uint8_t(b))); }
    void boolean(bool b) { byte(b ? 1 : 0); }
    // High byte first: 0x01020304 goes out as 01 02 03 04. byte() keeps just the low eight bits,
    // so the shifted value needs no mask.
    void int32(uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) byte(int(v >> s));
    }
    // Copies the float's bit pattern instead of converting its value, so 1.0f is written as 3F 80
    // 00 00.
    void number(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        int32(bits);
    }
    // Seven bits per byte, lowest group first, with the high bit set while more follow: 300
    // becomes AC 02. With positive false, the sign is folded into the lowest bit first, so -1
    // becomes 1, 1 becomes 2 and -3 becomes 5, and small negatives stay short. A negative passed
    // with positive true still works but takes five bytes.
    void varint(int v, bool positive = true) {
        uint32_t u = positive ? uint32_t(v) : (uint32_t(v) << 1) ^ uint32_t(v >> 31);
        do {
            uint8_t b = u & 0x7F;
            u >>= 7;
            byte(u ? b | 0x80 : b);
        } while (u);
    }
    // The length is stored plus one so that null and empty stay distinct: null is 0, "" is 1, and
    // "ab" is 3 followed by its two bytes.
    void string(const std::string* s) {
        if (!s) return varint(0);
        varint(int(s->size()) + 1);
        out_ += *s;
    }
    void text(const std::string& s) { string(&s); }
    std::string out_;

private:
    SkelEncoder(const Json& doc, bool v38, bool nonessential)
        : doc_(doc), v38_(v38), nonessential_(nonessential) {}

    // A static object, because doc_ is a reference: a temporary passed by the default constructor
    // would be gone before the first use.
    static const Json& empty() {
        static const Json doc = Json::object();
        return doc;
    }
    // A missing key or a value that isn't a number gives the default. The contains() test has to
    // come first, since operator[] on a const Json must not be given an absent key.
    static float num(const Json& o, const char* k, float def = 0) {
        return o.contains(k) && o[k].is_number() ? o[k].get<float>() : def;
    }
    static bool flag(const Json& o, const char* k, bool def = false) {
        return o.contains(k) ? o[k].get<bool>() : def;
    }
    // Points into the document instead of copying, so the result is valid only while that Json
    // lives. Null stands for an absent or non-string value, which string() and ref() write as 0.
    static const std::string* opt(const Json& o, const char* k) {
        return o.contains(k) && o[k].is_string() ? &o[k].get_ref<const std::string&>() : nullptr;
    }
    // Six digits get an opaque alpha: "ff0000" becomes 0xff0000ff. For a dark colour the callers
    // shift the result right by 8, which drops the alpha again and leaves 0x00ff0000.
    static uint32_t colour(const Json& o, const char* k, const char* def = "ffffffff") {
        std::string s = o.contains(k) ? o[k].get<std::string>() : def;
        if (s.size() == 6) s += "ff";
        return uint32_t(std::stoul(s, nullptr, 16));
    }
    // Position of the entry with this name, which is the number the binary uses in place of the
    // name. An unknown name gives -1, and varint() would write that as five bytes without
    // complaint, so test documents must spell their names correctly.
    static int index(const Json& list, const std::string& name) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]["name"] == name) return int(i);
        return -1;
    }
    static int indexOf(const std::vector<std::string>& names, const std::string& name) {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return int(i);
        return -1;
    }
    // The order of the names is the numbering in the file, so a list passed here must not be
    // rearranged. A missing key gives 0, the first name; an unknown one gives -1.
    static int modeOf(const Json& o, const char* k, std::vector<std::string> names) {
        return o.contains(k) ? indexOf(names, o[k].get<std::string>()) : 0;
    }
    // Returns a reference, so an absent section needs a static empty array to refer to. Callers
    // then write a count of 0 for it without a special case.
    const Json& list(const char* k) const {
        static const Json empty = Json::array();
        return doc_.contains(k) ? doc_[k] : empty;
    }
    int bone(const std::string& n) const { return index(list("bones"), n); }
    int slot(const std::string& n) const { return index(list("slots"), n); }

    // 3.8: names through the table of strings; 3.7: written in place.
    void ref(const std::string* s) {
        // In 3.8 a string is written as its table position plus one, with 0 for null. The first
        // use of a string appends it to the table: the first distinct one is written as 1, the
        // next as 2, and a repeat of the first as 1 again.
        if (!v38_) return string(s);
        if (!s) return varint(0);
        int i = indexOf(strings_, *s);
        if (i < 0) {
            strings_.push_back(*s);
            i = int(strings_.size()) - 1;
        }
        varint(i + 1);
    }
    void refText(const std::string& s) { ref(&s); }

    void write(const std::string& version) {
        // The body first, collecting the 3.8 table of strings, then the head.
        SkelEncoder body(doc_, v38_, nonessential_);
        // The table of strings stands in the head but is complete only once the whole body has
        // been written. A separate encoder therefore collects both, and its strings_ and out_ are
        // copied in below; this encoder's own strings_ stays empty.
        body.writeBody();
        const Json info = doc_.value("skeleton", Json::object());
        text(info.value("hash", ""));
        text(version);
        if (v38_) {
            number(num(info, "x"));
            number(num(info, "y"));
        }
        number(num(info, "width"));
        number(num(info, "height"));
        boolean(nonessential_);
        // These values are fixed, not taken from the document. The last string is empty rather
        // than null, so it is written as 1 and not 0.
        if (nonessential_) {
            number(30);
            text("./images/");
            text("");
        }
        if (v38_) {
            varint(int(body.strings_.size()));
            for (const std::string& s : body.strings_) text(s);
        }
        out_ += body.out_;
    }

    // The sections carry no tags or lengths, so a reader finds each one only by having consumed
    // exactly what came before. A field added, dropped or moved here shifts everything after it.
    void writeBody() {
        const Json& bones = list("bones");
        varint(int(bones.size()));
        for (size_t i = 0; i < bones.size(); ++i) {
            const Json& b = bones[i];
            text(b["name"]);
            // The first bone is the root and has no parent field at all, not even a placeholder.
            if (i > 0) varint(bone(b["parent"]));
            // The order of this table is the order in the file. The JSON leaves out fields that
            // have their default value, but the binary has a place for each, so the defaults must
            // be filled in: scale 1, the rest 0.
            for (auto [k, def] : {std::pair{"rotation", 0.f},
                                  {"x", 0.f},
                                  {"y", 0.f},
                                  {"scaleX", 1.f},
                                  {"scaleY", 1.f},
                                  {"shearX", 0.f},
                                  {"shearY", 0.f},
                                  {"length", 0.f}})
                number(num(b, k, def));
            varint(modeOf(
                b, "transform",
                {"normal", "onlyTranslation", "noRotationOrReflection", "noScale", "noScaleOrReflection"}));
            if (v38_) boolean(flag(b, "skin"));
            if (nonessential_) int32(0x9b9b9bff);
        }
        const Json& slots = list("slots");
        varint(int(slots.size()));
        for (const Json& s : slots) {
            text(s["name"]);
            varint(bone(s["bone"]));
            int32(colour(s, "color"));
            // All ones marks a slot without a dark colour. A real one can't collide with it,
            // because the shift leaves its top byte zero: "0000ff" gives 0x000000ff.
            int32(s.contains("dark") ? colour(s, "dark") >> 8 : 0xFFFFFFFFu);
            ref(opt(s, "attachment"));
            varint(modeOf(s, "blend", {"normal", "additive", "multiply", "screen"}));
        }
        // The fields that ik, transform and path constraints share at their start. It must run
        // before the target, which is a bone for the first two and a slot for a path.
        auto head = [&](const Json& c) {
            text(c["name"]);
            varint(int(num(c, "order", 0)));
            if (v38_) boolean(flag(c, "skin"));
            varint(int(c["bones"].size()));
            for (const Json& b : c["bones"]) varint(bone(b));
        };
        varint(int(list("ik").size()));
        for (const Json& c : list("ik")) {
            head(c);
            varint(bone(c["target"]));
            number(num(c, "mix", 1));
            if (v38_) number(num(c, "softness", 0));
            // A signed byte, not a boolean: 1 bends one way and -1, written as FF, the other.
            byte(flag(c, "bendPositive", true) ? 1 : -1);
            boolean(flag(c, "compress"));
            boolean(flag(c, "stretch"));
            boolean(flag(c, "uniform"));
        }
        varint(int(list("transform").size()));
        for (const Json& c : list("transform")) {
            head(c);
            varint(bone(c["target"]));
            boolean(flag(c, "local"));
            boolean(flag(c, "relative"));
            // Scale defaults to 0 here, unlike a bone's 1, while the four mixes default to 1.
            for (auto [k, def] : {std::pair{"rotation", 0.f},
                                  {"x", 0.f},
                                  {"y", 0.f},
                                  {"scaleX", 0.f},
                                  {"scaleY", 0.f},
                                  {"shearY", 0.f},
                                  {"rotateMix", 1.f},
                                  {"translateMix", 1.f},
                                  {"scaleMix", 1.f},
                                  {"shearMix", 1.f}})
                number(num(c, k, def));
        }
        varint(int(list("path").size()));
        for (const Json& c : list("path")) {
            head(c);
            varint(slot(c["target"]));
            // modeOf() would turn a missing key into 0, "fixed", so the default of percent has to
            // be handled apart.
            varint(c.contains("positionMode") ? modeOf(c, "positionMode", {"fixed", "percent"})
                                              : 1);  // percent
            varint(modeOf(c, "spacingMode", {"length", "fixed", "percent"}));
            varint(modeOf(c, "rotateMode", {"tangent", "chain", "chainScale"}));
            for (auto [k, def] : {std::pair{"rotation", 0.f},
                                  {"position", 0.f},
                                  {"spacing", 0.f},
                                  {"rotateMix", 1.f},
                                  {"translateMix", 1.f}})
                number(num(c, k, def));
        }
        writeSkins();
        const Json events = doc_.value("events", Json::object());
        varint(int(events.size()));
        for (auto it = events.begin(); it != events.end(); ++it) {
            // Recorded in the order written, so that an event key in an animation can name its
            // event by position. The ordered Json type keeps the document's order here.
            eventNames_.push_back(it.key());
            if (v38_) refText(it.key());
            else text(it.key());
            varint(int(num(it.value(), "int")), false);
            number(num(it.value(), "float"));
            string(opt(it.value(), "string"));
            string(opt(it.value(), "audio"));
            // Volume and balance exist only for an event with audio. The event keys in
            // writeAnimation() have to make the same test on the same declaration.
            if (opt(it.value(), "audio")) {
                number(num(it.value(), "volume", 1));
                number(num(it.value(), "balance", 0));
            }
        }
        const Json anims = doc_.value("animations", Json::object());
        varint(int(anims.size()));
        for (auto it = anims.begin(); it != anims.end(); ++it) {
            text(it.key());
            writeAnimation(it.value());
        }
    }

    // Skins as a list of {name, attachments, bones, ik, transform, path}
    // (older files: an object of name -> attachments).
    void writeSkins() {
        std::vector<Json> skins;
        const Json all = doc_.value("skins", Json::array());
        if (all.is_object()) {
            for (auto it = all.begin(); it != all.end(); ++it)
                skins.push_back({{"name", it.key()}, {"attachments", it.value()}});
        } else {
            for (const Json& s : all) skins.push_back(s);
        }
        // The default skin always goes first and without its name, wherever it stands in the
        // document. If there is none, a slot count of 0 takes its place.
        auto defaultAt =
            std::find_if(skins.begin(), skins.end(), [](const Json& s) { return s["name"] == "default"; });
        if (defaultAt != skins.end()) {
            skinNames_.push_back("default");
            writeSkinAttachments(defaultAt->value("attachments", Json::object()));
        } else {
            varint(0);
        }
        // The comparison counts as 1 when a default skin was found, so of three skins including
        // the default, 2 are announced here.
        varint(int(skins.size()) - (defaultAt != skins.end()));
        for (const Json& s : skins) {
            if (s["name"] == "default") continue;
            skinNames_.push_back(s["name"]);
            if (v38_) {
                refText(s["name"]);
                for (const char* k : {"bones", "ik", "transform", "path"}) {
                    const Json names = s.value(k, Json::array());
                    varint(int(names.size()));
                    // Bones and constraints are looked up in different lists, but k doubles as the
                    // name of the document section for the three constraint kinds.
                    for (const Json& n : names)
                        varint(std::string(k) == "bones" ? bone(n) : index(list(k), n));
                }
            } else {
                text(s["name"]);
            }
            writeSkinAttachments(s.value("attachments", Json::object()));
        }
    }

    void writeSkinAttachments(const Json& slots) {
        varint(int(slots.size()));
        for (auto it = slots.begin(); it != slots.end(); ++it) {
            varint(slot(it.key()));
            varint(int(it.value().size()));
            for (auto at = it.value().begin(); at != it.value().end(); ++at) {
                refText(at.key());
                writeAttachment(at.value());
            }
        }
    }

    // The caller writes the vertex count beforehand; only the flag and the data go out here. Plain
    // vertices take two numbers each, so any other length means weighted: three vertices with 6
    // numbers are plain, with 19 weighted.
    void vertices(const Json& a, size_t count) {
        const Json& v = a["vertices"];
        const bool weighted = v.size() != count * 2;
        boolean(weighted);
        if (!weighted) {
            for (const Json& f : v) number(f.get<float>());
            return;
        }
        // Each vertex is a bone count followed by four numbers per bone: bone index, x, y and
        // weight. A vertex on two bones thus moves i by 1 + 2 * 4 = 9.
        for (size_t i = 0; i < v.size();) {
            const int bones = v[i++].get<int>();
            varint(bones);
            for (int k = 0; k < bones; ++k, i += 4) {
                varint(v[i].get<int>());
                number(v[i + 1].get<float>());
                number(v[i + 2].get<float>());
                number(v[i + 3].get<float>());
            }
        }
    }

    // A count, then two bytes per value, high byte first: 260 is written as 01 04.
    void shorts(const Json& v) {
        varint(int(v.size()));
        for (const Json& s : v) {
            byte(s.get<int>() >> 8);
            byte(s.get<int>() & 0xFF);
        }
    }

    void writeAttachment(const Json& a) {
        ref(opt(a, "name"));
        const std::string type = a.value("type", "region");
        // The position in this list is the type byte, so region is 0, mesh 2 and clipping 6.
        const std::vector<std::string> types = {"region", "boundingbox", "mesh",    "linkedmesh",
                                                "path",   "point",       "clipping"};
        byte(indexOf(types, type));
        auto count = [&] { return size_t(num(a, "vertexCount")); };
        auto editorColour = [&] {
            if (nonessential_) int32(0xff0000ff);
        };
        if (type == "region") {
            ref(opt(a, "path"));
            for (auto [k, def] : {std::pair{"rotation", 0.f},
                                  {"x", 0.f},
                                  {"y", 0.f},
                                  {"scaleX", 1.f},
                                  {"scaleY", 1.f},
                                  {"width", 32.f},
                                  {"height", 32.f}})
                number(num(a, k, def));
            int32(colour(a, "color"));
        } else if (type == "boundingbox") {
            varint(int(count()));
            vertices(a, count());
            editorColour();
        } else if (type == "mesh") {
            ref(opt(a, "path"));
            int32(colour(a, "color"));
            // A mesh has no vertexCount of its own here; the number comes from its uvs, two per
            // vertex, and vertices() depends on it to tell plain from weighted.
            const size_t n = a["uvs"].size() / 2;
            varint(int(n));
            for (const Json& f : a["uvs"]) number(f.get<float>());
            shorts(a["triangles"]);
            vertices(a, n);
            varint(int(num(a, "hull")));
            if (nonessential_) {
                shorts(a.value("edges", Json::array()));
                number(num(a, "width"));
                number(num(a, "height"));
            }
        } else if (type == "linkedmesh") {
            ref(opt(a, "path"));
            int32(colour(a, "color"));
            ref(opt(a, "skin"));
            ref(opt(a, "parent"));
            boolean(flag(a, "deform", true));
            if (nonessential_) {
                number(num(a, "width"));
                number(num(a, "height"));
            }
        } else if (type == "path") {
            boolean(flag(a, "closed"));
            boolean(flag(a, "constantSpeed", true));
            varint(int(count()));
            vertices(a, count());
            // One length per anchor, as the exporter writes them.
            const Json& lengths = a["lengths"];
            // With 6 vertices this writes 2 lengths. A shorter list is filled up with 0, because
            // the number of values follows from the vertex count and is not stored.
            for (size_t i = 0; i < count() / 3; ++i) number(i < lengths.size() ? lengths[i].get<float>() : 0);
            editorColour();
        } else if (type == "point") {
            for (const char* k : {"rotation", "x", "y"}) number(num(a, k));
            editorColour();
        } else if (type == "clipping") {
            varint(slot(a["end"]));
            varint(int(count()));
            vertices(a, count());
            editorColour();
        }
    }

    // The last key has no key to lead to, so nothing is written for it. Otherwise one byte gives
    // the kind: 0 linear, 1 stepped, 2 bezier. The bezier array is copied as it stands and must
    // hold all four control values, such as 0.25, 0, 0.75, 1.
    void curve(const Json& k, size_t i, size_t frames) {
        if (i + 1 >= frames) return;
        if (!k.contains("curve")) return byte(0);
        if (k["curve"].is_string()) return byte(k["curve"] == "stepped" ? 1 : 0);
        byte(2);
        for (const Json& f : k["curve"]) number(f.get<float>());
    }

    // Writes a timeline whose keys are a time, some floats and a curve. The fields go out in the
    // order given, so the caller's list is part of the format.
    void keys(const Json& list, std::vector<std::pair<const char*, float>> fields) {
        varint(int(list.size()));
        for (size_t i = 0; i < list.size(); ++i) {
            number(num(list[i], "time"));
            for (auto [f, def] : fields) number(num(list[i], f, def));
            curve(list[i], i, list.size());
        }
    }

    // An absent group still writes a count of 0, which keeps the groups after it in place. The
    // callback must write the entry's own index first, as only it knows which list the name
    // belongs to.
    template <class F>
    void each(const Json& an, const char* k, F f) {
        const Json o = an.value(k, Json::object());
        varint(int(o.size()));
        for (auto it = o.begin(); it != o.end(); ++it) f(it.key(), it.value());
    }

    // Must run after the skins and events of the same encoder, since deform and event keys look up
    // skinNames_ and eventNames_.
    void writeAnimation(const Json& an) {
        each(an, "slots", [&](const std::string& name, const Json& timelines) {
            varint(slot(name));
            varint(int(timelines.size()));
            for (auto t = timelines.begin(); t != timelines.end(); ++t) {
                const Json& list = t.value();
                const int type = t.key() == "attachment" ? 0 : t.key() == "color" ? 1 : 2;
                byte(type);
                varint(int(list.size()));
                for (size_t i = 0; i < list.size(); ++i) {
                    number(num(list[i], "time"));
                    if (type == 0) {
                        ref(opt(list[i], "name"));
                        // Attachment keys switch at once and have no curve byte, so the rest of
                        // the loop is skipped.
                        continue;
                    }
                    int32(colour(list[i], type == 1 ? "color" : "light"));
                    if (type == 2) int32(colour(list[i], "dark") >> 8);
                    curve(list[i], i, list.size());
                }
            }
        });
        each(an, "bones", [&](const std::string& name, const Json& timelines) {
            varint(bone(name));
            varint(int(timelines.size()));
            for (auto t = timelines.begin(); t != timelines.end(); ++t) {
                const std::vector<std::string> types = {"rotate", "translate", "scale", "shear"};
                const int type = indexOf(types, t.key());
                byte(type);
                if (type == 0) keys(t.value(), {{"angle", 0}});
                else keys(t.value(), {{"x", type == 2 ? 1.f : 0.f}, {"y", type == 2 ? 1.f : 0.f}});
            }
        });
        each(an, "ik", [&](const std::string& name, const Json& list) {
            // The lambda's own parameter is also called list, hence this-> to reach the method.
            varint(index(this->list("ik"), name));
            varint(int(list.size()));
            for (size_t i = 0; i < list.size(); ++i) {
                number(num(list[i], "time"));
                number(num(list[i], "mix", 1));
                if (v38_) number(num(list[i], "softness", 0));
                byte(flag(list[i], "bendPositive", true) ? 1 : -1);
                boolean(flag(list[i], "compress"));
                boolean(flag(list[i], "stretch"));
                curve(list[i], i, list.size());
            }
        });
        each(an, "transform", [&](const std::string& name, const Json& list) {
            varint(index(this->list("transform"), name));
            keys(list, {{"rotateMix", 1}, {"translateMix", 1}, {"scaleMix", 1}, {"shearMix", 1}});
        });
        each(an, an.contains("path") ? "path" : "paths", [&](const std::string& name, const Json& timelines) {
            varint(index(list("path"), name));
            varint(int(timelines.size()));
            for (auto t = timelines.begin(); t != timelines.end(); ++t) {
                if (t.key() == "position") {
                    byte(0);
                    keys(t.value(), {{"position", 0}});
                } else if (t.key() == "spacing") {
                    byte(1);
                    keys(t.value(), {{"spacing", 0}});
                } else {
                    byte(2);
                    keys(t.value(), {{"rotateMix", 1}, {"translateMix", 1}});
                }
            }
        });
        each(an, "deform", [&](const std::string& skin, const Json& slots) {
            varint(indexOf(skinNames_, skin));
            varint(int(slots.size()));
            for (auto s = slots.begin(); s != slots.end(); ++s) {
                varint(slot(s.key()));
                varint(int(s.value().size()));
                for (auto a = s.value().begin(); a != s.value().end(); ++a) {
                    refText(a.key());
                    const Json& list = a.value();
                    varint(int(list.size()));
                    for (size_t i = 0; i < list.size(); ++i) {
                        number(num(list[i], "time"));
                        const Json verts = list[i].value("vertices", Json::array());
                        varint(int(verts.size()));
                        // A key without vertices ends its data at the count of 0: no offset
                        // follows, just the curve.
                        if (!verts.empty()) {
                            varint(int(num(list[i], "offset")));
                            for (const Json& f : verts) number(f.get<float>());
                        }
                        curve(list[i], i, list.size());
                    }
                }
            }
        });
        const Json order = an.value("drawOrder", Json::array());
        varint(int(order.size()));
        for (const Json& k : order) {
            number(num(k, "time"));
            const Json offsets = k.value("offsets", Json::array());
            varint(int(offsets.size()));
            for (const Json& o : offsets) {
                varint(slot(o["slot"]));
                // Offsets may be negative and are written without sign folding, so -1 takes the
                // five bytes FF FF FF FF 0F.
                varint(int(num(o, "offset")));
            }
        }
        const Json events = an.value("events", Json::array());
        varint(int(events.size()));
        const Json declared = doc_.value("events", Json::object());
        for (const Json& k : events) {
            number(num(k, "time"));
            varint(indexOf(eventNames_, k["name"]));
            // The event must be declared in the document. Its declaration supplies whatever number
            // the key leaves out: with a declared int of 3, a key without "int" writes 3.
            const Json& e = declared[k["name"].get<std::string>()];
            varint(int(num(k, "int", num(e, "int"))), false);
            number(num(k, "float", num(e, "float")));
            boolean(k.contains("string"));
            if (k.contains("string")) text(k["string"]);
            // Tests the declaration, not the key, to agree with what writeBody() wrote for this
            // event.
            if (opt(e, "audio")) {
                number(num(k, "volume", num(e, "volume", 1)));
                number(num(k, "balance", num(e, "balance", 0)));
            }
        }
    }

    // A reference, not a copy: the document must outlive the encoder.
    const Json& doc_;
    bool v38_, nonessential_;
    std::vector<std::string> strings_, skinNames_, eventNames_;
};

}  // namespace skel_test
