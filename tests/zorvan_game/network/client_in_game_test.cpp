// The joining player's end of a running match against a host of the test's
// own on 127.0.0.1: the key frames' lists, the receiver thread's end, the
// settings it refuses and the start barrier with its checksum.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shown_errors.h"
#include "../global/test_game_config.h"
#include "facilities/game_util.h"
#include "global/lang.h"
#include "network/client_interface.h"
#include "network/network_message_command_list.h"
#include "network/network_message_intro.h"
#include "network/network_message_launch.h"
#include "network/network_message_loading_status.h"
#include "network/network_message_ready.h"
#include "network/network_message_text.h"
#include "temp_dir.h"
#include "test_host.h"
#include "util/checksum.h"
#include "world/time_flow.h"

using namespace Zorvan::Game;
using Shared::Platform::IpAddress;
using testing::HasSubstr;
using ZorvanTest::TestHost;

namespace {

typedef std::chrono::steady_clock Clock;


NetworkCommand order(int unitId, int x) {
    return NetworkCommand(nullptr, nctCancelCommand, unitId, 3, Vec2i(x, 1), -1, -1, 0, false, 0, 0, -1);
}

class ClientInGameTest : public testing::Test {
protected:
    void SetUp() override {
        ZorvanTest::testGameConfig();
        NetworkInterface::setErrorDisplayCallback(ZorvanTest::ShownErrors::record);
        ZorvanTest::ShownErrors::clear();
    }
    void TearDown() override { NetworkInterface::setErrorDisplayCallback(nullptr); }

    bool pumpUntil(const std::function<bool()> &done, int millis = 5000) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(millis);
        while (Clock::now() < deadline) {
            client.updateLobby();
            if (done()) {
                return true;
            }
            usleep(2000);
        }
        return false;
    }
    void handshake() {
        client.connect(IpAddress("127.0.0.1"), host.port);
        ASSERT_TRUE(host.accept());
        NetworkMessageIntro intro(77, getNetworkVersionString(), "host player", 1, 1, 0, 61358, "english", 0,
                                  "host-uuid", getPlatformNameString());
        host.send(intro);
        ASSERT_TRUE(pumpUntil([&] { return host.hasData(0); }));
        ASSERT_NE(nullptr, host.readAs<NetworkMessageIntro>());
    }
    // A match of two network players (this one at slot 1) with the period.
    static GameSettings matchSettings(int period) {
        GameSettings settings;
        settings.setFactionCount(2);
        for (int faction = 0; faction < 2; ++faction) {
            settings.setFactionControl(faction, faction == 0 ? ctHuman : ctNetwork);
            settings.setStartLocationIndex(faction, faction);
            settings.setNetworkPlayerName(faction, "player" + std::to_string(faction));
        }
        settings.setNetworkFramePeriod(period);
        return settings;
    }
    void sendList(int frame, const std::vector<NetworkCommand> &commands, uint32_t crcOfSlot2 = 0) {
        NetworkMessageCommandList list(frame);
        for (const NetworkCommand &command : commands) {
            list.addCommand(&command);
        }
        list.setFactionCRC(2, crcOfSlot2);
        host.send(list);
    }
    // The key frame's wait, ended by a watchdog at the latest.
    bool keyFrameEnds(int frame, int millis = 5000) {
        std::future<void> wait = std::async(std::launch::async, [this, frame] { client.updateKeyframe(frame); });
        if (wait.wait_for(std::chrono::milliseconds(millis)) == std::future_status::ready) {
            return true;
        }
        client.setQuitRequested(true);
        wait.wait();
        return false;
    }

    TestHost host;
    ClientInterface client;
};

TEST_F(ClientInGameTest, EachKeyFrameTakesItsOwnListAndTheOrdersGoOutInTheOrderGiven) {
    handshake();
    host.send(*std::make_unique<NetworkMessageLaunch>(matchSettings(10), nmtLaunch));
    ASSERT_TRUE(pumpUntil([&] { return client.getLaunchGame(); }));

    sendList(10, {order(1, 1), order(2, 2)});
    sendList(30, {order(3, 3)});
    ASSERT_TRUE(keyFrameEnds(10));
    ASSERT_EQ(2u, client.getPendingCommands().size());
    EXPECT_EQ(1, client.getPendingCommands()[0].getUnitId());
    EXPECT_EQ(2, client.getPendingCommands()[1].getUnitId());
    client.getPendingCommands().clear();
    // Frame 20's list never came and frame 30's has: 20 is passed empty.
    ASSERT_TRUE(keyFrameEnds(20));
    EXPECT_TRUE(client.getPendingCommands().empty());
    ASSERT_TRUE(keyFrameEnds(30));
    ASSERT_EQ(1u, client.getPendingCommands().size());
    EXPECT_FALSE(client.getQuitRequested());

    for (int unit : {7, 8, 9}) {
        const NetworkCommand command = order(unit, 0);
        client.addRequestedCommand(&command);
    }
    client.update();
    ASSERT_TRUE(host.hasData(3000));
    std::unique_ptr<NetworkMessageCommandList> sent = host.readAs<NetworkMessageCommandList>();
    ASSERT_NE(nullptr, sent);
    EXPECT_EQ(30, sent->getFrameCount());
    ASSERT_EQ(3, sent->getCommandCount());
    EXPECT_EQ(7, sent->getCommand(0)->getUnitId());
    EXPECT_EQ(9, sent->getCommand(2)->getUnitId());
    // Nothing new for the frame: nothing more is sent.
    client.update();
    EXPECT_FALSE(host.hasData(100));
}

// What a save on this peer keeps of the orders not applied yet: the host's
// lists for the key frames still to come, at their frames and in their order,
// then the player's own orders not sent yet, at the next key frame; a list
// already taken is not among them.
TEST_F(ClientInGameTest, TheOrdersInFlightAreTheListsStillToComeThenTheOwnOrdersNotSent) {
    handshake();
    host.send(*std::make_unique<NetworkMessageLaunch>(matchSettings(10), nmtLaunch));
    ASSERT_TRUE(pumpUntil([&] { return client.getLaunchGame(); }));
    sendList(10, {order(1, 1)});
    sendList(30, {order(3, 3), order(4, 4)});
    ASSERT_TRUE(keyFrameEnds(10));
    client.getPendingCommands().clear();
    const NetworkCommand own = order(7, 0);
    client.addRequestedCommand(&own);
    std::vector<FramedNetworkCommand> inFlight;
    // The receiver caches the later list on its own thread.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while ((inFlight = client.getCommandsInFlight(20)).size() < 3 && Clock::now() < deadline) {
        usleep(2000);
    }
    std::vector<std::pair<int, int>> framesAndUnits;
    for (const FramedNetworkCommand &entry : inFlight) {
        framesAndUnits.emplace_back(entry.frame, entry.record.getUnitId());
    }
    EXPECT_EQ((std::vector<std::pair<int, int>>{{30, 3}, {30, 4}, {20, 7}}), framesAndUnits);
}

// A check value of the host's list that differs from this peer's ends the
// connection.
TEST_F(ClientInGameTest, ADifferingCheckValueEndsTheConnection) {
    handshake();
    host.send(*std::make_unique<NetworkMessageLaunch>(matchSettings(10), nmtLaunch));
    ASSERT_TRUE(pumpUntil([&] { return client.getLaunchGame(); }));
    sendList(10, {order(1, 1)}, 5);
    ASSERT_TRUE(keyFrameEnds(10));
    EXPECT_TRUE(client.getQuitRequested());
    EXPECT_EQ(nullptr, client.getSocket());
    const std::vector<std::string> shownErrors = ZorvanTest::ShownErrors::snapshot();
    ASSERT_FALSE(shownErrors.empty());
    EXPECT_THAT(shownErrors.back(), HasSubstr("server CRC = 5, local CRC = 0"));
}

// A receiver that fails (a byte that names no message) leaves the quit flag
// set, so that no key frame waits for ever.
TEST_F(ClientInGameTest, AReceiverThatFailsSetsTheQuitFlagAndEndsTheKeyFrameWait) {
    handshake();
    host.send(*std::make_unique<NetworkMessageLaunch>(matchSettings(10), nmtLaunch));
    ASSERT_TRUE(pumpUntil([&] { return client.getLaunchGame(); }));
    sendList(10, {});
    ASSERT_TRUE(keyFrameEnds(10));
    ASSERT_TRUE(client.hasReceiverThread());
    const unsigned char noMessage = 0x7f;
    ASSERT_EQ(1, ::send(host.connection->getSocketId(), &noMessage, 1, 0));
    EXPECT_TRUE(keyFrameEnds(20));
    EXPECT_TRUE(client.getQuitRequested());
}

// A host that ran ahead, or ended its match, sends nothing more while this
// peer still plays the lists it holds: that silence ends nothing. Once every
// list held is played, 10 s more of it end the connection.
TEST_F(ClientInGameTest, TheHostsSilenceCountsOnlyOnceEveryListHeldIsPlayed) {
    handshake();
    host.send(*std::make_unique<NetworkMessageLaunch>(matchSettings(10), nmtLaunch));
    ASSERT_TRUE(pumpUntil([&] { return client.getLaunchGame(); }));
    sendList(10, {});
    sendList(20, {order(1, 1)});
    ASSERT_TRUE(keyFrameEnds(10));
    // A slow match: frame 20 comes longer after the host's last list than
    // the silence a caught-up peer bears.
    std::this_thread::sleep_for(std::chrono::seconds(12));
    EXPECT_FALSE(client.getQuitRequested());
    ASSERT_TRUE(keyFrameEnds(20));
    EXPECT_EQ(1u, client.getPendingCommands().size());
    EXPECT_FALSE(client.getQuitRequested());

    const auto deadline = Clock::now() + std::chrono::seconds(40);
    while (!client.getQuitRequested() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(client.getQuitRequested());
    const std::vector<std::string> shownErrors = ZorvanTest::ShownErrors::snapshot();
    EXPECT_THAT(shownErrors, testing::Contains(HasSubstr("Timeout waiting for message.")));
}

// Every key frame divides by the period: settings with one below 1 are not
// taken, a launch with it is refused, in the lobby and during the match.
TEST_F(ClientInGameTest, SettingsWithAFramePeriodBelowOneAreRefused) {
    handshake();
    host.send(*std::make_unique<NetworkMessageLaunch>(matchSettings(0), nmtBroadCastSetup));
    host.send(*std::make_unique<NetworkMessageLaunch>(matchSettings(10), nmtLaunch));
    ASSERT_TRUE(pumpUntil([&] { return client.getLaunchGame(); }));
    EXPECT_FALSE(client.getGameSettingsReceived());
    EXPECT_EQ(10, client.getGameSettings()->getNetworkFramePeriod());

    // During the match the receiver takes settings messages too.
    host.send(*std::make_unique<NetworkMessageLaunch>(matchSettings(0), nmtBroadCastSetup));
    sendList(10, {});
    ASSERT_TRUE(keyFrameEnds(10));
    EXPECT_EQ(10, client.getGameSettings()->getNetworkFramePeriod());
    EXPECT_FALSE(client.getQuitRequested());

    ClientInterface other;
    TestHost otherHost;
    other.connect(IpAddress("127.0.0.1"), otherHost.port);
    ASSERT_TRUE(otherHost.accept());
    otherHost.send(*std::make_unique<NetworkMessageIntro>(78, getNetworkVersionString(), "host", 1, 1, 0, 61358,
                                                          "english", 0, "host-uuid", getPlatformNameString()));
    otherHost.send(*std::make_unique<NetworkMessageLaunch>(matchSettings(0), nmtLaunch));
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (other.getSocket() != nullptr && Clock::now() < deadline) {
        other.updateLobby();
        usleep(2000);
    }
    EXPECT_FALSE(other.getLaunchGame());
    EXPECT_TRUE(other.getQuitRequested());
}

// The start barrier compares the host's checksum of its loaded content with
// this peer's; the day length of each peer's own settings is in it, so two
// peers with the same content but different days do not start. The content's
// checksum holds its files, as a loaded match's does.
TEST_F(ClientInGameTest, TheStartWaitsForTheHostsReadyAndRefusesAnotherChecksum) {
    Config &config = ZorvanTest::testGameConfig();
    config.setBool("NetworkConsistencyChecks", true, true);
    ZorvanTest::TempDir folder;
    std::ofstream(folder.file("unit.xml")) << "<unit><size value=\"1\"/></unit>\n";
    Shared::Util::Checksum content;
    content.addFile(folder.file("unit.xml"));
    const uint32_t contentSum = content.getSum();
    config.setString("DayTime", "1000", true);
    Shared::Util::Checksum ownDay = TimeFlow::startChecksum(content);
    config.setString("DayTime", "1200", true);
    Shared::Util::Checksum otherDay = TimeFlow::startChecksum(content);
    ASSERT_NE(ownDay.getSum(), otherDay.getSum());
    EXPECT_EQ(contentSum, content.getSum()) << "the content's own sum stays that of its files";

    handshake();
    host.send(*std::make_unique<NetworkMessageLaunch>(matchSettings(10), nmtLaunch));
    ASSERT_TRUE(pumpUntil([&] { return client.getLaunchGame(); }));
    host.send(*std::make_unique<NetworkMessageLoadingStatus>(0x103));
    host.send(*std::make_unique<NetworkMessageText>("still loading", -1, 0, ""));
    host.send(*std::make_unique<NetworkMessageReady>(otherDay.getSum()));
    EXPECT_FALSE(client.waitUntilReady(&ownDay));
    EXPECT_TRUE(client.getQuitRequested());
    std::vector<std::string> seen;
    while (host.hasData(200)) {
        std::unique_ptr<NetworkMessage> message = host.read();
        if (const NetworkMessageText *text = dynamic_cast<const NetworkMessageText *>(message.get())) {
            seen.push_back(text->getText());
        }
    }
    EXPECT_THAT(seen, testing::Contains(HasSubstr("Checksum error")));
    EXPECT_THAT(seen, testing::Contains("Client Checksum: " + std::to_string(ownDay.getSum())));
    EXPECT_THAT(seen, testing::Contains("Server Checksum: " + std::to_string(otherDay.getSum())));
    config.setString("DayTime", "1000", true);
}

TEST_F(ClientInGameTest, TheStartGoesOnWithTheHostsMatchingReady) {
    handshake();
    host.send(*std::make_unique<NetworkMessageLaunch>(matchSettings(10), nmtLaunch));
    ASSERT_TRUE(pumpUntil([&] { return client.getLaunchGame(); }));
    Shared::Util::Checksum content;
    content.addString("content");
    host.send(*std::make_unique<NetworkMessageReady>(content.getSum()));
    EXPECT_TRUE(client.waitUntilReady(&content));
    EXPECT_FALSE(client.getQuitRequested());
    std::unique_ptr<NetworkMessageReady> ready = host.readAs<NetworkMessageReady>();
    ASSERT_NE(nullptr, ready);
    EXPECT_EQ(0u, ready->getChecksum());
}

}  // namespace
