#pragma once

#include <cstdint>
#include <map>

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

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

    // --- Saved game ---
    // Adds the "Stats" node: one "faction" child per faction slot that has
    // any count, in slot order.
    void saveGame(Shared::Xml::XmlNode *parentNode) const;
    // Replaces the counts with those of the "Stats" child of parentNode
    // (nothing changes without one). A slot outside 0..7 or a negative count
    // raises talvor_runtime_error and changes nothing.
    void loadGame(const Shared::Xml::XmlNode *parentNode);

private:
    std::map<int, int> deaths;
    std::map<int, int> kills;
    std::map<int, int> enemyKills;
    std::map<int, int64_t> resourcesHarvested;
    std::map<int, int> unitsProduced;
    std::map<int, bool> victories;
};

}}  // namespace Zorvan::Game
