#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "global/control_type.h"
#include "types/command_class.h"
#include "types/field.h"
#include "types/unit_class.h"
#include "util/random_gen.h"
#include "world/cell_pos.h"

namespace Shared { namespace Xml {
class XmlNode;
}}  // namespace Shared::Xml

namespace Zorvan { namespace Game {

class AdjacentUnits;
class AiInterface;
class AiRule;
class Faction;
class ResourceType;
class Task;
class Unit;
class UnitType;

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
    // Whether a step at that timer value runs a rule (a missing rule counts,
    // so that its step raises as usual); without one a step only answers a
    // vote.
    bool hasRuleDueAt(int aiTimer) const;
    // The time a step at that timer value is expected to take, in
    // microseconds: the sum of what each due rule's last run took. A due
    // rule that never ran yet counts as unknownRuleCostMicros. Only tells
    // which thread a step should run on: no rule's outcome depends on it.
    int64_t expectedStepMicrosAt(int aiTimer) const;
    static constexpr int64_t unknownRuleCostMicros = 1000000;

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
    // The first free site for the building in square rings around searchPos
    // out to maxBuildRadius, minBuildSpacing cells kept free around it.
    bool findBuildingSite(const UnitType *building, const Vec2i &searchPos, Vec2i &outPos) const;
    int countUnitsOfClass(UnitClass unitClass, const UnitClass *butNot = nullptr) const;
    int countUnitsOfType(const UnitType *unitType) const;
    // The count's share of all own units, to 6 decimals; 0 without units.
    float unitClassShare(UnitClass unitClass, const UnitClass *butNot = nullptr) const;
    // A random commandable unit with a command of the class (idleOnly: and
    // no order but a stop); -1 and false when there is none.
    bool pickAbleUnit(int *unitIndex, CommandClass ability, bool idleOnly);
    bool pickUnitDoing(int *unitIndex, CommandClass ability, CommandClass currentClass);
    int countUnitsWorkingForResource(const ResourceType *resourceType) const;
    // The harvestable resource with the lowest stock that few units work
    // for and a deposit is known of; null for none.
    const ResourceType *chooseResourceToHarvest(int unitIndex) const;
    void sendToHarvest(int unitIndex);
    // More pure warriors than minWarriors.
    bool isBaseStable() const;
    bool isUnderAttack(Vec2i *pos, Field *field, int radius) const;
    bool haveBlockedUnits() const;
    // Raises "Invalid field value" for a unit in no field of the map.
    void collectAdjacentUnits(AdjacentUnits &found, const Unit *unit) const;
    void unblockUnits();
    void launchMassiveAttack(const Vec2i &pos, Field field, bool ultraAttack);
    void returnBase(int unitIndex);
    void sendScoutPatrol();

private:
    // --- Helpers of the queries and orders (ai_operations.cpp) ---
    // Draws one of the candidates into unitIndex (-1 and no draw for none).
    bool pickUnitOf(int *unitIndex, const std::vector<int> &candidates);
    // pickAbleUnit with a test of its own for each unit.
    bool pickAbleUnitThat(int *unitIndex, CommandClass ability, const std::function<bool(const Unit *)> &qualifies);
    // minWarriors after a massive attack, by level.
    void raiseMinWarriors(ControlType level);
    // The ultra and mega levels sometimes scout for a deposit of the first
    // tech resource.
    bool findScoutResource(Vec2i &target);

    // Fills rules (defined with the rule classes, ai_rule_set.cpp).
    void createRules();
    void deleteRules();
    void deleteTasks();
    // The faction type's AI behaviour static values over the defaults.
    void applyTuningOverrides();
    void answerSwitchTeamVote();
    bool isQuietAt(int aiTimer) const { return aiTimer >= quietFrom && aiTimer < quietUntil; }
    // The span after a step at aiTimer that walked every rule, up to the
    // first turn of any rule (empty with a missing rule).
    void findQuietSpanAfter(int aiTimer);
    // For rules that came, went or were loaded: the next step walks them.
    void forgetQuietSpan();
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
    // What each rule's last test and execute took (elapsed microseconds),
    // -1 before its first run; by rule index.
    std::vector<int64_t> ruleCostMicros;
    // The timer values [quietFrom, quietUntil) at which no rule has its
    // turn: a step there, and the weighing of it, walk no rule. Most steps
    // fall there, and walking the rules (scattered objects the world's frame
    // has pushed out of the caches) costs far more than the rest of such a
    // step. A rule's interval changes only during a step (in its own test or
    // execute) or a load, after which the span is found again.
    int64_t quietFrom = 0;
    int64_t quietUntil = 0;
    int startLoc = -1;
    bool randomMinWarriorsReached = false;
    std::list<Task *> tasks;
    // List nodes of tasks that left the queue, for the next ones: an Ai is
    // stepped by one thread at a time.
    std::list<Task *> spareTaskNodes;
    void queueTaskNode(Task *task);
    std::deque<Vec2i> expansionPositions;
    // Never seeded: every Ai starts from last value 0 unless a saved game
    // restores it, so every peer's Ai draws the same numbers.
    Shared::Util::RandomGen random;
    std::map<int, int> switchTeamRequestCount;
    int minWarriors = 0;
    // The units a pick chooses from, kept so that a pick does not allocate.
    std::vector<int> pickCandidates;
};

}}  // namespace Zorvan::Game
