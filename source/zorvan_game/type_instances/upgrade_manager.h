#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "type_instances/upgrade.h"

namespace Zorvan { namespace Game {

class Faction;
class TotalUpgrade;
class Unit;

// A faction's upgrades in the order they were started: which are under way
// and which done, and the total of the done ones for a unit.
class UpgradeManager {
public:
    UpgradeManager() = default;
    UpgradeManager(const UpgradeManager &) = delete;
    UpgradeManager &operator=(const UpgradeManager &) = delete;

    void startUpgrade(const UpgradeType *upgradeType, int factionIndex);
    // Raise talvor_runtime_error for a type that was not started; nothing
    // changes then.
    void cancelUpgrade(const UpgradeType *upgradeType);
    void finishUpgrade(const UpgradeType *upgradeType);

    bool isUpgraded(const UpgradeType *upgradeType) const;
    bool isUpgrading(const UpgradeType *upgradeType) const;
    bool isUpgradingOrUpgraded(const UpgradeType *upgradeType) const;

    // The total becomes the sum of the done upgrades of the unit's faction
    // that affect its type, in the order they were started.
    void computeTotalUpgrade(const Unit *unit, TotalUpgrade *totalUpgrade) const;

    int getUpgradeCount() const { return static_cast<int>(upgrades.size()); }
    std::string toString() const;
    void saveGame(Shared::Xml::XmlNode *parentNode) const;
    void loadGame(const Shared::Xml::XmlNode *parentNode, const Faction *faction);

private:
    const Upgrade *find(const UpgradeType *upgradeType) const;

    std::vector<std::unique_ptr<Upgrade>> upgrades;
    std::map<const UpgradeType *, int> upgradesLookup;
};

}}  // namespace Zorvan::Game
