#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "graphics/vec.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

// The match statistics as the units feed them: per faction slot its player,
// kills, deaths, produced units and harvests, which the battle-end screen
// shows and saved games keep.
class Stats {
public:
    // Who plays a faction slot and how, as the match was set up.
    struct PlayerStats {
        int control = 0;
        float resourceMultiplier = 1.0f;
        std::string factionTypeName;
        int personalityType = 0;
        int teamIndex = 0;
        std::string playerName;
        Shared::Graphics::Vec3f playerColor;
    };
    static const int slotCount = 8;

    // --- The match and its players, filled when the world sets it up ---
    void init(int factionCount, int thisFactionIndex, const std::string &description,
              const std::string &techTreeName);
    int getFactionCount() const { return factionCount; }
    int getThisFactionIndex() const { return thisFactionIndex; }
    const std::string &getDescription() const { return description; }
    const std::string &getTechTreeName() const { return techTreeName; }
    // A slot outside 0..7 raises talvor_runtime_error.
    void setControl(int factionIndex, int value) { player(factionIndex).control = value; }
    void setResourceMultiplier(int factionIndex, float value) { player(factionIndex).resourceMultiplier = value; }
    void setFactionTypeName(int factionIndex, const std::string &value) {
        player(factionIndex).factionTypeName = value;
    }
    void setPersonalityType(int factionIndex, int value) { player(factionIndex).personalityType = value; }
    void setTeam(int factionIndex, int value) { player(factionIndex).teamIndex = value; }
    void setPlayerName(int factionIndex, const std::string &value) { player(factionIndex).playerName = value; }
    void setPlayerColor(int factionIndex, const Shared::Graphics::Vec3f &value) {
        player(factionIndex).playerColor = value;
    }
    const PlayerStats &getPlayer(int factionIndex) const;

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
    // The faction's result: won (true) or lost (false). A faction without
    // one reached none: the match was left before it was decided for it.
    void setVictory(int factionIndex, bool value);
    // The player left the match before its end, at that world frame (-1:
    // played to the end), and the computer took its faction over.
    void setPlayerLeftBeforeEnd(int factionIndex, int frame) { leftBeforeEndFrames[factionIndex] = frame; }
    // The player left as the match ended for this peer (its host left, or
    // this player left a match nobody plays on without it): no computer took
    // its faction over. A slot outside 0..7 raises talvor_runtime_error. Not
    // saved: no match goes on after it.
    void setPlayerLeftWithoutTakeover(int factionIndex, int frame);
    // The player who left took its faction back from the computer.
    void setPlayerReturned(int factionIndex);
    int getPlayerLeftBeforeEndFrame(int factionIndex) const {
        const auto found = leftBeforeEndFrames.find(factionIndex);
        return found != leftBeforeEndFrames.end() ? found->second : -1;
    }
    // The player left and the computer played its faction on.
    bool isTakenOverByComputer(int factionIndex) const;
    bool getVictory(int factionIndex) const;
    // True once the faction has a result, a victory or a defeat.
    bool isDecided(int factionIndex) const { return victories.count(factionIndex) > 0; }
    // --- The match's own figures, kept by the frame update and the drawing ---
    void setWorldTimeElapsed(float value) { worldTimeElapsed = value; }
    float getWorldTimeElapsed() const { return worldTimeElapsed; }
    void setFramesPlayed(int value) { framesPlayed = value; }
    int getFramesPlayed() const { return framesPlayed; }
    void setMaxConcurrentUnitCount(int value) { maxConcurrentUnitCount = value; }
    int getMaxConcurrentUnitCount() const { return maxConcurrentUnitCount; }
    void setTotalEndGameConcurrentUnitCount(int value) { totalEndGameConcurrentUnitCount = value; }
    int getTotalEndGameConcurrentUnitCount() const { return totalEndGameConcurrentUnitCount; }
    // The match ran on a host without a player (not saved).
    void setHostedHeadless(bool value) { hostedHeadless = value; }
    bool getHostedHeadless() const { return hostedHeadless; }
    // The match ended with the connection to its host, unfinished: it has
    // no winner and no loser (not saved).
    void setEndedByLostHost(bool value) { endedByLostHost = value; }
    bool getEndedByLostHost() const { return endedByLostHost; }
    // The language key of how its host ended it (lost, left, dropped this
    // player for lag, stopped answering); empty for any other end.
    void setHostEndResultKey(const std::string &key) { hostEndResultKey = key; }
    const std::string &getHostEndResultKey() const { return hostEndResultKey; }

    // --- Play time ---
    // World steps played, counted by the match's frame update and saved with
    // the statistics; the lasting player statistics count a match only from
    // 10 minutes of them on.
    void addFrameToCalculatePlaytime() { ++framesToCalculatePlaytime; }
    void setFramesToCalculatePlaytime(int value) { framesToCalculatePlaytime = value; }
    int getFramesToCalculatePlaytime() const { return framesToCalculatePlaytime; }

    // --- Text forms (stats_report.cpp) ---
    // The report printed when a match ends on a headless host or in the
    // automatic test, one entry per faction in use.
    std::string getStats() const;
    std::string getPlayerStats(int factionIndex) const;
    // "*Observer*" for an observer, else the language text of the entry's
    // control kind (empty, with an error line, for a value without one).
    std::string controlText(int factionIndex) const;
    // The language key of a control kind; null for one without a name.
    static const char *controlLangKey(int control);

    // --- Saved game ---
    // Adds the "Stats" node: one "Player" child per faction slot, in slot
    // order, then the match's own figures.
    void saveGame(Shared::Xml::XmlNode *parentNode) const;
    // Replaces the counts with those of the "Stats" child of parentNode
    // (nothing changes without one). A slot outside 0..7 or a negative count
    // raises talvor_runtime_error and changes nothing. A file written before
    // results could be undecided reads every slot's result as decided.
    void loadGame(const Shared::Xml::XmlNode *parentNode);

private:
    PlayerStats &player(int factionIndex);

    int factionCount = 0;
    int thisFactionIndex = 0;
    bool hostedHeadless = false;
    bool endedByLostHost = false;
    std::string hostEndResultKey;
    float worldTimeElapsed = 0.0f;
    int framesPlayed = 0;
    int framesToCalculatePlaytime = 0;
    int maxConcurrentUnitCount = 0;
    int totalEndGameConcurrentUnitCount = 0;
    std::string description;
    std::string techTreeName;
    std::array<PlayerStats, slotCount> players;
    // By faction index.
    template <typename Value>
    using BySlot = std::map<int, Value>;
    BySlot<int> deaths;
    BySlot<int> kills;
    BySlot<int> enemyKills;
    BySlot<int64_t> resourcesHarvested;
    BySlot<int> unitsProduced;
    BySlot<bool> victories;
    BySlot<int> leftBeforeEndFrames;
    std::array<bool, slotCount> leftWithoutTakeover{};
};

}}  // namespace Zorvan::Game
