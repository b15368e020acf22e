// A faction's "Faction" node of saved games: its writer and the reader that
// restores the faction while the match is set up again.
//
// The reader refuses what the live calls could never make (an ally that is
// no faction of the match, a control, team or generator state out of range,
// a resource record of another type, a cached position off the map), so a
// damaged or hostile file fails with a clear error instead of leaving a
// faction that later indexes past its tables.

#include <algorithm>
#include <string>
#include <vector>

#include "facilities/game_constants.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/faction_personality_type.h"
#include "types/faction_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/world.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::boolToText;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

const char *const factionNodeName = "Faction";

void addInt(XmlNode *node, const char *name, int value) { node->addAttribute(name, std::to_string(value)); }

void addEntry(XmlNode *parent, const char *childName, const std::string &key, int value) {
    XmlNode *entry = parent->addChild(childName);
    entry->addAttribute("key", key);
    addInt(entry, "value", value);
}

int readInt(const XmlNode *node, const char *name) { return node->getAttribute(name)->getIntValue(); }

// The place of the node's "Resource" child of that type, -1 for none.
int savedResourceIndex(const XmlNode *node, const ResourceType *type) {
    const std::vector<XmlNode *> saved = node->getChildList("Resource");
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i]->hasAttribute("type") && saved[i]->getAttribute("type")->getValue() == type->getName(false)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int readIntInRange(const XmlNode *node, const char *name, int min, int max) {
    const int value = readInt(node, name);
    if (value < min || value > max) {
        throw talvor_runtime_error(std::string("Saved faction ") + name + " out of range: " + std::to_string(value) +
                                   " (" + std::to_string(min) + " to " + std::to_string(max) + ")");
    }
    return value;
}

Vec2i readMapPos(const XmlNode *entry, const Map *map) {
    const Vec2i pos = cellPosFromText(entry->getAttribute("key")->getValue());
    if (!map->isInside(pos)) {
        throw talvor_runtime_error("Saved faction cache position is off the map: " + cellPosText(pos));
    }
    return pos;
}

const XmlNode *findFactionNode(const XmlNode *worldNode, int factionIndex) {
    for (const XmlNode *node : worldNode->getChildList(factionNodeName)) {
        if (readInt(node, "index") == factionIndex) {
            return node;
        }
    }
    return nullptr;
}

std::vector<Faction *> readAllies(const XmlNode *factionNode, const World *world) {
    std::vector<Faction *> read;
    for (const XmlNode *allyNode : factionNode->getChildList("Ally")) {
        const int allyIndex = readInt(allyNode, "allyFactionIndex");
        Faction *ally = world->getFaction(allyIndex);
        if (ally == nullptr) {
            throw talvor_runtime_error("Saved faction ally is no faction of the match: allyFactionIndex = " +
                                       std::to_string(allyIndex) + ", factions = " +
                                       std::to_string(world->getFactionCount()));
        }
        read.push_back(ally);
    }
    return read;
}

}  // namespace

void Faction::saveGame(XmlNode *worldNode) const {
    XmlNode *node = worldNode->addChild(factionNodeName);
    upgradeManager.saveGame(node);
    for (const Resource &resource : resources) {
        resource.saveGame(node);
    }
    XmlNode *storeNode = node->addChild("Store");
    for (const Resource &resource : store) {
        resource.saveGame(storeNode);
    }
    for (const Faction *ally : allies) {
        addInt(node->addChild("Ally"), "allyFactionIndex", ally->getIndex());
    }
    for (const Unit *unit : units) {
        unit->saveGame(node);
    }
    addInt(node, "control", control);
    addInt(node, "overridePersonalityType", overridePersonalityType);
    node->addAttribute("factiontype", factionType != nullptr ? factionType->getName(false) : std::string());
    addInt(node, "index", index);
    addInt(node, "teamIndex", teamIndex);
    addInt(node, "startLocationIndex", startLocationIndex);
    node->addAttribute("thisFaction", boolToText(thisFaction));
    cacheResourceTargetList.forEachUntil([node](const Vec2i &pos, int useCount) {
        addEntry(node, "cacheResourceTargetList", cellPosText(pos), useCount);
        return false;
    });
    cachedCloseResourceTargetLookupList.forEach(
        [node](const Vec2i &pos) { addEntry(node, "cachedCloseResourceTargetLookupList", cellPosText(pos), 1); });
    addInt(node, "random", random.getLastNumber());
    addInt(node, "currentSwitchTeamVoteFactionIndex", currentSwitchTeamVoteFactionIndex);
    // An open vote is answered after the save: without it a resumed computer
    // player would never let the asking player in.
    for (const auto &entry : switchTeamVotes) {
        const SwitchTeamVote &vote = entry.second;
        XmlNode *voteNode = node->addChild("switchTeamVotes");
        addInt(voteNode, "factionIndex", vote.factionIndex);
        addInt(voteNode, "oldTeam", vote.oldTeam);
        addInt(voteNode, "newTeam", vote.newTeam);
        voteNode->addAttribute("voted", boolToText(vote.voted));
        voteNode->addAttribute("allowSwitchTeam", boolToText(vote.allowSwitchTeam));
    }
    node->addAttribute("allowSharedTeamUnits", boolToText(allowSharedTeamUnits));
    // The set is ordered by address; the file lists the types by id so that
    // two saves of one state are the same bytes.
    std::vector<const UnitType *> locked(lockedUnitList.begin(), lockedUnitList.end());
    std::sort(locked.begin(), locked.end(),
              [](const UnitType *a, const UnitType *b) { return a->getId() < b->getId(); });
    for (const UnitType *unitType : locked) {
        node->addChild("lockedUnitList")->addAttribute("value", unitType->getName(false));
    }
    for (const auto &entry : unitsMovingList) {
        addEntry(node, "unitsMovingList", std::to_string(entry.first), entry.second);
    }
    for (const auto &entry : unitsPathfindingList) {
        addEntry(node, "unitsPathfindingList", std::to_string(entry.first), entry.second);
    }
}

void Faction::loadGame(const XmlNode *worldNode, int factionIndex, const GameSettings *settings,
                       World *matchWorld) {
    if (worldNode == nullptr || matchWorld == nullptr || factionType == nullptr || techTree == nullptr) {
        throw talvor_runtime_error("Saved faction read without its world, tech tree or faction type");
    }
    const XmlNode *node = findFactionNode(worldNode, factionIndex);
    if (node == nullptr) {
        return;
    }
    allies = readAllies(node, matchWorld);
    for (const XmlNode *unitNode : node->getChildList("Unit")) {
        addUnit(Unit::loadGame(unitNode, settings, this, matchWorld));
    }
    readSavedResources(node);
    upgradeManager.loadGame(node, this);
    readSavedSettings(node);
    readSavedCaches(node, matchWorld->getMap());
    const int savedRandom = readInt(node, "random");
    if (!Shared::Util::RandomGen::isValidState(savedRandom)) {
        throw talvor_runtime_error("Saved faction random generator state out of range: " +
                                   std::to_string(savedRandom));
    }
    random.setLastNumber(savedRandom);
    for (const XmlNode *lockedNode : node->getChildList("lockedUnitList")) {
        lockedUnitList.insert(factionType->getUnitType(lockedNode->getAttribute("value")->getValue()));
    }
    readSavedUnitLists(node);
    readSavedSwitchTeamVotes(node);
}

void Faction::readSavedResources(const XmlNode *factionNode) {
    const XmlNode *storeNode = factionNode->getChild("Store");
    for (const XmlNode *list : {factionNode, storeNode}) {
        for (const XmlNode *record : list->getChildList("Resource")) {
            // Raises for a type the tree lacks.
            techTree->getResourceType(record->getAttribute("type")->getValue());
        }
    }
    for (std::size_t k = 0; k < resources.size(); ++k) {
        // Record k of both lists is of the tree's k-th type: the stores and
        // the team sums pair the records by position. The file names each
        // record's type, so it reads whatever order another machine's tree
        // had.
        const ResourceType *expected = techTree->getResourceType(static_cast<int>(k));
        const int held = savedResourceIndex(factionNode, expected);
        const int stored = savedResourceIndex(storeNode, expected);
        if (held < 0 || stored < 0) {
            throw talvor_runtime_error("Saved faction holds no resource of type " + expected->getName(false));
        }
        resources[k].loadGame(factionNode, held, techTree);
        store[k].loadGame(storeNode, stored, techTree);
    }
}

void Faction::readSavedSettings(const XmlNode *node) {
    control = static_cast<ControlType>(readIntInRange(node, "control", ctClosed, controlTypeCount - 1));
    if (node->hasAttribute("overridePersonalityType")) {
        overridePersonalityType = readIntInRange(node, "overridePersonalityType", fptNormal, fptEndCount);
    }
    teamIndex = readIntInRange(node, "teamIndex", 0, observerTeam);
    startLocationIndex = readIntInRange(node, "startLocationIndex", 0, GameConstants::maxPlayers - 1);
    thisFaction = readInt(node, "thisFaction") != 0;
    if (node->hasAttribute("allowSharedTeamUnits")) {
        allowSharedTeamUnits = readInt(node, "allowSharedTeamUnits") != 0;
    }
}

void Faction::readSavedCaches(const XmlNode *node, const Map *map) {
    for (const XmlNode *entry : node->getChildList("cacheResourceTargetList")) {
        const Vec2i pos = readMapPos(entry, map);
        cacheResourceTargetList.set(pos, readInt(entry, "value"), map->getW(), map->getH());
    }
    for (const XmlNode *entry : node->getChildList("cachedCloseResourceTargetLookupList")) {
        const Vec2i pos = readMapPos(entry, map);
        // The value is read for its check only: a scanned position is in
        // the set or not.
        readInt(entry, "value");
        cachedCloseResourceTargetLookupList.insert(pos, map->getW(), map->getH());
    }
}

void Faction::readSavedSwitchTeamVotes(const XmlNode *node) {
    // Games saved before the votes travelled with them resume with none open.
    switchTeamVotes.clear();
    for (const XmlNode *voteNode : node->getChildList("switchTeamVotes")) {
        SwitchTeamVote vote;
        vote.factionIndex = readIntInRange(voteNode, "factionIndex", 0, GameConstants::maxPlayers - 1);
        vote.oldTeam = readIntInRange(voteNode, "oldTeam", 0, observerTeam);
        vote.newTeam = readIntInRange(voteNode, "newTeam", 0, observerTeam);
        vote.voted = readInt(voteNode, "voted") != 0;
        vote.allowSwitchTeam = readInt(voteNode, "allowSwitchTeam") != 0;
        switchTeamVotes[vote.factionIndex] = vote;
    }
    if (node->hasAttribute("currentSwitchTeamVoteFactionIndex")) {
        currentSwitchTeamVoteFactionIndex =
            readIntInRange(node, "currentSwitchTeamVoteFactionIndex", -1, GameConstants::maxPlayers - 1);
    }
}

void Faction::readSavedUnitLists(const XmlNode *node) {
    // The saved lists are the state the units were in: the entries the unit
    // reader made while it entered their skills give way to them.
    unitsMovingList.clear();
    unitsPathfindingList.clear();
    for (const XmlNode *entry : node->getChildList("unitsMovingList")) {
        unitsMovingList.set(readInt(entry, "key"), readInt(entry, "value"));
    }
    for (const XmlNode *entry : node->getChildList("unitsPathfindingList")) {
        unitsPathfindingList.set(readInt(entry, "key"), readInt(entry, "value"));
    }
}

}}  // namespace Zorvan::Game
