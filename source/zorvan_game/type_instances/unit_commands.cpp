// The unit's command queue: admission, costs and refunds, queueing and the
// right-click choice.

#include <iterator>

#include "facilities/game_constants.h"
#include "game/game.h"
#include "global/lang.h"
#include "platform/sdl/mutex.h"
#include "platform/sdl/thread.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/object.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "types/command_type.h"
#include "types/morph_command_type.h"
#include "types/resource_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"
#include "types/upgrade_command_type.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

bool isAttackClass(CommandClass commandClass) { return commandClass == ccAttack || commandClass == ccAttackStopped; }

std::string reqsText(const std::string &what) {
    return " - " + Lang::getInstance().getString("Reqs") + " : " + what;
}

const UpgradeCommandType *upgradeCommandOf(const CommandType *commandType) {
    return commandType->getClass() == ccUpgrade ? dynamic_cast<const UpgradeCommandType *>(commandType) : nullptr;
}

}  // namespace

namespace {

// Spare list nodes of the orders' queues, per thread (a queue changes under
// its unit's lock, on whichever thread holds it).
const std::size_t spareCommandNodeLimit = 1024;

std::list<Command *> &spareCommandNodes() {
    thread_local std::list<Command *> spare;
    return spare;
}

}  // namespace

std::list<Command *>::iterator Unit::dropCommandNode(std::list<Command *>::iterator at) {
    const std::list<Command *>::iterator next = std::next(at);
    std::list<Command *> &spare = spareCommandNodes();
    if (spare.size() < spareCommandNodeLimit) {
        spare.splice(spare.end(), commands, at);
    } else {
        commands.erase(at);
    }
    return next;
}

void Unit::queueCommandNode(Command *command) {
    std::list<Command *> &spare = spareCommandNodes();
    if (spare.empty()) {
        commands.push_back(command);
        return;
    }
    commands.splice(commands.end(), spare, spare.begin());
    commands.back() = command;
}

CommandResult Unit::giveCommand(Command *command, bool tryQueue) {
    changedActiveCommand = false;
    if (command == nullptr) {
        throw talvor_runtime_error("command == NULL");
    }
    if (command->getCommandType() == nullptr) {
        delete command;
        throw talvor_runtime_error("command->getCommandType() == NULL");
    }
    const int priority = command->getPriority();
    const CommandQueueMode mode = command->getCommandType()->getQueueMode();
    const bool queueable = mode == alwaysQueued || (tryQueue && (mode == queuedOnRequest || mode == queuedOnRequestLast));
    // Orders undone but still queued, dropped when the new one is queued.
    std::size_t replaced = 0;
    if (queueable) {
        if (!(mode == alwaysQueued && tryQueue)) {
            for (auto it = commands.begin(); it != commands.end();) {
                if ((*it)->getPriority() < priority) {
                    MutexLocker locker(&commandsMutex, CODE_AT_LINE);
                    if (it == commands.begin()) {
                        currentUnitTitle.clear();
                        unitPath->clear();
                    }
                    undoCommand(*it);
                    delete *it;
                    it = dropCommandNode(it);
                } else {
                    ++it;
                }
            }
        }
        if (!commands.empty()) {
            const CommandQueueMode lastMode = commands.back()->getCommandType()->getQueueMode();
            if (lastMode == neverQueued || lastMode == queuedOnRequestLast) {
                cancelCommand();
            }
        }
    } else {
        bool switched = false;
        if (!commands.empty()) {
            const CommandClass current = commands.front()->getCommandType()->getClass();
            const CommandClass next = command->getCommandType()->getClass();
            if (current != next && (isAttackClass(current) || isAttackClass(next))) {
                lastChangedActiveCommandFrame = changedActiveCommandFrame;
                changedActiveCommandFrame = static_cast<uint32_t>(getWorldFrameCount());
                switched = true;
            }
        }
        undoAllCommands();
        replaced = commands.size();
        changedActiveCommand = switched;
    }
    CommandResult result;
    bool admitted = false;
    try {
        result = checkCommand(command);
        admitted = result.code == crSuccess;
        if (admitted) {
            applyCommand(command);
        }
    } catch (...) {
        // The replaced orders are undone already: left queued, a later
        // clear would undo them, and refund their costs, a second time. The
        // order given is the unit's to delete, as a refused one is.
        dropUndoneCommands(replaced, nullptr);
        delete command;
        changedActiveCommand = false;
        throw;
    }
    dropUndoneCommands(replaced, admitted ? command : nullptr);
    if (!admitted) {
        delete command;
        changedActiveCommand = false;
    }
    return result;
}

// The replaced orders (undone already, as clearCommands does) leave the queue
// and the new one joins it under one hold of the lock instead of one for
// each: a computer player that unblocks its units gives each of hundreds of
// them up to fifteen orders in turn in one frame. The new order takes the
// last replaced one's place in the list, which saves giving a list node back
// and taking a new one.
void Unit::dropUndoneCommands(std::size_t undone, Command *joining) {
    if (undone == 0 && joining == nullptr) {
        return;
    }
    MutexLocker locker(&commandsMutex, CODE_AT_LINE);
    for (; undone > 1; --undone) {
        delete commands.back();
        dropCommandNode(std::prev(commands.end()));
    }
    if (undone == 1) {
        delete commands.back();
        if (joining != nullptr) {
            commands.back() = joining;
        } else {
            dropCommandNode(std::prev(commands.end()));
        }
    } else if (joining != nullptr) {
        queueCommandNode(joining);
    }
}

void Unit::undoAllCommands() {
    currentUnitTitle.clear();
    unitPath->clear();
    // Last to first, the order in which they leave the queue: undoCommand
    // asks only whether an order is the queue's front, which stays so
    // until it is the last one left.
    for (auto it = commands.rbegin(); it != commands.rend(); ++it) {
        undoCommand(*it);
    }
    changedActiveCommand = false;
}

CommandResult Unit::checkCommand(const Command *command, bool withTexts) const {
    CommandResult result;
    if (command == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "command == NULL"));
    }
    const CommandType *commandType = command->getCommandType();
    if (commandType == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "command->getCommandType() == NULL"));
    }
    const Unit *target = command->getUnit();
    const bool admitted = isOperative() && target != this && type->hasCommandType(commandType) &&
                          (ignoreCheckCommand || faction->reqsOk(commandType));
    if (!admitted) {
        const bool selfRepair = target == this && commandType->getClass() == ccRepair &&
                                type->getFirstRepairCommand(type) != nullptr;
        if (!selfRepair) {
            result.code = crFailUndefined;
            return result;
        }
    }
    if (!map->isInside(command->getPos())) {
        result.code = crFailUndefined;
        return result;
    }
    const ProducibleType *produced = commandType->getProducedType();
    if (produced != nullptr && !ignoreCheckCommand) {
        if (!faction->reqsOk(static_cast<const RequirableType *>(produced))) {
            result.code = crFailReqs;
            if (withTexts) {
                result.text = reqsText(produced->getUnitAndUpgradeReqDesc(false, showTranslatedTechTree()));
            }
            return result;
        }
        if (!faction->checkCosts(produced, commandType)) {
            result.code = crFailRes;
            if (withTexts) {
                result.text = reqsText(produced->getResourceReqDesc(false, showTranslatedTechTree()));
            }
            return result;
        }
    }
    if (commandType->getClass() == ccBuild) {
        const UnitType *builtUnit = command->getUnitType();
        if (builtUnit == nullptr) {
            throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "builtUnit == NULL"));
        }
        if (!faction->reqsOk(static_cast<const RequirableType *>(builtUnit))) {
            result.code = crFailReqs;
            if (withTexts) {
                result.text = reqsText(builtUnit->getUnitAndUpgradeReqDesc(false, showTranslatedTechTree()));
            }
            return result;
        }
        if (!faction->checkCosts(builtUnit, nullptr)) {
            result.code = crFailRes;
            if (withTexts) {
                result.text = reqsText(builtUnit->getResourceReqDesc(false, showTranslatedTechTree()));
            }
            return result;
        }
    } else if (commandType->getClass() == ccUpgrade) {
        const UpgradeCommandType *upgrade = upgradeCommandOf(commandType);
        if (upgrade != nullptr && faction->getUpgradeManager()->isUpgradingOrUpgraded(upgrade->getProducedUpgrade())) {
            result.code = crFailUndefined;
            return result;
        }
    }
    return result;
}

void Unit::applyCommand(const Command *command) {
    if (command == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "command == NULL"));
    }
    const CommandType *commandType = command->getCommandType();
    if (commandType == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "command->getCommandType() == NULL"));
    }
    const ProducibleType *produced = commandType->getProducedType();
    if (produced != nullptr) {
        faction->applyCosts(produced, commandType);
    }
    if (commandType->getClass() == ccBuild) {
        faction->applyCosts(command->getUnitType(), commandType);
    } else if (commandType->getClass() == ccUpgrade) {
        const UpgradeCommandType *upgrade = upgradeCommandOf(commandType);
        if (upgrade == nullptr) {
            throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "uct == NULL"));
        }
        faction->startUpgrade(upgrade->getProducedUpgrade());
    }
}

int Unit::undoCommand(const Command *command) {
    if (command == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "command == NULL"));
    }
    const CommandType *commandType = command->getCommandType();
    if (commandType == nullptr) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "command->getCommandType() == NULL"));
    }
    if (!commands.empty() && command == commands.front() && commandType->getClass() == ccMorph &&
        currSkill->getClass() == scMorph) {
        map->releaseUnitCells(this, getPos(), false);
        map->occupyUnitCells(this, getPos(), true, false);
    }
    const ProducibleType *produced = commandType->getProducedType();
    if (produced != nullptr) {
        faction->deApplyCosts(produced, commandType);
    }
    if (commandType->getClass() == ccBuild) {
        // Once construction has begun the building's cost is not refunded;
        // an order still waiting behind the one being built never began.
        const bool placed = command->getUnitRef().getUnitId() >= 0;
        const bool building = !commands.empty() && command == commands.front() && currSkill->getClass() == scBuild;
        if (!placed && !building) {
            faction->deApplyCosts(command->getUnitType(), commandType);
        }
    } else if (commandType->getClass() == ccUpgrade) {
        const UpgradeCommandType *upgrade = upgradeCommandOf(commandType);
        if (upgrade == nullptr) {
            throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "uct == NULL"));
        }
        faction->cancelUpgrade(upgrade->getProducedUpgrade());
    }
    retryCurrCommandCount = 0;
    currentUnitTitle.clear();
    return 0;
}

int Unit::cancelCommand() { return cancelQueuedCommand(false); }

int Unit::finishCommand() {
    changedActiveCommand = false;
    retryCurrCommandCount = 0;
    currentUnitTitle.clear();
    if (commands.empty()) {
        return crFailUndefined;
    }
    {
        MutexLocker locker(&commandsMutex, CODE_AT_LINE);
        delete commands.front();
        dropCommandNode(commands.begin());
    }
    unitPath->clear();
    // Orders aimed at a unit that has since gone or died can no longer be
    // carried out and are dropped; orders on live units, of this faction or
    // another, stay. The walk stops at the first order that keeps its place.
    while (!commands.empty()) {
        const Command *next = commands.front();
        if (next->getUnitRef().getFaction() == nullptr) {
            break;
        }
        const Unit *target = next->getUnit();
        if (target != nullptr && target->isAlive()) {
            break;
        }
        MutexLocker locker(&commandsMutex, CODE_AT_LINE);
        delete commands.front();
        dropCommandNode(commands.begin());
    }
    return crSuccess;
}

void Unit::clearCommands() {
    undoAllCommands();
    dropUndoneCommands(commands.size(), nullptr);
}

void Unit::replaceCurrCommand(Command *command) {
    MutexLocker locker(&commandsMutex, CODE_AT_LINE);
    if (commands.empty()) {
        throw talvor_runtime_error(unitError(__FUNCTION__, __LINE__, "commands.empty() == true"));
    }
    commands.front() = command;
    currentUnitTitle.clear();
}

Command *Unit::getCurrCommand() const {
    // The queue changes only on the main thread, under the mutex for the
    // workers that read it meanwhile; a read on the main thread therefore
    // never meets a change and needs no lock. The computer players' rules
    // and the updater ask for the current command of many units in every
    // frame, and taking the lock was a large share of their cost.
    if (Shared::Platform::isMainThread()) {
        return commands.empty() ? nullptr : commands.front();
    }
    MutexLocker locker(&commandsMutex, CODE_AT_LINE);
    return commands.empty() ? nullptr : commands.front();
}

bool Unit::hasAnyCommand(bool ignoreStopCommands) const {
    if (!ignoreStopCommands) {
        return !commands.empty();
    }
    for (const Command *command : commands) {
        if (command->getCommandType()->getClass() != ccStop) {
            return true;
        }
    }
    return false;
}

int Unit::getCommandSize() const { return static_cast<int>(commands.size()); }

int Unit::countQueuedProductionOf(const UnitType *unitType) const {
    int count = 0;
    for (const Command *command : commands) {
        const CommandType *commandType = command->getCommandType();
        const CommandClass commandClass = commandType->getClass();
        if ((commandClass == ccProduce || commandClass == ccMorph) && commandType->getProducedType() == unitType) {
            ++count;
        } else if (commandClass == ccBuild && command->getUnitType() == unitType && command->getUnit() == nullptr) {
            ++count;
        }
    }
    return count;
}

const CommandType *Unit::computeCommandType(const Vec2i &position, const Unit *targetUnit) const {
    checkType(__FUNCTION__, __LINE__);
    // A click (or a peer's record) may name a cell beyond the map's edge: the
    // order is still chosen from it, as open ground there is nothing to
    // harvest or repair; the order itself goes to the clamped cell.
    const bool onMap = map->isInside(position) && map->isInsideSurface(Map::toSurfCoords(position));
    const CommandType *commandType = nullptr;
    if (targetUnit == nullptr && !onMap) {
        commandType = type->getFirstCommandTypeOfClass(ccMove);
    } else if (targetUnit == nullptr) {
        const Object *object = map->getSurfaceCell(Map::toSurfCoords(position))->getObject();
        if (object != nullptr && object->getResource() != nullptr) {
            commandType = type->getFirstHarvestCommand(object->getResource()->getType(), faction);
        }
        if (commandType == nullptr) {
            const Unit *there = map->getCell(position)->getUnit(currField);
            if (there != nullptr && there->getFaction() == faction && (there->isBeingBuilt() || there->isDamaged())) {
                commandType = type->getFirstRepairCommand(there->getType());
            }
            if (commandType == nullptr) {
                commandType = type->getFirstCommandTypeOfClass(ccMove);
            }
        }
    } else if (!isAlly(targetUnit)) {
        commandType = type->getFirstAttackCommand(static_cast<Field>(targetUnit->getCurrField()));
    } else {
        if (targetUnit->isBeingBuilt() || targetUnit->isDamaged()) {
            commandType = type->getFirstRepairCommand(targetUnit->getType());
        }
        if (commandType == nullptr && targetUnit->getFaction() == faction && targetUnit->isAlive() &&
            !targetUnit->isBeingBuilt() && loadType != nullptr && loadCount != 0 &&
            targetUnit->getType()->getStore(loadType) > 0) {
            commandType = type->getHarvestEmergencyReturnCommand();
        }
    }
    return commandType != nullptr ? commandType : type->getFirstCommandTypeOfClass(ccMove);
}

}}  // namespace Zorvan::Game
