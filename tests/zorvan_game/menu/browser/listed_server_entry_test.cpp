// One line of the master server's game list read into its record, and the
// flag picture a country names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/browser/listed_server_entry.h"
#include "menu/browser/server_line.h"
#include "util/talvor_runtime_error.h"

using Zorvan::Game::ListedServerEntry;
using Zorvan::Game::ServerLine;

namespace {

// Builds a line of fourteen fields, of which only the active slots (index 8), the port (11) and
// the status (13) vary. The fixed " 4" and "" beside them are the network slots and connected
// clients, chosen as edge cases of number reading.
std::vector<std::string> fields(const std::string &counts, const std::string &port, const std::string &status) {
    return {"v3.13", "Linux-X64-Rev: 12", "Dec 1", "title", "10.0.0.2", "ember", "fords", "fen", counts, " 4", "",
            port, "DE", status};
}

}  // namespace

// The platform is shown without its "-Rev: 12" ending. With 2 of 4 slots active the game is not
// full.
TEST(ListedServerEntry, TheFieldsFillTheRecordInOrder) {
    const ListedServerEntry entry = ListedServerEntry::fromFields(fields("2", "61357", "1"));
    EXPECT_EQ("v3.13", entry.gameVersion);
    EXPECT_EQ("Linux-X64", entry.platformShown());
    EXPECT_EQ("10.0.0.2", entry.ipAddress);
    EXPECT_EQ(2, entry.activeSlots);
    EXPECT_EQ(4, entry.networkSlots) << "leading blanks allowed";
    EXPECT_EQ(0, entry.connectedClients) << "an empty count is 0";
    EXPECT_EQ(61357, entry.externalConnectPort);
    EXPECT_EQ(1, entry.status);
    EXPECT_TRUE(entry.hasUsablePort());
    EXPECT_FALSE(entry.isFull());
}

// Text that is no number, or a missing field, throws. A port that is a number but out of range
// does not: the record is made and hasUsablePort() tells. An overlong title is cut to
// maxTitleBytes instead of refused.
TEST(ListedServerEntry, BadNumbersAndShortLinesAreRefused) {
    // A list with Windows line ends: the carriage return ending the line
    // is no part of the status.
    EXPECT_EQ(1, ListedServerEntry::fromFields(fields("2", "61357", "1\r")).status);
    EXPECT_THROW(ListedServerEntry::fromFields(fields("2", "61357", "1\r2")), Shared::Platform::talvor_runtime_error);
    EXPECT_THROW(ListedServerEntry::fromFields(fields("x", "61357", "1")), Shared::Platform::talvor_runtime_error);
    std::vector<std::string> thirteen = fields("2", "61357", "1");
    // Drops the status, leaving thirteen fields.
    thirteen.pop_back();
    EXPECT_THROW(ListedServerEntry::fromFields(thirteen), Shared::Platform::talvor_runtime_error);
    for (const char *port : {"0", "70000", "-5"}) {
        EXPECT_FALSE(ListedServerEntry::fromFields(fields("2", port, "1")).hasUsablePort()) << port;
    }
    const std::string longTitle(9000, 't');
    std::vector<std::string> titled = fields("2", "61357", "1");
    titled[3] = longTitle;
    EXPECT_EQ(ListedServerEntry::maxTitleBytes, ListedServerEntry::fromFields(titled).serverTitle.size());
}

// The country is put in lower case between the folder and ".png". A name with a slash, a backslash
// or "..", or an empty one, gives an empty path, so the result cannot lead out of the folder.
TEST(ServerLineFlag, ACountryNamesAPictureInTheFlagsFolderOnly) {
    EXPECT_EQ("/flags/de.png", ServerLine::flagPath("/flags/", "DE"));
    for (const char *country : {"../../etc/passwd", "a/b", "a\\b", "..", ""}) {
        EXPECT_EQ("", ServerLine::flagPath("/flags/", country)) << country;
    }
}
