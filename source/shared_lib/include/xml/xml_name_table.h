#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/xml_arena.h"
#include "xml/xml_name.h"

namespace Shared { namespace Xml {

// The distinct names of one loaded tree, each made once in the arena and
// shared by every node and attribute that bears it: a large file repeats a
// few names many thousand times.
class XmlNameTable {
public:
    // Every name gets treeChanged, the tree's mark.
    XmlNameTable(XmlArena &arena, std::shared_ptr<const PathTagMap> tagMap, bool *treeChanged);
    ~XmlNameTable();
    XmlNameTable(const XmlNameTable &) = delete;
    XmlNameTable &operator=(const XmlNameTable &) = delete;

    // The one name of that text; made on first use.
    XmlName &intern(std::string_view text);
    // The name of that text, null while no node or attribute of the tree bore
    // it. Inline with the probe it takes: the loaders ask it for every child
    // they look for.
    const XmlName *find(std::string_view text) const { return slots[slotOf(text)]; }

    // Whether the name is that text; quicker than memcmp on short names.
    // Inline: the loaders and the table ask it of every name they look for.
    static bool sameText(const std::string &name, std::string_view text) {
        const std::size_t size = text.size();
        if (name.size() != size) {
            return false;
        }
        const char *const left = name.data();
        const char *const right = text.data();
        // Names are short: a call to memcmp would cost more than comparing
        // them in place, eight bytes at a time; the last word may overlap
        // the one before it.
        if (size >= sizeof(uint64_t)) {
            for (std::size_t at = 0; at + sizeof(uint64_t) < size; at += sizeof(uint64_t)) {
                if (wordAt(left + at) != wordAt(right + at)) {
                    return false;
                }
            }
            return wordAt(left + size - sizeof(uint64_t)) == wordAt(right + size - sizeof(uint64_t));
        }
        for (std::size_t i = 0; i < size; ++i) {
            if (left[i] != right[i]) {
                return false;
            }
        }
        return true;
    }

    XmlArena &getArena() const { return arena; }
    // Null when the tree's map is empty.
    const PathTagMap *getTagMap() const { return tagMap.get(); }

private:
    static uint64_t wordAt(const char *bytes) {
        uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }
    static std::size_t hashOf(std::string_view text) {
        // The names of one document are few and differ early, late or in
        // length: those bytes are hashed, which costs far less per name than
        // hashing all of it (the table compares the whole name anyway).
        const std::size_t size = text.size();
        if (size == 0) {
            return 0;
        }
        const uint64_t mixed = size ^ (uint64_t(static_cast<unsigned char>(text[0])) << 8) ^
                               (uint64_t(static_cast<unsigned char>(text[size / 2])) << 16) ^
                               (uint64_t(static_cast<unsigned char>(text[size - 1])) << 24) ^
                               (uint64_t(static_cast<unsigned char>(text[size > 1 ? 1 : 0])) << 32);
        const uint64_t hash = mixed * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(hash >> 32);
    }
    // The slot that holds the name of that text, else the empty one where it
    // would go.
    std::size_t slotOf(std::string_view text) const {
        const std::size_t mask = slots.size() - 1;
        std::size_t slot = hashOf(text) & mask;
        while (slots[slot] != nullptr && !sameText(slots[slot]->text, text)) {
            slot = (slot + 1) & mask;
        }
        return slot;
    }
    void grow();

    XmlArena &arena;
    std::shared_ptr<const PathTagMap> tagMap;
    bool *treeChanged;
    bool tagsNeedPlaceholderByte;
    // Open addressing, a power of two long, never more than half full.
    std::vector<XmlName *> slots;
    std::size_t used = 0;
};

}}  // namespace Shared::Xml
