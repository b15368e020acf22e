/*
 * Keeps a unit id and its faction together: set and clear change both at once, and getUnit asks
 * the faction for that id on each call. saveGame stores the faction as an index, which loadGame
 * turns back into a pointer through the world. The world must therefore hold its factions before a
 * reference is loaded.
 */
#include "type_instances/unit_reference.h"

#include <cstdio>
#include <string>

#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "world/world.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

void UnitReference::set(const Unit *unit) {
    if (unit == nullptr) {
        clear();
        return;
    }
    id = unit->getId();
    faction = unit->getFaction();
}

void UnitReference::clear() {
    id = -1;
    faction = nullptr;
}

Unit *UnitReference::getUnit() const { return faction != nullptr ? faction->findUnit(id) : nullptr; }

void UnitReference::saveGame(Shared::Xml::XmlNode *parentNode) const {
    Shared::Xml::XmlNode *node = parentNode->addChild("UnitReference");
    node->addAttribute("id", Shared::Util::formatInt64(id));
    if (faction != nullptr) {
        node->addAttribute("factionIndex", Shared::Util::formatInt64(faction->getIndex()));
    }
}

void UnitReference::loadGame(const Shared::Xml::XmlNode *parentNode, const World *world) {
    const Shared::Xml::XmlNode *node = parentNode->getChild("UnitReference");
    const int unitId = node->getAttribute("id")->getIntValue();
    if (node->hasAttribute("factionIndex")) {
        const int factionIndex = node->getAttribute("factionIndex")->getIntValue();
        const int factionCount = world != nullptr ? world->getFactionCount() : 0;
        // A null world counts as zero factions, so any index is refused before world is
        // dereferenced. With 4 factions, 0 to 3 pass and 4 throws.
        if (factionIndex < 0 || factionIndex >= factionCount) {
            char text[8096];
            std::snprintf(text, sizeof(text), "factionIndex >= world->getFactionCount() [%d] : [%d]", factionIndex,
                          factionCount);
            throw Shared::Platform::talvor_runtime_error(text);
        }
        faction = world->getFaction(factionIndex);
    }
    // Stored last, so a refused index leaves the old id and faction untouched.
    id = unitId;
}

}}  // namespace Zorvan::Game
