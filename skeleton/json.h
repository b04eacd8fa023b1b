// A read-only JSON document for the skeleton reader: the library's parser
// fills it through its event interface, every string in one buffer and every
// value in one list, so a file costs a few allocations rather than one or two
// per value. Objects keep the file's order. Private to the skeleton runtime.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace skel {

class Json {
public:
    enum class Type : uint8_t { Null, Boolean, Number, String, Array, Object };
    struct Member {
        std::string_view key;  // empty in arrays
        const Json* value;
    };
    // Over an array's values or an object's members (key() and value()).
    class const_iterator {
    public:
        explicit const_iterator(const Member* m) : m_(m) {}
        const Json& operator*() const { return *m_->value; }
        const Json* operator->() const { return m_->value; }
        std::string key() const { return std::string(m_->key); }
        const Json& value() const { return *m_->value; }
        const_iterator& operator++() {
            ++m_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_ == o.m_; }
        bool operator!=(const const_iterator& o) const { return m_ != o.m_; }

    private:
        const Member* m_;
    };

    bool is_null() const { return type_ == Type::Null; }
    bool is_boolean() const { return type_ == Type::Boolean; }
    bool is_number() const { return type_ == Type::Number; }
    bool is_string() const { return type_ == Type::String; }
    bool is_array() const { return type_ == Type::Array; }
    bool is_object() const { return type_ == Type::Object; }
    // double, bool or std::string, of a value of that type.
    template <class T>
    T get() const {
        if constexpr (std::is_same_v<T, double>) return number_;
        else if constexpr (std::is_same_v<T, bool>) return boolean_;
        else return T(text_);
    }
    size_t size() const { return count_; }
    const_iterator begin() const { return const_iterator(members_); }
    const_iterator end() const { return const_iterator(members_ + count_); }
    // An object's member of that name (the first), or end().
    const_iterator find(std::string_view key) const;

private:
    friend class JsonDocument;
    friend class JsonBuilder;
    Type type_ = Type::Null;
    bool boolean_ = false;
    uint32_t count_ = 0;
    double number_ = 0;
    std::string_view text_;
    const Member* members_ = nullptr;
    size_t first_ = 0;  // while parsing: where its members start
};

// A parsed text. Not copied or moved: its values point into it.
class JsonDocument {
public:
    // Parses `text`; false with the library's reason, or ours for a file
    // nested deeper than `maxDepth`.
    bool parse(const std::string& text, int maxDepth, std::string& error);
    const Json& root() const { return nodes_.empty() ? empty_ : nodes_.front(); }

    JsonDocument() = default;
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

private:
    friend class JsonBuilder;
    std::string strings_;     // every string, end to end (never grows past what was reserved)
    std::deque<Json> nodes_;  // the root first; addresses stay put as it grows
    std::vector<Json::Member> members_;
    Json empty_;
};

}  // namespace skel
