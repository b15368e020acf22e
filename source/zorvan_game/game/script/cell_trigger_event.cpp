/*
 * Writes one cell trigger to a saved game as a node with attributes and reads it back. saveGame
 * and loadGame must agree on the node names, attribute names and text forms, or a trigger does not
 * come back as it was.
 */
#include "game/script/cell_trigger_event.h"

#include "util/conversion.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

using Shared::Util::formatInt64;
using Shared::Xml::XmlNode;

void CellTriggerEvent::saveGame(XmlNode *listNode) const {
    XmlNode *node = listNode->addChild("CellTriggerEvent");
    node->addAttribute("type", formatInt64(type));
    node->addAttribute("sourceId", formatInt64(sourceId));
    node->addAttribute("destId", formatInt64(destId));
    node->addAttribute("destPos", destPos.toText());
    node->addAttribute("triggerCount", formatInt64(triggerCount));
    node->addAttribute("destPosEnd", destPosEnd.toText());
    for (const auto &inside : unitsInsideArea) {
        XmlNode *insideNode = node->addChild("UnitInsideArea");
        insideNode->addAttribute("unitId", formatInt64(inside.first));
        insideNode->addAttribute("cell", inside.second);
    }
}

void CellTriggerEvent::loadGame(const XmlNode *listNode) {
    const XmlNode *node = listNode->getChild("CellTriggerEvent");
    type = node->getAttribute("type")->getIntValue();
    sourceId = node->getAttribute("sourceId")->getIntValue();
    destId = node->getAttribute("destId")->getIntValue();
    // A position of another shape reads as (0, 0), as the saved form allows.
    destPos = Vec2i::fromText(node->getAttribute("destPos")->getValue());
    triggerCount = node->getAttribute("triggerCount")->getIntValue();
    // A save without destPosEnd is accepted and gives (0, 0); the other attributes are required.
    destPosEnd = node->hasAttribute("destPosEnd") ? Vec2i::fromText(node->getAttribute("destPosEnd")->getValue())
                                                  : Vec2i(0, 0);
    // Clearing first keeps entries the map already held from mixing with the saved ones.
    unitsInsideArea.clear();
    for (const XmlNode *insideNode : node->getChildList("UnitInsideArea")) {
        // A unit id listed twice keeps the cell of its last entry.
        unitsInsideArea[insideNode->getAttribute("unitId")->getIntValue()] =
            insideNode->getAttribute("cell")->getValue();
    }
}

}}  // namespace Zorvan::Game
