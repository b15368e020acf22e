// The map grid: lookups that never alias or read outside the grid, the free
// and movement tests, and occupancy that writes a footprint whole or not at all.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../type_instances/live_unit_support.h"
#include "../types/unit_type_fixture.h"
#include "type_instances/object.h"
#include "types/faction_type.h"
#include "types/object_type.h"
#include "types/unit_type.h"
#include "runtime_error_text.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/unit_presence_grid.h"
#include "xml/xml_node.h"

using namespace Zorvan::Game;
using Shared::Graphics::Vec3f;

namespace {

using ZorvanTest::errorOf;

// A 16 x 16 cell grid with walkers of size 1 and 2 and a building of size 2.
class MapGridTest : public ZorvanTest::UnitTypeFixture {
protected:
    void SetUp() override {
        UnitTypeFixture::SetUp();
        const std::string moveSkill = "<skill><type value=\"move\"/><name value=\"walk\"/></skill></skills>";
        loadUnit(walker, replaced(replaced(baseUnitXml(), "<size value=\"2\"/>", "<size value=\"1\"/>"), "</skills>",
                                  moveSkill),
                 false, "walker", 1);
        loadUnit(bigWalker, replaced(baseUnitXml(), "</skills>", moveSkill), false, "ogre", 2);
        loadUnit(house,
                 replaced(baseUnitXml(), "</skills>",
                          "<skill><type value=\"be_built\"/><name value=\"rise\"/></skill></skills>"),
                 false, "house", 3);
        faction = match.addFaction(&factionType, 0);
        enemy = match.addFaction(&factionType, 1);
    }

    Map &map() { return *match.map(); }

    ZorvanTest::LiveMatch match;
    UnitType walker;
    UnitType bigWalker;
    UnitType house;
    Faction *faction = nullptr;
    Faction *enemy = nullptr;
};

TEST_F(MapGridTest, LookupsCheckEachCoordinateAndNeverAliasARow) {
    EXPECT_EQ(16, map().getW());
    EXPECT_EQ(8, map().getSurfaceW());
    // (-1, 1) has the flat index of (15, 0): it is off the map all the same.
    EXPECT_EQ(nullptr, map().getCell(-1, 1, false));
    EXPECT_EQ(nullptr, map().getCell(16, 0, false));
    EXPECT_EQ(nullptr, map().getCell(0, -1, false));
    EXPECT_NE(nullptr, map().getCell(15, 15, false));
    EXPECT_EQ(0u, errorOf([&] { map().getCell(-1, 1); }).find("arrayIndex >= getCellArraySize(), arrayIndex = 15"));
    EXPECT_NE(std::string::npos, errorOf([&] { map().getSurfaceCell(-1, 1); }).find("arrayIndex >= getSurfaceCellArraySize()"));
    EXPECT_NE("", errorOf([&] { map().getSurfaceCell(8, 0); }));

    Map empty;
    EXPECT_EQ("cells == NULL", errorOf([&] { empty.getCell(0, 0); }));
    EXPECT_EQ(nullptr, empty.getCell(0, 0, false));
    EXPECT_EQ("surfaceCells == NULL", errorOf([&] { empty.getSurfaceCell(0, 0); }));
    EXPECT_EQ("startLocations == NULL", errorOf([&] { empty.getStartLocation(0); }));
    EXPECT_NE("", errorOf([&] { empty.initGrid(0, 4); }));

    map().setStartLocations({Vec2i(1, 2), Vec2i(3, 4)});
    EXPECT_EQ(Vec2i(3, 4), map().getStartLocation(1));
    EXPECT_EQ("locationIndex >= maxPlayers [2] [2]", errorOf([&] { map().getStartLocation(2); }));
    EXPECT_EQ(Vec2i(0, 15), map().getClampedPos(Vec2i(-3, 40)));
    EXPECT_EQ("Invalid field value2", errorOf([&] { map().getCell(0, 0)->getUnit(2); }));
}

// The map's planes of sight flags are the ones its surface cells read and
// write, from the first cell to the last, and its index answers for no cell
// of another map (or of none); a new grid starts unseen.
TEST_F(MapGridTest, TheSightTableIsWhatTheSurfaceCellsShow) {
    SurfaceCell *first = map().getSurfaceCell(0, 0);
    SurfaceCell *last = map().getSurfaceCell(7, 7);
    last->setVisible(2, true);
    map().getExploredPlane(8)[0] = true;
    EXPECT_TRUE(map().getVisiblePlane(2)[63]);
    EXPECT_FALSE(map().getExploredPlane(2)[63]);
    EXPECT_FALSE(map().getVisiblePlane(8)[0]);
    EXPECT_TRUE(first->isExplored(8));
    EXPECT_FALSE(first->isVisible(8));
    EXPECT_EQ(63, map().findSurfaceIndex(last));
    EXPECT_EQ(0, map().findSurfaceIndex(first));
    EXPECT_EQ(nullptr, map().getVisiblePlane(9));
    EXPECT_EQ(nullptr, map().getExploredPlane(-1));

    Map other;
    other.initGrid(8, 8);
    SurfaceCell loose;
    EXPECT_EQ(-1, map().findSurfaceIndex(other.getSurfaceCell(0, 0)));
    EXPECT_EQ(-1, map().findSurfaceIndex(&loose));
    EXPECT_EQ(-1, Map().findSurfaceIndex(first));
    EXPECT_EQ(nullptr, Map().getVisiblePlane(0));
    loose.setExplored(3, true);
    EXPECT_TRUE(loose.isExplored(3)) << "a cell of no map keeps its own record";

    map().initGrid(8, 8);
    EXPECT_FALSE(map().getSurfaceCell(7, 7)->isVisible(2));
    EXPECT_FALSE(map().getSurfaceCell(0, 0)->isExplored(8));
}

TEST_F(MapGridTest, FreeTestsSeeUnitsObjectsAndWater) {
    Unit *unit = match.place(1, &walker, faction, Vec2i(3, 3));
    EXPECT_EQ(unit, map().getCell(3, 3)->getUnit(fLand));
    EXPECT_FALSE(map().isFreeCell(Vec2i(3, 3), fLand));
    EXPECT_TRUE(map().isFreeCell(Vec2i(3, 3), fLand, true)) << "buildings only: a walker does not count";
    EXPECT_TRUE(map().isFreeCell(Vec2i(3, 3), fAir));
    EXPECT_FALSE(map().isFreeCell(Vec2i(-1, 3), fAir));
    EXPECT_FALSE(map().isFreeCells(Vec2i(2, 2), 2, fLand));
    EXPECT_TRUE(map().isFreeCellsOrHasUnit(Vec2i(3, 3), 1, fLand, unit));
    EXPECT_FALSE(map().isFreeCells(Vec2i(15, 15), 2, fLand)) << "the square leaves the map";

    ObjectType rock;
    rock.init(0, 0, false, 1);
    ObjectType grass;
    grass.init(0, 1, true, 1);
    map().getSurfaceCell(4, 4)->setObject(std::unique_ptr<Object>(new Object(&rock, Vec3f(8, 0, 8), Vec2i(8, 8))));
    EXPECT_FALSE(map().isFreeCell(Vec2i(9, 8), fLand));
    EXPECT_TRUE(map().isFreeCell(Vec2i(9, 8), fAir)) << "air ignores trees";
    map().getSurfaceCell(4, 4)->setObject(std::unique_ptr<Object>(new Object(&grass, Vec3f(8, 0, 8), Vec2i(8, 8))));
    EXPECT_TRUE(map().isFreeCell(Vec2i(9, 8), fLand));

    // Water 2 with height factor 1: a cell is under water below 0.5.
    map().setHeightFactor(1.0f);
    map().setWaterLevel(2.0f);
    map().setCellHeight(Vec2i(10, 10), 0.4999999f);
    map().setCellHeight(Vec2i(10, 11), 0.5f);
    EXPECT_FALSE(map().isFreeCell(Vec2i(10, 10), fLand));
    EXPECT_TRUE(map().isFreeCell(Vec2i(10, 10), fAir));
    EXPECT_TRUE(map().isFreeCell(Vec2i(10, 11), fLand));
}

// The row query of the placement search marks each cell as the free test of
// that one cell answers: units of the field, blocking objects, water, and the
// cells beyond each edge.
TEST_F(MapGridTest, RowMarksAreTheFreeTestOfEachCell) {
    match.place(1, &walker, faction, Vec2i(3, 3));
    match.place(2, &bigWalker, enemy, Vec2i(6, 12));
    ObjectType rock;
    rock.init(0, 0, false, 1);
    ObjectType grass;
    grass.init(0, 1, true, 1);
    map().getSurfaceCell(4, 4)->setObject(std::unique_ptr<Object>(new Object(&rock, Vec3f(8, 0, 8), Vec2i(8, 8))));
    map().getSurfaceCell(5, 1)->setObject(std::unique_ptr<Object>(new Object(&grass, Vec3f(10, 0, 2), Vec2i(10, 2))));
    // Water 1 with height factor 1: a cell is under water below -0.5.
    map().setHeightFactor(1.0f);
    map().setWaterLevel(1.0f);
    map().setCellHeight(Vec2i(10, 10), -0.6f);
    map().setCellHeight(Vec2i(11, 10), -0.5f);
    map().setCellHeight(Vec2i(15, 0), -3.0f);
    const int from = -2;
    const int count = map().getW() + 4;
    std::vector<unsigned char> taken(static_cast<size_t>(count), 7);
    for (int field : {static_cast<int>(fLand), static_cast<int>(fAir)}) {
        int takenCount = 0;
        for (int y = -1; y <= map().getH(); ++y) {
            map().markTakenCellsOfRow(from, y, count, field, taken.data());
            for (int i = 0; i < count; ++i) {
                const Vec2i pos(from + i, y);
                ASSERT_EQ(map().isFreeCell(pos, field) ? 0 : 1, taken[static_cast<size_t>(i)])
                    << "field " << field << " at " << pos.getString();
                takenCount += map().isInside(pos) && taken[static_cast<size_t>(i)] != 0 ? 1 : 0;
            }
        }
        // On the map: the walker, the ogre's four cells, and on land the
        // rock's four cells and the two cells under water.
        EXPECT_EQ(field == fLand ? 1 + 4 + 4 + 2 : 0, takenCount) << "field " << field;
    }
}

TEST_F(MapGridTest, TeamTestsJudgeOnlyWhatTheTeamKnows) {
    match.place(1, &walker, enemy, Vec2i(6, 6));
    SurfaceCell *surfaceCell = map().getSurfaceCell(3, 3);
    surfaceCell->setVisible(0, false);
    surfaceCell->setExplored(0, false);
    EXPECT_TRUE(map().isFreeCellForTeam(Vec2i(6, 6), fLand, 0)) << "unexplored: nothing known blocks";
    surfaceCell->setExplored(0, true);
    EXPECT_TRUE(map().isFreeCellForTeam(Vec2i(6, 6), fLand, 0)) << "explored, not seen: units do not count";
    surfaceCell->setVisible(0, true);
    EXPECT_FALSE(map().isFreeCellForTeam(Vec2i(6, 6), fLand, 0));

    // A diagonal step of a size-1 unit needs both corner cells.
    Unit *mover = match.place(2, &walker, faction, Vec2i(5, 7));
    EXPECT_TRUE(map().canMoveForTeam(mover, Vec2i(5, 7), Vec2i(4, 6)));
    EXPECT_TRUE(map().canMoveForTeam(mover, Vec2i(5, 7), Vec2i(6, 8)));
    Map::TeamMoveCache cache;
    EXPECT_FALSE(map().canMoveForTeam(mover, Vec2i(5, 6), Vec2i(6, 5), &cache)) << "corner (6, 6) is taken";
    EXPECT_FALSE(map().canMoveForTeam(mover, Vec2i(5, 6), Vec2i(6, 5), &cache));
    EXPECT_EQ(1u, cache.size());
    EXPECT_FALSE(map().canMoveForTeam(mover, Vec2i(-1, 6), Vec2i(0, 6)));
    EXPECT_TRUE(map().canMove(mover, Vec2i(5, 7), Vec2i(5, 8)));
    EXPECT_FALSE(map().canMove(mover, Vec2i(5, 7), Vec2i(6, 6)));
}

TEST_F(MapGridTest, AMovingUnitThatMeetsAnotherWritesNoCellAndStays) {
    Unit *blocker = match.place(1, &walker, faction, Vec2i(5, 6));
    Unit *ogre = match.place(2, &bigWalker, faction, Vec2i(2, 5));
    ogre->setCurrSkill(scMove);
    // The target square (4..5, 5..6) holds the blocker in its last cell.
    map().releaseUnitCells(ogre, ogre->getPos(), false);
    map().putUnitCells(ogre, Vec2i(4, 5), &bigWalker, false, false);
    EXPECT_EQ(Vec2i(2, 5), ogre->getPos());
    for (const Vec2i cell : {Vec2i(4, 5), Vec2i(4, 6), Vec2i(5, 5)}) {
        EXPECT_EQ(nullptr, map().getCell(cell)->getUnit(fLand)) << cellPosText(cell);
    }
    EXPECT_EQ(blocker, map().getCell(5, 6)->getUnit(fLand));
    EXPECT_TRUE(map().isFreeCells(Vec2i(4, 4), 1, fLand)) << "no ghost cells block others";

    // A free target: the footprint moves and the unit with it.
    map().putUnitCells(ogre, Vec2i(8, 8), &bigWalker, false, false);
    EXPECT_EQ(Vec2i(8, 8), ogre->getPos());
    EXPECT_EQ(ogre, map().getCell(9, 9)->getUnit(fLand));
}

TEST_F(MapGridTest, AClashOfTwoStandingUnitsRaisesAndWritesNothing) {
    match.place(1, &walker, faction, Vec2i(5, 6));
    Unit *ogre = match.newUnit(2, &bigWalker, faction, Vec2i(4, 5)).release();
    faction->addUnit(ogre);
    const std::string error = errorOf([&] { map().occupyUnitCells(ogre, Vec2i(4, 5), false, false); });
    EXPECT_EQ(0u, error.find("Trying to move unit [2 - ogre] into occupied cell [x [4] y [5]] and field = 0, unit "
                             "already in cell [1 - walker] "))
        << error;
    EXPECT_EQ(nullptr, map().getCell(4, 5)->getUnit(fLand));
    EXPECT_EQ(nullptr, map().getCell(4, 6)->getUnit(fLand));
    EXPECT_EQ("isInside(currPos) == false", errorOf([&] { map().occupyUnitCells(ogre, Vec2i(15, 3), false, false); }));
    EXPECT_EQ(nullptr, map().getCell(15, 3)->getUnit(fLand));
}

TEST_F(MapGridTest, ABuildingMayBePlacedOverAWalkerAndReleasingSparesOthers) {
    Unit *walking = match.place(1, &walker, faction, Vec2i(7, 7));
    Unit *building = match.newUnit(2, &house, faction, Vec2i(6, 6)).release();
    faction->addUnit(building);
    map().occupyUnitCells(building, Vec2i(6, 6), false, false);
    EXPECT_EQ(building, map().getCell(7, 7)->getUnit(fLand));
    map().releaseUnitCells(walking, Vec2i(7, 7), false);
    EXPECT_EQ(building, map().getCell(7, 7)->getUnit(fLand)) << "another unit's cell stays";
    map().releaseUnitCells(building, Vec2i(6, 6), false);
    EXPECT_TRUE(map().isFreeCells(Vec2i(6, 6), 2, fLand));
}

// The occupied bit the range searches test first is set exactly while a
// unit stands in the cell in either field, through every kind of write; the
// bits, the units and their states kept column by column say what the cells
// say, and so do the bits of the cells that hold a unit no ally of each team:
// one of another team than its own and the observers', or of a team without
// a slot.
TEST_F(MapGridTest, TheOccupiedBitsFollowEveryWriteOfACellsUnits) {
    const auto noAllyOf = [](const Cell *cell, int team) {
        for (int field = fLand; field <= fAir; ++field) {
            const int slot = cell->getPresenceSlot(field);
            if (cell->getUnit(field) != nullptr && slot != team && slot != Faction::observerTeam) {
                return true;
            }
        }
        return false;
    };
    const auto expectBitsAsCells = [&](const char *step) {
        for (int x = 0; x < map().getW(); ++x) {
            std::vector<int> occupiedRows;
            map().forEachOccupiedInColumn(x, 0, map().getH() - 1, [&](int y) { occupiedRows.push_back(y); });
            std::vector<int> standingRows;
            std::vector<std::vector<int>> othersRows(Faction::observerTeam + 1);
            for (int y = 0; y < map().getH(); ++y) {
                const Cell *cell = map().getCell(x, y);
                const bool standing = cell->getUnit(fLand) != nullptr || cell->getUnit(fAir) != nullptr;
                ASSERT_EQ(standing, map().isCellOccupied(x, y)) << step << " at " << x << ", " << y;
                ASSERT_EQ(standing, map().isCellOccupied(cell)) << step << " at " << x << ", " << y;
                if (standing) {
                    standingRows.push_back(y);
                }
                for (int field = fLand; field <= fAir; ++field) {
                    ASSERT_EQ(cell->getUnit(field), map().getColumnUnits(x, y)[field]) << step << " at " << x;
                    ASSERT_EQ(cell->getPresenceSlot(field), map().getColumnPresenceSlots(x, y)[field]) << step;
                    ASSERT_EQ(Map::occupantStateOf(cell->getUnit(field)), map().getColumnOccupantStates(x, y)[field])
                        << step;
                }
                for (int team = 0; team <= Faction::observerTeam; ++team) {
                    if (noAllyOf(cell, team)) {
                        othersRows[static_cast<std::size_t>(team)].push_back(y);
                    }
                }
            }
            ASSERT_EQ(standingRows, occupiedRows) << step << " in column " << x;
            for (int team = 0; team <= Faction::observerTeam; ++team) {
                ASSERT_TRUE(Map::holdsOthersPlanes(team));
                std::vector<int> rows;
                map().forEachHoldingOthersInColumn(team, x, 0, map().getH() - 1, [&](int y) { rows.push_back(y); });
                ASSERT_EQ(othersRows[static_cast<std::size_t>(team)], rows) << step << " in column " << x
                                                                             << " for team " << team;
            }
        }
    };
    EXPECT_FALSE(Map::holdsOthersPlanes(-1));
    EXPECT_FALSE(Map::holdsOthersPlanes(Faction::observerTeam + 1));
    Faction *observer = match.addFaction(&factionType, Faction::observerTeam);
    Faction *outsider = match.addFaction(&factionType, Faction::observerTeam + 3);
    expectBitsAsCells("a new grid");
    Unit *walking = match.place(1, &walker, faction, Vec2i(3, 3));
    Unit *ogre = match.place(2, &bigWalker, enemy, Vec2i(14, 14));
    Unit *watching = match.place(3, &walker, observer, Vec2i(5, 3));
    // A team without a slot cannot take its place: its cell is written alone.
    std::unique_ptr<Unit> stranger = match.newUnit(4, &walker, outsider, Vec2i(5, 4));
    map().setCellUnit(Vec2i(5, 4), fLand, stranger.get());
    expectBitsAsCells("placed, one in the last row and column");
    map().setCellUnit(Vec2i(3, 3), fAir, ogre);
    map().setCellUnit(Vec2i(0, 0), fAir, ogre);
    map().setCellUnit(Vec2i(5, 3), fAir, walking);
    expectBitsAsCells("an enemy and an ally above, an observer below");
    map().releaseUnitCells(walking, Vec2i(3, 3), false);
    EXPECT_TRUE(map().isCellOccupied(3, 3)) << "the air unit still stands there";
    expectBitsAsCells("land left, air stays");
    map().setCellUnit(Vec2i(3, 3), fAir, nullptr);
    map().setCellUnit(Vec2i(0, 0), fAir, nullptr);
    map().setCellUnit(Vec2i(5, 3), fAir, nullptr);
    map().releaseUnitCells(ogre, Vec2i(14, 14), false);
    map().occupyUnitCells(ogre, Vec2i(7, 8), false, false);
    expectBitsAsCells("moved");
    // Factions that change team while their units stand still: the slots
    // of those units, with the counts and the planes, follow once the map
    // writes them anew (the enemy joins the faction's team, the observers
    // and the team without a slot become players).
    enemy->setTeam(0);
    observer->setTeam(1);
    outsider->setTeam(2);
    EXPECT_TRUE(map().mayHoldUnitsOtherThan(7, 8, 8, 9, 0)) << "the slots keep the teams they were written with";
    map().refreshPresenceSlots();
    expectBitsAsCells("the teams changed");
    for (int x = 0; x < map().getW(); ++x) {
        for (int y = 0; y < map().getH(); ++y) {
            for (int field = fLand; field <= fAir; ++field) {
                const Unit *standing = map().getCell(x, y)->getUnit(field);
                if (standing != nullptr) {
                    EXPECT_EQ(UnitPresenceGrid::slotOf(standing), map().getCell(x, y)->getPresenceSlot(field))
                        << x << ", " << y;
                }
            }
        }
    }
    EXPECT_FALSE(map().mayHoldUnitsOtherThan(7, 8, 8, 9, 0)) << "the ogre is an ally now";
    EXPECT_TRUE(map().mayHoldUnitsOtherThan(7, 8, 8, 9, 1));
    EXPECT_TRUE(map().mayHoldUnitsOtherThan(5, 3, 5, 4, 2)) << "the observer is of team 1 now";
    map().releaseUnitCells(ogre, Vec2i(7, 8), false);
    map().releaseUnitCells(watching, Vec2i(5, 3), false);
    map().setCellUnit(Vec2i(5, 4), fLand, nullptr);
    expectBitsAsCells("all gone");
}


// The planes the step tests read, whether a cell lies under water and
// whether a solid object stands on its surface cell, and the object slots
// the animation walk reads follow every change of a height, the water, the
// height factor or an object, as the cells themselves say.
TEST_F(MapGridTest, TheWaterAndObjectPlanesFollowEveryChangeOfTheCells) {
    ObjectType rock;
    rock.init(0, 0, false, 1);
    ObjectType grass;
    grass.init(0, 1, true, 1);
    const auto expectPlanesAsCells = [&](const char *step) {
        for (int y = 0; y < map().getH(); ++y) {
            for (int x = 0; x < map().getW(); ++x) {
                const Vec2i pos(x, y);
                const std::size_t index = static_cast<std::size_t>(x + y * map().getW());
                const Object *object = map().getSurfaceCell(Map::toSurfCoords(pos))->getObject();
                const bool solid = object != nullptr && !object->getWalkable();
                ASSERT_EQ(map().isUnderWater(pos), map().getUnderWaterPlane()[index] != 0) << step << " at " << x
                                                                                          << ", " << y;
                ASSERT_EQ(!map().isUnderWater(pos) && !solid, map().isFreeCell(pos, fLand))
                    << step << " at " << x << ", " << y;
            }
        }
        for (int i = 0; i < map().getSurfaceCellArraySize(); ++i) {
            const SurfaceCell *cell = map().getSurfaceCell(i % map().getSurfaceW(), i / map().getSurfaceW());
            ASSERT_EQ(cell->getObject(), map().getObjectPlane()[i]) << step << " at surface cell " << i;
            ASSERT_EQ(cell->hasSolidObject(), map().getSolidObjectPlane()[i]) << step << " at surface cell " << i;
        }
    };
    expectPlanesAsCells("a new grid");
    map().setHeightFactor(1.0f);
    map().setWaterLevel(2.0f);
    map().setCellHeight(Vec2i(10, 10), 0.4999999f);
    map().setCellHeight(Vec2i(10, 11), 0.5f);
    map().setCellHeight(Vec2i(15, 15), 3.0f);
    expectPlanesAsCells("heights set one by one");
    map().setWaterLevel(4.0f);
    expectPlanesAsCells("the water rose");
    map().setHeightFactor(4.0f);
    expectPlanesAsCells("another height factor");
    for (int i = 0; i < map().getSurfaceCellArraySize(); ++i) {
        SurfaceCell *cell = map().getSurfaceCell(i % map().getSurfaceW(), i / map().getSurfaceW());
        cell->setVertex(Vec3f(cell->getVertex().x, static_cast<float>(i % 7), cell->getVertex().z));
    }
    map().computeInterpolatedHeights();
    expectPlanesAsCells("heights from the surface");

    map().getSurfaceCell(4, 4)->setObject(std::unique_ptr<Object>(new Object(&rock, Vec3f(8, 0, 8), Vec2i(8, 8))));
    map().getSurfaceCell(5, 1)->setObject(std::unique_ptr<Object>(new Object(&grass, Vec3f(10, 0, 2), Vec2i(10, 2))));
    map().getSurfaceCell(0, 7)->setObject(std::unique_ptr<Object>(new Object(nullptr, Vec3f(0, 0, 14), Vec2i(0, 14))));
    expectPlanesAsCells("a rock, grass and a bare resource patch");
    map().getSurfaceCell(4, 4)->setObject(std::unique_ptr<Object>(new Object(&grass, Vec3f(8, 0, 8), Vec2i(8, 8))));
    map().getSurfaceCell(0, 7)->deleteResource();
    expectPlanesAsCells("the rock replaced by grass, the patch used up");
    Shared::Xml::XmlNode saved("SurfaceCell");
    saved.addChild("Object")->addAttribute("isDeleted", "1");
    map().getSurfaceCell(5, 1)->loadGame(&saved, nullptr);
    expectPlanesAsCells("the grass gone in a saved game");

    SurfaceCell loose;
    loose.setObject(std::unique_ptr<Object>(new Object(&rock, Vec3f(), Vec2i())));
    EXPECT_TRUE(loose.hasSolidObject()) << "a cell of no map keeps its own flag";
}

}  // namespace
