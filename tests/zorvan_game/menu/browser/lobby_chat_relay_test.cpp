// The relay's promise that the browser's take-over of a kept chat thread
// relies on: an ending thread cannot get past its last report while a take
// runs, and once it has ended no take runs.
#include <atomic>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "menu/browser/lobby_chat_relay.h"

using Zorvan::Game::LobbyChatRelay;

namespace {

// A screen whose ending handler locks what its take locks, as the browser's does.
class EndingScreen : public Shared::Platform::IRCCallbackInterface {
public:
    std::mutex chatMutex;
    std::atomic<bool> toldOfEnd{false};

    void handleIRCEvent(Shared::Platform::IRCEventKind kind, const char *, const char **, unsigned int) override {
        if (kind != Shared::Platform::threadEnding) return;
        std::lock_guard<std::mutex> lock(chatMutex);
        toldOfEnd = true;
    }
};

void reportEnd() { LobbyChatRelay::instance().handleIRCEvent(Shared::Platform::threadEnding, nullptr, nullptr, 0); }

}  // namespace

TEST(LobbyChatRelayTest, AThreadIsTakenOverOnlyUntilItHasEnded) {
    LobbyChatRelay &relay = LobbyChatRelay::instance();
    EndingScreen screen;
    relay.attach(&screen);
    relay.watchNewThread();

    std::unique_lock<std::mutex> chatLock(screen.chatMutex, std::defer_lock);
    ASSERT_TRUE(relay.whileThreadLasts([&chatLock] { chatLock.lock(); }));
    // The report of a thread ending now gets through once the screen lets go.
    std::thread ending(reportEnd);
    chatLock.unlock();
    ending.join();
    EXPECT_TRUE(screen.toldOfEnd);

    // Ended: no screen takes it over any more, until a new thread is watched.
    bool taken = false;
    EXPECT_FALSE(relay.whileThreadLasts([&taken] { taken = true; }));
    EXPECT_FALSE(taken);
    relay.watchNewThread();
    EXPECT_TRUE(relay.whileThreadLasts([&taken] { taken = true; }));
    EXPECT_TRUE(taken);
    relay.detach(&screen);
}
