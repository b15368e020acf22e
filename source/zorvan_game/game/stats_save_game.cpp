// The statistics' "Stats" node of saved games, so that the battle-end
// figures of a resumed match count from where the saved one stopped.

#include <cstdint>
#include <exception>
#include <set>
#include <string>

#include "game/stats.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

const int slotCount = 8;

template <class Value>
Value countOf(const std::map<int, Value> &counts, int slot) {
    const auto found = counts.find(slot);
    return found != counts.end() ? found->second : Value();
}

template <class Value>
void keepCount(std::map<int, Value> &counts, int slot, Value value) {
    if (value != Value()) {
        counts[slot] = value;
    }
}

int readCount(const XmlNode *node, const char *name) { return node->getAttribute(name)->getIntValueInRange(0, INT32_MAX); }

int64_t readHarvest(const XmlNode *node) {
    const std::string text = node->getAttribute("resourcesHarvested")->getValue();
    std::size_t used = 0;
    long long value = -1;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    if (used == 0 || used != text.size() || value < 0) {
        throw talvor_runtime_error("Saved statistics hold a damaged harvest: [" + text + "]");
    }
    return value;
}

}  // namespace

void Stats::saveGame(XmlNode *parentNode) const {
    XmlNode *node = parentNode->addChild("Stats");
    std::set<int> slots;
    for (const auto *counts : {&deaths, &kills, &enemyKills, &unitsProduced}) {
        for (const auto &entry : *counts) {
            slots.insert(entry.first);
        }
    }
    for (const auto &entry : resourcesHarvested) {
        slots.insert(entry.first);
    }
    for (const auto &entry : victories) {
        slots.insert(entry.first);
    }
    for (int slot : slots) {
        XmlNode *faction = node->addChild("faction");
        faction->addAttribute("index", std::to_string(slot));
        faction->addAttribute("deaths", std::to_string(countOf(deaths, slot)));
        faction->addAttribute("kills", std::to_string(countOf(kills, slot)));
        faction->addAttribute("enemyKills", std::to_string(countOf(enemyKills, slot)));
        faction->addAttribute("unitsProduced", std::to_string(countOf(unitsProduced, slot)));
        faction->addAttribute("resourcesHarvested", std::to_string(countOf(resourcesHarvested, slot)));
        faction->addAttribute("victory", countOf(victories, slot) ? "1" : "0");
    }
}

void Stats::loadGame(const XmlNode *parentNode) {
    if (!parentNode->hasChild("Stats")) {
        return;
    }
    Stats loaded;
    for (const XmlNode *faction : parentNode->getChild("Stats")->getChildList("faction")) {
        const int slot = faction->getAttribute("index")->getIntValue();
        if (slot < 0 || slot >= slotCount) {
            throw talvor_runtime_error("Saved statistics name faction slot " + std::to_string(slot) +
                                       ", outside 0.." + std::to_string(slotCount - 1));
        }
        keepCount(loaded.deaths, slot, readCount(faction, "deaths"));
        keepCount(loaded.kills, slot, readCount(faction, "kills"));
        keepCount(loaded.enemyKills, slot, readCount(faction, "enemyKills"));
        keepCount(loaded.unitsProduced, slot, readCount(faction, "unitsProduced"));
        keepCount(loaded.resourcesHarvested, slot, readHarvest(faction));
        keepCount(loaded.victories, slot, faction->getAttribute("victory")->getIntValue() != 0);
    }
    *this = loaded;
}

}}  // namespace Zorvan::Game
