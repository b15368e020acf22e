#pragma once

#include <map>

namespace Zorvan { namespace Game {

// The match statistics as the units feed them: deaths per faction. The match
// issue replaces this stand-in with the statistics of kills, production and
// harvests that the battle-end screen shows.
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
    // Whether the faction has won the match.
    void setVictory(int factionIndex, bool value);
    bool getVictory(int factionIndex) const;

private:
    std::map<int, int> deaths;
    std::map<int, int> kills;
    std::map<int, int> enemyKills;
    std::map<int, bool> victories;
};

}}  // namespace Zorvan::Game
