// One world frame: the order of its steps with and without factions, the
// frames that charge consumables and blend the fog of war, the removal of
// the dead, and the wait for a slow faction worker that never lets the units
// be updated before it has ended.

#include "match_frame.h"
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "settings_match.h"
#include "updater_match.h"
#include "runtime_error_text.h"
#include "type_instances/object.h"
#include "types/object_model_type.h"
#include "types/object_type.h"
#include "world/surface_cell.h"
#include "type_instances/faction_thread.h"
#include "util/talvor_runtime_error.h"

using namespace Zorvan::Game;

namespace {

// Counts the script's once-a-frame events.
class FrameScript : public ZorvanTest::RecordingScript {
public:
    void onDayNightTriggerEvent() override { ++dayNightEvents; }
    void onTimerTriggerEvent() override { ++timerEvents; }
    // Plain ints suffice because the tests read them between frames. After 80 frames a value of
    // exactly 80 shows that no frame skipped the event or raised it twice.
    int dayNightEvents = 0;
    int timerEvents = 0;
};

// Holds every worker step until released; the releaser runs on another
// thread than the workers.
class HoldingHook : public UnitUpdater::StepHook {
public:
    // Only steps with a frame index of 0 or more are held. Steps with a negative index, such as
    // those of the unit phase, pass straight through.
    bool onStep(UnitUpdater::Step /*step*/, Unit * /*unit*/, int frameIndex) override {
        if (frameIndex >= 0) {
            ++held;
            // This loop has no limit of its own, so a test that installs the hook must set
            // released from a thread that the frame does not block, or the frame never ends.
            while (!released) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return false;
    }
    // Both flags are atomic because the workers and the thread that releases them use them at the
    // same time.
    std::atomic<int> held{0};
    std::atomic<bool> released{false};
};

// Runs a callback for every step.
class CallbackHook : public UnitUpdater::StepHook {
public:
    typedef std::function<bool(UnitUpdater::Step, Unit *, int)> Callback;
    // Callbacks that capture locals by reference must not be run after those locals are gone, so a
    // test takes the hook off the updater before it returns.
    explicit CallbackHook(Callback callback) : callback(std::move(callback)) {}
    bool onStep(UnitUpdater::Step step, Unit *unit, int frameIndex) override {
        return callback(step, unit, frameIndex);
    }

private:
    Callback callback;
};

// A test calls bindWorld before anything else. It replaces the fixture's match, so pointers to
// units or factions taken earlier no longer hold.
class WorldUpdateTest : public ZorvanTest::UpdaterMatch {
protected:
    // The fixture's match without factions, or with two whose workers are
    // started as asked.
    void bindWorld(int factionCount, bool workers) {
        // The old match is destroyed before the new one is built. The next line alone would
        // construct the new match first, and the two would briefly exist together.
        match.reset();
        match.reset(new ZorvanTest::LiveMatch(8, 8));
        match->world.setTechTree(tree.get());
        match->world.setThisFactionIndex(0);
        match->world.setThisTeamIndex(0);
        match->world.setScriptManager(&frameScript);
        match->world.setFogOfWarSmoothing(true);
        // The expected blend counts of the tests rest on this skip of 3, which makes one frame in
        // four a blend frame.
        match->world.setFogOfWarSmoothingFrameSkip(3);
        // A faction that was not asked for stays null, so tests with a count of 0 must not add
        // units.
        northFaction = factionCount > 0 ? match->addFaction(north, 0, tree.get(), true, workers) : nullptr;
        southFaction = factionCount > 1 ? match->addFaction(south, 1, tree.get(), true, workers) : nullptr;
        updater()->init(&match->game);
        FactionWorkerWaitSettings settings;
        // Short waits let the slow worker test collect several reports within a fraction of a
        // second.
        settings.waitMilliseconds = 20;
        settings.reportIntervalMilliseconds = 20;
        match->world.getFactionWorkerBarrier()->setSettings(settings);
        match->world.getFactionWorkerBarrier()->setReportSink([this](const std::string &line) {
            // The releaser thread polls reportCount() while the frame is still reporting, so both
            // sides take the same lock.
            std::lock_guard<std::mutex> lock(reportMutex);
            reports.push_back(line);
        });
    }

    std::size_t reportCount() {
        std::lock_guard<std::mutex> lock(reportMutex);
        return reports.size();
    }

    FrameScript frameScript;
    std::mutex reportMutex;
    std::vector<std::string> reports;
};

// The steps are chosen to expose a list of objects kept from the previous map. The object at (7,
// 7) lies outside the 4 by 4 grid that follows, and the last grid is 8 by 8 again, so comparing
// sizes alone would not notice the change.
TEST_F(WorldUpdateTest, EachMapAnimatesItsOwnObjects) {
    // A kept-factions change of map: the next map's objects are found
    // afresh, whatever the size of the last one.
    bindWorld(0, false);
    ObjectType kind;
    kind.init(1, 4, true, 1);
    kind.loadModel("", nullptr, "")->setAnimSpeed(40);
    const auto placeObject = [&](const Vec2i &surfacePos) {
        Object *object = new Object(&kind, Shared::Graphics::Vec3f(), Map::toUnitCoords(surfacePos));
        // The cell takes ownership. The raw pointer returned is for looking at the object only,
        // and is good until the cell drops it or the map is set up again.
        match->map()->getSurfaceCell(surfacePos)->setObject(std::unique_ptr<Object>(object));
        return object;
    };
    const Object *first = placeObject(Vec2i(7, 7));
    match->world.updateAllTilesetObjects();
    EXPECT_GT(first->getAnimProgress(), 0.0f);

    match->world.endScenario();
    match->map()->initGrid(4, 4);
    EXPECT_EQ("", ZorvanTest::errorOf([&] { match->world.updateAllTilesetObjects(); })) << "a smaller map";

    match->world.endScenario();
    match->map()->initGrid(8, 8);
    const Object *second = placeObject(Vec2i(2, 3));
    match->world.updateAllTilesetObjects();
    EXPECT_GT(second->getAnimProgress(), 0.0f) << "a map of the same size";
    // The objects go with the map, before their kind.
    match->world.endScenario();
}

// Every animated object of the map steps once a frame, the first and the
// last of a long list alike; one taken from its cell since is passed over.
TEST_F(WorldUpdateTest, EveryAnimatedObjectStepsEachFrameAndAGoneOneIsPassedOver) {
    bindWorld(0, false);
    ObjectType kind;
    kind.init(1, 4, true, 1);
    kind.loadModel("", nullptr, "")->setAnimSpeed(40);
    std::vector<const Object *> objects;
    for (int i = 0; i < 40; ++i) {
        // The 40 objects fill the first five rows of eight cells: object 0 is at (0, 0), object 39
        // at (7, 4).
        const Vec2i surfacePos(i % 8, i / 8);
        Object *object = new Object(&kind, Shared::Graphics::Vec3f(), Map::toUnitCoords(surfacePos));
        match->map()->getSurfaceCell(surfacePos)->setObject(std::unique_ptr<Object>(object));
        objects.push_back(object);
    }
    match->world.updateAllTilesetObjects();
    const float oneStep = objects.front()->getAnimProgress();
    ASSERT_GT(oneStep, 0.0f);
    match->map()->getSurfaceCell(Vec2i(4, 2))->setObject(nullptr);
    // Object 20 stood at (4, 2), since 20 % 8 is 4 and 20 / 8 is 2. Its cell owned it, so its
    // pointer must leave the list before the loop below reads progress.
    objects.erase(objects.begin() + 20);
    match->world.updateAllTilesetObjects();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_FLOAT_EQ(2.0f * oneStep, objects[i]->getAnimProgress()) << "object " << i;
    }
    match->world.endScenario();
}

// Only drawing reads the objects' animation: the frame of a process that
// draws nothing leaves it, and a drawing process's frame steps it.
TEST_F(WorldUpdateTest, OnlyADrawingProcessAnimatesTheObjects) {
    bindWorld(0, false);
    ObjectType kind;
    kind.init(1, 4, true, 1);
    kind.loadModel("", nullptr, "")->setAnimSpeed(40);
    Object *object = new Object(&kind, Shared::Graphics::Vec3f(), Map::toUnitCoords(Vec2i(3, 3)));
    match->map()->getSurfaceCell(Vec2i(3, 3))->setObject(std::unique_ptr<Object>(object));
    {
        // The headless frame has to come first: the progress is still exactly 0 then, which it
        // would not be after a drawing frame.
        ZorvanTest::HeadlessFor headless(true);
        ZorvanTest::stepMatchFrame(match->world);
        EXPECT_EQ(0.0f, object->getAnimProgress()) << "headless";
    }
    {
        ZorvanTest::HeadlessFor headless(false);
        ZorvanTest::stepMatchFrame(match->world);
        EXPECT_GT(object->getAnimProgress(), 0.0f) << "drawing";
    }
    match->world.endScenario();
}

TEST_F(WorldUpdateTest, FrameArithmetic) {
    // The interval is in seconds in the first table and is the number of skipped frames in the
    // second.
    struct Due {
        int interval;
        int frame;
        bool due;
    };
    // Every 5 s is every 200 frames; an interval of 0 or below never is.
    const Due consumables[] = {{5, 200, true}, {5, 400, true}, {5, 199, false}, {5, 0, true}, {1, 40, true},
                               {0, 0, false},  {0, 40, false}, {-1, 40, false}, {-3, 120, false}};
    for (const Due &c : consumables) {
        EXPECT_EQ(c.due, World::isConsumableDue(c.interval, c.frame)) << c.interval << " s, frame " << c.frame;
    }
    // A skip of 3 blends in frames 3, 7, 11; a skip of 0 (or below) every frame.
    const Due blends[] = {{3, 3, true},  {3, 7, true},  {3, 11, true}, {3, 4, false}, {3, 8, false},
                          {0, 39, true}, {0, 40, true}, {-1, 5, true}, {-7, 6, true}};
    for (const Due &c : blends) {
        // The frame comes first here, while isConsumableDue takes the interval first. Both are
        // ints, so a swap would compile. The period is the skip plus one: with a skip of 3, frame
        // 7 is due because 8 divides by 4. A skip of -1 would give a period of 0, hence its own
        // row.
        EXPECT_EQ(c.due, World::isFogOfWarBlendDue(c.frame, c.interval)) << "skip " << c.interval << ", frame "
                                                                          << c.frame;
    }
    // The phase is the fraction of the current second at 40 frames a second: 39 / 40 is 0.975, and
    // 100 / 40 is 2.5, which leaves 0.5.
    EXPECT_FLOAT_EQ(0.975f, World::fogOfWarBlendPhase(39));
    EXPECT_FLOAT_EQ(0.0f, World::fogOfWarBlendPhase(40));
    EXPECT_FLOAT_EQ(0.5f, World::fogOfWarBlendPhase(100));
}

TEST_F(WorldUpdateTest, AWorldWithoutFactionsOnlyPassesTheTime) {
    bindWorld(0, false);
    // The step below moves the count to 40, a frame that has a tick when there are factions. The
    // zero tick count is therefore due to their absence and not to the frame number.
    match->world.setFrameCount(39);
    match->world.getWaterEffects()->addWaterSplash(1.0f, 1.0f, 1);
    const float splashBefore = match->world.getWaterEffects()->getAnim();
    ZorvanTest::stepMatchFrame(match->world);
    EXPECT_EQ(40, match->world.getFrameCount());
    EXPECT_EQ(1, frameScript.dayNightEvents);
    EXPECT_NE(splashBefore, match->world.getWaterEffects()->getAnim());
    const World::FrameStepCounts &counts = match->world.getFrameStepCounts();
    EXPECT_EQ(0, counts.unitPhases);
    EXPECT_EQ(0, counts.ticks) << "no tick, even in frame 40";
    EXPECT_EQ(0, counts.fogOfWarBlends);
    EXPECT_EQ(0, frameScript.timerEvents);
}

TEST_F(WorldUpdateTest, WithFactionsEveryFrameRunsTheUnitsAndEvery40thTheTick) {
    bindWorld(2, false);
    Unit *knight = unit(1, northFaction, "knight", Vec2i(2, 2));
    order(knight, "move", Vec2i(12, 12));
    // This is a reference to the world's own counters, so the loop sees them change without asking
    // again.
    const World::FrameStepCounts &counts = match->world.getFrameStepCounts();
    for (int frame = 1; frame <= 80; ++frame) {
        ZorvanTest::stepMatchFrame(match->world);
        ASSERT_EQ(frame, match->world.getFrameCount()) << "the first update works on frame 1";
        // Integer division gives the ticks so far: 0 up to frame 39, 1 from frame 40, 2 at frame
        // 80.
        EXPECT_EQ(frame / 40, counts.ticks) << frame;
        // The first blend falls in frame 3, where (3 + 1) / 4 becomes 1. Frame 79 brings the
        // twentieth, and frame 80 adds none.
        EXPECT_EQ((frame + 1) / 4, counts.fogOfWarBlends) << frame;
    }
    EXPECT_EQ(80, counts.unitPhases);
    EXPECT_EQ(80, frameScript.timerEvents);
    EXPECT_EQ(80, frameScript.dayNightEvents);
    // The last blend was in frame 79, so its phase is 79 / 40 less the whole second, 0.975.
    EXPECT_FLOAT_EQ(79.0f / 40.0f - 1.0f, counts.lastFogOfWarBlendPhase);
    EXPECT_NE(Vec2i(2, 2), knight->getPos()) << "the units walked";
    EXPECT_TRUE(reports.empty()) << "factions without workers are not waited for";
}

TEST_F(WorldUpdateTest, DeadNeighboursLeaveInOneFrameAndNewUnitsWaitForTheNext) {
    bindWorld(2, false);
    Unit *first = unit(100, southFaction, "peasant", Vec2i(4, 4));
    Unit *second = unit(101, southFaction, "peasant", Vec2i(6, 4));
    unit(102, southFaction, "peasant", Vec2i(8, 4));
    first->kill();
    second->kill();
    int frames = 0;
    // The loop stops after the first frame that changes the count. Finding 1 unit and not 2 then
    // proves that both neighbours went in the same frame, and that removing the first did not make
    // the pass skip the second. The limit turns units that never leave into a failure, not a hang.
    while (southFaction->getUnitCount() == 3 && frames < 3000) {
        ZorvanTest::stepMatchFrame(match->world);
        ++frames;
    }
    ASSERT_LT(frames, 3000);
    EXPECT_EQ(1, southFaction->getUnitCount()) << "both dead units left in frame " << match->world.getFrameCount();
    EXPECT_EQ(102, southFaction->getUnit(0)->getId());


    // A unit that joins while the units are updated (as a produced one does)
    // is first updated in the next frame.
    Unit *knight = unit(1, northFaction, "knight", Vec2i(2, 2));
    order(knight, "move", Vec2i(12, 12));
    Unit *late = nullptr;
    CallbackHook joins([&](UnitUpdater::Step, Unit *stepping, int frameIndex) {
        // The three conditions add one unit only, during the unit phase and not in a worker's
        // step, while the knight is being updated. The faction's units thus grow in number in the
        // middle of the pass over them.
        if (late == nullptr && frameIndex < 0 && stepping == knight) {
            late = unit(2, northFaction, "knight", Vec2i(12, 2));
        }
        return false;
    });
    updater()->setStepHook(&joins);
    // The loop ends right after the frame in which the unit joined, so the progress checked below
    // has had no later frame to grow in.
    for (int i = 0; i < 1000 && late == nullptr; ++i) {
        ZorvanTest::stepMatchFrame(match->world);
    }
    updater()->setStepHook(nullptr);
    ASSERT_NE(nullptr, late);
    EXPECT_EQ(0, late->getProgress()) << "not updated in the frame it joined";
    ZorvanTest::stepMatchFrame(match->world);
    EXPECT_GT(late->getProgress(), 0);
}

TEST_F(WorldUpdateTest, ASlowWorkerHoldsTheFrameAndIsReportedUntilItEnds) {
    bindWorld(2, true);
    HoldingHook hook;
    updater()->setStepHook(&hook);
    Unit *knight = unit(1, northFaction, "knight", Vec2i(2, 2));
    order(knight, "move", Vec2i(12, 12));
    // The knight is advanced by hand, outside any frame, until its next step is due. The frame
    // under test then has a real step to make, and an unchanged target shows that it was held
    // back.
    for (int i = 0; i < 1000 && !knight->needToUpdate(); ++i) {
        knight->update();
    }
    ASSERT_TRUE(knight->needToUpdate());
    const Vec2i before = knight->getPos();
    const Vec2i targetBefore = knight->getTargetPos();

    std::atomic<bool> updateReturned{false};
    bool returnedWhileHeld = true;
    Vec2i targetWhileHeld;
    std::thread releaser([&] {
        // Far beyond the wait time: the frame must still stand.
        for (int i = 0; i < 60000 && reportCount() < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Both values must be taken before the release. Afterwards the frame may finish at any
        // moment and move the knight's target.
        returnedWhileHeld = updateReturned;
        targetWhileHeld = knight->getTargetPos();
        hook.released = true;
    });
    ZorvanTest::stepMatchFrame(match->world);
    updateReturned = true;
    // After the join the plain variables written by the releaser can be read here without a lock,
    // and the hook it refers to is no longer in use by it.
    releaser.join();
    updater()->setStepHook(nullptr);

    EXPECT_FALSE(returnedWhileHeld) << "the frame went on while a worker was in its pass";
    EXPECT_EQ(targetBefore, targetWhileHeld) << "no unit was updated meanwhile";
    EXPECT_GE(hook.held.load(), 1);
    ASSERT_GE(reportCount(), 3u);
    EXPECT_NE(std::string::npos, reports[0].find("Still waiting after")) << reports[0];
    // Only faction 0 has a unit, so only its worker has a step to be held in, and the report names
    // no other faction.
    EXPECT_NE(std::string::npos, reports[0].find("factions [0]")) << reports[0];
    EXPECT_NE(before, knight->getTargetPos()) << "the unit phase ran once the worker ended";
    EXPECT_FALSE(northFaction->getWorkerThread()->hasFailed());
}

TEST_F(WorldUpdateTest, TheContentCheckReportsAConsumableThatIsNeverCharged) {
    const std::string food = root.path() + "techs/fixture_tree/resources/food/food.xml";
    std::string text = readFile(food);
    replaceAll(text, "<interval value=\"60\" />", "<interval value=\"0\" />");
    // The temporary stream closes at the end of this statement, so the changed file is complete on
    // disk before playableTree() loads it. The tree must be loaded before bindWorld(), which hands
    // it to the world and the factions.
    std::ofstream(food, std::ios::binary | std::ios::trunc) << text;
    playableTree();
    bindWorld(2, false);
    const std::vector<std::string> problems = match->world.validateResourceTypes();
    bool reported = false;
    for (const std::string &problem : problems) {
        // Other problems may be listed too, so a single match anywhere is enough.
        reported = reported || problem.find("[food] has an interval of 0 seconds: it is never charged") !=
                                   std::string::npos;
    }
    EXPECT_TRUE(reported) << ::testing::PrintToString(problems);
    // Frame 0 and the second marks pass without a charge (no division by 0).
    for (int frame = 0; frame < 81; ++frame) {
        // The 81 steps take the count from 0 to 81 and so pass the ticks of frames 40 and 80.
        ZorvanTest::stepMatchFrame(match->world);
    }
    EXPECT_EQ(0, match->world.getFrameStepCounts().alerts);
}

}  // namespace
