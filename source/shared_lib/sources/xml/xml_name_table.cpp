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
    for (XmlName *name : slots) {
        if (name != nullptr) {
            name->~XmlName();
        }
    }
}

std::size_t XmlNameTable::hashOf(std::string_view text) {
    // The names of one document are few and differ early, late or in length:
    // those bytes are hashed, which costs far less per name than hashing all
    // of it (the table compares the whole name anyway).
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

XmlName &XmlNameTable::intern(std::string_view text) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t slot = hashOf(text) & mask;; slot = (slot + 1) & mask) {
        XmlName *name = slots[slot];
        if (name == nullptr) {
            name = arena.make<XmlName>(XmlName{std::string(text), tagMap});
            name->treeChanged = treeChanged;
            name->tagsNeedPlaceholderByte = tagsNeedPlaceholderByte;
            name->table = this;
            slots[slot] = name;
            if (++used * 2 > slots.size()) {
                grow();
            }
            return *name;
        }
        if (sameText(name->text, text)) {
            return *name;
        }
    }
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
