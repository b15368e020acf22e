#include "type_instances/unit_reference.h"

#include <string>

#include "type_instances/faction.h"
#include "type_instances/unit.h"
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
    node->addAttribute("unitId", std::to_string(id));
    node->addAttribute("factionIndex", std::to_string(faction != nullptr ? faction->getIndex() : -1));
}

void UnitReference::loadGame(const Shared::Xml::XmlNode *parentNode, const World *world) {
    const Shared::Xml::XmlNode *node = parentNode->getChild("UnitReference");
    const int unitId = node->getAttribute("unitId")->getIntValue();
    const int factionIndex = node->getAttribute("factionIndex")->getIntValue();
    Faction *referenced = nullptr;
    if (factionIndex != -1) {
        if (world == nullptr || factionIndex < 0 || factionIndex >= world->getFactionCount()) {
            throw Shared::Platform::talvor_runtime_error("Invalid faction index in unit reference: " +
                                                         std::to_string(factionIndex));
        }
        referenced = world->getFaction(factionIndex);
    }
    id = unitId;
    faction = referenced;
}

}}  // namespace Zorvan::Game
