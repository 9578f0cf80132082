#pragma once
// The persisted integer settings as scripts use them: read with a default, write. The application
// installs the store on the device (a file in the data directory); without one, values live in memory.
#include <map>
#include <string>

#include "engine/base/system.hpp"

namespace eng {

class Prefs : public System {
public:
    virtual int getInt(const std::string& key, int defaultValue) = 0;
    virtual void setInt(const std::string& key, int value) = 0;
    virtual bool hasKey(const std::string& key) = 0;
};

// Values for the run only: tests, and runs without a data directory.
class MemoryPrefs : public Prefs {
public:
    int getInt(const std::string& key, int defaultValue) override {
        auto it = values_.find(key);
        return it == values_.end() ? defaultValue : it->second;
    }
    void setInt(const std::string& key, int value) override { values_[key] = value; }
    bool hasKey(const std::string& key) override { return values_.count(key) != 0; }

private:
    std::map<std::string, int> values_;
};

// The application's store; throws MissingService when the run installed none (tests install a MemoryPrefs).
Prefs& prefs();

}  // namespace eng

#include "engine/platform/settings.hpp"

namespace eng {

// The settings store on the device, as the scripts' Prefs.
class StorePrefs : public Prefs {
public:
    StorePrefs(std::filesystem::path dir, Log& log) : store_(std::move(dir), log) {}
    int getInt(const std::string& key, int defaultValue) override { return store_.getInt(key, defaultValue); }
    void setInt(const std::string& key, int value) override { store_.setInt(key, value); }
    bool hasKey(const std::string& key) override { return store_.hasKey(key); }
    SettingsStore& store() { return store_; }

private:
    SettingsStore store_;
};

}  // namespace eng
