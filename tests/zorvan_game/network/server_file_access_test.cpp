#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>

#include "network/server_file_access.h"
#include "platform/posix/socket.h"

using Shared::Platform::Socket;
using Zorvan::Game::ServerFileAccess;

namespace {

uint32_t address(const char *dotted) { return ntohl(inet_addr(dotted)); }

TEST(ServerFileAccess, OnlyThePlayersOfTheSlotsAreTrusted) {
    ServerFileAccess server;
    EXPECT_FALSE(server.isTrustedClient(address("192.168.1.20")));
    EXPECT_FALSE(server.isTrustedClient(0));
    server.setSlotAddress(0, address("192.168.1.20"));
    server.setSlotAddress(7, address("10.1.2.3"));
    server.setSlotAddress(8, address("10.9.9.9"));
    EXPECT_TRUE(server.isTrustedClient(address("192.168.1.20")));
    EXPECT_TRUE(server.isTrustedClient(address("10.1.2.3")));
    EXPECT_FALSE(server.isTrustedClient(address("10.9.9.9")));
    EXPECT_FALSE(server.isTrustedClient(0));
    server.setSlotAddress(0, 0);
    EXPECT_FALSE(server.isTrustedClient(address("192.168.1.20")));
}

// Tilesets that are not archives go only to peers on the host's own network.
TEST(ServerFileAccess, UnpackedTilesetsStayOnTheLocalNetwork) {
    const uint32_t far = address("203.0.113.7");  // a documentation network no host holds
    const struct {
        const char *account;
        const char *path;
        bool allowedFar;
    } cases[] = {
        {"maps", "/srv/maps/x.qvm", true},       {"tilesets", "/srv/tilesets/forest.7z", true},
        {"tilesets", "/srv/tilesets/forest/a.xml", false}, {"tilesets_custom", "/srv/t/forest/a.xml", true},
        {"", "/srv/tilesets/forest/a.xml", true}, {"tilesets", "", true},
    };
    ServerFileAccess server;
    ServerFileAccess strict(true);
    for (const auto &c : cases) {
        EXPECT_EQ(server.isClientAllowedToGetFile(far, c.account, c.path), c.allowedFar) << c.account << c.path;
    }
    const auto local = Socket::getLocalIPAddressList();
    if (local.empty()) {
        return;
    }
    // A neighbour of the host's first address, in the same /24.
    uint32_t neighbour = address(local.front().c_str()) ^ 1u;
    EXPECT_TRUE(ServerFileAccess::isOnLocalNetwork(local.front()));
    EXPECT_TRUE(server.isClientAllowedToGetFile(neighbour, "tilesets", "/srv/tilesets/forest/a.xml"));
    EXPECT_FALSE(strict.isClientAllowedToGetFile(neighbour, "tilesets", "/srv/tilesets/forest/a.xml"));
    EXPECT_TRUE(strict.isClientAllowedToGetFile(neighbour, "tilesets", "/srv/tilesets/forest.7z"));
}

}  // namespace
