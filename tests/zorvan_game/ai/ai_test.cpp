// The Ai controller and its tasks: the "Ai" node written, read back and
// refused, and the answers to switch-team votes.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../type_instances/fixture_match.h"
#include "ai/ai.h"
#include "ai/ai_interface.h"
#include "ai/ai_rule.h"
#include "ai/ai_task.h"
#include "runtime_error_text.h"
#include "type_instances/faction.h"
#include "type_instances/switch_team_vote.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"
#include "xml_node_text.h"

using namespace Zorvan::Game;
using Shared::Xml::XmlNode;
using Shared::Xml::XmlTree;
using ZorvanTest::errorOf;
using ZorvanTest::xmlNodeText;

namespace {

class AiTest : public ZorvanTest::FixtureMatch {
protected:
    void SetUp() override {
        FixtureMatch::SetUp();
        gameConfig().setString("AiLog", "0", true);
        gameConfig().setString("AiRedir", "false", true);
        gameConfig().setString("EnableAIWorkerThreads", "false", true);
        // The votes are read back from the recorded orders.
        gameConfig().setString("SaveCommandsForReplay", "true", true);
        match->map()->setStartLocations({Vec2i(2, 2), Vec2i(12, 12)});
    }
    void TearDown() override {
        players.clear();
        FixtureMatch::TearDown();
    }

    AiInterface *computerPlayer(int factionIndex) {
        players.emplace_back(new AiInterface(&match->game, factionIndex, factionIndex));
        return players.back().get();
    }

    // The root node of an XML text.
    const XmlNode *parsed(const std::string &text) {
        trees.emplace_back(new XmlTree());
        trees.back()->load(root.write("saved" + std::to_string(trees.size()) + ".xml", text));
        return trees.back()->getRootNode();
    }

    // A "Game" node holding faction 0's "AiInterface" node around this "Ai"
    // node's attributes and children; the platform generator's attribute as
    // given (none: a game saved before it travelled with the game).
    static std::string gameText(const std::string &aiAttributes, const std::string &aiChildren,
                                const std::string &platformRandom = " platformRandom=\"48271\"") {
        return "<Game><AiInterface timer=\"77\" factionIndex=\"0\" teamIndex=\"0\" redir=\"1\" logLevel=\"0\"" +
               platformRandom + "><Ai " + aiAttributes + ">" + aiChildren + "</Ai></AiInterface></Game>";
    }

    static std::vector<std::string> taskTexts(const Ai *ai) {
        std::vector<std::string> texts;
        for (const Task *task : ai->getTasks()) {
            texts.push_back(task->toText());
        }
        return texts;
    }

    std::vector<std::unique_ptr<AiInterface>> players;
    std::vector<std::unique_ptr<XmlTree>> trees;
};

const char *const tuningAttributes =
    "random=\"4242\" maxBuildRadius=\"11\" minMinWarriors=\"9\" minMinWarriorsExpandCpuEasy=\"2\" "
    "minMinWarriorsExpandCpuMega=\"5\" minMinWarriorsExpandCpuUltra=\"4\" minMinWarriorsExpandCpuNormal=\"6\" "
    "maxMinWarriors=\"30\" maxExpansions=\"2\" villageRadius=\"8\" scoutResourceRange=\"25\" "
    "minWorkerAttackersHarvesting=\"1\"";

TEST_F(AiTest, TheAiNodeHoldsEveryTaskKindAndReadsBackToTheSameState) {
    Ai *ai = computerPlayer(0)->getAi();
    // The northmen's XML sets the village radius to 12.
    EXPECT_EQ(12, ai->getVillageRadius());
    ai->addTask(new ProduceTask(ucWorker));
    ai->addTask(new BuildTask(resource("gold")));
    ai->addTask(new BuildTask(unitType(north, "castle"), Vec2i(5, 6)));
    ai->addTask(new UpgradeTask(north->getUpgradeType("sharp_arrows")));
    ai->addTask(new ProduceTask(unitType(north, "archer")));
    EXPECT_EQ((std::vector<std::string>{"Produce ", "Build ", "Build castle", "Build sharp_arrows", "Produce archer"}),
              taskTexts(ai));
    ai->addExpansionPosition(Vec2i(1, 1));
    ai->addExpansionPosition(Vec2i(14, 14));
    ai->getRandom()->randRange(0, 9);

    XmlNode gameNode("Game");
    players[0]->saveGame(&gameNode);
    const XmlNode *aiNode = gameNode.getChild("AiInterface")->getChild("Ai");
    const std::vector<XmlNode *> tasks = aiNode->getChildList("Task");
    ASSERT_EQ(5u, tasks.size());
    EXPECT_EQ("<Task taskClass=\"0\"><ProduceTask unitClass=\"1\"></ProduceTask></Task>", xmlNodeText(tasks[0]));
    EXPECT_EQ("<Task taskClass=\"1\"><BuildTask resourceType=\"gold\" forcePos=\"0\" pos=\"x [0] y [0]\"></BuildTask>"
              "</Task>",
              xmlNodeText(tasks[1]));
    EXPECT_EQ("<Task taskClass=\"1\"><BuildTask unitType=\"castle\" forcePos=\"1\" pos=\"x [5] y [6]\"></BuildTask>"
              "</Task>",
              xmlNodeText(tasks[2]));
    EXPECT_EQ("<Task taskClass=\"2\"><UpgradeTask upgradeType=\"sharp_arrows\"></UpgradeTask></Task>",
              xmlNodeText(tasks[3]));
    EXPECT_EQ("<Task taskClass=\"0\"><ProduceTask unitClass=\"0\" unitType=\"archer\"></ProduceTask></Task>",
              xmlNodeText(tasks[4]));
    const std::vector<XmlNode *> expansions = aiNode->getChildList("expansionPositions");
    ASSERT_EQ(2u, expansions.size());
    EXPECT_EQ("x [14] y [14]", expansions[0]->getAttribute("pos")->getValue());
    // (1366 * 0 + 150889) mod 714025: the one draw from a generator at 0.
    EXPECT_EQ("150889", aiNode->getAttribute("random")->getValue());
    EXPECT_EQ("12", aiNode->getAttribute("villageRadius")->getValue());
    EXPECT_FALSE(aiNode->hasAttribute("minBuildSpacing"));

    // A node of values no Ai starts with reads back, and writes, unchanged.
    const std::string children = xmlNodeText(tasks[2]) + xmlNodeText(tasks[4]) + xmlNodeText(tasks[0]) +
                                 "<expansionPositions pos=\"x [3] y [4]\"></expansionPositions>"
                                 "<expansionPositions pos=\"x [30] y [1]\"></expansionPositions>";
    const XmlNode *saved = parsed(gameText("startLoc=\"1\" randomMinWarriorsReached=\"1\" " +
                                               std::string(tuningAttributes) +
                                               " minWarriors=\"12\" resourceProducerIntervalMs=\"60000\"",
                                           children));
    AiInterface *loaded = computerPlayer(0);
    loaded->loadGame(saved, northFaction);
    XmlNode again("Game");
    loaded->saveGame(&again);
    EXPECT_EQ(xmlNodeText(saved), xmlNodeText(&again));
    EXPECT_EQ(77, loaded->getTimer());
    EXPECT_EQ((std::vector<std::string>{"Build castle", "Produce archer", "Produce "}), taskTexts(loaded->getAi()));
    EXPECT_EQ(Vec2i(5, 6), static_cast<const BuildTask *>(loaded->getAi()->getTasks().front())->getPos());
    EXPECT_EQ(4242, loaded->getAi()->getRandom()->getLastNumber());
    // The warriors the player keeps home, raised as it expanded, travel with
    // the game; the build spacing does not.
    EXPECT_EQ(12, loaded->getAi()->getMinWarriors());
    EXPECT_EQ(9, loaded->getAi()->getMinMinWarriors());
    EXPECT_EQ(1, loaded->getAi()->getMinBuildSpacing());
}

// A rule that records the timers it ran at. Its interval changes after the
// runs its switches name, and to what a loaded game's "testRuleIntervalMs"
// says.
class TimedRule : public AiRule {
public:
    TimedRule(Ai *ai, int intervalMs, std::map<int, int> switches = {})
        : AiRule(ai), intervalMs(intervalMs), switches(std::move(switches)) {}
    int getIntervalMs() const override { return intervalMs; }
    std::string getName() const override { return "timed test rule"; }
    bool test() override { return true; }
    void execute() override {
        ran.push_back(ai->getAiInterface()->getTimer());
        const auto found = switches.find(static_cast<int>(ran.size()));
        if (found != switches.end()) intervalMs = found->second;
    }
    void loadGame(const XmlNode *aiNode) override {
        if (aiNode->hasAttribute("testRuleIntervalMs")) {
            intervalMs = aiNode->getAttribute("testRuleIntervalMs")->getIntValue();
        }
    }

    int intervalMs;
    // Run count -> the interval from then on, in ms.
    std::map<int, int> switches;
    std::vector<int> ran;
};

// A step tests a rule exactly when the timer is a multiple of the rule's
// interval in steps (40 a second), by the interval in force: one a rule
// changed at its last run, one a loaded game set, and a rule added between
// two steps. Steps between turns pass over the rules, and none of these may
// make one be passed over at its turn.
TEST_F(AiTest, RulesRunExactlyAtTheirTurnsAsTheirIntervalsChange) {
    AiInterface *player = computerPlayer(0);
    Ai *ai = player->getAi();
    // 175 ms is 7 steps, 75 ms 3 and 1000 ms 40.
    const std::map<int, int> switches = {{2, 75}, {5, 1000}};
    TimedRule *changing = new TimedRule(ai, 175, switches);
    ai->addRule(changing);
    std::vector<int> expected;
    int period = 7;
    for (int timer = 1; timer <= 40; ++timer) {
        player->stepInline();
        if (timer % period == 0) {
            expected.push_back(timer);
            const auto found = switches.find(static_cast<int>(expected.size()));
            period = found != switches.end() ? found->second * 40 / 1000 : period;
        }
    }
    EXPECT_EQ((std::vector<int>{7, 14, 15, 18, 21, 40}), expected) << "the cases the switches make";
    EXPECT_EQ(expected, changing->ran);

    // Added between turns of every rule; a second after its first run.
    TimedRule *added = new TimedRule(ai, 25, {{1, 1000}});
    ai->addRule(added);
    player->stepInline();
    EXPECT_EQ(std::vector<int>{41}, added->ran);

    // 125 ms is 5 steps: after step 76 no rule's turn comes before 80. The
    // game loads at timer 77 with 50 ms (2 steps), so the rules run at 78.
    TimedRule *loaded = new TimedRule(ai, 125);
    ai->addRule(loaded);
    while (player->getTimer() < 76) player->stepInline();
    EXPECT_EQ((std::vector<int>{45, 50, 55, 60, 65, 70, 75}), loaded->ran);
    const std::string good = "startLoc=\"0\" randomMinWarriorsReached=\"0\" " + std::string(tuningAttributes);
    player->loadGame(parsed(gameText(good + " testRuleIntervalMs=\"50\"", "")), northFaction);
    ASSERT_EQ(77, player->getTimer());
    loaded->ran.clear();
    player->stepInline();
    EXPECT_EQ(std::vector<int>{78}, loaded->ran);
}

// What decides when the rules act next travels with the game: the warriors
// kept home and the resource rule's interval, which its last test chose. A
// game saved without them resumes as a new computer player starts; values
// no player can reach are refused.
TEST_F(AiTest, WhatTheRulesKeepBetweenTheirTestsTravelsWithTheGame) {
    const auto resourceRuleInterval = [](const Ai *ai) {
        for (int i = 0; i < ai->getRuleCount(); ++i) {
            if (ai->getRule(i)->getName() == "No resources => Build Resource Producer") {
                return ai->getRule(i)->getIntervalMs();
            }
        }
        return -1;
    };
    AiInterface *playing = computerPlayer(0);
    const int minWarriorsOfInit = playing->getAi()->getMinWarriors();
    const int intervalOfInit = resourceRuleInterval(playing->getAi());
    ASSERT_EQ(5000, intervalOfInit);
    const std::string good = "startLoc=\"0\" randomMinWarriorsReached=\"0\" " + std::string(tuningAttributes);
    playing->loadGame(parsed(gameText(good + " minWarriors=\"14\" resourceProducerIntervalMs=\"60000\"", "")),
                      northFaction);
    EXPECT_EQ(14, playing->getAi()->getMinWarriors());
    EXPECT_EQ(60000, resourceRuleInterval(playing->getAi()));
    XmlNode gameNode("Game");
    playing->saveGame(&gameNode);
    AiInterface *resumed = computerPlayer(0);
    resumed->loadGame(&gameNode, northFaction);
    EXPECT_EQ(14, resumed->getAi()->getMinWarriors());
    EXPECT_EQ(60000, resourceRuleInterval(resumed->getAi()));

    AiInterface *older = computerPlayer(0);
    older->loadGame(parsed(gameText(good, "")), northFaction);
    EXPECT_EQ(minWarriorsOfInit, older->getAi()->getMinWarriors());
    EXPECT_EQ(intervalOfInit, resourceRuleInterval(older->getAi()));
    for (const char *attributes : {" minWarriors=\"-1\"", " resourceProducerIntervalMs=\"7\""}) {
        const XmlNode *broken = parsed(gameText(good + attributes, ""));
        EXPECT_NE("", errorOf([&] { computerPlayer(0)->loadGame(broken, northFaction); })) << attributes;
    }
}

TEST_F(AiTest, BrokenAiNodesAreSkippedOrRefusedAsTheirFaultDeserves) {
    const std::string good = "startLoc=\"0\" randomMinWarriorsReached=\"0\" " + std::string(tuningAttributes);
    const std::string archer = "<Task taskClass=\"0\"><ProduceTask unitClass=\"0\" unitType=\"archer\"/></Task>";
    struct Case {
        const char *name;
        std::string attributes;
        std::string children;
        const char *error;  // empty: loads
        std::vector<std::string> tasks;
    };
    const Case cases[] = {
        {"a task kind of a later game", good, "<Task taskClass=\"5\"><DanceTask/></Task>" + archer, "",
         {"Produce archer"}},
        {"a task kind that is no number", good, "<Task taskClass=\"two\"/>",
         "Error converting from string to int, found: [two]", {}},
        {"a unit type the faction lacks", good,
         "<Task taskClass=\"1\"><BuildTask unitType=\"dragon\" forcePos=\"0\" pos=\"x [0] y [0]\"/></Task>",
         "Unit type not found: [dragon]", {}},
        {"a task without its kind's node", good, "<Task taskClass=\"2\"/>", "UpgradeTask", {}},
        {"a position of another shape", good,
         "<Task taskClass=\"1\"><BuildTask unitType=\"castle\" forcePos=\"1\" pos=\"somewhere\"/></Task>", "",
         {"Build castle"}},
        {"a position whose number does not read", good, "<expansionPositions pos=\"x [a] y [2]\"/>",
         "does not read", {}},
        {"no generator state", "startLoc=\"0\" randomMinWarriorsReached=\"0\" maxBuildRadius=\"4\"", "",
         "doesn't have a attribute named \"random\"", {}},
        {"a generator state it can never reach",
         "startLoc=\"0\" randomMinWarriorsReached=\"0\" random=\"714025\"", "", "outside 0..714024", {}},
        {"a negative generator state", "startLoc=\"0\" randomMinWarriorsReached=\"0\" random=\"-3\"", "",
         "outside 0..714024", {}},
        {"no tuning value", "startLoc=\"0\" randomMinWarriorsReached=\"0\" random=\"5\"", "",
         "doesn't have a attribute named \"maxBuildRadius\"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        players.clear();
        AiInterface *player = computerPlayer(0);
        const XmlNode *saved = parsed(gameText(c.attributes, c.children));
        const std::string error = errorOf([&] { player->loadGame(saved, northFaction); });
        if (*c.error == '\0') {
            EXPECT_EQ("", error);
            EXPECT_EQ(c.tasks, taskTexts(player->getAi()));
        } else {
            EXPECT_NE(std::string::npos, error.find(c.error)) << error;
        }
    }
    // The faction's other AiInterface nodes are none of its business.
    players.clear();
    AiInterface *south = computerPlayer(1);
    EXPECT_EQ("", errorOf([&] { south->loadGame(parsed(gameText("", "")), southFaction); }));
    EXPECT_EQ(0, south->getTimer());
}

// The platform generator mirrors the resource scans of scout patrols: a
// resumed match draws on from where the saved one stopped.
TEST_F(AiTest, ThePlatformGeneratorTravelsWithTheGameAndOlderGamesLoadWithoutIt) {
    const auto nextDraws = [](AiInterface *player) {
        std::vector<int> draws;
        for (int i = 0; i < 4; ++i) {
            draws.push_back(player->getPlatformRandom()->next());
        }
        return draws;
    };
    AiInterface *playing = computerPlayer(0);
    nextDraws(playing);
    XmlNode gameNode("Game");
    playing->saveGame(&gameNode);
    const std::vector<int> uninterrupted = nextDraws(playing);
    AiInterface *resumed = computerPlayer(0);
    resumed->loadGame(&gameNode, northFaction);
    EXPECT_EQ(uninterrupted, nextDraws(resumed));

    const std::string good = "startLoc=\"0\" randomMinWarriorsReached=\"0\" " + std::string(tuningAttributes);
    AiInterface *older = computerPlayer(0);
    older->loadGame(parsed(gameText(good, "", "")), northFaction);
    EXPECT_EQ(nextDraws(computerPlayer(1)), nextDraws(older));
    for (const char *state : {"0", "2147483647", "-1", "many"}) {
        const XmlNode *broken = parsed(gameText(good, "", " platformRandom=\"" + std::string(state) + "\""));
        EXPECT_NE("", errorOf([&] { computerPlayer(0)->loadGame(broken, northFaction); })) << state;
    }
}

TEST_F(AiTest, SavedExpansionSitesAllLoadAndTheNextNewOneDropsOnlyTheOldest) {
    AiInterface *player = computerPlayer(0);
    player->loadGame(parsed(gameText("startLoc=\"0\" randomMinWarriorsReached=\"0\" " + std::string(tuningAttributes),
                                     "<expansionPositions pos=\"x [1] y [1]\"/>"
                                     "<expansionPositions pos=\"x [40] y [1]\"/>"
                                     "<expansionPositions pos=\"x [1] y [40]\"/>")),
                     northFaction);
    Ai *ai = player->getAi();
    ASSERT_EQ(3u, ai->getExpansionPositions().size());
    // Within the village radius (8) of a known site: nothing changes.
    ai->addExpansionPosition(Vec2i(5, 5));
    EXPECT_EQ(3u, ai->getExpansionPositions().size());
    ai->addExpansionPosition(Vec2i(40, 40));
    EXPECT_EQ((std::deque<Vec2i>{Vec2i(40, 40), Vec2i(1, 1), Vec2i(40, 1)}), ai->getExpansionPositions());
}

TEST_F(AiTest, APriorityTaskReplacesTheQueueAndABaseWithoutExpansionsIsHome) {
    Ai *ai = computerPlayer(0)->getAi();
    for (const char *name : {"worker", "archer", "knight"}) {
        ai->addTask(new ProduceTask(unitType(north, name)));
    }
    ai->removeTask(ai->getNextTask());
    EXPECT_EQ((std::vector<std::string>{"Produce archer", "Produce knight"}), taskTexts(ai));
    ai->addPriorityTask(new BuildTask(unitType(north, "tower")));
    EXPECT_EQ((std::vector<std::string>{"Build tower"}), taskTexts(ai));
    const int before = ai->getRandom()->getLastNumber();
    EXPECT_EQ(Vec2i(2, 2), ai->pickBasePosition());
    EXPECT_EQ(before, ai->getRandom()->getLastNumber()) << "nothing is drawn without expansion sites";
}

TEST_F(AiTest, SwitchTeamVotesFollowThePercentChanceAndRefuseTheThirdRequest) {
    struct Case {
        int percent;
        std::vector<bool> answers;  // to the first, second, ... request of faction 1
    };
    const Case cases[] = {{0, {false, false}}, {100, {true, true, false, false}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.percent);
        players.clear();
        match->game.getGameSettings()->setAiAcceptSwitchTeamPercentChance(c.percent);
        AiInterface *player = computerPlayer(0);
        for (std::size_t request = 0; request < c.answers.size(); ++request) {
            SwitchTeamVote vote;
            vote.factionIndex = 1;
            vote.oldTeam = 1;
            vote.newTeam = 0;
            northFaction->setSwitchTeamVote(vote);
            player->signalWorkerFrame(static_cast<int>(request));
            const SwitchTeamVote *answered = northFaction->getSwitchTeamVote(1);
            EXPECT_TRUE(answered->voted);
            EXPECT_EQ(c.answers[request], answered->allowSwitchTeam) << "request " << request + 1;
            EXPECT_EQ(1, northFaction->getCurrentSwitchTeamVoteFactionIndex());
        }
        EXPECT_EQ(static_cast<int>(c.answers.size()), player->getAi()->getSwitchTeamRequestCount(1));
        // Each answer travels as a record of its own, applied at the key frame.
        match->game.getCommander()->updateNetwork(&match->game);
        std::vector<NetworkCommand> sent;
        for (const ReplayCommandEntry &entry : match->game.getRecordedReplayCommands()) {
            if (entry.record.getNetworkCommandType() == nctSwitchTeamVote) {
                sent.push_back(entry.record);
            }
        }
        ASSERT_LE(c.answers.size(), sent.size());
        const NetworkCommand &last = sent.back();
        EXPECT_EQ(0, last.getUnitId()) << "the voting faction";
        EXPECT_EQ(1, last.getCommandTypeId()) << "the asking faction";
        EXPECT_EQ(c.answers.back(), last.getUnitTypeId() != 0);
    }
}

}  // namespace
