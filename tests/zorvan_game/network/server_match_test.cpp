// The host's side of the start of a match and of its key frames, with
// joining players of our own (python3, server_peer.py) on 127.0.0.1.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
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
#include "hex_text.h"
#include "facilities/game_util.h"
#include "network/connection_slot.h"
#include "network/server_interface.h"
#include "util/checksum.h"

using namespace Zorvan::Game;
using testing::HasSubstr;
using ZorvanTest::ChildProcess;
using ZorvanTest::hexOf;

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

TEST_F(ServerMatchTest, EveryClientsReadyStartsTheMatchAndKeyFramesCarryTheOrdersInTheOrderGiven) {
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
    EXPECT_EQ(1, server->getPendingCommands()[0].getUnitId());
    EXPECT_EQ(3, server->getPendingCommands()[2].getUnitId());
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

// A player that sends half a record at the start barrier holds its own slot
// alone: the host's wait goes on (it keeps telling the players who is
// loading, several times a second), closes that slot within the record's
// bound, and starts the match with the other player.
TEST_F(ServerMatchTest, AtTheStartAHalfRecordHoldsOnlyItsOwnSlot) {
    std::vector<std::unique_ptr<ChildProcess>> peers =
        join({{"raw:0300000000"}, {"raw:06" + std::string(200, '0')}});
    ChildProcess &ready = *peers[0];
    std::vector<double> statusTimes;
    std::atomic<bool> waiting{true};
    const auto start = Clock::now();
    std::thread reader([&] {
        std::string line;
        while (waiting) {
            if (ready.readLine(line, 100) && line == "msg 15") {
                statusTimes.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            }
        }
    });
    Shared::Util::Checksum content;
    const bool started = server->waitUntilReady(&content);
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    waiting = false;
    reader.join();
    EXPECT_TRUE(started);
    EXPECT_LT(waited, 15.0);
    ASSERT_GE(statusTimes.size(), 2u);
    double longest = 0;
    for (std::size_t i = 1; i < statusTimes.size(); ++i) {
        longest = std::max(longest, statusTimes[i] - statusTimes[i - 1]);
    }
    // Every 200 ms; a wait held by the half record goes its whole bound (5 s),
    // which a loaded machine's late message never comes near.
    EXPECT_LT(longest, 4.0) << statusTimes.size() << " status messages in " << waited << " s";
    EXPECT_EQ(1, server->getConnectedSlotCount(false)) << "the half record's slot is closed";
}

// The raw wire form of a chat text (type 6) and of a map marker (type 16),
// as hex for the peer's raw action.
std::string rawText(const std::string &text, int playerIndex) {
    std::string body = text;
    body.resize(500, '\0');
    body += static_cast<char>(-1);
    body += static_cast<char>(playerIndex);
    body += std::string(60, '\0');
    return "raw:06" + hexOf(body);
}

std::string rawMark(int x, int y, int factionIndex, int playerIndex) {
    std::string body;
    for (int value : {x, y}) {
        body += static_cast<char>(value & 0xff);
        body += static_cast<char>((value >> 8) & 0xff);
    }
    body += static_cast<char>(factionIndex);
    body += static_cast<char>(playerIndex);
    body += std::string(500, '\0');
    return "raw:10" + hexOf(body);
}

// At the start barrier as in the lobby and the match, a player speaks and
// marks in its own name only: what names the other player is dropped, what
// names itself reaches the host and the other player.
TEST_F(ServerMatchTest, AtTheStartAPlayerSpeaksAndMarksOnlyInItsOwnName) {
    GameSettings settings;
    settings.setFactionCount(2);
    for (int faction = 0; faction < 2; ++faction) {
        settings.setFactionControl(faction, ctNetwork);
        settings.setStartLocationIndex(faction, faction);
        settings.setTeam(faction, faction);
    }
    server->setGameSettings(&settings, false);
    // Both players speak and mark, each as itself and as slot 0 and slot 1;
    // only then are they ready.
    std::vector<std::string> actions;
    for (int player : {0, 1}) {
        actions.push_back(rawText("as player " + std::to_string(player), player));
        actions.push_back(rawMark(3 + player, 4, player, player));
    }
    actions.push_back("sleep:0.5");
    actions.push_back("raw:0300000000");
    std::vector<std::unique_ptr<ChildProcess>> peers = join({actions, actions});
    Shared::Util::Checksum content;
    ASSERT_TRUE(server->waitUntilReady(&content));
    std::vector<std::string> texts;
    for (const NetworkChatEntry &entry : server->getChatTextList(false)) {
        texts.push_back(std::to_string(entry.playerIndex) + " " + entry.text);
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ((std::vector<std::string>{"0 as player 0", "1 as player 1"}), texts);
    std::vector<std::string> marks;
    for (const NetworkMarkedCell &mark : server->getMarkedCellList(false)) {
        marks.push_back(std::to_string(mark.playerIndex) + " " + std::to_string(mark.factionIndex) + " " +
                        std::to_string(mark.targetPos.x));
    }
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ((std::vector<std::string>{"0 0 3", "1 1 4"}), marks);
    // Each player heard the other as itself, never itself from the other.
    for (auto &peer : peers) {
        std::string rest;
        ASSERT_TRUE(peer->waitForLine("greeted ", rest, 5000)) << peer->transcript();
        const int self = slotOf(*peer);
        EXPECT_TRUE(peer->waitForLine("text as player " + std::to_string(1 - self), rest, 5000)) << peer->transcript();
        EXPECT_EQ(std::string::npos, peer->transcript().find("text as player " + std::to_string(self)))
            << peer->transcript();
    }
}

TEST_F(ServerMatchTest, ALaunchWithAFramePeriodBelowOneIsRefused) {
    GameSettings settings;
    settings.setFactionCount(2);
    settings.setNetworkFramePeriod(0);
    EXPECT_FALSE(server->launchGame(&settings));
    EXPECT_FALSE(server->getGameLaunched());
}

}  // namespace

// Players the match drops while their own ends close at the same moment (each
// leaves as the quit arrives), in a match that others may join: the host's
// drops, the workers' closes and the relay of the players who stay never wait
// for each other's locks. Several rounds, since the collisions are timing's.
TEST_F(ServerMatchTest, PlayersDroppedAsTheyLeaveNeverStopTheHost) {
    const std::string ready = "raw:0300000000";
    const int leaving = 3;
    for (int round = 0; round < 4; ++round) {
        if (round > 0) {
            server.reset();
            port = ZorvanTest::freeLoopbackPort();
            ZorvanTest::testGameConfig().setString("PortServer", std::to_string(port), true);
            server.reset(new ServerInterface(false));
        }
        server->setAllowInGameJoin(true);
        std::vector<std::vector<std::string>> actions(leaving, {ready, "awaitmsg:7", "leave"});
        actions.push_back({ready, "sleep:2", "chat:3:still here"});
        actions.push_back({ready, "await:still here 3"});
        std::vector<std::unique_ptr<ChildProcess>> peers = join(actions);
        std::string rest;
        for (auto &peer : peers) {
            ASSERT_TRUE(peer->waitForLine("greeted", rest, 5000)) << peer->transcript();
        }
        Shared::Util::Checksum content;
        ASSERT_TRUE(server->waitUntilReady(&content));
        std::atomic<bool> done{false};
        std::thread host([&] {
            for (int slot = 0; slot < static_cast<int>(peers.size()); ++slot) {
                if (slotOf(*peers[slot]) >= 0 && slot < leaving) {
                    server->disconnectPlayerSlot(slotOf(*peers[slot]));
                }
            }
            const auto until = Clock::now() + std::chrono::seconds(8);
            std::string line;
            while (Clock::now() < until && line != "sent await") {
                server->update();
                peers.back()->readLine(line, 2);
            }
            done = true;
        });
        const auto deadline = Clock::now() + std::chrono::seconds(40);
        while (!done && Clock::now() < deadline) {
            usleep(10000);
        }
        if (!done) {
            std::fprintf(stderr, "round %d: the host's thread stopped in a drop or an update\n", round);
            std::_Exit(1);
        }
        host.join();
        EXPECT_THAT(peers.back()->transcript(), HasSubstr("sent await")) << "round " << round;
        EXPECT_EQ(2, server->getConnectedSlotCount(false)) << "round " << round;
    }
}

// The launch's content check waits for the players' answers; a chat text
// ahead of an answer is read on the slot's worker while the wait goes on (the
// wait holds no lock the worker needs), and the answer behind it ends the wait
// at once.
TEST_F(ServerMatchTest, TheLaunchsContentCheckTakesAnAnswerThatComesBehindAChatText) {
    Config &config = ZorvanTest::testGameConfig();
    config.setBool("AllowGameDataSynchCheck", true, true);
    std::vector<std::unique_ptr<ChildProcess>> peers =
        join({{rawText("before the answer", 0), "raw:09" + std::string(32, '0'), "stall"}});
    // Both are there before the check starts (the peer sends them a second
    // after its greeting and then reads no more).
    std::string rest;
    ASSERT_TRUE(peers[0]->waitForLine("sent raw", rest, 5000));
    ASSERT_TRUE(peers[0]->waitForLine("sent raw", rest, 5000));
    GameSettings settings;
    const auto start = Clock::now();
    server->setGameSettings(&settings, true);
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    config.setBool("AllowGameDataSynchCheck", false, true);
    ConnectionSlot *slot = server->getSlot(0, true);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->isConnected());
    EXPECT_TRUE(slot->getDataCheckAcknowledged()) << waited << " s";
    EXPECT_LT(waited, 0.8 * ServerInterface::dataCheckAckWaitSeconds);
}

// A player moved to another slot (a switch: its own request, or its return to
// the slot it left) keeps what the file server knows of its session: the
// saved game offered to its new slot is served to it, with its secret.
TEST_F(ServerMatchTest, APlayerMovedToAnotherSlotFetchesWhatTheHostOffersThere) {
    std::vector<std::unique_ptr<ChildProcess>> peers = join({{}});
    std::string secret;
    ASSERT_TRUE(peers[0]->waitForLine("rejoin ", secret, 5000)) << peers[0]->transcript();
    server->addSlot(1);
    ASSERT_TRUE(server->switchSlot(0, 1));
    server->setTempFolder("/home/p/.zorvan/temp/");
    server->offerTempFile(1, "save.zip");
    const uint32_t loopback = 0x7f000001;
    EXPECT_TRUE(server->isTrustedClient(loopback));
    EXPECT_TRUE(server->isSessionAllowedToGetFile(loopback, "temp", secret.c_str(), "/home/p/.zorvan/temp/save.zip"));
    server->offerTempFile(0, "other.zip");
    EXPECT_FALSE(server->isSessionAllowedToGetFile(loopback, "temp", secret.c_str(), "/home/p/.zorvan/temp/other.zip"))
        << "the slot it left holds no session of it";
}
