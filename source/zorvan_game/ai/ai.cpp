/*
 * Runs one computer player: at each step update() answers a pending vote to switch teams, then
 * tests and executes the rules whose interval falls on the current tick. After a full walk it
 * works out the span of ticks in which no rule is due, and later steps inside that span return
 * early; changing the rule list drops the span. The time each rule took is kept to estimate the
 * cost of coming steps. The rest keeps the task queue, which owns its tasks, the remembered
 * expansion places and the saved state.
 */
#include "ai/ai.h"

#include <iterator>
#include <chrono>
#include <algorithm>
#include <cinttypes>
#include <limits>
#include <cstdio>
#include <memory>
#include <string>

#include "ai/ai_interface.h"
#include "ai/ai_rule.h"
#include "ai/ai_task.h"
#include "facilities/game_constants.h"
#include "global/game_settings.h"
#include "platform/common/chrono.h"
#include "type_instances/faction.h"
#include "type_instances/switch_team_vote.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/world.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::PlatformCommon::Chrono;
using Shared::Util::RandomGen;
using Shared::Util::SystemFlags;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

// The clock the vDSO serves, read without a system call: rules are timed
// at every run, and a thread's CPU clock costs a system call per read. A
// rule's elapsed time is never less than the CPU time it took, so a quick
// rule is never taken for a slow one; a slow figure from a rule that was
// only preempted costs one needless hand-over, after which the rule is
// timed again where it ran.
int64_t elapsedMicros() {
    // Whole microseconds, rounded down, so a very quick rule may record 0; that still differs from
    // the -1 of a rule that has not been timed.
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Records the time a rule's test and execute took at its end, however the
// rule's turn ends.
class RuleCostClock {
public:
    RuleCostClock(std::vector<int64_t> &costs, int ruleIndex, std::size_t ruleCount)
        : costs(costs), ruleIndex(ruleIndex), start(elapsedMicros()) {
        // New places hold -1, meaning not timed yet, which expectedStepMicrosAt() replaces with
        // its assumed cost.
        if (costs.size() < ruleCount) costs.resize(ruleCount, -1);
    }
    // Runs when update() leaves the loop body, so a rule whose test fails has its time recorded
    // too, as does one that throws.
    ~RuleCostClock() { costs[ruleIndex] = elapsedMicros() - start; }
    RuleCostClock(const RuleCostClock &) = delete;
    RuleCostClock &operator=(const RuleCostClock &) = delete;

private:
    std::vector<int64_t> &costs;
    int ruleIndex;
    int64_t start;
};

const int updateFps = GameConstants::updateFps;
// The answer of the faction type when its XML sets no value.
const int noStaticValue = 2147483647;
const int noStaticValueCategory = 9;

bool systemTraceOn() { return SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled; }

// The performance lines of one step, each written only once a millisecond
// has gone by.
class StepTimer {
public:
    StepTimer() : enabled(SystemFlags::getFlagsForType(SystemFlags::debugPerformance).enabled) {
        if (enabled) {
            chrono.start();
        }
    }
    // The time is counted from the start of the step, not from the previous line, so once a
    // millisecond has passed every later line of that step is written. The format may use the
    // index, then the name, or neither, since printf ignores surplus arguments. Text beyond 511
    // characters is cut.
    void line(int sourceLine, const char *format, int ruleIndex = -1, const char *ruleName = "") {
        if (!enabled || chrono.getMillis() < 1) {
            return;
        }
        char tail[512];
        std::snprintf(tail, sizeof(tail), format, ruleIndex, ruleName);
        SystemFlags::handleDebug(SystemFlags::debugPerformance, "In [%s::%s Line: %d] took msecs: %" PRId64 " %s\n",
                                 __FILE_NAME__, "update", sourceLine, chrono.getMillis(), tail);
    }
    // A line that names the rule: its name is made only for a line written.
    void line(int sourceLine, const char *format, int ruleIndex, const AiRule &rule) {
        if (enabled && chrono.getMillis() >= 1) {
            line(sourceLine, format, ruleIndex, rule.getName().c_str());
        }
    }

private:
    bool enabled;
    Chrono chrono;
};

}  // namespace

// Tasks and rules are owned and deleted here; the interface is only let go of.
Ai::~Ai() {
    if (systemTraceOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] deleting AI aiInterface [%p]\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, static_cast<void *>(aiInterface));
    }
    deleteTasks();
    if (systemTraceOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] deleting AI aiInterface [%p]\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, static_cast<void *>(aiInterface));
    }
    deleteRules();
    if (systemTraceOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] deleting AI aiInterface [%p]\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, static_cast<void *>(aiInterface));
    }
    aiInterface = nullptr;
}

void Ai::deleteTasks() {
    for (Task *task : tasks) {
        delete task;
    }
    // Moves the emptied nodes to the spare list instead of freeing them. They still hold pointers
    // to deleted tasks, which is harmless only because queueTaskNode() overwrites a node's value
    // when it takes it back; do not read the spare list.
    spareTaskNodes.splice(spareTaskNodes.end(), tasks);
}

void Ai::deleteRules() {
    for (AiRule *rule : rules) {
        delete rule;
    }
    rules.clear();
    forgetQuietSpan();
}

// The order matters: the overrides need the interface, and minWarriors must be taken after them
// because they can change minMinWarriors. Old rules go before new ones are made, so a second
// init() does not double the list.
void Ai::init(AiInterface *value, int useStartLocation) {
    aiInterface = value;
    applyTuningOverrides();
    // -1 asks for a random start place among the map's players; any other value is taken as it is.
    startLoc = useStartLocation == -1 ? random.randRange(0, aiInterface->getMaxPlayers() - 1) : useStartLocation;
    minWarriors = minMinWarriors;
    randomMinWarriorsReached = false;
    deleteRules();
    createRules();
    forgetQuietSpan();
}

void Ai::addRule(AiRule *rule) {
    rules.push_back(rule);
    forgetQuietSpan();
}

void Ai::applyTuningOverrides() {
    // The position in this table is the category number asked of the faction, so entries must not
    // be moved: villageRadius is 8 and scoutResourceRange 10. Place 9 has no field and is skipped
    // below before its null pointer could be written through.
    int *const fields[] = {&maxBuildRadius,
                           &minMinWarriors,
                           &minMinWarriorsExpandCpuEasy,
                           &minMinWarriorsExpandCpuMega,
                           &minMinWarriorsExpandCpuUltra,
                           &minMinWarriorsExpandCpuNormal,
                           &maxMinWarriors,
                           &maxExpansions,
                           &villageRadius,
                           nullptr,
                           &scoutResourceRange,
                           &minWorkerAttackersHarvesting,
                           &minBuildSpacing};
    const Faction *faction = aiInterface->getMyFaction();
    for (int category = 0; category < static_cast<int>(sizeof(fields) / sizeof(fields[0])); ++category) {
        if (category == noStaticValueCategory) {
            continue;
        }
        const int value = faction->getAIBehaviorStaticValue(category);
        // The sentinel means the faction sets nothing for this category, and the field keeps the
        // value it had.
        if (value != noStaticValue) {
            *fields[category] = value;
        }
    }
}

void Ai::update() {
    StepTimer timer;
    timer.line(__LINE__, "[START]");
    // Comes before the quiet test, so a vote is answered even on ticks where no rule is due.
    answerSwitchTeamVote();
    const int aiTimer = aiInterface->getTimer();
    if (isQuietAt(aiTimer)) {
        return;
    }
    for (int ruleIndex = 0; ruleIndex < static_cast<int>(rules.size()); ++ruleIndex) {
        AiRule *rule = rules[ruleIndex];
        timer.line(__LINE__, "[ruleIdx = %d]", ruleIndex);
        if (rule == nullptr) {
            throw talvor_runtime_error("rule == NULL");
        }
        // Turns the interval into ticks, rounding down: at 40 updates a second, 500 ms would be 20
        // ticks and the rule would run at 0, 20, 40 and so on. An interval shorter than one tick
        // gives 0 and the rule never runs; the test for that comes first and also keeps the modulo
        // from dividing by zero. The same sum stands in expectedStepMicrosAt(), hasRuleDueAt() and
        // findQuietSpanAfter(), and all four must agree.
        const int period = rule->getIntervalMs() * updateFps / 1000;
        if (period < 1 || aiTimer % period != 0) {
            continue;
        }
        timer.line(__LINE__, "[ruleIdx = %d, before rule->test()]", ruleIndex);
        // Lives until the end of this turn of the loop, so it times test() and execute() together.
        const RuleCostClock cost(ruleCostMicros, ruleIndex, rules.size());
        if (!rule->test()) {
            continue;
        }
        // Asked first so that the text is put together only when it will be written.
        if (aiInterface->isLoggingAt(3)) {
            aiInterface->writeLog(3, std::to_string(static_cast<int64_t>(aiTimer) * 1000 / updateFps) +
                                         ": Executing rule: " + rule->getName() + "\n");
        }
        timer.line(__LINE__, "[ruleIdx = %d, before rule->execute() [%s]]", ruleIndex, *rule);
        rule->execute();
        timer.line(__LINE__, "[ruleIdx = %d, after rule->execute() [%s]]", ruleIndex, *rule);
    }
    // Reached only when every rule has been walked; if a rule throws, no new span is set.
    findQuietSpanAfter(aiTimer);
    timer.line(__LINE__, "[END]");
}

// Adds up the last measured times of the rules due at that tick. If two rules are due, one
// measured at 120 and one at -1, the result is 120 plus unknownRuleCostMicros. Nothing is run or
// changed.
int64_t Ai::expectedStepMicrosAt(int aiTimer) const {
    if (isQuietAt(aiTimer)) {
        return 0;
    }
    int64_t expected = 0;
    for (int ruleIndex = 0; ruleIndex < static_cast<int>(rules.size()); ++ruleIndex) {
        const AiRule *rule = rules[ruleIndex];
        if (rule == nullptr) {
            continue;
        }
        const int period = rule->getIntervalMs() * updateFps / 1000;
        if (period < 1 || aiTimer % period != 0) {
            continue;
        }
        // The cost list is sized only when a rule is first timed, so it can be shorter than the
        // rule list.
        const int64_t cost = ruleIndex < static_cast<int>(ruleCostMicros.size()) ? ruleCostMicros[ruleIndex] : -1;
        expected += cost < 0 ? unknownRuleCostMicros : cost;
    }
    return expected;
}

bool Ai::hasRuleDueAt(int aiTimer) const {
    for (const AiRule *rule : rules) {
        if (rule == nullptr) {
            // A missing rule counts as due, so that the step is taken and update() raises its
            // error.
            return true;
        }
        const int period = rule->getIntervalMs() * updateFps / 1000;
        if (period >= 1 && aiTimer % period == 0) {
            return true;
        }
    }
    return false;
}

void Ai::findQuietSpanAfter(int aiTimer) {
    // Widened before adding, so the largest int timer does not overflow.
    quietFrom = static_cast<int64_t>(aiTimer) + 1;
    // If no rule has a period of at least one tick, this value stays and the span has no practical
    // end; only votes are then answered until forgetQuietSpan() is called.
    quietUntil = std::numeric_limits<int64_t>::max();
    for (const AiRule *rule : rules) {
        // A negative timer gets an empty span as well, because division rounds towards zero: with
        // period 40, tick -5 would give 40 as the next due tick and miss the one at 0.
        if (rule == nullptr || aiTimer < 0) {
            // Walked at every step: a missing rule raises there.
            quietUntil = quietFrom;
            return;
        }
        const int64_t period = rule->getIntervalMs() * updateFps / 1000;
        if (period >= 1) {
            // The next multiple of the period after this tick: with period 40, both 80 and 85 give
            // 120. The smallest over all rules ends the span, so that tick itself is walked again.
            quietUntil = std::min(quietUntil, (aiTimer / period + 1) * period);
        }
    }
}

// Equal bounds leave no tick between them, so the next update() walks the rules and works out a
// fresh span.
void Ai::forgetQuietSpan() {
    quietFrom = 0;
    quietUntil = 0;
}

// Handles at most one open vote per step. The refusal is written first, and the branches below
// only ever turn it into a yes.
void Ai::answerSwitchTeamVote() {
    Faction *faction = aiInterface->getMyFaction();
    SwitchTeamVote *open = faction->getFirstOpenSwitchTeamVote();
    if (open == nullptr) {
        return;
    }
    const int requesting = open->factionIndex;
    faction->setCurrentSwitchTeamVoteFactionIndex(requesting);
    // A faction not seen before starts from 0, so its first request counts as 1. The count is
    // saved with the game.
    const int count = ++switchTeamRequestCount[requesting];
    // The roll comes from this AI's own stand-in of the C generator, seeded
    // as the C one was, so that it never reaches into another AI's.
    AiPlatformRandom *platformRandom = aiInterface->getPlatformRandom();
    platformRandom->seedFromClock(aiInterface->getFactionIndex());
    const int roll = platformRandom->next() % 100;
    SwitchTeamVote *vote = faction->getSwitchTeamVote(requesting);
    vote->voted = true;
    vote->allowSwitchTeam = false;
    const World *world = aiInterface->getWorld();
    const GameSettings *settings = aiInterface->getGameSettings();
    const int percent = settings != nullptr ? settings->getAiAcceptSwitchTeamPercentChance() : 0;
    // A faction that has already lost agrees whatever the count or the chance.
    if (world->factionLostGame(faction->getIndex())) {
        vote->allowSwitchTeam = true;
    } else if (count <= 2) {
        // At 30 percent the rolls 70 to 99 accept, 30 out of 100. From a faction's third request
        // on this branch is not reached, and the refusal stands unless the game is lost.
        vote->allowSwitchTeam = percent >= 100 ? true : percent <= 0 ? false : roll >= 100 - percent;
    }
    char text[256];
    std::snprintf(text, sizeof(text), "AI for faction# %d voted %s [%d] CountCurrent [%d] PercentChance [%d]",
                  faction->getIndex(), vote->allowSwitchTeam ? "Yes" : "No", roll, count, percent);
    if (systemTraceOn()) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line: %d] %s\n", __FILE_NAME__, __FUNCTION__,
                                 __LINE__, text);
    }
    aiInterface->writeLog(3, text);
    aiInterface->sendSwitchTeamVote(faction, vote);
}

int Ai::getSwitchTeamRequestCount(int factionIndex) const {
    const auto found = switchTeamRequestCount.find(factionIndex);
    return found == switchTeamRequestCount.end() ? 0 : found->second;
}

// --- Task queue ---

void Ai::queueTaskNode(Task *task) {
    // Reuses a node left by an earlier task where there is one; splicing moves it without an
    // allocation. Only an empty spare list makes a new node.
    if (spareTaskNodes.empty()) {
        tasks.push_back(task);
        return;
    }
    tasks.splice(tasks.end(), spareTaskNodes, spareTaskNodes.begin());
    tasks.back() = task;
}

void Ai::addTask(Task *task) {
    queueTaskNode(task);
    if (aiInterface->isLoggingAt(2)) {
        aiInterface->writeLog(2, "Task added: " + task->toText());
    }
}

void Ai::addPriorityTask(Task *task) {
    // Deletes everything queued so far, so the priority task is then alone in the queue. Pointers
    // to earlier tasks are invalid after this call.
    deleteTasks();
    queueTaskNode(task);
    if (aiInterface->isLoggingAt(2)) {
        aiInterface->writeLog(2, "Priority Task added: " + task->toText());
    }
}

// Takes the task out of the queue and deletes it, so the caller's pointer is dead afterwards. The
// log line comes first because it reads the task.
void Ai::removeTask(Task *task) {
    if (aiInterface->isLoggingAt(2)) {
        aiInterface->writeLog(2, "Task removed: " + task->toText());
    }
    for (auto it = tasks.begin(); it != tasks.end();) {
        // Taken before the splice, which carries the current iterator over to the spare list;
        // stepping on from it there would leave the queue.
        const auto next = std::next(it);
        if (*it == task) {
            spareTaskNodes.splice(spareTaskNodes.end(), tasks, it);
        }
        it = next;
    }
    delete task;
}

// --- Expansion memory ---

void Ai::addExpansionPosition(const Vec2i &pos) {
    // A place closer than villageRadius to a known one counts as the same village and is not
    // stored again, nor moved to the front.
    for (const Vec2i &known : expansionPositions) {
        if (Map::cellDistance(known, pos) < static_cast<float>(villageRadius)) {
            return;
        }
    }
    expansionPositions.push_front(pos);
    // The newest place is at the front, so the oldest drops off the back: with a limit of 2,
    // adding C to [B, A] leaves [C, B].
    if (static_cast<int>(expansionPositions.size()) > maxExpansions) {
        expansionPositions.pop_back();
    }
}

Vec2i Ai::pickBasePosition() {
    // With no expansions known, the first test fails and no random number is drawn. Otherwise home
    // and the expansions each get half the chance, the latter shared evenly among the stored
    // places.
    if (!expansionPositions.empty() && random.randRange(0, 1) == 1) {
        const int index = random.randRange(0, static_cast<int>(expansionPositions.size()) - 1);
        return expansionPositions[index];
    }
    return aiInterface->getHomePosition();
}

// --- Saved game ---

void Ai::saveGame(XmlNode *parent) const {
    XmlNode *aiNode = parent->addChild("Ai");
    aiNode->addAttribute("startLoc", std::to_string(startLoc));
    aiNode->addAttribute("randomMinWarriorsReached", randomMinWarriorsReached ? "1" : "0");
    // Written in queue order; loadTasks() appends in the same order, so the tasks resume in
    // sequence.
    for (const Task *task : tasks) {
        task->saveGame(aiNode);
    }
    for (const Vec2i &pos : expansionPositions) {
        aiNode->addChild("expansionPositions")->addAttribute("pos", pos.toText());
    }
    // Saves the generator's state, so the resumed player continues the same sequence of random
    // numbers.
    aiNode->addAttribute("random", std::to_string(random.getLastNumber()));
    const std::pair<const char *, int> tuning[] = {
        {"maxBuildRadius", maxBuildRadius},
        {"minMinWarriors", minMinWarriors},
        {"minMinWarriorsExpandCpuEasy", minMinWarriorsExpandCpuEasy},
        {"minMinWarriorsExpandCpuMega", minMinWarriorsExpandCpuMega},
        {"minMinWarriorsExpandCpuUltra", minMinWarriorsExpandCpuUltra},
        {"minMinWarriorsExpandCpuNormal", minMinWarriorsExpandCpuNormal},
        {"maxMinWarriors", maxMinWarriors},
        {"maxExpansions", maxExpansions},
        {"villageRadius", villageRadius},
        {"scoutResourceRange", scoutResourceRange},
        {"minWorkerAttackersHarvesting", minWorkerAttackersHarvesting}};
    // The names must match those in loadGame(), which asks for every one of them.
    for (const auto &value : tuning) {
        aiNode->addAttribute(value.first, std::to_string(value.second));
    }
    // Raised as the computer player expands: the resumed player must not
    // start again from the minimum.
    aiNode->addAttribute("minWarriors", std::to_string(minWarriors));
    // Each requesting faction's third vote is always refused.
    for (const auto &entry : switchTeamRequestCount) {
        XmlNode *countNode = aiNode->addChild("switchTeamRequestCount");
        countNode->addAttribute("factionIndex", std::to_string(entry.first));
        countNode->addAttribute("count", std::to_string(entry.second));
    }
    for (const AiRule *rule : rules) {
        rule->saveGame(aiNode);
    }
}

// Restores what saveGame() wrote. Only rules already in the list get their state back, so they
// must have been created before this call. The saved tuning replaces the values the fields hold at
// that point.
void Ai::loadGame(const XmlNode *parent, const Faction *faction) {
    const XmlNode *aiNode = parent->getChild("Ai");
    startLoc = aiNode->getAttribute("startLoc")->getIntValue();
    randomMinWarriorsReached = aiNode->getAttribute("randomMinWarriorsReached")->getIntValue() != 0;
    loadTasks(aiNode, faction);
    for (const XmlNode *posNode : aiNode->getChildList("expansionPositions")) {
        // The places were saved newest first, so appending keeps that order and
        // addExpansionPosition() goes on dropping the oldest.
        expansionPositions.push_back(savedAiPos(posNode->getAttribute("pos")->getValue()));
    }
    const int savedRandom = aiNode->getAttribute("random")->getIntValue();
    // A state the generator can never reach is a broken or forged file:
    // bringing it into range would hide that.
    if (!RandomGen::isValidState(savedRandom)) {
        throw talvor_runtime_error("The saved AI's random value " + std::to_string(savedRandom) +
                                   " is outside 0.." + std::to_string(RandomGen::modulus - 1));
    }
    random.setLastNumber(savedRandom);
    const std::pair<const char *, int *> tuning[] = {
        {"maxBuildRadius", &maxBuildRadius},
        {"minMinWarriors", &minMinWarriors},
        {"minMinWarriorsExpandCpuEasy", &minMinWarriorsExpandCpuEasy},
        {"minMinWarriorsExpandCpuMega", &minMinWarriorsExpandCpuMega},
        {"minMinWarriorsExpandCpuUltra", &minMinWarriorsExpandCpuUltra},
        {"minMinWarriorsExpandCpuNormal", &minMinWarriorsExpandCpuNormal},
        {"maxMinWarriors", &maxMinWarriors},
        {"maxExpansions", &maxExpansions},
        {"villageRadius", &villageRadius},
        {"scoutResourceRange", &scoutResourceRange},
        {"minWorkerAttackersHarvesting", &minWorkerAttackersHarvesting}};
    for (const auto &value : tuning) {
        *value.second = aiNode->getAttribute(value.first)->getIntValue();
    }
    // Games saved before these travelled with them resume as a new
    // computer player has them.
    if (aiNode->hasAttribute("minWarriors")) {
        const int savedMinWarriors = aiNode->getAttribute("minWarriors")->getIntValue();
        if (savedMinWarriors < 0) {
            throw talvor_runtime_error("The saved AI's minWarriors " + std::to_string(savedMinWarriors) +
                                       " is negative");
        }
        minWarriors = savedMinWarriors;
    }
    switchTeamRequestCount.clear();
    for (const XmlNode *countNode : aiNode->getChildList("switchTeamRequestCount")) {
        const int requesting = countNode->getAttribute("factionIndex")->getIntValueInRange(0, GameConstants::maxPlayers - 1);
        // If a faction is listed twice, the later entry counts.
        switchTeamRequestCount[requesting] = countNode->getAttribute("count")->getIntValueInRange(0, 2147483647);
    }
    for (AiRule *rule : rules) {
        rule->loadGame(aiNode);
    }
    // A span found before loading says nothing about the loaded game, so the first step after it
    // walks all rules.
    forgetQuietSpan();
}

// The saved class number picks the loader. For an unknown number, continue leaves the switch and
// moves on to the next node, so no null task is queued. Tasks go straight into the list without
// the log line addTask() would write.
void Ai::loadTasks(const XmlNode *aiNode, const Faction *faction) {
    for (const XmlNode *taskNode : aiNode->getChildList("Task")) {
        Task *task = nullptr;
        switch (taskNode->getAttribute("taskClass")->getIntValue()) {
        case tcProduce: task = ProduceTask::loadGame(taskNode, faction); break;
        case tcBuild: task = BuildTask::loadGame(taskNode, faction); break;
        case tcUpgrade: task = UpgradeTask::loadGame(taskNode, faction); break;
        default: continue;  // a kind this game does not know
        }
        tasks.push_back(task);
    }
}

}}  // namespace Zorvan::Game
