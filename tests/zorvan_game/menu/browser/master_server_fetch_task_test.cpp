// The browser's fetch task against a master server of the test's own: a
// screen that went while a request ran gets nothing, and going ends a request
// that hangs at once.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "child_process.h"
#include "menu/browser/master_server_fetch_task.h"
#include "temp_dir.h"

using Zorvan::Game::MasterServerFetchTask;
using Zorvan::Game::MasterServerRequests;
using ZorvanTest::ChildProcess;

namespace {

// Runs the fetch task on its own thread against a Python master server in a child process. The
// test and the task share one Exchange, whose reply fields the tests read under its mutex. Lines
// the server prints ("GET ", "accepted", "answered") tell a test how far a request has come, so it
// steps in at a known point instead of after a guessed sleep.
class FetchTaskTest : public testing::Test {
protected:
    void startServer(const std::vector<std::string> &options) {
        std::vector<std::string> argv{"python3", ZorvanTest::testSourceDir() + "/zorvan_game/network/master_server.py"};
        argv.insert(argv.end(), options.begin(), options.end());
        master = std::make_unique<ChildProcess>(argv, true);
        std::string port;
        ASSERT_TRUE(master->waitForLine("port ", port, 10000)) << master->transcript();
        // Set before the thread starts, so the first GET the server sees is the one for the list.
        exchange->newsShown = true;
        thread = MasterServerFetchTask::start(
            exchange, MasterServerRequests("http://127.0.0.1:" + port, "id", "?version=0.1", "v1", "", ""));
    }
    void TearDown() override {
        // Still null when the server never reported its port, as the failed ASSERT leaves
        // startServer early.
        if (thread == nullptr) return;
        // Cancel comes before the wait, so a request still hanging cannot hold up the shutdown.
        exchange->cancel = true;
        thread->signalQuit();
        EXPECT_TRUE(thread->shutdownAndWait());
        delete thread;
    }
    // Until the run in progress has ended.
    bool waitForRunEnd(int millis) {
        // Also returns true when no run has begun, so callers first wait for a server line that
        // proves a request is under way.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
        while (thread->getExecutingTask()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    std::shared_ptr<MasterServerFetchTask::Exchange> exchange = std::make_shared<MasterServerFetchTask::Exchange>();
    std::unique_ptr<ChildProcess> master;
    Shared::PlatformCommon::SimpleTaskThread *thread = nullptr;
};

TEST_F(FetchTaskTest, AScreenThatWentWhileTheListWasFetchedGetsNoReply) {
    startServer({"--delay", "1", "--reply", "listed"});
    std::string path;
    ASSERT_TRUE(master->waitForLine("GET ", path, 10000)) << master->transcript();
    EXPECT_EQ("/showServersForZorvan.php?uuid=id", path);
    {
        // Held only for this write: the waits below must leave the mutex free for the task.
        std::lock_guard<std::mutex> lock(exchange->mutex);
        exchange->quit = true;
    }
    std::string line;
    ASSERT_TRUE(master->waitForLine("answered", line, 10000));
    // "answered" tells only of the server's side; the task may still be handling the reply, and
    // the checks below would pass too early.
    ASSERT_TRUE(waitForRunEnd(5000));
    std::lock_guard<std::mutex> lock(exchange->mutex);
    EXPECT_FALSE(exchange->listReplyWaiting);
    EXPECT_EQ("", exchange->listReply);
    EXPECT_EQ(0, exchange->listRequestsMade);
}

TEST_F(FetchTaskTest, LeavingEndsARequestThatHangsAtOnce) {
    startServer({"--silent"});
    std::string accepted;
    ASSERT_TRUE(master->waitForLine("accepted", accepted, 10000));
    const auto left = std::chrono::steady_clock::now();
    exchange->cancel = true;
    ASSERT_TRUE(waitForRunEnd(5000));
    // A run that ends after 3 to 5 seconds fails here, a longer one at the wait above.
    EXPECT_LT(std::chrono::steady_clock::now() - left, std::chrono::seconds(3));
}

TEST_F(FetchTaskTest, ARequestedListIsFetchedOnceAndLeftForTheScreen) {
    startServer({"--reply", "a|b"});
    std::string path;
    ASSERT_TRUE(master->waitForLine("GET ", path, 10000));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        {
            // Released before each sleep, so the task can get in to store its reply.
            std::lock_guard<std::mutex> lock(exchange->mutex);
            if (exchange->listReplyWaiting) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard<std::mutex> lock(exchange->mutex);
    EXPECT_TRUE(exchange->listReplyWaiting);
    EXPECT_EQ("a|b", exchange->listReply);
    EXPECT_EQ(1, exchange->listRequestsMade);
    EXPECT_FALSE(exchange->listRequested);
}

}  // namespace
