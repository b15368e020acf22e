// The factions' workers and the main thread's wait for them: a frame counts
// as done only after its own pass, a wait never lets the unit updates start
// while a worker is still in its pass, a dead worker's error reaches the main
// thread, and a faction without a worker is not waited for. Each wait is run
// with polling and with the thread controller.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../type_instances/fixture_match.h"
#include "platform/sdl/mutex.h"
#include "runtime_error_text.h"
#include "type_instances/faction_thread.h"
#include "world/faction_worker_barrier.h"

using namespace Zorvan::Game;

namespace {

using ZorvanTest::errorOf;

// Holds a faction's units lock on a thread of its own (a worker's pass waits
// for it) until told to let go.
class UnitsLockHolder {
public:
    explicit UnitsLockHolder(Faction *faction) {
        holder = std::thread([this, faction] {
            Shared::Platform::MutexLocker locker(faction->getUnitsMutex(), CODE_AT_LINE);
            std::unique_lock<std::mutex> lock(mutex);
            held = true;
            changed.notify_all();
            changed.wait(lock, [this] { return releaseAsked; });
            released = true;
        });
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return held; });
    }
    ~UnitsLockHolder() {
        release();
        holder.join();
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        releaseAsked = true;
        changed.notify_all();
    }
    // Set just before the lock is let go.
    bool wasReleased() {
        std::lock_guard<std::mutex> lock(mutex);
        return released;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool releaseAsked = false;
    bool released = false;
    std::thread holder;
};

// Waits up to 10 s for the faction's worker to end the frame's pass.
bool completesSoon(const Faction *faction, int frame) {
    for (int i = 0; i < 2000 && !faction->isWorkerThreadSignalCompleted(frame); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return faction->isWorkerThreadSignalCompleted(frame);
}

class FactionWorkerBarrierTest : public ZorvanTest::FixtureMatch, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        FixtureMatch::SetUp();
        match.reset();
        match.reset(new ZorvanTest::LiveMatch(8, 8));
        match->world.setTechTree(tree.get());
    }

    Faction *addFaction(bool startWorker) {
        return match->addFaction(north, match->world.getFactionCount(), tree.get(), false, startWorker);
    }

    FactionWorkerWaitSettings settings(int waitMilliseconds, int reportIntervalMilliseconds) const {
        FactionWorkerWaitSettings value;
        value.waitMilliseconds = waitMilliseconds;
        value.reportIntervalMilliseconds = reportIntervalMilliseconds;
        value.useThreadController = GetParam();
        return value;
    }

    // The barrier outlives the match: it is dropped only after the workers
    // ended, as its owner must.
    FactionWorkerBarrier &makeBarrier(const FactionWorkerWaitSettings &waitSettings,
                                      FactionWorkerBarrier::ReportSink sink) {
        barrier.reset(new FactionWorkerBarrier(waitSettings, std::move(sink)));
        return *barrier;
    }

    std::unique_ptr<FactionWorkerBarrier> barrier;

    // Fails the test and ends the wait with an exception when the wait
    // reports at all.
    static FactionWorkerBarrier::ReportSink failOnReport() {
        return [](const std::string &line) {
            ADD_FAILURE() << "the wait reported: " << line;
            throw std::runtime_error("unexpected wait");
        };
    }
};

TEST(FactionThreadTest, AFrameIsCompletedOnlyByItsOwnPass) {
    ZorvanTest::LiveMatch match;
    Faction *faction = match.addFaction(nullptr, 0, nullptr, false, true);
    Faction *withoutWorker = match.addFaction(nullptr, 1);
    EXPECT_TRUE(withoutWorker->isWorkerThreadSignalCompleted(120)) << "no worker: always done";
    {
        UnitsLockHolder lock(faction);
        faction->signalWorkerThread(120);
        EXPECT_FALSE(faction->isWorkerThreadSignalCompleted(120)) << "the pass waits for the units";
        EXPECT_FALSE(faction->isWorkerThreadSignalCompleted(119));
    }
    EXPECT_TRUE(completesSoon(faction, 120));
    EXPECT_FALSE(faction->isWorkerThreadSignalCompleted(119)) << "another frame's question";
    // A wake-up without a frame runs no pass and leaves the frame done.
    faction->signalWorkerThread(-1);
    EXPECT_TRUE(completesSoon(faction, 120));
    faction->end();
    EXPECT_TRUE(faction->isWorkerThreadSignalCompleted(121));
}

TEST_P(FactionWorkerBarrierTest, OnlyExistingWorkersAreWaitedFor) {
    Faction *first = addFaction(true);
    addFaction(false);
    Faction *third = addFaction(true);
    FactionWorkerBarrier &barrier = makeBarrier(settings(600000, 600000), failOnReport());
    for (int frame = 1; frame <= 40; ++frame) {
        barrier.runWorkerPass(match->world, frame);
        ASSERT_TRUE(first->isWorkerThreadSignalCompleted(frame));
        ASSERT_TRUE(third->isWorkerThreadSignalCompleted(frame));
    }
    // A faction whose worker was stopped is no longer waited for either.
    first->end();
    barrier.runWorkerPass(match->world, 41);
    EXPECT_TRUE(third->isWorkerThreadSignalCompleted(41));
}

TEST_P(FactionWorkerBarrierTest, ASlowPassIsWaitedForAndReported) {
    addFaction(true);
    Faction *slow = addFaction(true);
    UnitsLockHolder lock(slow);
    std::vector<std::string> reports;
    FactionWorkerBarrier &barrier = makeBarrier(settings(20, 10), [&](const std::string &line) {
        reports.push_back(line);
        // The pass may go on once the wait has reported twice.
        if (reports.size() == 2) {
            lock.release();
        }
    });
    barrier.runWorkerPass(match->world, 7);
    EXPECT_TRUE(lock.wasReleased()) << "the wait ended before the pass could";
    EXPECT_TRUE(slow->isWorkerThreadSignalCompleted(7));
    ASSERT_GE(reports.size(), 2u);
    // The two reports made while the lock was held name the slow faction
    // (faction 0's quick pass may be named too on a busy machine).
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(std::string::npos, reports[i].find("1] to end their pass for frame 7")) << reports[i];
    }
}

TEST_P(FactionWorkerBarrierTest, ADeadWorkerRaisesItsErrorOnTheMainThread) {
    addFaction(true);
    // A faction set up without a world: its worker's first pass fails.
    Faction *broken = match->world.addFaction();
    broken->init(north, ctHuman, tree.get(), nullptr, 1, 1, 1, false, false, nullptr, true);
    FactionWorkerBarrier &barrier = makeBarrier(settings(600000, 600000), failOnReport());
    EXPECT_EQ("The worker thread of faction 1 failed: world == NULL",
              errorOf([&] { barrier.runWorkerPass(match->world, 3); }));
    // It stays raised: the match cannot go on with the faction's searches
    // missing.
    EXPECT_EQ("The worker thread of faction 1 failed: world == NULL",
              errorOf([&] { barrier.runWorkerPass(match->world, 4); }));
}

// Two failing passes: the main thread runs the first itself, and its error
// is raised as a worker's, in faction order, and stays raised.
TEST_P(FactionWorkerBarrierTest, APassThatFailsOnTheMainThreadRaisesLikeAWorkers) {
    for (int i = 0; i < 2; ++i) {
        Faction *broken = match->world.addFaction();
        broken->init(north, ctHuman, tree.get(), nullptr, i, i, i, false, false, nullptr, true);
    }
    FactionWorkerBarrier &barrier = makeBarrier(settings(600000, 600000), failOnReport());
    for (int frame = 3; frame <= 4; ++frame) {
        EXPECT_EQ("The worker thread of faction 0 failed: world == NULL",
                  errorOf([&] { barrier.runWorkerPass(match->world, frame); }));
    }
}

INSTANTIATE_TEST_SUITE_P(PollingAndController, FactionWorkerBarrierTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("Controller") : std::string("Polling");
                         });

}  // namespace
