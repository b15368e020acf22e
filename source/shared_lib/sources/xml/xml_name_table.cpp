#include "xml/xml_name_table.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace Shared { namespace Xml {

namespace {

// Room for 128 names before the table grows: a unit type's file holds some
// 70 distinct names, and a table begun smaller was rehashed twice per file.
const std::size_t initialSlots = 256;

bool everyKeyNeedsPlaceholderByte(const PathTagMap *tagMap) {
    if (tagMap == nullptr) {
        return false;
    }
    for (const auto &tag : *tagMap) {
        if (!tag.first.empty() && std::strchr("~$%{", tag.first[0]) == nullptr) {
            return false;
        }
    }
    return true;
}

}  // namespace

XmlNameTable::XmlNameTable(XmlArena &arena, std::shared_ptr<const PathTagMap> tagMap, bool *treeChanged)
    : arena(arena),
      tagMap(std::move(tagMap)),
      treeChanged(treeChanged),
      tagsNeedPlaceholderByte(everyKeyNeedsPlaceholderByte(this->tagMap.get())),
      slots(initialSlots, nullptr) {}

XmlNameTable::~XmlNameTable() {
    // The table is kept roomy: the walk ends with its last name.
    for (std::size_t slot = 0, left = used; left > 0; ++slot) {
        if (XmlName *name = slots[slot]) {
            name->~XmlName();
            --left;
        }
    }
}

XmlName &XmlNameTable::intern(std::string_view text) {
    const std::size_t slot = slotOf(text);
    if (XmlName *known = slots[slot]) {
        return *known;
    }
    XmlName *name = arena.make<XmlName>(XmlName{std::string(text), tagMap});
    name->treeChanged = treeChanged;
    name->tagsNeedPlaceholderByte = tagsNeedPlaceholderByte;
    name->table = this;
    slots[slot] = name;
    if (++used * 2 > slots.size()) {
        grow();
    }
    return *name;
}

void XmlNameTable::grow() {
    std::vector<XmlName *> old(slots.size() * 2, nullptr);
    old.swap(slots);
    const std::size_t mask = slots.size() - 1;
    for (XmlName *name : old) {
        if (name == nullptr) {
            continue;
        }
        std::size_t slot = hashOf(name->text) & mask;
        while (slots[slot] != nullptr) {
            slot = (slot + 1) & mask;
        }
        slots[slot] = name;
    }
}

}}  // namespace Shared::Xml
