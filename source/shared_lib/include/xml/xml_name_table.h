#pragma once

#include <cstddef>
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

    // Whether the name is that text; quicker than memcmp on short names.
    // Inline: the loaders ask it of every child they pass looking for one.
    static bool sameText(const std::string &name, std::string_view text) {
        if (name.size() != text.size()) {
            return false;
        }
        // Names are short: a plain loop beats a call to memcmp.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (name[i] != text[i]) {
                return false;
            }
        }
        return true;
    }

    XmlArena &getArena() const { return arena; }
    // Null when the tree's map is empty.
    const PathTagMap *getTagMap() const { return tagMap.get(); }

private:
    static std::size_t hashOf(std::string_view text);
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
