/*
 * Turns the state of a computer player's faction into production in two stages: tasks are queued
 * first, and the task at the front becomes an order to a unit later. AiRuleAddTasks queues by unit
 * counts and shares, AiRuleProduceResourceProducer by resource stocks, and AiRuleProduce consumes
 * the produce tasks. A generic task is first narrowed to one unit type and queued again, so it
 * takes at least two runs to reach a unit. In the last two rules test() leaves its finding in a
 * member that execute() reads, so execute() must follow a test() that returned true. AiRuleProduce
 * also passes unit indexes between its methods through reused lists, which hold good only within
 * one run.
 */
#include "ai/ai_rules_production.h"

#include <algorithm>
#include <cstdio>

#include "ai/ai.h"
#include "ai/ai_interface.h"
#include "ai/ai_rule_support.h"
#include "ai/ai_task.h"
#include "global/config.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/resource.h"
#include "type_instances/unit.h"
#include "types/ai_behavior_static_value_category.h"
#include "types/ai_behavior_unit_category.h"
#include "types/command_type.h"
#include "types/faction_type.h"
#include "types/morph_command_type.h"
#include "types/resource_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

namespace Zorvan { namespace Game {

using namespace AiRuleSupport;

namespace {

// Both rules that use this setting call it in their constructor and keep the answer, so a later
// change of the setting does not reach a rule that already exists.
bool readNewResourceBehaviour() { return Config::getInstance().getBool("NewResourceBehaviour", "false"); }

// Accepts null, so callers can pass the result of getCommandType() or a lookup straight in.
bool isProduceOrMorph(const CommandType *commandType) {
    return commandType != nullptr && (commandType->getClass() == ccProduce || commandType->getClass() == ccMorph);
}

// A producer's load: its queued orders, a lone stop counting as none.
int producerLoad(const Unit *unit) {
    const int size = unit->getCommandSize();
    // Only a stop that stands alone counts as no load. A stop with one more order behind it still
    // gives 2.
    if (size == 1 && currentCommandIs(unit, ccStop)) {
        return 0;
    }
    return size;
}

// Start value for the searches for the lowest load. It has to exceed any real queue length, so
// that the first unit looked at always replaces it.
const int noLoadYet = 1000000;

// Visits every produce or morph command type of the own units that are not
// busy building, in unit and command order, with the unit's index.
template <typename Visit>
void forEachMakingCommand(const AiInterface *aiInterface, Visit visit) {
    // The visitor runs once per matching command type, not once per unit. A unit with two matching
    // commands is reported twice with the same index, and the lists built from these visits
    // inherit that.
    for (int i = 0; i < aiInterface->getMyUnitCount(); ++i) {
        const Unit *unit = aiInterface->getMyUnit(i);
        if (currentCommandIs(unit, ccBuild)) {
            continue;
        }
        const UnitType *type = unit->getType();
        for (int c = 0; c < type->getCommandTypeCount(); ++c) {
            if (isProduceOrMorph(type->getCommandType(c))) {
                visit(i, type->getCommandType(c));
            }
        }
    }
}

}  // namespace

// --- Add tasks ---

bool AiRuleAddTasks::test() { return !ai->hasTasks() || ai->countUnitsOfClass(ucWorker) < 4; }

// The limit of four workers is the same as in test(). Below it the method returns at once, so
// neither warriors, buildings nor upgrades are queued until the worker count has recovered.
void AiRuleAddTasks::execute() {
    const int workers = ai->countUnitsOfClass(ucWorker);
    if (workers < 4) {
        ai->addPriorityTask(new ProduceTask(ucWorker));
        return;
    }
    const UnitClass butWorker = ucWorker;
    const int warriors = ai->countUnitsOfClass(ucWarrior, &butWorker);
    const int buildings = ai->countUnitsOfClass(ucBuilding);
    addUnitClassTasks(workers, warriors, buildings);
    addBuildAndUpgradeTasks(workers, buildings);
}

// Each condition that holds adds one task, and the conditions overlap on purpose of weight: the
// further a count or share lags, the more tasks are queued. With a level that is neither easy nor
// mega, 4 workers at a share of 0.25 and 3 warriors at 0.18 give three worker tasks (below 5,
// below 10, below 0.3) and three warrior tasks (below 10, below 0.2, below 0.3).
void AiRuleAddTasks::addUnitClassTasks(int workers, int warriors, int buildings) {
    const ControlType level = static_cast<ControlType>(ai->getAiInterface()->getControlType());
    const bool easy = isCpuEasyLevel(level);
    const bool mega = isCpuMegaLevel(level);
    const float workerShare = ai->unitClassShare(ucWorker);
    const float warriorShare = ai->unitClassShare(ucWarrior);
    auto worker = [this](bool condition) {
        if (condition) {
            ai->addTask(new ProduceTask(ucWorker));
        }
    };
    auto warrior = [this](bool condition) {
        if (condition) {
            ai->addTask(new ProduceTask(ucWarrior));
        }
    };
    worker(!easy && workers < 5);
    worker(!easy && workers < 10);
    // The easy level ties workers to buildings instead of fixed counts: with 3 buildings a fifth
    // worker is still asked for, a sixth is not.
    worker(easy && workers < buildings + 2);
    worker(easy && workers > 5 && workerShare < 0.2f);
    worker(!easy && workerShare < 0.2f);
    worker(!easy && workerShare < 0.3f);
    warrior(warriors < 10);
    warrior(warriorShare < 0.2f);
    warrior(warriorShare < 0.3f);
    // From 15 workers on both this line and the next hold, so a strong economy adds two warrior
    // tasks whatever the warrior count is.
    warrior(workers >= 10);
    warrior(workers >= 15);
    if (mega && warriors < ai->getMinWarriors() + 2) {
        warrior(true);
        // With up to 9 buildings the mega level adds one warrior task here, with 10 to 12 it adds
        // three, and from 13 on five: one from the line above plus two for each extra round.
        const int extraRounds = (buildings > 9 ? 1 : 0) + (buildings > 12 ? 1 : 0);
        for (int i = 0; i < extraRounds * 2; ++i) {
            warrior(true);
        }
    }
}

// Works like addUnitClassTasks: conditions are independent and each adds one task. Away from the
// easy level, 5 buildings and 13 workers satisfy the first two build lines and queue two build
// tasks.
void AiRuleAddTasks::addBuildAndUpgradeTasks(int workers, int buildings) {
    const ControlType level = static_cast<ControlType>(ai->getAiInterface()->getControlType());
    const bool easy = isCpuEasyLevel(level);
    const float buildingShare = ai->unitClassShare(ucBuilding);
    const int upgrades = ai->getAiInterface()->getMyUpgradeCount();
    auto build = [this](bool condition) {
        if (condition) {
            // The null means that no building type is chosen yet. It needs the cast because
            // BuildTask can also be made from a resource type, and a bare nullptr would not say
            // which is meant.
            ai->addTask(new BuildTask(static_cast<const UnitType *>(nullptr)));
        }
    };
    auto upgrade = [this](bool condition) {
        if (condition) {
            ai->addTask(new UpgradeTask(nullptr));
        }
    };
    build(buildings < 6 || buildingShare < 0.2f);
    build(!easy && buildings < 10 && workers > 12);
    build(easy && buildings < 10 && ai->isBaseStable());
    // Each upgrade owned raises the number of workers needed for the next: more than 5, 10 and 15.
    // After three upgrades this line adds nothing more, and only a stable base leads to further
    // upgrade tasks.
    upgrade(!easy && ((upgrades == 0 && workers > 5) || (upgrades == 1 && workers > 10) ||
                      (upgrades == 2 && workers > 15)));
    upgrade(easy && ((upgrades == 0 && workers > 6) || (upgrades == 1 && workers > 7) ||
                     (upgrades == 2 && workers > 9)));
    upgrade(!easy && ai->isBaseStable());
}

// --- Produce resource producer ---

AiRuleProduceResourceProducer::AiRuleProduceResourceProducer(Ai *ai)
    : AiRule(ai), newResourceBehaviour(readNewResourceBehaviour()) {}

// A negative balance is enough by itself, however large the stock. The second part therefore
// decides only when the balance is zero or positive, and then it needs a stock that is already
// negative: balance 2 and stock -7 give 6 - 7 = -1, which is short, while a stock of -6 gives 0,
// which is not.
bool AiRuleProduceResourceProducer::isConsumableShort(const ResourceType *resourceType) const {
    const AiInterface *aiInterface = ai->getAiInterface();
    // A resource the faction keeps no record of is passed over: there is
    // no stock to read.
    const Resource *stock = aiInterface->getMyResource(resourceType);
    if (stock == nullptr || resourceType->getClass() != rcConsumable ||
        !aiInterface->usesResourceType(aiInterface->getMyFactionType(), resourceType)) {
        return false;
    }
    // Held in 64 bits so that the multiplication by 3 has room.
    const int64_t balance = stock->getBalance();
    return balance < 0 || balance * 3 + stock->getAmount() < 0;
}

// Compares the amount itself with the minimum, without looking at the balance. The comparison is
// strict: with a minimum of 20, a stock of 19 is short and 20 is not. As for consumables, a
// resource without a record or one the faction does not use is never short.
bool AiRuleProduceResourceProducer::isStaticShort(const ResourceType *resourceType, int minimum) const {
    const AiInterface *aiInterface = ai->getAiInterface();
    const Resource *stock = aiInterface->getMyResource(resourceType);
    return stock != nullptr && resourceType->getClass() == rcStatic && stock->getAmount() < minimum &&
           aiInterface->usesResourceType(aiInterface->getMyFactionType(), resourceType);
}

bool AiRuleProduceResourceProducer::test() {
    const AiInterface *aiInterface = ai->getAiInterface();
    const TechTree *techTree = aiInterface->getTechTree();
    bool isShort = false;
    // Consumables are searched before static resources, so a short consumable wins. The check of
    // isShort in the loop head stops the search before neededResource moves on, which is how the
    // member still points at the short resource when execute() runs. If nothing is short, it
    // merely holds the last type looked at.
    for (int i = 0; i < techTree->getResourceTypeCount() && !isShort; ++i) {
        neededResource = techTree->getResourceType(i);
        isShort = isConsumableShort(neededResource);
    }
    if (!isShort) {
        int minimum = aiInterface->getMyFactionType()->getAIBehaviorStaticValue(aibsvcMinStaticResourceCount);
        // The faction type marks an unset value with a special number, which must be replaced
        // before it is used as a minimum.
        if (minimum == FactionType::aiBehaviorStaticValueNotSet) {
            minimum = defaultMinStaticResourceCount;
        }
        for (int i = 0; i < techTree->getResourceTypeCount() && !isShort; ++i) {
            neededResource = techTree->getResourceType(i);
            isShort = isStaticShort(neededResource, minimum);
        }
    }
    // Classic: test often while all is well, pause after acting; the new
    // behaviour the other way round.
    if (isShort) {
        intervalMs = newResourceBehaviour ? shortIntervalMs : longIntervalMs;
    } else {
        intervalMs = newResourceBehaviour ? longIntervalMs : shortIntervalMs;
    }
    return isShort;
}

namespace {
// Shared by saving and loading. With a different name, existing saves would count as having no
// interval and load without an error.
const char *const resourceProducerIntervalAttribute = "resourceProducerIntervalMs";
}  // namespace

// Only the interval is kept. neededResource needs no saving, because test() sets it again before
// execute() can use it.
void AiRuleProduceResourceProducer::saveGame(Shared::Xml::XmlNode *aiNode) const {
    aiNode->addAttribute(resourceProducerIntervalAttribute, std::to_string(intervalMs));
}

void AiRuleProduceResourceProducer::loadGame(const Shared::Xml::XmlNode *aiNode) {
    // A save without the attribute is accepted and leaves the current interval as it is.
    if (!aiNode->hasAttribute(resourceProducerIntervalAttribute)) {
        return;
    }
    const int saved = aiNode->getAttribute(resourceProducerIntervalAttribute)->getIntValue();
    // test() can only choose one of these two values, so anything else is rejected. Changing
    // either constant makes saves that hold the old number fail here.
    if (saved != shortIntervalMs && saved != longIntervalMs) {
        throw Shared::Platform::talvor_runtime_error("The saved AI's resource producer interval " + std::to_string(saved) +
                                   " is neither " + std::to_string(shortIntervalMs) + " nor " +
                                   std::to_string(longIntervalMs));
    }
    intervalMs = saved;
}

// The priority task goes first: AiRuleAddTasks describes such a task as replacing the queue, so a
// build task added before it would not survive.
void AiRuleProduceResourceProducer::execute() {
    ai->addPriorityTask(new ProduceTask(neededResource));
    ai->addTask(new BuildTask(neededResource));
}

// --- Produce ---

AiRuleProduce::AiRuleProduce(Ai *ai) : AiRule(ai), newResourceBehaviour(readNewResourceBehaviour()) {}

bool AiRuleProduce::test() {
    // The downcast relies on the class asked for: a front task of class tcProduce has to be a
    // ProduceTask. Null means there is no such task at the front, and the rule does not run.
    produceTask = static_cast<ProduceTask *>(frontTaskOfClass(ai, tcProduce));
    return produceTask != nullptr;
}

// A named unit type leads to an order, anything else to a more specific task. The current task has
// to stay alive until the chosen method returns, since that method reads it, which is why it is
// removed last.
void AiRuleProduce::execute() {
    if (produceTask->getUnitType() != nullptr) {
        produceSpecific(produceTask);
    } else if (newResourceBehaviour) {
        produceGenericNew(produceTask);
    } else {
        produceGeneric(produceTask);
    }
    // A task that led to no order is dropped all the same; the add-tasks
    // rule queues new ones once the queue is empty.
    ai->removeTask(produceTask);
    // Keeps no pointer to a task that has left the queue.
    produceTask = nullptr;
}

bool AiRuleProduce::produceListed(int category) {
    const AiInterface *aiInterface = ai->getAiInterface();
    const FactionType::UnitTypeAmounts &listed =
        aiInterface->getMyFactionType()->getAIBehaviorUnits(static_cast<AIBehaviorUnitCategory>(category));
    for (const FactionType::PairPUnitTypeInt &entry : listed) {
        // The order of the list is its priority, and an entry is passed over once its amount is
        // reached. With 5 of A and 3 of B listed, a faction that owns 5 A and 1 B gets a task for
        // B, provided some unit can make it.
        if (ai->countUnitsOfType(entry.first) < entry.second &&
            aiInterface->getMyFaction()->countUnitsAbleToMake(entry.first, false, true, true)) {
            ai->addTask(new ProduceTask(entry.first));
            return true;
        }
    }
    return false;
}

// Looks at what the faction's units can make right now, so a type that no present unit makes
// cannot become a candidate. The result refers to the member list and is overwritten by the next
// call.
const AiRuleProduce::UnitTypes &AiRuleProduce::collectCandidates(const ProduceTask *task,
                                                                 bool checkResourceYieldReqs) {
    AiInterface *aiInterface = ai->getAiInterface();
    candidates.clear();
    forEachMakingCommand(aiInterface, [&](int, const CommandType *commandType) {
        const UnitType *produced = madeUnitType(commandType);
        if (produced == nullptr) {
            return;
        }
        bool candidate = false;
        if (task->getResourceType() != nullptr) {
            // The flag matters for resource tasks only; class tasks check requirements in every
            // case. With the flag off, a type whose requirements are not met can be chosen, and
            // produceSpecific then drops its task without an order.
            candidate = yieldsResource(produced, task->getResourceType()) &&
                        (!checkResourceYieldReqs || (aiInterface->reqsOk(commandType) && aiInterface->reqsOk(produced)));
        } else {
            candidate = produced->isOfClass(task->getUnitClass()) && aiInterface->reqsOk(commandType) &&
                        aiInterface->reqsOk(produced);
        }
        if (candidate) {
            addUnitTypeToCandidates(produced, candidates);
        }
    });
    return candidates;
}

// An empty list queues nothing, and it also has to be caught here because the draw further down
// needs at least one entry.
void AiRuleProduce::chooseCandidate(const UnitTypes &candidates) {
    if (candidates.empty()) {
        return;
    }
    // A type the faction has none of gets a fair chance first.
    const UnitType *chosen = nullptr;
    // Random numbers are drawn only for types the faction lacks, and earlier ones have the
    // advantage. With A and B lacking and C owned, an even draw takes A here in 1/2 of cases and B
    // in 1/4; the remaining 1/4 is shared by all three, giving 7/12, 4/12 and 1/12.
    for (const UnitType *candidate : candidates) {
        if (ai->countUnitsOfType(candidate) == 0 && ai->getRandom()->randRange(0, 1) == 0) {
            chosen = candidate;
            break;
        }
    }
    if (chosen == nullptr) {
        chosen = candidates[ai->getRandom()->randRange(0, static_cast<int>(candidates.size()) - 1)];
    }
    ai->addTask(new ProduceTask(chosen));
}

// Tries the faction type's own list before falling back on a random candidate. For a resource task
// the list is used as it stands, without asking whether the listed unit yields the resource in
// question.
void AiRuleProduce::produceGeneric(const ProduceTask *task) {
    if (task->getResourceType() != nullptr) {
        if (produceListed(aibcResourceProducerUnits)) {
            return;
        }
    } else if (task->getUnitClass() == ucWorker || task->getUnitClass() == ucWarrior) {
        if (produceListed(task->getUnitClass() == ucWorker ? aibcWorkerUnits : aibcWarriorUnits)) {
            return;
        }
    }
    chooseCandidate(collectCandidates(task, false));
}

// Differs from produceGeneric for resource tasks only: a listed unit must be able to offer the
// needed resource, and fallback candidates must meet their requirements. Class tasks take the same
// path in both.
void AiRuleProduce::produceGenericNew(const ProduceTask *task) {
    if (task->getResourceType() != nullptr) {
        if (setAIProduceTaskForResourceType(task, ai->getAiInterface())) {
            return;
        }
    } else if (task->getUnitClass() == ucWorker || task->getUnitClass() == ucWarrior) {
        if (produceListed(task->getUnitClass() == ucWorker ? aibcWorkerUnits : aibcWarriorUnits)) {
            return;
        }
    }
    chooseCandidate(collectCandidates(task, true));
}

bool AiRuleProduce::setAIProduceTaskForResourceType(const ProduceTask *task, AiInterface *aiInterface) {
    const FactionType::UnitTypeAmounts &listed =
        aiInterface->getMyFactionType()->getAIBehaviorUnits(aibcResourceProducerUnits);
    bool queued = false;
    for (const FactionType::PairPUnitTypeInt &entry : listed) {
        // The ability to offer the resource is asked only for entries still below their amount, so
        // its log lines appear for those entries alone.
        if (ai->countUnitsOfType(entry.first) < entry.second &&
            canUnitTypeOfferResourceType(entry.first, task->getResourceType()) &&
            aiInterface->getMyFaction()->countUnitsAbleToMake(entry.first, false, true, true)) {
            ai->addTask(new ProduceTask(entry.first));
            queued = true;
            break;
        }
    }
    if (aiInterface->isLoggingAt(4)) {
        char text[512];
        std::snprintf(text, sizeof(text), "setAIProduceTaskForResourceType for resource type [%s] returned: %d",
                      task->getResourceType()->getName(false).c_str(), queued ? 1 : 0);
        aiInterface->writeLog(4, text);
    }
    return queued;
}

// A unit type offers a resource if it yields it itself or can produce or morph into a type that
// does. The search goes one step deep, and requirements are checked for the given type, not for
// what it makes.
bool AiRuleProduce::canUnitTypeOfferResourceType(const UnitType *unitType, const ResourceType *resourceType) {
    AiInterface *aiInterface = ai->getAiInterface();
    bool offers = false;
    if (unitType != nullptr && resourceType != nullptr && aiInterface->reqsOk(unitType)) {
        offers = yieldsResource(unitType, resourceType);
        for (int c = 0; c < unitType->getCommandTypeCount() && !offers; ++c) {
            const CommandType *commandType = unitType->getCommandType(c);
            offers = isProduceOrMorph(commandType) && yieldsResource(madeUnitType(commandType), resourceType);
        }
    }
    if (aiInterface->isLoggingAt(4)) {
        char text[512];
        // Either pointer may be null here, as the test above only skips the search, so both names
        // need a substitute. Text beyond the buffer is cut off.
        std::snprintf(text, sizeof(text),
                      "canUnitTypeOfferResourceType for unit type [%s] for resource type [%s] returned: %d",
                      unitType != nullptr ? unitType->getName(false).c_str() : "n/a",
                      resourceType != nullptr ? resourceType->getName(false).c_str() : "n/a", offers ? 1 : 0);
        aiInterface->writeLog(4, text);
    }
    return offers;
}

void AiRuleProduce::addUnitTypeToCandidates(const UnitType *unitType, UnitTypes &candidates) {
    // Several units often make the same type. Keeping it once stops their number from tilting the
    // random choice, and the order of first discovery is the order in which chooseCandidate offers
    // its early chances.
    if (std::find(candidates.begin(), candidates.end(), unitType) != candidates.end()) {
        return;
    }
    candidates.push_back(unitType);
    AiInterface *aiInterface = ai->getAiInterface();
    if (aiInterface->isLoggingAt(4)) {
        char text[512];
        std::snprintf(text, sizeof(text), "addUnitTypeToCandidates for unit type [%s] unitCanGiveBackResource = %d",
                      unitType->getName(false).c_str(), 0);
        aiInterface->writeLog(4, text);
    }
}

// Needs a list with at least one entry, or the random range would end at -1. Callers ensure this
// by taking the index from a list that is filled together with the command types. If a unit has
// several suitable commands, one is drawn.
void AiRuleProduce::giveProduceOrder(int unitIndex, const CommandTypes &commandTypes, const char *logText) {
    AiInterface *aiInterface = ai->getAiInterface();
    const CommandType *commandType =
        commandTypes[ai->getRandom()->randRange(0, static_cast<int>(commandTypes.size()) - 1)];
    aiInterface->giveCommand(unitIndex, commandType, static_cast<const Unit *>(nullptr));
    if (aiInterface->isLoggingAt(4)) {
        char text[512];
        std::snprintf(text, sizeof(text), "%s giveCommand to unit [%s] commandType [%s]", logText,
                      aiInterface->getMyUnit(unitIndex)->getType()->getName(false).c_str(),
                      commandType->getName(false).c_str());
        aiInterface->writeLog(4, text);
    }
}

// Collects the units able to make the wanted type, checks the costs, narrows the choice to units
// without orders and hands one of them the order. Every early return leaves without an order, and
// execute() removes the task regardless.
void AiRuleProduce::produceSpecific(const ProduceTask *task) {
    AiInterface *aiInterface = ai->getAiInterface();
    const UnitType *wanted = task->getUnitType();
    if (!aiInterface->reqsOk(wanted)) {
        return;
    }
    // Every command type of a unit not busy building that makes exactly
    // the wanted type; a free morph is preferred as the one to pay with.
    const int unitCount = aiInterface->getMyUnitCount();
    const CommandType *defaultCommandType = nullptr;
    producers.clear();
    std::vector<CommandTypes> &defaults = producerCommandTypes;
    // The list only grows, which keeps the memory of its inner lists. It can be longer than the
    // present unit count, so just the first unitCount entries are cleared; the rest may be out of
    // date but are not read, because producers holds indexes below unitCount.
    if (defaults.size() < static_cast<std::size_t>(unitCount)) {
        defaults.resize(static_cast<std::size_t>(unitCount));
    }
    for (int i = 0; i < unitCount; ++i) {
        defaults[static_cast<std::size_t>(i)].clear();
    }
    forEachMakingCommand(aiInterface, [&](int i, const CommandType *commandType) {
        if (madeUnitType(commandType) != wanted || !aiInterface->reqsOk(commandType)) {
            return;
        }
        const auto *morph = dynamic_cast<const MorphCommandType *>(commandType);
        // The first match is the default, and a later morph that ignores resource requirements
        // replaces it. Among several such morphs the last one found stays.
        if (defaultCommandType == nullptr || (morph != nullptr && morph->getIgnoreResourceRequirements())) {
            defaultCommandType = commandType;
        }
        // Added once per matching command, so a unit with two ways to make the type stands in the
        // list twice and is twice as likely to be drawn.
        producers.push_back(i);
        defaults[static_cast<std::size_t>(i)].push_back(commandType);
    });
    if (defaultCommandType == nullptr) {
        return;
    }
    // A null default means nobody can make the type, so this check comes after that return.
    if (!aiInterface->checkCosts(wanted, defaultCommandType)) {
        aiInterface->writeLog(4, "Check costs FAILED.");
        return;
    }
    // Producers without any order go first.
    std::vector<int> &idle = idleProducers;
    idle.clear();
    for (int index : producers) {
        if (!aiInterface->getMyUnit(index)->hasAnyCommand()) {
            idle.push_back(index);
        }
    }
    // If every producer has orders, the full list stays in place and the new order joins a queue.
    if (!idle.empty()) {
        producers = idle;
    }
    if (isCpuMegaLevel(static_cast<ControlType>(aiInterface->getControlType()))) {
        produceAtMegaLevel(producers, defaults);
        return;
    }
    const int chosen = producers[ai->getRandom()->randRange(0, static_cast<int>(producers.size()) - 1)];
    giveProduceOrder(chosen, defaults[static_cast<std::size_t>(chosen)], "produceSpecific");
}

// Both parameters refer to member lists, so this method must not clear producers or
// producerCommandTypes while it works; the backup search has lists of its own for that reason. The
// producer list must not be empty, which produceSpecific ensures.
void AiRuleProduce::produceAtMegaLevel(const std::vector<int> &producers, const std::vector<CommandTypes> &defaults) {
    AiInterface *aiInterface = ai->getAiInterface();
    const int n = static_cast<int>(producers.size());
    const int start = ai->getRandom()->randRange(0, n - 1);
    int lowest = noLoadYet;
    int best = producers[start];
    int lastLoad = 0;
    // Visits each entry once from a random start and wraps round at the end: with 3 entries and
    // start 2 the order is 2, 0, 1. A fixed start would favour units with low indexes.
    for (int k = 0; k < n; ++k) {
        const int index = producers[(start + k) % n];
        const Unit *unit = aiInterface->getMyUnit(index);
        lastLoad = producerLoad(unit);
        if (lastLoad < lowest) {
            best = index;
            lowest = unit->getCommandSize();
        }
    }
    const CommandTypes &bestDefaults = defaults[static_cast<std::size_t>(best)];
    const Unit *bestUnit = aiInterface->getMyUnit(best);
    // Up to two commands in its queue, the producer still takes the order itself. From three on,
    // the code below looks for other ways to use the turn.
    if (bestUnit->getCommandSize() <= 2) {
        if (lastLoad == 0) {
            giveProduceOrder(best, bestDefaults, "mega #3 produceSpecific");
        }
        giveProduceOrder(best, bestDefaults, "mega #4 produceSpecific");
        return;
    }
    // The best producer is full: ask for another one, and meanwhile make
    // some warrior wherever the load is lowest.
    if (aiInterface->reqsOk(bestUnit->getType()) && ai->countUnitsOfClass(ucBuilding) > 5) {
        ai->addTask(new BuildTask(bestUnit->getType()));
    }
    std::vector<int> &backups = backupProducers;
    backups.clear();
    std::vector<CommandTypes> &backupTypes = backupCommandTypes;
    if (backupTypes.size() < static_cast<std::size_t>(aiInterface->getMyUnitCount())) {
        backupTypes.resize(static_cast<std::size_t>(aiInterface->getMyUnitCount()));
    }
    for (int i = 0; i < aiInterface->getMyUnitCount(); ++i) {
        backupTypes[static_cast<std::size_t>(i)].clear();
    }
    // Does not use forEachMakingCommand, because the selection differs: morphs are left out, and
    // units busy building are included.
    for (int i = 0; i < aiInterface->getMyUnitCount(); ++i) {
        const UnitType *type = aiInterface->getMyUnit(i)->getType();
        for (int c = 0; c < type->getCommandTypeCount(); ++c) {
            const CommandType *commandType = type->getCommandType(c);
            if (commandType->getClass() != ccProduce) {
                continue;
            }
            // A type counts as a warrior here if it can attack and has no harvest command, which
            // rules out workers that can fight. It need not be the type the task asked for.
            const UnitType *produced = madeUnitType(commandType);
            if (produced != nullptr && produced->hasSkillClass(scAttack) &&
                produced->getFirstCommandTypeOfClass(ccHarvest) == nullptr && aiInterface->reqsOk(commandType)) {
                backups.push_back(i);
                backupTypes[static_cast<std::size_t>(i)].push_back(commandType);
            }
        }
    }
    // Without a substitute, the order goes to the chosen producer after all and lengthens its
    // queue.
    if (backups.empty()) {
        giveProduceOrder(best, bestDefaults, "mega #2 produceSpecific");
        return;
    }
    const int m = static_cast<int>(backups.size());
    const int backupStart = ai->getRandom()->randRange(0, m - 1);
    int lowestBackup = noLoadYet;
    int chosen = backups[backupStart];
    // Strictly lower loads replace the choice, so equal loads go to the unit met first, and the
    // random start varies which one that is. With loads 3, 1, 0, 2 and start 1 the loop sees 1,
    // then 0, and stops there.
    for (int k = 0; k < m; ++k) {
        const int index = backups[(backupStart + k) % m];
        const int load = producerLoad(aiInterface->getMyUnit(index));
        if (load < lowestBackup) {
            chosen = index;
            lowestBackup = load;
        }
        // Nothing can be lower than zero, and the unit has already been chosen just above.
        if (load == 0) {
            break;
        }
    }
    // The command types are looked up by unit index, not by position in backups, so chosen must
    // hold the former.
    giveProduceOrder(chosen, backupTypes[static_cast<std::size_t>(chosen)], "mega #1 produceSpecific");
}

}}  // namespace Zorvan::Game
