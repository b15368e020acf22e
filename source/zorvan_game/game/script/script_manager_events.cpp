// The script events: what the world and the units tell the scenario script.

#include <exception>
#include <string>

#include "game/script/script_manager.h"
#include "type_instances/unit.h"
#include "types/unit_type.h"
#include "util/system_flags.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

using Shared::Util::SystemFlags;

namespace {

// Made once: every change of a followed unit calls it.
const std::string unitTriggerHandler = "unitTriggerEvent";
// Made once: a handler's name past 15 bytes allocates as a text, and every
// delivered load calls this one.
const std::string resourceHarvestedHandler = "resourceHarvested";

}  // namespace

void ScriptManager::traceEvent(const char *function, int line) {
    if (SystemFlags::getFlagsForType(SystemFlags::debugLUA).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugLUA, "In [%s::%s Line: %d]\n", __FILE_NAME__, function, line);
    }
}

bool ScriptManager::callEventHandler(const std::string &functionName) {
    try {
        luaScript.beginCall(functionName);
        luaScript.endCall();
        return true;
    } catch (const std::exception &error) {
        // A broken or runaway handler must not take the world's frame with it:
        // the player sees the error and the match goes on.
        reportError(nullptr, error, __FILE__, functionName.c_str(), __LINE__);
        return false;
    }
}

void ScriptManager::onUnitCreated(const Unit *unit) {
    traceEvent(__FUNCTION__, __LINE__);
    // Units that come back while a saved game is restored are no news.
    if (rootNode != nullptr || unit == nullptr) {
        return;
    }
    lastCreatedUnitName = unit->getType()->getContentName();
    lastCreatedUnitId = unit->getId();
    if (callEventHandler("unitCreated")) {
        typedHandlerName.assign("unitCreatedOfType_");
        typedHandlerName.append(unit->getType()->getContentName());
        callEventHandler(typedHandlerName);
    }
}

void ScriptManager::onUnitDied(const Unit *unit) {
    traceEvent(__FUNCTION__, __LINE__);
    if (rootNode != nullptr || unit == nullptr) {
        return;
    }
    const int killerId = unit->getLastAttackerUnitId();
    if (killerId >= 0) {
        const Unit *killer = world != nullptr ? world->lookupUnitById(killerId) : nullptr;
        if (killer != nullptr) {
            lastAttackingUnitName = killer->getType()->getContentName();
            lastAttackingUnitId = killer->getId();
            lastDeadUnitKillerName = lastAttackingUnitName;
            lastDeadUnitKillerId = lastAttackingUnitId;
        } else {
            // The killer died or left meanwhile.
            lastDeadUnitKillerName.clear();
            lastDeadUnitKillerId = -1;
        }
    }
    lastAttackedUnitName = unit->getType()->getContentName();
    lastAttackedUnitId = unit->getId();
    lastDeadUnitName = lastAttackedUnitName;
    lastDeadUnitId = lastAttackedUnitId;
    lastDeadUnitCauseOfDeath = unit->getCauseOfDeath();
    callEventHandler("unitDied");
}

void ScriptManager::onUnitAttacked(const Unit *attacked) {
    traceEvent(__FUNCTION__, __LINE__);
    if (rootNode != nullptr || attacked == nullptr) {
        return;
    }
    lastAttackedUnitName = attacked->getType()->getContentName();
    lastAttackedUnitId = attacked->getId();
    callEventHandler("unitAttacked");
}

void ScriptManager::onUnitAttacking(const Unit *attacker) {
    traceEvent(__FUNCTION__, __LINE__);
    if (rootNode != nullptr || attacker == nullptr) {
        return;
    }
    lastAttackingUnitName = attacker->getType()->getContentName();
    lastAttackingUnitId = attacker->getId();
    callEventHandler("unitAttacking");
}

void ScriptManager::onResourceHarvested() {
    traceEvent(__FUNCTION__, __LINE__);
    if (rootNode != nullptr) {
        return;
    }
    callEventHandler(resourceHarvestedHandler);
}

void ScriptManager::onGameOver(bool won) {
    traceEvent(__FUNCTION__, __LINE__);
    gameWon = won;
    callEventHandler("gameOver");
}

void ScriptManager::onUnitTriggerEvent(const Unit *unit, UnitTriggerEvent event) {
    // Raised for every change of every unit: only the followed ones cost more
    // than a look-up.
    if (unit == nullptr || unitTriggerEventList.empty() ||
        unitTriggerEventList.find(unit->getId()) == unitTriggerEventList.end()) {
        return;
    }
    lastUnitTriggerEventUnitId = unit->getId();
    lastUnitTriggerEventType = event;
    callEventHandler(unitTriggerHandler);
}

}}  // namespace Zorvan::Game
