// JsonDocument: the library's parser events into one value list.

#include "skeleton/json.h"

#include <nlohmann/json.hpp>

namespace skel {

Json::const_iterator Json::find(std::string_view key) const {
    for (const Member* m = members_; m != members_ + count_; ++m)
        if (m->key == key) return const_iterator(m);
    return end();
}

// Receives the parser's events: each value goes into the document's list,
// and the members of the containers still open wait on a stack until their
// container closes, then move into the document's member list together.
class JsonBuilder {
public:
    using Number = nlohmann::json::number_float_t;
    JsonBuilder(JsonDocument& doc, int maxDepth) : doc_(doc), maxDepth_(maxDepth) {}

    bool null() { return add(Json::Type::Null).is_null(); }
    bool boolean(bool b) {
        add(Json::Type::Boolean).boolean_ = b;
        return true;
    }
    bool number_integer(nlohmann::json::number_integer_t v) { return number(double(v)); }
    bool number_unsigned(nlohmann::json::number_unsigned_t v) { return number(double(v)); }
    bool number_float(Number v, const std::string&) { return number(v); }
    bool string(std::string& s) {
        std::string_view kept;
        if (!keep(s, kept)) return false;
        add(Json::Type::String).text_ = kept;
        return true;
    }
    bool binary(nlohmann::json::binary_t&) { return false; }
    bool key(std::string& k) { return keep(k, key_); }
    bool start_object(size_t) { return open(Json::Type::Object); }
    bool start_array(size_t) { return open(Json::Type::Array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(size_t, const std::string&, const nlohmann::json::exception& e) {
        error_ = e.what();
        return false;
    }
    const std::string& error() const { return error_; }

private:
    bool number(double v) {
        add(Json::Type::Number).number_ = v;
        return true;
    }
    // A string's copy in the document's buffer, which was sized for the
    // whole text (a string unescaped is never longer than written).
    bool keep(const std::string& s, std::string_view& out) {
        std::string& all = doc_.strings_;
        if (all.size() + s.size() > all.capacity()) {
            error_ = "a string is longer than its text";
            return false;
        }
        const size_t at = all.size();
        all += s;
        out = {all.data() + at, s.size()};
        return true;
    }
    Json& add(Json::Type type) {
        Json& v = doc_.nodes_.emplace_back();
        v.type_ = type;
        if (!open_.empty()) pending_.push_back({key_, &v});
        key_ = {};
        return v;
    }
    bool open(Json::Type type) {
        if (int(open_.size()) >= maxDepth_) {
            error_ = "the file nests lists and objects too deeply";
            return false;
        }
        Json& v = add(type);
        v.first_ = pending_.size();
        open_.push_back(&v);
        return true;
    }
    // The container's members leave the stack for the document's list.
    bool close() {
        Json& v = *open_.back();
        open_.pop_back();
        const size_t from = v.first_;
        v.first_ = doc_.members_.size();
        v.count_ = uint32_t(pending_.size() - from);
        doc_.members_.insert(doc_.members_.end(), pending_.begin() + long(from), pending_.end());
        pending_.resize(from);
        return true;
    }

    JsonDocument& doc_;
    const int maxDepth_;
    std::string_view key_;
    std::vector<Json*> open_;
    std::vector<Json::Member> pending_;
    std::string error_;
};

bool JsonDocument::parse(const std::string& text, int maxDepth, std::string& error) {
    strings_.clear();
    strings_.reserve(text.size() + 1);
    nodes_.clear();
    members_.clear();
    JsonBuilder builder(*this, maxDepth);
    if (!nlohmann::json::sax_parse(text, &builder) || nodes_.empty()) {
        error = builder.error().empty() ? "not a JSON document" : builder.error();
        nodes_.clear();
        return false;
    }
    for (Json& v : nodes_)
        if (v.type_ == Json::Type::Array || v.type_ == Json::Type::Object)
            v.members_ = members_.data() + v.first_;
    return true;
}

}  // namespace skel
