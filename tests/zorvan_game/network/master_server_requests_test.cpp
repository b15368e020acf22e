/*
 * Checks the addresses that MasterServerRequests builds from a base, a player id and version
 * details. Whole strings are compared, so parameter order, separators and escaping are fixed along
 * with the values. One helper supplies the same id and version to both tests, which vary only the
 * base and the two separately named addresses.
 */
#include "network/master_server_requests.h"

#include <gtest/gtest.h>

using Zorvan::Game::MasterServerRequests;

namespace {

// The id holds a space and a slash so that escaping shows: "id 1/2" must arrive as id%201%2F2.
MasterServerRequests requestsTo(const std::string &base, const std::string &announcement = "",
                                const std::string &versionNote = "") {
    return MasterServerRequests(base, "id 1/2", "?version=0.1", "v3.13-dev", announcement, versionNote);
}

}  // namespace

TEST(MasterServerRequests, AddressesFollowTheBaseTheVersionAndThePlayer) {
    const MasterServerRequests requests = requestsTo("http://127.0.0.1:8/ms");
    EXPECT_EQ("http://127.0.0.1:8/ms/showServersForZorvan.php?uuid=id%201%2F2", requests.gameListAddress());
    // The version query brings its own question mark, so later parameters join with "&"; in the
    // game list address uuid comes first and takes the "?".
    EXPECT_EQ("http://127.0.0.1:8/ms/showTechsForZorvan.php?version=0.1&zorvanVersion=v3.13-dev&uuid=id%201%2F2",
              requests.catalogueAddress(MasterServerRequests::Catalogue::techTrees));
    // Only the tech-tree catalogue names the player.
    EXPECT_EQ("http://127.0.0.1:8/ms/showTilesetsForZorvan.php?version=0.1&zorvanVersion=v3.13-dev",
              requests.catalogueAddress(MasterServerRequests::Catalogue::tilesets));
    EXPECT_EQ("http://127.0.0.1:8/ms/showMapsForZorvan.php?version=0.1&zorvanVersion=v3.13-dev",
              requests.catalogueAddress(MasterServerRequests::Catalogue::maps));
    EXPECT_EQ("http://127.0.0.1:8/ms/showScenariosForZorvan.php?version=0.1&zorvanVersion=v3.13-dev",
              requests.catalogueAddress(MasterServerRequests::Catalogue::scenarios));
    EXPECT_EQ("http://127.0.0.1:8/ms/files/announcement.txt", requests.announcementAddress());
    EXPECT_EQ("http://127.0.0.1:8/ms/files/versions/v3.13-dev.txt", requests.versionNoteAddress());

    // A base that already ends in a separator gets none added.
    EXPECT_EQ("http://h/x\\showServersForZorvan.php?uuid=id%201%2F2", requestsTo("http://h/x\\").gameListAddress());
}

TEST(MasterServerRequests, WithoutAMasterServerOnlyTheNamedFilesHaveAddresses) {
    // Nothing is built on a missing base, so no bare path such as /showMapsForZorvan.php comes
    // back.
    const MasterServerRequests none = requestsTo("");
    EXPECT_FALSE(none.hasMasterServer());
    EXPECT_EQ("", none.gameListAddress());
    EXPECT_EQ("", none.catalogueAddress(MasterServerRequests::Catalogue::maps));
    EXPECT_EQ("", none.announcementAddress());
    EXPECT_EQ("", none.versionNoteAddress());

    // The announcement address is used unchanged, while the note address acts as a folder that
    // gets "/v3.13-dev.txt" appended.
    const MasterServerRequests named = requestsTo("", "http://127.0.0.1:9/news.txt", "http://127.0.0.1:9/notes");
    EXPECT_EQ("http://127.0.0.1:9/news.txt", named.announcementAddress());
    EXPECT_EQ("http://127.0.0.1:9/notes/v3.13-dev.txt", named.versionNoteAddress());
}
