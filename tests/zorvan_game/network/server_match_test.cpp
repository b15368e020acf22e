// The host's side of the start of a match and of its key frames, with
// joining players of our own (python3, server_peer.py) on 127.0.0.1.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "private_network.h"
#include "shown_errors.h"
#include "../global/test_game_config.h"
#include "child_process.h"
#include "facilities/game_util.h"
#include "network/connection_slot.h"
#include "network/server_interface.h"
#include "util/checksum.h"

using namespace Zorvan::Game;
using testing::HasSubstr;
using ZorvanTest::ChildProcess;

namespace {

typedef std::chrono::steady_clock Clock;


NetworkCommand order(int unitId) {
    return NetworkCommand(nullptr, nctCancelCommand, unitId, 3, Vec2i(1, 1), -1, -1, 0, false, 0, 0, -1);
}

class ServerMatchTest : public testing::Test {
protected:
    // The slot the host greeted the player with ("greeted <key> <slot>").
    static int slotOf(const ChildProcess &peer) {
        const std::string &seen = peer.transcript();
        const std::size_t line = seen.find("greeted ");
        const std::size_t slot = line == std::string::npos ? line : seen.find(' ', line + 8);
        return slot == std::string::npos ? -1 : std::atoi(seen.c_str() + slot + 1);
    }

    void SetUp() override {
        ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
        Config &config = ZorvanTest::testGameConfig();
        port = ZorvanTest::freeLoopbackPort();
        config.setString("PortServer", std::to_string(port), true);
        config.setString("ServerAdminPort", std::to_string(ZorvanTest::freeLoopbackPort()), true);
        config.setBool("EnableFTPServer", false, true);
        server.reset(new ServerInterface(false));
        NetworkInterface::setErrorDisplayCallback(ZorvanTest::ShownErrors::record);
        ZorvanTest::ShownErrors::clear();
    }
    void TearDown() override {
        server.reset();
        NetworkInterface::setErrorDisplayCallback(nullptr);
        ZorvanTest::testGameConfig().setBool("EnableFTPServer", true, true);
    }

    // Players that join and then, once the lobby's update has stopped, act.
    std::vector<std::unique_ptr<ChildProcess>> join(const std::vector<std::vector<std::string>> &actions) {
        std::vector<std::unique_ptr<ChildProcess>> peers;
        for (std::size_t i = 0; i < actions.size(); ++i) {
            server->addSlot(static_cast<int>(i));
        }
        for (std::size_t i = 0; i < actions.size(); ++i) {
            std::vector<std::string> argv = {"/usr/bin/python3",
                                             ZorvanTest::testSourceDir() + "/zorvan_game/network/server_peer.py",
                                             "127.0.0.1", std::to_string(port), "--version", getNetworkVersionString(),
                                             "--uuid", "peer" + std::to_string(i), "--life", "20", "sleep:1"};
            argv.insert(argv.end(), actions[i].begin(), actions[i].end());
            peers.emplace_back(new ChildProcess(argv, true));
        }
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (server->getConnectedSlotCount(true) < static_cast<int>(actions.size()) && Clock::now() < deadline) {
            server->update();
            usleep(2000);
        }
        EXPECT_EQ(static_cast<int>(actions.size()), server->getConnectedSlotCount(true));
        return peers;
    }

    int port = 0;
    std::unique_ptr<ServerInterface> server;
};

TEST_F(ServerMatchTest, EveryClientsReadyStartsTheMatchAndKeyFramesCarryTheOrdersNewestFirst) {
    const std::string ready = "raw:0300000000";
    std::vector<std::unique_ptr<ChildProcess>> peers = join({{ready}, {ready}});
    Shared::Util::Checksum content;
    content.addString("content");
    ASSERT_TRUE(server->waitUntilReady(&content));
    EXPECT_GT(server->getMatchStartTime(), 0);
    EXPECT_FALSE(server->getQuitRequested());
    std::string rest;
    for (auto &peer : peers) {
        EXPECT_TRUE(peer->waitForLine("msg 3", rest, 5000)) << peer->transcript();
    }

    for (int unit : {1, 2, 3}) {
        const NetworkCommand command = order(unit);
        server->addRequestedCommand(&command);
    }
    server->updateKeyframe(10);
    ASSERT_EQ(3u, server->getPendingCommands().size());
    EXPECT_EQ(3, server->getPendingCommands()[0].getUnitId());
    EXPECT_EQ(1, server->getPendingCommands()[2].getUnitId());
    EXPECT_TRUE(server->getRequestedCommands().empty());
    for (auto &peer : peers) {
        EXPECT_TRUE(peer->waitForLine("msg 5", rest, 5000)) << peer->transcript();
    }

    // A player dropped by the match gets the quit before its slot closes.
    // The players took the slots in the order the workers accepted them.
    ChildProcess &inSlotOne = slotOf(*peers[0]) == 1 ? *peers[0] : *peers[1];
    server->disconnectPlayerSlot(1);
    EXPECT_TRUE(inSlotOne.waitForLine("msg 7", rest, 5000)) << inSlotOne.transcript();
    EXPECT_TRUE(inSlotOne.waitForLine("closed", rest, 5000)) << inSlotOne.transcript();
    EXPECT_FALSE(server->isClientConnected(1));
    EXPECT_TRUE(server->isClientConnected(0));
}

// A message that is neither a Ready nor one the wait takes ends the barrier,
// and the match does not start.
TEST_F(ServerMatchTest, AnOrderListDuringTheStartWaitEndsItWithoutAStart) {
    std::vector<std::unique_ptr<ChildProcess>> peers = join({{"raw:0300000000"}, {"raw:05" + std::string(76, '0')}});
    Shared::Util::Checksum content;
    EXPECT_FALSE(server->waitUntilReady(&content));
    EXPECT_TRUE(server->getQuitRequested());
    EXPECT_EQ(0, server->getMatchStartTime());
    EXPECT_THAT(ZorvanTest::ShownErrors::snapshot(), testing::Contains("Unexpected network message: 5"));
}

TEST_F(ServerMatchTest, ALaunchWithAFramePeriodBelowOneIsRefused) {
    GameSettings settings;
    settings.setFactionCount(2);
    settings.setNetworkFramePeriod(0);
    EXPECT_FALSE(server->launchGame(&settings));
    EXPECT_FALSE(server->getGameLaunched());
}

}  // namespace
