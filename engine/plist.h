// XML property lists (dictionaries, arrays, strings, numbers, booleans).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace eng {

struct PlistValue;
using PlistDict = std::map<std::string, PlistValue>;
using PlistArray = std::vector<PlistValue>;

struct PlistValue {
    std::variant<std::monostate, bool, long long, double, std::string, PlistArray, PlistDict> v;

    bool isDict() const { return std::holds_alternative<PlistDict>(v); }
    bool isArray() const { return std::holds_alternative<PlistArray>(v); }
    bool isString() const { return std::holds_alternative<std::string>(v); }
    bool isNumber() const {
        return std::holds_alternative<long long>(v) || std::holds_alternative<double>(v);
    }
    const PlistDict* dict() const { return std::get_if<PlistDict>(&v); }
    const PlistArray* array() const { return std::get_if<PlistArray>(&v); }
    const std::string* string() const { return std::get_if<std::string>(&v); }
    // Numbers, numeric strings and booleans convert; anything else gives def.
    double number(double def = 0) const;
};

// Parses a plist document. Null on malformed XML, a root that is not a
// value or values nested more than 100 deep; the caller logs with the file
// name.
std::unique_ptr<PlistValue> parsePlist(const std::string& xml);
// Reads a content file by name (Files lookup). Null when missing or malformed,
// with one log line naming the file.
std::unique_ptr<PlistValue> loadPlist(const std::string& name);

}  // namespace eng
