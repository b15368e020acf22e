#pragma once

#include <cstdint>
#include <map>

namespace Zorvan { namespace Game {

// The match statistics as the units feed them: deaths, kills and produced
// units per faction. The match issue replaces this stand-in with the
// statistics of kills, production and harvests that the battle-end screen
// shows.
class Stats {
public:
    // Counts one death of the faction's units when the unit type counts its
    // deaths in the statistics.
    void addDeath(int factionIndex, bool countInStats);
    int getDeaths(int factionIndex) const;
    // Counts one kill by the faction's units when the killed type counts
    // its kills; enemy kills (of another team) also on their own.
    void addKill(int killerFactionIndex, bool enemyKill, bool countInStats);
    int getKills(int factionIndex) const;
    int getEnemyKills(int factionIndex) const;
    // Counts one unit produced by the faction when its type counts its
    // production in the statistics.
    void produce(int factionIndex, bool countInStats);
    int getUnitsProduced(int factionIndex) const;

    // --- Harvests ---
    // Resource units the faction's harvesters delivered to its stores, in
    // full even when the stores could not hold them all.
    void harvestedResource(int factionIndex, int amount);
    int64_t getResourcesHarvested(int factionIndex) const;
    // Whether the faction has won the match.
    void setVictory(int factionIndex, bool value);
    bool getVictory(int factionIndex) const;

private:
    std::map<int, int> deaths;
    std::map<int, int> kills;
    std::map<int, int> enemyKills;
    std::map<int, int64_t> resourcesHarvested;
    std::map<int, int> unitsProduced;
    std::map<int, bool> victories;
};

}}  // namespace Zorvan::Game
