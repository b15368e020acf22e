#pragma once

// The rules that decide what a computer player produces: the generic tasks
// of its level, a priority producer when a resource runs short, and the
// produce task at the front of the queue turned into an order.

#include <vector>

#include "ai/ai_rule.h"

namespace Zorvan { namespace Game {

class AiInterface;
class CommandType;
class ProduceTask;
class ResourceType;
class UnitType;

// Keeps the task queue filled with generic tasks (workers, warriors,
// buildings, upgrades) in amounts that depend on the level; with fewer than
// four workers a single priority worker task replaces the queue.
class AiRuleAddTasks : public AiRule {
public:
    explicit AiRuleAddTasks(Ai *ai) : AiRule(ai) {}
    int getIntervalMs() const override { return 5000; }
    std::string getName() const override { return "Tasks empty => Add tasks"; }
    bool test() override;
    void execute() override;

private:
    void addUnitClassTasks(int workers, int warriors, int buildings);
    void addBuildAndUpgradeTasks(int workers, int buildings);
};

// Reacts to a short consumable or static resource with a priority task to
// produce, and a task to build, something that yields it.
class AiRuleProduceResourceProducer : public AiRule {
public:
    // The static minimum when the faction type sets none.
    static const int defaultMinStaticResourceCount = 20;
    static const int shortIntervalMs = 5000;
    static const int longIntervalMs = 60000;

    explicit AiRuleProduceResourceProducer(Ai *ai);
    int getIntervalMs() const override { return intervalMs; }
    std::string getName() const override { return "No resources => Build Resource Producer"; }
    bool test() override;
    void execute() override;
    // The interval the last test chose ("resourceProducerIntervalMs").
    void saveGame(Shared::Xml::XmlNode *aiNode) const override;
    void loadGame(const Shared::Xml::XmlNode *aiNode) override;

private:
    bool isConsumableShort(const ResourceType *resourceType) const;
    bool isStaticShort(const ResourceType *resourceType, int minimum) const;

    const ResourceType *neededResource = nullptr;
    int intervalMs = shortIntervalMs;
    bool newResourceBehaviour;
};

// Carries out the produce task at the front of the queue: a generic task is
// resolved into a task for one unit type, a task for a unit type becomes a
// produce or morph order to one of the faction's units.
class AiRuleProduce : public AiRule {
public:
    explicit AiRuleProduce(Ai *ai);
    int getIntervalMs() const override { return 2000; }
    std::string getName() const override { return "Performing produce task"; }
    bool test() override;
    void execute() override;

private:
    typedef std::vector<const UnitType *> UnitTypes;

    void produceGeneric(const ProduceTask *task);
    void produceGenericNew(const ProduceTask *task);
    // Queues a task for the first unit type of the behaviour list that the
    // faction has fewer of than listed and can produce; true when it did.
    bool produceListed(int category);
    bool setAIProduceTaskForResourceType(const ProduceTask *task, AiInterface *aiInterface);
    bool canUnitTypeOfferResourceType(const UnitType *unitType, const ResourceType *resourceType);
    void addUnitTypeToCandidates(const UnitType *unitType, UnitTypes &candidates);
    // Fills and answers the kept candidate list.
    const UnitTypes &collectCandidates(const ProduceTask *task, bool checkResourceYieldReqs);
    void chooseCandidate(const UnitTypes &candidates);
    void produceSpecific(const ProduceTask *task);
    typedef std::vector<const CommandType *> CommandTypes;
    // Producers: unit indexes, and per index the command types that make
    // the task's type.
    void produceAtMegaLevel(const std::vector<int> &producers, const std::vector<CommandTypes> &defaults);
    void giveProduceOrder(int unitIndex, const CommandTypes &commandTypes, const char *logText);

    ProduceTask *produceTask = nullptr;
    bool newResourceBehaviour;
    // The lists a task is worked out in, kept with their room from one run
    // to the next.
    UnitTypes candidates;
    std::vector<int> producers;
    std::vector<int> idleProducers;
    std::vector<CommandTypes> producerCommandTypes;
    std::vector<int> backupProducers;
    std::vector<CommandTypes> backupCommandTypes;
};

}}  // namespace Zorvan::Game
