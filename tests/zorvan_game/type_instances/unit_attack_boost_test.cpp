// Attack boosts handed out frame by frame: who receives them, what they add,
// and how they are taken back when units leave, skills change, the giver is
// removed or the receiver morphs.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fixture_match.h"
#include "types/attack_boost.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"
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

    // A boost for all units within 3 cells read from the values given as
    // the children of its element.
    std::unique_ptr<AttackBoost> boostWith(const std::string &values) {
        Shared::Xml::XmlTree xml;
        xml.load(root.write("boost.xml", "<skill><attack-boost><target value=\"all\"/><radius value=\"3\"/>" +
                                             values + "<particles value=\"false\"/></attack-boost></skill>"));
        std::unique_ptr<AttackBoost> boost(new AttackBoost());
        LoadedFileList loadedFiles;
        int nextId = 0;
        boost->load(xml.getRootNode()->getChild("attack-boost"), nullptr, root.path(), root.path(), north,
                    loadedFiles, "boost.xml", "cheer", nextId);
        return boost;
    }
};

TEST_F(UnitAttackBoostTest, GivingAndTakingBackMovesHpByTheSameAmountBothWays) {
    // Taking a boost back moves hp by the regeneration bonus's change, as
    // giving it did, so repeating the two never gains (or loses) hit points.
    struct Case {
        const char *values;
        bool withUpgrade;  // sharp arrows: +2 regeneration, +20% max hp
        int gain;
    };
    const Case cases[] = {
        {"<max-hp value=\"0\" regeneration=\"20\"/>", false, 20},
        {"<max-hp value=\"0\" regeneration=\"20\"/>", true, 20},
        {"<max-hp value=\"0\" regeneration=\"-2\"/>", false, -2},
        {"<max-hp value=\"30\" regeneration=\"-5\"/>", false, 25},
        {"<max-hp value=\"10\" value-percent-multiplier=\"true\"/>", false, 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.values);
        startMatch();
        Unit *giver = born(1, unitType(north, "knight"), northFaction, Vec2i(4, 4));
        Unit *archer = born(2, unitType(north, "archer"), northFaction, Vec2i(6, 4));
        if (c.withUpgrade) {
            archer->applyUpgrade(north->getUpgradeType("sharp_arrows"));
        }
        const std::unique_ptr<AttackBoost> boost = boostWith(c.values);
        const int hp = archer->getHp();
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(archer->applyAttackBoost(boost.get(), giver));
            EXPECT_EQ(hp + c.gain, archer->getHp());
            archer->deapplyAttackBoost(boost.get(), giver);
            EXPECT_EQ(hp, archer->getHp());
        }
        EXPECT_EQ(0, archer->getAttackBoostEffectCount());
        EXPECT_EQ(0, archer->getTotalUpgrade()->getBoostCount());
    }
}

TEST_F(UnitAttackBoostTest, LeavingAHealingBoostWoundsButNeverKills) {
    // The archer spends the 20 hit points a healing boost gave and more;
    // taking the boost back leaves it at 1 hp, alive and with no killer.
    // Losing a max-hp bonus is not healing: that take-back still kills.
    struct Case {
        const char *values;
        bool dies;
        int hpAfter;
    };
    const Case cases[] = {
        {"<max-hp value=\"0\" regeneration=\"20\"/>", false, 1},
        {"<max-hp value=\"30\"/>", true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.values);
        startMatch();
        Unit *giver = born(1, unitType(north, "knight"), northFaction, Vec2i(4, 4));
        Unit *archer = born(2, unitType(north, "archer"), northFaction, Vec2i(6, 4));
        const std::unique_ptr<AttackBoost> boost = boostWith(c.values);
        ASSERT_TRUE(archer->applyAttackBoost(boost.get(), giver));
        archer->decHp(archer->getHp() - 5);
        archer->setLastAttackerUnitId(-1);  // the gain named the giver
        archer->deapplyAttackBoost(boost.get(), giver);
        EXPECT_EQ(c.hpAfter, archer->getHp());
        EXPECT_EQ(!c.dies, archer->isAlive());
        EXPECT_EQ(c.dies ? 2 : 0, archer->getCauseOfDeath());
        EXPECT_EQ(c.dies ? giver->getId() : -1, archer->getLastAttackerUnitId());
    }
}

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
