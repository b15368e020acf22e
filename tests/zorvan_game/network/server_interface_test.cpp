#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../global/test_game_config.h"
#include "build_paths.h"
#include "child_process.h"
#include "facilities/game_util.h"
#include "ftp_test_client.h"
#include "network/connection_slot.h"
#include "network/file_transfer_server.h"
#include "network/network_message_launch.h"
#include "network/network_message_text.h"
#include "network/server_interface.h"
#include "platform/posix/client_socket.h"
#include "platform/posix/ip_address.h"
#include "private_network.h"
#include "server_pump.h"
#include "temp_dir.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"

using namespace Zorvan::Game;
using Shared::Platform::ClientSocket;
using Shared::Platform::talvor_runtime_error;
using testing::HasSubstr;
using ZorvanTest::ChildProcess;
using ZorvanTest::TempDir;
using ZorvanTest::readFileBytes;
using ZorvanTest::waitUntil;

namespace {

typedef std::chrono::steady_clock Clock;

std::string peerScript() { return ZorvanTest::testSourceDir() + "/zorvan_game/network/server_peer.py"; }

// The system's interpreter itself: a version-manager wrapper found first in
// PATH can take seconds to start a script when eight start at once.
std::string python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

// The settings of a match of network players, faction i at start location i.
GameSettings networkMatch(int players) {
    GameSettings settings;
    settings.setGameName("server test");
    settings.setMap("plains");
    settings.setTileset("meadow");
    settings.setTech("ember");
    settings.setFactionCount(players);
    settings.setThisFactionIndex(-1);
    for (int faction = 0; faction < players; ++faction) {
        settings.setFactionControl(faction, ctNetwork);
        settings.setStartLocationIndex(faction, faction);
        settings.setTeam(faction, faction);
        settings.setNetworkPlayerName(faction, "player" + std::to_string(faction));
        settings.setFactionTypeName(faction, "tribe");
    }
    return settings;
}

// The error log's lines while it lives, read from the standard output it
// goes to; the log is on meanwhile.
class ErrorLogCapture {
public:
    ErrorLogCapture()
        : flags(Shared::Util::SystemFlags::getFlagsForType(Shared::Util::SystemFlags::debugError)),
          wasOn(flags.enabled) {
        flags.enabled = true;
        testing::internal::CaptureStdout();
    }
    // What was written; the capture ends.
    std::string take() {
        flags.enabled = wasOn;
        return testing::internal::GetCapturedStdout();
    }
    // The lines that hold the first text and, when given, the second.
    static int countLines(const std::string &log, const std::string &first, const std::string &second = "") {
        int count = 0;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            count += line.find(first) != std::string::npos && line.find(second) != std::string::npos;
        }
        return count;
    }

private:
    Shared::Util::SystemFlagsType &flags;
    const bool wasOn;
};

// A host on a free port of 127.0.0.1, driven by a thread of its own as the
// main loop would drive it, and joining players of our own (python3).
class GameServerTest : public testing::Test {
protected:
    void SetUp() override {
        ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
        Config &config = ZorvanTest::testGameConfig();
        port = ZorvanTest::freeLoopbackPort();
        config.setString("PortServer", std::to_string(port), true);
        config.setString("ServerAdminPort", std::to_string(ZorvanTest::freeLoopbackPort()), true);
        config.setBool("EnableFTPServer", false, true);
        server.reset(new ServerInterface(false));
    }
    void TearDown() override {
        stopPump();
        server.reset();
        Config &config = ZorvanTest::testGameConfig();
        config.setBool("EnableFTPServer", true, true);
    }

    void startPump() { pump.start(server.get()); }
    void stopPump() { pump.stop(); }

    std::unique_ptr<ChildProcess> peer(std::vector<std::string> arguments) {
        std::vector<std::string> argv = {python(), peerScript(), "127.0.0.1", std::to_string(port), "--version",
                                         getNetworkVersionString()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return std::unique_ptr<ChildProcess>(new ChildProcess(argv, true));
    }
    // The key and slot the host greeted the peer with.
    static std::pair<int, int> greeting(ChildProcess &child) {
        std::string rest;
        if (!child.waitForLine("greeted ", rest, 8000)) {
            return {0, -1};
        }
        std::istringstream words(rest);
        int key = 0;
        int index = -1;
        words >> key >> index;
        return {key, index};
    }

    int port = 0;
    std::unique_ptr<ServerInterface> server;
    ZorvanTest::ServerPump pump;
};

TEST_F(GameServerTest, EightPlayersJoinRefusedOnesStayOutAndAllGetOneSettingsBlock) {
    for (int index = 0; index < 8; ++index) {
        server->addSlot(index);
    }
    startPump();
    std::string rest;

    std::unique_ptr<ChildProcess> oldBuild = peer({"--version", "0.0.1-another-build", "--uuid", "old"});
    EXPECT_NE(-1, greeting(*oldBuild).second) << oldBuild->transcript();
    EXPECT_TRUE(oldBuild->waitForLine("closed", rest, 8000)) << oldBuild->transcript();
    EXPECT_THAT(oldBuild->transcript(), HasSubstr("text Server and client binary mismatch!!"));

    std::unique_ptr<ChildProcess> wrongKey = peer({"--key-delta", "1", "--uuid", "thief"});
    EXPECT_NE(-1, greeting(*wrongKey).second) << wrongKey->transcript();
    EXPECT_TRUE(wrongKey->waitForLine("closed", rest, 8000)) << wrongKey->transcript();

    // Seven failed handshakes from one address within the minute block it; the
    // other loopback address goes on being served.
    std::unique_ptr<ChildProcess> prober = peer({"--bind", "127.0.0.2", "--bad", "8"});
    for (int attempt = 1; attempt <= 7; ++attempt) {
        EXPECT_TRUE(prober->waitForLine("attempt " + std::to_string(attempt) + " greeted", rest, 8000))
            << prober->transcript();
    }
    EXPECT_TRUE(prober->waitForLine("attempt 8 refused", rest, 10000)) << prober->transcript();
    EXPECT_EQ(0, server->getConnectedSlotCount(false));

    TempDir out;
    std::vector<std::unique_ptr<ChildProcess>> players;
    std::set<int> keys;
    std::set<int> indexes;
    for (int player = 0; player < 8; ++player) {
        players.push_back(peer({"--uuid", "player-" + std::to_string(player), "--out", out.path(), "--life", "20"}));
    }
    for (auto &player : players) {
        const std::pair<int, int> greeted = greeting(*player);
        EXPECT_GT(greeted.first, 0) << "[" << player->transcript() << "]";
        keys.insert(greeted.first);
        indexes.insert(greeted.second);
    }
    EXPECT_EQ(8u, keys.size()) << "every slot has a key of its own";
    EXPECT_EQ(8u, indexes.size());
    ASSERT_TRUE(waitUntil([&] { return server->getConnectedSlotCount(true) == 8; }, 8000));

    const GameSettings settings = networkMatch(8);
    ASSERT_TRUE(server->launchGame(&settings));
    const NetworkMessage::Bytes expected = NetworkMessageLaunch(settings, nmtLaunch).getData();
    for (auto &player : players) {
        ASSERT_TRUE(player->waitForLine("launch 4 ", rest, 8000)) << player->transcript();
        const std::string block = readFileBytes(rest);
        EXPECT_EQ(std::string(expected.begin(), expected.end()), block) << rest;
    }
}

// Orders and requests that act for another player, or that only the host or
// the administrating player may send, are dropped at the slot they came on.
// Strangers of another build connect again and again: the players are told
// of each address once a minute (two strangers some seconds apart each), the
// host's lines as the host's, the stranger's name and version as its own
// words (no player's line), cut and without control characters.
TEST_F(GameServerTest, AStrangerOfAnotherBuildIsToldOfOnceAMinuteForEachAddressInItsOwnWords) {
    for (int index = 0; index < 8; ++index) {
        server->addSlot(index);
    }
    startPump();
    std::string rest;
    const std::vector<std::pair<const char *, int>> strangers = {
        {"127.0.0.3", 3}, {"127.0.0.4", 1}};
    for (const auto &stranger : strangers) {
        if (&stranger != &strangers.front()) {
            std::this_thread::sleep_for(std::chrono::seconds(ServerInterface::versionMismatchNoticeIntervalSeconds + 1));
        }
        for (int attempt = 0; attempt < stranger.second; ++attempt) {
            std::unique_ptr<ChildProcess> other = peer({"--bind", stranger.first, "--version", "0.0.1-another-build",
                                                        "--uuid", "other", "--name", "Mallory\nHost: leave now"});
            EXPECT_TRUE(other->waitForLine("closed", rest, 8000)) << other->transcript();
        }
    }
    std::vector<NetworkChatEntry> told;
    for (const NetworkChatEntry &entry : server->getChatTextList(false)) {
        EXPECT_EQ(std::string::npos, entry.text.find('\n')) << entry.text;
        told.push_back(entry);
    }
    ASSERT_EQ(8u, told.size()) << "four lines for each of the two addresses";
    for (std::size_t first = 0; first < told.size(); first += 4) {
        const std::string address = strangers[first / 4].first;
        EXPECT_EQ("Server and client binary mismatch!!", told[first].text);
        EXPECT_EQ(" Server:" + getNetworkVersionString(), told[first + 1].text);
        EXPECT_EQ(" Refused client [" + address + "] says: version \"0.0.1-another-build\"", told[first + 2].text);
        EXPECT_EQ(" Refused client [" + address + "] says: player \"Mallory Host: leave now\"", told[first + 3].text);
        EXPECT_EQ(-1, told[first + 2].playerIndex);
        EXPECT_EQ(-1, told[first + 3].playerIndex);
    }
}

// A hundred strangers of another build from a hundred addresses: an honest
// player's chat gets at most one notice every few seconds for all of them
// together, and a count of those left unsaid, so that every stranger is
// either told of or counted.
TEST_F(GameServerTest, AHundredStrangersFromAHundredAddressesFillNoPlayersChat) {
    for (int index = 0; index < 8; ++index) {
        server->addSlot(index);
    }
    startPump();
    std::string rest;
    std::unique_ptr<ChildProcess> honest = peer({"--uuid", "honest", "--life", "90", "counttexts:the end"});
    ASSERT_NE(-1, greeting(*honest).second) << honest->transcript();
    ASSERT_TRUE(waitUntil([&] { return server->getConnectedSlotCount(true) == 1; }, 8000));
    const int strangerCount = 100;
    const auto start = Clock::now();
    std::unique_ptr<ChildProcess> strangers = peer({"--bind", "127.0.0.10", "--spread", std::to_string(strangerCount),
                                                    "--version", "0.0.1-another-build", "--uuid", "other", "--life",
                                                    "90"});
    ASSERT_TRUE(strangers->waitForLine("spread " + std::to_string(strangerCount - 1) + " closed", rest, 60000))
        << strangers->transcript();
    // The count of the last ones left unsaid goes once the next notice may.
    std::this_thread::sleep_for(std::chrono::seconds(ServerInterface::versionMismatchNoticeIntervalSeconds + 1));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    server->sendTextMessage("the end", -1, false, "");
    ASSERT_TRUE(honest->waitForLine("texts ", rest, 10000)) << honest->transcript();
    const int lines = std::stoi(rest);
    int told = 0;
    int counted = 0;
    for (const NetworkChatEntry &entry : server->getChatTextList(false)) {
        told += entry.text == "Server and client binary mismatch!!";
        const std::string countHead = "Server and client binary mismatch: ";
        if (entry.text.compare(0, countHead.size(), countHead) == 0) {
            counted += std::stoi(entry.text.substr(countHead.size()));
        }
    }
    EXPECT_EQ(strangerCount, told + counted) << told << " told, " << counted << " counted";
    // Four lines a notice, one a count, at most once every few seconds.
    const int windows = static_cast<int>(seconds) / ServerInterface::versionMismatchNoticeIntervalSeconds + 2;
    EXPECT_LE(lines, 5 * windows) << "in " << seconds << " s";
    EXPECT_GE(lines, 5);
}

// A ping or chat text that does not arrive whole (the peer stalls in it or
// leaves in the middle of it) closes its slot with one line that says so,
// and is no bad connect attempt: however often it happens, the address is
// not blocked, and the players behind it (one network, a flaky link) join.
TEST_F(GameServerTest, ARecordCutShortClosesItsSlotWithOneLineAndBlocksNoAddress) {
    Config &config = ZorvanTest::testGameConfig();
    config.setString("IncompleteRecordTimeoutSeconds", "1", true);
    // Made after the setting: each endpoint takes the record's bound when made.
    server->addSlot(0);
    startPump();
    ErrorLogCapture errorLog;
    std::string rest;
    // Six of a ping's twelve bytes, a hundred of a text's 562, a text's type
    // byte alone; then silence or the peer's leaving. More of them than the
    // bad attempts that block an address.
    const std::vector<std::string> cutRecords = {"raw:02" + std::string(12, '0'), "raw:06" + std::string(200, '0'),
                                                 "raw:06"};
    const int attempts = 8;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::vector<std::string> arguments = {"--bind", "127.0.0.6", "--uuid", "cut", "--life", "20",
                                              cutRecords[attempt % cutRecords.size()]};
        if (attempt % 2 == 1) {
            arguments.push_back("leave");
        }
        std::unique_ptr<ChildProcess> cut = peer(arguments);
        EXPECT_NE(-1, greeting(*cut).second) << "attempt " << attempt << ": " << cut->transcript();
        EXPECT_TRUE(cut->waitForLine("closed", rest, 15000)) << cut->transcript();
        EXPECT_TRUE(waitUntil([&] { return server->getConnectedSlotCount(false) == 0; }, 10000));
    }
    std::unique_ptr<ChildProcess> honest = peer({"--bind", "127.0.0.6", "--uuid", "honest", "--life", "10"});
    EXPECT_NE(-1, greeting(*honest).second) << honest->transcript();
    EXPECT_TRUE(waitUntil([&] { return server->getConnectedSlotCount(true) == 1; }, 8000));
    const std::string log = errorLog.take();
    config.setString("IncompleteRecordTimeoutSeconds", "5", true);
    EXPECT_EQ(std::string::npos, log.find("Invalid message type before intro handshake")) << log;
    EXPECT_EQ(attempts, ErrorLogCapture::countLines(log, "Slot 0 [127.0.0.6]: a record of type ", " did not arrive whole"))
        << log;
}

// Hostile records after the handshake (type bytes no message has): each
// refusal is one line of the error log with the peer's address and the
// reason, and no stack trace.
TEST_F(GameServerTest, ARefusedRecordWritesOneLogLineWithThePeersAddressAndNoStackTrace) {
    server->addSlot(0);
    startPump();
    ErrorLogCapture errorLog;
    std::string rest;
    for (const char *record : {"raw:7f", "raw:13"}) {
        std::unique_ptr<ChildProcess> hostile = peer({"--bind", "127.0.0.5", "--uuid", "hostile", record});
        EXPECT_TRUE(hostile->waitForLine("closed", rest, 15000)) << hostile->transcript();
        EXPECT_TRUE(waitUntil([&] { return server->getConnectedSlotCount(false) == 0; }, 10000));
    }
    const std::string log = errorLog.take();
    EXPECT_EQ(std::string::npos, log.find("Stack Trace")) << log;
    EXPECT_EQ(2, ErrorLogCapture::countLines(log, "Refused the client [127.0.0.5] on slot 0: ")) << log;
}

// Players join while the host broadcasts without pause: each reads the
// host's greeting first, never a broadcast sent while its slot took it in.
TEST_F(GameServerTest, AJoiningPlayerHearsTheGreetingBeforeAnyBroadcast) {
    server->addSlot(0);
    startPump();
    std::atomic<bool> talking{true};
    std::thread talker([&] {
        while (talking) {
            server->sendTextMessage("meanwhile", -1, false, "");
            std::this_thread::yield();
        }
    });
    std::string rest;
    for (int player = 0; player < 12; ++player) {
        std::unique_ptr<ChildProcess> joining = peer({"--uuid", "joining", "--life", "10", "leave"});
        EXPECT_NE(-1, greeting(*joining).second) << joining->transcript();
        EXPECT_TRUE(joining->waitForLine("closed", rest, 8000)) << joining->transcript();
        EXPECT_TRUE(waitUntil([&] { return server->getConnectedSlotCount(false) == 0; }, 8000));
    }
    talking = false;
    talker.join();
}

// A version field of 128 bytes without a zero that begins with the host's
// version is no version: the client is refused.
TEST_F(GameServerTest, AVersionFieldWithoutItsEndIsRefused) {
    server->addSlot(0);
    startPump();
    std::string rest;
    std::unique_ptr<ChildProcess> unended = peer({"--unterminated", "--uuid", "unended", "--life", "10"});
    EXPECT_NE(-1, greeting(*unended).second) << unended->transcript();
    EXPECT_TRUE(unended->waitForLine("closed", rest, 8000)) << unended->transcript();
    EXPECT_EQ(0, server->getConnectedSlotCount(false));
}

TEST_F(GameServerTest, AHostileClientsOrdersAreDroppedAndItsSettingsChangeClosesItsSlot) {
    for (int index = 0; index < 3; ++index) {
        server->addSlot(index);
    }
    GameSettings settings = networkMatch(3);
    server->setGameSettings(&settings, false);
    server->setUnitLookup([](int unitId) {
        NetworkCommandSenderCheck::UnitFacts facts;
        facts.faction = unitId >= 100 && unitId < 103 ? unitId - 100 : -1;
        return facts;
    });
    startPump();

    const std::string hostileOrders =
        "cmds:0,UO,1,1,5,5,-1,0,F,0,O,0,0,0;"  // another faction's unit
        "0,UF,1,1,5,5,-1,0,F,0,O,0,0,0;"       // its own unit named for another faction
        "0,UF,1,1,6,6,-1,0,F,0,F,0,0,0;"       // the one good order
        "6,F,4,0,0,0,0,0,F,0,0,0,0,0;"         // a player status change
        "5,1,0,0,0,0,0,0,F,0,0,0,0,0;"         // a pause
        "7,O,O,0,0,0,0,0,F,0,0,0,0,0;"         // a kick
        "2,UO,0,0,3,3,0,0,O,0,O,0,0,0";        // an order sent as another faction
    // A per-file check for an entry the (empty) list does not hold: no answer.
    const std::string badFileCheck = "raw:0a" + std::string(8, '0') + "63000000" + std::string(8 + 512, '0');
    std::unique_ptr<ChildProcess> admin =
        peer({"--uuid", "admin", "await:go", badFileCheck,
              "cmds:5,1,0,0,0,0,0,0,F,0,0,0,0,0;7,F,O,0,0,0,0,0,F,0,0,0,0,0"});
    const std::pair<int, int> adminSlot = greeting(*admin);
    std::unique_ptr<ChildProcess> hostile = peer({"--uuid", "hostile", "await:go", hostileOrders, "sleep:0.5", "launch12"});
    const int hostileSlot = greeting(*hostile).second;
    std::unique_ptr<ChildProcess> broken = peer({"--uuid", "broken", "await:go", "sleep:0.3", "raw:08"});
    const int brokenSlot = greeting(*broken).second;
    ASSERT_TRUE(waitUntil([&] { return server->getConnectedSlotCount(true) == 3; }, 8000));
    ASSERT_GE(adminSlot.second, 0);
    ASSERT_GE(hostileSlot, 0);
    ASSERT_GE(brokenSlot, 0);

    settings.setMasterserver_admin(adminSlot.first);
    server->setGameSettings(&settings, false);
    // Orders are taken in the match only, where the slots' workers read
    // whatever arrives.
    server->setMatchStarted(true);
    for (int index = 0; index < 3; ++index) {
        server->getSlot(index, true)->setSocketReadMode(true);
    }
    server->sendTextMessage("go", -1, false, "");

    ConnectionSlot *hostileConnection = server->getSlot(hostileSlot, true);
    ConnectionSlot *adminConnection = server->getSlot(adminSlot.second, true);
    ASSERT_TRUE(waitUntil([&] { return !server->isClientConnected(hostileSlot); }, 10000)) << hostile->transcript();
    // The unit orders are checked when the host's update gathers them.
    ASSERT_TRUE(waitUntil([&] { return hostileConnection->getDroppedCommandCount() == 6; }, 8000))
        << hostileConnection->getDroppedCommandCount();
    // The one good order and the administrating player's pause and kick,
    // which pass the same check, reach the orders of the next key frame.
    std::vector<NetworkCommand> requested;
    ASSERT_TRUE(waitUntil(
        [&] {
            Shared::Platform::MutexLocker lock(server->getServerAccessMutex(), CODE_AT_LINE);
            requested = server->getRequestedCommands();
            return requested.size() == 3;
        },
        8000))
        << requested.size();
    int unitOrders = 0;
    int adminOrders = 0;
    for (const NetworkCommand &command : requested) {
        if (command.getNetworkCommandType() == nctGiveCommand) {
            ++unitOrders;
            EXPECT_EQ(100 + hostileSlot, command.getUnitId());
            EXPECT_EQ(6, command.getPosition().x);
        } else {
            adminOrders += command.getNetworkCommandType() == nctPauseResume ||
                                   command.getNetworkCommandType() == nctDisconnectNetworkPlayer
                               ? 1
                               : 0;
        }
    }
    EXPECT_EQ(1, unitOrders);
    EXPECT_EQ(2, adminOrders);
    EXPECT_EQ(0, adminConnection->getDroppedCommandCount());

    // A kind only the host sends puts the stream out of step: that slot alone goes.
    ASSERT_TRUE(waitUntil([&] { return !server->isClientConnected(brokenSlot); }, 8000)) << broken->transcript();
    EXPECT_TRUE(server->isClientConnected(adminSlot.second));
    std::string rest;
    EXPECT_TRUE(hostile->waitForLine("closed", rest, 5000));
    EXPECT_THAT(admin->transcript(), testing::Not(HasSubstr("msg 10")));
}

// Nothing drains orders before the match: a lobby client's command list puts
// its stream out of step and closes its slot, whatever it holds.
TEST_F(GameServerTest, ACommandListInTheLobbyClosesTheSlotAndIsNotKept) {
    server->addSlot(0);
    server->addSlot(1);
    GameSettings settings = networkMatch(2);
    server->setGameSettings(&settings, false);
    startPump();
    std::unique_ptr<ChildProcess> lobby =
        peer({"--uuid", "lobby", "repeat:65535:4,F,0,F,0,0,-1,0,F,0,F,0,0,0", "repeat:65535:4,F,0,F,0,0,-1,0,F,0,F,0,0,0"});
    const int slot = greeting(*lobby).second;
    ASSERT_GE(slot, 0);
    std::string rest;
    EXPECT_TRUE(lobby->waitForLine("closed", rest, 10000)) << lobby->transcript();
    ASSERT_TRUE(waitUntil([&] { return !server->isClientConnected(slot); }, 8000));
    EXPECT_TRUE(server->getSlot(slot, true)->getPendingNetworkCommands(false).empty());
    EXPECT_EQ(0, server->getSlot(slot, true)->getDroppedCommandCount()) << "not one line for each record";
}

// With blocking slot sockets a client that stops reading costs a broadcast at
// most one send time-out; its slot is closed and the other player goes on.
TEST_F(GameServerTest, AClientThatStopsReadingCostsOneSendTimeOut) {
    server->addSlot(0);
    server->addSlot(1);
    startPump();
    std::unique_ptr<ChildProcess> reader = peer({"--uuid", "reader", "--life", "25"});
    const int readerSlot = greeting(*reader).second;
    std::unique_ptr<ChildProcess> staller = peer({"--uuid", "staller", "--rcvbuf", "4096", "--life", "25", "stall"});
    const int stallerSlot = greeting(*staller).second;
    ASSERT_TRUE(waitUntil([&] { return server->getConnectedSlotCount(true) == 2; }, 8000));
    const GameSettings settings = networkMatch(2);
    ASSERT_TRUE(server->launchGame(&settings));

    NetworkMessageText text(std::string(480, 'x'), -1, 0, "");
    double longest = 0;
    const auto start = Clock::now();
    while (server->isClientConnected(stallerSlot) && Clock::now() - start < std::chrono::seconds(15)) {
        const auto before = Clock::now();
        server->broadcastMessage(&text);
        longest = std::max(longest, std::chrono::duration<double>(Clock::now() - before).count());
    }
    EXPECT_FALSE(server->isClientConnected(stallerSlot));
    EXPECT_LT(longest, 5.0);
    EXPECT_TRUE(server->isClientConnected(readerSlot));
    std::string rest;
    EXPECT_TRUE(reader->waitForLine("text x", rest, 5000)) << reader->transcript();
}

// Slots that drop during the broadcasts of a running match while another
// thread switches slots: every thread finishes (the broadcast only marks the
// dropped slots; the update removes them with no slot lock held).
TEST_F(GameServerTest, DroppingSlotsDuringBroadcastsAndSwitchesDoNotDeadlock) {
    for (int index = 0; index < 6; ++index) {
        server->addSlot(index);
    }
    std::vector<std::unique_ptr<ChildProcess>> players;
    for (int player = 0; player < 4; ++player) {
        players.push_back(peer({"--uuid", "leaver-" + std::to_string(player), "--life", std::to_string(2 + player)}));
    }
    startPump();
    ASSERT_TRUE(waitUntil([&] { return server->getConnectedSlotCount(true) == 4; }, 8000));
    stopPump();
    server->setMatchStarted(true);
    for (int index = 0; index < 6; ++index) {
        ConnectionSlot *slot = server->getSlot(index, true);
        if (slot != nullptr) {
            slot->setSocketReadMode(true);
        }
    }
    std::atomic<bool> running{true};
    auto updater = std::async(std::launch::async, [&] {
        while (running) {
            server->update();
        }
    });
    auto broadcaster = std::async(std::launch::async, [&] {
        NetworkMessageText text("tick", -1, 0, "");
        while (running) {
            server->broadcastMessage(&text);
        }
    });
    auto switcher = std::async(std::launch::async, [&] {
        int from = 0;
        while (running) {
            for (int to = 0; to < 6; ++to) {
                server->switchSlot(from, to);
            }
            from = (from + 1) % 6;
        }
    });
    // Every player leaves within six seconds; every slot without a client
    // goes once the match runs (joining is off).
    const bool dropped = waitUntil([&] { return server->getSlotCount() == 0; }, 12000);
    running = false;
    const auto limit = std::chrono::seconds(10);
    const bool finished = updater.wait_for(limit) == std::future_status::ready &&
                          broadcaster.wait_for(limit) == std::future_status::ready &&
                          switcher.wait_for(limit) == std::future_status::ready;
    if (!finished) {
        // The threads hold the server's locks for ever: no clean end is left.
        std::fprintf(stderr, "deadlock: the server's threads did not finish\n");
        std::_Exit(1);
    }
    EXPECT_TRUE(dropped) << server->getSlotCount();
}

// A player who left comes back while the match runs: the connection moves to
// the player's old index, and the join marks are on the slot that holds it,
// only when it returns the rejoin secret its greeting gave it. The unique id
// alone, which every player sees, makes a new player.
TEST_F(GameServerTest, ARejoinerIsMovedBackAndMarkedWhereItsConnectionIs) {
    server->addSlot(0);
    server->addSlot(1);
    server->setAllowInGameJoin(true);
    startPump();
    std::unique_ptr<ChildProcess> first = peer({"--uuid", "returning", "--life", "2"});
    const int oldIndex = greeting(*first).second;
    ASSERT_GE(oldIndex, 0) << first->transcript();
    std::string secret;
    ASSERT_TRUE(first->waitForLine("rejoin ", secret, 8000));
    ASSERT_EQ(32u, secret.size()) << secret;
    ASSERT_TRUE(waitUntil([&] { return server->getConnectedSlotCount(true) == 1; }, 8000));
    std::string rest;
    ASSERT_TRUE(first->waitForLine("closed", rest, 8000));
    ASSERT_TRUE(waitUntil([&] { return server->getConnectedSlotCount(false) == 0; }, 8000));
    const int otherIndex = 1 - oldIndex;
    // The old slot takes nobody else, so the returning player is accepted on
    // the other one first.
    server->getSlot(oldIndex, true)->setAcceptsConnections(false);
    server->setMatchStarted(true);

    std::string wrong = secret;
    wrong[0] = wrong[0] == '0' ? '1' : '0';
    for (const std::string &claimed : {std::string(), wrong}) {
        std::unique_ptr<ChildProcess> claimant = peer({"--uuid", "returning", "--secret", claimed, "--life", "2"});
        EXPECT_EQ(otherIndex, greeting(*claimant).second) << claimant->transcript();
        // The handshake ends on the slot that took the connection: no switch.
        ASSERT_TRUE(waitUntil([&] { return server->getSlot(otherIndex, true)->isHandshakeComplete(); }, 8000))
            << claimed << claimant->transcript();
        EXPECT_FALSE(server->isClientConnected(oldIndex)) << claimed;
        EXPECT_TRUE(server->getSlot(otherIndex, true)->getJoiningRunningMatch()) << claimed;
        ASSERT_TRUE(claimant->waitForLine("closed", rest, 8000));
        EXPECT_EQ(std::string::npos, claimant->transcript().find("index ")) << claimant->transcript();
        ASSERT_TRUE(waitUntil([&] { return server->getConnectedSlotCount(false) == 0; }, 8000));
    }

    std::unique_ptr<ChildProcess> again = peer({"--uuid", "returning", "--secret", secret, "--life", "10"});
    EXPECT_EQ(otherIndex, greeting(*again).second) << again->transcript();
    std::string next;
    ASSERT_TRUE(again->waitForLine("rejoin ", next, 8000));
    EXPECT_NE(secret, next);
    EXPECT_TRUE(again->waitForLine("index " + std::to_string(oldIndex), rest, 8000)) << again->transcript();
    // The marks follow the switch on the slot's own thread.
    ASSERT_TRUE(waitUntil(
        [&] { return server->isClientConnected(oldIndex) && server->getSlot(oldIndex, true)->getRejoinedSlot(); },
        8000));
    ConnectionSlot *moved = server->getSlot(oldIndex, true);
    EXPECT_TRUE(moved->getJoiningRunningMatch());
    EXPECT_TRUE(moved->getRejoinedSlot());
    ConnectionSlot *left = server->getSlot(otherIndex, true);
    EXPECT_FALSE(left->isConnected());
    EXPECT_FALSE(left->getJoiningRunningMatch());
    EXPECT_FALSE(left->getRejoinedSlot());
    // A secret serves one return.
    EXPECT_FALSE(left->holdsRejoinSecret(secret));
}

// A player who played its faction and left the running match keeps its slot
// until it comes back: new connections go to the other free slot; with that
// one taken, connections dropped on the kept slot before their handshake
// leave it the player's, and the player itself takes it again.
TEST_F(GameServerTest, ASlotKeptForAPlayerWhoLeftTheRunningMatchWaitsForThatPlayer) {
    // The slots are made for the running match, as the host opens them for
    // joiners: their workers wait for connections from the start.
    server->setAllowInGameJoin(true);
    server->setMatchStarted(true);
    server->addSlot(0);
    server->addSlot(1);
    startPump();
    std::string rest;
    std::string secret;
    std::unique_ptr<ChildProcess> absent = peer({"--uuid", "absent", "--life", "8", "ready", "sleep:0.5", "leave"});
    const int keptIndex = greeting(*absent).second;
    ASSERT_GE(keptIndex, 0) << absent->transcript();
    ASSERT_TRUE(absent->waitForLine("rejoin ", secret, 8000));
    ASSERT_TRUE(absent->waitForLine("closed", rest, 8000));
    ASSERT_TRUE(waitUntil([&] { return server->getConnectedSlotCount(false) == 0; }, 8000));
    ConnectionSlot *kept = server->getSlot(keptIndex, true);
    const auto stillTheAbsentPlayers = [&] {
        return !kept->isConnected() && kept->getPlayerUUID() == "absent" && kept->holdsRejoinSecret(secret);
    };
    ASSERT_TRUE(stillTheAbsentPlayers());
    const int freeIndex = 1 - keptIndex;
    // The host closes its listener while no slot is free and opens it again
    // as one frees: a connection made in between is tried again.
    const auto greetedAfterRetries = [&](const std::vector<std::string> &arguments,
                                         std::unique_ptr<ChildProcess> &child) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            child = peer(arguments);
            const int index = greeting(*child).second;
            if (index >= 0) {
                return index;
            }
        }
        return -1;
    };

    for (int attempt = 0; attempt < 6; ++attempt) {
        std::unique_ptr<ChildProcess> newcomer;
        EXPECT_EQ(freeIndex, greetedAfterRetries({"--uuid", "newcomer", "--life", "4", "leave"}, newcomer))
            << attempt << newcomer->transcript();
        ASSERT_TRUE(newcomer->waitForLine("closed", rest, 8000));
        ASSERT_TRUE(waitUntil([&] { return server->getConnectedSlotCount(false) == 0; }, 8000));
    }
    EXPECT_TRUE(stillTheAbsentPlayers());

    std::unique_ptr<ChildProcess> holder;
    ASSERT_EQ(freeIndex, greetedAfterRetries({"--uuid", "holder", "--life", "30", "stall"}, holder))
        << holder->transcript();
    ASSERT_TRUE(waitUntil([&] { return server->getConnectedSlotCount(true) == 1; }, 8000));
    int drops = 0;
    for (int attempt = 0; attempt < 20 && drops < 3; ++attempt) {
        std::unique_ptr<ChildProcess> drop = peer({"--bad", "1"});
        ASSERT_TRUE(drop->waitForLine("attempt 1 ", rest, 8000)) << drop->transcript();
        drops += rest == "greeted";
        ASSERT_TRUE(waitUntil([&] { return !kept->isConnected(); }, 8000));
    }
    EXPECT_EQ(3, drops);
    EXPECT_TRUE(stillTheAbsentPlayers());

    std::unique_ptr<ChildProcess> back;
    EXPECT_EQ(keptIndex, greetedAfterRetries({"--uuid", "absent", "--secret", secret, "--life", "8"}, back))
        << back->transcript();
    ASSERT_TRUE(waitUntil([&] { return kept->isHandshakeComplete(); }, 8000)) << back->transcript();
    EXPECT_TRUE(kept->getJoiningRunningMatch());
    EXPECT_TRUE(kept->getRejoinedSlot());
    EXPECT_EQ("absent", kept->getPlayerUUID());
    EXPECT_EQ(std::string::npos, back->transcript().find("turned you away")) << back->transcript();
}

// A host that no player can reach (a single-player scenario makes one too)
// opens no file-transfer listener; it opens with the first slot. So does the
// file server whose port the greeting names, which a joining player fetches
// missing content from while still in the lobby.
TEST_F(GameServerTest, TheFileTransferListenerAndTheFileServerOpenOnlyWithTheFirstSlot) {
    Config &config = ZorvanTest::testGameConfig();
    const int gamePort = ZorvanTest::freeLoopbackPortBlock(101);
    ASSERT_GT(gamePort, 0);
    config.setString("PortServer", std::to_string(gamePort), true);
    // The server reads its file server's port as it is made; later servers
    // read the one before.
    const int fileServerPortBefore = Shared::Platform::ServerSocket::ftpServerPort;
    config.setString("FTPServerPort", std::to_string(gamePort + 1), true);
    config.setBool("EnableFTPServer", true, true);
    server.reset(new ServerInterface(false));
    config.setString("FTPServerPort", std::to_string(fileServerPortBefore), true);
    const auto listening = [&] {
        ClientSocket probe;
        try {
            probe.connect(Shared::Platform::IpAddress("127.0.0.1"), gamePort + 100);
        } catch (const std::exception &) {
            return false;
        }
        return probe.isConnected();
    };
    EXPECT_EQ(nullptr, server->getFileTransferServer());
    EXPECT_FALSE(listening());
    EXPECT_FALSE(ZorvanTest::FtpTestClient(gamePort + 1).isConnected());
    server->addSlot(1);
    ASSERT_NE(nullptr, server->getFileTransferServer());
    EXPECT_EQ(gamePort + 100, server->getFileTransferServer()->getPort());
    EXPECT_TRUE(listening());
    EXPECT_TRUE(ZorvanTest::waitUntilServing(gamePort + 1)) << "the file server of the lobby";
}

TEST_F(GameServerTest, SlotOperationsCheckTheirIndexes) {
    EXPECT_THROW(server->addSlot(8), talvor_runtime_error);
    try {
        server->addSlot(-1);
        FAIL();
    } catch (const talvor_runtime_error &error) {
        EXPECT_THAT(error.what(), HasSubstr("playerIndex is invalid = -1"));
    }
    EXPECT_THROW(server->switchSlot(0, 9), talvor_runtime_error);
    EXPECT_FALSE(server->switchSlot(3, 3));
    server->addSlot(5);
    // A missing source or target: nothing moves.
    EXPECT_FALSE(server->switchSlot(2, 5));
    EXPECT_FALSE(server->switchSlot(5, 2));
    EXPECT_EQ(1, server->getSlotCount());
    EXPECT_NE(nullptr, server->getSlot(5, true));
}

TEST_F(GameServerTest, AMapFilterOutsideTheListsMeansEveryMap) {
    GameSettings settings = networkMatch(2);
    for (int filter : {-3, 9, 1000}) {
        settings.setMapFilterIndex(filter);
        server->validateGameSettings(&settings);
        EXPECT_EQ(0, settings.getMapFilterIndex()) << filter;
    }
}

// Asked for a map it lacks, the server keeps the map it has, not the first
// name after the one asked for.
TEST_F(GameServerTest, AMapTheServerLacksLeavesItsOwnMap) {
    ZorvanTest::TempDir user;
    std::filesystem::create_directories(user.file("maps"));
    for (const char *map : {"four_meres", "twin_fords"}) {
        std::filesystem::copy_file(ZorvanTest::sourceRootDir() + std::string("/maps/") + map + ".qvm",
                                   user.file(std::string("maps/") + map + ".qvm"));
    }
    Config &config = ZorvanTest::testGameConfig();
    const std::string root = config.getString("UserData_Root", "");
    config.setString("UserData_Root", user.path() + "/", true);
    server.reset(new ServerInterface(false));
    config.setString("UserData_Root", root, true);
    GameSettings own = networkMatch(2);
    own.setMap("twin_fords");
    server->validateGameSettings(&own);
    ASSERT_EQ("twin_fords", own.getMap());
    *server->getGameSettings() = own;
    GameSettings asked = own;
    asked.setMap("a_map_not_here");
    server->validateGameSettings(&asked);
    EXPECT_EQ("twin_fords", asked.getMap());
}

TEST_F(GameServerTest, TextsQueuedDuringABroadcastGoOutAtTheNextUpdate) {
    server->queueBroadcastMessage(new NetworkMessageText("later", -1, 0, ""));
    EXPECT_EQ(1u, server->getBroadcastQueueLength());
    server->update();
    EXPECT_EQ(0u, server->getBroadcastQueueLength());
}

}  // namespace
