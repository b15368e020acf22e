// The lobby's reader of the host: once the connection has ended, the message
// its last read brought must still reach the lobby, or the host's word of why
// it dropped the player is lost behind the close.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "network/host_message_reader.h"

using Zorvan::Game::HostMessage;
using Zorvan::Game::HostMessageReader;
using Zorvan::Game::nmtText;

namespace {

// A read that is still under way when the caller looks, as the last read of
// an ended stream may be.
HostMessage slowText(std::atomic<bool> &release) {
    while (!release.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    HostMessage message;
    message.type = nmtText;
    message.received = true;
    return message;
}

}  // namespace

TEST(HostMessageReader, TheMessageOfAReadUnderWayIsTakenOnceTheReadEndsAndOnlyOnce) {
    std::atomic<bool> release{false};
    HostMessageReader reader([&release] { return slowText(release); });
    reader.startRead();
    HostMessage message;
    EXPECT_FALSE(reader.take(message)) << "the read is still under way";
    std::thread ender([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release = true;
    });
    EXPECT_TRUE(reader.takeOnceRead(message, 10000));
    ender.join();
    EXPECT_EQ(message.type, nmtText);
    EXPECT_TRUE(message.received);
    EXPECT_FALSE(reader.takeOnceRead(message, 0)) << "nothing was read twice";
}

TEST(HostMessageReader, AReadThatDoesNotEndHoldsTheCallerOnlyForItsBound) {
    std::atomic<bool> release{false};
    HostMessageReader reader([&release] { return slowText(release); });
    reader.startRead();
    HostMessage message;
    EXPECT_FALSE(reader.takeOnceRead(message, 20));
    release = true;
}
