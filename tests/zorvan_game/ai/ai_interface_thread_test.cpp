// The AI step of a world step: inline without workers, on the worker with
// exact frame reports, failures raised on the main thread, and an end that
// waits for a running step.

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ai/ai_interface_thread.h"
#include "ai/ai_step_batch.h"
#include "computer_player_fixture.h"
#include "runtime_error_text.h"
#include "util/talvor_runtime_error.h"

using namespace Zorvan::Game;
using ZorvanTest::ActionRule;
using ZorvanTest::errorOf;

namespace {

class AiInterfaceThreadTest : public ZorvanTest::ComputerPlayerMatch {
protected:
    // Keeps the calling thread busy for that much of its own CPU time.
    static void spendThreadCpuMicros(int64_t micros) {
        const auto cpuMicros = [] {
            timespec now;
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
            return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
        };
        const int64_t until = cpuMicros() + micros;
        while (cpuMicros() < until) {
        }
    }
    // The names the system gives the process's threads.
    static std::vector<std::string> threadNames() {
        std::vector<std::string> names;
        for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            if (std::getline(comm, name)) names.push_back(name);
        }
        return names;
    }
    // Polls the condition until it holds or ten seconds have passed.
    static bool eventually(const std::function<bool()> &condition) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > limit) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

TEST_F(AiInterfaceThreadTest, WithoutWorkersEachSignalStepsAtOnceOnTheCallingThread) {
    AiInterface *player = computerPlayer(0);
    ASSERT_EQ(nullptr, player->getWorkerThread());
    std::thread::id steppedOn;
    player->getAi()->addRule(new ActionRule(player->getAi(), [&] { steppedOn = std::this_thread::get_id(); }));
    player->signalWorkerFrame(3);
    EXPECT_EQ(1, player->getTimer());
    EXPECT_EQ(std::this_thread::get_id(), steppedOn);
    player->signalWorkerFrame(3);
    EXPECT_EQ(2, player->getTimer());
    EXPECT_TRUE(player->isWorkerFrameDone(3));
    EXPECT_TRUE(player->isWorkerFrameDone(99));
}

TEST_F(AiInterfaceThreadTest, AWorkerReportsExactlyTheFrameItWasSignalledFor) {
    useWorkerThreads(true);
    AiInterface *player = computerPlayer(0);
    ASSERT_NE(nullptr, player->getWorkerThread());
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::thread::id steppedOn;
    player->getAi()->addRule(new ActionRule(player->getAi(), [&] {
        steppedOn = std::this_thread::get_id();
        entered = true;
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }));
    player->signalWorkerFrame(7);
    ASSERT_TRUE(eventually([&] { return entered.load(); }));
    EXPECT_FALSE(player->isWorkerFrameDone(7)) << "the step is still running";
    EXPECT_FALSE(player->isWorkerFrameDone(6));
    release = true;
    ASSERT_TRUE(eventually([&] { return player->isWorkerFrameDone(7); }));
    EXPECT_FALSE(player->isWorkerFrameDone(6));
    EXPECT_NE(std::this_thread::get_id(), steppedOn);
    EXPECT_EQ(1, player->getTimer());

    // A newer signal while a step runs: the late step reports nothing, the
    // next pass steps again and reports the newer frame.
    entered = false;
    release = false;
    player->signalWorkerFrame(8);
    ASSERT_TRUE(eventually([&] { return entered.load(); }));
    player->signalWorkerFrame(9);
    release = true;
    ASSERT_TRUE(eventually([&] { return player->isWorkerFrameDone(9); }));
    EXPECT_FALSE(player->isWorkerFrameDone(8));
    EXPECT_EQ(3, player->getTimer());
}

TEST_F(AiInterfaceThreadTest, AFailedStepCountsAsDoneAndIsRaisedOnTheMainThread) {
    useWorkerThreads(true);
    // The match's own computer players, stepped as a world step does.
    match->game.initComputerPlayers();
    ASSERT_EQ(2, match->game.getComputerPlayerCount());
    AiInterface *player = match->game.getAiInterface(1);
    player->getAi()->addRule(new ActionRule(player->getAi(), [] {
        throw Shared::Platform::talvor_runtime_error("the rule broke", true);
    }));
    const std::string error = errorOf([&] { match->game.stepComputerPlayers(); });
    EXPECT_NE(std::string::npos, error.find("The computer player of faction 1 failed: the rule broke")) << error;
    EXPECT_TRUE(player->getWorkerThread()->isFrameDone(0));
    EXPECT_TRUE(player->getWorkerThread()->hasFailed());
    // The other computer player stepped as usual.
    EXPECT_EQ(1, match->game.getAiInterface(0)->getTimer());
    match->game.endComputerPlayers();
}

// Of the players whose step is worth a worker (a rule due that took long at
// its last run, or has not run yet), the last steps on the main thread, which
// would only wait for it, and the others on their workers; a lone one steps
// on the main thread too, and so do steps whose rules are quick. Every one
// steps exactly once a world step.
TEST_F(AiInterfaceThreadTest, TheLastPlayerWithALongStepDueStepsOnTheMainThread) {
    useWorkerThreads(true);
    match->game.initComputerPlayers();
    ASSERT_EQ(2, match->game.getComputerPlayerCount());
    std::mutex mutex;
    std::vector<std::pair<int, bool>> steps;  // faction, on the test's thread
    const std::thread::id testThread = std::this_thread::get_id();
    std::atomic<bool> slow{true};
    const auto addRecordingRule = [&](int faction) {
        Ai *ai = match->game.getAiInterface(faction)->getAi();
        ai->addRule(new ActionRule(ai, [&, faction] {
            if (slow) spendThreadCpuMicros(2 * AiInterface::workerStepMicros);
            std::lock_guard<std::mutex> lock(mutex);
            steps.emplace_back(faction, std::this_thread::get_id() == testThread);
        }));
    };
    addRecordingRule(1);
    match->game.stepComputerPlayers();
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{1, true}}), steps) << "a lone player with a rule due";
    addRecordingRule(0);
    steps.clear();
    match->game.stepComputerPlayers();
    std::sort(steps.begin(), steps.end());
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{0, false}, {1, true}}), steps) << "two players with long steps due";
    // Quick rules now: each is measured once more where it ran, then both
    // stay on the main thread.
    slow = false;
    match->game.stepComputerPlayers();
    steps.clear();
    match->game.stepComputerPlayers();
    std::sort(steps.begin(), steps.end());
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{0, true}, {1, true}}), steps) << "two players with quick steps due";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(4, match->game.getAiInterface(i)->getTimer()) << "faction " << i;
    }
    match->game.endComputerPlayers();
}

// The long steps of one world step run side by side, the main thread's among
// them: each player's rule waits for the other's to have begun, which only
// ends well when neither waits for the other to end.
TEST_F(AiInterfaceThreadTest, TheLongStepsOfAWorldStepRunAtOnce) {
    useWorkerThreads(true);
    match->game.initComputerPlayers();
    ASSERT_EQ(2, match->game.getComputerPlayerCount());
    std::atomic<int> begun{0};
    std::atomic<int> metTheOther{0};
    for (int faction = 0; faction < 2; ++faction) {
        Ai *ai = match->game.getAiInterface(faction)->getAi();
        // A rule that has not run yet counts as long.
        ai->addRule(new ActionRule(ai, [&] {
            ++begun;
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (begun.load() < 2 && std::chrono::steady_clock::now() < limit) {
                std::this_thread::yield();
            }
            metTheOther += begun.load() == 2 ? 1 : 0;
        }));
    }
    match->game.stepComputerPlayers();
    EXPECT_EQ(2, metTheOther.load()) << "one step waited for the other to end";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(1, match->game.getAiInterface(i)->getTimer()) << "faction " << i;
    }
    match->game.endComputerPlayers();
}

// The waiter of a batch hears of every step it handed over: of one that
// ended, of one whose signal a newer one replaced before the worker took it,
// and of one the worker never took because its player ended.
TEST_F(AiInterfaceThreadTest, ABatchHearsOfEveryStepItHandedOverEvenOnesThatNeverRan) {
    useWorkerThreads(true);
    AiInterface *player = computerPlayer(0);
    AiInterfaceThread *worker = player->getWorkerThread();
    ASSERT_NE(nullptr, worker);
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    player->getAi()->addRule(new ActionRule(player->getAi(), [&] {
        entered = true;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!release && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }));
    const std::chrono::milliseconds now(0);
    const std::chrono::milliseconds soon(10000);
    AiStepBatch running;
    running.begin(1);
    worker->signalFrame(7, &running);
    ASSERT_TRUE(eventually([&] { return entered.load(); }));
    EXPECT_FALSE(running.waitAllEnded(now)) << "the step still runs";

    AiStepBatch replaced;
    AiStepBatch newer;
    replaced.begin(1);
    newer.begin(1);
    worker->signalFrame(8, &replaced);
    worker->signalFrame(9, &newer);
    EXPECT_TRUE(replaced.waitAllEnded(now)) << "its step will never run";
    EXPECT_FALSE(newer.waitAllEnded(now));
    release = true;
    EXPECT_TRUE(running.waitAllEnded(soon));
    EXPECT_TRUE(newer.waitAllEnded(soon));
    EXPECT_TRUE(player->isWorkerFrameDone(9));

    // Ended while it steps, with a signal it has not taken yet.
    entered = false;
    release = false;
    AiStepBatch last;
    AiStepBatch untaken;
    last.begin(1);
    untaken.begin(1);
    worker->signalFrame(10, &last);
    ASSERT_TRUE(eventually([&] { return entered.load(); }));
    worker->signalFrame(11, &untaken);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    players.clear();
    releaser.join();
    EXPECT_TRUE(last.waitAllEnded(now));
    EXPECT_TRUE(untaken.waitAllEnded(now)) << "its waiter would wait for ever";
}

// The system shows each worker under the player's faction: a name the
// system keeps whole (it keeps fifteen characters).
TEST_F(AiInterfaceThreadTest, WorkersAreNamedAfterTheirFaction) {
    useWorkerThreads(true);
    match->game.initComputerPlayers();
    ASSERT_EQ(2, match->game.getComputerPlayerCount());
    EXPECT_TRUE(eventually([] {
        const std::vector<std::string> names = threadNames();
        return std::count(names.begin(), names.end(), "ai_player_0") == 1 &&
               std::count(names.begin(), names.end(), "ai_player_1") == 1;
    }));
    match->game.endComputerPlayers();
}

TEST_F(AiInterfaceThreadTest, EndingAComputerPlayerDuringItsStepWaitsForTheStep) {
    useWorkerThreads(true);
    AiInterface *player = computerPlayer(0);
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    player->getAi()->addRule(new ActionRule(player->getAi(), [&] {
        entered = true;
        // Long enough for the owner to begin its end while the step runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    }));
    player->signalWorkerFrame(1);
    ASSERT_TRUE(eventually([&] { return entered.load(); }));
    players.clear();
    EXPECT_TRUE(finished) << "the owner went before its worker's step ended";
}

TEST_F(AiInterfaceThreadTest, ANegativeSignalWakesTheWorkerForTheLatestFrame) {
    useWorkerThreads(true);
    AiInterface *player = computerPlayer(0);
    EXPECT_FALSE(player->isWorkerFrameDone(0)) << "nothing was signalled yet";
    player->signalWorkerFrame(-1);
    ASSERT_TRUE(eventually([&] { return player->isWorkerFrameDone(0); }));
    EXPECT_EQ(1, player->getTimer());
}

}  // namespace

namespace {

TEST_F(AiInterfaceThreadTest, OnTheControllerRoadEveryComputerPlayerStepsWithOrWithoutAWorker) {
    gameConfig().setString("EnableNewThreadManager", "true", true);
    for (bool workers : {true, false}) {
        SCOPED_TRACE(workers ? "workers" : "inline");
        useWorkerThreads(workers);
        match->game.initComputerPlayers();
        for (int step = 1; step <= 3; ++step) {
            match->game.stepComputerPlayers();
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(step, match->game.getAiInterface(i)->getTimer()) << "faction " << i;
            }
        }
        match->game.endComputerPlayers();
    }
    gameConfig().setString("EnableNewThreadManager", "false", true);
}

}  // namespace
