// The path finder on mazes of the fixture tree's units: walks that go around
// walls and buildings, the node limits of the search, the block and stuck
// counts with the way out of a trap, the faction worker's precache, the
// nearest free position, and the saved "PathFinder" node.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../type_instances/fixture_match.h"
#include "ai/path_finder.h"
#include "platform/sdl/thread.h"
#include "runtime_error_text.h"
#include "type_instances/object.h"
#include "type_instances/unit_path.h"
#include "types/skill_type.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"
#include "xml/xml_tree.h"

using namespace Zorvan::Game;
using Shared::Xml::XmlNode;
using Shared::Xml::XmlTree;

namespace {

using ZorvanTest::errorOf;

typedef std::vector<std::string> Rows;

// A U open to the south around (cx, cy) with walls of the given half width
// and depth, on a field of w x h surface cells; the goal lies north of it.
Rows uTrap(int w, int h, int cx, int top, int halfWidth, int depth) {
    Rows rows(h, std::string(w, '.'));
    for (int x = cx - halfWidth; x <= cx + halfWidth; ++x) {
        rows[top][x] = '#';
    }
    for (int y = top; y <= top + depth; ++y) {
        rows[y][cx - halfWidth] = '#';
        rows[y][cx + halfWidth] = '#';
    }
    return rows;
}

// A small field (fewer cells than a search may use) with a closed ring of
// walls around the goal.
Rows ringAroundTheGoal() {
    Rows rows(12, "............");
    rows[4] = "....###.....";
    rows[5] = "....#.#.....";
    rows[6] = "....###.....";
    return rows;
}
const Vec2i ringGoal(10, 10);

int chebyshev(const Vec2i &a, const Vec2i &b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

class PathFinderTest : public ZorvanTest::FixtureMatch {
protected:
    void SetUp() override {
        FixtureMatch::SetUp();
        Shared::Platform::setMainThreadId();
    }

    // A new match on the maze: each character one surface cell (2 x 2
    // cells): '#' a solid object, 'T' a hut of the southmen (its square is
    // that surface cell). Team 0 has explored and sees everything.
    void layOut(const Rows &maze) {
        rows = maze;
        match.reset();
        match.reset(new ZorvanTest::LiveMatch(static_cast<int>(rows[0].size()), static_cast<int>(rows.size())));
        match->world.setTechTree(tree.get());
        match->world.setThisFactionIndex(0);
        northFaction = match->addFaction(north, 0, tree.get(), true);
        southFaction = match->addFaction(south, 1, tree.get(), true);
        int nextId = 1000;
        for (int sy = 0; sy < static_cast<int>(rows.size()); ++sy) {
            for (int sx = 0; sx < static_cast<int>(rows[sy].size()); ++sx) {
                const Vec2i cellPos = Map::toUnitCoords(Vec2i(sx, sy));
                if (rows[sy][sx] == '#') {
                    map().getSurfaceCell(sx, sy)->setObject(std::unique_ptr<Object>(
                        new Object(nullptr, Shared::Graphics::Vec3f(cellPos.x, 0, cellPos.y), cellPos)));
                } else if (rows[sy][sx] == 'T') {
                    born(nextId++, unitType(south, "hut"), southFaction, cellPos);
                }
                map().getSurfaceCell(sx, sy)->setExplored(0, true);
                map().getSurfaceCell(sx, sy)->setVisible(0, true);
            }
        }
        pathFinder.reset(new PathFinder());
        pathFinder->init(&map());
    }

    Map &map() { return *match->map(); }
    Unit *worker(int id, const Vec2i &pos) { return born(id, unitType(north, "worker"), northFaction, pos); }
    UnitPathBasic *pathOf(const Unit *unit) { return static_cast<UnitPathBasic *>(unit->getPath()); }
    bool isSolid(const Vec2i &cell) const { return rows[cell.y / 2][cell.x / 2] != '.'; }
    // The unit's next cell and the cells of its path after it.
    std::vector<Vec2i> stepsOf(const Unit *unit) {
        std::vector<Vec2i> steps{unit->getTargetPos()};
        const std::vector<Vec2i> queue = pathOf(unit)->getQueue();
        steps.insert(steps.end(), queue.begin(), queue.end());
        return steps;
    }

    void moveTo(Unit *unit, const Vec2i &pos) {
        map().releaseUnitCells(unit, unit->getPos(), false);
        unit->setPos(pos);
        map().occupyUnitCells(unit, pos, false, false);
    }

    struct Walk {
        TravelState last = tsBlocked;
        int steps = 0;
    };
    // Main-thread steps as the unit updater makes them, the unit moving to
    // each target at once, until it arrives or is blocked. Every step must
    // go to a neighbour cell that holds no wall.
    Walk walk(Unit *unit, const Vec2i &goal, int maxCalls = 600) {
        Walk result;
        for (int call = 0; call < maxCalls; ++call) {
            result.last = pathFinder->findPath(unit, goal);
            if (result.last != tsMoving) {
                break;
            }
            const Vec2i target = unit->getTargetPos();
            EXPECT_EQ(1, chebyshev(unit->getPos(), target)) << cellPosText(unit->getPos()) << cellPosText(target);
            EXPECT_FALSE(isSolid(target)) << cellPosText(target);
            moveTo(unit, target);
            ++result.steps;
        }
        return result;
    }

    Rows rows;
    std::unique_ptr<PathFinder> pathFinder;
};

TEST_F(PathFinderTest, WalksGoAroundWallsAndBuildings) {
    enum Outcome { arrives, endsBesideTheBuilding, blocked };
    Rows wallWithGap(16, "........#.......");
    wallWithGap[3] = "................";
    Rows building(16, "................");
    building[8][8] = 'T';
    struct Case {
        const char *name;
        Rows maze;
        Vec2i start;
        Vec2i goal;
        Outcome outcome;
        // A walk of at most this many steps (the straight way is shorter).
        int maxSteps;
    } const cases[] = {
        {"open field", Rows(16, "................"), Vec2i(2, 2), Vec2i(28, 25), arrives, 26},
        {"wall with one gap", wallWithGap, Vec2i(4, 24), Vec2i(26, 24), arrives, 60},
        {"U-trap", uTrap(16, 16, 7, 3, 3, 8), Vec2i(14, 12), Vec2i(14, 1), arrives, 120},
        {"unreachable goal", ringAroundTheGoal(), Vec2i(2, 2), ringGoal, blocked, 0},
        {"goal inside a building", building, Vec2i(2, 2), Vec2i(17, 17), endsBesideTheBuilding, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        layOut(c.maze);
        Unit *unit = worker(1, c.start);
        const Walk result = walk(unit, c.goal);
        EXPECT_LE(result.steps, c.maxSteps);
        switch (c.outcome) {
        case arrives:
            EXPECT_EQ(tsArrived, result.last);
            EXPECT_EQ(c.goal, unit->getPos());
            break;
        case endsBesideTheBuilding:
            // The hut's square is (16..17, 16..17).
            EXPECT_EQ(tsBlocked, result.last);
            EXPECT_EQ(1, std::max(std::max(16 - unit->getPos().x, unit->getPos().x - 17),
                                  std::max(16 - unit->getPos().y, unit->getPos().y - 17)))
                << cellPosText(unit->getPos());
            break;
        case blocked:
            // The whole reachable land was searched and no way was found:
            // no step, one more failed move, the limit untouched.
            EXPECT_EQ(tsBlocked, result.last);
            EXPECT_EQ(c.start, unit->getPos());
            EXPECT_EQ(1, pathOf(unit)->getBlockCount());
            EXPECT_LT(pathFinder->getFactionState(0).nodePoolCount, PathFinder::pathFindNodesAbsoluteMax);
            EXPECT_EQ(0u, unit->getPathfindFailedConsecutiveFrameCount());
            break;
        }
        EXPECT_FALSE(unit->getInBailOutAttempt());
    }
}

TEST_F(PathFinderTest, SearchesStopAtTheirNodeLimits) {
    // A U far larger than the pool: no search gets out of it.
    layOut(uTrap(64, 64, 32, 10, 20, 40));
    Unit *unit = worker(1, Vec2i(64, 60));
    const Vec2i goal(64, 4);
    const PathFinder::FactionState &state = pathFinder->getFactionState(0);
    EXPECT_EQ(PathFinder::pathFindNodesMax, state.useMaxNodeCount);

    struct Step {
        int limitAsked;
        int nodesUsed;
        uint32_t failuresAfter;
    } const steps[] = {
        // 2000 asked, the pool holds 900.
        {-1, 900, 1},
        {PathFinder::pathFindNodesAbsoluteMax, 900, 2},
        {-1, 900, 3},
        // From the third cut search in a row the limit is 200.
        {-1, 200, 4},
        // A smaller limit stays.
        {PathFinder::bailOutNodeLimit, 40, 5},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.limitAsked);
        // A cut search still leads toward the goal.
        EXPECT_EQ(tsMoving, pathFinder->aStar(unit, goal, false, -1, step.limitAsked));
        EXPECT_EQ(step.nodesUsed, state.nodePoolCount);
        EXPECT_EQ(step.failuresAfter, unit->getPathfindFailedConsecutiveFrameCount());
        EXPECT_LT(pathOf(unit)->getQueue().back().y, 60);
    }
    // The whole pool asked and used: kept for the unit's next searches.
    unit->setPathfindFailedConsecutiveFrameCount(0);
    pathFinder->aStar(unit, goal, false, -1, PathFinder::pathFindNodesAbsoluteMax);
    EXPECT_TRUE(unit->getUsePathfinderExtendedMaxNodes());
    pathFinder->aStar(unit, goal, false, -1, -1);
    EXPECT_FALSE(unit->getUsePathfinderExtendedMaxNodes());
}

TEST_F(PathFinderTest, AWalledInUnitIsBlockedThenStuckAndThenLeftAlone) {
    layOut(Rows(16, "................"));
    const Vec2i start(10, 10);
    Unit *unit = worker(1, start);
    int id = 2;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            if (i != 0 || j != 0) {
                born(id++, unitType(south, "peasant"), southFaction, start + Vec2i(i, j));
            }
        }
    }
    const Vec2i goal(25, 25);
    match->world.setFrameCount(100);

    // The worker's answer serves the main thread, which makes no search of
    // its own until the precache is cleared.
    const PathFinder::FactionState &state = pathFinder->getFactionState(0);
    std::thread([&] { EXPECT_EQ(tsBlocked, pathFinder->findPath(unit, goal, nullptr, 0)); }).join();
    EXPECT_EQ(tsBlocked, state.precachedTravelState.at(1));
    EXPECT_EQ(0, pathOf(unit)->getBlockCount());
    EXPECT_EQ(tsBlocked, pathFinder->findPath(unit, goal));
    EXPECT_EQ(1, pathOf(unit)->getBlockCount());
    EXPECT_EQ(0, state.nodePoolCount);
    pathFinder->clearAllUnitPrecaches();
    pathOf(unit)->clear();

    for (int call = 1; call <= 40; ++call) {
        bool wasStuck = false;
        ASSERT_EQ(tsBlocked, pathFinder->findPath(unit, goal, &wasStuck));
        EXPECT_EQ(call, pathOf(unit)->getBlockCount());
        EXPECT_EQ(1, state.nodePoolCount) << "the search starts and ends at once";
        EXPECT_EQ(call >= 20, pathOf(unit)->isBlocked());
        EXPECT_EQ(call >= 40, pathOf(unit)->isStuck());
        // The way out is tried once the unit is stuck; all 8 sides refuse.
        EXPECT_EQ(call == 40, wasStuck) << call;
    }
    EXPECT_EQ(goal, unit->getLastStuckPos());
    EXPECT_EQ(100u, unit->getLastStuckFrame());
    EXPECT_FALSE(unit->getInBailOutAttempt());
    EXPECT_EQ(scStop, unit->getCurrSkill()->getClass());

    // Within the tolerance no search is made: the count stands.
    match->world.setFrameCount(250);
    EXPECT_EQ(tsBlocked, pathFinder->findPath(unit, goal));
    EXPECT_EQ(40, pathOf(unit)->getBlockCount());
    // Beyond the longest tolerance (600 frames) it searches again.
    match->world.setFrameCount(701);
    EXPECT_EQ(tsBlocked, pathFinder->findPath(unit, goal));
    EXPECT_EQ(41, pathOf(unit)->getBlockCount());
}

TEST_F(PathFinderTest, AStuckUnitHeadsForACellNearAnUnreachableGoal) {
    layOut(ringAroundTheGoal());
    Unit *unit = worker(1, Vec2i(22, 2));
    for (int i = 0; i < 39; ++i) {
        pathOf(unit)->incBlockCount();
    }
    const Vec2i targetBefore = unit->getTargetPos();
    bool wasStuck = false;
    EXPECT_EQ(tsMoving, pathFinder->findPath(unit, ringGoal, &wasStuck));
    EXPECT_TRUE(wasStuck);
    EXPECT_FALSE(unit->getInBailOutAttempt());
    // Either scan order starts at a corner 20 cells from the unit, beyond
    // what a search of 40 nodes reaches.
    EXPECT_EQ(PathFinder::bailOutNodeLimit, pathFinder->getFactionState(0).nodePoolCount);
    // The new path waits for the next step: no target, no stop.
    EXPECT_EQ(targetBefore, unit->getTargetPos());
    EXPECT_FALSE(pathOf(unit)->isEmpty());
    EXPECT_EQ(tsMoving, pathFinder->findPath(unit, ringGoal));
    EXPECT_EQ(1, chebyshev(unit->getPos(), unit->getTargetPos()));
}

TEST_F(PathFinderTest, TheBailOutFlagIsClearedWhenItsSearchFails) {
    layOut(ringAroundTheGoal());
    Unit *unit = worker(1, Vec2i(22, 2));
    for (int i = 0; i < 39; ++i) {
        pathOf(unit)->incBlockCount();
    }
    // A main-thread step made from another thread: the bail-out search
    // finds a path and fails to store it in the unit's path.
    std::string error;
    std::thread([&] { error = errorOf([&] { pathFinder->findPath(unit, ringGoal); }); }).join();
    EXPECT_NE(std::string::npos, error.find("Invalid access to UnitPathBasic add from outside main thread")) << error;
    EXPECT_FALSE(unit->getInBailOutAttempt());
    // The search lists were emptied too: the next way out works.
    for (int i = pathOf(unit)->getBlockCount(); i < 39; ++i) {
        pathOf(unit)->incBlockCount();
    }
    EXPECT_EQ(tsMoving, pathFinder->findPath(unit, ringGoal));
}

TEST_F(PathFinderTest, FactionIndexesOutsideTheStatesAreRefused) {
    layOut(Rows(8, "........"));
    Faction *faction = nullptr;
    while (match->world.getFactionCount() < 9) {
        faction = match->addFaction(north, 2, tree.get(), false);
    }
    Unit *unit = born(1, unitType(north, "worker"), faction, Vec2i(2, 2));
    ASSERT_EQ(8, unit->getFactionIndex());
    EXPECT_EQ(0u, errorOf([&] { pathFinder->findPath(unit, Vec2i(8, 8)); })
                      .find("Invalid faction index 8 for the path finder, which keeps factions 0 to 7"));
    EXPECT_NE("", errorOf([&] { pathFinder->aStar(unit, Vec2i(8, 8), false, -1); }));
    EXPECT_NE("", errorOf([&] { pathFinder->getFactionState(-1); }));
    // The precache operations leave such a unit alone.
    pathFinder->invalidateUnitPrecache(unit);
    pathFinder->eraseUnitPrecache(unit);
    pathFinder->invalidateUnitPrecache(nullptr);
}

TEST_F(PathFinderTest, AWorkersPrecachedPathIsThePathTheMainThreadFinds) {
    const Rows maze = uTrap(16, 16, 7, 3, 3, 8);
    const Vec2i start(14, 12);
    const Vec2i goal(14, 1);
    layOut(maze);
    Unit *unit = worker(1, start);

    // The worker searches on its own thread and changes nothing of the unit
    // nor of the faction's generator: its draws come from a copy.
    const PathFinder::FactionState &state = pathFinder->getFactionState(0);
    const int32_t generatorBefore = state.random.getLastNumber();
    TravelState workerState = tsImpossible;
    std::thread([&] { workerState = pathFinder->findPath(unit, goal, nullptr, 0); }).join();
    ASSERT_EQ(tsMoving, workerState);
    EXPECT_TRUE(pathOf(unit)->isEmpty());
    EXPECT_EQ(start, unit->getPos());
    EXPECT_EQ(generatorBefore, state.random.getLastNumber());
    EXPECT_EQ(tsMoving, state.precachedTravelState.at(1));
    const PathFinder::FactionState::Cells precached = state.precachedPath.at(1);
    ASSERT_FALSE(precached.empty());
    EXPECT_LE(precached.size(), UnitPathBasic::maxKeptCells) << "only what the main thread takes of the answer";

    // A second path finder in the same state searches on the main thread.
    PathFinder mainOnly;
    mainOnly.init(&map());
    ASSERT_EQ(tsMoving, mainOnly.findPath(unit, goal));
    std::vector<Vec2i> mainPath{unit->getTargetPos()};
    for (const Vec2i &cell : pathOf(unit)->getQueue()) {
        mainPath.push_back(cell);
    }
    ASSERT_LE(mainPath.size(), precached.size());
    EXPECT_EQ(mainPath, std::vector<Vec2i>(precached.begin(), precached.begin() + mainPath.size()));

    // The main thread of the first path finder takes the precache: the same
    // cells, and its generator where its own search would have left it.
    pathOf(unit)->clear();
    unit->setPathfindFailedConsecutiveFrameCount(0);
    ASSERT_EQ(tsMoving, pathFinder->findPath(unit, goal));
    std::vector<Vec2i> takenPath{unit->getTargetPos()};
    for (const Vec2i &cell : pathOf(unit)->getQueue()) {
        takenPath.push_back(cell);
    }
    EXPECT_EQ(mainPath, takenPath);
    EXPECT_EQ(mainOnly.getFactionState(0).random.getLastNumber(), state.random.getLastNumber());
    EXPECT_EQ(0, state.nodePoolCount) << "no search of its own";
    EXPECT_EQ(tsImpossible, state.precachedTravelState.at(1)) << "an answer serves one search";

    // A precache whose second cell became blocked is dropped and the main
    // thread searches around the newcomer.
    pathOf(unit)->clear();
    std::thread([&] { pathFinder->findPath(unit, goal, nullptr, 0); }).join();
    const Vec2i blocker = state.precachedPath.at(1).at(1);
    born(50, unitType(south, "peasant"), southFaction, blocker);
    ASSERT_EQ(tsMoving, pathFinder->findPath(unit, goal));
    EXPECT_EQ(tsImpossible, state.precachedTravelState.at(1));
    for (const Vec2i &cell : pathOf(unit)->getQueue()) {
        EXPECT_NE(blocker, cell);
    }
}

// The main thread takes a worker's answer only for the very search it would
// make itself: from the same cell to the same goal, on the same cells, with
// the generator where the worker's copy started. Whatever changed in
// between, its step is the one a path finder without workers makes.
TEST_F(PathFinderTest, AWorkersAnswerServesOnlyTheSearchTheMainThreadWouldMake) {
    struct Case {
        const char *change;
        bool taken;
    };
    const Case cases[] = {
        {"nothing", true},
        {"a unit beside the path", false},
        {"a solid object on the path", false},
        {"the ground beside the path sank under water", false},
        {"another search drew first", false},
        {"another goal", false},
        {"the unit stepped", false},
        // The goal is free: its test of the nearest free position read the
        // goal's own cell and none of the square it may try around it.
        {"a unit near the goal, where neither the search nor its goal's test looked", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        const std::string change = c.change;
        layOut(uTrap(16, 16, 7, 3, 3, 8));
        // Dry ground, 1.5 above the water's test limit.
        map().setHeightFactor(1.0f);
        map().setWaterLevel(0.0f);
        Unit *unit = worker(1, Vec2i(14, 12));
        Unit *other = worker(2, Vec2i(2, 28));
        Vec2i goal(14, 1);
        std::thread([&] { pathFinder->findPath(unit, goal, nullptr, 1); }).join();
        const PathFinder::FactionState &state = pathFinder->getFactionState(0);
        const PathFinder::FactionState::Cells precached = state.precachedPath.at(1);
        ASSERT_GE(precached.size(), 3u);
        // Off the path but where the search looked.
        Vec2i beside = precached[2] + Vec2i(1, 0);
        while (std::find(precached.begin(), precached.end(), beside) != precached.end() || isSolid(beside)) {
            beside = beside + Vec2i(1, 0);
        }
        if (change == "a unit beside the path") {
            born(50, unitType(south, "peasant"), southFaction, beside);
        } else if (change == "the ground beside the path sank under water") {
            map().setCellHeight(beside, map().getWaterLevel() - 100.0f);
            ASSERT_TRUE(map().isUnderWater(beside));
        } else if (change == "a solid object on the path") {
            const Vec2i surfacePos = Map::toSurfCoords(precached[2]);
            const Vec2i cellPos = Map::toUnitCoords(surfacePos);
            map().getSurfaceCell(surfacePos)->setObject(std::unique_ptr<Object>(
                new Object(nullptr, Shared::Graphics::Vec3f(cellPos.x, 0, cellPos.y), cellPos)));
        } else if (change == "another search drew first") {
            ASSERT_EQ(tsMoving, pathFinder->findPath(other, Vec2i(30, 28)));
        } else if (change == "another goal") {
            goal = Vec2i(18, 1);
        } else if (change == "the unit stepped") {
            moveTo(unit, precached[0]);
        } else if (change == "a unit near the goal, where neither the search nor its goal's test looked") {
            const PathFinder::PrecachedSearch &record = state.precachedSearch.at(1);
            const auto inArea = [](const Vec2i &cell, const Vec2i &low, const Vec2i &high) {
                return cell.x >= low.x && cell.y >= low.y && cell.x <= high.x && cell.y <= high.y;
            };
            Vec2i near = goal;
            for (int dx = -10; dx <= 10 && near == goal; ++dx) {
                for (int dy = -10; dy <= 10 && near == goal; ++dy) {
                    const Vec2i cell = goal + Vec2i(dx, dy);
                    if (map().isInside(cell) && !isSolid(cell) && !inArea(cell, record.areaMin, record.areaMax) &&
                        !inArea(cell, record.goalAreaMin, record.goalAreaMax)) {
                        near = cell;
                    }
                }
            }
            ASSERT_NE(goal, near) << "a free cell within the goal's square, outside both areas";
            born(50, unitType(south, "peasant"), southFaction, near);
        }

        // What a path finder without workers does from here.
        XmlTree saved;
        saved.init("UnitUpdater");
        pathFinder->saveGame(saved.getRootNode());
        PathFinder inlineFinder;
        inlineFinder.init(&map());
        inlineFinder.loadGame(saved.getRootNode());
        const Vec2i targetBefore = unit->getTargetPos();
        const uint32_t failedBefore = unit->getPathfindFailedConsecutiveFrameCount();
        ASSERT_EQ(tsMoving, inlineFinder.findPath(unit, goal));
        const std::vector<Vec2i> inlineSteps = stepsOf(unit);
        const uint32_t inlineFailed = unit->getPathfindFailedConsecutiveFrameCount();
        pathOf(unit)->clear();
        unit->setTargetPos(targetBefore);
        unit->setPathfindFailedConsecutiveFrameCount(failedBefore);

        ASSERT_EQ(tsMoving, pathFinder->findPath(unit, goal));
        EXPECT_EQ(inlineSteps, stepsOf(unit));
        EXPECT_EQ(inlineFinder.getFactionState(0).random.getLastNumber(), state.random.getLastNumber());
        EXPECT_EQ(inlineFailed, unit->getPathfindFailedConsecutiveFrameCount());
        EXPECT_EQ(c.taken, state.nodePoolCount == 0) << "taken without a search of its own";
    }
}

TEST_F(PathFinderTest, TheNearestFreePositionLiesAsCloseToTheGoalAsTheTeamKnows) {
    Rows maze(16, "................");
    maze[8][8] = 'T';
    maze[2][10] = '#';
    layOut(maze);
    // The hut's square is (16..17, 16..17); the object's (20..21, 4..5).
    // readRadius: how far from the goal the positions tested lie, the cells
    // a worker's answer is checked on around the goal.
    struct Case {
        Vec2i unitPos;
        Vec2i goal;
        Vec2i nearest;
        int readRadius;
    } const cases[] = {
        {Vec2i(2, 2), Vec2i(10, 10), Vec2i(10, 10), 0},  // free: unchanged
        {Vec2i(2, 2), Vec2i(16, 16), Vec2i(15, 16), 1},   // beside it, the first of two alike
        {Vec2i(30, 20), Vec2i(17, 17), Vec2i(18, 17), 1},  // of two as near, the one nearer the unit
        {Vec2i(22, 4), Vec2i(21, 4), Vec2i(22, 4), 0},   // the unit is as near as any free cell
    };
    int id = 1;
    for (const Case &c : cases) {
        Unit *unit = worker(id++, c.unitPos);
        int readRadius = -1;
        EXPECT_EQ(c.nearest, pathFinder->computeNearestFreePos(unit, c.goal, &readRadius))
            << cellPosText(c.unitPos) << " to " << cellPosText(c.goal);
        EXPECT_EQ(c.readRadius, readRadius) << cellPosText(c.unitPos) << " to " << cellPosText(c.goal);
        moveTo(unit, Vec2i(31, id));
    }
    // Land the team never explored counts as free.
    map().getSurfaceCell(8, 8)->setExplored(0, false);
    map().getSurfaceCell(8, 8)->setVisible(0, false);
    Unit *unit = worker(id, Vec2i(2, 2));
    EXPECT_EQ(Vec2i(16, 16), pathFinder->computeNearestFreePos(unit, Vec2i(16, 16)));
}

class PathFinderSaveTest : public PathFinderTest {
protected:
    // The saved file's text of the path finder.
    std::string savedText(const PathFinder &finder, const std::string &name) {
        XmlTree tree;
        tree.init("UnitUpdater");
        finder.saveGame(tree.getRootNode());
        const std::string path = root.path() + name;
        tree.save(path);
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The path finder loaded from the text with one attribute replaced.
    std::string loadError(PathFinder &finder, std::string text, const std::string &from, const std::string &to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        if (at != std::string::npos) {
            text.replace(at, from.size(), to);
        }
        root.write("broken.xml", text);
        XmlTree tree;
        tree.load(root.path() + "broken.xml");
        return errorOf([&] { finder.loadGame(tree.getRootNode()); });
    }
};

TEST_F(PathFinderSaveTest, SaveLoadSaveGivesTheSameNode) {
    layOut(uTrap(16, 16, 7, 3, 3, 8));
    Unit *unit = worker(1, Vec2i(14, 12));
    ASSERT_EQ(tsMoving, pathFinder->findPath(unit, Vec2i(14, 1)));
    const std::string first = savedText(*pathFinder, "first.xml");

    XmlTree tree;
    tree.load(root.path() + "first.xml");
    const XmlNode *node = tree.getRootNode()->getChild("PathFinder");
    EXPECT_EQ("2000", node->getAttribute("pathFindNodesMax")->getValue());
    EXPECT_EQ("900", node->getAttribute("pathFindNodesAbsoluteMax")->getValue());
    ASSERT_EQ(8u, node->getChildList("factions").size());
    for (const XmlNode *faction : node->getChildList("factions")) {
        EXPECT_EQ(900u, faction->getChildList("nodePool").size());
    }
    const XmlNode *north = node->getChild("factions", 0);
    EXPECT_EQ(std::to_string(pathFinder->getFactionState(0).nodePoolCount),
              north->getAttribute("nodePoolCount")->getValue());
    EXPECT_NE("0", north->getAttribute("random")->getValue());
    EXPECT_EQ("-1", north->getChild("nodePool", 0)->getAttribute("prev")->getValue());
    EXPECT_EQ("0", north->getChild("nodePool", 1)->getAttribute("prev")->getValue());

    PathFinder loaded;
    loaded.init(&map());
    loaded.loadGame(tree.getRootNode());
    EXPECT_EQ(first, savedText(loaded, "second.xml"));
    EXPECT_EQ(pathFinder->getFactionState(0).random.getLastNumber(),
              loaded.getFactionState(0).random.getLastNumber());
    // The one item that is not read back: the limit is the default again.
    EXPECT_EQ(PathFinder::pathFindNodesMax, loaded.getFactionState(0).useMaxNodeCount);

    if (std::system("command -v xmllint > /dev/null 2>&1") == 0) {
        EXPECT_EQ(0, std::system(("xmllint --noout " + root.path() + "first.xml").c_str()));
    }
}

TEST_F(PathFinderSaveTest, BrokenSavedNodesAreRefusedAndChangeNothing) {
    layOut(Rows(8, "........"));
    Unit *unit = worker(1, Vec2i(2, 2));
    ASSERT_EQ(tsMoving, pathFinder->findPath(unit, Vec2i(12, 12)));
    const std::string good = savedText(*pathFinder, "good.xml");
    const std::size_t lastFaction = good.rfind("</factions>") + std::string("</factions>").size();
    const std::size_t ninthStart = good.rfind("<factions");
    const std::string ninthFaction = good.substr(ninthStart, lastFaction - ninthStart);

    struct Case {
        const char *from;
        std::string to;
        const char *error;
    } const cases[] = {
        {"</PathFinder>", ninthFaction + "</PathFinder>",
         "Saved path finder holds 9 \"factions\" elements, at most 8 are allowed"},
        {"next=\"-1\"", "next=\"950\"", "links next = 950, beyond the pool of 900 nodes"},
        {"prev=\"-1\"", "prev=\"900\"", "Saved path finder node 0 of faction 0 links prev = 900, beyond the pool of 900"},
        {"nodePoolCount=\"", "nodePoolCount=\"9", "Saved path finder node count 9"},
        {"random=\"0\"", "random=\"-1\"", "Saved path finder generator value -1 of faction 1 lies outside 0 to 714024"},
        {"random=\"0\"", "random=\"714025\"",
         "Saved path finder generator value 714025 of faction 1 lies outside 0 to 714024"},
        {"random=\"0\"", "random=\"x\"", "Error converting from string to int, found: [x]"},
        {"pos=\"x [", "pos=\"y [", "Invalid cell position text"},
        {" heuristic=\"", " heuristicX=\"", "node doesn't have a attribute named \"heuristic\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        const std::string error = loadError(*pathFinder, good, c.from, c.to);
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
        EXPECT_EQ(good, savedText(*pathFinder, "after.xml"));
    }
}

}  // namespace
