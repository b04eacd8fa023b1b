// The settings facade: forwards to the installed store and reports writes.
#include "engine/settings.h"

#include <map>
#include <variant>

#include "engine/trace.h"

namespace eng {

namespace {

// Keeps values in memory only, so they last as long as the object. A set replaces both value and
// type, and a get under another type gives the default: after setInt(key, 1), getFloat(key, 0.5f)
// returns 0.5.
class MemorySettings : public SettingsStore {
public:
    bool getBool(const std::string& key, bool def) const override { return get<bool>(key, def); }
    int getInt(const std::string& key, int def) const override { return get<int>(key, def); }
    float getFloat(const std::string& key, float def) const override { return get<float>(key, def); }
    std::string getString(const std::string& key, const std::string& def) const override {
        return get<std::string>(key, def);
    }
    void setBool(const std::string& key, bool v) override { values_[key] = v; }
    void setInt(const std::string& key, int v) override { values_[key] = v; }
    void setFloat(const std::string& key, float v) override { values_[key] = v; }
    void setString(const std::string& key, const std::string& v) override { values_[key] = v; }
    void flush() override {}

private:
    using Value = std::variant<bool, int, float, std::string>;
    template <class T>
    T get(const std::string& key, const T& def) const {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        if (auto* v = std::get_if<T>(&it->second)) return *v;
        return def;  // stored under another type
    }
    std::map<std::string, Value> values_;
};

// What settings() hands out: the same store for the whole run, whatever is
// installed behind it, so callers may keep the reference.
class SettingsFacade : public SettingsStore {
public:
    bool getBool(const std::string& key, bool def) const override { return inner->getBool(key, def); }
    int getInt(const std::string& key, int def) const override { return inner->getInt(key, def); }
    float getFloat(const std::string& key, float def) const override { return inner->getFloat(key, def); }
    bool keepsChanges() const override { return inner->keepsChanges(); }
    std::string getString(const std::string& key, const std::string& def) const override {
        return inner->getString(key, def);
    }
    // The setters store first and report afterwards, and they report each write, even one that
    // leaves the value as it was.
    void setBool(const std::string& key, bool v) override {
        inner->setBool(key, v);
        traceEmit("setting", {{"key", key}, {"type", std::string("bool")}, {"value", v}});
    }
    void setInt(const std::string& key, int v) override {
        inner->setInt(key, v);
        traceEmit("setting", {{"key", key}, {"type", std::string("int")}, {"value", v}});
    }
    void setFloat(const std::string& key, float v) override {
        inner->setFloat(key, v);
        traceEmit("setting", {{"key", key}, {"type", std::string("float")}, {"value", double(v)}});
    }
    void setString(const std::string& key, const std::string& v) override {
        inner->setString(key, v);
        traceEmit("setting", {{"key", key}, {"type", std::string("string")}, {"value", v}});
    }
    void flush() override {
        // Inside a batch the request is only noted; the end of the outermost batch carries it out.
        if (batches > 0) flushAsked = true;
        else inner->flush();
    }

    // Never null: it starts as a memory store and installSettings() puts another in place of a
    // null one, so the calls above forward without a check.
    std::unique_ptr<SettingsStore> inner = std::make_unique<MemorySettings>();
    // Open batches, counted so that they may nest.
    int batches = 0;
    bool flushAsked = false;
};

SettingsFacade& facade() {
    // Allocated and never deleted, so settings stay usable while other static objects are
    // destroyed at exit. The store behind it is not destroyed then either, so its destructor
    // cannot be relied on for a last write.
    static SettingsFacade* f = new SettingsFacade();
    return *f;
}

}  // namespace

SettingsStore& settings() { return facade(); }

void installSettings(std::unique_ptr<SettingsStore> s) {
    // The store installed before is destroyed here; its values are not carried over and it is not
    // flushed first.
    facade().inner = s ? std::move(s) : std::make_unique<MemorySettings>();
}

SettingsFlushBatch::SettingsFlushBatch() { ++facade().batches; }

SettingsFlushBatch::~SettingsFlushBatch() {
    SettingsFacade& f = facade();
    // With two nested batches the inner one takes the count from 2 to 1 and returns; the outer one
    // reaches 0 and flushes once, however many flushes were asked for, or not at all if none was.
    if (--f.batches > 0 || !f.flushAsked) return;
    // Cleared so that the next batch does not flush for a request already met.
    f.flushAsked = false;
    f.inner->flush();
}

// A store apart from settings(): writes made to it directly are not traced.
std::unique_ptr<SettingsStore> makeMemorySettings() { return std::make_unique<MemorySettings>(); }

}  // namespace eng
