#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zorvan { namespace Game {

// Texts of the current language that are drawn every frame. A lookup through
// Lang builds several strings; these are looked up once per key and again
// only after a language was loaded, so a frame that shows them allocates
// nothing.
class TranslatedTexts {
public:
    // The text of key in the current language, valid until the next call.
    // The key is kept by address: it must outlive the object (literals do).
    const std::string &get(const char *key);

private:
    struct Entry {
        const char *key;
        std::string text;
    };
    std::vector<Entry> entries;
    uint64_t readAtLanguageLoad = 0;
};

}}  // namespace Zorvan::Game
