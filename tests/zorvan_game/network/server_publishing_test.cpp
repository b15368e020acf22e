#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../global/test_game_config.h"
#include "child_process.h"
#include "facilities/game_paths.h"
#include "facilities/game_util.h"
#include "game/stats.h"
#include "network/connection_slot.h"
#include "network/server_interface.h"
#include "network/server_publishing.h"
#include "network/session_key.h"
#include "platform/common/chrono.h"
#include "platform/posix/upnp_tools.h"
#include "private_network.h"
#include "server_pump.h"
#include "temp_dir.h"
#include "util/headless_mode.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using namespace Zorvan::Game;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using ZorvanTest::ChildProcess;
using ZorvanTest::TempDir;
using ZorvanTest::waitUntil;

namespace {

typedef std::chrono::steady_clock Clock;

std::string scriptPath(const std::string &name) { return ZorvanTest::testSourceDir() + "/zorvan_game/network/" + name; }

// The keys of a request's query in the order sent, and each key's value as
// it was written on the wire.
std::vector<std::pair<std::string, std::string>> queryPairs(const std::string &path) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::istringstream query(path.substr(path.find('?') + 1));
    std::string item;
    while (std::getline(query, item, '&')) {
        const std::size_t equals = item.find('=');
        pairs.emplace_back(item.substr(0, equals), equals == std::string::npos ? "" : item.substr(equals + 1));
    }
    return pairs;
}

std::string valueOf(const std::vector<std::pair<std::string, std::string>> &pairs, const std::string &key) {
    for (const auto &pair : pairs) {
        if (pair.first == key) {
            return pair.second;
        }
    }
    return "<absent>";
}

// What a python client of the admin port received, up to its closing word.
std::string askAdminPort(int port, double waitSeconds) {
    ChildProcess client({"python3", scriptPath("admin_client.py"), std::to_string(port), std::to_string(waitSeconds)});
    client.waitForExit(static_cast<int>(waitSeconds * 1000) + 8000);
    std::string line;
    while (client.readLine(line, 500)) {
    }
    return client.transcript();
}

// A host with ports of its own on 127.0.0.1 and no file server; the headless
// flag and the settings it reads are put back afterwards.
class ServerPublishingTest : public testing::Test {
protected:
    void SetUp() override {
        ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
        Config &config = ZorvanTest::testGameConfig();
        gamePort = ZorvanTest::freeLoopbackPort();
        adminPort = ZorvanTest::freeLoopbackPort();
        config.setString("PortServer", std::to_string(gamePort), true);
        config.setString("ServerAdminPort", std::to_string(adminPort), true);
        config.setBool("EnableFTPServer", false, true);
        config.setString("PlayerId", "host-id", true);
        // A headless report also writes the headless log: into a folder of
        // the test's, never into the working folder.
        config.setString("UserData_Root", userData.path(), true);
        headlessBefore = Shared::Util::headlessMode;
    }
    void TearDown() override {
        pump.stop();
        server.reset();
        Shared::Util::headlessMode = headlessBefore;
        Config &config = ZorvanTest::testGameConfig();
        config.setBool("EnableFTPServer", true, true);
        config.setString("Masterserver", "", true);
        config.setString("PlayerId", "", true);
        config.setString("ServerAdminBindAddress", "127.0.0.1", true);
        config.setBool("ServerAdminAllowRemote", false, true);
        config.setString("UserData_Root", "", true);
    }

    void useClock() {
        server->getPublishing().setClock([this] { return clock.load(); });
    }

    TempDir userData;
    int gamePort = 0;
    int adminPort = 0;
    bool headlessBefore = false;
    std::atomic<int64_t> clock{1000};
    std::unique_ptr<ServerInterface> server;
    ZorvanTest::ServerPump pump;
};

// The announcement: keys in byte order, values escaped, the query ended by
// "&"; at most one every 30 seconds of the task's clock; the statistics
// beside it once the match gave them; "gameOver" as the server ends.
TEST_F(ServerPublishingTest, TheMasterServerHearsTheGameEvery30SecondsAndLastOfItsEnd) {
    ChildProcess master({"python3", scriptPath("master_server.py")});
    std::string masterPort;
    ASSERT_TRUE(master.waitForLine("port ", masterPort, 8000)) << master.transcript();
    ZorvanTest::testGameConfig().setString("Masterserver", "http://127.0.0.1:" + masterPort, true);
    server.reset(new ServerInterface(false));
    useClock();
    server->addSlot(0);
    GameSettings settings;
    settings.setGameName("my game & more");
    settings.setMap("plains");
    settings.setTileset("meadow");
    settings.setTech("ember");
    settings.setGameUUID("game-1");
    server->setNeedToRepublishToMasterserver(true);
    ASSERT_TRUE(server->launchGame(&settings));

    std::string path;
    ASSERT_TRUE(master.waitForLine("GET ", path, 8000)) << master.transcript();
    EXPECT_THAT(path, StartsWith("/addServerInfo.php?"));
    EXPECT_THAT(path, EndsWith("&"));
    const auto pairs = queryPairs(path);
    std::vector<std::string> keys;
    for (const auto &pair : pairs) {
        keys.push_back(pair.first);
    }
    EXPECT_EQ((std::vector<std::string>{"activeSlots", "binaryCompileDate", "connectedClients", "externalconnectport",
                                        "gameStatus", "gameUUID", "map", "networkSlots", "platform", "privacyPlease",
                                        "serverTitle", "tech", "tileset", "uuid", "zorvanVersion"}),
              keys);
    EXPECT_EQ("my%20game%20%26%20more", valueOf(pairs, "serverTitle"));
    // The host counts itself beside its one slot, which nobody took.
    EXPECT_EQ("2", valueOf(pairs, "activeSlots"));
    EXPECT_EQ("2", valueOf(pairs, "networkSlots"));
    EXPECT_EQ("1", valueOf(pairs, "connectedClients"));
    EXPECT_EQ(std::to_string(gamePort), valueOf(pairs, "externalconnectport"));
    EXPECT_EQ("2", valueOf(pairs, "gameStatus"));
    EXPECT_EQ("host-id", valueOf(pairs, "uuid"));

    // 29 seconds later the task (every 125 ms) still sends nothing.
    clock = 1029;
    std::string line;
    EXPECT_FALSE(master.readLine(line, 800)) << line;

    Stats stats;
    stats.init(2, 0, "match", "ember");
    stats.setResourceMultiplier(0, 1.5f);
    stats.setPlayerName(1, "second player");
    server->setGameStats(&stats);
    clock = 1030;
    ASSERT_TRUE(master.waitForLine("GET ", path, 8000)) << master.transcript();
    EXPECT_THAT(path, StartsWith("/addServerInfo.php?"));
    ASSERT_TRUE(master.waitForLine("GET ", path, 8000)) << master.transcript();
    EXPECT_THAT(path, StartsWith("/addGameStats.php?"));
    const auto statPairs = queryPairs(path);
    EXPECT_EQ("1.50", valueOf(statPairs, "resourceMultiplier_0"));
    EXPECT_EQ("second%20player", valueOf(statPairs, "playerName_1"));
    EXPECT_EQ("2", valueOf(statPairs, "factionCount"));

    server.reset();
    ASSERT_TRUE(master.waitForLine("GET /addServerInfo.php?", path, 8000)) << master.transcript();
    const auto last = queryPairs(path);
    EXPECT_EQ("gameOver", valueOf(last, "gameCmd"));
    EXPECT_EQ("3", valueOf(last, "gameStatus"));
}

// The task holds the mutex the launch and the server's end wait for: a master
// server that takes the connection and never answers costs it at most the
// request's time limit, not the downloads' minutes.
TEST_F(ServerPublishingTest, AMasterServerThatNeverAnswersHoldsTheTaskOnlyTheTimeLimit) {
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::bind(silent, reinterpret_cast<sockaddr *>(&address), sizeof address));
    ASSERT_EQ(0, ::listen(silent, 4));
    socklen_t length = sizeof address;
    ASSERT_EQ(0, ::getsockname(silent, reinterpret_cast<sockaddr *>(&address), &length));
    ZorvanTest::testGameConfig().setString("Masterserver",
                                           "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/", true);
    server.reset(new ServerInterface(false));
    server->setNeedToRepublishToMasterserver(true);

    const auto start = Clock::now();
    std::future<void> run = std::async(std::launch::async, [&] { server->getPublishing().simpleTask(nullptr, nullptr); });
    const std::future_status status = run.wait_for(std::chrono::seconds(30));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_EQ(std::future_status::ready, status);
    EXPECT_LT(seconds, ServerPublishing::requestTimeLimitSeconds + 3.0);
    server->setNeedToRepublishToMasterserver(false);
    ::close(silent);
}

// A clock set back holds no run back until it passes the old time again:
// the next run after it is due at once.
TEST_F(ServerPublishingTest, AClockSetBackMakesTheNextRunDueAtOnce) {
    TempDir user;
    ZorvanTest::testGameConfig().setString("UserData_Root", user.path(), true);
    Shared::Util::headlessMode = true;
    clock = 5000;
    server.reset(new ServerInterface(false));
    useClock();
    std::string folder = getGameReadWritePath("logs");
    if (folder.empty()) {
        folder = user.path() + "/";
    }
    const std::string logFile = folder + "headless.log";
    ASSERT_TRUE(waitUntil([&] { return std::ifstream(logFile).good(); }, 20000)) << logFile;
    // Past the run at 5000, whichever clock its first run read.
    server->getPublishing().simpleTask(nullptr, nullptr);
    std::remove(logFile.c_str());
    clock = 1000;
    EXPECT_TRUE(waitUntil([&] { return std::ifstream(logFile).good(); }, 20000)) << "set back by more than an hour";
    server.reset();
}

// The admin port answers only a headless server, with the report and its
// session keys masked; the headless log and the saved node mask them too.
TEST_F(ServerPublishingTest, OnlyAHeadlessServerAnswersItsAdminPortAndNoKeyShowsInClear) {
    server.reset(new ServerInterface(false));
    EXPECT_THAT(askAdminPort(adminPort, 1.5), HasSubstr("timeout"));
    server.reset();

    TempDir user;
    ZorvanTest::testGameConfig().setString("UserData_Root", user.path(), true);
    Shared::Util::headlessMode = true;
    server.reset(new ServerInterface(false));
    useClock();
    server->addSlot(0);
    pump.start(server.get());
    ChildProcess player({"python3", scriptPath("server_peer.py"), "127.0.0.1", std::to_string(gamePort), "--version",
                         getNetworkVersionString(), "--uuid", "player-uuid", "--life", "20"});
    std::string greeted;
    ASSERT_TRUE(player.waitForLine("greeted ", greeted, 8000)) << player.transcript();
    const int key = std::stoi(greeted);
    ASSERT_TRUE(waitUntil([&] { return server->getConnectedSlotCount(true) == 1; }, 8000));
    const std::string clear = std::to_string(key);
    const std::string masked = maskSessionKey(key);

    const std::string report = askAdminPort(adminPort, 5);
    EXPECT_THAT(report, HasSubstr("Headless Server Current Game information:"));
    EXPECT_THAT(report, HasSubstr("Player uuid: player-uuid\n"));
    EXPECT_THAT(report, HasSubstr("Session id: " + masked + "\n"));
    EXPECT_THAT(report, HasSubstr("Total Slot Count: 1\n"));
    EXPECT_THAT(report, Not(HasSubstr(clear)));
    EXPECT_THAT(report, EndsWith("closed\n"));

    // The next 30-second run rewrites the headless log.
    std::string folder = getGameReadWritePath("logs");
    if (folder.empty()) {
        folder = user.path() + "/";
    }
    const std::string logFile = folder + "headless.log";
    std::remove(logFile.c_str());
    clock = clock + 30;
    ASSERT_TRUE(waitUntil([&] { return std::ifstream(logFile).good(); }, 5000)) << logFile;
    std::string log;
    ASSERT_TRUE(waitUntil(
        [&] {
            std::ifstream in(logFile);
            log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return log.find("Total Slot Count: ") != std::string::npos;
        },
        5000));
    EXPECT_THAT(log, HasSubstr("Session id: " + masked + "\n"));
    EXPECT_THAT(log, Not(HasSubstr(clear)));

    // Whole days are left out of the duration (taken again when the clock's
    // second turned meanwhile).
    std::string aged;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int64_t before = Shared::PlatformCommon::currentTime();
        server->getSlot(0, true)->setConnectedTime(before - (26 * 3600 + 3 * 60 + 4));
        aged = server->WriteStatusReport(true);
        if (Shared::PlatformCommon::currentTime() == before) {
            break;
        }
    }
    EXPECT_THAT(aged, HasSubstr("Connection duration: 2 hours 3 minutes 4 seconds.\n"));
    EXPECT_THAT(server->getConnectionStatusText(), StartsWith("0: peer [player-uuid] , lag = 0 ["));

    Shared::Xml::XmlNode saved("game");
    server->saveGame(&saved);
    Shared::Xml::XmlNode *slot = saved.getChild("ServerInterface")->getChild("Slot");
    EXPECT_EQ(masked, slot->getAttribute("sessionkey")->getValue());
    EXPECT_EQ("player-uuid", slot->getAttribute("uuid")->getValue());
    EXPECT_EQ("1", slot->getAttribute("isconnected")->getValue());
}

// The admin port has no login: it opens on a loopback address only, unless
// the access setting allows any.
TEST_F(ServerPublishingTest, TheAdminPortRefusesABindBeyondLoopbackWithoutTheAccessSetting) {
    struct Case {
        std::string bindAddress;
        bool remoteAllowed;
        bool opened;
    };
    const Case cases[] = {
        {"127.0.0.1", false, true},
        {"0.0.0.0", false, false},
        {"0.0.0.0", true, true},
    };
    Shared::Util::headlessMode = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bindAddress + (c.remoteAllowed ? " allowed" : ""));
        ZorvanTest::testGameConfig().setString("ServerAdminBindAddress", c.bindAddress, true);
        ZorvanTest::testGameConfig().setBool("ServerAdminAllowRemote", c.remoteAllowed, true);
        server.reset(new ServerInterface(false));
        EXPECT_EQ(c.opened, server->getAdminSocket() != nullptr);
        const std::string answer = askAdminPort(adminPort, 3);
        EXPECT_EQ(c.opened, answer.find("Headless Server Current Game information:") != std::string::npos) << answer;
        EXPECT_EQ(!c.opened, answer.find("refused") != std::string::npos) << answer;
        server.reset();
    }
    EXPECT_TRUE(ServerPublishing::isAdminBindAllowed("127.4.5.6", false));
    EXPECT_TRUE(ServerPublishing::isAdminBindAllowed("localhost", false));
    EXPECT_FALSE(ServerPublishing::isAdminBindAllowed("10.0.0.1", false));
    EXPECT_FALSE(ServerPublishing::isAdminBindAllowed("128.0.0.1", false));
}

// A launch that opens join slots for a host that publishes, or runs
// headless, asks the gateway to forward its ports: one search on a thread of
// its own. The search here goes out on an address of no interface, so no
// gateway (nor another test's stand-in) answers: the launch is not held up,
// and the server's end waits for the search no longer than its search time.
TEST_F(ServerPublishingTest, ALaunchThatOpensJoinSlotsSearchesForTheGatewayOnce) {
    using Shared::Platform::UPNP_Tools;
    const int savedSearch = UPNP_Tools::searchTimeMillis;
    UPNP_Tools::isUPNP = true;
    UPNP_Tools::searchTimeMillis = 800;
    // TEST-NET-1: documentation only, on no interface of this machine.
    UPNP_Tools::multicastInterface = "192.0.2.1";
    TempDir user;
    ZorvanTest::testGameConfig().setString("UserData_Root", user.path(), true);
    struct Case {
        const char *what;
        bool republish;
        bool headless;
        bool allowJoin;
        bool slotExists;
        int searches;
    };
    const Case cases[] = {
        {"publishing host opening a slot", true, false, true, false, 1},
        {"headless host opening a slot", false, true, true, false, 1},
        {"a host that does not publish", false, false, true, false, 0},
        {"no join in a running match", true, false, false, false, 0},
        {"the slot was there already", true, false, true, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Shared::Util::headlessMode = c.headless;
        server.reset(new ServerInterface(false));
        useClock();
        server->setNeedToRepublishToMasterserver(c.republish);
        server->setAllowInGameJoin(c.allowJoin);
        if (c.slotExists) {
            server->addSlot(1);
        }
        GameSettings settings;
        settings.setMap("plains");
        settings.setTileset("meadow");
        settings.setTech("ember");
        settings.setFactionCount(2);
        settings.setThisFactionIndex(0);
        settings.setFactionControl(0, ctHuman);
        settings.setFactionControl(1, ctNetwork);
        for (int faction = 0; faction < 2; ++faction) {
            settings.setStartLocationIndex(faction, faction);
            settings.setTeam(faction, faction);
            settings.setFactionTypeName(faction, "tribe");
        }
        const auto launchStart = Clock::now();
        ASSERT_TRUE(server->launchGame(&settings));
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - launchStart).count(), 5.0)
            << "the search does not hold the launch";
        EXPECT_TRUE(server->getGameLaunched());
        EXPECT_EQ(c.searches, server->getUPnPDiscoveryCount());
        if (c.allowJoin) {
            EXPECT_NE(nullptr, server->getSlot(1, true)) << "the join slot is open";
        }
        server->setNeedToRepublishToMasterserver(false);
        const auto endStart = Clock::now();
        server.reset();
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - endStart).count(),
                  UPNP_Tools::searchTimeMillis / 1000.0 + 10.0);
        EXPECT_FALSE(UPNP_Tools::gatewayReady);
    }
    UPNP_Tools::multicastInterface.clear();
    UPNP_Tools::searchTimeMillis = savedSearch;
}

}  // namespace
