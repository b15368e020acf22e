/*
 * Tests of live units placed in a small match, using unit types that are loaded from edited copies
 * of the fixture's base XML. A test loads or reuses a type, places units through LiveMatch,
 * changes a skill, command or neighbour, and checks what the unit, its command or the world's
 * fog-of-war registry then reports. Types are handed over by pointer, so they have to outlive the
 * units made from them. The last test is built only under the address sanitizer and makes its bad
 * accesses in child processes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../types/unit_type_fixture.h"
#include "live_unit_support.h"
#include "types/faction_type.h"
#include "type_instances/command.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/command_type.h"
#include "types/fog_of_war_skill_type.h"
#include "types/skill_type.h"
#include "types/object_model_type.h"
#include "types/object_type.h"
#include "types/unit_type.h"
#include "type_instances/object.h"
#include "world/map.h"
#include "world/surface_cell.h"
#include "world/fog_of_war_registry.h"

using namespace Zorvan::Game;
using Shared::Graphics::Vec2;

namespace {

// The unit and command that the content types read: placement, alliances,
// the fog-of-war rule of a skill change and command priorities.
class UnitStandInTest : public ZorvanTest::UnitTypeFixture {
protected:
    void SetUp() override {
        UnitTypeFixture::SetUp();
        std::string xml = replaced(baseUnitXml(), "</skills>",
                                   "<skill><type value=\"fog_of_war\"/><name value=\"reveal\"/>"
                                   "<enable-fog value=\"false\"/><apply-team value=\"true\"/>"
                                   "<duration value=\"2\"/></skill></skills>");
        // The attachment list names stop_skill alone, so the reveal skill applies while the unit
        // is in that skill and not while it is in the die skill. The stop command is also the
        // type's command 0, which the tests fetch by index.
        xml = replaced(xml, "<commands/>",
                       "<commands><command><type value=\"stop\"/><name value=\"halt\"/><image path=\"c.bmp\"/>"
                       "<unit-requirements/><upgrade-requirements/>"
                       "<fog-of-war-skill value=\"reveal\" skill-attachments=\"stop_skill\"/>"
                       "<stop-skill value=\"stop_skill\"/></command></commands>");
        loadUnit(unitType, xml);
    }

    // A fixture member is destroyed after the test body's locals, so this type outlives the
    // LiveMatch whose units point to it.
    UnitType unitType;
};

TEST_F(UnitStandInTest, EnteringAnAttachedSkillRegistersTheCommandsFogOfWarSkill) {
    ZorvanTest::LiveMatch match;
    Faction *faction = match.addFaction(&factionType, 0);
    Unit &unit = *match.place(7, &unitType, faction, Vec2<int>(2, 2));
    const FogOfWarRegistry &registry = match.world.getFogOfWarRegistry();
    // The order has to be given before the skill changes below, because the registration depends
    // on the command the unit holds when it enters a skill.
    ASSERT_EQ(unit.giveCommand(new Command(unitType.getCommandType(0), Vec2<int>(2, 2))).code, crSuccess);

    // The die skill is not attached to the command, so entering it registers nothing.
    unit.setCurrSkill(unitType.getFirstSkillTypeOfClass(scDie));
    EXPECT_EQ(registry.getSkillType(&unit), nullptr);
    unit.setCurrSkill(unitType.getFirstSkillTypeOfClass(scStop));
    EXPECT_EQ(static_cast<const SkillType *>(registry.getSkillType(&unit)), unitType.getFirstSkillTypeOfClass(scFogOfWar));
    EXPECT_EQ(unit.getLastModelIndexForCurrSkillType(), -1);

    // Values other than -1 and 0 are set here so that the checks after the skill change can tell a
    // reset from values that were never touched.
    unit.setLastModelIndexForCurrSkillType(2);
    unit.setAnimationRandomCycleCount(4);
    unit.setCurrSkill(unitType.getFirstSkillTypeOfClass(scDie));
    EXPECT_EQ(registry.getSkillType(&unit), nullptr);
    EXPECT_EQ(unit.getLastModelIndexForCurrSkillType(), -1);
    EXPECT_EQ(unit.getAnimationRandomCycleCount(), 0);

    // Without a command no skill keeps a registration.
    unit.clearCommands();
    // This is the same skill that registered the unit above; with no command left there is no
    // attachment to look up, and the registry stays empty.
    unit.setCurrSkill(unitType.getFirstSkillTypeOfClass(scStop));
    EXPECT_EQ(registry.getCount(), 0u);
}

TEST_F(UnitStandInTest, PlacementAndAlliances) {
    ZorvanTest::LiveMatch match;
    Faction *ours = match.addFaction(&factionType, 0);
    // Both of these factions get 0 as second argument and the third gets 1; that number decides
    // the alliance, not the faction itself.
    Faction *friends = match.addFaction(&factionType, 0);
    Faction *others = match.addFaction(&factionType, 1);
    Unit &unit = *match.place(1, &unitType, ours, Vec2<int>(4, 6));
    EXPECT_EQ(unit.getCenteredPos(), Vec2<int>(5, 7));
    EXPECT_TRUE(unit.isAlly(&unit));
    const Unit &friendly = *match.place(2, &unitType, friends, Vec2<int>(8, 6));
    EXPECT_TRUE(unit.isAlly(&friendly));
    const Unit &enemy = *match.place(3, &unitType, others, Vec2<int>(10, 6));
    EXPECT_FALSE(unit.isAlly(&enemy));
    // A null unit must raise an exception with this text. ADD_FAILURE is reached only if the call
    // returns normally.
    try {
        unit.isAlly(nullptr);
        ADD_FAILURE();
    } catch (const std::exception &error) {
        EXPECT_NE(std::string(error.what()).find("ERROR: unit == NULL"), std::string::npos);
    }
}

TEST_F(UnitStandInTest, AirUnitsFlyOverTallUnitsAndObjectsAndAboveTheWater) {
    UnitType flyer;
    loadUnit(flyer, replaced(baseUnitXml(), "<field value=\"land\"/>", "<field value=\"air\"/>"));
    ZorvanTest::LiveMatch match;
    match.world.setAirHeight(5.0f);
    Faction *faction = match.addFaction(&factionType, 0);
    Unit *bird = match.place(1, &flyer, faction, Vec2<int>(0, 0));
    ASSERT_EQ(fAir, bird->getCurrField());
    match.place(2, &unitType, faction, Vec2<int>(8, 8));  // 3 high: below the air
    // Objects take a raw pointer to their type, so the types are kept here for as long as the
    // checks run.
    std::vector<std::unique_ptr<ObjectType>> kinds;
    const auto object = [&](const Vec2<int> &cell, int height) {
        kinds.emplace_back(new ObjectType());
        kinds.back()->init(1, 1, false, height);
        // Objects are stored by surface cell and not by map cell, so the position is converted
        // before the lookup.
        const Vec2<int> surface = Map::toSurfCoords(cell);
        match.map()->getSurfaceCell(surface)->setObject(
            std::unique_ptr<Object>(new Object(kinds.back().get(), Shared::Graphics::Vec3f(), cell)));
    };
    object(Vec2<int>(4, 4), 12);
    object(Vec2<int>(6, 4), 3);
    object(Vec2<int>(12, 4), 40);
    // Ground and water at 0; the air lies 5 above; what stands taller
    // (15 at most) lifts the flyer by its excess.
    EXPECT_FLOAT_EQ(5.0f, bird->computeHeight(Vec2<int>(2, 2)));
    // The object is 12 high and the air lies at 5, so the excess of 7 lifts the flyer to 5 + 7 =
    // 12.
    EXPECT_FLOAT_EQ(12.0f, bird->computeHeight(Vec2<int>(4, 4)));
    EXPECT_FLOAT_EQ(5.0f, bird->computeHeight(Vec2<int>(6, 4))) << "a low object";
    // The limit holds for the obstacle's height, not for the lift: 40 counts as 15, the excess is
    // 10, and the result is 5 + 10 = 15. A lift of 15 would give 20.
    EXPECT_FLOAT_EQ(15.0f, bird->computeHeight(Vec2<int>(12, 4))) << "lifted 15 at most";
    EXPECT_FLOAT_EQ(5.0f, bird->computeHeight(Vec2<int>(8, 8))) << "a low unit";
    // This runs while the object types still exist: kinds is declared after match and is therefore
    // destroyed before it.
    match.map()->end();
}

TEST_F(UnitStandInTest, AnAttackWithoutTargetRanksBelowEveryOrder) {
    UnitType archer;
    loadUnit(archer,
             replaced(replaced(baseUnitXml(), "</skills>",
                               "<skill><type value=\"move\"/><name value=\"walk\"/></skill>"
                               "<skill><type value=\"attack\"/><name value=\"shoot\"/><attack-strenght value=\"1\"/>"
                               "<attack-var value=\"0\"/><attack-range value=\"1\"/><attack-type value=\"sword\"/>"
                               "<attack-start-time value=\"0\"/><attack-fields><field value=\"land\"/>"
                               "</attack-fields><projectile value=\"false\"/><splash value=\"false\"/></skill>"
                               "</skills>"),
                      "<commands/>",
                      "<commands><command><type value=\"attack\"/><name value=\"fire\"/><image path=\"c.bmp\"/>"
                      "<unit-requirements/><upgrade-requirements/><move-skill value=\"walk\"/>"
                      "<attack-skill value=\"shoot\"/></command></commands>"),
             false, "archer");
    ZorvanTest::LiveMatch match;
    Faction *faction = match.addFaction(&factionType, 0);
    Unit *target = match.place(9, &archer, faction, Vec2<int>(3, 3));

    // The same attack command type ranks at 5 when given a position and at 10 when given a unit,
    // while the stop command stands far above both at 100000.
    EXPECT_EQ(Command(archer.getCommandType(0), Vec2<int>()).getPriority(), 5);
    EXPECT_EQ(Command(archer.getCommandType(0), target).getPriority(), 10);
    EXPECT_EQ(Command(unitType.getCommandType(0), Vec2<int>()).getPriority(), 100000);
    // Once the target is gone the order ranks at 5 again.
    const Command onTarget(archer.getCommandType(0), target);
    // The unit leaves its faction before it is deleted. The command is const and was made while
    // the target lived, so the fall from 10 to 5 shows that the rank is worked out at the time of
    // the call.
    faction->removeUnit(target);
    delete target;
    EXPECT_EQ(onTarget.getPriority(), 5);
}

#if defined(__SANITIZE_ADDRESS__)
// A unit's block lies in a chunk of units, not on the heap; the address
// sanitizer still reports a unit read through a pointer kept past its
// deletion (a target or a cached pointer past a death), a block given back
// twice, and a write past a unit's end.
TEST_F(UnitStandInTest, UseOfADeletedUnitAndAWritePastAUnitAreReportedUnderTheAddressSanitizer) {
    // In this style the child process runs the test again from its start instead of continuing
    // from a fork in the middle of it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ZorvanTest::LiveMatch match;
    Faction *faction = match.addFaction(&factionType, 0);
    // A unit alive beside, so that the chunk stays after the deletion.
    const std::unique_ptr<Unit> alive = match.newUnit(1, &unitType, faction, Vec2<int>(1, 1));
    // Hands back a pointer to a unit already deleted. release() takes the unit from its smart
    // pointer first, so the delete here is the single regular one.
    const auto deleted = [&]() {
        Unit *unit = match.newUnit(2, &unitType, faction, Vec2<int>(2, 2)).release();
        delete unit;
        return unit;
    };
    // The statement runs in the child, so the parent's memory stays intact for the next check. The
    // volatile variable keeps the read from being optimised away.
    EXPECT_DEATH(
        {
            const Unit *stale = deleted();
            volatile int id = stale->getId();
            static_cast<void>(id);
        },
        "use-after-poison");
    // Calling operator delete directly skips the destructor, which could touch the dead unit
    // first; the report then comes from giving the block back a second time.
    EXPECT_DEATH(
        {
            Unit *stale = deleted();
            Unit::operator delete(stale, sizeof(Unit));
        },
        "use-after-poison");
    // The address one Unit past the living one is the first byte after its block, so this write
    // lands just outside it.
    EXPECT_DEATH(
        {
            volatile std::uint64_t *past = reinterpret_cast<std::uint64_t *>(alive.get() + 1);
            *past = 0;
        },
        "use-after-poison");
}
#endif

}  // namespace
