/*
 * Keeps the started upgrades in a vector in the order of their start, and beside it a map from
 * upgrade type to position in that vector. Starting and loading append to both, cancelling removes
 * from both and renumbers, and finishing changes the state of an entry in place. The yes-or-no
 * queries go through find, while the total, the text and the saved game walk the vector.
 */
#include "type_instances/upgrade_manager.h"

#include <cstdio>

#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/total_upgrade.h"
#include "types/upgrade_type.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

void UpgradeManager::startUpgrade(const UpgradeType *upgradeType, int factionIndex) {
    upgrades.emplace_back(new Upgrade(upgradeType, factionIndex));
    upgradesLookup[upgradeType] = static_cast<int>(upgrades.size()) - 1;
}

void UpgradeManager::cancelUpgrade(const UpgradeType *upgradeType) {
    const auto found = upgradesLookup.find(upgradeType);
    if (found == upgradesLookup.end()) {
        throw talvor_runtime_error("Error canceling upgrade, upgrade not found in upgrade manager");
    }
    const int position = found->second;
    // Tested before either container is touched, so a position outside the vector raises with both
    // unchanged.
    if (position < 0 || position >= static_cast<int>(upgrades.size())) {
        char text[8096];
        std::snprintf(text, sizeof(text), "Error canceling upgrade, iterFind->second >= upgrades.size() - [%d] : [%d]",
                      position, static_cast<int>(upgrades.size()));
        throw talvor_runtime_error(text);
    }
    upgrades.erase(upgrades.begin() + position);
    upgradesLookup.erase(found);
    // Erasing moved the later upgrades one place down, and their positions must follow. With types
    // at 0, 1 and 2, cancelling the one at 1 leaves 0 alone and turns 2 into 1; without this step
    // find would index past the end for the last type.
    for (auto &entry : upgradesLookup) {
        if (entry.second > position) {
            --entry.second;
        }
    }
}

void UpgradeManager::finishUpgrade(const UpgradeType *upgradeType) {
    const auto found = upgradesLookup.find(upgradeType);
    if (found == upgradesLookup.end()) {
        throw talvor_runtime_error("Error finishing upgrade, upgrade not found in upgrade manager");
    }
    upgrades[found->second]->setState(usUpgraded);
}

// Null for a type without an entry, which makes isUpgraded and isUpgrading both false for it. The
// vector keeps ownership, so the pointer dies when that upgrade is cancelled.
const Upgrade *UpgradeManager::find(const UpgradeType *upgradeType) const {
    const auto found = upgradesLookup.find(upgradeType);
    return found == upgradesLookup.end() ? nullptr : upgrades[found->second].get();
}

bool UpgradeManager::isUpgraded(const UpgradeType *upgradeType) const {
    const Upgrade *upgrade = find(upgradeType);
    return upgrade != nullptr && upgrade->getState() == usUpgraded;
}

bool UpgradeManager::isUpgrading(const UpgradeType *upgradeType) const {
    const Upgrade *upgrade = find(upgradeType);
    return upgrade != nullptr && upgrade->getState() == usUpgrading;
}

bool UpgradeManager::isUpgradingOrUpgraded(const UpgradeType *upgradeType) const {
    return find(upgradeType) != nullptr;
}

void UpgradeManager::computeTotalUpgrade(const Unit *unit, TotalUpgrade *totalUpgrade) const {
    // Without the reset the sums would pile up on whatever the caller's object held before.
    totalUpgrade->reset();
    for (const auto &upgrade : upgrades) {
        if (upgrade->getFactionIndex() == unit->getFactionIndex() && upgrade->getState() == usUpgraded &&
            upgrade->getType()->isAffected(unit->getType())) {
            totalUpgrade->sum(upgrade->getType(), unit);
        }
    }
}

std::string UpgradeManager::toString() const {
    std::string text = "UpgradeCount: " + std::to_string(upgrades.size());
    for (std::size_t i = 0; i < upgrades.size(); ++i) {
        text += " index = " + std::to_string(i) + " " + upgrades[i]->toString();
    }
    return text;
}

void UpgradeManager::saveGame(Shared::Xml::XmlNode *parentNode) const {
    Shared::Xml::XmlNode *node = parentNode->addChild("UpgradeManager");
    for (const auto &upgrade : upgrades) {
        upgrade->saveGame(node);
    }
}

void UpgradeManager::loadGame(const Shared::Xml::XmlNode *parentNode, const Faction *faction) {
    const Shared::Xml::XmlNode *node = parentNode->getChild("UpgradeManager");
    for (const Shared::Xml::XmlNode *upgradeNode : node->getChildList("Upgrade")) {
        upgrades.emplace_back(Upgrade::loadGame(upgradeNode, faction));
        // Taken after the append, so size minus one is the place of the upgrade just read.
        upgradesLookup[upgrades.back()->getType()] = static_cast<int>(upgrades.size()) - 1;
    }
}

}}  // namespace Zorvan::Game
