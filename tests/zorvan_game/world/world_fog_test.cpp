#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../graphics/particle_type_test_support.h"
#include "../type_instances/fixture_match.h"
#include "graphics/particle_manager.h"
#include "graphics/particle_system.h"
#include "graphics/renderer.h"
#include "types/fog_of_war_skill_type.h"
#include "types/skill_type.h"
#include "world/fog_of_war_minimap.h"
#include "world/surface_cell.h"
#include "world/world.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using Zorvan::Game::ExploredCellsLookupItem;
using Zorvan::Game::Faction;
using Zorvan::Game::FogOfWarSkillType;
using Zorvan::Game::SurfaceCell;
using Zorvan::Game::Unit;
using Zorvan::Game::UnitBuildInfo;
using Zorvan::Game::Vec2i;
using Zorvan::Game::World;

namespace {

using CellSet = std::set<std::pair<int, int>>;

// The surface cells whose squared distance from the centre is below radius²,
// cut at the edges of a width x height surface: the disc worked out without
// the world's code.
CellSet disc(const Vec2i &surfaceCenter, int radius, int width, int height) {
    CellSet cells;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            const int dx = x - surfaceCenter.x;
            const int dy = y - surfaceCenter.y;
            if (dx * dx + dy * dy < radius * radius) {
                cells.insert({x, y});
            }
        }
    }
    return cells;
}

CellSet unite(CellSet a, const CellSet &b) {
    a.insert(b.begin(), b.end());
    return a;
}

// The surface cells whose flag is set for the team.
CellSet flagged(const World &world, int team, bool visible) {
    CellSet cells;
    const Zorvan::Game::Map *map = world.getMap();
    for (int x = 0; x < map->getSurfaceW(); ++x) {
        for (int y = 0; y < map->getSurfaceH(); ++y) {
            const SurfaceCell *cell = map->getSurfaceCell(x, y);
            if (visible ? cell->isVisible(team) : cell->isExplored(team)) {
                cells.insert({x, y});
            }
        }
    }
    return cells;
}

// The surface positions of a cell list, in list order.
std::vector<std::pair<int, int>> positionsOf(const World &world, const ExploredCellsLookupItem::CellList &list) {
    std::map<const SurfaceCell *, std::pair<int, int>> where;
    const Zorvan::Game::Map *map = world.getMap();
    for (int x = 0; x < map->getSurfaceW(); ++x) {
        for (int y = 0; y < map->getSurfaceH(); ++y) {
            where[map->getSurfaceCell(x, y)] = {x, y};
        }
    }
    std::vector<std::pair<int, int>> positions;
    for (const SurfaceCell *cell : list) {
        positions.push_back(where.at(cell));
    }
    return positions;
}

CellSet asSet(const std::vector<std::pair<int, int>> &positions) { return CellSet(positions.begin(), positions.end()); }

// The message of the error the call raises, without the stack trace.
std::string errorOf(const std::function<void()> &call) {
    try {
        call();
    } catch (const std::exception &e) {
        const std::string text = e.what();
        return text.substr(0, text.find('\n'));
    }
    return "no error";
}

// A bare world on a surface of that size: no factions, no game.
std::unique_ptr<World> bareWorld(int surfaceW, int surfaceH) {
    std::unique_ptr<World> world(new World());
    world->getMap()->initGrid(surfaceW, surfaceH);
    return world;
}

// Each sight circle marks the disc of sight / 2 + 1 surface cells visible
// and the disc six cells wider explored, for its team only, cut at the map.
TEST(WorldExploreCellsTest, CirclesMarkTheDiscsOfTheirSightForTheirTeamOnly) {
    const int surfaceW = 24;
    const int surfaceH = 20;
    struct Case {
        Vec2i cellPos;
        int sight;
        int team;
        int visibleRadius;
    } const cases[] = {
        {Vec2i(10, 10), 0, 0, 1},   // sight 0: only the surface cell under the unit is seen
        {Vec2i(20, 16), 8, 3, 5},   {Vec2i(21, 17), 9, 3, 5},   // 8 and 9 reach as far
        {Vec2i(0, 0), 8, 1, 5},     {Vec2i(47, 39), 9, 2, 5},   // the map's corners
        {Vec2i(30, 4), 12, 8, 7},   // the observers' slot
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "pos " << c.cellPos.x << "," << c.cellPos.y << " sight " << c.sight);
        std::unique_ptr<World> world = bareWorld(surfaceW, surfaceH);
        const ExploredCellsLookupItem item = world->exploreCells(c.cellPos, c.sight, c.team, nullptr);

        const Vec2i center(c.cellPos.x / 2, c.cellPos.y / 2);
        const CellSet visible = disc(center, c.visibleRadius, surfaceW, surfaceH);
        const CellSet explored = disc(center, c.visibleRadius + 6, surfaceW, surfaceH);
        EXPECT_EQ(visible, flagged(*world, c.team, true));
        EXPECT_EQ(explored, flagged(*world, c.team, false));
        EXPECT_EQ(visible.size(), item.visibleCellList.size());
        EXPECT_EQ(visible, asSet(positionsOf(*world, item.visibleCellList)));
        EXPECT_EQ(explored.size(), item.exploredCellList.size());
        EXPECT_EQ(explored, asSet(positionsOf(*world, item.exploredCellList)));
        const int otherTeam = (c.team + 1) % SurfaceCell::teamCount;
        EXPECT_TRUE(flagged(*world, otherTeam, false).empty());
        EXPECT_TRUE(flagged(*world, otherTeam, true).empty());
    }
    // Sight 0 at (10, 10): one visible cell, the explored disc of radius 7.
    std::unique_ptr<World> world = bareWorld(surfaceW, surfaceH);
    const ExploredCellsLookupItem item = world->exploreCells(Vec2i(10, 10), 0, 0, nullptr);
    const std::vector<std::pair<int, int>> onlyUnderTheUnit{{5, 5}};
    EXPECT_EQ(onlyUnderTheUnit, positionsOf(*world, item.visibleCellList));
}

// A unit's kept circle marks again exactly the cells its lists name, in the
// middle of the map and cut at each edge; a circle of another map marks
// through its own cells and leaves this map's flags alone.
TEST(WorldExploreCellsTest, KeptCirclesMarkAgainTheCellsTheyList) {
    const int surfaceW = 24;
    const int surfaceH = 20;
    const struct {
        Vec2i cellPos;
        int sight;
    } cases[] = {
        {Vec2i(22, 20), 9},  {Vec2i(0, 0), 8},   {Vec2i(47, 39), 12}, {Vec2i(2, 38), 5},
        {Vec2i(46, 1), 0},   {Vec2i(23, 3), 30}, {Vec2i(-5, 10), 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "pos " << c.cellPos.x << "," << c.cellPos.y << " sight " << c.sight);
        std::unique_ptr<World> world = bareWorld(surfaceW, surfaceH);
        const ExploredCellsLookupItem item = world->exploreCells(c.cellPos, c.sight, 0, nullptr);
        const CellSet visible = asSet(positionsOf(*world, item.visibleCellList));
        const CellSet explored = asSet(positionsOf(*world, item.exploredCellList));

        world->applyVisibleCellsOf(item, 5);
        EXPECT_EQ(visible, flagged(*world, 5, true));
        EXPECT_TRUE(flagged(*world, 5, false).empty());
        world->applyExploredCellsLookupItem(item, 6);
        EXPECT_EQ(visible, flagged(*world, 6, true));
        EXPECT_EQ(explored, flagged(*world, 6, false));

        std::unique_ptr<World> other = bareWorld(surfaceW, surfaceH);
        other->applyExploredCellsLookupItem(item, 7);
        EXPECT_TRUE(flagged(*other, 7, true).empty());
        EXPECT_TRUE(flagged(*other, 7, false).empty());
        EXPECT_EQ(visible, flagged(*world, 7, true));
        EXPECT_EQ(explored, flagged(*world, 7, false));
    }
}

// The cache keys circles by exact cell position and sight, serves every team
// from one item and gives the cells an uncached search gives.
TEST(WorldExploreCellsTest, CacheServesEveryTeamTheCellsOfAnUncachedSearch) {
    std::unique_ptr<World> world = bareWorld(24, 20);
    const Zorvan::Game::ExploredCellsLookupItemCache &cache = world->getExploredCellsCache();
    const ExploredCellsLookupItem first = world->exploreCells(Vec2i(20, 16), 8, 0, nullptr);
    const ExploredCellsLookupItem otherTeam = world->exploreCells(Vec2i(20, 16), 8, 4, nullptr);
    EXPECT_EQ(1, cache.getItemCount());
    EXPECT_EQ(first.ageNumber, otherTeam.ageNumber);
    EXPECT_EQ(flagged(*world, 0, false), flagged(*world, 4, false));
    EXPECT_EQ(flagged(*world, 0, true), flagged(*world, 4, true));

    std::unique_ptr<World> fresh = bareWorld(24, 20);
    const ExploredCellsLookupItem uncached = fresh->exploreCells(Vec2i(20, 16), 8, 0, nullptr);
    EXPECT_EQ(positionsOf(*fresh, uncached.exploredCellList), positionsOf(*world, otherTeam.exploredCellList));
    EXPECT_EQ(positionsOf(*fresh, uncached.visibleCellList), positionsOf(*world, otherTeam.visibleCellList));

    // Sight 9 reaches as far as 8, and (21, 17) lies on the same surface cell
    // as (20, 16): both are circles of their own.
    const ExploredCellsLookupItem nine = world->exploreCells(Vec2i(20, 16), 9, 0, nullptr);
    const ExploredCellsLookupItem shifted = world->exploreCells(Vec2i(21, 17), 8, 0, nullptr);
    EXPECT_EQ(positionsOf(*world, first.exploredCellList), positionsOf(*world, nine.exploredCellList));
    EXPECT_EQ(positionsOf(*world, first.visibleCellList), positionsOf(*world, shifted.visibleCellList));
    EXPECT_EQ(2, cache.getPositionCount());
    EXPECT_EQ(3, cache.getItemCount());
    EXPECT_EQ("pos [2] sight [3] [" + std::to_string(3 * first.exploredCellList.size()) + "][" +
                  std::to_string(3 * first.visibleCellList.size()) + "] total KB: " +
                  std::to_string(3 * (first.exploredCellList.size() + first.visibleCellList.size()) * 8 / 1000),
              world->getExploredCellsCacheStats());

    // A circle wholly off the map finds nothing and is not kept.
    const ExploredCellsLookupItem outside = world->exploreCells(Vec2i(-40, -40), 0, 0, nullptr);
    EXPECT_TRUE(outside.exploredCellList.empty());
    EXPECT_TRUE(outside.visibleCellList.empty());
    EXPECT_EQ(0, outside.ageNumber);
    EXPECT_EQ(3, cache.getItemCount());

    world->clearCaches();
    EXPECT_EQ(0, cache.getItemCount());
    EXPECT_EQ(0, cache.getNextAge());
}

// A full cache drops the entry stored or refreshed last; a hit refreshes
// its age only in a call that dropped an entry.
TEST(WorldExploreCellsTest, FullCacheDropsTheNewestEntryFirst) {
    std::unique_ptr<World> world = bareWorld(64, 64);
    const Zorvan::Game::ExploredCellsLookupItemCache &cache = world->getExploredCellsCache();
    const int limit = World::exploredCellsCacheLimit;
    ASSERT_EQ(9500, limit);
    for (int n = 0; n < limit; ++n) {
        world->exploreCells(Vec2i(n / 100, n % 100), 0, 0, nullptr);
    }
    ASSERT_EQ(limit, cache.getPositionCount());
    ASSERT_EQ(limit - 1, cache.getNewestAge());

    const Vec2i newest(94, 99);
    ASSERT_NE(nullptr, cache.find(newest, 0));
    const ExploredCellsLookupItem added = world->exploreCells(Vec2i(120, 120), 0, 0, nullptr);
    EXPECT_EQ(nullptr, cache.find(newest, 0));
    EXPECT_EQ(limit, added.ageNumber);
    EXPECT_EQ(limit, cache.getPositionCount());

    // Still full: the hit at (0, 0) first drops the circle just added, then
    // takes the newest age itself.
    const ExploredCellsLookupItem refreshed = world->exploreCells(Vec2i(0, 0), 0, 1, nullptr);
    EXPECT_EQ(nullptr, cache.find(Vec2i(120, 120), 0));
    EXPECT_EQ(limit + 1, refreshed.ageNumber);
    EXPECT_EQ(limit - 1, cache.getPositionCount());

    // Room left: a hit keeps its age.
    EXPECT_EQ(1, world->exploreCells(Vec2i(0, 1), 0, 1, nullptr).ageNumber);
    EXPECT_EQ(limit - 1, cache.getPositionCount());
}

// The cache on its own, with a small limit: ages count up per store or
// refresh, the newest entry is always the one that goes, and the limit counts
// circles, not positions.
TEST(ExploredCellsLookupItemCacheTest, DropsByAgeNewestFirstAndRemovesEmptyPositions) {
    Zorvan::Game::ExploredCellsLookupItemCache cache(2);
    SurfaceCell cell;
    ExploredCellsLookupItem item;
    item.visibleCellList.push_back(&cell);
    cache.store(Vec2i(1, 1), 4, 0, item);
    EXPECT_EQ(0, item.ageNumber);
    cache.store(Vec2i(1, 1), 6, 0, item);
    cache.store(Vec2i(2, 2), 4, 0, item);
    EXPECT_EQ(2, item.ageNumber);
    EXPECT_EQ(3, cache.getItemCount());

    EXPECT_TRUE(cache.makeRoom());  // (2, 2) goes with its position
    EXPECT_EQ(1, cache.getPositionCount());
    EXPECT_EQ(2, cache.getItemCount());
    EXPECT_TRUE(cache.makeRoom()) << "one position, but two circles: the limit";
    EXPECT_EQ(nullptr, cache.find(Vec2i(1, 1), 6));
    EXPECT_FALSE(cache.makeRoom());  // below the limit
    cache.refresh(Vec2i(1, 1), 4, 3);
    EXPECT_EQ(3, cache.find(Vec2i(1, 1), 4)->ageNumber);
    cache.store(Vec2i(5, 5), 4, 0, item);
    EXPECT_TRUE(cache.makeRoom());  // the newest: (5, 5)
    EXPECT_FALSE(cache.makeRoom());
    EXPECT_NE(nullptr, cache.find(Vec2i(1, 1), 4));
    EXPECT_EQ(nullptr, cache.find(Vec2i(5, 5), 4));

    Zorvan::Game::ExploredCellsLookupItemCache off(0);
    EXPECT_FALSE(off.isEnabled());
}

// A recording stand-in of the minimap's fog pixmaps: the highest alpha asked
// for per surface cell in the new pixmap and in the incremental one.
class RecordingMinimap : public Zorvan::Game::FogOfWarMinimap {
public:
    void resetFowTex() override {
        ++resets;
        alphas.clear();
        incrementalAlphas.clear();
    }
    void incFowTextureAlphaSurface(const Vec2i &surfacePos, float alpha, bool incremental) override {
        float &value = alphas[{surfacePos.x, surfacePos.y}];
        value = std::max(value, alpha);
        if (incremental) {
            float &second = incrementalAlphas[{surfacePos.x, surfacePos.y}];
            second = std::max(second, alpha);
        }
    }
    void saveFowAlphaBackup() override { ++alphaBackups; }
    void restoreFowAlphaBackup() override { ++alphaRestores; }
    void saveFowPixmaps() override { ++pixmapSaves; }
    void restoreFowPixmaps() override { ++pixmapRestores; }

    int resets = 0;
    int alphaBackups = 0;
    int alphaRestores = 0;
    int pixmapSaves = 0;
    int pixmapRestores = 0;
    std::map<std::pair<int, int>, float> alphas;
    std::map<std::pair<int, int>, float> incrementalAlphas;
};

// A match of northmen on a 24 x 20 surface: faction 0 (the local player)
// and faction 2 on team 0, faction 1 on team 1.
class WorldFogTest : public ZorvanTest::FixtureMatch {
protected:
    void SetUp() override {
        FixtureMatch::SetUp();
        newMatch();
    }

    void newMatch() {
        match.reset();
        match.reset(new ZorvanTest::LiveMatch(surfaceW, surfaceH));
        match->world.setTechTree(tree.get());
        local = match->addFaction(north, 0, tree.get());
        enemy = match->addFaction(north, 1, tree.get());
        ally = match->addFaction(north, 0, tree.get());
        match->world.setThisFactionIndex(0);
        match->world.setThisTeamIndex(0);
        match->world.setFogOfWarMinimap(&minimap);
    }

    Unit *worker(int id, Faction *faction, const Vec2i &pos) {
        return born(id, unitType(north, "worker"), faction, pos);
    }

    // The discs a unit of sight 8 sees (5 surface cells) and explores.
    CellSet seenBy(const Unit *unit) const {
        return disc(Vec2i(unit->getCenteredPos().x / 2, unit->getCenteredPos().y / 2), 5, surfaceW, surfaceH);
    }
    CellSet exploredBy(const Unit *unit) const {
        return disc(Vec2i(unit->getCenteredPos().x / 2, unit->getCenteredPos().y / 2), 11, surfaceW, surfaceH);
    }

    // A fog-of-war skill read from its own file.
    const FogOfWarSkillType *fogSkill(const std::string &name, bool enableFog, bool applyTeam) {
        const std::string path = root.write(
            name + ".xml", "<?xml version=\"1.0\"?>\n<skill><type value=\"fog_of_war\"/><name value=\"" + name +
                               "\"/><enable-fog value=\"" + (enableFog ? "true" : "false") +
                               "\"/><apply-team value=\"" + (applyTeam ? "true" : "false") +
                               "\"/><duration value=\"2\"/></skill>\n");
        Shared::Xml::XmlTree xml;
        xml.load(path);
        skills.emplace_back(new FogOfWarSkillType());
        Zorvan::Game::LoadedFileList loadedFiles;
        skills.back()->load(xml.getRootNode(), nullptr, root.path(), tree.get(), north, loadedFiles, path);
        return skills.back().get();
    }

    static const int surfaceW = 24;
    static const int surfaceH = 20;
    RecordingMinimap minimap;
    Faction *local = nullptr;
    Faction *enemy = nullptr;
    Faction *ally = nullptr;
    std::vector<std::unique_ptr<FogOfWarSkillType>> skills;
};

// The fog is rebuilt from every unit: a team sees what its own and its
// allies' units see now, stale sight goes, what was explored stays; the
// local team is shown the units it sees (or whose target it sees).
TEST_F(WorldFogTest, RecomputedFogShowsWhatEachTeamsUnitsSeeNow) {
    World &world = match->world;
    Unit *own = worker(1, local, Vec2i(6, 6));
    Unit *friendly = worker(2, ally, Vec2i(40, 30));
    Unit *nearFriend = worker(3, enemy, Vec2i(44, 34));
    Unit *faraway = worker(4, enemy, Vec2i(6, 36));
    SurfaceCell *stale = world.getMap()->getSurfaceCell(23, 0);
    stale->setVisible(0, true);
    stale->setExplored(0, true);

    world.computeFow();
    EXPECT_EQ(unite(seenBy(own), seenBy(friendly)), flagged(world, 0, true));
    EXPECT_EQ(unite(seenBy(nearFriend), seenBy(faraway)), flagged(world, 1, true));
    EXPECT_TRUE(stale->isExplored(0));
    EXPECT_EQ(unite(unite(exploredBy(own), exploredBy(friendly)), CellSet{{23, 0}}), flagged(world, 0, false));

    EXPECT_TRUE(world.isUnitShownToLocalTeam(own));
    EXPECT_TRUE(world.isUnitShownToLocalTeam(nearFriend));
    EXPECT_FALSE(world.isUnitShownToLocalTeam(faraway));
    // Seen but never explored shows nothing.
    SurfaceCell *under = world.getMap()->getSurfaceCell(3, 18);
    under->setVisible(0, true);
    EXPECT_FALSE(world.isUnitShownToLocalTeam(faraway));
    under->setVisible(0, false);
    // Attacking into the light shows the attacker.
    faraway->setCurrSkill(Zorvan::Game::scAttack);
    faraway->setTargetPos(Vec2i(8, 8));
    EXPECT_TRUE(world.isUnitShownToLocalTeam(faraway));

    // Building ghosts: only the local team's, where it sees.
    EXPECT_TRUE(world.isUnitToBuildShown(UnitBuildInfo{friendly, unitType(north, "castle"), Vec2i(40, 30), 0}));
    EXPECT_FALSE(world.isUnitToBuildShown(UnitBuildInfo{friendly, unitType(north, "castle"), Vec2i(6, 36), 0}));
    EXPECT_FALSE(world.isUnitToBuildShown(UnitBuildInfo{nearFriend, unitType(north, "castle"), Vec2i(44, 34), 0}));

    // The minimap's second pixmap gets the local team's own sight circles.
    std::map<std::pair<int, int>, float> expected;
    for (const Unit *unit : {own, friendly}) {
        for (const auto &cell : unit->getCachedFow()) {
            float &alpha = expected[{cell.first.x, cell.first.y}];
            alpha = std::max(alpha, cell.second);
        }
    }
    EXPECT_EQ(expected, minimap.incrementalAlphas);
    EXPECT_EQ(1, minimap.resets);
    EXPECT_EQ(0, minimap.alphaBackups);
    const std::size_t localCells = own->getCachedFow().size() + friendly->getCachedFow().size();
    EXPECT_EQ("surface count [" + std::to_string(localCells) + "] total KB: " + std::to_string(localCells * 12 / 1000),
              world.getFowAlphaCellsCacheStats());
}

// Units that stand still are marked again at each fog step from what they
// keep: the sight of all their teams; the explored circles for a team the
// faction has moved to, while what each team explored before stays.
TEST_F(WorldFogTest, StandingUnitsKeepTheirTeamsSightAndExploreForANewTeam) {
    World &world = match->world;
    Unit *own = worker(1, local, Vec2i(6, 6));
    Unit *friendly = worker(2, ally, Vec2i(40, 30));
    Unit *foe = worker(3, enemy, Vec2i(6, 36));
    world.computeFow();
    world.computeFow();
    EXPECT_EQ(unite(seenBy(own), seenBy(friendly)), flagged(world, 0, true));
    EXPECT_EQ(unite(exploredBy(own), exploredBy(friendly)), flagged(world, 0, false));
    EXPECT_EQ(seenBy(foe), flagged(world, 1, true));
    EXPECT_EQ(exploredBy(foe), flagged(world, 1, false));

    ally->setTeam(1);
    world.computeFow();
    EXPECT_EQ(seenBy(own), flagged(world, 0, true));
    EXPECT_EQ(unite(exploredBy(own), exploredBy(friendly)), flagged(world, 0, false));
    EXPECT_EQ(unite(seenBy(foe), seenBy(friendly)), flagged(world, 1, true));
    EXPECT_EQ(unite(exploredBy(foe), exploredBy(friendly)), flagged(world, 1, false))
        << "the moved faction's unit explores for its new team without moving";
}

// A unit's minimap alphas, worked out from the rule cell by cell: the cells
// within sight + 5 of the unit, walked row by row; the last one walked in a
// surface cell gives it the alpha of the map's edge rings (0, 0.3, else 1),
// faded over the five cells beyond the sight; listed by x, then y. At every
// position of the map, near its edges and clear of them.
TEST_F(WorldFogTest, AUnitsMinimapAlphasFollowTheRuleAtEveryPosition) {
    Unit *unit = worker(1, local, Vec2i(6, 6));
    const int sight = unit->getType()->getTotalSight(unit->getTotalUpgrade());
    const int radius = sight + 5;
    const int mapW = 2 * surfaceW;
    const int mapH = 2 * surfaceH;
    Zorvan::Game::FogCellAlphas alphas;
    bool keptShared = false;
    bool keptOwn = false;
    for (int px = 0; px < mapW; ++px) {
        for (int py = 0; py < mapH; ++py) {
            std::map<std::pair<int, int>, float> last;
            for (int y = std::max(py - radius, 0); y <= std::min(py + radius, mapH - 1); ++y) {
                for (int x = std::max(px - radius, 0); x <= std::min(px + radius, mapW - 1); ++x) {
                    const float distance = std::sqrt(static_cast<float>((x - px) * (x - px) + (y - py) * (y - py)));
                    if (distance > static_cast<float>(radius)) {
                        continue;
                    }
                    const int sx = x / 2;
                    const int sy = y / 2;
                    float alpha = 0.0f;
                    if (sx >= 2 && sy >= 2 && sx < surfaceW - 2 && sy < surfaceH - 2) {
                        alpha = 1.0f;
                    } else if (sx > 0 && sy > 0 && sx < surfaceW - 1 && sy < surfaceH - 1) {
                        alpha = 0.3f;
                    }
                    if (distance > static_cast<float>(sight)) {
                        const float faded = 1.0f - (distance - static_cast<float>(sight)) / 5.0f;
                        alpha = faded < 0.0f ? 0.0f : std::min(faded, alpha);
                    }
                    last[{sx, sy}] = alpha;
                }
            }
            Zorvan::Game::FogCellAlphas expected;
            for (const auto &cell : last) {
                expected.emplace_back(Vec2i(cell.first.first, cell.first.second), cell.second);
            }
            unit->setPos(Vec2i(px, py));
            unit->computeFogCellAlphas(alphas);
            ASSERT_EQ(expected, alphas) << px << "," << py;
            // What the unit keeps for the fog step, a shared table or a list
            // of its own, holds the same cells.
            unit->refreshCachedFow(true);
            const Zorvan::Game::UnitFogCells &kept = unit->getCachedFow();
            ASSERT_EQ(expected, Zorvan::Game::FogCellAlphas(kept.begin(), kept.end())) << px << "," << py;
            keptShared = keptShared || kept.getSharedTable() != nullptr;
            keptOwn = keptOwn || kept.getSharedTable() == nullptr;
        }
    }
    EXPECT_TRUE(keptShared);
    EXPECT_TRUE(keptOwn);
}

// Without fog of war nothing is taken from sight and the minimap shows the
// whole map, faded at its two outer rings.
TEST_F(WorldFogTest, WithoutFogVisibilityStaysAndTheMinimapShowsTheWholeMap) {
    World &world = match->world;
    world.setFogOfWar(false);
    worker(1, local, Vec2i(6, 6));
    world.getMap()->getSurfaceCell(20, 2)->setVisible(1, true);
    world.computeFow();
    EXPECT_TRUE(world.getMap()->getSurfaceCell(20, 2)->isVisible(1));
    EXPECT_TRUE(minimap.incrementalAlphas.empty());
    ASSERT_EQ(static_cast<std::size_t>(surfaceW * surfaceH), minimap.alphas.size());
    const struct {
        int x, y;
        float alpha;
    } probes[] = {{0, 7, 0.0f},  {23, 19, 0.0f}, {1, 1, 0.3f},  {22, 9, 0.3f},
                  {5, 18, 0.3f}, {2, 2, 1.0f},   {21, 17, 1.0f}};
    for (const auto &probe : probes) {
        EXPECT_FLOAT_EQ(probe.alpha, (minimap.alphas[{probe.x, probe.y}])) << probe.x << "," << probe.y;
    }
}

// Who sees the whole map: observers; after a match against the computer
// everyone; after a network match with observer mode the winner, and a loser
// once none of its units can move; and anyone while a fog-of-war skill
// lifts the fog.
TEST_F(WorldFogTest, WholeMapIsShownAsTheMatchAndItsPlayersStandForIt) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
        int factionIndex;
        bool shown;
    };
    const auto network = [this] {
        match->game.setGameOver(true);
        match->game.getGameSettings()->setFactionControl(1, Zorvan::Game::ctNetwork);
        match->game.getGameSettings()->setEnableObserverModeAtEndGame(true);
    };
    const Case cases[] = {
        {"a running match", [] {}, 0, false},
        {"an observer", [this] { match->world.setThisTeamIndex(8); }, 0, true},
        {"an observer asking of another faction", [this] { match->world.setThisTeamIndex(8); }, 1, false},
        {"a match against the computer, over", [this] { match->game.setGameOver(true); }, 0, true},
        {"a network match over, no observer mode",
         [this] {
             match->game.setGameOver(true);
             match->game.getGameSettings()->setNetworkPlayerStatuses(3, Zorvan::Game::npstDisconnected);
         },
         0, false},
        {"a network winner",
         [&] {
             network();
             match->world.getStats()->setVictory(0, true);
         },
         0, true},
        {"a network loser with a worker left",
         [&] {
             network();
             worker(1, local, Vec2i(4, 4));
         },
         0, false},
        {"a network loser with only a castle left",
         [&] {
             network();
             born(1, unitType(north, "castle"), local, Vec2i(4, 4));
         },
         0, true},
        {"a fog-lifting skill of the local player",
         [this] { match->world.addFogOfWarSkillType(worker(1, local, Vec2i(4, 4)), fogSkill("lift", false, false)); },
         1, true},
        {"no game",
         [this] {
             match->game.setWorld(nullptr);
             match->world.setThisTeamIndex(8);
         },
         0, false},
        {"a headless server", [this] { match->game.setGameOver(true); }, -1, false},
    };
    for (const Case &c : cases) {
        newMatch();
        c.arrange();
        EXPECT_EQ(c.shown, match->world.isWholeMapShownTo(c.factionIndex)) << c.name;
    }
}

// Indexes outside the factions and team slots are refused clearly, before
// anything changes; without a local player nothing is shown to it.
TEST_F(WorldFogTest, BadIndexesAreRefusedAndNoLocalPlayerSeesNothing) {
    World &world = match->world;
    EXPECT_EQ("Invalid value for teamIndex [9]", errorOf([&] { world.exploreCells(Vec2i(6, 6), 8, 9, nullptr); }));
    EXPECT_EQ("Invalid value for teamIndex [-1]", errorOf([&] { world.exploreCells(Vec2i(6, 6), 8, -1, nullptr); }));
    EXPECT_EQ("Invalid value for teamIndex [9]",
              errorOf([&] { world.applyExploredCellsLookupItem(ExploredCellsLookupItem(), 9); }));
    EXPECT_EQ(0, world.getExploredCellsCache().getItemCount());
    for (int team = 0; team < SurfaceCell::teamCount; ++team) {
        EXPECT_TRUE(flagged(world, team, false).empty());
    }
    EXPECT_THAT(errorOf([&] { world.isWholeMapShownTo(3); }),
                testing::StartsWith("isWholeMapShownTo: faction index 3 is outside"));
    EXPECT_THAT(errorOf([&] { world.isWholeMapShownTo(-2); }),
                testing::StartsWith("isWholeMapShownTo: faction index -2 is outside"));
    EXPECT_EQ("unit == NULL", errorOf([&] { world.isUnitShownToLocalTeam(nullptr); }));
    EXPECT_EQ("unit == NULL", errorOf([&] { world.isUnitToBuildShown(UnitBuildInfo()); }));

    Unit *own = worker(1, local, Vec2i(6, 6));
    world.setThisTeamIndex(9);
    EXPECT_EQ("Invalid value for thisTeamIndex [9]", errorOf([&] { world.isUnitShownToLocalTeam(own); }));

    // A headless server: every slot sees the unit's cell, the server does not.
    world.setThisFactionIndex(-1);
    world.setThisTeamIndex(-1);
    SurfaceCell *under = world.getMap()->getSurfaceCell(3, 3);
    for (int team = 0; team < SurfaceCell::teamCount; ++team) {
        under->setVisible(team, true);
        under->setExplored(team, true);
    }
    EXPECT_FALSE(world.isWholeMapShownTo(world.getThisFactionIndex()));
    EXPECT_FALSE(world.isUnitShownToLocalTeam(own));
    EXPECT_FALSE(world.isUnitToBuildShown(UnitBuildInfo{own, own->getType(), Vec2i(6, 6), 0}));
    world.computeFow();
    EXPECT_TRUE(minimap.incrementalAlphas.empty());

    // A faction on no team slot is refused when it joins, before the fog
    // could ever read its team.
    const int resetsBefore = minimap.resets;
    newMatch();
    EXPECT_EQ("initTeamResource: team index 9 is outside 0..8",
              errorOf([&] { match->addFaction(north, 9, tree.get()); }));
    match->world.getMap()->getSurfaceCell(2, 2)->setVisible(0, true);
    EXPECT_TRUE(match->world.getMap()->getSurfaceCell(2, 2)->isVisible(0));
    EXPECT_EQ(resetsBefore, minimap.resets);
}

// Fog-of-war skills decide the local fog while one of the local player's
// (or, team-wide, its team's) is active; the last one to end gives the fog
// back, and the minimap's pixmaps are saved and restored around that once.
TEST_F(WorldFogTest, FogOfWarSkillsOfTheLocalPlayerOverrideTheFogUntilTheLastEnds) {
    World &world = match->world;
    const FogOfWarSkillType *teamReveal = fogSkill("reveal", false, true);
    const FogOfWarSkillType *shroud = fogSkill("shroud", true, false);
    Unit *foe = worker(1, enemy, Vec2i(40, 30));
    Unit *first = worker(2, local, Vec2i(6, 6));
    Unit *second = worker(3, ally, Vec2i(10, 6));

    world.addFogOfWarSkillType(foe, teamReveal);
    EXPECT_FALSE(world.getFogOfWarOverride());
    EXPECT_EQ(-1, world.getFogOfWarSkillTypeValue());

    world.addFogOfWarSkillType(first, shroud);
    EXPECT_TRUE(world.getFogOfWarOverride());
    EXPECT_EQ(1, world.getFogOfWarSkillTypeValue());
    EXPECT_FALSE(world.isWholeMapShownTo(0));
    // The ally's team-wide reveal lifts the fog for the local player too.
    world.addFogOfWarSkillType(second, teamReveal);
    EXPECT_EQ(0, world.getFogOfWarSkillTypeValue());
    EXPECT_TRUE(world.isWholeMapShownTo(0));
    EXPECT_TRUE(world.isWholeMapShownTo(1));
    EXPECT_EQ(1, minimap.pixmapSaves);

    // While one shows the map, the fog's whole-map picture is made once and
    // kept in the minimap's backup.
    world.computeFow();
    world.computeFow();
    EXPECT_EQ(1, minimap.alphaBackups);
    EXPECT_EQ(1, minimap.alphaRestores);

    // The enabling skill remains and decides.
    world.removeFogOfWarSkillType(second);
    EXPECT_EQ(1, world.getFogOfWarSkillTypeValue());
    EXPECT_TRUE(world.removeFogOfWarSkillTypeFromList(first));
    EXPECT_FALSE(world.removeFogOfWarSkillTypeFromList(first));
    EXPECT_EQ(1, world.getFogOfWarSkillTypeValue());
    world.addFogOfWarSkillType(first, shroud);
    world.removeFogOfWarSkillType(first);
    // Only the enemy's entry is left: the fog is the match's again.
    EXPECT_FALSE(world.getFogOfWarOverride());
    EXPECT_EQ(-1, world.getFogOfWarSkillTypeValue());
    EXPECT_EQ(1, world.getFogOfWarRegistry().getCount());
    EXPECT_EQ(1, minimap.pixmapRestores);
    // Ending a skill that decided nothing leaves the minimap's fog alone.
    world.removeFogOfWarSkillType(foe);
    world.removeFogOfWarSkillUnit(first);
    EXPECT_EQ(1, minimap.pixmapRestores);
    EXPECT_EQ(1, minimap.pixmapSaves);
}

// The same match with a particle manager, so that units burn.
class WorldFogFireTest : public WorldFogTest {
protected:
    void SetUp() override {
        WorldFogTest::SetUp();
        Zorvan::Game::Renderer::setLoaderInterface(&renderer);
        Zorvan::Game::Renderer::setGameParticleManager(&manager);
    }
    void TearDown() override {
        WorldFogTest::TearDown();
        manager.end();
        Zorvan::Game::Renderer::setGameParticleManager(nullptr);
        Zorvan::Game::Renderer::setLoaderInterface(nullptr);
    }

    // A burning archer of the faction.
    Unit *burning(int id, Faction *faction, const Vec2i &pos) {
        Unit *unit = born(id, unitType(north, "archer"), faction, pos);
        unit->setHp(10);
        unit->showDamageParticles();
        EXPECT_NE(nullptr, unit->getFire());
        return unit;
    }

    ZorvanTest::TestRenderer renderer{false};
    Shared::Graphics::ParticleManager manager;
};

// A fire burns on screen where the local team sees it, everywhere while the
// whole map is shown, and nowhere without a local player.
TEST_F(WorldFogFireTest, FiresShowOnlyWhereTheLocalPlayerSees) {
    World &world = match->world;
    worker(1, local, Vec2i(6, 6));
    const Unit *inSight = burning(2, enemy, Vec2i(8, 8));
    const Unit *inTheDark = burning(3, enemy, Vec2i(40, 30));
    world.computeFow();
    EXPECT_TRUE(inSight->getFire()->getActive());
    EXPECT_FALSE(inTheDark->getFire()->getActive());

    match->game.setGameOver(true);
    world.computeFow();
    EXPECT_TRUE(inTheDark->getFire()->getActive());

    world.setThisFactionIndex(-1);
    world.setThisTeamIndex(-1);
    world.computeFow();
    EXPECT_FALSE(inSight->getFire()->getActive());
    EXPECT_FALSE(inTheDark->getFire()->getActive());
}

}  // namespace
