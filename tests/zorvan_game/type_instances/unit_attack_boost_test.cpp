// Attack boosts handed out frame by frame: who receives them, what they add,
// and how they are taken back when units leave, skills change, the giver is
// removed or the receiver morphs.

#include <gtest/gtest.h>

#include <vector>

#include "fixture_match.h"
#include "types/attack_boost.h"
#include "types/morph_command_type.h"
#include "types/skill_type.h"

using namespace Zorvan::Game;

namespace {

class UnitAttackBoostTest : public ZorvanTest::FixtureMatch {
protected:
    void moveTo(Unit *unit, const Vec2i &pos) {
        match->map()->releaseUnitCells(unit, unit->getPos(), false);
        match->map()->occupyUnitCells(unit, pos, false, false);
    }

    std::vector<int> boosted(const Unit *unit) const { return unit->getAttackBoostOriginator().getBoostedUnitIds(); }
};

TEST_F(UnitAttackBoostTest, ARallyBoostsAlliesInRangeAndIsTakenBackWhenTheyLeave) {
    // The archer's shoot skill rallies allied workers and ranged units
    // within 5 cells, itself included: +10% max hp, +3 attack strength.
    Unit *archer = born(1, unitType(north, "archer"), northFaction, Vec2i(4, 4));
    Unit *near = born(2, unitType(north, "worker"), northFaction, Vec2i(7, 4));
    Unit *far = born(3, unitType(north, "worker"), northFaction, Vec2i(12, 12));
    Unit *castle = born(4, unitType(north, "castle"), northFaction, Vec2i(1, 8));
    Unit *enemy = born(5, unitType(south, "peasant"), southFaction, Vec2i(5, 5));
    const SkillType *shoot = archer->getType()->getFirstSkillTypeOfClass(scAttack);
    const int nearHp = near->getHp();

    archer->setCurrSkill(shoot);
    archer->update();
    EXPECT_EQ(std::vector<int>({1, 2}), boosted(archer)) << "scan order: x outer";
    EXPECT_EQ(nearHp + 15, near->getHp());
    EXPECT_EQ(165, near->getType()->getTotalMaxHp(near->getTotalUpgrade()));
    const SkillType *strike = near->getType()->getFirstSkillTypeOfClass(scAttack);
    EXPECT_EQ(3, near->getTotalUpgrade()->getAttackStrength(strike));
    EXPECT_EQ(1, near->getAttackBoostEffectCount());
    EXPECT_EQ(archer, near->getAttackBoostEffect(0)->getSource());
    EXPECT_EQ(275, archer->getType()->getTotalMaxHp(archer->getTotalUpgrade())) << "include-self";
    for (const Unit *other : {far, castle, enemy}) {
        EXPECT_EQ(0, other->getAttackBoostEffectCount()) << other->getId();
    }

    // Frames go by without a change; then the worker walks out of range and
    // loses the boost within one frame.
    archer->update();
    EXPECT_EQ(1, near->getAttackBoostEffectCount());
    moveTo(near, Vec2i(11, 4));
    archer->update();
    EXPECT_EQ(std::vector<int>({1}), boosted(archer));
    EXPECT_EQ(nearHp, near->getHp());
    EXPECT_EQ(0, near->getAttackBoostEffectCount());
    moveTo(far, Vec2i(6, 6));
    archer->update();
    EXPECT_EQ(std::vector<int>({1, 3}), boosted(archer));

    // A change of skill takes every boost back.
    archer->setCurrSkill(scStop);
    archer->update();
    EXPECT_TRUE(boosted(archer).empty());
    EXPECT_EQ(0, far->getAttackBoostEffectCount());
    EXPECT_EQ(250, archer->getType()->getTotalMaxHp(archer->getTotalUpgrade()));
}

TEST_F(UnitAttackBoostTest, BoostsOfOneUnitTypeDoNotStackAndGoWithTheGiver) {
    // The knight's lance boosts archers within 3 cells by 2 armour; it does
    // not allow multiple boosts.
    Unit *archer = born(1, unitType(north, "archer"), northFaction, Vec2i(6, 6));
    Unit *first = born(2, unitType(north, "knight"), northFaction, Vec2i(4, 6));
    Unit *second = born(3, unitType(north, "knight"), northFaction, Vec2i(7, 7));
    for (Unit *knight : {first, second}) {
        knight->setCurrSkill(scAttack);
        knight->refreshAttackBoosts();
    }
    EXPECT_EQ(std::vector<int>({1}), boosted(first));
    EXPECT_TRUE(boosted(second).empty()) << "refused: same boost from the same unit type";
    EXPECT_EQ(1, archer->getAttackBoostEffectCount());
    EXPECT_EQ(3, archer->getType()->getTotalArmor(archer->getTotalUpgrade()));

    // The giver's removal takes its boost back; the other knight then gives
    // its own at its next frame.
    first->decHp(1000);
    first->kill();
    first->undertake();
    delete first;
    EXPECT_EQ(0, archer->getAttackBoostEffectCount());
    EXPECT_EQ(1, archer->getType()->getTotalArmor(archer->getTotalUpgrade()));
    second->refreshAttackBoosts();
    EXPECT_EQ(std::vector<int>({1}), boosted(second));

    // A receiver that morphs is stripped of what it receives, and its giver
    // no longer lists it.
    born(4, unitType(north, "castle"), northFaction, Vec2i(1, 1));
    const MorphCommandType *morph =
        static_cast<const MorphCommandType *>(command(archer->getType(), "become_knight"));
    ASSERT_TRUE(archer->morph(morph, -1));
    EXPECT_EQ(0, archer->getAttackBoostEffectCount());
    EXPECT_TRUE(boosted(second).empty());
    EXPECT_EQ(0, archer->getTotalUpgrade()->getBoostCount());
}

}  // namespace
