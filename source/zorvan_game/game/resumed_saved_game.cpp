// The saved game as the player who loads it alone reads it.

#include "game/resumed_saved_game.h"

#include <string>
#include <vector>

#include "global/control_type.h"
#include "global/game_settings.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

// The node's "control" becomes the human's where it names a network player.
void networkToHuman(XmlNode *node) {
    if (node == nullptr || !node->hasAttribute("control")) {
        return;
    }
    Shared::Xml::XmlAttribute *control = node->getAttribute("control");
    if (control->getIntValue() == ctNetwork) {
        control->setValue(std::to_string(ctHuman));
    }
}

// The index-th child of that name, null when there are fewer.
XmlNode *childAt(const XmlNode *node, const char *name, int index) {
    if (node == nullptr || !node->hasChild(name)) {
        return nullptr;
    }
    const std::vector<XmlNode *> children = node->getChildList(name);
    return index < static_cast<int>(children.size()) ? children[static_cast<std::size_t>(index)] : nullptr;
}

}  // namespace

void ResumedSavedGame::seatLoadingPlayer(XmlNode *gameNode, GameSettings &settings) {
    const int own = settings.getThisFactionIndex();
    if (own < 0 || own >= settings.getFactionCount() || own >= GameSettings::slotCount ||
        settings.getFactionControl(own) != ctNetwork) {
        return;
    }
    settings.setFactionControl(own, ctHuman);
    const XmlNode *worldNode = gameNode->hasChild("World") ? gameNode->getChild("World") : nullptr;
    networkToHuman(childAt(worldNode, "Faction", own));
    const XmlNode *statsNode = worldNode != nullptr && worldNode->hasChild("Stats") ? worldNode->getChild("Stats")
                                                                                      : nullptr;
    networkToHuman(childAt(statsNode, "Player", own));
}

}}  // namespace Zorvan::Game
