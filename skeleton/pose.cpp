// Pose: applying timelines, bone world transforms and attachment vertices.

#include "skeleton/pose.h"

#include <algorithm>
#include <cmath>

namespace skel {

namespace {

// Turns keyed animation data into a posed skeleton. reset lays down the setup values, apply
// overwrites those an animation's timelines have reached, and blendFrom mixes in another pose's;
// none of them computes world matrices. updateWorld has to follow: it places the bones parent
// first, then runs the constraints in solve order, so later ones see the bones as earlier ones
// left them. Constraints that edit local values recompute world matrices from them, while those
// that write world matrices derive the locals back. worldVertices reads the result, and path
// constraints also call it in mid-solve.
constexpr float kDegRad = eng::kPi / 180.0f;
constexpr float kRadDeg = 180.0f / eng::kPi;

float cosDeg(float d) { return std::cos(d * kDegRad); }
float sinDeg(float d) { return std::sin(d * kDegRad); }

// Brings an angle difference into -180..180 so rotations take the short way.
float wrapAngle(float d) {
    // Subtracts the nearest count of whole turns: 270 is 0.75 turns, rounds to 1 and gives -90;
    // -200 rounds to -1 turn and gives 160. An exact half turn changes sign, so 180 comes back as
    // -180.
    const float turns = d / 360.0f;
    // Rounded by conversion where the whole turns fit an int (every real case).
    if (std::fabs(turns) < 1e6f) return d - 360.0f * float(int(turns + (turns >= 0 ? 0.5f : -0.5f)));
    return d - 360.0f * std::round(turns);
}

// Index of the last key at or before t (t >= times[0]): walked for the few
// keys most timelines have, else searched.
size_t keyIndex(const std::vector<float>& times, float t) {
    // With t before the first key the search branch would step below index 0, so callers compare t
    // with times.front() first. Among keys of equal time both branches pick the last.
    const size_t n = times.size();
    if (n <= 8) {
        size_t i = 0;
        while (i + 1 < n && times[i + 1] <= t) ++i;
        return i;
    }
    auto it = std::upper_bound(times.begin(), times.end(), t);
    return size_t(it - times.begin()) - 1;
}

// Interpolation weight between key i and key i+1 at t.
float fraction(const std::vector<float>& times, const std::vector<Curve>& curves, size_t i, float t) {
    // Reads key i+1, so callers must first check that key i is not the last. Two keys at the same
    // time give no span to divide by; the weight is then 1, the later key's value.
    float span = times[i + 1] - times[i];
    float p = span > 0 ? std::clamp((t - times[i]) / span, 0.0f, 1.0f) : 1.0f;
    return curves[i].apply(p);
}

eng::Color4F lerp(eng::Color4F a, eng::Color4F b, float p) {
    return {a.r + (b.r - a.r) * p, a.g + (b.g - a.g) * p, a.b + (b.b - a.b) * p, a.a + (b.a - a.a) * p};
}

float bezierAt(float p0, float p1, float t) {
    // Cubic with end points 0 and 1 and control values p0, p1.
    float u = 1 - t;
    // The end points' terms are folded in: the one at 0 vanishes and the one at 1 leaves t * t *
    // t. At t = 1 the result is exactly 1 whatever the control values.
    return 3 * u * u * t * p0 + 3 * u * t * t * p1 + t * t * t;
}

}  // namespace

// Samples both coordinates at the same ten parameter steps, so apply can look up y by x without
// solving a cubic. The control y values are not clamped, which lets a curve overshoot 0..1. For
// controls (0.5, 0) and (0.5, 1) the first sample is (0.136, 0.028).
Curve Curve::bezier(float cx1, float cy1, float cx2, float cy2) {
    Curve c{Bezier};
    // Control x outside 0..1 would fold time back on itself.
    cx1 = std::clamp(cx1, 0.0f, 1.0f);
    cx2 = std::clamp(cx2, 0.0f, 1.0f);
    for (int i = 1; i <= kSamples; ++i) {
        const float s = float(i) / kSamples;
        c.xs[i - 1] = bezierAt(cx1, cx2, s);
        c.ys[i - 1] = bezierAt(cy1, cy2, s);
    }
    return c;
}

// The input is the linear fraction from the earlier key. With a first sample of (0.136, 0.028), a
// fraction of 0.068 lies halfway along the first line and gives 0.014.
float Curve::apply(float t) const {
    switch (kind) {
        case Linear: return t;
        // Holds the earlier key's value right up to the next key, then jumps.
        case Stepped: return t >= 1.0f ? 1.0f : 0.0f;
        case Bezier: {
            // The line between the samples either side of t.
            float x0 = 0, y0 = 0;
            for (int i = 0; i < kSamples; ++i) {
                // The samples start at parameter 0.1, so the first segment runs from the implied
                // point (0, 0) held in x0 and y0.
                if (xs[i] >= t) {
                    const float span = xs[i] - x0;
                    // Two samples can share an x when the curve is vertical there; the later y is
                    // taken instead of dividing by zero.
                    return span > 0 ? y0 + (ys[i] - y0) * (t - x0) / span : ys[i];
                }
                x0 = xs[i];
                y0 = ys[i];
            }
            // The last sample's x is exactly 1, so fractions within 0..1 have returned inside the
            // loop.
            return 1;
        }
    }
    return t;
}

// Keeps a pointer to the data, which must outlive the pose. The order of the last three calls
// matters: setSkin fills the setup attachments and active flags, reset copies those attachments
// into the slots, and updateWorld needs both.
Pose::Pose(const SkeletonData::Impl& data) : data_(&data) {
    setupBones_.resize(data.bones.size());
    for (size_t i = 0; i < setupBones_.size(); ++i) {
        const BoneData& d = data.bones[i];
        Bone& b = setupBones_[i];
        b.x = d.x;
        b.y = d.y;
        b.rotation = d.rotation;
        b.scaleX = d.scaleX;
        b.scaleY = d.scaleY;
        b.shearX = d.shearX;
        b.shearY = d.shearY;
    }
    bones = setupBones_;
    slots.resize(data.slots.size());
    iks.resize(data.iks.size());
    transforms.resize(data.transforms.size());
    paths.resize(data.paths.size());
    for (size_t i = 0; i < slots.size(); ++i) slots[i].base = data.slots[i].color;
    setup_ = data.setupAttachments;
    setSkin(0);
    reset();
    updateWorld();
}

// Searches the added skins from the newest back, so a later skin overrides an earlier one for the
// same slot and name. The default skin is not searched here, which lets setSkin tell whether an
// attachment came from a shown skin.
const Attachment* Pose::inShownSkins(int slot, const std::string& name) const {
    for (auto k = skins_.rbegin(); k != skins_.rend(); ++k)
        if (const Attachment* a = data_->attachmentIn(*k, slot, name)) return a;
    return nullptr;
}

// Falls back to the default skin when none of the shown skins has the name; the result may still
// be null.
const Attachment* Pose::shownAttachment(int slot, const std::string& name) const {
    const Attachment* a = inShownSkins(slot, name);
    return a ? a : data_->attachmentIn(0, slot, name);
}

// Replaces the whole set of shown skins with one, or with none for 0 or less. It changes the setup
// attachments and the active flags but not what the slots show now; that follows at the next reset
// or attachment key.
void Pose::setSkin(int skin) {
    const SkeletonData::Impl& d = *data_;
    std::vector<int> next;
    if (skin > 0) next.push_back(skin);
    for (size_t i = 0; i < setup_.size(); ++i) {
        const std::string& name = d.slots[i].attachment;
        // Compares pointers against the skins being replaced, to learn whether this setup
        // attachment was theirs and not the default skin's.
        const bool fromOld = !skins_.empty() && setup_[i] && setup_[i] == inShownSkins(int(i), name);
        const Attachment* a = skin > 0 ? d.attachmentIn(skin, int(i), name) : nullptr;
        // The new skin's attachment wins. If it has none, one that came from the old skins stays,
        // unless the change is to the default skin, where each slot goes back to the default
        // skin's own.
        setup_[i] = a ? a : (fromOld && skin > 0) ? setup_[i] : d.attachmentIn(0, int(i), name);
    }
    // Swapped in after the loop because the test above still searches the old skins.
    skins_ = std::move(next);
    activate();
}

// Layers a skin over those already shown. Slots it has no setup attachment for keep theirs, and it
// goes last in the list so that inShownSkins finds it first.
void Pose::addSkin(int skin) {
    if (skin <= 0) return;
    for (size_t i = 0; i < setup_.size(); ++i)
        if (const Attachment* a = data_->attachmentIn(skin, int(i), data_->slots[i].attachment))
            setup_[i] = a;
    skins_.push_back(skin);
    activate();
}

// Recomputes which bones and constraints are switched on from the shown skins, so it has to run
// whenever skins_ changes.
void Pose::activate() {
    const SkeletonData::Impl& d = *data_;
    // A skin's bones switch on their parents too.
    boneActive_.assign(d.bones.size(), 0);
    for (size_t i = 0; i < d.bones.size(); ++i) boneActive_[i] = !d.bones[i].skinRequired;
    for (int k : skins_)
        for (int b : d.skins[size_t(k)].bones)
            for (int p = b; p >= 0 && !boneActive_[size_t(p)]; p = d.bones[size_t(p)].parent)
                boneActive_[size_t(p)] = 1;
    // A constraint that needs no skin is on at once; otherwise one of the shown skins must list
    // its index. The member pointer picks which of the skin's lists to search.
    auto enabled = [&](bool required, std::vector<int> Skin::*list, size_t i) {
        if (!required) return true;
        for (int k : skins_) {
            const std::vector<int>& l = d.skins[size_t(k)].*list;
            if (std::find(l.begin(), l.end(), int(i)) != l.end()) return true;
        }
        return false;
    };
    for (size_t i = 0; i < iks.size(); ++i)
        iks[i].active = enabled(d.iks[i].skinRequired, &Skin::iks, i) && boneActive(d.iks[i].target);
    for (size_t i = 0; i < transforms.size(); ++i)
        transforms[i].active =
            enabled(d.transforms[i].skinRequired, &Skin::transforms, i) && boneActive(d.transforms[i].target);
    // A path constraint targets a slot, not a bone, so the bone carrying that slot decides whether
    // the target is active.
    for (size_t i = 0; i < paths.size(); ++i)
        paths[i].active = enabled(d.paths[i].skinRequired, &Skin::paths, i) &&
                          boneActive(d.slots[size_t(d.paths[i].target)].bone);
}

// Puts constraints, bones, slots and draw order back to setup. Since apply leaves alone what its
// timelines have not reached, values from an earlier frame stay in the pose unless this runs
// first.
void Pose::reset() {
    for (size_t i = 0; i < iks.size(); ++i) {
        iks[i].mix = data_->iks[i].mix;
        iks[i].bend = data_->iks[i].bend;
        iks[i].softness = data_->iks[i].softness;
        iks[i].compress = data_->iks[i].compress;
        iks[i].stretch = data_->iks[i].stretch;
    }
    for (size_t i = 0; i < transforms.size(); ++i) {
        const TransformData& t = data_->transforms[i];
        transforms[i].rotate = t.rotateMix;
        transforms[i].translate = t.translateMix;
        transforms[i].scale = t.scaleMix;
        transforms[i].shear = t.shearMix;
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        const PathData& p = data_->paths[i];
        // The assignment below replaces the whole struct, so the flag set by activate is saved and
        // put back.
        bool active = paths[i].active;
        paths[i] = {p.position, p.spacing, p.rotateMix, p.translateMix, active};
    }
    // Whole bones are copied, world matrices included, so world positions are out of date until
    // updateWorld runs.
    bones = setupBones_;
    drawOrder.resize(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        Slot& s = slots[i];
        // The colour returns to the slot's own base, which the constructor took from the data,
        // while the dark tint is read from the data again.
        s.color = s.base;
        s.dark = data_->slots[i].dark;
        s.deformOf = nullptr;
        s.deform.clear();
        // setup_ already reflects the shown skins, so a reset does not undo a skin change.
        s.attachment = setup_[i];
        drawOrder[i] = int(i);
    }
}

namespace {

// An entry's time as the animation's own: wrapped when looping, else held at the end.
float animationTime(const Animation& anim, float time, bool loop) {
    // A looping time of 2.5 in a 2 second animation becomes 0.5. An animation of zero duration is
    // not wrapped, as fmod by zero gives no number; it is held at its end.
    if (loop && anim.duration > 0) return std::fmod(time, anim.duration);
    return std::min(time, anim.duration);
}

// Whether a deform timeline's keys shape `a` (itself, or a linked mesh of it).
bool deforms(const DeformTimeline& t, const Attachment* a) {
    return a && (a == t.attachment || a->deformParent == t.attachment);
}

// A deform timeline's vertices at `time` (at or after its first key) into a
// slot, as the deform of `a`, one of the timeline's attachments.
void deformAt(const DeformTimeline& t, float time, Slot& s, const Attachment* a) {
    // Between two keys the floats are blended one by one, so both keys must hold equally many. On
    // the last key its vertices are used as they are.
    size_t i = keyIndex(t.times, time);
    const std::vector<float>& from = t.vertices[i];
    s.deform.assign(from.begin(), from.end());
    if (i + 1 < t.times.size()) {
        float p = fraction(t.times, t.curves, i, time);
        const std::vector<float>& to = t.vertices[i + 1];
        for (size_t k = 0; k < s.deform.size(); ++k) s.deform[k] += (to[k] - s.deform[k]) * p;
    }
    // Ties the deform to the attachment it was made for; worldVertices ignores it once the slot
    // shows something else.
    s.deformOf = a;
}

}  // namespace

// Overwrites the values of timelines that have reached their first key and leaves the rest as the
// pose holds them. Keys are mostly relative to the setup pose, so bone values are built from
// BoneData and not from the current bone; applying twice does not add up.
void Pose::apply(const Animation& anim, float time, bool loop) {
    time = animationTime(anim, time, loop);

    // Attachments first, so deform keys find the attachment now shown.
    for (const AttachmentTimeline& t : anim.attachments) {
        if (time < t.times.front()) continue;
        size_t k = keyIndex(t.times, time);
        // With no skin added, the pointers resolved beforehand in the default skin save a lookup
        // by name. A shown skin may replace that name, so then it is looked up afresh.
        slots[size_t(t.slot)].attachment = skins_.empty() ? t.shown[k] : shownAttachment(t.slot, t.names[k]);
    }
    for (const ColorTimeline& t : anim.colors) {
        if (time < t.times.front()) continue;
        size_t i = keyIndex(t.times, time);
        eng::Color4F c = t.colors[i];
        // The weight is worked out once and shared by the light and dark colours, which sit on the
        // same keys.
        float p = i + 1 < t.times.size() ? fraction(t.times, t.curves, i, time) : 0;
        if (i + 1 < t.times.size()) c = lerp(c, t.colors[i + 1], p);
        slots[size_t(t.slot)].color = c;
        if (!t.darks.empty()) {
            eng::Color4F dk = t.darks[i];
            if (i + 1 < t.times.size()) dk = lerp(dk, t.darks[i + 1], p);
            slots[size_t(t.slot)].dark = dk;
        }
    }
    for (const BoneTimeline& t : anim.bones) {
        if (time < t.times.front()) continue;
        Bone& b = bones[size_t(t.bone)];
        const BoneData& setup = data_->bones[size_t(t.bone)];
        size_t i = keyIndex(t.times, time);
        bool last = i + 1 >= t.times.size();
        float p = last ? 0 : fraction(t.times, t.curves, i, time);
        if (t.kind == BoneTimeline::Rotate) {
            float r = t.values[i];
            // Goes the short way between keys: from 170 to -170 the difference of -340 wraps to
            // 20, so halfway the angle is 180 and not 0.
            if (!last) r += wrapAngle(t.values[i + 1] - r) * p;
            b.rotation = setup.rotation + wrapAngle(r);
            continue;
        }
        float x = t.values[2 * i], y = t.values[2 * i + 1];
        if (!last) {
            x += (t.values[2 * i + 2] - x) * p;
            y += (t.values[2 * i + 3] - y) * p;
        }
        switch (t.kind) {
            case BoneTimeline::Translate:
                b.x = setup.x + x;
                b.y = setup.y + y;
                break;
            case BoneTimeline::Scale:
                // Scale keys multiply the setup scale, while translate and shear keys are added,
                // so a scale key of 1 means no change.
                b.scaleX = setup.scaleX * x;
                b.scaleY = setup.scaleY * y;
                break;
            case BoneTimeline::Shear:
                b.shearX = setup.shearX + x;
                b.shearY = setup.shearY + y;
                break;
            case BoneTimeline::Rotate: break;
        }
    }
    for (const DeformTimeline& t : anim.deforms) {
        Slot& s = slots[size_t(t.slot)];
        // A timeline for an attachment the slot does not show now is skipped, so it cannot
        // overwrite the deform of the one that is shown.
        if (deforms(t, s.attachment) && time >= t.times.front()) deformAt(t, time, s, s.attachment);
    }
    for (const IkTimeline& t : anim.iks) {
        if (time < t.times.front()) continue;
        size_t i = keyIndex(t.times, time);
        Ik& ik = iks[size_t(t.constraint)];
        ik.mix = t.mixes[i];
        ik.softness = t.softness[i];
        // The bend direction and the two flags cannot be blended and hold from the earlier key;
        // mix and softness move toward the next one below.
        ik.bend = t.bends[i];
        ik.compress = t.compress[i];
        ik.stretch = t.stretch[i];
        if (i + 1 < t.times.size()) {
            const float p = fraction(t.times, t.curves, i, time);
            ik.mix += (t.mixes[i + 1] - ik.mix) * p;
            ik.softness += (t.softness[i + 1] - ik.softness) * p;
        }
    }
    for (const ConstraintTimeline& t : anim.constraints) {
        if (time < t.times.front()) continue;
        size_t i = keyIndex(t.times, time);
        const size_t w = size_t(t.width);
        // Room for the widest kind, the transform constraint's four mixes, so a timeline's width
        // must not exceed 4.
        float v[4];
        for (size_t k = 0; k < w; ++k) v[k] = t.values[i * w + k];
        if (i + 1 < t.times.size()) {
            float p = fraction(t.times, t.curves, i, time);
            for (size_t k = 0; k < w; ++k) v[k] += (t.values[(i + 1) * w + k] - v[k]) * p;
        }
        switch (t.kind) {
            case ConstraintTimeline::Transform: {
                Transform& c = transforms[size_t(t.constraint)];
                c.rotate = v[0];
                c.translate = v[1];
                c.scale = v[2];
                c.shear = v[3];
                break;
            }
            case ConstraintTimeline::PathPosition: paths[size_t(t.constraint)].position = v[0]; break;
            case ConstraintTimeline::PathSpacing: paths[size_t(t.constraint)].spacing = v[0]; break;
            case ConstraintTimeline::PathMix:
                paths[size_t(t.constraint)].rotate = v[0];
                paths[size_t(t.constraint)].translate = v[1];
                break;
        }
    }
    const DrawOrderTimeline& dt = anim.drawOrder;
    if (!dt.times.empty() && time >= dt.times.front()) {
        const std::vector<int>& order = dt.orders[keyIndex(dt.times, time)];
        // An empty list stands for the setup order, which is written out as 0, 1, 2 and so on.
        if (order.empty())
            for (size_t i = 0; i < drawOrder.size(); ++i) drawOrder[i] = int(i);
        else drawOrder = order;
    }
}

// Readies `from` for blendFrom: where this pose shows an attachment that the old animation deforms
// but `from` holds no deform for, it computes that deform. It compares with the attachments shown
// now, so it belongs after apply on this pose and before blendFrom.
void Pose::deformsOf(const Animation& anim, float time, bool loop, Values& from) const {
    if (data_->version < 307) return;
    time = animationTime(anim, time, loop);
    for (const DeformTimeline& t : anim.deforms) {
        Slot& f = from.slots[size_t(t.slot)];
        const Attachment* now = slots[size_t(t.slot)].attachment;
        // A deform already made for this attachment is kept, and timelines that shape something
        // else or have not started are passed over.
        if (f.deformOf == now || !deforms(t, now) || time < t.times.front()) continue;
        deformAt(t, time, f, now);
    }
}

// Fades from `from` at alpha 0 to this pose's own values at alpha 1, writing into this pose.
// Attachments, draw order and the IK bend, compress and stretch are not touched, so they switch to
// this pose's at once. `turns` must live as long as the fade, since it remembers each bone's turn
// from frame to frame.
void Pose::blendFrom(const Values& from, float alpha, std::vector<float>& turns) {
    auto mix = [alpha](float a, float b) { return a + (b - a) * alpha; };
    // From 3.6 each bone keeps turning the way it first took in this fade.
    const bool keepTurn = data_->version >= 306;
    // NAN marks a bone with no turn recorded yet. A list of another size is started over, so an
    // empty one begins a new fade.
    if (keepTurn && turns.size() != bones.size()) turns.assign(bones.size(), NAN);
    for (size_t i = 0; i < bones.size(); ++i) {
        Bone& b = bones[i];
        const Bone& f = from.bones[i];
        b.x = mix(f.x, b.x);
        b.y = mix(f.y, b.y);
        float turn = wrapAngle(b.rotation - f.rotation);
        if (keepTurn) {
            // The whole turns that keep it nearest the last frame's.
            if (!std::isnan(turns[i])) turn += 360.0f * std::round((turns[i] - turn) / 360.0f);
            // If the last turn was 175 and the new difference wraps to -175, one whole turn is
            // added and 185 is stored. Without that the bone would swing back the other way in the
            // middle of a fade.
            turns[i] = turn;
        }
        b.rotation = f.rotation + turn * alpha;
        b.scaleX = mix(f.scaleX, b.scaleX);
        b.scaleY = mix(f.scaleY, b.scaleY);
        b.shearX = mix(f.shearX, b.shearX);
        b.shearY = mix(f.shearY, b.shearY);
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        Slot& s = slots[i];
        const Slot& f = from.slots[i];
        s.color = lerp(f.color, s.color, alpha);
        s.dark = lerp(f.dark, s.dark, alpha);
        // With no old deform for the attachment shown, this pose's deform stays at full strength.
        // Files before 3.7 also need both poses to show the same attachment.
        if (f.deformOf != s.attachment || (data_->version < 307 && s.attachment != f.attachment)) continue;
        if (s.deformOf != s.attachment) {
            // Only the old animation deformed it: from there back to rest.
            s.deform = f.deform;
            s.deformOf = f.deformOf;
            // Rest depends on how deforms are stored: unweighted ones hold positions, so they
            // return to the mesh's own vertices, and weighted ones hold offsets, so they return to
            // 0.
            const std::vector<float>& rest = s.attachment->vertices;
            for (size_t k = 0; k < s.deform.size(); ++k)
                s.deform[k] = mix(s.deform[k], s.attachment->weighted || k >= rest.size() ? 0 : rest[k]);
        } else if (s.deform.size() == f.deform.size()) {
            // Both poses deform it, so the floats are blended in pairs; with unequal counts this
            // pose's deform would stand alone.
            for (size_t k = 0; k < s.deform.size(); ++k) s.deform[k] = mix(f.deform[k], s.deform[k]);
        }
    }
    for (size_t i = 0; i < iks.size(); ++i) {
        iks[i].mix = mix(from.iks[i].mix, iks[i].mix);
        iks[i].softness = mix(from.iks[i].softness, iks[i].softness);
    }
    for (size_t i = 0; i < transforms.size(); ++i) {
        Transform& t = transforms[i];
        const Transform& f = from.transforms[i];
        t.rotate = mix(f.rotate, t.rotate);
        t.translate = mix(f.translate, t.translate);
        t.scale = mix(f.scale, t.scale);
        t.shear = mix(f.shear, t.shear);
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        Path& p = paths[i];
        const Path& f = from.paths[i];
        p.position = mix(f.position, p.position);
        p.spacing = mix(f.spacing, p.spacing);
        p.rotate = mix(f.rotate, p.rotate);
        p.translate = mix(f.translate, p.translate);
    }
}

// Starts by rebuilding world matrices from local values in index order, which is enough because a
// parent always comes before its children.
void Pose::updateWorld() {
    for (size_t i = 0; i < bones.size(); ++i) updateBone(i);
    for (const ConstraintRef& c : data_->constraintOrder) {
        switch (c.kind) {
            case ConstraintRef::Ik: {
                const Ik& ik = iks[size_t(c.index)];
                // An IK mix of 0 is skipped here; the transform and path functions test their own
                // mixes.
                if (ik.active && ik.mix != 0) solveIk(data_->iks[size_t(c.index)], ik);
                break;
            }
            case ConstraintRef::Transform: {
                const Transform& t = transforms[size_t(c.index)];
                if (t.active) applyTransform(data_->transforms[size_t(c.index)], t);
                break;
            }
            case ConstraintRef::Path: {
                const Path& p = paths[size_t(c.index)];
                if (p.active) applyPath(data_->paths[size_t(c.index)], p);
                break;
            }
        }
    }
}

// A negative determinant means the axes are flipped, so local turns run the other way in the
// world. No parent counts as not mirrored.
bool Pose::mirrored(int bone) const {
    if (bone < 0) return false;
    const Bone& b = bones[size_t(bone)];
    return b.a * b.d - b.b * b.c < 0;
}

// Turns a bone toward a world point by comparing world angles, for the cases aimLocal declines. It
// changes the local rotation only; the caller has to recompute the world matrices.
void Pose::aim(int index, float tx, float ty, float mix) {
    Bone& b = bones[size_t(index)];
    float current = std::atan2(b.c, b.a) * kRadDeg;
    float wanted = std::atan2(ty - b.worldY, tx - b.worldX) * kRadDeg;
    float delta = wrapAngle(wanted - current);
    // Under a mirrored parent a positive local turn is a clockwise world turn.
    if (mirrored(data_->bones[size_t(index)].parent)) delta = -delta;
    b.rotation += delta * mix;
}

namespace {

// A world-space offset carried into a bone's parent frame (the frame its
// local transform lives in). False when that frame is degenerate.
bool intoParentFrame(const std::vector<Bone>& bones, int parent, float& x, float& y) {
    // Without a parent, local and world offsets are the same. Only the parent's axes are undone,
    // so the caller must already have subtracted an origin.
    if (parent < 0) return true;
    const Bone& p = bones[size_t(parent)];
    float det = p.a * p.d - p.b * p.c;
    if (std::fabs(det) < 1e-8f) return false;
    // Multiplies by the inverse of the parent's matrix. Under a parent turned 90 degrees (a 0, b
    // -1, c 1, d 0) the offset (0, 5) becomes (5, 0). The results wait in lx and ly because both
    // lines need the old x and y.
    float lx = (p.d * x - p.b * y) / det, ly = (p.a * y - p.c * x) / det;
    x = lx;
    y = ly;
    return true;
}

// The part of a bone's local matrix after its rotation: local = R(rotation) * K.
void shapeMatrix(const Bone& b, float k[4]) {
    // Stored by rows: x' = k[0] * x + k[1] * y and y' = k[2] * x + k[3] * y. Without shear it is
    // just scaleX and scaleY on the diagonal.
    k[0] = cosDeg(b.shearX) * b.scaleX;
    k[1] = cosDeg(90 + b.shearY) * b.scaleY;
    k[2] = sinDeg(b.shearX) * b.scaleX;
    k[3] = sinDeg(90 + b.shearY) * b.scaleY;
}

// The child's x-axis angle phi (radians, in its parent's frame before K)
// that puts the chain's tip, c + len * (cos phi, sin phi) carried by K, at
// distance `dist` from the parent's origin, on `side` (+1: c turns
// counter-clockwise into the child). Unreachable: as near as it gets.
float reachAngle(const float k[4], float cx, float cy, float len, float dist, float side) {
    const float cl = std::hypot(cx, cy), gamma = std::atan2(cy, cx);
    // The closed formula holds only when K keeps shapes similar: its two columns are at right
    // angles and equally long.
    const bool similar = std::fabs(k[0] * k[1] + k[2] * k[3]) < 1e-5f &&
                         std::fabs(std::hypot(k[0], k[2]) - std::hypot(k[1], k[3])) < 1e-5f;
    if (similar) {
        // Uniform scale s: the law of cosines on |c + len u| = dist / s.
        float s = std::hypot(k[0], k[2]);
        float want = s > 0 ? dist / s : 0;
        // For c = (3, 0), len 4 and dist 5 the numerator is 25 - 9 - 16 = 0, so the child stands
        // 90 degrees to either side. The clamp turns an unreachable distance into a straight or
        // fully folded chain instead of a NaN.
        float cosA = cl > 0 && len > 0 ? (want * want - cl * cl - len * len) / (2 * cl * len) : 1;
        return gamma + (side >= 0 ? 1 : -1) * std::acos(std::clamp(cosA, -1.0f, 1.0f));
    }
    // Uneven scale or shear: the tip runs on an ellipse; find where its
    // distance crosses `dist` numerically.
    auto f = [&](float phi) {
        // Compares squared distances, which cross zero at the same angles and save a square root.
        float x = cx + len * std::cos(phi), y = cy + len * std::sin(phi);
        float qx = k[0] * x + k[1] * y, qy = k[2] * x + k[3] * y;
        return qx * qx + qy * qy - dist * dist;
    };
    // Cross product of c with the child's direction: positive when the child turns
    // counter-clockwise from c.
    auto sideOf = [&](float phi) { return cx * std::sin(phi) - cy * std::cos(phi); };
    constexpr int kSteps = 48;
    constexpr float kStep = 2 * eng::kPi / kSteps;
    // `any` keeps the first solution found on the wrong side, used if the right side has none;
    // `nearest` serves when there is no solution at all.
    float any = NAN, nearest = 0, nearestF = INFINITY;
    float a = -eng::kPi, fa = f(a);
    for (int i = 0; i < kSteps; ++i, a += kStep) {
        float b = a + kStep, fb = f(b);
        if (std::fabs(fa) < nearestF) {
            nearestF = std::fabs(fa);
            nearest = a;
        }
        // A sign change between two samples brackets a solution, which 24 halvings then narrow
        // down. Zero counts as below, so a sample that hits the distance exactly is not lost.
        if ((fa <= 0) != (fb <= 0)) {
            float lo = a, hi = b, flo = fa;
            for (int k2 = 0; k2 < 24; ++k2) {
                float m = (lo + hi) / 2, fm = f(m);
                if ((fm <= 0) == (flo <= 0)) {
                    lo = m;
                    flo = fm;
                } else {
                    hi = m;
                }
            }
            float root = (lo + hi) / 2;
            if (sideOf(root) * side > 0) return root;
            if (std::isnan(any)) any = root;
        }
        fa = fb;
    }
    if (!std::isnan(any)) return any;
    // No crossing: narrow down the sample nearest to `dist`.
    float lo = nearest - kStep, hi = nearest + kStep;
    // Each round drops the third next to the worse of two inner points. After 30 rounds the range
    // is (2/3)^30 of its start, a few millionths of two steps.
    for (int i = 0; i < 30; ++i) {
        float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (std::fabs(f(m1)) < std::fabs(f(m2))) hi = m2;
        else lo = m1;
    }
    return (lo + hi) / 2;
}

}  // namespace

// Aims in the parent's frame, which stays exact under uneven parent scale or shear. Returns false
// without touching the bone if it does not take its parent's whole transform or the parent's frame
// is degenerate; callers then use aim.
bool Pose::aimLocal(int index, float tx, float ty, float mix) {
    const BoneData& bd = data_->bones[size_t(index)];
    Bone& b = bones[size_t(index)];
    float x = tx - b.worldX, y = ty - b.worldY;
    if (bd.inherit != Inherit::Normal || !intoParentFrame(bones, bd.parent, x, y)) return false;
    // The bone's x axis points at rotation + shearX, so the shear is taken off. A negative scaleX
    // points the axis backward, which half a turn makes up for.
    float want = std::atan2(y, x) * kRadDeg - b.shearX + (b.scaleX < 0 ? 180.0f : 0.0f);
    b.rotation += wrapAngle(want - b.rotation) * mix;
    return true;
}

// Two bones: the parent turns so the child's tip can reach the target, then
// the child aims at it. Solved in the parent's own frame, so a parent scaled
// unevenly (the child's reach then depends on its angle) still reaches.
bool Pose::solveTwoBones(int first, int second, float tx, float ty, int bend) {
    // Only the parent's rotation is set here, and world matrices stay as they were. On false
    // nothing has changed, and the caller takes the world-space solution.
    const auto& bd = data_->bones;
    if (bd[size_t(first)].inherit != Inherit::Normal || bd[size_t(second)].inherit != Inherit::Normal)
        return false;
    Bone& p = bones[size_t(first)];
    const Bone& c = bones[size_t(second)];
    float x = tx - p.worldX, y = ty - p.worldY;
    if (!intoParentFrame(bones, bd[size_t(first)].parent, x, y)) return false;
    float k[4];
    shapeMatrix(p, k);
    float len = c.scaleX * bd[size_t(second)].length;
    float dist = std::hypot(x, y);
    if (std::fabs(len) < 1e-4f || dist < 1e-4f) return false;
    // The bend is what a viewer sees: a mirrored frame turns it over.
    bool flipped = (k[0] * k[3] - k[1] * k[2] < 0) != mirrored(bd[size_t(first)].parent);
    // Two mirrorings cancel out, so the side is flipped only if exactly one of the parent's own
    // shape and its surrounding frame is mirrored.
    float side = float(bend) * (flipped ? -1.0f : 1.0f);
    float phi = reachAngle(k, c.x, c.y, len, dist, side);
    // Carries the solved tip through K to learn which way it lies at zero rotation; the parent
    // then turns by the angle from there to the target.
    float lx = c.x + len * std::cos(phi), ly = c.y + len * std::sin(phi);
    float qx = k[0] * lx + k[1] * ly, qy = k[2] * lx + k[3] * ly;
    float want = (std::atan2(y, x) - std::atan2(qy, qx)) * kRadDeg;
    p.rotation += wrapAngle(want - p.rotation);
    return true;
}

// Solves one or two bones by editing local values, then recomputes the first bone and all below
// it. Two-bone chains are solved at full strength first and blended afterwards, since partial
// steps would aim the child from a joint that is not where the solution puts it.
void Pose::solveIk(const IkData& ik, const Ik& state) {
    const Bone& target = bones[size_t(ik.target)];
    // Copied up front: soften moves these two values, and recomputing the subtree must not shift
    // the goal in the middle of the solve.
    float tx = target.worldX, ty = target.worldY;
    const int first = ik.bones[0];
    if (ik.bones.size() == 1) {
        if (!aimLocal(first, tx, ty, state.mix)) aim(first, tx, ty, state.mix);
        const Bone& b = bones[size_t(first)];
        float len = data_->bones[size_t(first)].length * std::hypot(b.a, b.c);
        float dist = std::hypot(tx - b.worldX, ty - b.worldY);
        // Compress acts only on a target nearer than the bone's world length, stretch only on a
        // farther one.
        if ((state.compress && dist < len) || (state.stretch && dist > len))
            stretchBone(first, dist, len, state.mix, ik.uniform);
    } else {
        const int second = ik.bones[1];
        const Bone& p = bones[size_t(first)];
        const Bone& c = bones[size_t(second)];
        // Full reach in world units: the distance between the two origins plus the child's length
        // at its world scale.
        const float reach = std::hypot(c.worldX - p.worldX, c.worldY - p.worldY) +
                            data_->bones[size_t(second)].length * std::hypot(c.a, c.c);
        const float dist = std::hypot(tx - p.worldX, ty - p.worldY);
        if (state.stretch && dist > reach) {
            // Out of reach: the parent stretches (and the child with it).
            stretchBone(first, dist, reach, state.mix, ik.uniform);
            // The stretched parent moves the child's origin and scales the child, and the solvers
            // read both from the world matrices.
            updateSubtree(first);
        } else if (state.softness > 0) {
            soften(first, reach, state.softness, tx, ty);
        }
        // Both bones solved fully, then each turned by `mix` of its own change.
        const float parentFrom = bones[size_t(first)].rotation, childFrom = bones[size_t(second)].rotation;
        if (!solveTwoBones(first, second, tx, ty, state.bend))
            solveTwoBonesInWorld(first, second, tx, ty, state.bend);
        // Puts the child's origin on the solved joint, from where the child is then aimed.
        updateSubtree(first);
        if (!aimLocal(second, tx, ty, 1)) aim(second, tx, ty, 1);
        Bone& pb = bones[size_t(first)];
        Bone& cb = bones[size_t(second)];
        // Each bone goes back to its start and takes `mix` of its change the short way round: from
        // 10 to 70 at mix 0.5 gives 40.
        pb.rotation = parentFrom + wrapAngle(pb.rotation - parentFrom) * state.mix;
        cb.rotation = childFrom + wrapAngle(cb.rotation - childFrom) * state.mix;
    }
    updateSubtree(first);
}

// Pulls the goal toward the chain's start so that the chain straightens gradually instead of
// snapping. Only the caller's copy of the target moves, not the target bone.
void Pose::soften(int first, float reach, float softness, float& tx, float& ty) const {
    // Softness is in the units the parent's length is: its parent's world scale.
    const int up = data_->bones[size_t(first)].parent;
    // `s` is the softness in world units.
    const float s = softness * (up < 0 ? 1.0f : std::hypot(bones[size_t(up)].a, bones[size_t(up)].c));
    const Bone& p = bones[size_t(first)];
    const float dx = tx - p.worldX, dy = ty - p.worldY, dist = std::hypot(dx, dy);
    const float over = dist - (reach - s);  // into the soft band
    if (s <= 0 || over <= 0 || dist <= 0) return;
    // Eased into full reach: slope 1 where the band starts, 0 where the
    // target is `s` beyond reach, and straight from there on.
    const float eased = over >= 2 * s ? reach : dist - over * over / (4 * s);
    // Keeps the direction and shortens the distance. With reach 100 and s 20, a target at 100 is
    // 20 into the band and is treated as 100 - 400 / 80 = 95; at 120 it is treated as exactly 100.
    tx = p.worldX + dx * eased / dist;
    ty = p.worldY + dy * eased / dist;
}

// Scales the bone so its length `now` becomes `wanted` at mix 1. For 150 wanted, 100 now and mix
// 0.5 the factor is 1.25. A length near zero cannot be scaled to reach anything and is left alone.
void Pose::stretchBone(int bone, float wanted, float now, float mix, bool uniform) {
    if (now <= 1e-5f) return;
    float k = (wanted / now - 1) * mix + 1;
    bones[size_t(bone)].scaleX *= k;
    if (uniform) bones[size_t(bone)].scaleY *= k;
}

// Recomputes a bone and its descendants from their local values, so a world matrix whose local
// values were not brought up to date is overwritten.
void Pose::updateSubtree(int root) {
    const auto& bd = data_->bones;
    const uint32_t mark = nextMark();
    moved_[size_t(root)] = mark;
    updateBone(size_t(root));
    // One pass forward finds all descendants, because a parent's mark is set before its children
    // are looked at.
    for (size_t i = size_t(root) + 1; i < bones.size(); ++i)
        if (moved_[size_t(bd[i].parent)] == mark) {
            moved_[i] = mark;
            updateBone(i);
        }
}

// Returns a number not yet used in moved_, so marking a new set of bones needs no clearing of the
// old marks.
uint32_t Pose::nextMark() {
    // New entries start at 0, which is why 0 is not handed out as a mark.
    moved_.resize(bones.size());
    if (++mark_ == 0) {
        // Wrapped round: no stale mark may match.
        std::fill(moved_.begin(), moved_.end(), 0);
        mark_ = 1;
    }
    return mark_;
}

// Bones that do not take their parent's whole transform: the joint placed in
// world space by the law of cosines.
void Pose::solveTwoBonesInWorld(int first, int second, float tx, float ty, int bend) {
    // Sets only the first bone's rotation, like solveTwoBones; the caller aims the second. It
    // works on current world lengths, which the turn is taken to leave as they are.
    const Bone& p = bones[size_t(first)];
    const Bone& c = bones[size_t(second)];
    float l1 = std::hypot(c.worldX - p.worldX, c.worldY - p.worldY);
    float l2 = std::hypot(c.a, c.c) * data_->bones[size_t(second)].length;
    float dist = std::hypot(tx - p.worldX, ty - p.worldY);
    // With no triangle to solve, the first bone is simply pointed at the target.
    if (l1 <= 0.0001f || l2 <= 0.0001f || dist <= 0.0001f) {
        aim(first, tx, ty, 1);
        return;
    }
    // Keeps the three lengths a possible triangle, so a target too far or too near gives a
    // straight or folded chain.
    dist = std::clamp(dist, std::fabs(l1 - l2), l1 + l2);
    // For lengths 3 and 4 and a target at 5 the cosine is (9 + 25 - 16) / 30 = 0.6, so the first
    // bone stands about 53 degrees off the line to the target.
    float cosA = std::clamp((l1 * l1 + dist * dist - l2 * l2) / (2 * l1 * dist), -1.0f, 1.0f);
    float toTarget = std::atan2(ty - p.worldY, tx - p.worldX);
    float joint = toTarget - float(bend) * std::acos(cosA);
    float jx = p.worldX + std::cos(joint) * l1, jy = p.worldY + std::sin(joint) * l1;
    // Turning the parent by the angle between the child's current and
    // wanted place puts the child's origin on the joint.
    float now = std::atan2(c.worldY - p.worldY, c.worldX - p.worldX) * kRadDeg;
    float want = std::atan2(jy - p.worldY, jx - p.worldX) * kRadDeg;
    float delta = wrapAngle(want - now);
    if (mirrored(data_->bones[size_t(first)].parent)) delta = -delta;
    bones[size_t(first)].rotation += delta;
}

// Called after a constraint has written the world matrices of the `changed` bones. It derives
// their local values, so that a later constraint recomputing them keeps the result, and then
// recomputes the bones hanging below them. It must run after the whole list is written, as the
// locals are measured against the parents' final matrices.
void Pose::worldChanged(const std::vector<int>& changed) {
    const auto& bd = data_->bones;
    const uint32_t mark = nextMark();
    size_t first = bones.size();
    for (int i : changed) {
        moved_[size_t(i)] = mark;
        first = std::min(first, size_t(i));
        // Locals back from the world transform (exact for bones that take
        // their parent's whole transform; the others keep theirs).
        if (bd[size_t(i)].inherit != Inherit::Normal) continue;
        Bone& b = bones[size_t(i)];
        float x = b.worldX, y = b.worldY, ax = b.a, ay = b.c, bx = b.b, by = b.d;
        int p = bd[size_t(i)].parent;
        if (p >= 0) {
            x -= bones[size_t(p)].worldX;
            y -= bones[size_t(p)].worldY;
        }
        // The origin and both axes are carried separately; if the parent's frame cannot be
        // inverted, the bone keeps its old local values.
        if (!intoParentFrame(bones, p, x, y) || !intoParentFrame(bones, p, ax, ay) ||
            !intoParentFrame(bones, p, bx, by))
            continue;
        b.x = x;
        b.y = y;
        b.rotation = std::atan2(ay, ax) * kRadDeg;
        // The same matrix can be split in many ways; here the x axis is given wholly by rotation
        // and the skew goes to shearY. A negative scaleX therefore comes back as a positive one
        // with half a turn in the rotation.
        b.shearX = 0;
        b.scaleX = std::hypot(ax, ay);
        b.scaleY = std::hypot(bx, by);
        b.shearY = wrapAngle(std::atan2(by, bx) * kRadDeg - 90 - b.rotation);
    }
    // Children come after their parents.
    for (size_t i = first + 1; i < bones.size(); ++i) {
        int p = bd[i].parent;
        // Bones in the list are already marked and keep the world matrix the constraint gave them,
        // even below another listed bone.
        if (moved_[i] != mark && moved_[size_t(p)] == mark) {
            moved_[i] = mark;
            updateBone(i);
        }
    }
}

namespace {

// Turns a bone's world axes by `r` radians.
void turnWorld(Bone& b, float r) {
    // The old axes are copied first because each new value needs two of them. The bone's origin
    // does not move.
    float cs = std::cos(r), sn = std::sin(r);
    float a = b.a, c = b.c, bb = b.b, d = b.d;
    b.a = cs * a - sn * c;
    b.c = sn * a + cs * c;
    b.b = cs * bb - sn * d;
    b.d = sn * bb + cs * d;
}

}  // namespace

// Moves the listed bones toward the target bone. The local form edits local values and recomputes
// the bone; the world form edits the world matrix directly. Both finish with worldChanged, which
// also brings the bones below along.
void Pose::applyTransform(const TransformData& t, const Transform& mix) {
    const Bone& tb = bones[size_t(t.target)];
    if (t.local) {
        for (int i : t.bones) {
            Bone& b = bones[size_t(i)];
            if (t.relative) {
                b.rotation += (tb.rotation + t.offsetRotation) * mix.rotate;
                b.x += (tb.x + t.offsetX) * mix.translate;
                b.y += (tb.y + t.offsetY) * mix.translate;
                // Relative scale adds the target's departure from 1: a target at 1.5 with mix 0.5
                // and no offset multiplies by 1.25.
                b.scaleX *= (tb.scaleX - 1 + t.offsetScaleX) * mix.scale + 1;
                b.scaleY *= (tb.scaleY - 1 + t.offsetScaleY) * mix.scale + 1;
                b.shearY += (tb.shearY + t.offsetShearY) * mix.shear;
            } else {
                b.rotation += wrapAngle(tb.rotation + t.offsetRotation - b.rotation) * mix.rotate;
                b.x += (tb.x + t.offsetX - b.x) * mix.translate;
                b.y += (tb.y + t.offsetY - b.y) * mix.translate;
                b.scaleX += (tb.scaleX + t.offsetScaleX - b.scaleX) * mix.scale;
                b.scaleY += (tb.scaleY + t.offsetScaleY - b.scaleY) * mix.scale;
                b.shearY += wrapAngle(tb.shearY + t.offsetShearY - b.shearY) * mix.shear;
            }
            updateBone(size_t(i));
        }
        worldChanged(t.bones);
        return;
    }
    // World space. Under a mirrored target the offsets turn the other way.
    const float flip = tb.a * tb.d - tb.b * tb.c < 0 ? -1.0f : 1.0f;
    const float offRot = t.offsetRotation * flip * kDegRad, offShear = t.offsetShearY * flip * kDegRad;
    const float tRot = std::atan2(tb.c, tb.a), tShear = std::atan2(tb.d, tb.b) - tRot;
    const float tsx = std::hypot(tb.a, tb.c), tsy = std::hypot(tb.b, tb.d);
    // The offset is given in the target's own axes, so it turns and scales with the target.
    const float px = tb.a * t.offsetX + tb.b * t.offsetY + tb.worldX;
    const float py = tb.c * t.offsetX + tb.d * t.offsetY + tb.worldY;
    for (int i : t.bones) {
        Bone& b = bones[size_t(i)];
        if (mix.rotate != 0) {
            // The relative form turns by the target's angle itself, the absolute one by what is
            // left to reach it.
            float r = t.relative ? tRot + offRot : tRot - std::atan2(b.c, b.a) + offRot;
            turnWorld(b, wrapAngle(r * kRadDeg) * kDegRad * mix.rotate);
        }
        if (mix.translate != 0) {
            b.worldX += (t.relative ? px : px - b.worldX) * mix.translate;
            b.worldY += (t.relative ? py : py - b.worldY) * mix.translate;
        }
        if (mix.scale != 0) {
            float sx = std::hypot(b.a, b.c), sy = std::hypot(b.b, b.d);
            // The factor applies to the current axis, so the absolute form divides by the present
            // scale: from 1 toward 3 at mix 0.5 gives 2. An axis with almost no length has no
            // direction to scale and stays.
            float kx = t.relative ? (tsx - 1 + t.offsetScaleX) * mix.scale + 1
                                  : (sx > 1e-5f ? (sx + (tsx - sx + t.offsetScaleX) * mix.scale) / sx : 1);
            float ky = t.relative ? (tsy - 1 + t.offsetScaleY) * mix.scale + 1
                                  : (sy > 1e-5f ? (sy + (tsy - sy + t.offsetScaleY) * mix.scale) / sy : 1);
            b.a *= kx;
            b.c *= kx;
            b.b *= ky;
            b.d *= ky;
        }
        if (mix.shear != 0) {
            float bx = std::atan2(b.c, b.a), by = std::atan2(b.d, b.b);
            // An unsheared target has its axes a quarter turn apart, so the relative form takes
            // that quarter off and adds only the true shear.
            float r = t.relative ? tShear - eng::kPi / 2 : tShear - (by - bx);
            r = wrapAngle((r + offShear) * kRadDeg) * kDegRad;
            // Only the y axis turns; its length is kept, so the scale set above survives.
            float ny = by + r * mix.shear, len = std::hypot(b.b, b.d);
            b.b = std::cos(ny) * len;
            b.d = std::sin(ny) * len;
        }
    }
    worldChanged(t.bones);
}

namespace {

// Lengths along a path at constant speed: each curve's by a few chords, to
// find the curve a distance falls in; then that curve's by finer chords, to
// place the point inside it.
constexpr int kCoarseChords = 4, kFineChords = 10;

// Point and derivative of one cubic bezier (control points as x,y pairs).
void bezier(const float* const q[4], float t, float& x, float& y, float& dx, float& dy) {
    float u = 1 - t;
    x = u * u * u * q[0][0] + 3 * u * u * t * q[1][0] + 3 * u * t * t * q[2][0] + t * t * t * q[3][0];
    y = u * u * u * q[0][1] + 3 * u * u * t * q[1][1] + 3 * u * t * t * q[2][1] + t * t * t * q[3][1];
    dx = 3 * u * u * (q[1][0] - q[0][0]) + 6 * u * t * (q[2][0] - q[1][0]) + 3 * t * t * (q[3][0] - q[2][0]);
    dy = 3 * u * u * (q[1][1] - q[0][1]) + 6 * u * t * (q[2][1] - q[1][1]) + 3 * t * t * (q[3][1] - q[2][1]);
}

// Cumulative lengths of `chords` even steps of the curve's parameter.
void chordLengths(const float* const q[4], int chords, float* out) {
    // `out` needs room for `chords` floats, and its last one is the whole curve's length.
    float px = q[0][0], py = q[0][1], x, y, dx, dy, sum = 0;
    for (int s = 1; s <= chords; ++s) {
        bezier(q, float(s) / float(chords), x, y, dx, dy);
        sum += std::hypot(x - px, y - py);
        out[s - 1] = sum;
        px = x;
        py = y;
    }
}

}  // namespace

void Pose::curvePoints(const Attachment& path, int curve, const float* q[4]) const {
    // Curve c runs from anchor c (point 3c+1) to anchor c+1.
    const size_t points = size_t(path.vertexCount / 3) * 3;
    // Points come in threes around each anchor, at positions 3c, 3c+1 and 3c+2. The modulo closes
    // the loop: with 4 anchors, curve 3 uses points 10, 11, 0 and 1. The pointers lead into
    // pathVerts_ and hold only until it is refilled.
    for (size_t k = 0; k < 4; ++k) q[k] = &pathVerts_[2 * ((3 * size_t(curve) + 1 + k) % points)];
}

// Finds the point and direction at a distance along the path that applyPath has loaded into
// pathVerts_, pathLengths_ and fineLengths_, so it works only in the course of that call.
void Pose::pathPoint(const Attachment& path, float dist, float& x, float& y, float& angle) {
    const int curves = int(pathLengths_.size());
    const float total = pathLengths_.back();
    auto at = [&](int c, float t) {
        const float* q[4];
        curvePoints(path, c, q);
        float dx, dy;
        bezier(q, t, x, y, dx, dy);
        // The derivative vanishes where a handle sits on its anchor; the line from the curve's
        // start to its end then gives the direction.
        if (std::fabs(dx) + std::fabs(dy) < 1e-6f) {
            dx = q[3][0] - q[0][0];
            dy = q[3][1] - q[0][1];
        }
        angle = std::atan2(dy, dx);
    };
    // A closed path wraps in both directions: on a length of 100, a distance of -10 becomes 90.
    if (path.closed && total > 0) {
        dist = std::fmod(dist, total);
        if (dist < 0) dist += total;
    } else if (dist < 0 || dist > total) {
        // Past an open end: straight on along the end's tangent.
        bool start = dist < 0;
        at(start ? 0 : curves - 1, start ? 0.0f : 1.0f);
        // Negative before the start, so the same two lines step backward there and forward past
        // the end.
        float over = start ? dist : dist - total;
        x += std::cos(angle) * over;
        y += std::sin(angle) * over;
        return;
    }
    // The first curve whose end is at or past the distance; the bound on the next line guards
    // against running off the list.
    int c = int(std::lower_bound(pathLengths_.begin(), pathLengths_.end(), dist) - pathLengths_.begin());
    c = std::min(c, curves - 1);
    const float before = c > 0 ? pathLengths_[size_t(c - 1)] : 0, span = pathLengths_[size_t(c)] - before;
    const float share = span > 0 ? (dist - before) / span : 0;  // of this curve
    if (!path.constantSpeed) {
        at(c, share);
        return;
    }
    // The same share of the curve's finer length (measured once a pass).
    float* fine = &fineLengths_[size_t(c) * kFineChords];
    // Filled with -1 by applyPath, so a negative entry means this curve has not been measured yet
    // in this pass.
    if (!(fine[0] >= 0)) {
        const float* q[4];
        curvePoints(path, c, q);
        chordLengths(q, kFineChords, fine);
    }
    // Coarse and fine chords give slightly different lengths for the same curve, so the share is
    // carried over and not the distance.
    const float into = share * fine[kFineChords - 1];
    int k = 0;
    while (k < kFineChords - 1 && fine[k] < into) ++k;
    const float from = k > 0 ? fine[k - 1] : 0, chord = fine[k] - from;
    // Turns the chord and the place within it into the curve's parameter. With chords of length 2
    // and 5 to go, chord 2 is half used, which gives (2 + 0.5) / 10 = 0.25.
    at(c, (float(k) + (chord > 0 ? std::clamp((into - from) / chord, 0.0f, 1.0f) : 0)) / kFineChords);
}

// Places the bones one after another along the path shown by the target slot, writing their world
// matrices. The path is taken from the bones as they stand at this point of the solve, deform
// included. Nothing happens if the slot shows no path or both mixes are 0.
void Pose::applyPath(const PathData& p, const Path& st) {
    const int slot = p.target;
    const Attachment* a = slots[size_t(slot)].attachment;
    if (!a || a->type != Attachment::Type::Path || (st.rotate == 0 && st.translate == 0)) return;
    const int anchors = a->vertexCount / 3;
    // A closed path has one more curve, from the last anchor back to the first.
    const int curves = a->closed ? anchors : anchors - 1;
    if (curves < 1 || worldVertices(slot, pathVerts_) != a->vertexCount) return;

    // Length at the end of each curve: the setup pose's, or measured now.
    if (!a->constantSpeed) {
        pathLengths_ = a->lengths;
    } else {
        pathLengths_.resize(size_t(curves));
        float sum = 0, coarse[kCoarseChords];
        for (int c = 0; c < curves; ++c) {
            const float* q[4];
            curvePoints(*a, c, q);
            chordLengths(q, kCoarseChords, coarse);
            sum += coarse[kCoarseChords - 1];
            pathLengths_[size_t(c)] = sum;
        }
    }
    if (pathLengths_.empty()) return;
    const float total = pathLengths_.back();
    // The path may have moved since the last call, so the finer measurements are dropped.
    fineLengths_.assign(pathLengths_.size() * kFineChords, -1);

    const size_t n = p.bones.size();
    const auto& bd = data_->bones;
    // Before 3.7 a percent spacing also grew with a bone scaled along the
    // path (chain scale).
    const bool scaledPercent = data_->version < 307 && p.rotateMode == PathData::Rotate::ChainScale;
    spaces_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const Bone& b = bones[size_t(p.bones[i])];
        const float setupLength = bd[size_t(p.bones[i])].length;
        switch (p.spacingMode) {
            case PathData::Spacing::Length:
                // The bone's own length plus the spacing, at its current world scale: (50 + 10) at
                // scale 2 is 120.
                spaces_[i] = (setupLength + st.spacing) * std::hypot(b.a, b.c);
                break;
            case PathData::Spacing::Fixed: spaces_[i] = st.spacing; break;
            case PathData::Spacing::Percent:
                // A share of the whole path: 0.1 on a length of 200 is 20.
                spaces_[i] = st.spacing * total;
                if (scaledPercent) spaces_[i] *= setupLength < 1e-5f ? 0 : std::hypot(b.a, b.c);
                break;
        }
    }
    const bool tangent = p.rotateMode == PathData::Rotate::Tangent;
    // Chain without an offset: each next bone hangs at the tip of the one
    // before as it turned, not on the path.
    const bool tip = p.rotateMode == PathData::Rotate::Chain && p.offsetRotation == 0;
    const Bone& pathBone = bones[size_t(data_->slots[size_t(slot)].bone)];
    // Under a mirrored path bone the offset rotation turns the other way.
    const float flip = pathBone.a * pathBone.d - pathBone.b * pathBone.c < 0 ? -1.0f : 1.0f;
    const float offRot = p.offsetRotation * flip * kDegRad;
    float dist = p.positionMode == PathData::Position::Percent ? st.position * total : st.position;
    float x, y, angle;
    pathPoint(*a, dist, x, y, angle);
    for (size_t i = 0; i < n; ++i) {
        Bone& b = bones[size_t(p.bones[i])];
        // Moved before the rotation is worked out, because the chain modes aim from the place the
        // bone actually has.
        b.worldX += (x - b.worldX) * st.translate;
        b.worldY += (y - b.worldY) * st.translate;
        // The next bone's place: where this one points in the chain modes.
        dist += spaces_[i];
        float nx, ny, nextAngle;
        pathPoint(*a, dist, nx, ny, nextAngle);
        if (st.rotate != 0) {
            float dx = nx - b.worldX, dy = ny - b.worldY;
            float want = tangent ? angle : std::atan2(dy, dx);
            const float turn = wrapAngle((want + offRot - std::atan2(b.c, b.a)) * kRadDeg) * kDegRad;
            const float len = bd[size_t(p.bones[i])].length;
            if (tip) {
                const float cs = std::cos(turn), sn = std::sin(turn);
                // At full rotate mix the next bone starts at this one's turned tip; at smaller
                // mixes the start slides back toward the point on the path.
                nx += (b.worldX + len * (cs * b.a - sn * b.c) - nx) * st.rotate;
                ny += (b.worldY + len * (sn * b.a + cs * b.c) - ny) * st.rotate;
            }
            turnWorld(b, turn * st.rotate);
            const float worldLen = len * std::hypot(b.a, b.c);
            if (p.rotateMode == PathData::Rotate::ChainScale && worldLen > 1e-5f) {
                // Scales the x axis so the bone spans the gap to the next point: a gap of 120 and
                // a world length of 100 give 1.2 at full mix.
                float k = (std::hypot(dx, dy) / worldLen - 1) * st.rotate + 1;
                b.a *= k;
                b.c *= k;
            }
        }
        // This bone's end point becomes the next bone's place, so each step needs just one new
        // lookup on the path.
        x = nx;
        y = ny;
        angle = nextAngle;
    }
    worldChanged(p.bones);
}

namespace {

// A bone's local matrix: its x axis turned by rotation + shearX and scaled
// by scaleX, its y axis a quarter turn on from rotation + shearY, scaled by
// scaleY.
void localMatrix(const Bone& b, float& la, float& lb, float& lc, float& ld) {
    const float rx = (b.rotation + b.shearX) * kDegRad;
    const float cx = std::cos(rx), sx = std::sin(rx);
    float cy = cx, sy = sx;
    // With equal shears both axes share one angle, so a second sine and cosine are needed only
    // when they differ.
    if (b.shearY != b.shearX) {
        const float ry = (b.rotation + b.shearY) * kDegRad;
        cy = std::cos(ry);
        sy = std::sin(ry);
    }
    la = cx * b.scaleX;
    lc = sx * b.scaleX;
    lb = -sy * b.scaleY;
    ld = cy * b.scaleY;
}

}  // namespace

// Builds a bone's world matrix from its local values and its parent's world matrix, which must be
// up to date already.
void Pose::updateBone(size_t i) {
    Bone& b = bones[i];
    const BoneData& d = data_->bones[i];
    if (d.parent < 0) {
        localMatrix(b, b.a, b.b, b.c, b.d);
        b.worldX = b.x;
        b.worldY = b.y;
        return;
    }
    const Bone& p = bones[size_t(d.parent)];
    // The position goes through the parent's whole transform in all inherit modes; these differ
    // only in the axes.
    b.worldX = p.a * b.x + p.b * b.y + p.worldX;
    b.worldY = p.c * b.x + p.d * b.y + p.worldY;
    if (d.inherit != Inherit::Normal) {
        inheritPartly(b, d.inherit, p);
        return;
    }
    float la, lb, lc, ld;
    localMatrix(b, la, lb, lc, ld);
    // Parent matrix times local matrix. The locals are built in separate variables first, since
    // each world value mixes two of them.
    b.a = p.a * la + p.b * lc;
    b.b = p.a * lb + p.b * ld;
    b.c = p.c * la + p.d * lc;
    b.d = p.c * lb + p.d * ld;
}

// Sets the axes only, for bones that take part of the parent's transform; updateBone has already
// placed the origin.
void Pose::inheritPartly(Bone& b, Inherit inherit, const Bone& p) {
    float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
    switch (inherit) {
        case Inherit::Normal:
        // The parent is left out altogether: the axes are the bone's own local ones.
        case Inherit::OnlyTranslation: localMatrix(b, b.a, b.b, b.c, b.d); break;
        case Inherit::NoRotationOrReflection: {
            // Keep the parent's scale and shear, drop its rotation.
            float s = pa * pa + pc * pc, prx;
            if (s > 0.0001f) {
                // Rebuilds the parent's y axis at right angles to its x axis, with a length that
                // keeps the parent's area. Taking the absolute value is what drops a reflection.
                s = std::fabs(pa * pd - pb * pc) / s;
                pb = pc * s;
                pd = pa * s;
                prx = std::atan2(pc, pa) * kRadDeg;
            } else {
                pa = 0;
                pc = 0;
                prx = 90 - std::atan2(pd, pb) * kRadDeg;
            }
            float rx = b.rotation + b.shearX - prx, ry = b.rotation + b.shearY - prx + 90;
            float la = cosDeg(rx) * b.scaleX, lb = cosDeg(ry) * b.scaleY;
            float lc = sinDeg(rx) * b.scaleX, ld = sinDeg(ry) * b.scaleY;
            // The parent's angle was taken off the bone's, and its axes put it back, which leaves
            // only scale. Under a parent turned 90 degrees and scaled 2 by 3, an unturned bone
            // stays unturned, 3 wide along world x and 2 along y.
            b.a = pa * la - pb * lc;
            b.b = pa * lb - pb * ld;
            b.c = pc * la + pd * lc;
            b.d = pc * lb + pd * ld;
            break;
        }
        case Inherit::NoScale:
        case Inherit::NoScaleOrReflection: {
            // The parent's rotation (and shear) with unit scale.
            float cs = cosDeg(b.rotation), sn = sinDeg(b.rotation);
            // The bone's rotated x direction as the parent carries it. Brought to length 1 below,
            // it keeps the direction and loses the scale.
            float za = pa * cs + pb * sn, zc = pc * cs + pd * sn;
            float len = std::sqrt(za * za + zc * zc);
            if (len > 0.00001f) {
                za /= len;
                zc /= len;
            }
            len = std::sqrt(za * za + zc * zc);
            // Makes the rebuilt y axis point the other way under a mirrored parent.
            // NoScaleOrReflection skips this and so stays unmirrored.
            if (inherit == Inherit::NoScale && (pa * pd - pb * pc < 0)) len = -len;
            float r = eng::kPi / 2 + std::atan2(zc, za);
            float zb = std::cos(r) * len, zd = std::sin(r) * len;
            float la = cosDeg(b.shearX) * b.scaleX, lb = cosDeg(90 + b.shearY) * b.scaleY;
            float lc = sinDeg(b.shearX) * b.scaleX, ld = sinDeg(90 + b.shearY) * b.scaleY;
            // The bone's own scale and shear are applied inside the cleaned frame, so they still
            // count in full.
            b.a = za * la + zb * lc;
            b.b = za * lb + zb * ld;
            b.c = zc * la + zd * lc;
            b.d = zc * lb + zd * ld;
            break;
        }
    }
}

// Fills `out` with x,y pairs in world space and returns the number of vertices. An empty slot
// returns 0 and leaves `out` as it was, so callers must go by the count.
int Pose::worldVertices(int slotIndex, std::vector<float>& out) const {
    const Slot& s = slots[size_t(slotIndex)];
    const Attachment* a = s.attachment;
    if (!a) return 0;
    const Bone& bone = bones[size_t(data_->slots[size_t(slotIndex)].bone)];
    if (a->type == Attachment::Type::Region) {
        out.resize(8);
        for (int i = 0; i < 8; i += 2) {
            float x = a->corners[i], y = a->corners[i + 1];
            out[size_t(i)] = bone.a * x + bone.b * y + bone.worldX;
            out[size_t(i + 1)] = bone.c * x + bone.d * y + bone.worldY;
        }
        return 4;
    }
    // A deform left over from another attachment is ignored, as its floats would not match these
    // vertices.
    const bool deformed = s.deformOf == a && !s.deform.empty();
    out.resize(size_t(a->vertexCount) * 2);
    if (!a->weighted) {
        // An unweighted deform holds whole positions and takes the place of the mesh's own
        // vertices.
        const std::vector<float>& v = deformed ? s.deform : a->vertices;
        for (int i = 0; i < a->vertexCount; ++i) {
            float x = v[size_t(2 * i)], y = v[size_t(2 * i + 1)];
            out[size_t(2 * i)] = bone.a * x + bone.b * y + bone.worldX;
            out[size_t(2 * i + 1)] = bone.c * x + bone.d * y + bone.worldY;
        }
        return a->vertexCount;
    }
    // Three cursors run through the lists together: a vertex with two influences uses 3 entries of
    // `bones`, 6 of `vertices` and 4 of the deform. They advance whether or not a deform is used,
    // so the lists stay in step.
    size_t bi = 0, vi = 0, di = 0;
    for (int i = 0; i < a->vertexCount; ++i) {
        int count = a->bones[bi++];
        float wx = 0, wy = 0;
        for (int k = 0; k < count; ++k, vi += 3, di += 2) {
            const Bone& b = bones[size_t(a->bones[bi++])];
            float x = a->vertices[vi], y = a->vertices[vi + 1], w = a->vertices[vi + 2];
            if (deformed) {
                x += s.deform[di];
                y += s.deform[di + 1];
            }
            // Each influence holds the vertex in its own bone's space; the weighted sum of the
            // world positions is the result. The weights are used as stored, so they should add up
            // to 1.
            wx += (b.a * x + b.b * y + b.worldX) * w;
            wy += (b.c * x + b.d * y + b.worldY) * w;
        }
        out[size_t(2 * i)] = wx;
        out[size_t(2 * i + 1)] = wy;
    }
    return a->vertexCount;
}

}  // namespace skel
