// The saved game as the player who loads it alone reads it.

#include "game/resumed_saved_game.h"

#include <algorithm>
#include <string>
#include <vector>

#include "global/control_type.h"
#include "global/game_settings.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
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

bool heldByAPlayer(const GameSettings &settings, int index) {
    const int control = settings.getFactionControl(index);
    return control == ctNetwork || control == ctHuman;
}

// The faction a file without a player of its own is loaded on: the
// settings' own when a player held it, else the first a player held; -1
// when no player's faction is left.
int seatOfHostlessSave(const GameSettings &settings) {
    const int factionCount = std::min(settings.getFactionCount(), int{GameSettings::slotCount});
    const int named = settings.getThisFactionIndex();
    if (named >= 0 && named < factionCount && heldByAPlayer(settings, named)) {
        return named;
    }
    for (int i = 0; i < factionCount; ++i) {
        if (heldByAPlayer(settings, i)) {
            return i;
        }
    }
    return -1;
}

void setIfPresent(XmlNode *node, const char *name, int value) {
    if (node != nullptr && node->hasAttribute(name)) {
        node->getAttribute(name)->setValue(std::to_string(value));
    }
}

// The file names no faction as its own (a headless server saved it): every
// node that tells the local player's faction and team is given the seat.
void seatOnAHostlessSave(XmlNode *gameNode, XmlNode *worldNode, GameSettings &settings) {
    const int own = seatOfHostlessSave(settings);
    if (own < 0) {
        throw talvor_runtime_error(
            "it was saved by a server that played no faction, and it holds no player's faction to play", true);
    }
    const int team = settings.getTeam(own);
    settings.setThisFactionIndex(own);
    setIfPresent(worldNode, "thisFactionIndex", own);
    setIfPresent(worldNode, "thisTeamIndex", team);
    setIfPresent(childAt(worldNode, "Faction", own), "thisFaction", 1);
    setIfPresent(childAt(worldNode, "Stats", 0), "thisFactionIndex", own);
    XmlNode *selection = childAt(childAt(gameNode, "Gui", 0), "Selection", 0);
    setIfPresent(selection, "factionIndex", own);
    setIfPresent(selection, "teamIndex", team);
    // The server's camera looked at nothing of the player's: without it,
    // the match opens over the player's base.
    gameNode->removeChildren("GameCamera");
}

}  // namespace

void ResumedSavedGame::seatLoadingPlayer(XmlNode *gameNode, GameSettings &settings) {
    XmlNode *savedWorld = childAt(gameNode, "World", 0);
    const int savedOwn = savedWorld != nullptr && savedWorld->hasAttribute("thisFactionIndex")
                             ? savedWorld->getAttribute("thisFactionIndex")->getIntValue()
                             : settings.getThisFactionIndex();
    // A headless process plays no faction of what it loads either.
    if (savedOwn < 0 && !Shared::Util::headlessMode) {
        seatOnAHostlessSave(gameNode, savedWorld, settings);
    }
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
