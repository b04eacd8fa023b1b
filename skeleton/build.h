// What the JSON and the binary reader share: building the skeleton data from
// the values a file gives, with the checks that keep the runtime inside its
// own arrays later. Each step throws ReadError on what it refuses. Private to
// the skeleton runtime.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "skeleton/model.h"

namespace skel {

// What a reader throws on input it refuses; caught at the reader's entry.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& why);

// The latest time a key may have, in seconds. A longer animation is a
// damaged file, and would hold whatever waits for its end for ever.
constexpr double kMaxKeyTime = 3600;

// Refuses a format version other than 3.x, naming it.
void checkVersion(const std::string& version);
// "3.7.94" as 307; `def` when the text does not start with major.minor.
int versionNumber(const std::string& version, int def);

// A bone, checked against those before it (parent -1: the root, first).
void addBone(SkeletonData::Impl& d, BoneData b);
// A slot on an earlier bone, its name new.
void addSlot(SkeletonData::Impl& d, SlotData s);
// Checks an ik constraint's bones (one, or a bone and its child) and adds it.
void addIk(SkeletonData::Impl& d, IkData ik);

// The index of a skin read under `name`: "default" is the default skin
// (0), any other a new skin (its name not yet taken).
int skinNamed(SkeletonData::Impl& d, const std::string& name);

// A key's time, checked to be in order after `last` and within the hour;
// the animation's duration grows to it.
float keyTime(float t, float& last, float& duration, const std::string& what);

// The attachment's region by name, and its page's texture.
void findRegion(const SkeletonData::Impl& d, const std::string& path, Attachment& a);
// A region attachment's corners and texture coordinates: its box of w x h
// (the region's original size when negative) at x, y turned by `rotation`
// degrees and scaled, the packed area inside it.
struct RegionBox {
    float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, width = -1, height = -1;
};
void placeRegion(const RegionBox& box, float scale, Attachment& a);
// Vertices of a mesh, path or clipping polygon: x,y per vertex, or per
// vertex an influence count then (bone, x, y, weight) per influence.
void setVertices(const std::vector<float>& v, float scale, Attachment& a, int boneCount);
// A mesh from its region's uvs (0..1, x,y per vertex), triangles and vertices.
void setMesh(const std::vector<float>& uvs, const std::vector<int>& triangles,
             const std::vector<float>& vertices, float scale, Attachment& a, int boneCount);
// A clipping polygon (ending after slot `endSlot`, -1: the last) or a path
// (lengths per curve, or per anchor as exporters write them), once its
// vertices are set.
void finishClipping(Attachment& a, int endSlot);
void finishPath(Attachment& a, std::vector<float> lengths, float scale);

// A linked mesh waits for its parent, which may come in a later skin.
struct LinkedMesh {
    int skin, slot;
    std::string name, parent, parentSkin;
    bool deform;  // plays the parent's deform keys
};
void linkMeshes(SkeletonData::Impl& d, const std::vector<LinkedMesh>& linked);

// A deform key's vertices for attachment `a` from `delta` placed at
// `offset` (absolute positions for an unweighted mesh).
std::vector<float> deformKey(const Attachment& a, const std::vector<float>& delta, float offset, float scale);
// A draw order key from (slot, offset) moves in slot order; empty: none.
std::vector<int> drawOrderFrom(const std::vector<std::pair<int, float>>& moves, int slots);

// After everything is read: the order constraints are solved in, the setup
// attachments and the attachments animations show.
void finishData(SkeletonData::Impl& d);

}  // namespace skel
