#pragma once

#include <deque>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "util/random_gen.h"
#include "world/cell_pos.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class AiInterface;
class AiRule;
class Faction;
class Task;

// The computer player of one faction: its tuning, its rules run each on its
// own interval, the task queue through which the rules hand work to each
// other, the remembered expansion sites and a generator of its own. It reads
// the world and gives orders only through its AiInterface, which owns it.
class Ai {
public:
    Ai() = default;
    ~Ai();
    Ai(const Ai &) = delete;
    Ai &operator=(const Ai &) = delete;

    // The faction type's tuning overrides, the start location (-1: drawn
    // from the Ai's generator), minWarriors and the rules.
    void init(AiInterface *aiInterface, int useStartLocation = -1);
    // One AI step: answers at most one switch-team vote, then runs every due
    // rule in list order. The AiInterface raises its timer first.
    void update();

    // The "Ai" child of parent (the AiInterface's node) and its reading back,
    // after init, for the AI's own faction.
    void saveGame(Shared::Xml::XmlNode *parent) const;
    void loadGame(const Shared::Xml::XmlNode *parent, const Faction *faction);

    // --- Task queue (owned tasks, front first) ---
    void addTask(Task *task);
    // Drops every queued task: the given one is then the only one.
    void addPriorityTask(Task *task);
    bool hasTasks() const { return !tasks.empty(); }
    // The front task, not removed; null when there is none.
    Task *getNextTask() const { return tasks.empty() ? nullptr : tasks.front(); }
    void removeTask(Task *task);
    int getTaskCount() const { return static_cast<int>(tasks.size()); }
    const std::list<Task *> &getTasks() const { return tasks; }

    // --- Expansion memory (newest first) ---
    // Ignored within villageRadius of a remembered site; the oldest goes
    // beyond maxExpansions.
    void addExpansionPosition(const Vec2i &pos);
    // A remembered site or the home position, as the generator decides.
    Vec2i pickBasePosition();
    const std::deque<Vec2i> &getExpansionPositions() const { return expansionPositions; }

    // The Ai's own generator; the rules draw from it too.
    Shared::Util::RandomGen *getRandom() { return &random; }
    const Shared::Util::RandomGen *getRandom() const { return &random; }
    AiInterface *getAiInterface() const { return aiInterface; }

    // --- Tuning and slowly changing state ---
    int getMaxBuildRadius() const { return maxBuildRadius; }
    int getMinMinWarriors() const { return minMinWarriors; }
    int getMinMinWarriorsExpandCpuEasy() const { return minMinWarriorsExpandCpuEasy; }
    int getMinMinWarriorsExpandCpuMega() const { return minMinWarriorsExpandCpuMega; }
    int getMinMinWarriorsExpandCpuUltra() const { return minMinWarriorsExpandCpuUltra; }
    int getMinMinWarriorsExpandCpuNormal() const { return minMinWarriorsExpandCpuNormal; }
    int getMaxMinWarriors() const { return maxMinWarriors; }
    int getMaxExpansions() const { return maxExpansions; }
    int getVillageRadius() const { return villageRadius; }
    int getScoutResourceRange() const { return scoutResourceRange; }
    int getMinWorkerAttackersHarvesting() const { return minWorkerAttackersHarvesting; }
    int getMinBuildSpacing() const { return minBuildSpacing; }
    int getStartLoc() const { return startLoc; }
    void setStartLoc(int value) { startLoc = value; }
    bool getRandomMinWarriorsReached() const { return randomMinWarriorsReached; }
    void setRandomMinWarriorsReached(bool value) { randomMinWarriorsReached = value; }
    int getMinWarriors() const { return minWarriors; }
    void setMinWarriors(int value) { minWarriors = value; }
    int getRuleCount() const { return static_cast<int>(rules.size()); }
    // Takes ownership; the rule runs after those of init.
    void addRule(AiRule *rule);
    const AiRule *getRule(int index) const { return rules[index]; }
    // How many switch-team votes of that requesting faction were answered.
    int getSwitchTeamRequestCount(int factionIndex) const;

    // --- Queries and orders for the rules (ai_operations.cpp) ---

private:
    // Fills rules (defined with the rule classes, ai_rule_set.cpp).
    void createRules();
    void deleteRules();
    void deleteTasks();
    // The faction type's AI behaviour static values over the defaults.
    void applyTuningOverrides();
    void answerSwitchTeamVote();
    void runRules();
    void loadTasks(const Shared::Xml::XmlNode *aiNode, const Faction *faction);

    // Tuning values, overridable by the faction type's XML.
    int maxBuildRadius = 40;
    int minMinWarriors = 7;
    int minMinWarriorsExpandCpuEasy = 1;
    int minMinWarriorsExpandCpuMega = 3;
    int minMinWarriorsExpandCpuUltra = 3;
    int minMinWarriorsExpandCpuNormal = 3;
    int maxMinWarriors = 20;
    int maxExpansions = 2;
    int villageRadius = 15;
    int scoutResourceRange = 20;
    int minWorkerAttackersHarvesting = 3;
    int minBuildSpacing = 1;

    AiInterface *aiInterface = nullptr;
    std::vector<AiRule *> rules;
    int startLoc = -1;
    bool randomMinWarriorsReached = false;
    std::list<Task *> tasks;
    std::deque<Vec2i> expansionPositions;
    // Never seeded: every Ai starts from last value 0 unless a saved game
    // restores it, so every peer's Ai draws the same numbers.
    Shared::Util::RandomGen random;
    std::map<int, int> switchTeamRequestCount;
    int minWarriors = 0;
};

}}  // namespace Zorvan::Game
