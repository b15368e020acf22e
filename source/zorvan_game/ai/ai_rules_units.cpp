/*
 * Each rule splits its work in two: test() looks for something to do and keeps what it found in
 * the rule's fields, and execute() acts on those fields without checking them again. So execute()
 * belongs right after a test() that returned true, while the indexes still name the same units.
 * Most rules here only pass the question and the order on to the Ai. The repair rule does its own
 * search over the player's units, first for damaged worker bases and then for any damaged unit,
 * and gives the commands itself.
 */
#include "ai/ai_rules_units.h"

#include "ai/ai.h"
#include "ai/ai_interface.h"
#include "ai/ai_rule_support.h"
#include "type_instances/command.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/repair_command_type.h"
#include "types/skill_type.h"
#include "types/unit_type.h"

namespace Zorvan { namespace Game {

using namespace AiRuleSupport;

namespace {

// A moving unit counts as available, so a new order may replace its walk.
bool isIdleOrMoving(const Unit *unit) { return currentSkillIs(unit, scStop) || currentSkillIs(unit, scMove); }

// The unit's repair command type (the first of its class), null for a unit
// that cannot repair.
const RepairCommandType *repairCommandOf(const Unit *unit) {
    return dynamic_cast<const RepairCommandType *>(unit->getType()->getFirstCommandTypeOfClass(ccRepair));
}

bool canRepair(const Unit *repairer, const Unit *damaged) {
    const RepairCommandType *repair = repairCommandOf(repairer);
    return repair != nullptr && repair->isRepairableUnitType(damaged->getType());
}

// A store that produces (or morphs into) units that harvest: losing it would
// stop the economy, so it gets several repairers at once.
bool isWorkerBase(const Unit *unit) {
    // Both halves must hold: the type stores some resource, and one of its commands makes a unit
    // type that has a harvest command. A store without such a command is repaired like any other
    // unit.
    const UnitType *type = unit->getType();
    if (type->getStoredResourceCount() == 0) {
        return false;
    }
    for (int i = 0; i < type->getCommandTypeCount(); ++i) {
        const UnitType *made = madeUnitType(type->getCommandType(i));
        if (made != nullptr && made->getFirstCommandTypeOfClass(ccHarvest) != nullptr) {
            return true;
        }
    }
    return false;
}

// The cell a repairer is sent to: the first cell of the footprint the unit
// really covers.
Vec2i firstOccupiedCell(const Unit *unit) { return unit->getType()->getFirstOccupiedCellInCellMap(unit->getPos()); }

}  // namespace

AiRuleWorkerHarvest::AiRuleWorkerHarvest(Ai *ai) : AiRule(ai) {}

bool AiRuleWorkerHarvest::test() { return ai->pickAbleUnit(&idleWorkerIndex, ccHarvest, true); }

void AiRuleWorkerHarvest::execute() { ai->sendToHarvest(idleWorkerIndex); }

AiRuleRefreshHarvester::AiRuleRefreshHarvester(Ai *ai) : AiRule(ai) {}

bool AiRuleRefreshHarvester::test() { return ai->pickUnitDoing(&harvesterIndex, ccHarvest, ccHarvest); }

void AiRuleRefreshHarvester::execute() { ai->sendToHarvest(harvesterIndex); }

bool AiRuleScoutPatrol::test() { return ai->isBaseStable(); }

void AiRuleScoutPatrol::execute() { ai->sendScoutPatrol(); }

bool AiRuleUnBlock::test() { return ai->haveBlockedUnits(); }

void AiRuleUnBlock::execute() { ai->unblockUnits(); }

AiRuleReturnBase::AiRuleReturnBase(Ai *ai) : AiRule(ai) {}

bool AiRuleReturnBase::test() { return ai->pickAbleUnit(&idleUnitIndex, ccMove, true); }

void AiRuleReturnBase::execute() { ai->returnBase(idleUnitIndex); }

AiRuleMassiveAttack::AiRuleMassiveAttack(Ai *ai) : AiRule(ai), attackPosition(0, 0) {}

// Chooses reach and strength together: an unstable base looks 25 cells far with ultraAttack true,
// a stable one looks everywhere with ultraAttack false. Both are set anew on each call, so nothing
// lingers from an earlier test.
bool AiRuleMassiveAttack::test() {
    int radius = baseRadius;
    ultraAttack = true;
    if (ai->isBaseStable()) {
        ultraAttack = false;
        // The largest 32-bit int, in effect no distance limit.
        radius = 2147483647;
    }
    return ai->isUnderAttack(&attackPosition, &attackField, radius);
}

void AiRuleMassiveAttack::execute() { ai->launchMassiveAttack(attackPosition, attackField, ultraAttack); }

AiRuleRepair::AiRuleRepair(Ai *ai) : AiRule(ai) {}

// The limit grows in steps: 6 workers or fewer give 1, 7 give 2, 9 give 3, 11 give 5, and 13 or
// more give 7. It is never 0; only execute() can lower it that far.
int AiRuleRepair::maxRepairers(int workerCount) {
    if (workerCount <= 6) {
        return 1;
    }
    if (workerCount <= 8) {
        return 2;
    }
    if (workerCount <= 10) {
        return 3;
    }
    return workerCount <= 12 ? 5 : 7;
}

bool AiRuleRepair::test() {
    // Worker bases must come first: testDamagedUnits() resets damagedIsWorkerBase, which execute()
    // needs to still be true for a base found here.
    if (testWorkerBases()) {
        return true;
    }
    return testDamagedUnits();
}

// Takes the first damaged worker base, in unit order, that has an able candidate and fewer
// repairers than the limit. The fields are written only on success.
bool AiRuleRepair::testWorkerBases() {
    const AiInterface *aiInterface = ai->getAiInterface();
    const int unitCount = aiInterface->getMyUnitCount();
    const int maxCount = maxRepairers(ai->countUnitsOfClass(ucWorker));
    for (int i = 0; i < unitCount; ++i) {
        const Unit *damaged = aiInterface->getMyUnit(i);
        if (damaged->getHpRatio() >= 1.0f || !isWorkerBase(damaged)) {
            continue;
        }
        bool candidate = false;
        int repairersOnIt = 0;
        for (int j = 0; j < unitCount; ++j) {
            const Unit *repairer = aiInterface->getMyUnit(j);
            if (repairCommandOf(repairer) == nullptr) {
                continue;
            }
            // At a ratio of 0.6 or less every unit with a repair command takes this branch, so
            // repairersOnIt stays 0 and the limit is left to the count in execute().
            if (isIdleOrMoving(repairer) || damaged->getHpRatio() <= 0.6f) {
                candidate = candidate || canRepair(repairer, damaged);
            } else if (currentSkillIs(repairer, scRepair) && currentCommandIs(repairer, ccRepair) &&
                       repairer->getCurrCommand()->getUnit() != nullptr &&
                       repairer->getCurrCommand()->getUnit()->getId() == damaged->getId()) {
                ++repairersOnIt;
            }
        }
        // With 8 workers maxCount is 2: a base that already has two repairers is passed over and
        // the scan goes on to the next one.
        if (candidate && repairersOnIt < maxCount) {
            damagedIndex = i;
            damagedIsWorkerBase = true;
            return true;
        }
    }
    return false;
}

// Walks all pairs of a damaged unit and an idle or moving repairer able to mend it. If both draws
// are equally likely, three such pairs are chosen with chances 1/2, 1/4 and 1/4. A unit with
// several able repairers gets a draw for each of them.
bool AiRuleRepair::testDamagedUnits() {
    damagedIsWorkerBase = false;
    damagedIndex = -1;
    const AiInterface *aiInterface = ai->getAiInterface();
    const int unitCount = aiInterface->getMyUnitCount();
    for (int i = 0; i < unitCount; ++i) {
        const Unit *damaged = aiInterface->getMyUnit(i);
        if (damaged->getHpRatio() >= 1.0f) {
            continue;
        }
        for (int j = 0; j < unitCount; ++j) {
            const Unit *repairer = aiInterface->getMyUnit(j);
            if (!isIdleOrMoving(repairer) || !canRepair(repairer, damaged)) {
                continue;
            }
            damagedIndex = i;
            // One draw per pair, so that the choice among the candidates is
            // random; the last candidate stays chosen when every draw gives 1.
            if (ai->getRandom()->randRange(0, 1) == 0) {
                return true;
            }
        }
    }
    return damagedIndex != -1;
}

// Compares types, not targets: a repairer at work on another unit counts too if its command could
// mend this unit's type. testWorkerBases() counts by the target's id instead.
int AiRuleRepair::countRepairsInProgress(const Unit *damaged) const {
    const AiInterface *aiInterface = ai->getAiInterface();
    int count = 0;
    for (int i = 0; i < aiInterface->getMyUnitCount(); ++i) {
        const Unit *unit = aiInterface->getMyUnit(i);
        const auto *repair = dynamic_cast<const RepairCommandType *>(currentCommandType(unit));
        if (repair != nullptr && repair->isRepairableUnitType(damaged->getType())) {
            ++count;
        }
    }
    return count;
}

// Works out the limit, subtracts nothing for units merely on their way elsewhere, and hands out
// orders until it is reached. With 13 workers a finished worker base may have 7 repairers, another
// unit 2, which the control type can lower further.
void AiRuleRepair::execute() {
    AiInterface *aiInterface = ai->getAiInterface();
    const Unit *damaged = aiInterface->getMyUnit(damagedIndex);
    int maxCount = maxRepairers(ai->countUnitsOfClass(ucWorker));
    // Only a finished worker base is worth more than two repairers.
    if (maxCount > 2 && (currentSkillIs(damaged, scBeBuilt) || !damagedIsWorkerBase)) {
        maxCount = 2;
    }
    const ControlType level = static_cast<ControlType>(aiInterface->getControlType());
    // The control type holds back only ordinary repairs; a worker base keeps its limit at every
    // level.
    if (!damagedIsWorkerBase) {
        if (isCpuEasyLevel(level)) {
            maxCount = 0;
        } else if (isCpuNormalLevel(level)) {
            maxCount = 1;
        }
    }
    int count = countRepairsInProgress(damaged);
    // A limit of 0 always ends here, so an easy player repairs nothing but worker bases.
    if (count >= maxCount) {
        return;
    }
    // The group id is drawn with the first order, so a call that finds no repairer uses none, and
    // all orders of one call share it.
    int commandGroupId = -1;
    for (int i = 0; i < aiInterface->getMyUnitCount(); ++i) {
        const Unit *repairer = aiInterface->getMyUnit(i);
        const RepairCommandType *repair = repairCommandOf(repairer);
        if (repair == nullptr) {
            continue;
        }
        // Busy units leave their work only for a badly damaged unit, and
        // never a building or a production.
        if (!isIdleOrMoving(repairer) && damaged->getHpRatio() > 0.6f) {
            continue;
        }
        // Needed besides the test above: a unit walking to its building site passes there as
        // moving, and only its command shows that it is taken.
        if (currentCommandIs(repairer, ccBuild) || currentCommandIs(repairer, ccProduce)) {
            continue;
        }
        if (!repair->isRepairableUnitType(damaged->getType())) {
            continue;
        }
        if (count < maxCount) {
            if (commandGroupId == -1) {
                commandGroupId = aiInterface->getNextCommandGroupId();
            }
            aiInterface->giveCommand(i, repair, firstOccupiedCell(damaged), commandGroupId);
            aiInterface->writeLog(3, "Repairing order issued");
            ++count;
        }
        // An ordinary unit gets one new repairer per call even when the limit is 2. A worker base
        // is filled up at once: with 9 workers and one repair in progress, two more orders go out.
        if (!damagedIsWorkerBase || count >= maxCount) {
            return;
        }
    }
}

}}  // namespace Zorvan::Game
