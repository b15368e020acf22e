/*
 * Keeps a match's per-faction counters, results and leave records. Player entries and the
 * left-without-takeover flags sit in fixed arrays behind a slot check that throws, while counts,
 * results and leave frames sit in maps that accept whatever index they are given. A map entry
 * appears with its first write, so the getters search with find and answer 0 or false for a
 * faction that has none.
 */
#include "game/stats.h"

#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

void Stats::init(int factionCount, int thisFactionIndex, const std::string &description,
                 const std::string &techTreeName) {
    this->factionCount = factionCount;
    this->thisFactionIndex = thisFactionIndex;
    this->description = description;
    this->techTreeName = techTreeName;
}

// The const_cast only shares the range check with player(), which hands out a reference and writes
// nothing itself.
const Stats::PlayerStats &Stats::getPlayer(int factionIndex) const {
    return const_cast<Stats *>(this)->player(factionIndex);
}

Stats::PlayerStats &Stats::player(int factionIndex) {
    if (factionIndex < 0 || factionIndex >= slotCount) {
        throw Shared::Platform::talvor_runtime_error("Invalid factionIndex = " + std::to_string(factionIndex));
    }
    return players[static_cast<std::size_t>(factionIndex)];
}

// The check runs before either write, because the map would take a bad index without complaint and
// the array would not.
void Stats::setPlayerLeftWithoutTakeover(int factionIndex, int frame) {
    player(factionIndex);  // the slot's check
    leftBeforeEndFrames[factionIndex] = frame;
    leftWithoutTakeover[static_cast<std::size_t>(factionIndex)] = true;
}

void Stats::setPlayerReturned(int factionIndex) {
    player(factionIndex);  // the slot's check
    leftBeforeEndFrames.erase(factionIndex);
    leftWithoutTakeover[static_cast<std::size_t>(factionIndex)] = false;
}

// The leave frame comes from a map whose setter checks no range, so the index is tested here
// before it reaches the array. Leaving at frame 0 counts as having left; -1 does not.
bool Stats::isTakenOverByComputer(int factionIndex) const {
    return getPlayerLeftBeforeEndFrame(factionIndex) >= 0 && factionIndex >= 0 && factionIndex < slotCount &&
           !leftWithoutTakeover[static_cast<std::size_t>(factionIndex)];
}

void Stats::addDeath(int factionIndex, bool countInStats) {
    if (countInStats) {
        ++deaths[factionIndex];
    }
}

int Stats::getDeaths(int factionIndex) const {
    const auto found = deaths.find(factionIndex);
    return found != deaths.end() ? found->second : 0;
}

// Enemy kills are a subset of all kills: one enemy kill and one kill within the team give 2 kills
// and 1 enemy kill.
void Stats::addKill(int killerFactionIndex, bool enemyKill, bool countInStats) {
    if (!countInStats) {
        return;
    }
    ++kills[killerFactionIndex];
    if (enemyKill) {
        ++enemyKills[killerFactionIndex];
    }
}

int Stats::getKills(int factionIndex) const {
    const auto found = kills.find(factionIndex);
    return found != kills.end() ? found->second : 0;
}

int Stats::getEnemyKills(int factionIndex) const {
    const auto found = enemyKills.find(factionIndex);
    return found != enemyKills.end() ? found->second : 0;
}

void Stats::harvestedResource(int factionIndex, int amount) { resourcesHarvested[factionIndex] += amount; }

int64_t Stats::getResourcesHarvested(int factionIndex) const {
    const auto found = resourcesHarvested.find(factionIndex);
    return found != resourcesHarvested.end() ? found->second : 0;
}

void Stats::produce(int factionIndex, bool countInStats) {
    if (countInStats) {
        ++unitsProduced[factionIndex];
    }
}

int Stats::getUnitsProduced(int factionIndex) const {
    const auto found = unitsProduced.find(factionIndex);
    return found != unitsProduced.end() ? found->second : 0;
}

void Stats::setVictory(int factionIndex, bool value) { victories[factionIndex] = value; }

// False stands both for a defeat and for no result yet; isDecided tells them apart by whether the
// entry exists, so a lookup must not insert one.
bool Stats::getVictory(int factionIndex) const {
    const auto found = victories.find(factionIndex);
    return found != victories.end() && found->second;
}

}}  // namespace Zorvan::Game
