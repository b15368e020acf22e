// Hit points, death and removal, repair, regeneration, levels and morph,
// step by step against the values the unit types state.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../types/unit_type_fixture.h"
#include "fixture_match.h"
#include "gui/selection.h"
#include "live_unit_support.h"
#include "type_instances/command.h"
#include "types/level.h"
#include "types/morph_command_type.h"
#include "types/skill_type.h"
#include "runtime_error_text.h"
#include "util/talvor_runtime_error.h"
#include "world/unit_updater.h"

using namespace Zorvan::Game;

namespace {

using ZorvanTest::errorOf;

// The steps the updater was asked for, in order; each then runs as usual.
struct StepRecorder : UnitUpdater::StepHook {
    bool onStep(UnitUpdater::Step step, Unit *, int) override {
        steps.push_back(step);
        return false;
    }
    // The order of the entries matters: the test compares the whole vector, so an extra, missing
    // or reordered step fails it.
    std::vector<UnitUpdater::Step> steps;
};

// Soldiers of 300 hp on a match of their own, made from the base unit with
// the changes a test needs; their script events are recorded.
class UnitLifeTest : public ZorvanTest::UnitTypeFixture {
protected:
    // The script manager goes into the world before a faction or a unit exists, so events raised
    // by later placements already reach the recorder.
    void SetUp() override {
        UnitTypeFixture::SetUp();
        match.world.setScriptManager(&script);
        match.world.setThisFactionIndex(0);
        faction = match.addFaction(&factionType, 0, techTree.get());
    }

    // A soldier type from the base unit with the texts replaced in turn.
    const UnitType *soldierType(const std::vector<std::pair<std::string, std::string>> &changes) {
        // The base unit gains a be_built skill because the tests below switch soldiers to
        // scBeBuilt, either to mark them as unfinished or to take them out of their stop skill.
        std::string xml = replaced(baseUnitXml(), "</skills>",
                                   "<skill><type value=\"be_built\"/><name value=\"rise\"/></skill></skills>");
        // Each change works on the result of the one before, so a later pair must match text that
        // is still there after the earlier ones. The be_built skill is already in when the first
        // change is applied.
        for (const auto &change : changes) {
            xml = replaced(xml, change.first, change.second);
        }
        // The type is appended before its name and id are formed from the size, so the first one
        // is "soldier1" with id 1 and no two types of a test share either.
        types.emplace_back(new UnitType());
        loadUnit(*types.back(), xml, false, "soldier" + std::to_string(types.size()),
                 static_cast<int>(types.size()));
        return types.back().get();
    }

    // Each on a 2 x 2 square of its own.
    Unit *soldier(const UnitType *type, int hp) {
        // The id also fixes the square: id 1 stands at (2, 0), id 7 at (14, 0), id 8 at (0, 2).
        // Squares stay distinct up to id 64; id 65 would land on (2, 0) again. Tests that depend
        // on distances therefore depend on the order in which they create their soldiers.
        const int id = nextId++;
        Unit *unit = match.place(id, type, faction, Vec2i(2 * id % 16, 2 * (2 * id / 16) % 16));
        unit->born(nullptr);
        // The hit points are set after born, so the value asked for is the one the test starts
        // from. The events are cleared last, and for all units at once: counts for an earlier
        // soldier must be read before the next one is created.
        unit->setHp(hp);
        script.events.clear();
        return unit;
    }

    // Declared before the match so that it is destroyed after it: the world holds this object's
    // address.
    ZorvanTest::RecordingScript script;
    ZorvanTest::LiveMatch match;
    Faction *faction = nullptr;
    // Held by pointer because soldiers and tests keep the addresses of types while the vector
    // grows.
    std::vector<std::unique_ptr<UnitType>> types;
    int nextId = 1;
};

// A fatal decrement raises two events, one for the subtraction and one for the death, even when
// the subtraction lands exactly on 0 as in 5 - 5. The largest int is a valid decrement at 1 hp: 1
// - 2147483647 is -2147483646, which still fits before the clamp.
TEST_F(UnitLifeTest, DecHpKillsAtZeroAndRaisesItsEvents) {
    const UnitType *type = soldierType({});
    struct Case {
        int hp, decrement;
        bool killed;
        int hpAfter, hpEvents;
    } const cases[] = {
        {100, 30, false, 70, 1},
        {100, 0, false, 100, 0},   // no change, no event
        {50, -20, false, 70, 1},   // a negative decrement heals, unclamped
        {280, -40, false, 320, 1},
        {5, 8, true, 0, 2},        // 5 -> -3, then the clamp to 0
        {5, 5, true, 0, 2},
        {0, 3, false, 0, 0},       // already dead: nothing at all
        {1, 2147483647, true, 0, 2},
    };
    for (const Case &c : cases) {
        Unit *unit = soldier(type, c.hp);
        EXPECT_EQ(c.killed, unit->decHp(c.decrement)) << c.hp << " - " << c.decrement;
        EXPECT_EQ(c.hpAfter, unit->getHp()) << c.hp << " - " << c.decrement;
        EXPECT_EQ(c.hpEvents, script.count(unit->getId(), uteHpChanged)) << c.hp << " - " << c.decrement;
        // The conditional binds last, so a dead unit is expected only where hp was above 0 and
        // decHp returned true. The soldier set to 0 hp still reports itself alive: setHp does not
        // touch that state, and decHp returns false without doing so either.
        EXPECT_EQ(c.hp != 0 && c.killed ? false : true, unit->isAlive()) << c.hp << " - " << c.decrement;
        EXPECT_EQ(0, unit->getCauseOfDeath()) << "the caller names the cause";
    }
    EXPECT_TRUE(soldier(type, 10)->getNetworkCRCDecHpList().empty());
    // The flag is raised on the game before decHp is called, as that call is what writes the
    // record.
    match.game.setFlagTypes1(Game::flagSynchCheck);
    Unit *dead = soldier(type, 0);
    // The record holds the hit points from before the subtraction and is written ahead of the
    // early return for a unit at 0 hp, hence "hp = 0" with a decrement of 4.
    dead->decHp(4);
    ASSERT_EQ(1u, dead->getNetworkCRCDecHpList().size()) << "recorded even for a dead unit";
    EXPECT_EQ("this->hp = 0, decrementValue = 4", dead->getNetworkCRCDecHpList()[0]);
}

// One call adds max-hp / (time + 1) in whole numbers and reports completion only if the sum goes
// past the maximum. With time 40 that is 300 / 41 = 7, so 10 becomes 17. With time 2 it is 100:
// 200 + 100 only reaches 300 and returns false, while 250 + 100 = 350 is cut to 300 and returns
// true.
TEST_F(UnitLifeTest, RepairAddsMaxHpOverTheProductionTimeAndEndsByOvershooting) {
    struct Case {
        int time, hp, hpAfter;
        bool repaired;
    } const cases[] = {
        {0, 1, 300, true},     // divisor 1: the whole 300 at once, clamped
        {2, 50, 150, false},   // 300 / 3
        {2, 200, 300, false},  // exactly the maximum: not yet done
        {2, 250, 300, true},
        {40, 10, 17, false},   // 300 / 41
    };
    for (const Case &c : cases) {
        // The production time belongs to the type, so each case needs a type of its own.
        const UnitType *type =
            soldierType({{"<time value=\"40\"/>", "<time value=\"" + std::to_string(c.time) + "\"/>"}});
        Unit *unit = soldier(type, c.hp);
        EXPECT_EQ(c.repaired, unit->repair()) << c.time << " " << c.hp;
        EXPECT_EQ(c.hpAfter, unit->getHp()) << c.time << " " << c.hp;
    }
    // A time of -1 makes the divisor 0. The error comes before the hit points are changed, so they
    // are still 10 afterwards.
    const UnitType *broken = soldierType({{"<time value=\"40\"/>", "<time value=\"-1\"/>"}});
    Unit *unit = soldier(broken, 10);
    EXPECT_EQ("Detected divide by 0 condition: type->getProductionTime() + 1 == 0", errorOf([&] { unit->repair(); }));
    EXPECT_EQ(10, unit->getHp());
}

// The sum is capped even when the rate is 0, which is how 320 comes down to 300. In the fatal case
// 3 - 5 gives -2, which ends as 0, and energy still goes from 10 to 13 because the death does not
// cut the tick short.
TEST_F(UnitLifeTest, TheTickRegeneratesAndANegativeRateKills) {
    struct Case {
        int hpRegeneration, epRegeneration, hp, ep;
        bool beingBuilt;
        int hpAfter, epAfter;
        bool dies;
    } const cases[] = {
        {2, 3, 100, 10, false, 102, 13, false},
        {2, 3, 299, 49, false, 300, 50, false},    // both capped at the maximum
        {2, -4, 100, 2, false, 102, -2, false},    // energy has no lower bound
        {0, 0, 320, 10, false, 300, 10, false},    // above the maximum: brought down to it
        {-5, 3, 20, 10, false, 15, 13, false},
        {-5, 3, 3, 10, false, 0, 13, true},        // dies; its energy step still runs
        {7, 3, 100, 10, true, 100, 10, false},     // being built: nothing regenerates
        {-5, 3, 3, 10, true, 3, 10, false},
    };
    for (const Case &c : cases) {
        // The third change makes the type count its deaths in the stats; the comparison of
        // getDeaths below relies on it.
        const UnitType *type = soldierType(
            {{"regeneration=\"2\"", "regeneration=\"" + std::to_string(c.hpRegeneration) + "\""},
             {"<max-ep value=\"0\"/>",
              "<max-ep value=\"50\" regeneration=\"" + std::to_string(c.epRegeneration) + "\"/>"},
             {"<command-sounds enabled=\"false\"/>", "<command-sounds enabled=\"false\"/>"
                                                     "<count-unit-death-in-stats value=\"true\"/>"}});
        Unit *unit = soldier(type, c.hp);
        unit->setEp(c.ep);
        if (c.beingBuilt) {
            unit->setCurrSkill(scBeBuilt);
        }
        // The cases share one world and its stats, so the count is compared with its value before
        // the tick, not with 0.
        const int deathsBefore = match.world.getStats()->getDeaths(0);
        unit->tick();
        EXPECT_EQ(c.hpAfter, unit->getHp()) << c.hpRegeneration << " " << c.hp;
        EXPECT_EQ(c.epAfter, unit->getEp()) << c.epRegeneration << " " << c.ep;
        EXPECT_EQ(!c.dies, unit->isAlive()) << c.hpRegeneration << " " << c.hp;
        EXPECT_EQ(c.dies ? Unit::causeNegativeRegeneration : 0, unit->getCauseOfDeath());
        EXPECT_EQ(c.dies ? 1 : 0, script.count(unit->getId(), 0)) << "the script hears of the death";
        EXPECT_EQ(deathsBefore + (c.dies ? 1 : 0), match.world.getStats()->getDeaths(0));
        unit->tick();
        // Only the dead are checked after the second tick; a living soldier regenerates again, and
        // its row states values for one tick.
        if (c.dies) {
            EXPECT_EQ(0, unit->getHp()) << "a dead unit's tick does nothing";
        }
    }
}

TEST_F(UnitLifeTest, EnemyKillsBringOneLevelAtATime) {
    // Both levels need five kills: the fifth brings only the first.
    const UnitType *type = soldierType(
        {{"<levels/>", "<levels><level name=\"veteran\" kills=\"5\"/><level name=\"elite\" kills=\"5\"/></levels>"},
         {"<max-ep value=\"0\"/>", "<max-ep value=\"40\" regeneration=\"0\"/>"}});
    Unit *unit = soldier(type, 200);
    EXPECT_EQ("veteran", unit->getNextLevel()->getName());
    // Levels go by enemy kills. If this kill counted towards them, the fourth enemy kill would
    // bring veteran and the fifth elite, and the checks after the loop would fail.
    unit->incKills(0);
    EXPECT_EQ(1, unit->getKills());
    EXPECT_EQ(0, unit->getEnemyKills()) << "a kill of the own team";
    for (int i = 0; i < 5; ++i) {
        unit->incKills(1);
    }
    ASSERT_NE(nullptr, unit->getLevel());
    EXPECT_EQ("veteran", unit->getLevel()->getName());
    EXPECT_EQ(200 + 150, unit->getHp()) << "a level adds half the base maximum";
    // The maxima grow by half of the base as well: 300 + 150 hit points and 40 + 20 energy.
    EXPECT_EQ(450, unit->getType()->getTotalMaxHp(unit->getTotalUpgrade()));
    EXPECT_EQ(60, unit->getType()->getTotalMaxEp(unit->getTotalUpgrade()));
    EXPECT_EQ(1, script.count(unit->getId(), uteLevelChanged));
    unit->incKills(1);
    EXPECT_EQ("elite", unit->getLevel()->getName()) << "the next kill brings the second";
    EXPECT_EQ(nullptr, unit->getNextLevel());
    // Again half of the base 300 and not of the raised 450: 350 + 150. A further kill finds no
    // next level and raises no event.
    EXPECT_EQ(500, unit->getHp());
    unit->incKills(1);
    EXPECT_EQ("elite", unit->getLevel()->getName());
    EXPECT_EQ(2, script.count(unit->getId(), uteLevelChanged));
}

// The receiver gains the difference between its new and old sum of bonuses: 0 to 20 gives +20, 20
// to 25 gives +5, 25 to 5 gives -20. Switching a boost on and off thus leaves the hit points where
// they began.
TEST_F(UnitLifeTest, ARegenerationBoostMovesHpByItsChangeWhenGivenAndTakenBack) {
    // Originators whose stop skill gives every unit within 3 cells an
    // absolute hp regeneration bonus.
    const auto giver = [&](int regeneration) {
        return soldierType({{"<skill><type value=\"stop\"/><name value=\"stop_skill\"/></skill>",
                             "<skill><type value=\"stop\"/><name value=\"stop_skill\"/><attack-boost>"
                             "<target value=\"all\"/><radius value=\"3\"/><max-hp value=\"0\" regeneration=\"" +
                                 std::to_string(regeneration) + "\"/></attack-boost></skill>"}});
    };
    const auto give = [](Unit *originator, bool on) {
        // The boost hangs on the stop skill, so changing to be_built withdraws it. The refresh has
        // to follow the change, since it works from the current skill.
        originator->setCurrSkill(on ? scStop : scBeBuilt);
        originator->refreshAttackBoosts();
    };
    Unit *big = soldier(giver(20), 300);           // centred at (3, 1)
    Unit *receiver = soldier(soldierType({}), 100);  // (5, 1)
    Unit *small = soldier(giver(5), 300);          // (7, 1), out of the first one's reach
    struct Step {
        Unit *originator;
        bool on;
        int hp;
    } const steps[] = {
        {big, true, 120},     // +20 at once
        {big, false, 100},    // taken back: the 20 go again, nothing is farmed
        {big, true, 120},
        {small, true, 125},   // 25 - 20
        {big, false, 105},    // taken back while +5 remains: 5 - 25
        {small, false, 100},  // and the last 5
    };
    // The steps act on one receiver in turn, so each expected value builds on the one before and
    // the rows cannot be reordered.
    for (const Step &step : steps) {
        give(step.originator, step.on);
        EXPECT_EQ(step.hp, receiver->getHp()) << step.originator->getId() << " " << step.on;
    }
    EXPECT_EQ(300, big->getHp()) << "the other originator stood out of reach";
    EXPECT_EQ(0, receiver->getAttackBoostEffectCount());

    // A weakening boost at 15 hp kills: hp 0, the originator blamed.
    Unit *drain = soldier(giver(-20), 300);
    // Ids 4 and 5 put the drain's centre at (9, 1) and the victim's at (11, 1), two cells apart
    // and within the radius of 3. Both exist before the boost is given, because creating a soldier
    // would clear the death event counted below.
    Unit *victim = soldier(soldierType({}), 15);
    ASSERT_TRUE(match.map()->isInside(victim->getPos()));
    give(drain, true);
    EXPECT_FALSE(victim->isAlive());
    EXPECT_EQ(0, victim->getHp());
    EXPECT_EQ(Unit::causeAttackBoost, victim->getCauseOfDeath());
    EXPECT_EQ(drain->getId(), victim->getLastAttackerUnitId());
    EXPECT_EQ(1, script.count(victim->getId(), 0));
    // The boost carries the death through to the die skill by itself; where the tests use decHp
    // they call kill afterwards.
    EXPECT_EQ(scDie, victim->getCurrSkill()->getClass());
}

TEST_F(UnitLifeTest, ADeathGivesBackStaticCosts) {
    const UnitType *type = soldierType({{"<resource name=\"gold\" amount=\"100\"/>",
                                         "<resource name=\"gold\" amount=\"100\"/>"
                                         "<resource name=\"housing\" amount=\"2\"/>"}});
    const ResourceType *housing = techTree->getResourceType("housing");
    Unit *site = soldier(type, 10);
    site->setCurrSkill(scBeBuilt);
    Unit *built = soldier(type, 10);
    // decHp only reports that the unit died; the costs come back in kill.
    ASSERT_TRUE(site->decHp(10));
    site->kill();
    EXPECT_EQ(2, faction->getResource(housing, true)->getAmount()) << "being built: every static cost";
    ASSERT_TRUE(built->decHp(10));
    built->kill();
    // The amount is a running total: 2 from the site and 2 more from this soldier.
    EXPECT_EQ(4, faction->getResource(housing, true)->getAmount()) << "built: housing recoups its cost by default";
}

// setHp stores what it is given, so the ratio does the clamping: 450 / 300 reads as 1 and -20 /
// 300 as 0. With a maximum energy of 0 the ratio is defined as 0. The expected values are exact as
// floats, so plain equality is enough.
TEST_F(UnitLifeTest, RatiosStayWithinZeroAndOne) {
    const UnitType *type = soldierType({});
    Unit *unit = soldier(type, 450);
    EXPECT_EQ(1.0f, unit->getHpRatio());
    EXPECT_FALSE(unit->isDamaged());
    unit->setHp(-20);
    EXPECT_EQ(0.0f, unit->getHpRatio());
    unit->setHp(150);
    EXPECT_EQ(0.5f, unit->getHpRatio());
    EXPECT_TRUE(unit->isDamaged());
    EXPECT_EQ(0.0f, unit->getEpRatio()) << "no energy at all";
}

// Death, removal and morph on the fixture tree.
class UnitDeathTest : public ZorvanTest::FixtureMatch {
protected:
    void SetUp() override {
        // The pointer is set before the base SetUp, so that it is there when the match is
        // prepared.
        scriptManager = &script;
        FixtureMatch::SetUp();
    }

    ZorvanTest::RecordingScript script;
};

TEST_F(UnitDeathTest, AKilledBuildingGivesUpItsCellsStoresAndOrders) {
    Unit *castle = born(1, unitType(north, "castle"), northFaction, Vec2i(2, 2));
    northFaction->incResourceAmount(resource("gold"), 500);
    ASSERT_EQ(1000, amount(northFaction, "gold"));
    ASSERT_EQ(crSuccess, castle->giveCommand(new Command(command(castle->getType(), "produce_worker"),
                                                        Vec2i(5, 5))).code);
    EXPECT_EQ(950, amount(northFaction, "gold"));
    Selection selection;
    selection.select(castle);
    // As an observer the selection hears of the castle's death and drops it, which hasUnit checks
    // after the kill.
    castle->addObserver(&selection);
    StepRecorder recorder;
    // Hooked in only now, after the order was given, so that the recorder sees just the steps
    // asked for by the death.
    match->world.getUnitUpdater()->setStepHook(&recorder);

    ASSERT_TRUE(castle->decHp(5000));
    castle->kill();
    EXPECT_EQ(scDie, castle->getCurrSkill()->getClass());
    EXPECT_EQ(0, castle->getCommandSize());
    EXPECT_EQ(nullptr, match->map()->getCell(2, 2)->getUnit(fLand));
    EXPECT_EQ(0, northFaction->getStore(resource("gold")));
    EXPECT_EQ(0, amount(northFaction, "gold")) << "the refund is capped by the store that is gone";
    EXPECT_FALSE(selection.hasUnit(castle));
    EXPECT_EQ(std::vector<UnitUpdater::Step>{UnitUpdater::stepErasePrecache}, recorder.steps);
    // The recorder is local to this test while the updater outlives the test body, so the hook
    // must be taken out again.
    match->world.getUnitUpdater()->setStepHook(nullptr);

    // A castle still being built had no store to give up.
    born(2, unitType(north, "castle"), northFaction, Vec2i(10, 2));
    // Placed without born, so it never added its store. The 1000 checked below belong to castle 2;
    // had the site's death taken a store away, they would be gone.
    Unit *site = match->place(3, unitType(north, "castle"), northFaction, Vec2i(2, 10));
    site->setCurrSkill(scBeBuilt);
    site->decHp(5000);
    site->kill();
    EXPECT_EQ(1000, northFaction->getStore(resource("gold")));

    // The archer's energy is a static cost that does not recoup.
    Unit *archer = match->place(4, unitType(north, "archer"), northFaction, Vec2i(12, 12), 0, true);
    archer->born(nullptr);
    EXPECT_EQ(5, amount(northFaction, "energy"));
    archer->decHp(1000);
    archer->kill();
    EXPECT_EQ(5, amount(northFaction, "energy"));

    // undertake takes the castle out of the faction's lists but does not free it. The test owns it
    // from here and deletes it only after the lookups, once the faction no longer refers to it.
    castle->undertake();
    EXPECT_EQ(nullptr, northFaction->findUnit(1));
    EXPECT_FALSE(northFaction->isExistingUnit(castle));
    delete castle;
}

TEST_F(UnitDeathTest, AMorphChangesTypeCellsHpAndLevels) {
    Unit *archer = born(1, unitType(north, "archer"), northFaction, Vec2i(4, 4));
    born(2, unitType(north, "castle"), northFaction, Vec2i(10, 10));  // a store for the discount
    const MorphCommandType *morph =
        static_cast<const MorphCommandType *>(command(archer->getType(), "become_knight"));
    for (int i = 0; i < 3; ++i) {
        archer->incKills(1);
    }
    ASSERT_EQ("veteran", archer->getLevel()->getName());
    // Read after the level was gained, so that only the change made by the morph is measured.
    const int hp = archer->getHp();  // 200 + 125 for the level
    const int gold = amount(northFaction, "gold");
    // Clears the event of the archer's own level gain; the one counted below comes from losing
    // that level.
    script.events.clear();

    ASSERT_TRUE(archer->morph(morph, -1));
    EXPECT_EQ("knight", archer->getType()->getName(false));
    EXPECT_EQ("archer", archer->getPreMorphType()->getName(false));
    // The result is not cut to the new maximum: 325 + 150 = 475 against the 400 checked below.
    EXPECT_EQ(hp + 150, archer->getHp()) << "the change of base max-hp, whatever the level gave";
    EXPECT_EQ(nullptr, archer->getLevel()) << "the knight has no levels to regain";
    EXPECT_EQ(400, archer->getType()->getTotalMaxHp(archer->getTotalUpgrade()));
    // Whole-number arithmetic from left to right: 150 * 25 = 3750, / 100 = 37, the half being
    // dropped.
    EXPECT_EQ(gold + 150 * 25 / 100, amount(northFaction, "gold")) << "the discount comes back";
    EXPECT_EQ(1, script.count(1, uteLevelChanged));
    EXPECT_EQ(0, script.count(1, uteFieldChanged));
    // The knight covers more cells than the archer did; the two neighbours checked next are the
    // ones the following test occupies to make the morph fail.
    EXPECT_EQ(archer, match->map()->getCell(4, 4)->getUnit(fLand));
    EXPECT_EQ(archer, match->map()->getCell(5, 4)->getUnit(fLand));
    EXPECT_EQ(archer, match->map()->getCell(4, 5)->getUnit(fLand));
}

TEST_F(UnitDeathTest, AMorphThatDoesNotFitLeavesTheUnitInItsCells) {
    Unit *archer = born(1, unitType(north, "archer"), northFaction, Vec2i(4, 4));
    // A distinct meeting point, so that a refused morph that reset it would be noticed.
    archer->setMeetingPos(Vec2i(9, 9));
    born(2, unitType(south, "peasant"), southFaction, Vec2i(5, 4));
    born(3, unitType(south, "peasant"), southFaction, Vec2i(4, 5));
    const MorphCommandType *morph =
        static_cast<const MorphCommandType *>(command(archer->getType(), "become_knight"));
    const int hp = archer->getHp();
    // The text serves as a snapshot, compared as a whole after the refusal.
    const std::string before = archer->toString();

    EXPECT_FALSE(archer->morph(morph, -1));
    EXPECT_EQ(archer, match->map()->getCell(4, 4)->getUnit(fLand)) << "back in its cell, not in none";
    EXPECT_FALSE(match->map()->isFreeCell(Vec2i(4, 4), fLand));
    EXPECT_EQ("archer", archer->getType()->getName(false));
    EXPECT_EQ(hp, archer->getHp());
    EXPECT_EQ(before, archer->toString()) << "its position and last step unchanged";
    EXPECT_EQ(Vec2i(9, 9), archer->getMeetingPos());
    // A null command raises an error instead of returning false like a morph that does not fit;
    // only the start of its text is compared.
    EXPECT_EQ("In [", errorOf([&] { archer->morph(nullptr, -1); }).substr(0, 4));
}

}  // namespace
