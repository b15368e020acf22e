// The host's saved game as a joining player reads it.

#include "game/join_saved_game.h"

#include <string>

#include "global/control_type.h"
#include "global/game_settings.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

XmlNode *writableChild(const XmlNode *node, const char *name, unsigned int index = 0) {
    return node->getChild(name, index);
}

std::string intText(int64_t value) { return Shared::Util::formatInt64(value); }

// The host's own player plays over the network here, on the end screen
// too: the statistics' human entries become network ones.
void humansToNetworkInStats(XmlNode *statsNode) {
    for (XmlNode *player : statsNode->getChildList("Player")) {
        Shared::Xml::XmlAttribute *control = player->getAttribute("control");
        if (control->getIntValue() == ctHuman) {
            control->setValue(intText(ctNetwork));
        }
    }
}

}  // namespace

void JoinSavedGame::check(const XmlNode *gameNode, const GameSettings &settings) {
    const int factionCount = settings.getFactionCount();
    if (factionCount < 0 || factionCount > GameSettings::slotCount) {
        throw talvor_runtime_error("The host's settings hold factionCount = " + std::to_string(factionCount) +
                                       ", outside 0.." + std::to_string(GameSettings::slotCount),
                                   true);
    }
    // The file's own settings are not played, but numbers out of range in
    // them tell a damaged or hostile file: it is refused as a whole.
    GameSettings savedSettings;
    savedSettings.loadGame(gameNode);
    const std::size_t savedFactions = gameNode->getChild("World")->getChildList("Faction").size();
    if (savedFactions < static_cast<std::size_t>(factionCount)) {
        throw talvor_runtime_error("The host's saved game holds " + std::to_string(savedFactions) +
                                       " \"Faction\" nodes for a match of " + std::to_string(factionCount) +
                                       " factions",
                                   true);
    }
}

void JoinSavedGame::adjust(XmlNode *gameNode, GameSettings &settings, int playerIndex) {
    check(gameNode, settings);
    XmlNode *worldNode = writableChild(gameNode, "World");
    XmlNode *statsNode = writableChild(worldNode, "Stats");
    XmlNode *minimapNode = writableChild(worldNode, "Minimap");
    const int factionCount = settings.getFactionCount();
    bool hasOwnFaction = false;
    for (int i = 0; i < factionCount; ++i) {
        hasOwnFaction = hasOwnFaction || settings.getStartLocationIndex(i) == playerIndex;
    }
    if (!hasOwnFaction) {
        // Else the player would take over the host's own seat.
        throw talvor_runtime_error("The host's settings give no faction to this player's start location " +
                                       std::to_string(playerIndex),
                                   true);
    }
    minimapNode->removeChildren("fowPixmap1");
    // The interface is the host's own: its selection and groups of its units,
    // a building it was placing, an order it was aiming. The joining player
    // starts with the interface of a new match, on its own faction and team.
    gameNode->removeChildren("Gui");
    humansToNetworkInStats(statsNode);
    for (int i = 0; i < factionCount; ++i) {
        XmlNode *factionNode = writableChild(worldNode, "Faction", static_cast<unsigned int>(i));
        if (settings.getFactionControl(i) == ctHuman) {
            settings.setFactionControl(i, ctNetwork);
        }
        if (settings.getStartLocationIndex(i) != playerIndex) {
            factionNode->getAttribute("thisFaction")->setValue("0");
            continue;
        }
        settings.setThisFactionIndex(i);
        settings.setFactionControl(i, ctNetwork);
        const std::string index = intText(i);
        worldNode->getAttribute("thisFactionIndex")->setValue(index);
        factionNode->getAttribute("thisFaction")->setValue("1");
        factionNode->getAttribute("control")->setValue(intText(ctNetwork));
        statsNode->getAttribute("thisFactionIndex")->setValue(index);
    }
}

}}  // namespace Zorvan::Game
