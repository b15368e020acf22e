// The statistics' "Stats" node of saved games, so that the battle-end
// figures of a resumed match count from where the saved one stopped: eight
// "Player" children, then the match's own figures.

#include <cstdint>
#include <exception>
#include <vector>
#include <string>

#include "game/stats.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

// The lower bound of 0 keeps negative counts out of the loaded statistics.
int readCount(const XmlNode *node, const char *name) { return node->getAttribute(name)->getIntValueInRange(0, INT32_MAX); }

// Harvest totals are 64-bit and can exceed an int, so the text is parsed here instead of through
// the attribute's int reader. Only a whole, non-negative number passes: "1200" gives 1200, while
// "12x" stops after 2 of 3 characters and raises the error, as do "-5" and an empty text.
int64_t readHarvest(const XmlNode *node) {
    const std::string text = node->getAttribute("resourcesHarvested")->getValue();
    std::size_t used = 0;
    long long value = -1;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception &) {
        // stoll throws for text without a number and for one too large for long long. Both end up
        // in the same error below, which quotes the text, instead of leaving as a standard
        // exception.
        used = 0;
    }
    if (used == 0 || used != text.size() || value < 0) {
        throw talvor_runtime_error("Saved statistics hold a damaged harvest: [" + text + "]");
    }
    return value;
}

}  // namespace

// No slot number is written: the position of a "Player" child is its slot, and loadGame counts on
// that. Skipping or reordering children would hand one faction's figures to another.
void Stats::saveGame(XmlNode *parentNode) const {
    XmlNode *node = parentNode->addChild("Stats");
    // Every slot is written, whatever the faction count.
    for (int slot = 0; slot < slotCount; ++slot) {
        const PlayerStats &entry = players[static_cast<std::size_t>(slot)];
        XmlNode *player = node->addChild("Player");
        player->addAttribute("control", std::to_string(entry.control));
        player->addAttribute("resourceMultiplier", Shared::Util::formatFloat(entry.resourceMultiplier, 6));
        player->addAttribute("factionTypeName", entry.factionTypeName);
        player->addAttribute("personalityType", std::to_string(entry.personalityType));
        player->addAttribute("teamIndex", std::to_string(entry.teamIndex));
        // "victory" is 0 for a lost match and for an undecided one, so "decided" has to go with
        // it. A defeat is saved as 0 and 1, a faction still playing as 0 and 0.
        player->addAttribute("victory", getVictory(slot) ? "1" : "0");
        player->addAttribute("decided", isDecided(slot) ? "1" : "0");
        // A player who has not left is written as -1, which loadGame accepts and turns back into
        // no entry.
        player->addAttribute("leftBeforeEndFrame", std::to_string(getPlayerLeftBeforeEndFrame(slot)));
        player->addAttribute("kills", std::to_string(getKills(slot)));
        player->addAttribute("enemykills", std::to_string(getEnemyKills(slot)));
        player->addAttribute("deaths", std::to_string(getDeaths(slot)));
        player->addAttribute("unitsProduced", std::to_string(getUnitsProduced(slot)));
        player->addAttribute("resourcesHarvested", std::to_string(getResourcesHarvested(slot)));
        player->addAttribute("playerName", entry.playerName);
        player->addAttribute("playerColor", entry.playerColor.getString());
    }
    node->addAttribute("description", description);
    node->addAttribute("factionCount", std::to_string(factionCount));
    node->addAttribute("thisFactionIndex", std::to_string(thisFactionIndex));
    node->addAttribute("worldTimeElapsed", Shared::Util::formatFloat(worldTimeElapsed, 6));
    node->addAttribute("framesPlayed", std::to_string(framesPlayed));
    node->addAttribute("framesToCalculatePlaytime", std::to_string(framesToCalculatePlaytime));
    node->addAttribute("maxConcurrentUnitCount", std::to_string(maxConcurrentUnitCount));
    node->addAttribute("totalEndGameConcurrentUnitCount", std::to_string(totalEndGameConcurrentUnitCount));
}

// Everything is read into a copy that replaces this object in the last statement. An error thrown
// anywhere before that, by a range check here or by an attribute reader, leaves the current
// statistics as they were, so new fields should be read into the copy too.
void Stats::loadGame(const XmlNode *parentNode) {
    if (!parentNode->hasChild("Stats")) {
        return;
    }
    const XmlNode *node = parentNode->getChild("Stats");
    const std::vector<XmlNode *> entries = node->getChildList("Player");
    // The battle-end screen indexes the eight slots with these: a file that
    // does not fit them is refused as a whole.
    if (entries.size() > static_cast<std::size_t>(slotCount)) {
        throw talvor_runtime_error("Saved statistics hold " + std::to_string(entries.size()) +
                                   " players, more than " + std::to_string(slotCount));
    }
    // The copy starts from the current values, not from defaults. Whatever the file does not
    // carry, such as the headless and lost-host flags or the slots beyond its last "Player" child,
    // keeps what it had.
    Stats loaded = *this;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const XmlNode *player = entries[i];
        const int slot = static_cast<int>(i);
        PlayerStats &entry = loaded.players[i];
        entry.control = player->getAttribute("control")->getIntValue();
        entry.resourceMultiplier = player->getAttribute("resourceMultiplier")->getFloatValue();
        entry.factionTypeName = player->getAttribute("factionTypeName")->getValue();
        entry.personalityType = player->getAttribute("personalityType")->getIntValue();
        entry.teamIndex = player->getAttribute("teamIndex")->getIntValue();
        const bool victory = player->getAttribute("victory")->getIntValue() != 0;
        // A missing "decided" counts as decided, so "victory" 0 then means a defeat. With
        // "decided" 0 the entry is erased instead of set to false, because isDecided asks only
        // whether an entry exists and the copy may hold one from before.
        if (!player->hasAttribute("decided") || player->getAttribute("decided")->getIntValue() != 0) {
            loaded.victories[slot] = victory;
        } else {
            loaded.victories.erase(slot);
        }
        // Erased first, so that a file without the attribute, or with -1 in it, does not leave an
        // earlier leave frame standing.
        loaded.leftBeforeEndFrames.erase(slot);
        // A running match was saved: whoever left it was taken over.
        loaded.leftWithoutTakeover[i] = false;
        if (player->hasAttribute("leftBeforeEndFrame")) {
            // Frame 0 is a valid time to leave; -1 is the only negative value let through, and it
            // stores nothing.
            const int leftAt = player->getAttribute("leftBeforeEndFrame")->getIntValueInRange(-1, INT32_MAX);
            if (leftAt >= 0) loaded.leftBeforeEndFrames[slot] = leftAt;
        }
        // These entries are created even for a count of 0, which the getters report just like a
        // missing entry.
        loaded.kills[slot] = readCount(player, "kills");
        loaded.enemyKills[slot] = readCount(player, "enemykills");
        loaded.deaths[slot] = readCount(player, "deaths");
        loaded.unitsProduced[slot] = readCount(player, "unitsProduced");
        loaded.resourcesHarvested[slot] = readHarvest(player);
        entry.playerName = player->getAttribute("playerName")->getValue();
        entry.playerColor = Shared::Graphics::Vec3f::strToVec3(player->getAttribute("playerColor")->getValue());
    }
    loaded.description = node->getAttribute("description")->getValue();
    const int count = node->getAttribute("factionCount")->getIntValue();
    // Both ends are allowed: 0 and 8 pass, -1 and 9 are refused. A count within the slots keeps
    // loops over the factions inside the player array.
    if (count < 0 || count > slotCount) {
        throw talvor_runtime_error("Saved statistics hold a faction count of " + std::to_string(count) +
                                   ", outside 0.." + std::to_string(slotCount));
    }
    loaded.factionCount = count;
    const int thisIndex = node->getAttribute("thisFactionIndex")->getIntValue();
    // -1 is accepted here, unlike for the faction count, so code that uses the loaded index for a
    // slot has to expect it; getPlayer throws for it. The highest index accepted is 7.
    if (thisIndex < -1 || thisIndex >= slotCount) {
        throw talvor_runtime_error("Saved statistics name this faction " + std::to_string(thisIndex) +
                                   ", outside -1.." + std::to_string(slotCount - 1));
    }
    loaded.thisFactionIndex = thisIndex;
    loaded.worldTimeElapsed = node->getAttribute("worldTimeElapsed")->getFloatValue();
    loaded.framesPlayed = node->getAttribute("framesPlayed")->getIntValue();
    loaded.framesToCalculatePlaytime = node->getAttribute("framesToCalculatePlaytime")->getIntValue();
    loaded.maxConcurrentUnitCount = node->getAttribute("maxConcurrentUnitCount")->getIntValue();
    loaded.totalEndGameConcurrentUnitCount = node->getAttribute("totalEndGameConcurrentUnitCount")->getIntValue();
    *this = loaded;
}

}}  // namespace Zorvan::Game
