// A skeleton file as a JSON document: what the JSON reader reads, and what
// the binary reader builds from a .skel file, so both give the same data.
// Private to the skeleton runtime.
#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "skeleton/model.h"

namespace skel {

// ordered_json keeps the file's order of animations.
using Json = nlohmann::ordered_json;

// What a reader throws on input it refuses; caught at the reader's entry.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a skeleton document (the 3.x JSON layout) into `out`. Throws
// ReadError (or the library's exceptions) on anything malformed.
void readSkeletonDocument(const Json& root, float scale, SkeletonData::Impl& out);

// Refuses a format version other than 3.x, naming it.
void checkVersion(const std::string& version);

}  // namespace skel
