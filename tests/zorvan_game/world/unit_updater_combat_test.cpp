/*
 * Exercises the combat side of the unit updater on a small fixture match, from one formula call up
 * to a whole battle. The early tests call damage() and hit() directly and read the result from the
 * target's hp; later ones run whole frames, so that orders, projectiles and arrivals do the same
 * work indirectly. Random draws come from the attacker's own generator, so a test that needs exact
 * numbers copies that generator before the call and draws from the copy. Hp losses are measured
 * against the maximum, which is why units have to start at full hp.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "game/game_camera.h"
#include "graphics/particle_manager.h"
#include "graphics/projectile_particle_system.h"
#include "runtime_error_text.h"
#include "type_instances/resource.h"
#include "types/attack_skill_type.h"
#include "types/projectile_type.h"
#include "types/unit_type.h"
#include "types/upgrade_type_base.h"
#include "updater_match.h"
#include "util/random_gen.h"
#include "world/map.h"
#include "world/particle_damager.h"
#include "xml/xml_node.h"

using namespace Zorvan::Game;
using Shared::Util::RandomGen;
using Shared::Xml::XmlNode;
using ZorvanTest::errorOf;

namespace {

// Combat helpers on top of the shared match: they look up skills, measure losses and compute the
// expected damage apart from the updater, so a mistake in the updater is not repeated in the
// expectation.
class UnitUpdaterCombatTest : public ZorvanTest::UpdaterMatch {
protected:
    // Gives null when the unit's skill of that name is not an attack skill; the tests use the
    // result unchecked, so the name has to be one from the fixture's tech tree.
    const AttackSkillType *attackSkill(const Unit *u, const char *name) {
        return dynamic_cast<const AttackSkillType *>(skill(u, name));
    }
    // Equals the damage taken only for a unit that began at full hp and whose upgrades have not
    // changed since, as the maximum is computed anew at each call.
    int hpLost(const Unit *u) const { return u->getType()->getTotalMaxHp(u->getTotalUpgrade()) - u->getHp(); }
    float multiplier(const AttackSkillType *ast, const Unit *attacked) const {
        return static_cast<float>(tree->getDamageMultiplier(ast->getAttackType(), attacked->getType()->getArmorType()));
    }
    // The damage the formula gives for a draw, worked out here step by step.
    static int expectedDamage(int draw, int strength, float distance, int armor, float multiplier, int percent) {
        // The order matters: distance divides the raw strength first, armour comes off the
        // quotient, and the multiplier and percentage scale what is left. Draw 1, strength 20,
        // distance 2, armour 1, multiplier 1 and 100 % give 21 / 3 - 1 = 6. The 1.0 keeps the
        // division out of integers.
        const double x = ((draw + strength) / (distance + 1.0) - armor) * multiplier * percent / 100.0;
        // Fractions are cut, not rounded, so 7.75 becomes 7. Results below one, negative ones
        // included, become 1.
        return x < 1.0 ? 1 : static_cast<int>(x);
    }
    // Full hp, so that losses are easy to read.
    Unit *fresh(int id, Faction *faction, const char *typeName, const Vec2i &pos) {
        Unit *u = unit(id, faction, typeName, pos);
        // The maximum includes the unit's own upgrades, the same sum hpLost() uses, so a new unit
        // starts with a loss of exactly 0.
        u->setHp(u->getType()->getTotalMaxHp(u->getTotalUpgrade()));
        return u;
    }
};

// One row of the damage table: the distance and percentage handed to damage(), and the hp a full
// target of that type must lose.
struct DamageCase {
    const char *target;
    float distance;
    int percent;
    int expected;
};

// The knight's lance: strength 35, variation 0, slash; targets of armour 1.
TEST_F(UnitUpdaterCombatTest, DamageFollowsStrengthDistanceArmourMultiplierAndPercentWithAtLeastOne) {
    const DamageCase cases[] = {
        {"peasant", 0.0f, 100, 34},  // (35 - 1) x 1
        {"peasant", 3.0f, 100, 7},   // 35 / 4 = 8.75, - 1 = 7.75
        {"peasant", 0.0f, 50, 17},
        {"peasant", 0.0f, 0, 1},     // never less than one point
        {"hut", 0.0f, 100, 8},       // slash on stone: 34 x 0.25 = 8.5
    };
    Unit *knight = fresh(1, northFaction, "knight", Vec2i(1, 1));
    const AttackSkillType *lance = attackSkill(knight, "lance_skill");
    // Target ids start clear of the knight's 1 and go up by one per row, so the check of the last
    // attacker's id cannot confuse the two units.
    int id = 10;
    for (const DamageCase &row : cases) {
        SCOPED_TRACE(std::string(row.target) + " at " + std::to_string(row.distance));
        Unit *target = fresh(id, southFaction, row.target, Vec2i(8, 8));
        // A copy by value: drawing from it leaves the knight's generator where it was, and the two
        // can be compared after the hit.
        RandomGen predicted = *knight->getRandom();
        predicted.randRange(0, 0);
        updater()->damage(knight, lance, target, row.distance, row.percent);
        EXPECT_EQ(row.expected, hpLost(target));
        EXPECT_EQ(knight->getId(), target->getLastAttackerUnitId());
        // A variation of 0 still draws, so every peer's generator moves on alike.
        EXPECT_EQ(predicted.getLastNumber(), knight->getRandom()->getLastNumber());
        // The target leaves the map while it still exists, then its faction, and is deleted last.
        // This frees (8, 8) for the next row and leaves the faction no pointer to a deleted unit.
        match->map()->releaseUnitCells(target, target->getPos(), false);
        southFaction->removeUnit(target);
        delete target;
        ++id;
    }
    // With the synchronisation checks on, each hit leaves its record.
    match->game.setFlagTypes1(Game::flagSynchCheck);
    Unit *recorded = fresh(id, southFaction, "peasant", Vec2i(8, 8));
    updater()->damage(knight, lance, recorded, 0.0f, 100);
    // The recorded value is the final damage, the same 34 as in the first row of the table: (35 -
    // 1) x 1.
    EXPECT_THAT(knight->getNetworkCRCDecHpList(),
                testing::Contains("Unit hitting [UnitUpdater::damage] damageVal = 34"));
    EXPECT_EQ("attacked == NULL", errorOf([&] { updater()->damage(knight, lance, nullptr, 0.0f, 100); }));
    // The knight stands in as its own target here, so the missing skill is the only null argument.
    EXPECT_EQ("ast == NULL", errorOf([&] { updater()->damage(knight, nullptr, knight, 0.0f, 100); }));
}

// The base strength of 35 plus INT_MAX does not fit an int. Wrapped, it would be negative, the
// damage would be raised to one point and the hut would stand; held at the limit it gives
// (2147483647 - 1) x 0.25, about 536 million, which still fits.
TEST_F(UnitUpdaterCombatTest, AStrengthNearTheIntLimitKillsInsteadOfWrapping) {
    Unit *knight = fresh(1, northFaction, "knight", Vec2i(1, 1));
    XmlNode upgradeNode("upgrade");
    XmlNode *strength = upgradeNode.addChild("attack-strength");
    strength->addAttribute("value", std::to_string(INT_MAX));
    strength->addAttribute("value-percent-multiplier", "false");
    UpgradeTypeBase boost;
    boost.load(&upgradeNode, "huge");
    // Summed straight into the knight's total upgrade, with no research involved. The total
    // strength read below depends on this having happened first.
    knight->getTotalUpgrade()->sum(&boost, knight);
    const AttackSkillType *lance = attackSkill(knight, "lance_skill");
    // Fatal on failure: with any smaller strength the kill below would say nothing about the
    // limit.
    ASSERT_EQ(INT_MAX, lance->getTotalAttackStrength(knight->getTotalUpgrade()));

    Unit *hut = fresh(2, southFaction, "hut", Vec2i(8, 8));
    updater()->damage(knight, lance, hut, 0.0f, 100);
    EXPECT_EQ(0, hut->getHp());
    EXPECT_FALSE(hut->isAlive());
}

TEST_F(UnitUpdaterCombatTest, AKillCountsRaisesItsEventsAndMovesLootWithinWhatTheLoserHolds) {
    Unit *knight = fresh(1, northFaction, "knight", Vec2i(1, 1));
    Unit *peasant = fresh(2, southFaction, "peasant", Vec2i(8, 8));
    // Large enough that a percentage worked out in 32 bits would overflow: 1000000000 x 50 is 50
    // billion, far beyond an int.
    southFaction->incResourceAmount(resource("energy"), 1000000000);
    // Read before the kill, so the gain can be checked whatever the winner started with.
    const int northEnergy = amount(northFaction, "energy");
    // These two starting stocks decide the loot cases below: 200 gold is less than the loss of
    // 1000, and with no food at all the whole loss has to go below zero.
    ASSERT_EQ(200, amount(southFaction, "gold"));
    ASSERT_EQ(0, amount(southFaction, "food"));
    // Less than the lance's 34 points, so a single hit kills.
    peasant->setHp(5);

    updater()->damage(knight, attackSkill(knight, "lance_skill"), peasant, 0.0f, 100);
    EXPECT_FALSE(peasant->isAlive());
    EXPECT_EQ(Unit::causeAttack, peasant->getCauseOfDeath());
    EXPECT_EQ(1, script.count(peasant->getId(), 0));
    // The indexes are those of the factions, 0 for the knight's and 1 for the peasant's. As they
    // are enemies, one death raises both the kills and the enemy kills.
    EXPECT_EQ(1, match->world.getStats()->getKills(0));
    EXPECT_EQ(1, match->world.getStats()->getEnemyKills(0));
    EXPECT_EQ(1, match->world.getStats()->getDeaths(1));
    EXPECT_EQ(1, knight->getEnemyKills());
    // Half of a billion each way, summed in 64 bits.
    EXPECT_EQ(500000000, amount(southFaction, "energy"));
    EXPECT_EQ(northEnergy + 500000000, amount(northFaction, "energy"));
    // A loss of 1000 takes no more than the 200 held; with allow-negative the
    // loss goes below zero.
    EXPECT_EQ(0, amount(southFaction, "gold"));
    EXPECT_EQ(-1000, amount(southFaction, "food"));

    // Killed by its own faction: no loot moves.
    Unit *first = fresh(3, southFaction, "peasant", Vec2i(4, 12));
    Unit *second = fresh(4, southFaction, "peasant", Vec2i(12, 4));
    // One hp is enough, since a hit takes at least one point whatever the draw.
    second->setHp(1);
    // damage() takes the skill as a separate argument, so a peasant can strike with the knight's
    // lance. Whose side the attacker is on comes from the attacking unit, not from the skill's
    // owner.
    updater()->damage(first, attackSkill(knight, "lance_skill"), second, 0.0f, 100);
    EXPECT_FALSE(second->isAlive());
    EXPECT_EQ(500000000, amount(southFaction, "energy"));
    EXPECT_EQ(-1000, amount(southFaction, "food"));
}

TEST_F(UnitUpdaterCombatTest, ASplashSparesAlliesAroundTheTargetButNotOnIt) {
    Unit *archer = fresh(1, northFaction, "archer", Vec2i(1, 1));
    const AttackSkillType *shoot = attackSkill(archer, "shoot_skill");
    // The layout below rests on these fixture values. With radius 2 the units at x = 8, 9 and 10
    // are inside and the one at x = 11, three cells away, is outside; with the damage-all setting
    // on, the ally would not be spared.
    ASSERT_TRUE(shoot->getSplash());
    ASSERT_EQ(2, shoot->getSplashRadius());
    ASSERT_FALSE(shoot->getSplashDamageAll());
    Unit *centre = fresh(2, southFaction, "peasant", Vec2i(8, 8));
    Unit *ally = fresh(3, northFaction, "worker", Vec2i(9, 8));
    Unit *edge = fresh(4, southFaction, "peasant", Vec2i(10, 8));
    Unit *outside = fresh(5, southFaction, "peasant", Vec2i(11, 8));

    // Two draws, in the iterator's order: row y = 8 from x = 6 upwards.
    RandomGen predicted = *archer->getRandom();
    const int drawCentre = predicted.randRange(-5, 5);
    // The ally at x = 9 is visited between the two peasants but must not draw. If it did, the edge
    // unit would get the third number and this prediction would be off.
    const int drawEdge = predicted.randRange(-5, 5);
    updater()->hit(archer, shoot, Vec2i(8, 8), fLand, 100);
    // One multiplier serves both checks, because centre and edge are peasants with the same armour
    // type.
    const float m = multiplier(shoot, centre);
    EXPECT_EQ(expectedDamage(drawCentre, 20, 0.0f, 1, m, 100), hpLost(centre));
    // Distance weakens the splash: a draw of 0 gives 20 / 1 - 1 = 19 at the centre but 20 / 3 - 1
    // = 5.67 at the edge, before the multiplier.
    EXPECT_EQ(expectedDamage(drawEdge, 20, 2.0f, 1, m, 100), hpLost(edge));
    EXPECT_EQ(0, hpLost(ally));
    EXPECT_EQ(0, hpLost(outside));
    // The edge unit is the last one damaged in the iterator's order, so it is the one remembered.
    EXPECT_EQ(edge->getId(), archer->getLastAttackedUnitId());

    // An ally standing on the target cell is hit.
    updater()->hit(archer, shoot, Vec2i(9, 8), fLand, 100);
    // Only a loss is asked for, as this second hit's draws are not predicted; the peasants nearby
    // are hit again and their totals are not looked at.
    EXPECT_GT(hpLost(ally), 0);
    EXPECT_THAT(errorOf([&] { updater()->hit(archer, shoot, Vec2i(9, 8), 2, 100); }),
                testing::StartsWith("Invalid field value2"));
}

// An archer's shot flies its two projectiles (60 % at 0.3 of the cycle,
// 40 % at its start) and the damage lands only when each arrives.
TEST_F(UnitUpdaterCombatTest, ProjectilesFlyAndHitOnArrivalWithTheirShareShakeAndSpawns) {
    // The match is over: its player sees the whole map, shakes included.
    match->game.setGameOver(true);
    Unit *archer = fresh(1, northFaction, "archer", Vec2i(1, 1));
    archer->setEp(40);
    Unit *peasant = fresh(2, southFaction, "peasant", Vec2i(6, 1));
    orderOn(archer, "attack", peasant);
    Shared::Graphics::ParticleManager *flights = updater()->getParticleManager();
    // Taken before the first shot, so workers already on the map do not count as spawned.
    const int workersBefore = northFaction->countUnitsOfType(unitType(north, "worker"));

    int launchedAt = -1;
    int hitAt = -1;
    // Stops at the first frame with a loss, while only the earliest arrival can have done damage.
    // The limit of 400 frames ends the loop if nothing is ever fired or lands.
    for (int frame = 0; frame < 400 && hitAt < 0; ++frame) {
        match->world.updateAllFactionUnits();
        // Looked at before the loss within the same frame, so the launch frame is recorded even if
        // a hit came at once; the check for a later hitAt then requires at least one frame of
        // flight.
        if (launchedAt < 0 && flights->getParticleSystemCount() > 0) {
            launchedAt = frame;
            EXPECT_EQ(0, hpLost(peasant)) << "nothing lands at the launch";
        }
        if (hpLost(peasant) > 0) {
            hitAt = frame;
        }
    }
    ASSERT_GE(launchedAt, 0);
    // Covers the missing hit as well: hitAt would still be -1, below any launch frame.
    ASSERT_GT(hitAt, launchedAt);
    // The 40 % projectile starts first and lands first: one share alone.
    EXPECT_LT(hpLost(peasant), 20);
    // Time for the other projectile, launched at 0.3 of the cycle, to land too and bring its shake
    // and its workers.
    for (int frame = 0; frame < 60; ++frame) {
        match->world.updateAllFactionUnits();
    }
    // The first projectile's hit shakes the camera and brings two workers
    // to the target; the skill's own spawn adds one per completed shot.
    bool projectileShake = false;
    // Other shakes may be in the list, so one request with both values is enough, wherever it
    // stands.
    for (const GameCamera::ShakeRequest &request : match->game.getGameCamera()->getShakeRequests()) {
        projectileShake = projectileShake || (request.intensity == 40 && request.duration == 250);
    }
    EXPECT_TRUE(projectileShake);
    // A lower bound, because the skill's own spawn and further shots within these frames can add
    // more workers.
    EXPECT_GE(northFaction->countUnitsOfType(unitType(north, "worker")), workersBefore + 2);
}

// The save holds names and numbers instead of pointers: the skill by name and class, the
// projectile by its index in the skill's list. Loading looks them up again, so a save that no
// longer matches the skill has to be either refused or made harmless.
TEST_F(UnitUpdaterCombatTest, ADamagerComesBackFromItsSavedNodeAndABrokenOneFailsOrFliesHarmless) {
    Unit *archer = fresh(1, northFaction, "archer", Vec2i(1, 1));
    Unit *peasant = fresh(2, southFaction, "peasant", Vec2i(6, 1));
    const AttackSkillType *shoot = attackSkill(archer, "shoot_skill");
    const ProjectileType *second = shoot->getProjectileTypes()[1];
    ParticleDamager damager(archer, shoot, second, updater(), match->game.getGameCamera(), peasant->getPos(), fLand);
    XmlNode system("ProjectileParticleSystem");
    // saveGame() adds its own child node to the projectile system's node, and loadGame() is handed
    // that same parent, not the child.
    damager.saveGame(&system);
    const XmlNode *node = system.getChild("ParticleDamager");
    EXPECT_EQ("shoot_skill", node->getAttribute("astName")->getValue());
    EXPECT_EQ("2", node->getAttribute("astClass")->getValue());
    EXPECT_EQ("1", node->getAttribute("projectileIndex")->getValue());

    // Hands loadGame() the live game and the attacking unit, which a node of text values cannot
    // carry.
    ParticleDamager::LoadContext context{&match->game, archer};
    ParticleDamager restored;
    restored.loadGame(&system, &context);
    // The same object as before, not an equal copy: the skill is found again in the attacker's
    // type.
    EXPECT_EQ(shoot, restored.getAttackSkill());
    EXPECT_EQ(second, restored.getProjectileType()) << "the projectile's own entry, not the first";
    EXPECT_EQ(peasant->getPos(), restored.getTargetPos());
    EXPECT_EQ(archer, restored.getAttackerRef().getUnit());

    struct Broken {
        const char *attribute;
        const char *value;
        const char *error;
    };
    const Broken broken[] = {
        {"astClass", "1", "Saved projectile of a skill of class 1 instead of an attack skill"},
        {"targetField", "7", "Saved projectile target field 7 is neither land nor air"},
    };
    for (const Broken &row : broken) {
        // Saved afresh for each row, so only the attribute named in the row is wrong and the error
        // must come from it.
        XmlNode copy("ProjectileParticleSystem");
        damager.saveGame(&copy);
        copy.getChild("ParticleDamager")->getAttribute(row.attribute)->setValue(row.value);
        ParticleDamager target;
        EXPECT_EQ(row.error, errorOf([&] { target.loadGame(&copy, &context); })) << row.attribute;
    }

    // An entry the skill no longer has: the projectile lands without a hit
    // instead of reading a missing entry.
    XmlNode lost("ProjectileParticleSystem");
    damager.saveGame(&lost);
    // The skill's list ends long before index 9, while the rest of the node stays valid, so
    // loading succeeds and only the projectile type is left null.
    lost.getChild("ParticleDamager")->getAttribute("projectileIndex")->setValue("9");
    Shared::Graphics::ProjectileParticleSystem *flight = new Shared::Graphics::ProjectileParticleSystem(10);
    ParticleDamager *orphan = new ParticleDamager();
    orphan->loadGame(&lost, &context);
    EXPECT_EQ(nullptr, orphan->getProjectileType());
    flight->setObserver(orphan);
    // Called directly in place of a real arrival, so no frames have to run before the damager
    // meets its missing entry.
    orphan->update(flight);
    EXPECT_EQ(0, hpLost(peasant));
    delete flight;
}

// Two sides meet on a small map: they walk into range, choose, hit and kill;
// the loser's peasants leave loot.
TEST_F(UnitUpdaterCombatTest, TwoSidesFightUntilOneIsGone) {
    fresh(1, northFaction, "knight", Vec2i(1, 1));
    fresh(2, northFaction, "knight", Vec2i(1, 5));
    Unit *archer = fresh(3, northFaction, "archer", Vec2i(3, 3));
    archer->setEp(40);
    fresh(100001, westFaction, "knight", Vec2i(13, 12));
    fresh(100002, southFaction, "peasant", Vec2i(14, 8));
    fresh(100003, southFaction, "peasant", Vec2i(10, 14));
    for (Faction *faction : {northFaction, westFaction}) {
        // Both armed sides march at each other. The southern peasants get no order, and workers
        // spawned later by the archer's shots get none either.
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            Unit *u = faction->getUnit(i);
            order(u, "attack", faction == northFaction ? Vec2i(13, 12) : Vec2i(1, 1));
        }
    }
    // Checks isAlive() because a unit can still be in the faction's list after its death, and
    // counts by type name so that spawned workers do not pass for fighters.
    const auto aliveOf = [](const Faction *faction, const char *typeName) {
        int alive = 0;
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            const Unit *u = faction->getUnit(i);
            alive += u->isAlive() && u->getType()->getName(false) == typeName ? 1 : 0;
        }
        return alive;
    };
    // Ends when either side has no fighters left; the southern peasants count with the western
    // knight. A result of 6000 means that neither happened in time.
    const int frames = runUntil(
        [&] {
            return (aliveOf(westFaction, "knight") == 0 && aliveOf(southFaction, "peasant") == 0) ||
                   (aliveOf(northFaction, "knight") == 0 && aliveOf(northFaction, "archer") == 0);
        },
        6000);
    EXPECT_LT(frames, 6000);
    EXPECT_EQ(0, aliveOf(westFaction, "knight"));
    EXPECT_EQ(0, aliveOf(southFaction, "peasant"));
    EXPECT_GT(aliveOf(northFaction, "knight") + aliveOf(northFaction, "archer"), 0);
    // The attackers keep the attack particle check of their latest attacking
    // frame for their checksums.
    int checked = 0;
    for (int i = 0; i < northFaction->getUnitCount(); ++i) {
        const std::string &check = northFaction->getUnit(i)->getNetworkCRCParticleLogInfo();
        if (!check.empty()) {
            // Position 0, not merely found: the text has to begin with the attack's start time.
            // Units whose log is empty are passed over.
            EXPECT_EQ(0u, check.find("attackStartTime = ")) << check;
            ++checked;
        }
    }
    EXPECT_GE(checked, 1);
    // The western knight and the two peasants.
    EXPECT_EQ(3, match->world.getStats()->getEnemyKills(0));
    // All of it within one warning range: one warning and one marker per
    // 200 frames at most.
    EXPECT_GE(updater()->getAttackWarningsRaised(), 1);
    // The first warning may come at once, hence the + 1: a fight of 1000 frames allows at most
    // 1000 / 200 + 1 = 6.
    EXPECT_LE(updater()->getAttackWarningsRaised(), frames / 200 + 1);
    EXPECT_EQ(updater()->getAttackWarningsRaised(), match->world.getAttackEffectCount());
}

}  // namespace
