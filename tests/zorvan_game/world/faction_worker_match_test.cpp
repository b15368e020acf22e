// The faction workers decide nothing: the same small fight, run with the
// workers preparing each frame's searches and with the main thread doing
// them inline, leaves the same world frame by frame, and so do two runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sdl/mutex.h"
#include "type_instances/faction_thread.h"
#include "types/skill_type.h"
#include "updater_match.h"

using namespace Zorvan::Game;

namespace {

// What the main thread decided by the end of one frame, summed over every
// unit; the generators' states show any number drawn off the main thread.
struct FrameSums {
    int64_t units = 0;
    int64_t hp = 0;
    int64_t ep = 0;
    int64_t cells = 0;
    int64_t skills = 0;
    int64_t orders = 0;
    int64_t draws = 0;

    bool operator==(const FrameSums &other) const {
        return units == other.units && hp == other.hp && ep == other.ep && cells == other.cells &&
               skills == other.skills && orders == other.orders && draws == other.draws;
    }
};

std::ostream &operator<<(std::ostream &out, const FrameSums &sums) {
    return out << "units " << sums.units << " hp " << sums.hp << " ep " << sums.ep << " cells " << sums.cells
               << " skills " << sums.skills << " orders " << sums.orders << " draws " << sums.draws;
}

// Records the moves the workers prepared (unit id, frame); it runs on their
// threads.
class PreparedMoves : public UnitUpdater::StepHook {
public:
    bool onStep(UnitUpdater::Step step, Unit *unit, int frameIndex) override {
        if (step == UnitUpdater::stepDropPathData && frameIndex >= 0) {
            std::lock_guard<std::mutex> lock(mutex);
            prepared.emplace_back(unit->getId(), frameIndex);
        }
        return false;
    }
    std::size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return prepared.size();
    }

    std::mutex mutex;
    std::vector<std::pair<int, int>> prepared;
};

// Records which thread prepared each unit's move: the test's own or another.
class PreparingThreads : public UnitUpdater::StepHook {
public:
    bool onStep(UnitUpdater::Step step, Unit *unit, int frameIndex) override {
        if (step == UnitUpdater::stepDropPathData && frameIndex >= 0) {
            std::lock_guard<std::mutex> lock(mutex);
            onTestThread[unit->getId()] = std::this_thread::get_id() == testThread;
        }
        return false;
    }

    const std::thread::id testThread = std::this_thread::get_id();
    std::mutex mutex;
    std::map<int, bool> onTestThread;
};

class FactionWorkerMatchTest : public ZorvanTest::UpdaterMatch {
protected:
    // The fight of two knights and an archer against a knight and two
    // peasants, for that many frames; the sums after each frame.
    std::vector<FrameSums> fight(bool workers, int frames) {
        bindWithWorkers(workers);
        updater()->setStepHook(&preparedMoves);
        fighter(1, northFaction, "knight", Vec2i(1, 1));
        fighter(2, northFaction, "knight", Vec2i(1, 5));
        fighter(3, northFaction, "archer", Vec2i(3, 3))->setEp(40);
        fighter(100001, westFaction, "knight", Vec2i(13, 12));
        fighter(100002, southFaction, "peasant", Vec2i(14, 8));
        fighter(100003, southFaction, "peasant", Vec2i(10, 14));
        for (Faction *faction : {northFaction, westFaction}) {
            for (int i = 0; i < faction->getUnitCount(); ++i) {
                order(faction->getUnit(i), "attack", faction == northFaction ? Vec2i(13, 12) : Vec2i(1, 1));
            }
        }
        std::vector<FrameSums> sums;
        for (int frame = 0; frame < frames; ++frame) {
            match->world.updateAllFactionUnits();
            sums.push_back(sumsOfFrame());
        }
        updater()->setStepHook(nullptr);
        return sums;
    }

    // The fixture's match, with a worker for every faction or none.
    void bindWithWorkers(bool workers) { bindMatch(8, workers); }

    Unit *fighter(int id, Faction *faction, const char *typeName, const Vec2i &pos) {
        Unit *u = unit(id, faction, typeName, pos);
        u->setHp(u->getType()->getTotalMaxHp(u->getTotalUpgrade()));
        return u;
    }

    // Updates the unit until its cycle ends in the coming frame.
    static void updateToCycleEnd(Unit *u) {
        for (int i = 0; i < 1000 && !u->needToUpdate(); ++i) {
            u->update();
        }
    }

    FrameSums sumsOfFrame() const {
        FrameSums sums;
        for (int f = 0; f < match->world.getFactionCount(); ++f) {
            Faction *faction = match->world.getFaction(f);
            sums.draws += faction->getRandom()->getLastNumber();
            for (int i = 0; i < faction->getUnitCount(); ++i) {
                Unit *u = faction->getUnit(i);
                const int64_t weight = u->getId() % 1000 + 1;
                sums.units += u->isAlive() ? weight : 0;
                sums.hp += weight * u->getHp();
                sums.ep += weight * u->getEp();
                sums.cells += weight * (u->getPos().x * 100 + u->getPos().y) +
                              (u->getTargetPos().x * 100 + u->getTargetPos().y);
                sums.skills += weight * (u->getCurrSkill()->getClass() * 1000003 + u->getProgress());
                sums.orders += weight * u->getCommandSize();
                sums.draws += weight * u->getRandom()->getLastNumber();
            }
        }
        return sums;
    }

    PreparedMoves preparedMoves;
};

TEST_F(FactionWorkerMatchTest, TheWorkersPassChangesNothingTheMainThreadDecides) {
    const int frames = 400;
    const std::vector<FrameSums> inline_ = fight(false, frames);
    EXPECT_EQ(0u, preparedMoves.count());
    const std::vector<FrameSums> threaded = fight(true, frames);
    EXPECT_GT(preparedMoves.count(), 0u) << "the workers prepared the moves";
    ASSERT_NE(nullptr, northFaction->getWorkerThread());
    EXPECT_FALSE(northFaction->getWorkerThread()->hasFailed());
    const std::vector<FrameSums> again = fight(true, frames);

    ASSERT_EQ(inline_.size(), threaded.size());
    for (int frame = 0; frame < frames; ++frame) {
        ASSERT_EQ(inline_[frame], threaded[frame]) << "frame " << frame;
        ASSERT_EQ(threaded[frame], again[frame]) << "frame " << frame;
    }
    // The fight got somewhere: the units walked, and hits spawned new ones.
    EXPECT_NE(inline_.front().cells, inline_.back().cells);
    EXPECT_NE(inline_.front().units, inline_.back().units);
}

TEST_F(FactionWorkerMatchTest, AWorkerPreparesOnlyTheUnitsWhoseCycleEndsInTheFrame) {
    bindWithWorkers(true);
    updater()->setStepHook(&preparedMoves);
    Unit *ready = fighter(1, northFaction, "knight", Vec2i(1, 1));
    Unit *midway = fighter(2, northFaction, "knight", Vec2i(1, 5));
    Unit *idle = fighter(3, northFaction, "knight", Vec2i(6, 6));
    Unit *enemy = fighter(100001, westFaction, "knight", Vec2i(13, 12));
    order(ready, "move", Vec2i(12, 2));
    order(midway, "move", Vec2i(12, 6));
    order(enemy, "move", Vec2i(2, 12));
    for (Unit *u : {ready, idle, enemy}) {
        updateToCycleEnd(u);
        ASSERT_TRUE(u->needToUpdate());
    }
    ASSERT_FALSE(midway->needToUpdate());
    const Vec2i readyPos = ready->getPos();

    match->world.getFactionWorkerBarrier()->runWorkerPass(match->world, 9);
    updater()->setStepHook(nullptr);
    std::vector<std::pair<int, int>> prepared = preparedMoves.prepared;
    std::sort(prepared.begin(), prepared.end());
    const std::vector<std::pair<int, int>> expected = {{1, 9}, {100001, 9}};
    EXPECT_EQ(expected, prepared) << "the moving units at the end of their cycle, each by its faction's worker";
    EXPECT_EQ(readyPos, ready->getPos()) << "the pass moves no unit";
    EXPECT_FALSE(idle->hasAnyCommand()) << "and gives no order";
}

// Waking a worker costs more than most passes: a faction's worker is woken
// only when one of its units ends its cycle in the frame with an order that
// moves it; the other factions' frames count as done at once. Units locked
// elsewhere leave the question to the pass.
TEST_F(FactionWorkerMatchTest, OnlyAPassWithAMoveToPrepareWakesItsWorker) {
    bindWithWorkers(true);
    updater()->setStepHook(&preparedMoves);
    Unit *ready = fighter(1, northFaction, "knight", Vec2i(1, 1));
    Unit *idle = fighter(100001, westFaction, "knight", Vec2i(13, 12));
    Unit *midway = fighter(200001, southFaction, "peasant", Vec2i(10, 14));
    order(ready, "move", Vec2i(12, 2));
    order(midway, "move", Vec2i(2, 14));
    for (Unit *u : {ready, idle}) {
        updateToCycleEnd(u);
        ASSERT_TRUE(u->needToUpdate());
    }
    ASSERT_FALSE(idle->hasAnyCommand());
    ASSERT_FALSE(midway->needToUpdate());

    struct Case {
        Faction *faction;
        int frame;
        bool work;
    } cases[] = {{northFaction, 9, true}, {northFaction, 0, false}, {westFaction, 9, false},
                 {southFaction, 9, false}};
    for (const Case &c : cases) {
        ASSERT_NE(nullptr, c.faction->getWorkerThread());
        EXPECT_EQ(c.work, c.faction->getWorkerThread()->passHasWork(c.frame))
            << "faction " << c.faction->getIndex() << " frame " << c.frame;
    }

    std::promise<void> held;
    std::promise<void> release;
    std::thread holder([&] {
        Shared::Platform::MutexLocker locker(westFaction->getUnitsMutex(), CODE_AT_LINE);
        held.set_value();
        release.get_future().wait();
    });
    held.get_future().wait();
    EXPECT_TRUE(westFaction->getWorkerThread()->passHasWork(9)) << "the pass waits for the lock itself";
    release.set_value();
    holder.join();

    match->world.getFactionWorkerBarrier()->runWorkerPass(match->world, 9);
    updater()->setStepHook(nullptr);
    const std::vector<std::pair<int, int>> expected = {{1, 9}};
    EXPECT_EQ(expected, preparedMoves.prepared);
    for (Faction *faction : {northFaction, westFaction, southFaction}) {
        EXPECT_TRUE(faction->isWorkerThreadSignalCompleted(9)) << faction->getIndex();
    }
}

}  // namespace

namespace {

// Of two passes or more, the main thread, which would only wait, runs the
// first faction's itself; a lone pass stays its worker's, and the units of
// a pass that runs on the main thread are still prepared once.
TEST_F(FactionWorkerMatchTest, OfTwoPassesOrMoreTheMainThreadRunsTheFirstItself) {
    const struct Case {
        bool westMoves;
        std::map<int, bool> expected;  // unit id: prepared on the test's thread
    } cases[] = {{true, {{1, true}, {100001, false}}}, {false, {{1, false}}}};
    for (const Case &c : cases) {
        bindWithWorkers(true);
        PreparingThreads threads;
        updater()->setStepHook(&threads);
        Unit *ready = fighter(1, northFaction, "knight", Vec2i(1, 1));
        Unit *enemy = fighter(100001, westFaction, "knight", Vec2i(13, 12));
        order(ready, "move", Vec2i(12, 2));
        if (c.westMoves) {
            order(enemy, "move", Vec2i(2, 12));
        }
        for (Unit *u : {ready, enemy}) {
            updateToCycleEnd(u);
        }
        match->world.getFactionWorkerBarrier()->runWorkerPass(match->world, 9);
        updater()->setStepHook(nullptr);
        EXPECT_EQ(c.expected, threads.onTestThread) << "west moves: " << c.westMoves;
        for (Faction *faction : {northFaction, westFaction, southFaction}) {
            EXPECT_TRUE(faction->isWorkerThreadSignalCompleted(9)) << faction->getIndex();
            EXPECT_FALSE(faction->getWorkerThread()->hasFailed()) << faction->getIndex();
        }
    }
}

}  // namespace
