// A settings store for tests that counts the flushes reaching it: it keeps
// the values in a memory store and, at each flush, calls `onFlush` with that
// store, so a test can see what each write to disk would have held.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/settings.h"

namespace testsupport {

class CountingSettings : public eng::SettingsStore {
public:
    bool getBool(const std::string& k, bool d) const override { return inner->getBool(k, d); }
    int getInt(const std::string& k, int d) const override { return inner->getInt(k, d); }
    float getFloat(const std::string& k, float d) const override { return inner->getFloat(k, d); }
    std::string getString(const std::string& k, const std::string& d) const override {
        return inner->getString(k, d);
    }
    void setBool(const std::string& k, bool v) override { inner->setBool(k, v); }
    void setInt(const std::string& k, int v) override { inner->setInt(k, v); }
    void setFloat(const std::string& k, float v) override { inner->setFloat(k, v); }
    void setString(const std::string& k, const std::string& v) override { inner->setString(k, v); }
    void flush() override {
        ++flushes;
        if (onFlush) onFlush(*inner);
    }

    std::unique_ptr<eng::SettingsStore> inner = eng::makeMemorySettings();
    int flushes = 0;
    std::function<void(const eng::SettingsStore&)> onFlush;
};

}  // namespace testsupport
