// A faction's text dump and checksum, which the world's debug log and the
// synchronisation checks of network games compare between peers, and the
// per-frame dumps kept for those checks.

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/faction_type.h"

namespace Zorvan { namespace Game {

namespace {

const std::size_t crcDetailsKept = 250;
const std::size_t crcDetailsKeptMore = 500;

void appendResources(std::string &text, const char *countLabel, const std::vector<Resource> &list) {
    text += countLabel + std::to_string(list.size()) + "\n";
    for (std::size_t i = 0; i < list.size(); ++i) {
        text += "index = " + std::to_string(i) + " " + list[i].toString() + "\n";
    }
}

}  // namespace

std::string Faction::toString(bool crcMode) const {
    std::string text = "FactionIndex = " + std::to_string(index) + "\n";
    text += "teamIndex = " + std::to_string(teamIndex) + "\n";
    text += "startLocationIndex = " + std::to_string(startLocationIndex) + "\n";
    if (!crcMode) {
        // Each peer has its own local player and sees the others as network
        // players: these lines differ between peers by design.
        text += "thisFaction = " + std::to_string(thisFaction ? 1 : 0) + "\n";
        text += "control = " + std::to_string(control) + "\n";
    }
    if (factionType != nullptr) {
        text += factionType->toString() + "\n";
    }
    text += upgradeManager.toString() + "\n";
    appendResources(text, "ResourceCount = ", resources);
    appendResources(text, "StoreCount = ", store);
    text += "Allies = " + std::to_string(allies.size()) + "\n";
    for (std::size_t i = 0; i < allies.size(); ++i) {
        const FactionType *allyType = allies[i]->getType();
        text += "index = " + std::to_string(i) + " name: " + (allyType != nullptr ? allyType->getName(false) : "") +
                " factionindex = " + std::to_string(allies[i]->getIndex()) + "\n";
    }
    text += "Units = " + std::to_string(units.size()) + "\n";
    for (const Unit *unit : units) {
        text += unit->toString(crcMode) + "\n";
    }
    return text;
}

Shared::Util::Checksum Faction::getCRC() const {
    Shared::Util::Checksum crc;
    for (const Resource &resource : resources) {
        crc.addInt(resource.getCRC().getSum());
    }
    for (const Resource &resource : store) {
        crc.addInt(resource.getCRC().getSum());
    }
    for (const Unit *unit : units) {
        crc.addInt(unit->getCRC().getSum());
    }
    return crc;
}

void Faction::addWorldFrameCRCDetails(int frame, bool keepMore) {
    crcWorldFrameDetails[frame] = toString(true);
    for (Unit *unit : units) {
        // The caller, hit-point and particle records explain one frame only.
        unit->getRandom(true)->clearLastCaller();
        unit->clearNetworkCRCDecHpList();
        unit->clearNetworkCRCParticleInfoList();
    }
    const std::size_t kept = keepMore ? crcDetailsKeptMore : crcDetailsKept;
    while (crcWorldFrameDetails.size() > kept) {
        crcWorldFrameDetails.erase(crcWorldFrameDetails.begin());
    }
}

std::pair<int, std::string> Faction::getCRCDetailsAt(int position) const {
    if (position < 0 || position >= getCRCDetailsCount()) {
        return std::make_pair(0, std::string());
    }
    auto it = crcWorldFrameDetails.begin();
    std::advance(it, position);
    return *it;
}

}}  // namespace Zorvan::Game
