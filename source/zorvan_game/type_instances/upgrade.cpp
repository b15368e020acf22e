/*
 * Writes an upgrade as text or as a saved-game node and rebuilds it from such a node. The node
 * holds the type's name instead of the pointer, which would mean nothing in a later run, so
 * loading needs the faction whose type can turn that name back into an UpgradeType.
 */
#include "type_instances/upgrade.h"

#include <memory>

#include "type_instances/faction.h"
#include "types/faction_type.h"
#include "types/upgrade_type.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

std::string Upgrade::toString() const {
    std::string text = " state = " + std::to_string(state) + " factionIndex = " + std::to_string(factionIndex);
    if (type != nullptr) {
        text += " type = " + type->getReqDesc(false);
    }
    return text;
}

void Upgrade::saveGame(Shared::Xml::XmlNode *parentNode) const {
    Shared::Xml::XmlNode *node = parentNode->addChild("Upgrade");
    node->addAttribute("state", std::to_string(state));
    node->addAttribute("factionIndex", std::to_string(factionIndex));
    node->addAttribute("type", type->getName(false));
}

Upgrade *Upgrade::loadGame(const Shared::Xml::XmlNode *node, const Faction *faction) {
    const int state = node->getAttribute("state")->getIntValueInRange(usUpgrading, usUpgraded);
    const int factionIndex = node->getAttribute("factionIndex")->getIntValue();
    const std::string typeName = node->getAttribute("type")->getValue();
    if (faction == nullptr || faction->getType() == nullptr) {
        throw Shared::Platform::talvor_runtime_error("Upgrade loaded without a faction type");
    }
    // The constructor leaves the state at usUpgrading, so the saved state is put in afterwards.
    // The caller owns the object that release hands out.
    std::unique_ptr<Upgrade> upgrade(new Upgrade(faction->getType()->getUpgradeType(typeName), factionIndex));
    upgrade->state = static_cast<UpgradeState>(state);
    return upgrade.release();
}

}}  // namespace Zorvan::Game
