/*
 * Follows harvest orders through the unit updater: a worker walks to a patch, hits it, loads
 * units, delivers them at a store and searches for the next patch. Some tests run whole frames
 * until a condition holds; others place a worker in one exact state and call a single step with
 * -1, the value that lets the step take effect. The state to watch is the worker's load and
 * command, the amount left in the patch and the factions' caches of resource cells in use. A
 * script manager notes each delivery, and it must be bound again whenever a test builds a new
 * match.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime_error_text.h"
#include "type_instances/object.h"
#include "type_instances/resource.h"
#include "types/harvest_command_type.h"
#include "types/harvest_skill_type.h"
#include "types/resource_type.h"
#include "types/unit_type.h"
#include "updater_match.h"
#include "world/map.h"
#include "world/surface_cell.h"

using namespace Zorvan::Game;
using ZorvanTest::errorOf;

namespace {

// Records where the watched harvester stood at each delivery.
class DeliveryScript : public ZorvanTest::RecordingScript {
public:
    // The event carries no unit, so the position comes from the watched worker, which still stands
    // at the store at this moment. (-1, -1) marks a delivery made while none was watched.
    void onResourceHarvested() override {
        deliveries.push_back(watched != nullptr ? watched->getPos() : Vec2i(-1, -1));
    }
    // Not owned. Set by worker() to the latest worker made, so a newly bound match needs a new
    // worker before its first delivery.
    const Unit *watched = nullptr;
    // Grows across matches, because the script outlives each bindMatch(); a test that counts
    // deliveries per case has to clear it.
    std::vector<Vec2i> deliveries;
};

// A 32 x 32 cell match whose workers hit at a real pace (the fixture's
// harvest skill has no speed of its own) and gather gold and wood: 10 at
// most, one unit every 2 hits. Castles store gold, towers only wood.
class UnitUpdaterHarvestTest : public ZorvanTest::UpdaterMatch {
protected:
    // The base fixture first writes its files and builds a match; the worker is then changed on
    // disk and everything that came from the old tree is built again.
    void SetUp() override {
        UpdaterMatch::SetUp();
        // The match goes before the tree it was built on is replaced, so nothing in it refers to
        // freed types.
        match.reset();
        const std::string worker = root.path() + "techs/fixture_tree/factions/northmen/units/worker/worker.xml";
        std::string text = readFile(worker);
        replaceAll(text, "<name value=\"harvest_skill\" />", "<name value=\"harvest_skill\" /><speed value=\"300\" />");
        // The temporary stream closes at the end of this statement, so the file is complete when
        // the new tree reads it.
        std::ofstream(worker, std::ios::binary | std::ios::trunc) << text;
        tree.reset(new TechTree(TechTree::SearchPaths{root.path() + "techs/"}));
        Shared::Util::Checksum checksum;
        LoadedFileList loadedFiles;
        tree->loadByName("fixture_tree", {"northmen", "southmen"}, &checksum, loadedFiles, false);
        // The earlier faction type pointers belonged to the replaced tree, so both are fetched
        // again.
        north = tree->getTypeByName("northmen");
        south = tree->getTypeByName("southmen");
        // 16 surface cells a side, each two unit cells wide, make the 32 x 32 map.
        bindMatch(16);
        match->world.setScriptManager(&deliveryScript);
        // Stays valid when a test binds a new match, since the tree is not loaded again.
        gold = resource("gold");
    }

    // A patch on the surface cell of cellPos: its four cells hold it.
    void putResource(const Vec2i &cellPos, const char *name, int amount) {
        // Going to surface coordinates and back rounds down to the patch's corner: (12, 13)
        // becomes (6, 6) and then (12, 12). Any of the four cells can therefore name the patch.
        const Vec2i corner = Map::toUnitCoords(Map::toSurfCoords(cellPos));
        std::unique_ptr<Object> object(new Object(nullptr, Shared::Graphics::Vec3f(corner.x, 0, corner.y), corner));
        object->setResource(resource(name), corner);
        // Comes after setResource(), which gives the object the resource whose amount is set here.
        object->getResource()->setAmount(amount);
        match->map()->getSurfaceCell(Map::toSurfCoords(cellPos))->setObject(std::move(object));
    }
    // The amount left at the cell, -1 when no resource is there.
    int left(const Vec2i &cellPos) const {
        // A patch that is present but used up gives 0, one whose object or resource is gone gives
        // -1; the tests rely on the difference.
        const Object *object = match->map()->getSurfaceCell(Map::toSurfCoords(cellPos))->getObject();
        return object != nullptr && object->getResource() != nullptr ? object->getResource()->getAmount() : -1;
    }
    static const HarvestCommandType *harvestOf(const Unit *unit) {
        return static_cast<const HarvestCommandType *>(command(unit->getType(), "harvest"));
    }
    Unit *worker(int id, const Vec2i &pos, Faction *faction = nullptr) {
        Unit *u = unit(id, faction != nullptr ? faction : northFaction, "worker", pos);
        deliveryScript.watched = u;
        return u;
    }
    // Enters the cell in the unit's bad harvest positions as the live calls do:
    // the same failed target for five game seconds.
    void markBad(Unit *u, const Vec2i &cellPos) {
        // Starts the count for this cell. The call 201 frames later, with the same cell, enters it
        // in the list, and the null at the end clears the target so that the next cell starts a
        // count of its own. The world's frame counter stays moved on.
        u->setLastHarvestResourceTarget(&cellPos);
        match->world.setFrameCount(match->world.getFrameCount() + 201);
        u->setLastHarvestResourceTarget(&cellPos);
        u->setLastHarvestResourceTarget(nullptr);
    }
    static bool isHarvesting(const Unit *u) {
        // hasAnyCommand() is asked first, so an idle unit gives false without its current command
        // being read.
        return u->hasAnyCommand() && u->getCurrCommand()->getCommandType()->getClass() == ccHarvest;
    }
    int64_t harvested(const Faction *faction) const {
        return match->world.getStats()->getResourcesHarvested(faction->getIndex());
    }

    DeliveryScript deliveryScript;
    const ResourceType *gold = nullptr;
};

TEST_F(UnitUpdaterHarvestTest, AWorkerCarriesAPatchToTheNearestStoreUntilItIsGoneAndGoesOnToTheNext) {
    // From the patch at (12, 12) this castle is about 14 cells away and the one at (26, 26) about
    // 20, so each load should come here.
    Unit *nearCastle = unit(1, northFaction, "castle", Vec2i(2, 2));
    unit(2, northFaction, "castle", Vec2i(26, 26));
    putResource(Vec2i(12, 12), "gold", 25);
    putResource(Vec2i(18, 12), "gold", 100);
    Unit *w = worker(3, Vec2i(8, 8));
    order(w, "harvest", Vec2i(12, 12));

    // runUntil() gives back its limit when the condition does not come true, hence the strict
    // comparison here and below.
    ASSERT_LT(runUntil([&] { return deliveryScript.deliveries.size() == 3; }, 30000), 30000);
    // 10, 10 and the last 5: all of the patch and nothing more.
    EXPECT_EQ(525, amount(northFaction, "gold"));
    EXPECT_EQ(25, harvested(northFaction));
    EXPECT_EQ(0, w->getLoadCount());
    EXPECT_EQ(-1, left(Vec2i(12, 12)));
    for (const Vec2i &at : deliveryScript.deliveries) {
        // The distance is measured to the castle's centre while the worker stands beside its
        // walls, so a few cells have to be allowed.
        EXPECT_LT(Map::cellDistance(at, nearCastle->getCenteredPos()), 4.0f) << "delivered at the nearest store";
    }
    // The cell the last hit used the patch up on leaves every faction's cache;
    // the patch's other cells may stay cached from the walk past them, which
    // the lookups pass over because they hold no resource any more.
    const Vec2i lastHit = w->getLastHarvestedResourcePos();
    // Compared in surface coordinates, as any of the patch's four cells may have been the last one
    // hit: 12 and 13 both halve to 6.
    EXPECT_EQ(Vec2i(6, 6), Map::toSurfCoords(lastHit));
    for (const Faction *faction : {northFaction, southFaction, westFaction}) {
        EXPECT_EQ(0, faction->getResourceTargetUseCount(lastHit)) << "no cache keeps the used-up cell";
    }

    // The search around the old patch finds the next one.
    ASSERT_LT(runUntil([&] { return w->getCurrSkill()->getClass() == scHarvest; }, 10000), 10000);
    // The second patch at (18, 12), halved. Its amount only starts to drop once the walk is over
    // and hits are counted.
    EXPECT_EQ(Vec2i(9, 6), Map::toSurfCoords(w->getTargetPos()));
    EXPECT_GE(northFaction->getResourceTargetUseCount(w->getTargetPos()), 1);
    ASSERT_LT(runUntil([&] { return left(Vec2i(18, 12)) < 100; }, 2000), 2000);
    EXPECT_TRUE(isHarvesting(w));
}

// Next to a castle that stores gold, with the order's cell holding gold,
// wood or nothing: one step delivers first or walks on to the resource.
TEST_F(UnitUpdaterHarvestTest, OneStepDeliversFirstOrWalksToTheResourceByTheLoadAndTheOrder) {
    // One row: what the worker carries, what lies at the order's cell and how the single step must
    // end. Delivered and finished exclude each other; with neither, the worker has to be walking.
    struct Case {
        const char *name;
        int load;
        const char *loadType;      // null: none
        const char *orderOnto;     // the resource at the order's cell, null: none
        bool returnFirst;
        int delivered;             // -1: nothing delivered
        bool finished;             // the order ended (no store for the load)
    };
    const Case cases[] = {
        {"empty-handed", 0, "gold", "gold", false, -1, false},
        {"partly loaded, same kind", 3, "gold", "gold", false, -1, false},
        {"full", 10, "gold", "gold", false, 10, false},
        {"another kind at the order's cell", 3, "gold", "wood", false, 3, false},
        {"nothing at the order's cell", 3, "gold", nullptr, false, 3, false},
        {"return first", 3, "gold", "gold", true, 3, false},
        {"no store for the load", 3, "stone", "gold", false, -1, true},
        {"a load without a kind", 3, nullptr, "gold", false, -1, true},
    };
    int id = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new match per row, so neither stock nor units from the row before can decide the
        // outcome.
        bindMatch(16);
        match->world.setScriptManager(&deliveryScript);
        unit(++id, northFaction, "castle", Vec2i(2, 2));
        const Vec2i orderPos(20, 20);
        if (c.orderOnto != nullptr) {
            putResource(orderPos, c.orderOnto, 100);
        }
        // Right beside the castle, so a delivery needs no walking and fits into one step.
        Unit *w = worker(++id, Vec2i(5, 3));
        const ResourceType *loadType = c.loadType != nullptr ? resource(c.loadType) : nullptr;
        w->setLoad(loadType, c.load);
        order(w, "harvest", orderPos);
        if (c.returnFirst) {
            // State type 2 with value 1 tells the harvest step to deliver before anything else. It
            // is the same mark that the return order leaves on its harvest command, and it is set
            // after order() because it belongs to that command.
            w->getCurrCommand()->setStateType(2);
            w->getCurrCommand()->setStateValue(1);
        }
        // A load without a kind has no stock to compare, and its null name must not reach
        // amount().
        const int before = loadType != nullptr ? amount(northFaction, c.loadType) : 0;
        updater()->updateHarvest(w, -1);

        if (c.delivered >= 0) {
            EXPECT_EQ(before + c.delivered, amount(northFaction, c.loadType));
            EXPECT_EQ(0, w->getLoadCount());
            EXPECT_EQ(loadType, w->getLoadType()) << "a delivery keeps the kind";
            // The worker stands still after delivering and keeps its order; the walk back is left
            // to a later step.
            EXPECT_EQ(scStop, w->getCurrSkill()->getClass());
            EXPECT_EQ(orderPos, w->getCurrCommand()->getPos()) << "back to where the order was given";
        } else {
            EXPECT_EQ(c.load, w->getLoadCount());
            if (loadType != nullptr) {
                EXPECT_EQ(before, amount(northFaction, c.loadType));
            }
        }
        // An order whose load fits no store is dropped with the load still in hand, instead of
        // sending the worker off with goods it cannot deliver.
        EXPECT_EQ(c.finished, !isHarvesting(w));
        if (c.delivered < 0 && !c.finished) {
            EXPECT_EQ(scMove, w->getCurrSkill()->getClass()) << "on its way to the resource";
        }
    }
}

TEST_F(UnitUpdaterHarvestTest, ADeliveryCountsInFullAndGivesAComputerFactionItsMultiplier) {
    struct Case {
        ControlType control;
        int multiplierIndex;
        int load;
        int startGold;
        int expectedGold;
        int expectedHarvested;
    };
    // The indexes fit a factor of index + 5 tenths: 5 leaves the load as it is, and 9 turns 7 into
    // 7 x 14 / 10 = 9.8, cut to 9. The human rows ignore the index. In the last row 998 + 7 would
    // be 1005, so the stock stops at 1000 while 7 are counted as harvested.
    const Case cases[] = {
        {ctHuman, 3, 7, 500, 507, 7},
        {ctCpu, 3, 7, 500, 505, 5},  // 7 x 8 / 10, cut
        {ctCpu, 5, 7, 500, 507, 7},
        {ctCpuMega, 9, 7, 500, 509, 9},
        // The store caps the stock, never the statistic or the emptied load.
        {ctHuman, 5, 7, 998, 1000, 7},
    };
    int id = 300000;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.control) + " index " + std::to_string(c.multiplierIndex));
        bindMatch(16);
        match->world.setScriptManager(&deliveryScript);
        // Takes index 3, after the fixture's own three factions. The same index is passed to
        // init() and to the multiplier setting, and they have to agree for the multiplier to reach
        // this faction.
        Faction *faction = match->world.addFaction();
        faction->init(north, c.control, tree.get(), &match->world, 3, 2, 3, false, true, nullptr, false);
        match->game.getGameSettings()->setResourceMultiplierIndex(3, c.multiplierIndex);
        unit(++id, faction, "castle", Vec2i(2, 2));
        // Adds the difference, so the stock is exactly startGold whatever the faction began with.
        faction->incResourceAmount(gold, c.startGold - amount(faction, "gold"));
        putResource(Vec2i(20, 20), "gold", 100);
        Unit *w = worker(++id, Vec2i(5, 3), faction);
        w->setLoad(gold, c.load);
        w->giveCommand(new Command(command(w->getType(), "harvest"), Vec2i(20, 20)));
        // Without the return-first mark a load of 7 out of 10 would send the worker on to the
        // patch, and this one step would deliver nothing.
        w->getCurrCommand()->setStateType(2);
        w->getCurrCommand()->setStateValue(1);
        updater()->updateHarvest(w, -1);
        EXPECT_EQ(c.expectedGold, amount(faction, "gold"));
        EXPECT_EQ(c.expectedHarvested, harvested(faction));
        EXPECT_EQ(0, w->getLoadCount());
        // One delivery per row; the list is emptied afterwards because the script is shared by all
        // the rows.
        EXPECT_EQ(1u, deliveryScript.deliveries.size());
        deliveryScript.deliveries.clear();
    }
}

// A worker beside a patch: the first step starts hitting, every second hit
// loads one unit taken from the patch.
TEST_F(UnitUpdaterHarvestTest, HitsLoadOneUnitEverySecondHitUntilFullOrThePatchIsGone) {
    // One row: the patch and load at the start, the hits made after the starting step, and what
    // worker and patch must hold at the end.
    struct Case {
        const char *name;
        int patch;
        int startLoad;
        int hits;
        int load;
        int left;  // -1: gone
    };
    const Case cases[] = {
        {"a patch of 3", 3, 0, 6, 3, -1},
        {"a patch of 1 goes with the first unit", 1, 0, 2, 1, -1},
        // A patch already used up gives nothing more.
        {"a patch of 0", 0, 0, 2, 0, -1},
        {"the tenth unit fills the load", 100, 9, 2, 10, 99},
    };
    int id = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bindMatch(16);
        putResource(Vec2i(12, 12), "gold", c.patch);
        Unit *w = worker(++id, Vec2i(11, 12));
        w->setLoad(gold, c.startLoad);
        order(w, "harvest", Vec2i(12, 12));
        // This step only starts the harvest skill and marks the cell as in use. It counts as no
        // hit, so the loop below starts at 1 with nothing loaded yet.
        updater()->updateHarvest(w, -1);
        ASSERT_EQ(scHarvest, w->getCurrSkill()->getClass());
        EXPECT_EQ(Vec2i(12, 12), w->getTargetPos());
        EXPECT_EQ(gold, w->getLoadType());
        EXPECT_EQ(1, northFaction->getResourceTargetUseCount(Vec2i(12, 12)));
        for (int hit = 1; hit <= c.hits; ++hit) {
            updater()->updateHarvest(w, -1);
            // The last hit is left out because it ends the harvesting, by a full load or an empty
            // patch, and the skill is then the stop skill.
            if (hit < c.hits) {
                ASSERT_EQ(scHarvest, w->getCurrSkill()->getClass()) << "hit " << hit;
                // The progress counter runs 1, 0, 1, 0 and a unit is loaded each time it returns
                // to 0. After hit 3 it is 1 and the load has grown by 3 / 2 = 1.
                EXPECT_EQ(hit % 2, w->getProgress2()) << "hit " << hit;
                EXPECT_EQ(c.startLoad + hit / 2, w->getLoadCount()) << "hit " << hit;
            }
        }
        EXPECT_EQ(c.load, w->getLoadCount());
        EXPECT_EQ(c.left, left(Vec2i(12, 12)));
        EXPECT_EQ(scStop, w->getCurrSkill()->getClass()) << "standing loaded";
        EXPECT_EQ(Vec2i(12, 12), w->getLastHarvestedResourcePos());
        // Only a patch that is gone must leave the cache; the one with 99 left is not checked
        // here.
        if (c.left < 0) {
            EXPECT_EQ(0, northFaction->getResourceTargetUseCount(Vec2i(12, 12)));
        }
    }
}

// With an index of 0 or more in place of -1, the step may look but not act. One worker is tested
// before its walk and one in the middle of hitting, since the two take different paths through the
// step.
TEST_F(UnitUpdaterHarvestTest, TheWorkersPassOfAHarvestChangesNothing) {
    putResource(Vec2i(12, 12), "gold", 50);
    Unit *walker = worker(1, Vec2i(2, 2));
    order(walker, "harvest", Vec2i(12, 12));
    Unit *hitter = worker(2, Vec2i(11, 12));
    order(hitter, "harvest", Vec2i(12, 12));
    // A real step first, so that the hitter has the harvest skill and a target before the pass
    // under test.
    updater()->updateHarvest(hitter, -1);
    ASSERT_EQ(scHarvest, hitter->getCurrSkill()->getClass());
    const int uses = northFaction->getResourceTargetUseCount(Vec2i(12, 12));
    for (Unit *u : {walker, hitter}) {
        const SkillType *skill = u->getCurrSkill();
        const Vec2i orderPos = u->getCurrCommand()->getPos();
        // A real step would show at once: it would set the walker moving and take the hitter's
        // progress counter to 1.
        updater()->updateHarvest(u, 7);
        EXPECT_EQ(skill, u->getCurrSkill());
        EXPECT_EQ(orderPos, u->getCurrCommand()->getPos());
        EXPECT_EQ(0, u->getLoadCount());
        EXPECT_EQ(0, u->getProgress2());
    }
    EXPECT_EQ(50, left(Vec2i(12, 12)));
    EXPECT_EQ(uses, northFaction->getResourceTargetUseCount(Vec2i(12, 12)));
}

TEST_F(UnitUpdaterHarvestTest, HittingWithoutALoadKindSearchesAgainInsteadOfFailing) {
    putResource(Vec2i(12, 12), "gold", 50);
    Unit *w = worker(1, Vec2i(11, 12));
    // The order points at an empty cell while skill and target are set by hand to a patch
    // elsewhere. The load kind, which the normal first hit would have set, is therefore still
    // null.
    order(w, "harvest", Vec2i(16, 16));
    w->setCurrSkill(harvestOf(w)->getHarvestSkillType());
    w->setTargetPos(Vec2i(12, 12));
    ASSERT_EQ(nullptr, w->getLoadType());
    updater()->updateHarvest(w, -1);
    EXPECT_EQ(scStop, w->getCurrSkill()->getClass());
    ASSERT_TRUE(isHarvesting(w));
    // The nearest gold cell in the scan around (16, 16).
    EXPECT_EQ(Vec2i(13, 13), w->getCurrCommand()->getPos());
    // The target held gold all along, yet nothing was taken from it: without a kind the step goes
    // back to searching.
    EXPECT_EQ(50, left(Vec2i(12, 12)));

    // Nothing around: the order ends.
    Unit *lone = worker(2, Vec2i(28, 28));
    // The patch is some 24 cells from (30, 30), out of the scan's reach. The target still names
    // it, which shows that the scan starts from the order's cell and not from the target.
    order(lone, "harvest", Vec2i(30, 30));
    lone->setCurrSkill(harvestOf(lone)->getHarvestSkillType());
    lone->setTargetPos(Vec2i(12, 12));
    updater()->updateHarvest(lone, -1);
    EXPECT_FALSE(isHarvesting(lone));
}

// A worker whose own list is empty takes any cell that fits. Once it has given up on one itself,
// cells that other workers of its faction gave up on are skipped too.
TEST_F(UnitUpdaterHarvestTest, TheSearchSkipsCellsGivenUpOnlyOnceTheUnitGaveUpOnOne) {
    putResource(Vec2i(10, 10), "gold", 50);
    Unit *peer = worker(1, Vec2i(2, 2));
    markBad(peer, Vec2i(10, 10));
    Unit *w = worker(2, Vec2i(4, 2));
    order(w, "harvest", Vec2i(10, 10));
    ASSERT_TRUE(updater()->searchForResource(w, harvestOf(w)));
    EXPECT_EQ(Vec2i(10, 10), w->getCurrCommand()->getPos()) << "an empty list of its own takes the first cell";

    // A cell without any resource: its only purpose is to make the worker's own list non-empty.
    markBad(w, Vec2i(0, 0));
    w->getCurrCommand()->setPos(Vec2i(10, 10));
    ASSERT_TRUE(updater()->searchForResource(w, harvestOf(w)));
    // (10, 11) comes before (11, 10), so the scan runs along y before moving to the next x.
    EXPECT_EQ(Vec2i(10, 11), w->getCurrCommand()->getPos()) << "the peer's bad cell is skipped";

    w->getCurrCommand()->setPos(Vec2i(30, 30));
    // A failed search leaves the command's position alone, so the caller can still see where the
    // order was meant to go.
    EXPECT_FALSE(updater()->searchForResource(w, harvestOf(w)));
    EXPECT_EQ(Vec2i(30, 30), w->getCurrCommand()->getPos());
}

TEST_F(UnitUpdaterHarvestTest, AHarvesterStuckOnItsWayTurnsToAnotherCellOrGivesUp) {
    // Walled in by three archers, the worker never reaches the patch; once
    // the path finder finds it stuck, it stops and looks around the order's
    // cell for one it has not given up on.
    struct Case {
        const char *name;
        std::vector<Vec2i> givenUp;
        bool keepsOrder;
    };
    const Case cases[] = {
        {"one cell given up", {Vec2i(20, 20)}, true},
        {"the whole patch given up", {Vec2i(20, 20), Vec2i(20, 21), Vec2i(21, 20), Vec2i(21, 21)}, false},
    };
    // Each case starts in a new match, because the cells given up on are kept with units and
    // faction and would carry over.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bindMatch(16);
        match->world.setScriptManager(&deliveryScript);
        putResource(Vec2i(20, 20), "gold", 50);
        // In the map's corner only three neighbouring cells exist, so three archers close off each
        // way out.
        Unit *w = worker(1, Vec2i(0, 0));
        int id = 10;
        for (const Vec2i &pos : {Vec2i(1, 0), Vec2i(0, 1), Vec2i(1, 1)}) {
            unit(id++, northFaction, "archer", pos);
        }
        for (const Vec2i &cell : c.givenUp) {
            markBad(w, cell);
        }
        order(w, "harvest", Vec2i(20, 20));
        int steps = 0;
        // Ends when the order is dropped, when it is moved to another cell, or after 500 steps,
        // which would mean that the worker was not found stuck at all.
        while (isHarvesting(w) && w->getCurrCommand()->getPos() == Vec2i(20, 20) && steps < 500) {
            updater()->updateHarvest(w, -1);
            ++steps;
        }
        EXPECT_GT(steps, 1) << "one failed search does not make the unit stuck";
        EXPECT_LT(steps, 500);
        EXPECT_EQ(c.keepsOrder, isHarvesting(w));
        if (c.keepsOrder) {
            EXPECT_EQ(Vec2i(20, 21), w->getCurrCommand()->getPos()) << "the first free cell in scan order";
        }
        EXPECT_EQ(scStop, w->getCurrSkill()->getClass());
        // The worker has not left its corner, so the change of mind came from failed path searches
        // and not from a walk.
        EXPECT_EQ(Vec2i(0, 0), w->getPos());
    }
}

TEST_F(UnitUpdaterHarvestTest, TheReturnOrderDeliversAtTheNearestStoreAndGoesBackToTheLastCellHit) {
    Unit *nearCastle = unit(1, northFaction, "castle", Vec2i(2, 2));
    // The return order names this castle, yet the delivery must happen at the other one: the store
    // is picked by distance, not taken from the order.
    Unit *farCastle = unit(2, northFaction, "castle", Vec2i(26, 26));
    putResource(Vec2i(12, 12), "gold", 100);
    Unit *w = worker(3, Vec2i(8, 8));
    w->setLoad(gold, 4);
    // The cell to go back to. It lies in the patch but is not its corner, so a position rounded to
    // the patch would be noticed.
    w->setLastHarvestedResourcePos(Vec2i(12, 13));
    ASSERT_EQ(crSuccess,
              w->giveCommand(new Command(w->getType()->getHarvestEmergencyReturnCommand(), farCastle)).code);
    // One step replaces the return order with a harvest order that has to deliver first. No
    // walking is needed yet, so the result can be read straight away.
    updater()->updateHarvestEmergencyReturn(w, -1);
    ASSERT_TRUE(isHarvesting(w));
    EXPECT_EQ(harvestOf(w), w->getCurrCommand()->getCommandType());
    EXPECT_EQ(2, w->getCurrCommand()->getStateType());
    EXPECT_EQ(1, w->getCurrCommand()->getStateValue());
    EXPECT_EQ(Vec2i(12, 13), w->getCurrCommand()->getOriginalPos());
    // The return order was replaced, not left in the queue beside the new one.
    EXPECT_EQ(1, w->getCommandSize());

    ASSERT_LT(runUntil([&] { return !deliveryScript.deliveries.empty(); }, 10000), 10000);
    EXPECT_LT(Map::cellDistance(deliveryScript.deliveries[0], nearCastle->getCenteredPos()), 4.0f);
    // The starting 500 and the load of 4.
    EXPECT_EQ(504, amount(northFaction, "gold"));
    EXPECT_EQ(Vec2i(12, 13), w->getCurrCommand()->getPos());
    ASSERT_LT(runUntil([&] { return w->getCurrSkill()->getClass() == scHarvest; }, 10000), 10000);
    // Any cell of the patch will do, as the worker hits the one it reaches.
    EXPECT_EQ(Vec2i(6, 6), Map::toSurfCoords(w->getTargetPos()));
}

TEST_F(UnitUpdaterHarvestTest, TheReturnOrderChangesNothingWithoutAStoreOfItsOwnForTheLoad) {
    // Each row offers a store that fails for one reason only: the wrong kind, not finished, or not
    // the worker's own.
    struct Case {
        const char *name;
        const char *store;
        int faction;  // 0 own, 2 another faction
        bool beingBuilt;
    };
    const Case cases[] = {
        {"a store of wood only", "tower", 0, false},
        {"a store still being built", "castle", 0, true},
        {"a store of another faction", "castle", 2, false},
    };
    int id = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bindMatch(16);
        Faction *owner = c.faction == 0 ? northFaction : westFaction;
        Unit *store = unit(++id, owner, c.store, Vec2i(10, 10));
        if (c.beingBuilt) {
            // The skill alone makes the castle count as unfinished; its type and position are the
            // same as those of a usable store.
            store->setCurrSkill(scBeBuilt);
        }
        Unit *w = worker(++id, Vec2i(4, 4));
        w->setLoad(gold, 4);
        ASSERT_EQ(crSuccess, w->giveCommand(new Command(w->getType()->getHarvestEmergencyReturnCommand(), store)).code);
        const Command *given = w->getCurrCommand();
        updater()->updateHarvestEmergencyReturn(w, -1);
        // The same command object, so the order was neither replaced nor ended, and a store that
        // becomes usable later can still serve it.
        EXPECT_EQ(given, w->getCurrCommand());
        EXPECT_EQ(4, w->getLoadCount());
    }
}

// The harvest order is given with the last harvested cell as its position. One outside the map is
// refused, and the return order has to end then, or it would try the same again at each step.
TEST_F(UnitUpdaterHarvestTest, AReturnOrderWhoseHarvestOrderIsRefusedEnds) {
    Unit *castle = unit(1, northFaction, "castle", Vec2i(10, 10));
    Unit *w = worker(2, Vec2i(4, 4));
    w->setLoad(gold, 4);
    // No cell of the map to go back to.
    w->setLastHarvestedResourcePos(Vec2i(-5, -5));
    ASSERT_EQ(crSuccess, w->giveCommand(new Command(w->getType()->getHarvestEmergencyReturnCommand(), castle)).code);
    updater()->updateHarvestEmergencyReturn(w, -1);
    EXPECT_FALSE(w->hasAnyCommand());
    EXPECT_EQ(scStop, w->getCurrSkill()->getClass());
    // Nothing is lost with the order: the worker keeps its load.
    EXPECT_EQ(4, w->getLoadCount());
}

TEST_F(UnitUpdaterHarvestTest, AStepWithoutAHarvestOrderIsRefused) {
    Unit *w = worker(1, Vec2i(4, 4));
    // A worker with no command at all is refused before its harvest command type is looked at.
    EXPECT_THAT(errorOf([&] { updater()->updateHarvest(w, -1); }), testing::HasSubstr("command == NULL"));
    // A move order gets past the first check, but its type is no harvest type, so the second check
    // refuses it.
    order(w, "move", Vec2i(8, 8));
    EXPECT_THAT(errorOf([&] { updater()->updateHarvest(w, -1); }), testing::HasSubstr("hct == NULL"));
}

}  // namespace
