#include "ai/ai.h"
#include "ai/ai_rules_building.h"
#include "ai/ai_rules_production.h"
#include "ai/ai_rules_units.h"

namespace Zorvan { namespace Game {

// The rules in the order every AI step visits them: what an earlier rule
// queues or orders is seen by the later ones in the same step. The repair
// rule stands twice, so that a due step can send two repairers.
void Ai::createRules() {
    rules.push_back(new AiRuleWorkerHarvest(this));
    rules.push_back(new AiRuleRefreshHarvester(this));
    rules.push_back(new AiRuleScoutPatrol(this));
    rules.push_back(new AiRuleUnBlock(this));
    rules.push_back(new AiRuleReturnBase(this));
    rules.push_back(new AiRuleMassiveAttack(this));
    rules.push_back(new AiRuleAddTasks(this));
    rules.push_back(new AiRuleProduceResourceProducer(this));
    rules.push_back(new AiRuleBuildOneFarm(this));
    rules.push_back(new AiRuleProduce(this));
    rules.push_back(new AiRuleBuild(this));
    rules.push_back(new AiRuleUpgrade(this));
    rules.push_back(new AiRuleExpand(this));
    rules.push_back(new AiRuleRepair(this));
    rules.push_back(new AiRuleRepair(this));
}

}}  // namespace Zorvan::Game
