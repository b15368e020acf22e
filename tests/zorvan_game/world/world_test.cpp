// The world's record, set-up, tick and services: a match of the test tech
// tree set up from its settings on maps written by python places its
// starting units where an independent scan of the stated order puts them,
// refuses out-of-range slots clearly, tears down without dangling records,
// balances consumables once a second, and keeps its random draws and unit ids
// where they belong.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../type_instances/fixture_match.h"
#include "platform/sdl/thread.h"
#include "runtime_error_text.h"
#include "game/game.h"
#include "global/game_settings.h"
#include "tileset_test_support.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "type_instances/unit_path.h"
#include "type_instances/command.h"
#include "types/command_type.h"
#include "types/faction_type.h"
#include "types/fog_of_war_skill_type.h"
#include "types/resource_type.h"
#include "types/unit_type.h"
#include "util/headless_mode.h"
#include "util/random_gen.h"
#include "world/surface_cell.h"
#include "world/world.h"
#include "golden_sequence.h"
#include "world_match.h"
#include "written_maps.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using namespace Zorvan::Game;
using ZorvanTest::errorOf;
using ZorvanTest::HeadlessFor;
using ZorvanTest::worldMaps;

namespace {

// The start locations the 'eight' map holds, in cells.
const std::array<Vec2i, 8> eightStarts = {Vec2i(16, 16),  Vec2i(112, 112), Vec2i(16, 112), Vec2i(112, 16),
                                          Vec2i(64, 16),  Vec2i(64, 112),  Vec2i(16, 64),  Vec2i(112, 64)};

// Where the stated scan puts units of the given sizes, one after another,
// with a two-cell margin, on an empty grid of side cells: squares of growing
// radius, x offset outer, y offset inner, each square scanned whole.
class PlacementScan {
public:
    // The size is computed as std::size_t so that the product is not formed in int.
    explicit PlacementScan(int side) : side(side), taken(static_cast<std::size_t>(side) * side, false) {}

    // Offsets run from -r to r - 1, so the first place tried is center - (1, 1). Around (16, 16) a
    // castle of size 3 lands on (15, 15) and fills 15..17. A worker then needs its 5 x 5
    // surroundings free, which first happens at r = 4: the three workers take (12, 12), (12, 15)
    // and (12, 18). Going over the inner cells again at a larger r finds nothing new, because
    // nothing is marked until a place is chosen.
    Vec2i place(const Vec2i &center, int size) {
        for (int r = 1; r < 100; ++r) {
            for (int i = -r; i < r; ++i) {
                for (int j = -r; j < r; ++j) {
                    const Vec2i pos(center.x + i, center.y + j);
                    // The margin is tested together with the footprint: size 3 asks for a free
                    // square of 7 cells, two before the unit and two after it.
                    if (isFree(pos.x - 2, pos.y - 2, size + 4)) {
                        mark(pos, size);
                        return pos;
                    }
                }
            }
        }
        // Records a failure without ending the test; the returned (-1, -1) is off the grid and
        // cannot equal a real unit's position.
        ADD_FAILURE() << "no room";
        return Vec2i(-1, -1);
    }

private:
    // Cells off the grid count as taken, so the margin has to lie on the map as well. The bounds
    // are tested before the lookup, which keeps the index valid.
    bool isFree(int x0, int y0, int size) const {
        for (int x = x0; x < x0 + size; ++x) {
            for (int y = y0; y < y0 + size; ++y) {
                if (x < 0 || y < 0 || x >= side || y >= side || taken[static_cast<std::size_t>(x) * side + y]) {
                    return false;
                }
            }
        }
        return true;
    }
    // Marks the footprint without its margin. The next unit brings its own margin, so two
    // neighbours end up at least two cells apart, not four.
    void mark(const Vec2i &pos, int size) {
        for (int x = pos.x; x < pos.x + size; ++x) {
            for (int y = pos.y; y < pos.y + size; ++y) {
                taken[static_cast<std::size_t>(x) * side + y] = true;
            }
        }
    }

    int side;
    // Stored column by column: cell (x, y) is at x * side + y, in isFree and mark alike.
    std::vector<bool> taken;
};

}  // namespace

namespace ZorvanTest {

// The parameter is the number of factions in the match.
class WorldSetupTest : public WorldMatchTest, public testing::WithParamInterface<int> {};

TEST_P(WorldSetupTest, StartingUnitsTakeTheirIdsAndTheScannedPlaces) {
    const int factionCount = GetParam();
    startMatch(factionCount);
    ASSERT_EQ(factionCount, world->getFactionCount());
    EXPECT_EQ(0, world->getThisFactionIndex());
    EXPECT_EQ(0, world->getThisTeamIndex());

    // One scan serves all factions, since units of an earlier faction can block a later one. It
    // takes nothing but the side length from the map and so remains a second opinion on the
    // placing.
    PlacementScan scan(world->getMap()->getW());
    for (int f = 0; f < factionCount; ++f) {
        const Faction *faction = world->getFaction(f);
        EXPECT_EQ(f, faction->getIndex());
        EXPECT_EQ(f % 2, faction->getTeam());
        // northmen: a castle and three workers; southmen: a hut and two peasants.
        const std::vector<std::pair<std::string, int>> expected =
            f % 2 == 0 ? std::vector<std::pair<std::string, int>>{{"castle", 3}, {"worker", 1}, {"worker", 1},
                                                                  {"worker", 1}}
                       : std::vector<std::pair<std::string, int>>{{"hut", 2}, {"peasant", 1}, {"peasant", 1}};
        ASSERT_EQ(static_cast<int>(expected.size()), faction->getUnitCount()) << "faction " << f;
        for (int i = 0; i < faction->getUnitCount(); ++i) {
            const Unit *unit = faction->getUnit(i);
            // Each faction counts from its own multiple of 100000: the third unit of faction 2 has
            // id 200002.
            EXPECT_EQ(f * 100000 + i, unit->getId());
            EXPECT_EQ(expected[i].first, unit->getType()->getName(false));
            EXPECT_EQ(expected[i].second, unit->getType()->getSize());
            // This call also marks the cells, so it has to run once per unit and in the order in
            // which the world placed them. Leaving one out would shift the expected places that
            // follow.
            const Vec2i want = scan.place(eightStarts[f], expected[i].second);
            EXPECT_EQ(want, unit->getPos()) << "faction " << f << " unit " << i;
            EXPECT_TRUE(unit->isOperative());
            EXPECT_EQ(unit, world->getMap()->getCell(unit->getPos())->getUnit(fLand));
        }
    }
    // The first unit of square 1 lands at the start location minus (1, 1).
    EXPECT_EQ(eightStarts[0] - Vec2i(1, 1), world->getFaction(0)->getUnit(0)->getPos());
    // Observers see the whole map; fog of war hides the far corner from
    // the teams.
    const Map *map = world->getMap();
    // The sample includes the two opposite corners of the surface grid, (0, 0) and (63, 63).
    for (const Vec2i &s : {Vec2i(0, 0), Vec2i(63, 63), Vec2i(31, 40)}) {
        EXPECT_TRUE(map->getSurfaceCell(s)->isExplored(Faction::observerTeam));
        EXPECT_TRUE(map->getSurfaceCell(s)->isVisible(Faction::observerTeam));
    }
    EXPECT_FALSE(map->getSurfaceCell(32, 32)->isExplored(0));
    // Start locations are in map cells and fog is kept per surface cell, hence the conversion.
    EXPECT_TRUE(map->getSurfaceCell(Map::toSurfCoords(eightStarts[0]))->isVisible(0));
}

// One faction leaves the second team empty, two give each team one, five make the teams uneven,
// and eight fill the map.
INSTANTIATE_TEST_SUITE_P(FactionCounts, WorldSetupTest, testing::Values(1, 2, 5, 8));

TEST_F(WorldMatchTest, SlotsOutsideTheMatchAreRefusedBeforeAnyFactionExists) {
    // The change is a plain function pointer, which is enough because the lambdas capture nothing.
    // The error is looked for as a part of the thrown text.
    struct Case {
        const char *name;
        int factionCount;
        void (*change)(GameSettings *);
        const char *error;
    };
    // The values lie just past a limit: nine factions for eight places, index 2 for two factions,
    // team 9 where 8 is the last.
    const Case cases[] = {
        {"nine factions", 9, [](GameSettings *) {}, "This map only supports 8 players, factionCount is 9"},
        {"no faction", 0, [](GameSettings *) {}, "A match needs 1 to 8 factions, factionCount is 0"},
        {"local faction beyond", 2, [](GameSettings *gs) { gs->setThisFactionIndex(2); },
         "thisFactionIndex 2 is outside the 2 factions"},
        {"local faction below -1", 2, [](GameSettings *gs) { gs->setThisFactionIndex(-2); },
         "thisFactionIndex -2 is outside the 2 factions"},
        {"team 9", 3, [](GameSettings *gs) { gs->setTeam(2, 9); }, "Slot 2 has team 9, outside 0..8"},
        {"team -1", 2, [](GameSettings *gs) { gs->setTeam(1, -1); }, "Slot 1 has team -1, outside 0..8"},
        {"start location -1", 2, [](GameSettings *gs) { gs->setStartLocationIndex(1, -1); },
         "Slot 1 has start location -1, outside the map's 8"},
        {"unknown faction type", 2, [](GameSettings *gs) { gs->setFactionTypeName(1, "easterners"); },
         "Faction not found: easterners"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a world of its own, so nothing a failed init left behind can affect the
        // next one.
        newWorld();
        loadContent("eight");
        GameSettings *gs = settings(c.factionCount);
        // The settings start out valid and one thing is then spoilt, so the error can be traced to
        // that change.
        c.change(gs);
        const std::string error = errorOf([&] { world->init(game.get(), true, true); });
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
        // The refusal has to come before any faction is made, not halfway through.
        EXPECT_EQ(0, world->getFactionCount());
    }
    // A small map holds two players only.
    newWorld();
    // The same count passes the check on the large map, so the limit comes from the map and not
    // from a constant.
    loadContent("small");
    settings(3);
    EXPECT_EQ("This map only supports 2 players, factionCount is 3",
              errorOf([&] { world->init(game.get(), true, true); }));
}

TEST_F(WorldMatchTest, AHeadlessServerHasNoLocalFactionOrTeamAndTheExploredMapOptionHolds) {
    {
        // Lives for this block, so the mode covers loading and init, while the checks below run
        // after it has ended.
        HeadlessFor headless(true);
        loadContent("eight");
        settings(2)->setFlagTypes1(flagMapExplored);
        world->init(game.get(), true, true);
    }
    EXPECT_EQ(-1, world->getThisFactionIndex());
    EXPECT_EQ(-1, world->getThisTeamIndex());
    const SurfaceCell *far = world->getMap()->getSurfaceCell(40, 20);
    // Covers all teams below the observers, including those without a faction. Explored is not the
    // same as visible: the land is known, but nobody sees it at present.
    for (int team = 0; team < Faction::observerTeam; ++team) {
        EXPECT_TRUE(far->isExplored(team));
        EXPECT_FALSE(far->isVisible(team));
    }
}

TEST_F(WorldMatchTest, AStartingUnitWithoutRoomNamesItselfAndTheFogIsStillComputed) {
    // Only an island of 14 x 14 cells around the first start location is
    // dry: the northmen fit on it, the southmen's hut finds no room left.
    loadContent("island");
    settings(2);
    EXPECT_EQ("Unit: [hut] can't be placed, this error is caused because there\nis not enough room to put all "
              "units near their start location.\nmake a better/larger map. Faction: #1 name: [southmen]",
              errorOf([&] { world->init(game.get(), true, true); }));
    // Factions are placed one after another, so the four northmen are already standing when the
    // hut fails, and they stay.
    EXPECT_EQ(4, world->getFaction(0)->getUnitCount());
    EXPECT_EQ(0, world->getFaction(1)->getUnitCount());
    // The error must not skip the fog step: the placed units still see their surroundings.
    EXPECT_TRUE(world->getMap()->getSurfaceCell(3, 3)->isVisible(0));
}

TEST_F(WorldMatchTest, TheTickBalancesEachFactionsConsumablesOnceASecond) {
    startMatch(2);
    Faction *north = world->getFaction(0);
    Faction *south = world->getFaction(1);
    const ResourceType *gold = world->getTechTree()->getResourceType("gold");
    // A marker value: if the tick recomputed the balance of gold too, 77 would be overwritten.
    north->setResourceBalance(gold, 77);
    world->tick();
    // Three workers eat one each; the hut yields five.
    EXPECT_EQ(-3, balance(0));
    EXPECT_EQ(5, balance(1));
    EXPECT_EQ(77, north->getResource(gold, true)->getBalance()) << "not a consumable";

    // The cases build on one another and must keep their order. North stays at -2 after the first
    // case because the dead worker is not replaced.
    struct Case {
        const char *what;
        std::function<void()> change;
        int north;
        int south;
    };
    const std::vector<Case> cases = {
        {"a worker dies", [&] { north->getUnit(1)->decHp(100000); }, -2, 5},
        {"a second hut is still being built",
         [&] {
             // The new hut ends up last in the faction's unit list, and the next case finds it
             // there by getUnitCount() - 1.
             Unit *hut = new Unit(world->getNextUnitId(south), new UnitPathBasic(), Vec2i(40, 40),
                                  south->getType()->getUnitType("hut"), south, world->getMap(), 0);
             hut->create(false);
             // A hut under construction is not operative and yields nothing, so south stays at 5.
             hut->setCurrSkill(scBeBuilt);
             ASSERT_FALSE(hut->isOperative());
         },
         -2, 5},
        {"the second hut is finished", [&] { south->getUnit(south->getUnitCount() - 1)->born(nullptr); }, -2, 10},
        {"a faction loses every unit",
         [&] {
             for (int i = 0; i < south->getUnitCount(); ++i) {
                 south->getUnit(i)->decHp(100000);
             }
         },
         -2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The balance is worked out in the tick, so the change has to come before it.
        c.change();
        world->tick();
        EXPECT_EQ(c.north, balance(0));
        EXPECT_EQ(c.south, balance(1));
    }
}

TEST_F(WorldMatchTest, TheStatisticsKnowWhoPlaysEachSlot) {
    loadContent("eight");
    // All names, controls and multipliers are set before init, which is where the statistics take
    // them over.
    GameSettings *match = settings(2);
    match->setDescription("duel at dawn");
    match->setNetworkPlayerName(0, "Ann");
    match->setNetworkPlayerName(1, "Bo");
    match->setFactionControl(1, ctCpuUltra);
    // The setting is an index, not a factor: 5 stands for 1.0 and 7 for 1.2, as the expected table
    // shows.
    match->setResourceMultiplierIndex(0, 5);
    match->setResourceMultiplierIndex(1, 7);
    world->init(game.get(), true, true);
    const Stats *stats = world->getStats();
    EXPECT_EQ(2, stats->getFactionCount());
    EXPECT_EQ(0, stats->getThisFactionIndex());
    EXPECT_EQ("duel at dawn", stats->getDescription());
    EXPECT_EQ("fixture_tree", stats->getTechTreeName());
    const struct {
        const char *player;
        // The statistics carry the capitalised display name, not the type name "northmen" used
        // when loading.
        const char *faction;
        int team;
        int control;
        float multiplier;
    } expected[] = {{"Ann", "Northmen", 0, ctHuman, 1.0f}, {"Bo", "Southmen", 1, ctCpuUltra, 1.2f}};
    for (int i = 0; i < 2; ++i) {
        const Stats::PlayerStats &slot = stats->getPlayer(i);
        EXPECT_EQ(expected[i].player, slot.playerName) << i;
        EXPECT_EQ(expected[i].faction, slot.factionTypeName) << i;
        EXPECT_EQ(expected[i].team, slot.teamIndex) << i;
        EXPECT_EQ(expected[i].control, slot.control) << i;
        EXPECT_FLOAT_EQ(expected[i].multiplier, slot.resourceMultiplier) << i;
        // Compared with the faction type's own value, so the test need not know which personality
        // the fixture has.
        EXPECT_EQ(static_cast<int>(world->getFaction(i)->getType()->getPersonalityType()), slot.personalityType);
    }
    // An index past the slots throws instead of reading beyond them.
    EXPECT_THROW(stats->getPlayer(8), Shared::Platform::talvor_runtime_error);
}

TEST_F(WorldMatchTest, AKeptScenarioForgetsTheOldMapsCellsAndExploresTheNewOne) {
    startMatch(2);
    // Kept to show later that the scenario change left the same tree in place and did not load
    // another.
    const TechTree *tree = world->getTechTree();
    // Remembers the unit objects in faction and list order; the loop after the change walks the
    // same order and expects the same pointers.
    std::vector<Unit *> units;
    for (int f = 0; f < 2; ++f) {
        for (int i = 0; i < world->getFaction(f)->getUnitCount(); ++i) {
            units.push_back(world->getFaction(f)->getUnit(i));
            // The records must hold something now, or finding them empty later would prove
            // nothing.
            ASSERT_FALSE(units.back()->getExploredCellsRecord().exploredCellList.empty());
        }
    }
    // The units survive this call, but what they remember of the map's cells must go, because
    // those records point into the map that is about to be replaced.
    world->endScenario();
    for (const Unit *unit : units) {
        EXPECT_TRUE(unit->getExploredCellsRecord().exploredCellList.empty());
        EXPECT_TRUE(unit->getExploredCellsRecord().visibleCellList.empty());
        EXPECT_EQ(nullptr, unit->getExploredCellsRecord().sightRunsTable) << "no rows on the old map's flags";
    }
    // The next scenario's map frees the cells of the last one.
    Shared::Util::Checksum checksum;
    world->loadMap(worldMaps().path("eight"), &checksum);
    // With both flags false the factions and units of the last scenario are kept; the next call
    // then puts them on the new map.
    world->init(game.get(), false, false);
    world->initUnitsForScenario();
    EXPECT_EQ(tree, world->getTechTree());
    const Map *map = world->getMap();
    // The addresses of the first and last surface cell bound the new map's cells. The range test
    // below counts on the cells lying in one block with (0, 0) first, so a pointer outside that
    // block belongs to another map.
    const SurfaceCell *first = map->getSurfaceCell(0, 0);
    const SurfaceCell *last = map->getSurfaceCell(map->getSurfaceW() - 1, map->getSurfaceH() - 1);
    std::size_t index = 0;
    for (int f = 0; f < 2; ++f) {
        for (int i = 0; i < world->getFaction(f)->getUnitCount(); ++i) {
            const Unit *unit = world->getFaction(f)->getUnit(i);
            ASSERT_EQ(units[index++], unit);
            EXPECT_EQ(unit, map->getCell(unit->getPos())->getUnit(fLand));
            const ExploredCellsLookupItem &record = unit->getExploredCellsRecord();
            // An empty record would let the loop below pass without checking a single cell.
            ASSERT_FALSE(record.exploredCellList.empty());
            for (const SurfaceCell *cell : record.exploredCellList) {
                ASSERT_TRUE(cell >= first && cell <= last) << "a cell of the old map";
            }
        }
    }
    // The kept units must also get through a tick on the new map.
    world->tick();
}

TEST_F(WorldMatchTest, ALoadedTreeIsReplacedWholeAndEveryTearDownOrderFreesOnce) {
    Shared::Util::Checksum checksum;
    LoadedFileList files;
    world->loadTech({root.path() + "techs/"}, "fixture_tree", {"northmen"}, &checksum, files);
    ASSERT_NE(nullptr, world->getTechTree());
    EXPECT_EQ(1, world->getTechTree()->getTypeCount());
    // The same tree is loaded again with one more faction. A count of 2 shows that the earlier
    // content was replaced; adding to it would give 3.
    world->loadTech({root.path() + "techs/"}, "fixture_tree", {"northmen", "southmen"}, &checksum, files);
    EXPECT_EQ(2, world->getTechTree()->getTypeCount());
    // A tree no folder holds leaves the tree empty.
    world->loadTech({root.path() + "techs/"}, "no_such_tree", {}, &checksum, files);
    EXPECT_EQ(0, world->getTechTree()->getTypeCount());

    // end, then cleanup, then destruction; cleanup twice; and a match
    // destroyed with nothing ended first.
    startMatch(2);
    // Ending drops the factions but keeps the tree, which cleanup then releases.
    world->end();
    EXPECT_EQ(0, world->getFactionCount());
    EXPECT_NE(nullptr, world->getTechTree());
    world->cleanup();
    EXPECT_EQ(nullptr, world->getTechTree());
    // The second cleanup finds nothing left and must do no harm.
    world->cleanup();
    newWorld();
    startMatch(3);
    // Loading a tree while a match stands on it is refused. The newWorld after it then destroys
    // that match without end or cleanup.
    EXPECT_NE("", errorOf([&] {
        world->loadTech({root.path() + "techs/"}, "fixture_tree", {"northmen"}, &checksum, files);
    }));
    newWorld();
    // The list of folders is empty, so no tileset can be found; the message ends with a line
    // break.
    EXPECT_EQ("Error could not find tileset [nowhere]\n", errorOf([&] {
        world->loadTileset({}, "nowhere", &checksum, files);
    }));
}

TEST_F(WorldMatchTest, UnitIdsRunPerFactionAndStopBeforeTheNextFactionsRange) {
    startMatch(5);
    Faction *third = world->getFaction(3);
    EXPECT_EQ(300000, third->getUnit(0)->getId());
    // The hut and two peasants of faction 3 used 300000 to 300002, so the next free id is 300003.
    EXPECT_EQ(300003, world->getNextUnitId(third));
    EXPECT_EQ(300004, world->getNextUnitId(third));
    EXPECT_EQ(0, world->getFaction(0)->getUnit(0)->getId());
    // Command group ids come from one counter for the whole world and begin at 1, not at 0.
    EXPECT_EQ(1u, world->getNextCommandGroupId());
    EXPECT_EQ(2u, world->getNextCommandGroupId());

    Faction *second = world->getFaction(1);
    int last = 0;
    // Uses up the rest of faction 1's range. The loop variable starts at the next free id, 100003,
    // and moves in step with the ids handed out, so the last one given is 199999.
    for (int id = world->peekNextUnitId(1); id < 200000; ++id) {
        last = world->getNextUnitId(second);
    }
    EXPECT_EQ(199999, last);
    // The next id would be 200000, which is the first of faction 2, so the call throws instead of
    // giving out an id twice.
    EXPECT_EQ("Faction #1 has used all its 100000 unit ids: the next id 200000 belongs to faction #2",
              errorOf([&] { world->getNextUnitId(second); }));
    // Each faction has its own counter, so faction 2 is not affected by its neighbour running out.
    EXPECT_EQ(200004, world->getNextUnitId(world->getFaction(2))) << "after its four starting units";
}

// A saved game or a script may give units of two factions one id: the id
// names the unit of the first faction, in the world's order, that holds it.
TEST_F(WorldMatchTest, AnIdNamesTheFirstFactionsUnitAsUnitsJoinLeaveAndTheMatchEnds) {
    startMatch(3);
    Faction *first = world->getFaction(0);
    Faction *third = world->getFaction(2);
    Unit *castle = first->getUnit(0);
    ASSERT_EQ(0, castle->getId());
    EXPECT_EQ(third->getUnit(2), world->findUnitById(third->getUnit(2)->getId()));
    EXPECT_EQ(nullptr, world->findUnitById(123));
    // Unused and negative ids give a null pointer, not an error.
    EXPECT_EQ(nullptr, world->findUnitById(-1));

    const UnitType *workerType = third->getUnit(1)->getType();
    // Shares id 0 with the castle of the first faction on purpose. It is merely constructed here
    // and joins its faction in a later step.
    Unit *twin = new Unit(0, new UnitPathBasic(), Vec2i(90, 90), workerType, third, world->getMap(), 0);
    Unit *born = new Unit(world->getNextUnitId(third), new UnitPathBasic(), Vec2i(100, 100), workerType, third,
                          world->getMap(), 0);
    // Copied now because the unit is deleted in one of the steps, while its id is still looked up
    // afterwards.
    const int bornId = born->getId();
    // After each step, idZero is the unit that id 0 must name and newId the one bornId must name;
    // null means that none may be found.
    struct Step {
        const char *what;
        std::function<void()> change;
        const Unit *idZero;
        const Unit *newId;
    };
    // The steps run on one world and depend on what came before, so they cannot be reordered or
    // left out.
    const std::vector<Step> steps = {
        {"a unit is made", [&] { born->create(false); }, castle, born},
        {"a later faction takes a held id", [&] { third->addUnit(twin); }, castle, born},
        {"the first holder leaves", [&] { first->removeUnit(castle); }, twin, born},
        {"it comes back", [&] { first->addUnit(castle); }, castle, born},
        {"the first holder leaves again", [&] { first->removeUnit(castle); }, twin, born},
        {"so does the later one",
         [&] {
             // removeUnit takes the unit out of the lookup but does not delete it: the castle is
             // put back by the same pointer, and the twin has to be deleted by hand. Removing it
             // first keeps the lookup from naming a deleted unit.
             third->removeUnit(twin);
             delete twin;
         },
         nullptr, born},
        {"the first holder is back", [&] { first->addUnit(castle); }, castle, born},
        {"a unit is undertaken",
         [&] {
             born->decHp(100000);
             // Undertaking takes the dead unit out of its faction and out of the lookup, so it
             // must come before the delete.
             born->undertake();
             delete born;
         },
         castle, nullptr},
        {"the factions end", [&] { world->end(); }, nullptr, nullptr},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(step.idZero, world->findUnitById(0));
        EXPECT_EQ(step.newId, world->findUnitById(bornId));
    }
}

TEST_F(WorldMatchTest, IdsOutsideTheFactionsOwnRunsAreFoundUntilTheirUnitsLeave) {
    startMatch(2);
    Faction *second = world->getFaction(1);
    const UnitType *workerType = second->getUnit(1)->getType();
    // A negative id, one from faction 0's range, one in this faction's own range but far beyond
    // its counter, and one above all factions' ranges.
    for (const int id : {-7, 5000, 123456, 30000000}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(nullptr, world->findUnitById(id));
        Unit *unit = new Unit(id, new UnitPathBasic(), Vec2i(90, 90), workerType, second, world->getMap(), 0);
        second->addUnit(unit);
        EXPECT_EQ(unit, world->findUnitById(id));
        // A neighbouring id must not match, so the lookup is exact and not by range.
        EXPECT_EQ(nullptr, world->findUnitById(id + 1));
        second->removeUnit(unit);
        delete unit;
        EXPECT_EQ(nullptr, world->findUnitById(id));
    }
    // The extra ids leave the lookup of the ordinary ones undisturbed.
    EXPECT_EQ(second->getUnit(0), world->findUnitById(second->getUnit(0)->getId()));
}

TEST_F(WorldMatchTest, TheWorldsGeneratorRefusesOtherThreadsBeforeAnyDraw) {
    {
        // The tileset's ground images are not loaded without a renderer.
        HeadlessFor headless(true);
        startMatch(2, "eight", true);
    }
    // Without water effects no splash would be drawn and the checks on the random draws would mean
    // nothing.
    ASSERT_TRUE(world->getTileset()->getWaterEffects());
    // Every cell lies under the water now.
    world->getMap()->setWaterLevel(1000.0f);
    Unit *worker = world->getFaction(0)->getUnit(1);
    const Vec2i from = worker->getPos();
    const int size = worker->getType()->getSize();

    std::string offThread;
    // The generator's state, read on the main thread. Any draw would change it, which lets the
    // test detect one.
    const int before = world->getRandom()->getLastNumber();
    worker->setTargetPos(from + Vec2i(0, 1));
    // The thread is joined within the same statement, so the text is complete before it is read
    // and the two threads do not work on the world at the same time.
    std::thread([&] { offThread = errorOf([&] { world->moveUnitCells(worker, true); }); }).join();
    EXPECT_EQ(0u, offThread.find("#1 Invalid access to World random from outside main thread current id = "))
        << offThread;
    EXPECT_NE(std::string::npos, offThread.find(" main = "));
    EXPECT_EQ(before, world->getRandom()->getLastNumber());
    // The refusal comes before any effect as well, not just before a draw.
    EXPECT_TRUE(world->getWaterEffects()->getSplashes().empty());
    // Asking for the generator is itself refused, even if nothing is drawn from it.
    std::thread([&] { offThread = errorOf([&] { world->getRandom(); }); }).join();
    EXPECT_EQ(0u, offThread.find("#1 Invalid access to World random"));

    // On the main thread: three splashes of two draws each around the last
    // position, from the world's own generator.
    Shared::Util::RandomGen expected;
    expected.setLastNumber(before);
    // The target is the worker's own position, so the move stays on cells the worker already
    // holds.
    worker->setTargetPos(worker->getPos());
    world->moveUnitCells(worker, false);
    const std::vector<WaterSplash> &splashes = world->getWaterEffects()->getSplashes();
    ASSERT_EQ(3u, splashes.size());
    const Vec2i last = worker->getLastPos();
    for (const WaterSplash &splash : splashes) {
        // The order of the draws matters: the first one goes into y and the second into x. For
        // size 1 and last.x = 10, a second draw of -0.5 gives x = 10 + 0.5 - 0.5 = 10.
        const float a = expected.randRange(-0.9f, -0.1f);
        const float b = expected.randRange(-0.9f, -0.1f);
        EXPECT_FLOAT_EQ(static_cast<float>(last.x) + size * 0.5f + b, splash.x);
        EXPECT_FLOAT_EQ(static_cast<float>(last.y) + a + size * 0.5f, splash.y);
        EXPECT_EQ(size, splash.size);
    }
    // Equal states afterwards show that the move made exactly these six draws and no further ones.
    EXPECT_EQ(expected.getLastNumber(), world->getRandom()->getLastNumber());

    // Between matches the tileset goes back to an empty one.
    world->resetTileset();
    EXPECT_EQ("", world->getTileset()->getName());
    EXPECT_FALSE(world->getTileset()->getWaterEffects());
}

TEST_F(WorldMatchTest, ADeadUnitLeavesTheFogOfWarSkillListWhenUndertakenOrWhenItsFactionEnds) {
    startMatch(2);
    // A local object that the registry refers to by pointer. The end() below empties the registry
    // while it still exists.
    FogOfWarSkillType skill;
    Unit *worker = world->getFaction(0)->getUnit(1);
    Unit *peasant = world->getFaction(1)->getUnit(1);
    world->addFogOfWarSkillUnit(worker, &skill);
    world->addFogOfWarSkillUnit(peasant, &skill);
    ASSERT_EQ(2u, world->getFogOfWarRegistry().getCount());
    worker->decHp(100000);
    // The entry goes when the unit is undertaken, before the delete, so the registry does not keep
    // a pointer to freed memory.
    worker->undertake();
    EXPECT_EQ(nullptr, world->getFogOfWarRegistry().getSkillType(worker));
    EXPECT_EQ(1u, world->getFogOfWarRegistry().getCount());
    delete worker;
    // The living peasant is still registered; ending its faction has to remove the entry.
    world->end();
    EXPECT_EQ(0u, world->getFogOfWarRegistry().getCount());
}

TEST_F(WorldMatchTest, StoresTeamsAndLostGamesAnswerForTheirIndexesOnly) {
    EXPECT_FALSE(world->factionLostGame(0)) << "no game, no loss";
    startMatch(3);
    const ResourceType *gold = world->getTechTree()->getResourceType("gold");
    const ResourceType *wood = world->getTechTree()->getResourceType("wood");
    Unit *castle = world->getFaction(0)->getUnit(0);
    EXPECT_EQ(castle, world->nearestStore(Vec2i(60, 60), 0, gold));
    EXPECT_EQ(nullptr, world->nearestStore(Vec2i(60, 60), 1, gold)) << "a hut stores wood only";
    EXPECT_EQ(world->getFaction(1)->getUnit(0), world->nearestStore(Vec2i(60, 60), 1, wood));
    // One index on each side of the valid range 0 to 2. The lost-game question now refuses them
    // too, although it answered false while there was no match.
    for (int index : {-1, 3}) {
        EXPECT_EQ("nearestStore: faction index " + std::to_string(index) + " is outside the 3 factions",
                  errorOf([&] { world->nearestStore(Vec2i(0, 0), index, gold); }));
        EXPECT_NE("", errorOf([&] { world->factionLostGame(index); }));
    }
    castle->setCurrSkill(scBeBuilt);
    // Faction 2 has a finished castle and is on the same team, yet the answer is null: a faction
    // is offered its own stores, not those of an ally.
    EXPECT_EQ(nullptr, world->nearestStore(Vec2i(60, 60), 0, gold)) << "a store being built";

    // Team 0 holds factions 0 and 2 (both northmen), team 1 faction 1.
    const int team0 = world->getFaction(0)->getResource(gold, true)->getAmount() +
                      world->getFaction(2)->getResource(gold, true)->getAmount();
    // Makes sure the sum is not 0, which a lookup that found nothing would also return.
    ASSERT_GT(team0, 0);
    EXPECT_EQ(team0, world->getResourceForTeam(gold, 0)->getAmount());
    // Team 5 is within 0..8 but has no faction, so it gets a resource with amount 0 and not an
    // error.
    EXPECT_EQ(0, world->getResourceForTeam(gold, 5)->getAmount());
    // A null resource type gives null back, whereas a null faction type further below is an error.
    EXPECT_EQ(nullptr, world->getResourceForTeam(nullptr, 0));
    for (int team : {-1, 9}) {
        EXPECT_EQ("getResourceForTeam: team index " + std::to_string(team) + " is outside 0..8",
                  errorOf([&] { world->getResourceForTeam(gold, team); }));
        EXPECT_NE("", errorOf([&] { world->getStoreAmountForTeam(gold, team); }));
        EXPECT_NE("", errorOf([&] { world->teamUsesResource(gold, team); }));
    }
    EXPECT_TRUE(world->teamUsesResource(gold, 0));
    EXPECT_FALSE(world->teamUsesResource(gold, 4)) << "a team without factions";
    EXPECT_TRUE(world->factionUsesResource(world->getFaction(0), food()));
    EXPECT_EQ("factionType == NULL", errorOf([&] { World::findUnitTypeById(nullptr, 0); }));
    EXPECT_EQ(castle->getType(),
              World::findUnitTypeById(world->getFaction(0)->getType(), castle->getType()->getId()));
    const FactionType *factionType = world->getFaction(0)->getType();
    // Unit type ids are the positions in the faction type's list, which is why the first index on
    // either side of it finds nothing.
    for (int id = 0; id < factionType->getUnitTypeCount(); ++id) {
        EXPECT_EQ(factionType->getUnitType(id), World::findUnitTypeById(factionType, id));
    }
    EXPECT_EQ(nullptr, World::findUnitTypeById(factionType, -1));
    EXPECT_EQ(nullptr, World::findUnitTypeById(factionType, factionType->getUnitTypeCount()));

    // A faction counts as beaten once no unit of a type counting for
    // victory (by default: a building) is left.
    EXPECT_FALSE(world->factionLostGame(1));
    Faction *south = world->getFaction(1);
    Unit *hut = south->getUnit(0);
    // The hut is undertaken before the delete so that the faction no longer lists it.
    hut->undertake();
    delete hut;
    EXPECT_TRUE(world->factionLostGame(1)) << "two peasants do not count";
}

}  // namespace ZorvanTest

namespace ZorvanTest {

// A saved "World" node: the day clock, the unit updater and the map as a
// first match saves them, and the world's own counters as given.
class SavedWorldTest : public WorldMatchTest {
protected:
    // Runs a first match for the sole purpose of writing the node, then replaces the world, so
    // each test starts with a fresh one and the saved data.
    void SetUp() override {
        WorldMatchTest::SetUp();
        startMatch(2);
        // A running day clock (its tileset's images are not needed here).
        world->getTimeFlow()->init(world->getTileset());
        saved.reset(new Shared::Xml::XmlNode("World"));
        world->getTimeFlow()->saveGame(saved.get());
        world->getUnitUpdater()->saveGame(saved.get());
        world->getMap()->saveGame(saved.get());
        // The values differ from what a new match would have, such as local faction 1 instead of 0
        // and frame 37, so a value that was not read back is noticed.
        const std::vector<std::pair<std::string, std::string>> values = {
            {"random", "4242"},
            {"thisFactionIndex", "1"},
            {"thisTeamIndex", "1"},
            {"frameCount", "37"},
            {"fogOfWarOverride", "0"},
            {"fogOfWar", "1"},
            {"fogOfWarSmoothingFrameSkip", "2"},
            {"fogOfWarSmoothing", "1"},
            {"unitParticlesEnabled", "0"},
            {"nextCommandGroupId", "9"},
            {"queuedScenarioName", "second_watch"},
            {"queuedScenarioKeepFactions", "1"},
            {"disableAttackEffects", "1"}};
        for (const auto &value : values) {
            saved->addAttribute(value.first, value.second);
        }
        // Names faction 1 alone, which leaves faction 0 as the case without an entry.
        Shared::Xml::XmlNode *next = saved->addChild("FactionNextUnitId");
        next->addAttribute("key", "1");
        next->addAttribute("value", "100050");
        // The node is a separate object and outlives the match it was written from.
        newWorld();
    }

    // Sets up the match again from the saved node and returns the error text, or "" on success.
    // The node has to be handed over before init, which reads it. Content and settings are
    // supplied again because the node holds just the world's state.
    std::string resume() {
        loadContent("eight");
        settings(2);
        world->setLoadWorldNode(saved.get());
        return errorOf([&] { world->init(game.get(), true, true); });
    }

    // Owned by the fixture and lent to the world as a raw pointer. It stays alive across newWorld,
    // so one test can resume from it many times.
    std::unique_ptr<Shared::Xml::XmlNode> saved;
};

TEST_F(SavedWorldTest, TheCountersAndSwitchesComeBack) {
    ASSERT_EQ("", resume());
    EXPECT_EQ(4242, world->getRandom()->getLastNumber());
    EXPECT_EQ(1, world->getThisFactionIndex());
    EXPECT_EQ(1, world->getThisTeamIndex());
    EXPECT_EQ(37, world->getFrameCount());
    EXPECT_EQ(2, world->getFogOfWarSmoothingFrameSkip());
    EXPECT_FALSE(world->getUnitParticlesEnabled());
    // The attribute is called nextCommandGroupId, but its value comes back as the last group id.
    EXPECT_EQ(9u, world->getLastCommandGroupId());
    EXPECT_EQ("second_watch", world->getQueuedScenarioName());
    EXPECT_TRUE(world->getQueuedScenarioKeepFactions());
    // The attribute is a switch for turning effects off, so "1" is read back as warnings not
    // enabled.
    EXPECT_FALSE(world->getAttackWarningsEnabled());
    EXPECT_EQ(100050, world->peekNextUnitId(1));
    // A fresh match would stand at 4 after the castle and three workers; 0 shows that resuming
    // hands out no ids for starting units.
    EXPECT_EQ(0, world->peekNextUnitId(0)) << "a faction the node does not name starts afresh";
}

TEST_F(SavedWorldTest, ValuesOutsideTheMatchAreRefused) {
    struct Case {
        const char *attribute;
        const char *value;
        const char *error;
    };
    // Most values are the nearest ones past a limit: the generator's state may be at most 714024,
    // the faction index at most 1 in a match of two, and the team at most 8.
    const Case cases[] = {
        {"random", "714025", "Xml Attribute int out of range: random: 714025"},
        {"random", "-1", "Xml Attribute int out of range: random: -1"},
        {"thisFactionIndex", "2", "Xml Attribute int out of range: thisFactionIndex: 2"},
        {"thisTeamIndex", "9", "Xml Attribute int out of range: thisTeamIndex: 9"},
        {"frameCount", "-5", "Xml Attribute int out of range: frameCount: -5"},
        {"fogOfWarSmoothingFrameSkip", "-1", "Xml Attribute int out of range: fogOfWarSmoothingFrameSkip: -1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + "=" + c.value);
        // The node is shared by all cases, so the good value is put back after each one; otherwise
        // an earlier fault would hide the one under test.
        const std::string kept = saved->getAttribute(c.attribute)->getValue();
        saved->getAttribute(c.attribute)->setValue(c.value);
        EXPECT_EQ(c.error, resume());
        saved->getAttribute(c.attribute)->setValue(kept);
        newWorld();
    }
    struct IdCase {
        const char *key;
        const char *value;
        const char *error;
    };
    // The first value would suit a third faction, so the key alone is wrong in a match of two. For
    // faction 1 the refused values lie on both sides of its range: 99999 is below its first id
    // 100000, and 200001 is more than its counter reaches even when all ids up to 199999 are used.
    const IdCase idCases[] = {
        {"2", "200000", "Xml Attribute int out of range: key: 2"},
        {"1", "200001", "Xml Attribute int out of range: value: 200001"},
        {"1", "99999", "Xml Attribute int out of range: value: 99999"},
    };
    Shared::Xml::XmlNode *next = saved->getChild("FactionNextUnitId");
    for (const IdCase &c : idCases) {
        SCOPED_TRACE(std::string(c.key) + " -> " + c.value);
        next->getAttribute("key")->setValue(c.key);
        next->getAttribute("value")->setValue(c.value);
        EXPECT_EQ(c.error, resume());
        newWorld();
    }
    // A value that is no number at all.
    next->getAttribute("key")->setValue("1");
    // The child is made valid again, so the broken frameCount is the one thing left to object to.
    next->getAttribute("value")->setValue("100050");
    saved->getAttribute("frameCount")->setValue("x");
    EXPECT_NE("", resume());
}

// A whole match set up from its settings runs headless: every unit of four
// factions is sent to the middle of the map, where the two teams meet. The
// per-frame world checksums repeat from run to run and are the committed
// golden sequence that every build (optimised or not, with the sanitizers
// or without) reproduces; the teams explore as they go.
TEST_F(WorldMatchTest, AWholeMatchRunsHeadlessTheSameEveryTimeAndInEveryBuild) {
    const int frames = 2000;
    // The units that ended near the middle, all starts being 68 cells or
    // more from it.
    int nearMiddle = 0;
    // Sets up a whole new match on each call and plays it through, so the second run cannot
    // inherit anything from the first. It returns the checksum lines and passes the other results
    // out through the pointer and nearMiddle.
    auto run = [&](int *exploredByTeam0) {
        newWorld();
        loadContent("eight");
        settings(4);
        world->init(game.get(), true, true);
        sendAllToTheMiddle();
        const std::vector<std::string> lines = runFrames(frames);
        // Reset on each run, or the second run would add to the count of the first.
        nearMiddle = 0;
        for (int f = 0; f < world->getFactionCount(); ++f) {
            for (int i = 0; i < world->getFaction(f)->getUnitCount(); ++i) {
                // The comparison adds 1 for a unit within 30 cells of the middle. The four starts
                // are 48 cells off on both axes, about 68 in a straight line, so a unit has to
                // walk to be counted.
                nearMiddle += Map::cellDistance(world->getFaction(f)->getUnit(i)->getPos(), Vec2i(64, 64)) < 30.0f;
            }
        }
        const Map *map = world->getMap();
        *exploredByTeam0 = 0;
        for (int x = 0; x < map->getSurfaceW(); ++x) {
            for (int y = 0; y < map->getSurfaceH(); ++y) {
                *exploredByTeam0 += map->getSurfaceCell(x, y)->isExplored(0) ? 1 : 0;
            }
        }
        return lines;
    };
    int explored = 0;
    int exploredAgain = 0;
    const std::vector<std::string> first = run(&explored);
    // Comparing two runs of the same build comes first: a difference here means the match does not
    // repeat itself, whereas a difference from the golden file alone means that the behaviour has
    // changed.
    ASSERT_EQ(first, run(&exploredAgain)) << "two runs";
    EXPECT_EQ(explored, exploredAgain);
    // Team 0 starts at two corners; its walk to the middle opens the way.
    EXPECT_GT(explored, 0);
    // The surface has 64 * 64 = 4096 cells; reaching that number would mean the fog hides nothing
    // from team 0.
    EXPECT_LT(explored, 64 * 64);
    EXPECT_GT(nearMiddle, 0) << "the units walked to the middle";
    expectGoldenSequence(first, "world_match_crc.txt");
}

}  // namespace ZorvanTest
