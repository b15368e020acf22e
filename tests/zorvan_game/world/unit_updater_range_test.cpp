#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "graphics/particle_math.h"
#include "types/attack_skill_type.h"
#include "types/unit_type.h"
#include "updater_match.h"
#include "world/cell.h"
#include "world/map.h"

using namespace Zorvan::Game;

namespace {

class UnitUpdaterRangeTest : public ZorvanTest::UpdaterMatch {
protected:
    const AttackSkillType *attackSkill(const Unit *u) {
        return static_cast<const AttackSkillType *>(u->getType()->getFirstSkillTypeOfClass(scAttack));
    }
    // A computer-controlled faction of northmen on team 1.
    Faction *computerFaction(ControlType control) {
        Faction *faction = match->world.addFaction();
        const int index = match->world.getFactionCount() - 1;
        faction->init(north, control, tree.get(), &match->world, index, 1, index, false, true, nullptr, false);
        return faction;
    }
    // The id of the enemy unitOnRange chooses within range, -1 for none.
    int chosen(Unit *searcher, int range, const AttackSkillType *ast, bool evalMode = false) {
        Unit *found = nullptr;
        return updater()->unitOnRange(searcher, range, &found, ast, evalMode) ? found->getId() : -1;
    }
    // A unit placed in the air layer of a cell only, outside its faction.
    Unit *flyer(int id, Faction *faction, const Vec2i &pos) {
        flyers.push_back(match->newUnit(id, faction->getType()->getUnitType("worker"), faction, pos));
        match->map()->setCellUnit(pos, fAir, flyers.back().get());
        return flyers.back().get();
    }
    void TearDown() override {
        for (const auto &u : flyers) {
            match->map()->setCellUnit(u->getPos(), fAir, nullptr);
        }
        flyers.clear();
        UpdaterMatch::TearDown();
    }
    std::vector<std::unique_ptr<Unit>> flyers;
};

struct Placed {
    int id;
    int faction;  // 0 north (own), 1 south, 2 west
    const char *type;
    Vec2i pos;
    bool attacking;
};

struct RangeCase {
    const char *name;
    const char *searcher;
    Vec2i pos;
    int range;
    std::vector<Placed> others;
    int expected;
};

// A knight of the north (team 0) searching with its own attack skill.
TEST_F(UnitUpdaterRangeTest, TheChoiceIsTheNearestAttackerElseTheFirstInScanOrder) {
    const RangeCase cases[] = {
        {"nothing in range", "knight", Vec2i(2, 2), 3, {{10, 1, "peasant", Vec2i(12, 12), false}}, -1},
        {"only non-attackers: the first in x, then y", "knight", Vec2i(2, 2), 6,
         {{10, 1, "peasant", Vec2i(6, 3), false}, {11, 1, "peasant", Vec2i(5, 7), false}}, 11},
        {"an attacker before a nearer peasant", "knight", Vec2i(2, 2), 7,
         {{10, 1, "peasant", Vec2i(4, 2), false}, {11, 2, "knight", Vec2i(7, 2), false}}, 11},
        {"the nearer of two attackers", "knight", Vec2i(2, 2), 8,
         {{10, 2, "archer", Vec2i(9, 2), false}, {11, 2, "archer", Vec2i(6, 4), false}}, 11},
        {"a tie keeps the first in scan order", "knight", Vec2i(5, 5), 6,
         {{10, 2, "archer", Vec2i(9, 6), false}, {11, 2, "archer", Vec2i(6, 9), false}}, 11},
        {"allies are never chosen", "knight", Vec2i(2, 2), 6, {{10, 0, "archer", Vec2i(4, 2), false}}, -1},
        {"the square ends range cells past the unit", "archer", Vec2i(0, 0), 2,
         {{10, 1, "peasant", Vec2i(3, 0), false}}, -1},
        {"a corner of the square farther than range + 1 is out", "archer", Vec2i(0, 0), 5,
         {{10, 1, "peasant", Vec2i(5, 5), false}}, -1},
        {"the floored distance may reach range + 1", "archer", Vec2i(0, 0), 5,
         {{10, 1, "peasant", Vec2i(5, 4), false}}, 10},
        {"a size-2 searcher measures from its centre", "knight", Vec2i(0, 0), 1,
         {{10, 1, "peasant", Vec2i(3, 3), false}, {11, 1, "peasant", Vec2i(2, 2), false}}, 11},
        // A searcher of one cell meets its circle's columns from its own
        // outwards: the nearer column's enemy is met first.
        {"a tie keeps the first in scan order, not the first met", "archer", Vec2i(8, 8), 8,
         {{10, 2, "archer", Vec2i(9, 15), false}, {11, 2, "archer", Vec2i(3, 3), false}}, 11},
        {"a big attacker counts from its centre, met after a farther one", "archer", Vec2i(8, 8), 8,
         {{10, 2, "archer", Vec2i(8, 11), false}, {11, 2, "knight", Vec2i(5, 8), false}}, 11},
        {"a big attacker's tie goes by its first cell, not the one met first", "archer", Vec2i(8, 8), 8,
         {{10, 2, "archer", Vec2i(5, 6), false}, {11, 2, "knight", Vec2i(5, 4), false}}, 11},
    };
    for (const RangeCase &row : cases) {
        SCOPED_TRACE(row.name);
        bindMatch(8);
        Faction *factions[] = {northFaction, southFaction, westFaction};
        Unit *searcher = unit(1, northFaction, row.searcher, row.pos);
        for (const Placed &other : row.others) {
            Unit *u = unit(other.id, factions[other.faction], other.type, other.pos);
            if (other.attacking) {
                u->setCurrSkill(scAttack);
            }
        }
        EXPECT_EQ(row.expected, chosen(searcher, row.range, attackSkill(searcher)));
        EXPECT_EQ(row.expected, chosen(searcher, row.range, attackSkill(searcher), true)) << "evaluation mode";
        // The cell cache answers as the plain scan does.
        updater()->setRangeCacheEnabled(false);
        EXPECT_EQ(row.expected, chosen(searcher, row.range, attackSkill(searcher)));
        updater()->setRangeCacheEnabled(true);
    }
}

TEST_F(UnitUpdaterRangeTest, FieldsLimitTheChoiceToWhatTheSkillHits) {
    Unit *knight = unit(1, northFaction, "knight", Vec2i(2, 2));
    Unit *archer = unit(2, northFaction, "archer", Vec2i(2, 8));
    flyer(10, westFaction, Vec2i(5, 2));
    flyer(11, westFaction, Vec2i(5, 8));
    EXPECT_EQ(-1, chosen(knight, 6, attackSkill(knight))) << "the lance hits land only";
    EXPECT_EQ(10, chosen(knight, 6, nullptr)) << "without a skill every field counts";
    EXPECT_EQ(11, chosen(archer, 6, attackSkill(archer)));
}

TEST_F(UnitUpdaterRangeTest, AnOrderOnALivingUnitLimitsTheSearchToItEvenAnAlly) {
    Unit *knight = unit(1, northFaction, "knight", Vec2i(2, 2));
    Unit *worker = unit(2, northFaction, "worker", Vec2i(6, 2));
    unit(3, westFaction, "knight", Vec2i(4, 5));
    orderOn(knight, "move", worker);
    EXPECT_EQ(2, chosen(knight, 8, nullptr));
    worker->setHp(0);
    worker->setAlive(false);
    EXPECT_EQ(3, chosen(knight, 8, nullptr)) << "a dead target leaves the usual choice";
}

TEST_F(UnitUpdaterRangeTest, ComputerPlayersPreferAttackingEnemiesAndTheLastOneTheyHit) {
    Faction *ultra = computerFaction(ctCpuUltra);
    Faction *mega = computerFaction(ctCpuMega);
    Unit *ultraKnight = unit(1, ultra, "knight", Vec2i(2, 2));
    Unit *megaKnight = unit(2, mega, "knight", Vec2i(2, 10));
    // Near each: an idle enemy knight and, farther, an attacking archer.
    unit(10, northFaction, "knight", Vec2i(4, 2));
    Unit *shooting = unit(11, northFaction, "archer", Vec2i(8, 3));
    shooting->setCurrSkill(scAttack);
    unit(12, northFaction, "knight", Vec2i(4, 10));
    Unit *target = unit(13, northFaction, "archer", Vec2i(8, 11));
    target->setCurrSkill(scAttack);

    int pickedAttacking = 0;
    const int searches = 300;
    for (int i = 0; i < searches; ++i) {
        pickedAttacking += chosen(ultraKnight, 8, nullptr) == 11 ? 1 : 0;
    }
    // Two of three draws turn to the attacking enemy.
    EXPECT_GT(pickedAttacking, searches / 2);
    EXPECT_LT(pickedAttacking, searches * 5 / 6);
    // The evaluation pass keeps the plain choice and draws nothing.
    const int32_t last = ultraKnight->getRandom()->getLastNumber();
    EXPECT_EQ(10, chosen(ultraKnight, 8, nullptr, true));
    EXPECT_EQ(last, ultraKnight->getRandom()->getLastNumber());

    megaKnight->setLastAttackedUnitId(13);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(13, chosen(megaKnight, 8, nullptr));
    }
}

// The scan's cells, worked out from the rule: the square of the unit's
// cells widened by range on each side, the cells on the map whose distance
// from the unit's centre floored is at most range + 1, x outer, y inner.
// Units of one cell, whose offsets are measured once per range, and larger
// ones, at every position of the map.
TEST_F(UnitUpdaterRangeTest, AScanHoldsTheCellsOfTheRuleWhereverTheUnitStands) {
    const Map *map = match->map();
    UnitUpdater::RangeCells cells;
    for (const int size : {1, 2, 3}) {
        for (const int range : {0, 1, 3, 8, 13}) {
            for (int x = -2; x < map->getW() + 2; ++x) {
                for (int y = -2; y < map->getH() + 2; ++y) {
                    const float half = static_cast<float>(size) * 0.5f;
                    const Shared::Graphics::Vec2f center(
                        Shared::Graphics::truncateDecimal(static_cast<float>(x) - 0.5f + half),
                        Shared::Graphics::truncateDecimal(static_cast<float>(y) - 0.5f + half));
                    UnitUpdater::RangeCells expected;
                    for (int i = x - range; i < x + range + size; ++i) {
                        for (int j = y - range; j < y + range + size; ++j) {
                            const float dx = static_cast<float>(i) - center.x;
                            const float dy = static_cast<float>(j) - center.y;
                            if (map->isInside(i, j) &&
                                std::floor(std::sqrt(dx * dx + dy * dy)) <= static_cast<float>(range + 1)) {
                                expected.push_back(map->getCell(i, j));
                            }
                        }
                    }
                    UnitUpdater::scanRangeCells(map, Vec2i(x, y), size, range, center, cells);
                    ASSERT_EQ(expected, cells) << "size " << size << " range " << range << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(UnitUpdaterRangeTest, TheCacheHoldsOnlyCellsOnTheMapAndEveryWalkAnswersAsTheScan) {
    Unit *archer = unit(1, northFaction, "archer", Vec2i(0, 0));
    // A unit of one cell walks its circle's columns within the offsets'
    // ranges (up to 64): only a larger range (or unit) uses the cache.
    const int range = 65;
    // A square around the range without a unit of another team is answered
    // without its cells: nothing is scanned or kept.
    EXPECT_EQ(-1, chosen(archer, range, nullptr));
    EXPECT_EQ(0, updater()->getRangeCacheMisses());
    EXPECT_EQ("pos [0] size [0] range [0][0] total KB: 0", updater()->getUnitRangeCellsLookupItemCacheStats());
    const Unit *enemy = unit(2, southFaction, "peasant", Vec2i(2, 2));
    EXPECT_EQ(enemy->getId(), chosen(archer, 3, nullptr));
    EXPECT_EQ(0, updater()->getRangeCacheMisses());
    EXPECT_EQ(0, updater()->getRangeCacheHits());
    EXPECT_EQ(enemy->getId(), chosen(archer, range, nullptr));
    EXPECT_EQ(1, updater()->getRangeCacheMisses());
    EXPECT_EQ(enemy->getId(), chosen(archer, range, nullptr));
    EXPECT_EQ(1, updater()->getRangeCacheHits());
    // Counted here from the rule: cells of the square on the map whose
    // floored distance from the centre (0, 0) is at most range + 1.
    const Map *map = match->map();
    int cells = 0;
    for (int i = -range; i < range + 1; ++i) {
        for (int j = -range; j < range + 1; ++j) {
            cells += map->isInside(i, j) && std::floor(std::sqrt(double(i * i + j * j))) <= range + 1 ? 1 : 0;
        }
    }
    EXPECT_EQ("pos [1] size [1] range [1][" + std::to_string(cells) +
                  "] total KB: " + std::to_string(cells * 8 / 1000),
              updater()->getUnitRangeCellsLookupItemCacheStats());

    // Many units and ranges, searchers at the map's edges too: cached,
    // plain and column-walked enemy lists are those of the scan's cells, in
    // their order, land before air in each cell.
    bindMatch(8);
    map = match->map();
    for (int i = 0; i < 12; ++i) {
        Faction *faction = i % 2 == 0 ? westFaction : southFaction;
        unit(10 + i, faction, faction == westFaction ? "knight" : "peasant", Vec2i((i * 5) % 14, (i * 7) % 14));
    }
    flyer(30, westFaction, Vec2i(4, 4));
    for (int i = 0; i < 5; ++i) {
        Unit *searcher = unit(1 + i, northFaction, "archer", Vec2i(3 * i, 15 - 2 * i));
        const AttackSkillType *ast = attackSkill(searcher);
        std::vector<Unit *> scanned;
        UnitUpdater::RangeCells rangeCells;
        UnitUpdater::scanRangeCells(map, searcher->getPos(), 1, ast->getTotalAttackRange(searcher->getTotalUpgrade()),
                                    searcher->getFloatCenteredPos(), rangeCells);
        for (const Cell *cell : rangeCells) {
            for (int field = fLand; field <= fAir; ++field) {
                Unit *found = cell->getUnit(field);
                if (found != nullptr && ast->getAttackField(static_cast<Field>(field)) && found->isAlive() &&
                    !searcher->isAlly(found)) {
                    scanned.push_back(found);
                }
            }
        }
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<Unit *> cached;
            std::vector<Unit *> plain;
            updater()->enemyUnitsOnRange(searcher, ast, cached);
            updater()->setRangeCacheEnabled(false);
            updater()->enemyUnitsOnRange(searcher, ast, plain);
            updater()->setRangeCacheEnabled(true);
            EXPECT_EQ(scanned, cached) << i;
            EXPECT_EQ(plain, cached) << i;
        }
        // Ranges of 64 and more reach the whole map: the column walk and the
        // cache's list (kept, then taken again) choose alike.
        const int viaCache = chosen(searcher, range, nullptr);
        EXPECT_EQ(viaCache, chosen(searcher, range, nullptr)) << i;
        EXPECT_EQ(viaCache, chosen(searcher, 64, nullptr)) << i;
    }
    EXPECT_GT(updater()->getRangeCacheHits(), 0);
}

TEST_F(UnitUpdaterRangeTest, AnotherMapStartsWithAnEmptyCache) {
    // The kept units stand on the next map where they stood; the cached
    // cells of the last map must not answer for it.
    Unit *archer = unit(1, northFaction, "archer", Vec2i(2, 2));
    Unit *peasant = unit(2, southFaction, "peasant", Vec2i(3, 2));
    ASSERT_EQ(2, chosen(archer, 3, nullptr));
    match->world.endScenario();
    EXPECT_EQ("pos [0] size [0] range [0][0] total KB: 0", updater()->getUnitRangeCellsLookupItemCacheStats());
    match->map()->initGrid(8, 8);
    for (Unit *kept : {archer, peasant}) {
        match->map()->occupyUnitCells(kept, kept->getPos(), false, false);
    }
    EXPECT_EQ(2, chosen(archer, 3, nullptr));
}

TEST_F(UnitUpdaterRangeTest, FindingAnEnemyInAttackRangeAndEveryUnitInARadius) {
    Unit *archer = unit(1, northFaction, "archer", Vec2i(2, 2));
    Unit *near = unit(10, westFaction, "knight", Vec2i(6, 2));
    unit(11, westFaction, "knight", Vec2i(2, 9));
    const std::pair<bool, Unit *> found = updater()->findEnemyInAttackRange(archer);
    EXPECT_TRUE(found.first);
    EXPECT_EQ(near, found.second);

    std::vector<Unit *> units;
    updater()->findUnitsInRange(archer, 4, units);
    std::vector<int> ids;
    for (const Unit *u : units) {
        ids.push_back(u->getId());
    }
    // The archer itself and the size-2 knight once, though it fills cells.
    EXPECT_EQ((std::vector<int>{1, 10}), ids);
}

// The local player's warnings: a sighting within "AttackWarnRange" of a
// live warning only refreshes it; farther, or after 200 frames, a new one.
TEST_F(UnitUpdaterRangeTest, AttackWarningsSoundOncePerPlaceAndInterval) {
    bindMatch(64);
    Unit *south = unit(1, northFaction, "knight", Vec2i(1, 1));
    Unit *north = unit(2, northFaction, "knight", Vec2i(1, 50));
    Unit *farther = unit(3, northFaction, "knight", Vec2i(1, 101));
    unit(10, westFaction, "archer", Vec2i(5, 1));
    unit(11, westFaction, "archer", Vec2i(5, 50));
    unit(12, westFaction, "archer", Vec2i(5, 100));
    const AttackSkillType *lance = attackSkill(south);

    chosen(south, 8, lance);
    EXPECT_EQ(1, updater()->getAttackWarningsRaised());
    chosen(north, 8, lance);  // 49 cells away: refreshed
    EXPECT_EQ(1, updater()->getAttackWarningsRaised());
    EXPECT_EQ(1, updater()->getAttackWarningCount());
    chosen(farther, 8, lance);  // 50 from the refreshed one: a new warning
    EXPECT_EQ(2, updater()->getAttackWarningsRaised());
    EXPECT_EQ(2, match->world.getAttackEffectCount());

    // Warnings older than 200 frames go at the next sighting.
    match->world.setFrameCount(match->world.getFrameCount() + 201);
    chosen(north, 8, lance);
    EXPECT_EQ(3, updater()->getAttackWarningsRaised());
    EXPECT_EQ(1, updater()->getAttackWarningCount());
    // The script switch keeps the warning but drops sound and marker.
    match->world.setDisableAttackEffects(true);
    match->world.setFrameCount(match->world.getFrameCount() + 201);
    chosen(south, 8, lance);
    EXPECT_EQ(4, updater()->getAttackWarningsRaised());
    EXPECT_EQ(3, match->world.getAttackEffectCount());
    // The workers' evaluation pass raises none.
    match->world.setFrameCount(match->world.getFrameCount() + 201);
    chosen(north, 8, lance, true);
    EXPECT_EQ(4, updater()->getAttackWarningsRaised());
}

}  // namespace
