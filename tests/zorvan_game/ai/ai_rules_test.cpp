// The computer player's rules on the game's own content at the start of a
// match on the small map: the rule list and its order, which rules fire in
// which situation, the tasks each level queues, the orders the unit rules
// give (through the commander, applied at the next world frame), the
// repair of a damaged worker base, and resources the faction keeps no
// record of.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../data/demo_content_fixture.h"
#include "ai/ai.h"
#include "ai/ai_interface.h"
#include "ai/ai_rules_building.h"
#include "ai/ai_rules_production.h"
#include "ai/ai_rules_units.h"
#include "ai/ai_task.h"
#include "ai_match.h"
#include "temp_dir.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/faction_type.h"
#include "types/tech_tree.h"
#include "types/unit_type.h"
#include "world/map.h"

using namespace Zorvan::Game;

namespace {

class AiRulesTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ZorvanTest::setUpDemoContentGame(); }

    // The highguard (faction 0) at the given level against a marshfolk at
    // CPU level; every AI steps inline, so the rules can be run by hand
    // between world frames.
    void start(ControlType level) {
        match.reset();
        ZorvanTest::AiMatch::Setup setup;
        setup.sourceDir = ZorvanTest::demoDataRoot();
        setup.map = "twin_fords";
        setup.players = {level, ctCpu};
        setup.aiThreads = false;
        setup.logFolder = logs.path();
        match.reset(new ZorvanTest::AiMatch(setup));
        aiInterface = match->getAiInterface(0);
        ai = aiInterface->getAi();
    }

    void TearDown() override { match.reset(); }

    Faction *faction() const { return match->getWorld()->getFaction(0); }
    Unit *unitOfType(const std::string &name) const {
        for (int i = 0; i < faction()->getUnitCount(); ++i) {
            if (faction()->getUnit(i)->getType()->getName(false) == name) {
                return faction()->getUnit(i);
            }
        }
        ADD_FAILURE() << "no " << name;
        return nullptr;
    }
    int unitsDoing(CommandClass commandClass) const {
        int count = 0;
        for (int i = 0; i < faction()->getUnitCount(); ++i) {
            const Command *command = faction()->getUnit(i)->getCurrCommand();
            count += command != nullptr && command->getCommandType()->getClass() == commandClass ? 1 : 0;
        }
        return count;
    }
    int pendingOrders() const { return match->getGame()->getCommander()->getWaitingComputerPlayerCommandCount(); }
    // The key frame that applies the queued orders ends the next world frame.
    void applyOrders() { match->step(); }

    // One letter per queued task: w a worker, W a warrior, P another produce
    // task, B a build task, U an upgrade task.
    std::string taskLetters() const {
        std::string letters;
        for (const Task *task : ai->getTasks()) {
            if (task->getClass() == tcProduce) {
                const auto *produce = static_cast<const ProduceTask *>(task);
                letters += produce->getUnitType() != nullptr || produce->getResourceType() != nullptr ? 'P'
                           : produce->getUnitClass() == ucWorker                                      ? 'w'
                           : produce->getUnitClass() == ucWarrior                                     ? 'W'
                                                                                                     : 'P';
            } else {
                letters += task->getClass() == tcBuild ? 'B' : 'U';
            }
        }
        return letters;
    }

    ZorvanTest::TempDir logs;
    std::unique_ptr<ZorvanTest::AiMatch> match;
    AiInterface *aiInterface = nullptr;
    Ai *ai = nullptr;
};

TEST_F(AiRulesTest, TheRuleListHoldsFifteenRulesInTheOrderEveryStepVisitsThem) {
    start(ctCpu);
    const struct {
        const char *name;
        int intervalMs;
    } expected[] = {{"Worker stopped => Order worker to harvest", 2000},
                    {"Worker reassigned to needed resource", 20000},
                    {"Base is stable => Send scout patrol", 10000},
                    {"Blocked Units => Move surrounding units", 3000},
                    {"Stopped unit => Order return base", 5000},
                    {"Unit under attack => Order massive attack", 1000},
                    {"Tasks empty => Add tasks", 5000},
                    {"No resources => Build Resource Producer", 5000},
                    {"No farms => Build one", 10000},
                    {"Performing produce task", 2000},
                    {"Performing build task", 2000},
                    {"Performing upgrade task", 2000},
                    {"Expanding", 30000},
                    {"Building Damaged => Repair", 10000},
                    {"Building Damaged => Repair", 10000}};
    ASSERT_EQ(15, ai->getRuleCount());
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(expected[i].name, ai->getRule(i)->getName()) << "rule " << i + 1;
        EXPECT_EQ(expected[i].intervalMs, ai->getRule(i)->getIntervalMs()) << "rule " << i + 1;
    }
    EXPECT_NE(ai->getRule(13), ai->getRule(14)) << "two instances of the repair rule";
}

// Every interval is a whole number of seconds, the shortest one second: at 40
// steps a second a rule is due in every 40th step and in no other, which the
// computer player's worker is then woken for.
TEST_F(AiRulesTest, ARuleIsDueInEveryFortiethStepOnly) {
    start(ctCpu);
    for (const int timer : {0, 40, 80, 400, 1200, 24000}) {
        EXPECT_TRUE(ai->hasRuleDueAt(timer)) << timer;
    }
    for (const int timer : {1, 20, 39, 41, 79, 1199, 23999}) {
        EXPECT_FALSE(ai->hasRuleDueAt(timer)) << timer;
    }
}

// At the start the highguard has a citadel, four delvers (workers) and a
// pikeman (a pure warrior): 4 workers, 1 warrior, 1 building among 6 units,
// no upgrade, minWarriors 3, so the base is not stable.
TEST_F(AiRulesTest, TheAddTasksRuleQueuesTheTasksOfItsLevel) {
    const struct {
        ControlType level;
        const char *tasks;
    } cases[] = {
        // Workers below 5 and 10; warriors below 10 and shares 1/6 < 0.2 and
        // < 0.3; buildings below 6.
        {ctCpu, "wwWWWB"},
        {ctCpuUltra, "wwWWWB"},
        // The mega level adds a warrior while fewer than minWarriors + 2.
        {ctCpuMega, "wwWWWWB"},
        // The easy level asks for workers only by its own rows (4 < 1 + 2
        // fails).
        {ctCpuEasy, "WWWB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        start(c.level);
        AiRuleAddTasks rule(ai);
        ASSERT_TRUE(rule.test()) << "the queue is empty";
        rule.execute();
        EXPECT_EQ(c.tasks, taskLetters());
        EXPECT_FALSE(rule.test()) << "a filled queue and four workers";
    }
}

TEST_F(AiRulesTest, WhichRulesFireAtTheStartOfTheMatch) {
    start(ctCpu);
    const struct {
        const char *what;
        std::unique_ptr<AiRule> rule;
        bool fires;
    } cases[] = {
        {"idle delvers can harvest", std::unique_ptr<AiRule>(new AiRuleWorkerHarvest(ai)), true},
        {"nobody harvests yet", std::unique_ptr<AiRule>(new AiRuleRefreshHarvester(ai)), false},
        {"one warrior is no stable base", std::unique_ptr<AiRule>(new AiRuleScoutPatrol(ai)), false},
        {"nobody is blocked", std::unique_ptr<AiRule>(new AiRuleUnBlock(ai)), false},
        {"idle units can move", std::unique_ptr<AiRule>(new AiRuleReturnBase(ai)), true},
        {"no enemy within 25 cells of home", std::unique_ptr<AiRule>(new AiRuleMassiveAttack(ai)), false},
        {"no building produces a farm", std::unique_ptr<AiRule>(new AiRuleBuildOneFarm(ai)), false},
        {"no produce task", std::unique_ptr<AiRule>(new AiRuleProduce(ai)), false},
        {"no build task", std::unique_ptr<AiRule>(new AiRuleBuild(ai)), false},
        {"no upgrade task", std::unique_ptr<AiRule>(new AiRuleUpgrade(ai)), false},
        {"nothing is damaged", std::unique_ptr<AiRule>(new AiRuleRepair(ai)), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.fires, c.rule->test()) << c.what;
    }
    EXPECT_EQ(0, pendingOrders()) << "tests give no orders";
}

TEST_F(AiRulesTest, TheUnitRulesOrderOneUnitEachThroughTheCommander) {
    start(ctCpu);
    AiRuleWorkerHarvest harvest(ai);
    ASSERT_TRUE(harvest.test());
    harvest.execute();
    // The order waits for the key frame; then one delver harvests.
    EXPECT_EQ(1, pendingOrders());
    EXPECT_EQ(0, unitsDoing(ccHarvest));
    applyOrders();
    EXPECT_EQ(0, pendingOrders());
    EXPECT_EQ(1, unitsDoing(ccHarvest));
    // The harvester is no longer idle: another unit walks home.
    AiRuleReturnBase returnBase(ai);
    ASSERT_TRUE(returnBase.test());
    returnBase.execute();
    applyOrders();
    EXPECT_EQ(1, unitsDoing(ccHarvest));
    EXPECT_EQ(1, unitsDoing(ccMove));
    for (int i = 0; i < faction()->getUnitCount(); ++i) {
        const Command *command = faction()->getUnit(i)->getCurrCommand();
        if (command != nullptr && command->getCommandType()->getClass() == ccMove) {
            const Vec2i offset = command->getPos() - aiInterface->getHomePosition();
            EXPECT_LE(std::abs(offset.x), ai->getVillageRadius());
            EXPECT_LE(std::abs(offset.y), ai->getVillageRadius());
        }
    }
}

// The task rules carry out the front task and drop it whatever came of it.
TEST_F(AiRulesTest, TheFrontTaskBecomesAnOrderWhenTheFactionMeetsItsNeeds) {
    const struct {
        const char *what;
        const char *typeName;
        TaskClass taskClass;
        // The order that reaches a unit of that type, or no order.
        CommandClass order;
        const char *orderedType;
    } cases[] = {
        {"the citadel makes delvers", "delver", tcProduce, ccProduce, "citadel"},
        {"crossbowmen need an archive", "crossbowman", tcProduce, ccStop, nullptr},
        {"a delver raises a granary", "granary", tcBuild, ccBuild, "delver"},
        {"the upgrade needs an archive", "tempered_steel", tcUpgrade, ccStop, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        start(ctCpu);
        const FactionType *type = faction()->getType();
        std::unique_ptr<AiRule> rule;
        if (c.taskClass == tcProduce) {
            ai->addTask(new ProduceTask(type->getUnitType(c.typeName)));
            rule.reset(new AiRuleProduce(ai));
        } else if (c.taskClass == tcBuild) {
            ai->addTask(new BuildTask(type->getUnitType(c.typeName)));
            rule.reset(new AiRuleBuild(ai));
        } else {
            ai->addTask(new UpgradeTask(type->getUpgradeType(c.typeName)));
            rule.reset(new AiRuleUpgrade(ai));
        }
        ASSERT_TRUE(rule->test());
        rule->execute();
        EXPECT_FALSE(ai->hasTasks());
        EXPECT_EQ(c.orderedType != nullptr ? 1 : 0, pendingOrders());
        applyOrders();
        if (c.orderedType == nullptr) {
            continue;
        }
        ASSERT_EQ(1, unitsDoing(c.order));
        for (int i = 0; i < faction()->getUnitCount(); ++i) {
            const Unit *unit = faction()->getUnit(i);
            const Command *command = unit->getCurrCommand();
            if (command != nullptr && command->getCommandType()->getClass() == c.order) {
                EXPECT_EQ(c.orderedType, unit->getType()->getName(false));
                if (c.order == ccBuild) {
                    EXPECT_EQ(c.typeName, command->getUnitType()->getName(false));
                }
            }
        }
    }
}

// The citadel is a store that produces delvers, which harvest: a worker
// base, repaired at every level (four workers allow one repairer).
TEST_F(AiRulesTest, ADamagedWorkerBaseGetsARepairerAtEveryLevel) {
    for (ControlType level : {ctCpuEasy, ctCpu, ctCpuMega}) {
        SCOPED_TRACE(level);
        start(level);
        Unit *citadel = unitOfType("citadel");
        citadel->setHp(citadel->getType()->getTotalMaxHp(citadel->getTotalUpgrade()) / 2);
        AiRuleRepair repair(ai);
        ASSERT_TRUE(repair.test());
        repair.execute();
        EXPECT_EQ(1, pendingOrders());
        applyOrders();
        ASSERT_EQ(1, unitsDoing(ccRepair));
        for (int i = 0; i < faction()->getUnitCount(); ++i) {
            const Command *command = faction()->getUnit(i)->getCurrCommand();
            if (command != nullptr && command->getCommandType()->getClass() == ccRepair) {
                EXPECT_EQ("delver", faction()->getUnit(i)->getType()->getName(false));
                EXPECT_TRUE(match->getWorld()->getMap()->isInUnitTypeCells(citadel->getType(), citadel->getPos(),
                                                                          command->getPos()));
            }
        }
    }
}

// A tech tree whose resource types the faction holds no stock record of
// (another tree's): the harvest choice and the shortage rule pass them over
// instead of reading a record that is not there.
TEST_F(AiRulesTest, ResourcesWithoutAStockRecordArePassedOver) {
    start(ctCpu);
    TechTree other(TechTree::SearchPaths{ZorvanTest::testSourceDir() + "/fixtures/techtree/"});
    Shared::Util::Checksum checksum;
    LoadedFileList loadedFiles;
    other.loadByName("fixture_tree", {"northmen"}, &checksum, loadedFiles, false);
    const TechTree *own = match->getWorld()->getTechTree();
    ASSERT_EQ(nullptr, aiInterface->getMyResource(other.getResourceType(0)));
    match->getWorld()->setTechTree(&other);
    int delver = -1;
    for (int i = 0; i < aiInterface->getMyUnitCount() && delver == -1; ++i) {
        delver = aiInterface->getMyUnit(i)->getType()->getName(false) == "delver" ? i : -1;
    }
    ASSERT_NE(-1, delver);
    EXPECT_EQ(nullptr, ai->chooseResourceToHarvest(delver));
    AiRuleProduceResourceProducer shortage(ai);
    EXPECT_FALSE(shortage.test());
    EXPECT_EQ(5000, shortage.getIntervalMs());
    match->getWorld()->setTechTree(own);
    EXPECT_NE(nullptr, ai->chooseResourceToHarvest(delver)) << "the own tree's resources are chosen from again";
}

}  // namespace
