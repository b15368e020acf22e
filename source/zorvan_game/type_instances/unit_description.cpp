// The unit as players see it: the panel text, the queued orders, the full
// name, the selection filters, the model to draw and the small texts of the
// picking and synchronisation code.

#include <algorithm>
#include <cstdlib>

#include "game/game.h"
#include "global/lang.h"
#include "platform/sdl/mutex.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/resource.h"
#include "type_instances/unit.h"
#include "types/armor_type.h"
#include "types/command_type.h"
#include "types/level.h"
#include "types/resource_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

std::string label(const char *key) { return Lang::getInstance().getString(key); }

// " (Regeneration: 5+2)", or nothing when neither the type nor the upgrades regenerate.
std::string regenerationText(int base, int bonus) {
    // Both parts must be zero for silence: a base of 0 with an upgrade bonus of 2 still prints
    // "0+2", so a gain that comes from upgrades alone stays visible.
    if (base == 0 && bonus == 0) {
        return "";
    }
    std::string text = " (" + label("Regeneration") + ": " + std::to_string(base);
    if (bonus != 0) {
        text += "+" + std::to_string(bonus);
    }
    return text + ")";
}

// Keeps the upgrade's share apart from the type's own value: 10 with a bonus of 3 gives "10+3",
// and a bonus of 0 gives plain "10".
std::string withBonus(int base, int bonus) {
    return std::to_string(base) + (bonus != 0 ? "+" + std::to_string(bonus) : "");
}

}  // namespace

// Builds the panel text from top to bottom, with a line break before each new entry. What it ends
// with depends on the queue: a unit with orders shows its current order, one without shows the
// resources it stores.
std::string Unit::getDesc(bool translated) const {
    checkType(__FUNCTION__, __LINE__);
    std::string text = "\n";
    // The text's first line break stands in for one before the count.
    if (type->getMaxUnitCount() > 0) {
        text += label("MaxUnitCount") + ": " + std::to_string(faction->countUnitsOfType(type)) + "/" +
                std::to_string(type->getMaxUnitCount());
    }
    // This line brings its own break, so for a type without a unit limit the text opens with an
    // empty line.
    text += "\n" + label("Hp") + ": " + std::to_string(hp) + "/" + std::to_string(type->getTotalMaxHp(&totalUpgrade));
    text += regenerationText(type->getHpRegeneration(), totalUpgrade.getMaxHpRegeneration());
    if (type->getMaxEp() != 0) {
        text += "\n" + label("Ep") + ": " + std::to_string(ep) + "/" +
                std::to_string(type->getTotalMaxEp(&totalUpgrade));
    }
    text += regenerationText(type->getEpRegeneration(), totalUpgrade.getMaxEpRegeneration());
    text += "\n" + label("Armor") + ": " + withBonus(type->getArmor(), totalUpgrade.getArmor());
    if (type->getArmorType() != nullptr) {
        text += " (" + type->getArmorType()->getName(translated) + ")";
    }
    text += "\n" + label("Sight") + ": " + withBonus(type->getSight(), totalUpgrade.getSight());

    const Level *nextLevel = getNextLevel();
    // A unit without kills still gets this line while there is a level to reach, so the player
    // sees the count needed; at the last level the line stays only if it has enemy kills.
    if (enemyKills > 0 || nextLevel != nullptr) {
        text += "\n" + label("Kills") + ": " + std::to_string(enemyKills);
        if (nextLevel != nullptr) {
            text += " (" + nextLevel->getName(translated) + ": " + std::to_string(nextLevel->getKills()) + ")";
        }
    }
    if (loadCount != 0) {
        text += "\n" + label("Load") + ": " + std::to_string(loadCount) + "  " +
                (loadType != nullptr ? loadType->getName(translated) : std::string());
    }
    for (int i = 0; i < type->getCostCount(); ++i) {
        const Resource *cost = type->getCost(i);
        // Costs of other resource classes are skipped here, as are entries without a resource
        // type, which would have no class or name to ask for.
        if (cost->getType() == nullptr || cost->getType()->getClass() != rcConsumable) {
            continue;
        }
        // The sign picks the word and is then dropped, so an amount of -3 reads "Produce: 3". The
        // 64-bit copy gives even the lowest 32-bit value a positive counterpart.
        const int64_t amount = cost->getAmount();
        text += "\n" + label(amount < 0 ? "Produce" : "Consume") + ": " + std::to_string(std::llabs(amount)) + " " +
                cost->getType()->getName(translated);
    }

    // Taken only now, because the lines above do not touch the queue. It is held until the method
    // returns, so the front command cannot change between the test and the reading of its name.
    MutexLocker locker(&commandsMutex, CODE_AT_LINE);
    if (!commands.empty()) {
        text += "\n" + commands.front()->getCommandType()->getName(translated);
        // The number includes the order just named: with two commands queued it says 2, and with
        // one the line is left out.
        if (commands.size() > 1) {
            text += "\n" + label("OrdersOnQueue") + ": " + std::to_string(commands.size());
        }
        return text;
    }
    for (int i = 0; i < type->getStoredResourceCount(); ++i) {
        const Resource *store = type->getStoredResource(i);
        text += "\n" + label("Store") + ": " + std::to_string(store->getAmount()) + " " +
                (store->getType() != nullptr ? store->getType()->getName(translated) : std::string());
    }
    return text;
}

// Lists the queue for display, numbered from 1. With no order or a single one the result is just
// the line break, since getDesc already names the current order.
std::string Unit::getQueuedCommandsDesc(bool translated) const {
    std::string text = "\n";
    MutexLocker locker(&commandsMutex, CODE_AT_LINE);
    if (commands.size() <= 1) {
        return text;
    }
    int number = 0;
    for (const Command *command : commands) {
        // Tested before anything is written, so the heading, which is added with the first entry,
        // appears only when at least one order follows it.
        if (number >= maxQueuedCommandDisplayCount) {
            break;
        }
        if (number == 0) {
            text += "\n" + label("OrdersOnQueue") + ": ";
        }
        ++number;
        text += "\n#" + std::to_string(number) + " " + command->getCommandType()->getName(translated);
    }
    return text;
}

// Puts the level's name before the type's, separated by a space; a unit that has no level yet is
// called by its type alone. A missing type throws, as there would be nothing to name.
std::string Unit::getFullName(bool translated) const {
    if (type == nullptr) {
        throw talvor_runtime_error("type == NULL in Unit::getFullName()!");
    }
    std::string name;
    if (level != nullptr) {
        name = level->getName(translated) + " ";
    }
    return name + type->getName(translated);
}

// With no game running there is no setting to ask, and the answer is then yes.
bool Unit::showTranslatedTechTree() {
    const Game *game = Game::getInstance();
    return game == nullptr || game->allowNativeLanguageTechtree();
}

// Answers the selection filters from the type's abilities and the unit's present state. A kind
// that none of the cases handles falls through to false.
bool Unit::isInteresting(InterestingUnitType kind) const {
    checkType(__FUNCTION__, __LINE__);
    switch (kind) {
        case iutIdleHarvester: {
            if (type->getFirstCommandTypeOfClass(ccHarvest) == nullptr) {
                return false;
            }
            const Command *command = getCurrCommand();
            // Idle means that a stop command is at the front. A harvester with no current command
            // at all does not count.
            return command != nullptr && command->getCommandType()->getClass() == ccStop;
        }
        case iutBuiltBuilding:
            // Having a be-built skill marks the type as something that gets constructed; the
            // second test leaves out those still under construction.
            return type->hasSkillClass(scBeBuilt) && !isBeingBuilt();
        case iutProducer:
            return type->hasSkillClass(scProduce);
        case iutDamaged:
            return isDamaged();
        case iutStore:
            return type->getStoredResourceCount() > 0;
    }
    return false;
}

// Picking the model is not a pure query: getAnimation receives the addresses of the remembered
// model index and the cycle counter and may change both. Callers that only want to place an effect
// go through the same bookkeeping as drawing does.
const Shared::Graphics::Model *Unit::getCurrentModelPtr() {
    if (currSkill == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "currSkill == NULL"));
    }
    // Remembered before the call below, which can overwrite the member; without this copy a change
    // of model could not be noticed.
    const int lastIndex = lastModelIndexForCurrSkillType;
    const Shared::Graphics::Model *model =
        currSkill->getAnimation(static_cast<float>(animProgress) / static_cast<float>(progressCycle), this,
                                &lastModelIndexForCurrSkillType, &animationRandomCycleCount);
    if (lastModelIndexForCurrSkillType != lastIndex) {
        ++animationRandomCycleCount;
        // The counter wraps at the number of animations, so with three of them a count of 2 is
        // followed by 0.
        if (animationRandomCycleCount >= currSkill->getAnimationCount()) {
            animationRandomCycleCount = 0;
        }
    }
    return model;
}

// The info is filled only when the front command is a build command; otherwise it goes back as its
// constructor left it.
Unit::BuildCommandPendingInfo Unit::getBuildCommandPendingInfo() const {
    BuildCommandPendingInfo info;
    const Command *command = getCurrCommand();
    if (command != nullptr && command->getCommandType()->getClass() == ccBuild) {
        info.unit = this;
        info.buildFacing = command->getFacing();
        info.pos = command->getPos();
        info.buildUnit = command->getUnitType();
    }
    return info;
}

// Returns -1 when the current command produces nothing, which callers must tell apart from 0, a
// production that has just begun.
int Unit::getProductionPercent() const {
    const Command *command = getCurrCommand();
    const ProducibleType *produced = command != nullptr ? command->getCommandType()->getProducedType() : nullptr;
    if (produced == nullptr) {
        return -1;
    }
    const int64_t productionTime = produced->getProductionTime();
    // A production time of zero would divide by zero below, so such an item is reported as 0
    // percent.
    if (productionTime == 0) {
        return 0;
    }
    // Multiplied in 64 bits, since a progress of 30000000 times 100 no longer fits an int. A
    // progress of 45 out of 60 gives 75; 70 out of 60 gives 116, which the next line cuts to 100.
    const int64_t percent = static_cast<int64_t>(progress2) * 100 / productionTime;
    return static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(100, percent)));
}

// Works for a unit without a type too, leaving the name empty. The name is the untranslated one,
// so the text does not depend on the player's language.
std::string Unit::getPickName() const {
    return std::to_string(id) + " - " + (type != nullptr ? type->getName(false) : std::string()) + " : " +
           pos.toText();
}

// Joins the entries that decHp records while diagnostics are on. A space follows every entry, the
// last one included.
std::string Unit::getNetworkCRCDecHpText() const {
    std::string text;
    for (const std::string &entry : networkCRCDecHpList) {
        text += entry + " ";
    }
    return text;
}

}}  // namespace Zorvan::Game
