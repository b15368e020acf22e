/*
 * Decides what a computer player builds, which upgrades it starts and where it expands, mostly by
 * passing tasks through the Ai's queue. A rule's test leaves its finding in members, and execute
 * relies on them, so it may run only after a test that returned true. A build or upgrade task that
 * names no type is generic: handling it gives no order but queues a specific task, and a later
 * turn of the same rule turns that one into a unit command. The farm and expansion rules only add
 * priority build tasks, which the build rule carries out.
 */
#include "ai/ai_rules_building.h"

#include <algorithm>

#include "ai/ai.h"
#include "ai/ai_interface.h"
#include "ai/ai_rule_support.h"
#include "ai/ai_task.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/upgrade_manager.h"
#include "types/ai_behavior_unit_category.h"
#include "types/build_command_type.h"
#include "types/command_type.h"
#include "types/faction_type.h"
#include "types/resource_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "types/upgrade_command_type.h"
#include "types/upgrade_type.h"
#include "util/streflop_math.h"
#include "world/cell.h"
#include "world/map.h"

namespace Zorvan { namespace Game {

using namespace AiRuleSupport;
using Shared::Util::streflopSqrtf;

namespace {

// A null command type is accepted, since dynamic_cast of null gives null; the result is then null,
// as for any command that is not an upgrade.
const UpgradeType *upgradeOf(const CommandType *commandType) {
    const auto *upgrade = dynamic_cast<const UpgradeCommandType *>(commandType);
    return upgrade != nullptr ? upgrade->getProducedUpgrade() : nullptr;
}

bool canAttack(const UnitType *type) {
    return type->getFirstCommandTypeOfClass(ccAttack) != nullptr ||
           type->getFirstCommandTypeOfClass(ccAttackStopped) != nullptr;
}

}  // namespace

// --- Build one farm ---

bool AiRuleBuildOneFarm::test() {
    // Looks for a unit type that can produce something with a negative cost in a consumable
    // resource, meaning the product supplies it. The first such type that the faction has none of,
    // whose produce command meets its requirements and which some unit can make, wins. The order
    // of the faction's unit types therefore decides between several candidates.
    AiInterface *aiInterface = ai->getAiInterface();
    const FactionType *factionType = aiInterface->getMyFactionType();
    const Faction *faction = aiInterface->getMyFaction();
    for (int t = 0; t < factionType->getUnitTypeCount(); ++t) {
        const UnitType *farm = factionType->getUnitType(t);
        for (int c = 0; c < farm->getCommandTypeCount(); ++c) {
            const CommandType *commandType = farm->getCommandType(c);
            if (commandType == nullptr || commandType->getClass() != ccProduce) {
                continue;
            }
            const UnitType *produced = madeUnitType(commandType);
            if (produced == nullptr) {
                continue;
            }
            for (int r = 0; r < produced->getCostCount(); ++r) {
                const Resource *cost = produced->getCost(r);
                if (cost->getAmount() < 0 && cost->getType() != nullptr &&
                    cost->getType()->getClass() == rcConsumable && ai->countUnitsOfType(farm) == 0 &&
                    aiInterface->reqsOk(commandType) && faction->countUnitsAbleToMake(farm, true, true, true)) {
                    farmType = farm;
                    return true;
                }
            }
        }
    }
    return false;
}

// farmType is set only where test returns true.
void AiRuleBuildOneFarm::execute() { ai->addPriorityTask(new BuildTask(farmType)); }

// --- Build ---

bool AiRuleBuild::test() {
    // The downcast rests on the class tag: a task tagged tcBuild must be a BuildTask. A null
    // result passes through the cast unchanged.
    buildTask = static_cast<BuildTask *>(frontTaskOfClass(ai, tcBuild));
    return buildTask != nullptr;
}

void AiRuleBuild::execute() {
    if (buildTask->getUnitType() != nullptr) {
        buildSpecific(buildTask);
    } else {
        buildGeneric(buildTask);
    }
    // The task goes whether or not an order was given, so a building that could not be afforded or
    // placed is dropped, not retried. Removal comes last because the helpers still read the task,
    // and the pointer is cleared so that it does not outlive the task's place in the queue.
    ai->removeTask(buildTask);
    buildTask = nullptr;
}

bool AiRuleBuild::isDefensive(const UnitType *building) { return building->hasSkillClass(scAttack); }

// One produce command that makes a warrior is enough; morph commands do not count here.
bool AiRuleBuild::isWarriorProducer(const UnitType *building) {
    for (int c = 0; c < building->getCommandTypeCount(); ++c) {
        const CommandType *commandType = building->getCommandType(c);
        if (commandType != nullptr && commandType->getClass() == ccProduce) {
            const UnitType *produced = madeUnitType(commandType);
            if (produced != nullptr && produced->isOfClass(ucWarrior)) {
                return true;
            }
        }
    }
    return false;
}

// A negative cost in any resource qualifies, unlike yieldsResource, which asks about a particular
// one.
bool AiRuleBuild::isResourceProducer(const UnitType *building) {
    for (int r = 0; r < building->getCostCount(); ++r) {
        if (building->getCost(r)->getAmount() < 0) {
            return true;
        }
    }
    return false;
}

// Scans the building's square footprint widened by threatMargin on all sides, in each field from
// fLand up. Only living units of another team that have an attack command count, so unarmed
// enemies and allies do not move a site.
bool AiRuleBuild::hasEnemiesNear(const Vec2i &pos, int size) const {
    const AiInterface *aiInterface = ai->getAiInterface();
    const Map *map = aiInterface->getMap();
    const int team = aiInterface->getMyFaction()->getTeam();
    for (int field = fLand; field < fieldCount; ++field) {
        // The upper bound is exclusive: with pos.x 10, size 3 and a margin of 2, x runs from 8 to
        // 14.
        for (int x = pos.x - threatMargin; x < pos.x + size + threatMargin; ++x) {
            for (int y = pos.y - threatMargin; y < pos.y + size + threatMargin; ++y) {
                // Near the map edge the widened square reaches outside, so the bounds check must
                // come before getCell.
                if (!map->isInside(x, y)) {
                    continue;
                }
                const Unit *unit = map->getCell(x, y)->getUnit(field);
                if (unit != nullptr && unit->isAlive() && unit->getFaction()->getTeam() != team &&
                    canAttack(unit->getType())) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Returns basePos unchanged when no threat is near, and also when no better spot is found, so the
// caller always gets a position but not a promise that it is clear of enemies.
Vec2i AiRuleBuild::awayFromEnemies(const Vec2i &basePos, const UnitType *building) const {
    const AiInterface *aiInterface = ai->getAiInterface();
    const int size = building->getSize();
    if (!hasEnemiesNear(basePos, size)) {
        return basePos;
    }
    // The free area includes a ring one cell wide: a building of size 3 at (10, 10) needs the 5 by
    // 5 cells from (9, 9) to be free.
    auto isSafe = [&](const Vec2i &candidate) {
        return aiInterface->isFreeCells(candidate - Vec2i(1, 1), size + 2, fLand) && !hasEnemiesNear(candidate, size);
    };
    // The first fit wins, not the nearest: dy runs through its whole range before dx advances, so
    // offset (0, 5) is tried before (1, 0).
    for (int dx = 0; dx < safeSiteSearch; ++dx) {
        for (int dy = 0; dy < safeSiteSearch; ++dy) {
            if (isSafe(basePos + Vec2i(dx, dy))) {
                return basePos + Vec2i(dx, dy);
            }
        }
    }
    // Only reached when no offset with both parts zero or positive fits; this pass tries those
    // with both parts negative.
    for (int dx = -1; dx >= -safeSiteSearch; --dx) {
        for (int dy = -1; dy >= -safeSiteSearch; --dy) {
            if (isSafe(basePos + Vec2i(dx, dy))) {
                return basePos + Vec2i(dx, dy);
            }
        }
    }
    return basePos;
}

// Tries to turn a task with a named building into one build command. Each early return leaves the
// world as it was, and execute then discards the task.
void AiRuleBuild::buildSpecific(const BuildTask *task) {
    AiInterface *aiInterface = ai->getAiInterface();
    const UnitType *building = task->getUnitType();
    if (!aiInterface->reqsOk(building) || !aiInterface->checkCosts(building, nullptr)) {
        return;
    }
    // builders holds unit indices, and buildCommands is indexed by the same numbers. An index is
    // pushed together with its command, so any unit drawn from builders has at least one command
    // to choose from. The indices are good only while the unit list stays unchanged.
    std::vector<int> builders;
    std::vector<std::vector<const CommandType *>> buildCommands(
        static_cast<std::size_t>(aiInterface->getMyUnitCount()));
    for (int i = 0; i < aiInterface->getMyUnitCount(); ++i) {
        const Unit *unit = aiInterface->getMyUnit(i);
        // A unit already building is passed over, so a new task does not pull it off its work.
        if (currentCommandIs(unit, ccBuild)) {
            continue;
        }
        const UnitType *type = unit->getType();
        for (int c = 0; c < type->getCommandTypeCount(); ++c) {
            const auto *build = dynamic_cast<const BuildCommandType *>(type->getCommandType(c));
            if (build == nullptr) {
                continue;
            }
            for (int b = 0; b < build->getBuildingCount(); ++b) {
                if (build->getBuilding(b) == building && aiInterface->reqsOk(build)) {
                    // A unit is entered once per matching command, so one with two commands for
                    // this building is twice as likely to be drawn as a unit with one.
                    builders.push_back(i);
                    buildCommands[static_cast<std::size_t>(i)].push_back(build);
                }
            }
        }
    }
    if (builders.empty()) {
        return;
    }
    // The draws come in a fixed order, builder first and command last. Moving or adding a draw
    // shifts the generator's later results and so changes the AI's choices.
    const int builder = builders[ai->getRandom()->randRange(0, static_cast<int>(builders.size()) - 1)];
    Vec2i basePos = task->getForcePos() ? task->getPos() : ai->pickBasePosition();
    // A forced position is used as given, without the shift away from enemies.
    if (!task->getForcePos()) {
        basePos = awayFromEnemies(basePos, building);
    }
    Vec2i site;
    if (!ai->findBuildingSite(building, basePos, site)) {
        return;
    }
    const auto &commands = buildCommands[static_cast<std::size_t>(builder)];
    const CommandType *commandType = commands[ai->getRandom()->randRange(0, static_cast<int>(commands.size()) - 1)];
    aiInterface->giveCommand(builder, commandType, site, building);
}

// Chooses a building for a task that names none and queues it as a new task. The faction's own
// list is tried first; only if no entry applies are the buildings its units can make gathered and
// ranked.
void AiRuleBuild::buildGeneric(const BuildTask *task) {
    AiInterface *aiInterface = ai->getAiInterface();
    const ResourceType *resourceType = task->getResourceType();
    const FactionType::UnitTypeAmounts &listed = aiInterface->getMyFactionType()->getAIBehaviorUnits(
        resourceType != nullptr ? aibcResourceProducerUnits : aibcBuildingUnits);
    for (const FactionType::PairPUnitTypeInt &entry : listed) {
        // The number in an entry is a target count: with a target of 3, owning 2 queues another,
        // while owning 3 moves on to the next entry.
        if (ai->countUnitsOfType(entry.first) < entry.second &&
            aiInterface->getMyFaction()->countUnitsAbleToMake(entry.first, true, false, false)) {
            ai->addTask(new BuildTask(entry.first));
            return;
        }
    }
    UnitTypes buildable;
    for (int i = 0; i < aiInterface->getMyUnitCount(); ++i) {
        const UnitType *type = aiInterface->getMyUnit(i)->getType();
        for (int c = 0; c < type->getCommandTypeCount(); ++c) {
            const auto *build = dynamic_cast<const BuildCommandType *>(type->getCommandType(c));
            if (build == nullptr) {
                continue;
            }
            for (int b = 0; b < build->getBuildingCount(); ++b) {
                const UnitType *building = build->getBuilding(b);
                // With a resource type given, only buildings with a negative cost in it pass. The
                // search through buildable keeps each building once, in the order found, which
                // matters because buildBestBuilding takes the first match.
                if (aiInterface->reqsOk(build) && aiInterface->reqsOk(building) &&
                    (resourceType == nullptr || yieldsResource(building, resourceType)) &&
                    std::find(buildable.begin(), buildable.end(), building) == buildable.end()) {
                    buildable.push_back(building);
                }
            }
        }
    }
    buildBestBuilding(buildable);
}

// Queues at most one building. The allowed counts rise with each pass, so scarce types are chosen
// before common ones. An empty list, or one whose types have all passed the limits of the last
// pass, adds nothing.
void AiRuleBuild::buildBestBuilding(const UnitTypes &buildings) {
    // At first only a type the faction lacks; then defensive buildings,
    // warrior producers and resource producers are preferred while they are
    // few.
    typedef bool (*Classifier)(const UnitType *);
    const Classifier preferred[] = {&AiRuleBuild::isDefensive, &AiRuleBuild::isWarriorProducer,
                                    &AiRuleBuild::isResourceProducer};
    for (int i = 0; i < 10; ++i) {
        if (i > 0) {
            for (Classifier isPreferred : preferred) {
                for (const UnitType *building : buildings) {
                    // Preferred types are allowed one more than the rest: in pass 1, a defensive
                    // building already owned twice is still queued, while an ordinary one must be
                    // owned at most once. The classifier order ranks defence above warrior
                    // production, and that above resources.
                    if (isPreferred(building) && ai->countUnitsOfType(building) <= i + 1) {
                        ai->addTask(new BuildTask(building));
                        return;
                    }
                }
            }
        }
        for (const UnitType *building : buildings) {
            if (ai->countUnitsOfType(building) <= i) {
                ai->addTask(new BuildTask(building));
                return;
            }
        }
    }
}

// --- Upgrade ---

bool AiRuleUpgrade::test() {
    // As in the build rule, the tcUpgrade tag is what makes the downcast valid.
    upgradeTask = static_cast<UpgradeTask *>(frontTaskOfClass(ai, tcUpgrade));
    return upgradeTask != nullptr;
}

void AiRuleUpgrade::execute() {
    if (upgradeTask->getUpgradeType() != nullptr) {
        upgradeSpecific(upgradeTask);
    } else {
        upgradeGeneric(upgradeTask);
    }
    ai->removeTask(upgradeTask);
    upgradeTask = nullptr;
}

// The upgrade must not be null, which execute ensures: upgradeOf returns null for other commands,
// so a null here would match those as well.
void AiRuleUpgrade::upgradeSpecific(const UpgradeTask *task) {
    AiInterface *aiInterface = ai->getAiInterface();
    const UpgradeType *upgrade = task->getUpgradeType();
    if (!aiInterface->reqsOk(upgrade) || !aiInterface->checkCosts(upgrade, nullptr)) {
        return;
    }
    // The requirement check is asked anew for every unit: an order given
    // straight to a unit starts the upgrade, and the others then fail it.
    for (int i = 0; i < aiInterface->getMyUnitCount(); ++i) {
        const UnitType *type = aiInterface->getMyUnit(i)->getType();
        for (int c = 0; c < type->getCommandTypeCount(); ++c) {
            const CommandType *commandType = type->getCommandType(c);
            if (upgradeOf(commandType) == upgrade && aiInterface->reqsOk(commandType)) {
                aiInterface->giveCommand(i, commandType, static_cast<const Unit *>(nullptr));
            }
        }
    }
}

// Prefers the first upgrade in the faction's list that some unit offers and that is neither
// finished nor under way; failing that, draws one at random from all offered.
void AiRuleUpgrade::upgradeGeneric(const UpgradeTask *) {
    AiInterface *aiInterface = ai->getAiInterface();
    const Faction *faction = aiInterface->getMyFaction();
    auto offered = [&](const UpgradeType *wanted) {
        for (int i = 0; i < aiInterface->getMyUnitCount(); ++i) {
            const UnitType *type = aiInterface->getMyUnit(i)->getType();
            for (int c = 0; c < type->getCommandTypeCount(); ++c) {
                const CommandType *commandType = type->getCommandType(c);
                if (upgradeOf(commandType) == wanted && aiInterface->reqsOk(commandType)) {
                    return true;
                }
            }
        }
        return false;
    };
    for (const UpgradeType *listed : aiInterface->getMyFactionType()->getAIBehaviorUpgrades()) {
        if (offered(listed) && !faction->getUpgradeManager()->isUpgradingOrUpgraded(listed)) {
            ai->addTask(new UpgradeTask(listed));
            return;
        }
    }
    // Repeats stay, so an upgrade several units offer is more likely.
    std::vector<const UpgradeType *> &upgrades = offeredUpgrades;
    // The vector is a member and keeps its contents between calls, so it must be emptied before
    // being filled again.
    upgrades.clear();
    for (int i = 0; i < aiInterface->getMyUnitCount(); ++i) {
        const UnitType *type = aiInterface->getMyUnit(i)->getType();
        for (int c = 0; c < type->getCommandTypeCount(); ++c) {
            const CommandType *commandType = type->getCommandType(c);
            const UpgradeType *upgrade = upgradeOf(commandType);
            if (upgrade != nullptr && aiInterface->reqsOk(commandType)) {
                upgrades.push_back(upgrade);
            }
        }
    }
    if (!upgrades.empty()) {
        // Nothing is drawn when no upgrade is offered; the check also keeps the upper bound from
        // becoming -1.
        ai->addTask(new UpgradeTask(upgrades[ai->getRandom()->randRange(0, static_cast<int>(upgrades.size()) - 1)]));
    }
}

// --- Expand ---

AiRuleExpand::AiRuleExpand(Ai *ai) : AiRule(ai), expansionPosition(0, 0) {}

// Returns true at the first tech resource used by the faction whose nearest deposit has no store
// within expandDistance. Later resources wait for another test, and expansionPosition and
// storeUnitType keep the values of the one that matched.
bool AiRuleExpand::test() {
    AiInterface *aiInterface = ai->getAiInterface();
    const TechTree *techTree = aiInterface->getTechTree();
    for (int r = 0; r < techTree->getResourceTypeCount(); ++r) {
        const ResourceType *resourceType = techTree->getResourceType(r);
        if (resourceType->getClass() != rcTech ||
            !aiInterface->usesResourceType(aiInterface->getMyFactionType(), resourceType)) {
            continue;
        }
        // The search starts from the home position and leaves its find in expansionPosition, which
        // the distance check below measures from. When nothing is found a scout patrol is sent and
        // the next resource is tried.
        if (!aiInterface->findNearestResource(resourceType, aiInterface->getHomePosition(), &expansionPosition, true)) {
            ai->sendScoutPatrol();
            continue;
        }
        // Cleared for each resource so that a store found for an earlier one is not carried over.
        storeUnitType = nullptr;
        if (aiInterface->getMyUnitCount() == 0) {
            return true;
        }
        int nearestStore = -1;
        for (int i = 0; i < aiInterface->getMyUnitCount(); ++i) {
            const Unit *unit = aiInterface->getMyUnit(i);
            if (unit->getType()->getStore(resourceType) <= 0) {
                continue;
            }
            // Overwritten by each unit that stores the resource, so it ends as the type of the
            // last one in unit order, while nearestStore keeps the shortest distance.
            storeUnitType = unit->getType();
            const Vec2i d = unit->getPos() - expansionPosition;
            // The root comes from streflop, which is made for reproducible floating-point results
            // across machines. The cast drops the fraction: an offset of (10, 10) gives 14.14 and
            // counts as 14.
            const int distance = static_cast<int>(streflopSqrtf(static_cast<float>(d.x * d.x + d.y * d.y)));
            if (nearestStore == -1 || distance < nearestStore) {
                nearestStore = distance;
            }
        }
        // -1 means no unit stores this resource, which calls for expansion at any distance. A
        // store exactly expandDistance away is still near enough.
        if (nearestStore == -1 || nearestStore > expandDistance) {
            return true;
        }
    }
    return false;
}

// Records the deposit's position with the Ai and passes the same position to the build task.
void AiRuleExpand::execute() {
    ai->addExpansionPosition(expansionPosition);
    ai->addPriorityTask(new BuildTask(storeUnitType, expansionPosition));
}

}}  // namespace Zorvan::Game
