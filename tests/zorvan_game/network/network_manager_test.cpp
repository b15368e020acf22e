/*
 * Takes the process-wide network manager through no role, client and server, and checks what its
 * getters return or raise in each. Passing true to a getter turns a missing or mismatched
 * interface into an error, while false gives null. The host's interface comes from a replaceable
 * factory, which lets the tests make a start fail at different points. Manager and factory both
 * outlive a single test, so the fixture resets them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../global/test_game_config.h"
#include "loopback_pair.h"
#include "network/client_interface.h"
#include "network/local_game_network_interface.h"
#include "network/network_manager.h"
#include "network/network_message_ping.h"
#include "util/talvor_runtime_error.h"

using namespace Zorvan::Game;
using Shared::Platform::talvor_runtime_error;
using testing::HasSubstr;
using testing::Not;

namespace {

// Every test leaves the process without a role and without a host maker.
class NetworkManagerTest : public testing::Test {
protected:
    // The tests call init(), so the test configuration is set up before any of them runs.
    void SetUp() override { ZorvanTest::testGameConfig(); }
    void TearDown() override {
        manager.end();
        NetworkManager::setServerInterfaceFactory(nullptr);
    }

    // Gives the error's text, or an empty string when nothing was raised, so an expected substring
    // fails in that case too. Other exception types pass through to the test framework.
    std::string errorOf(const std::function<void()> &call) {
        try {
            call();
        } catch (const talvor_runtime_error &error) {
            return error.what();
        }
        return "";
    }

    // Each test gets a new fixture object, but this reference names the same manager every time.
    NetworkManager &manager = NetworkManager::getInstance();
};

TEST_F(NetworkManagerTest, GettersNameAMissingInterfaceBeforeAWrongRole) {
    EXPECT_EQ(nrNoRole, manager.getRole());
    EXPECT_THAT(errorOf([&] { manager.getServerInterface(true); }), HasSubstr("gameNetworkInterface==NULL"));
    EXPECT_THAT(errorOf([&] { manager.getClientInterface(true); }), HasSubstr("gameNetworkInterface==NULL"));
    EXPECT_THAT(errorOf([&] { manager.getGameNetworkInterface(true); }), HasSubstr("gameNetworkInterface==NULL"));
    EXPECT_EQ(nullptr, manager.getGameNetworkInterface(false));
    EXPECT_FALSE(manager.isNetworkGame());
    // With no role there is nothing to update, and the call must still return normally.
    manager.update();

    manager.init(nrClient, false);
    EXPECT_EQ(nrClient, manager.getRole());
    ClientInterface *client = manager.getClientInterface(true);
    ASSERT_NE(nullptr, client);
    EXPECT_EQ(client, manager.getGameNetworkInterface(true));
    // An interface exists now, so the complaint moves on from the missing interface to the wrong
    // role.
    EXPECT_THAT(errorOf([&] { manager.getServerInterface(true); }), HasSubstr("networkRole!=nrServer"));
    EXPECT_EQ(nullptr, manager.getServerInterface(false));
    EXPECT_TRUE(manager.isNetworkGame());
    // A client counts as having connected clients although it has not connected to anything here.
    EXPECT_TRUE(manager.isNetworkGameWithConnectedClients());
    manager.update();

    manager.end();
    EXPECT_EQ(nrNoRole, manager.getRole());
    EXPECT_EQ(nullptr, manager.getGameNetworkInterface(false));
}

// A host whose interface cannot be built (its port taken, say) must not
// leave the process in the host's role with no interface to serve it.
TEST_F(NetworkManagerTest, AFailedStartKeepsTheRoleItHad) {
    Config &config = ZorvanTest::testGameConfig();
    config.setBool("DebugNetworkPacketStats", true, true);
    {
        ZorvanTest::LoopbackPair pair;
        // The ping gives the statistics something to show, so that their absence after the failed
        // start can be noticed.
        NetworkMessagePing ping(5, 1);
        ping.send(pair.a.get());
    }
    EXPECT_THAT(NetworkMessage::getPacketStatsText(), HasSubstr("send avg size"));
    // No factory has been set at this point, so the host's role cannot be served.
    EXPECT_THAT(errorOf([&] { manager.init(nrServer, false); }), HasSubstr("not available"));
    config.setBool("DebugNetworkPacketStats", false, true);
    EXPECT_THAT(NetworkMessage::getPacketStatsText(), Not(HasSubstr("send"))) << "the statistics start afresh";
    EXPECT_EQ(nrNoRole, manager.getRole());
    EXPECT_EQ(nullptr, manager.getGameNetworkInterface(false));

    bool published = false;
    // The flag is recorded before the throw, which shows that init() passes its second argument on
    // to the factory and lets the factory's own error text through.
    NetworkManager::setServerInterfaceFactory([&](bool publish) -> GameNetworkInterface * {
        published = publish;
        throw talvor_runtime_error("Error binding socket");
    });
    EXPECT_THAT(errorOf([&] { manager.init(nrServer, true); }), HasSubstr("Error binding socket"));
    EXPECT_TRUE(published);
    EXPECT_EQ(nrNoRole, manager.getRole());
    EXPECT_EQ(nullptr, manager.getGameNetworkInterface(false));

    // After two failed starts the same manager can still become host. A local interface is enough,
    // as only the role and the pointer are examined.
    NetworkManager::setServerInterfaceFactory([](bool) { return new LocalGameNetworkInterface(); });
    manager.init(nrServer, false);
    EXPECT_EQ(nrServer, manager.getRole());
    EXPECT_NE(nullptr, manager.getGameNetworkInterface(true));
    EXPECT_THAT(errorOf([&] { manager.getClientInterface(true); }), HasSubstr("networkRole!=nrClient"));
    EXPECT_EQ(nullptr, manager.getClientInterface(false));
}

}  // namespace
