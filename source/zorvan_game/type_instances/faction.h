#pragma once

#include <map>
#include <set>

namespace Zorvan { namespace Game {

class CommandType;
class FactionType;
class RequirableType;
class UnitType;
class UpgradeType;

// A player's faction as the content types ask it: its type, how many units of
// each type it has and which upgrades it has finished, and whether its
// requirements allow a type or a command. This is the least the content
// types need; the live faction of the units issue, with its resources,
// stores, costs and worker thread, replaces it.
class Faction {
public:
    explicit Faction(const FactionType *factionType = nullptr);

    const FactionType *getType() const { return factionType; }

    // Factions of one team are allies; a faction is its own ally. False for
    // no faction.
    int getTeam() const { return team; }
    void setTeam(int value) { team = value; }
    bool isAlly(const Faction *faction) const { return faction != nullptr && faction->team == team; }

    // What the stand-in knows of the faction's units and upgrades, set by
    // whoever drives it.
    void setUnitCount(const UnitType *unitType, int count);
    int getCountForMaxUnitCount(const UnitType *unitType) const;
    void finishUpgrade(const UpgradeType *upgradeType);
    bool isUpgradeFinished(const UpgradeType *upgradeType) const;

    // Every required unit type present and every required upgrade finished;
    // a unit type with a unit limit also fails once the faction has that many.
    bool reqsOk(const RequirableType *requirableType) const;
    // The command's own requirements, and for a command that makes a unit
    // type with a unit limit, that the limit is not reached yet.
    bool reqsOk(const CommandType *commandType) const;

private:
    bool belowUnitLimit(const UnitType *unitType) const;

    const FactionType *factionType;
    int team = 0;
    std::map<const UnitType *, int> unitCounts;
    std::set<const UpgradeType *> finishedUpgrades;
};

}}  // namespace Zorvan::Game
