#pragma once

#include <cstdint>
#include <type_traits>

#include "global/config.h"

namespace Zorvan { namespace Game {

// Tells code that keeps settings it read when to read them again: on the first
// ask, and after any setting changed or the files were read again. Looking a
// setting up by its text key searches the settings and builds strings, which a
// drawn frame must not do.
class ConfigChangeWatch {
public:
    // True on the first call and whenever the settings changed since the last
    // call that returned true; the caller then reads what it keeps.
    bool readDue() {
        const uint64_t changes = Config::getChangeCount();
        if (read && changes == readAtChange) return false;
        read = true;
        readAtChange = changes;
        return true;
    }

    // The next readDue() returns true whatever the settings did.
    void forget() { read = false; }

private:
    bool read = false;
    uint64_t readAtChange = 0;
};

// One setting of the game's settings (bool or int) as last read, read again
// after any change of the settings.
template <typename Value>
class WatchedSetting {
public:
    // Both texts must live as long as the object (literals do).
    WatchedSetting(const char *key, const char *defaultText) : key(key), defaultText(defaultText) {}

    Value get() {
        if (watch.readDue()) value = read();
        return value;
    }

private:
    Value read() const {
        static_assert(std::is_same<Value, bool>::value || std::is_same<Value, int>::value, "a bool or an int");
        if constexpr (std::is_same<Value, bool>::value) {
            return Config::getInstance().getBool(key, defaultText);
        } else {
            return Config::getInstance().getInt(key, defaultText);
        }
    }

    const char *key;
    const char *defaultText;
    ConfigChangeWatch watch;
    Value value{};
};

}}  // namespace Zorvan::Game
