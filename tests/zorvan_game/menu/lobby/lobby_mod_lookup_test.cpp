// The joining lobby's look at the mod server, against a content host of the
// test's own on 127.0.0.1 (tests/support/mod_content_server.py): which
// catalogue lines become entries, the local CRCs, the line cap, failed
// requests, and going away while the server holds its answer.
#include "menu/lobby/lobby_mod_lookup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "child_process.h"
#include "temp_dir.h"

using Zorvan::Game::LobbyModLookup;
using Zorvan::Game::MasterServerRequests;
using Zorvan::Game::ModCatalogEntry;
using Zorvan::Game::ModCatalogue;
using Zorvan::Game::ModContentFolders;
typedef ModCatalogue::Kind Kind;

namespace fs = std::filesystem;

namespace {

// The second member is a pair of formats for a failed list: the language's own text, then the
// English one used when the first cannot serve as a format. Both are the same here, so a test
// finds "list failed: " whichever was used.
const LobbyModLookup::Texts lookupTexts = {"no master server", {"list failed: %s", "list failed: %s"}};

// A port nothing listens on: bound once and let go.
int closedPort() {
    // The zeroed address leaves the port at 0, which makes bind pick a free one; getsockname then
    // reads back which it was. As listen is not called and the socket is closed, a connection to
    // that port is refused at once instead of hanging.
    const int socketId = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socketId, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(socketId, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(socketId);
    return ntohs(address.sin_port);
}

// Each test writes catalogue files, starts the content server, builds a lookup and polls it until
// it has finished. Members are destroyed in reverse order, so the server goes before the folder it
// serves from, and a lookup held in a test body goes before both.
class LobbyModLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *folder : {"catalogue", "installed/techs", "installed/tilesets", "installed/maps",
                                   "user/techs", "user/tilesets", "user/maps", "user/scenarios"}) {
            fs::create_directories(root.path() + folder);
        }
        // The array is indexed by the value of Kind, each element holding the installed folder
        // first and the player's own second.
        folders[static_cast<int>(Kind::techTrees)] = {root.path() + "installed/techs", root.path() + "user/techs"};
        folders[static_cast<int>(Kind::tilesets)] = {root.path() + "installed/tilesets",
                                                     root.path() + "user/tilesets"};
        folders[static_cast<int>(Kind::maps)] = {root.path() + "installed/maps", root.path() + "user/maps"};
        folders[static_cast<int>(Kind::scenarios)] = {"", root.path() + "user/scenarios"};
    }

    // Sets the server's reply to one script. A script without such a file is answered with status
    // 404, which the line cap test relies on for its failed requests.
    void catalogue(const std::string &script, const std::string &text) {
        root.write("catalogue/" + script + ".txt", text);
    }

    void startServer(bool hold = false) {
        std::vector<std::string> argv = {"python3", ZorvanTest::testSourceDir() + "/support/mod_content_server.py",
                                         "--root", root.path()};
        if (hold) argv.push_back("--hold");
        server = std::make_unique<ZorvanTest::ChildProcess>(argv);
        std::string port;
        // The port is known only once the server has printed it, so host is empty until here.
        // Catalogue lines that hold the server's own URLs therefore have to be written after this
        // call.
        ASSERT_TRUE(server->waitForLine("port ", port, 10000)) << server->transcript();
        host = "http://127.0.0.1:" + port;
    }

    std::unique_ptr<LobbyModLookup> lookupAt(const std::string &masterServer) {
        // Constructing the lookup starts it; there is no separate call. The space in the player's
        // name is there to show that it is escaped in the request.
        return std::make_unique<LobbyModLookup>(
            MasterServerRequests(masterServer, "player 7", "?version=0.1", "v1.0", "", ""), folders, lookupTexts);
    }

    static bool waitUntilFinished(const LobbyModLookup &lookup) {
        // The bound turns a lookup that hangs into a failed test, and the steady clock keeps it
        // unaffected by changes of the system time.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!lookup.isFinished()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    static bool has(const LobbyModLookup &lookup, Kind kind, const std::string &name) {
        ModCatalogEntry entry;
        return lookup.find(kind, name, entry);
    }

    ZorvanTest::TempDir root;
    std::array<ModContentFolders, 4> folders;
    std::unique_ptr<ZorvanTest::ChildProcess> server;
    std::string host;
};

TEST_F(LobbyModLookupTest, OnlyTheSoundLinesBecomeEntriesWithTheirLocalSums) {
    // These two files have to exist before the lookup runs, since it takes the local sums from the
    // folders: the tree and the map found here get a sum, new_tree and new_map.qvm do not.
    root.write("installed/techs/shipped_tree/shipped_tree.xml", "<tech-tree/>");
    root.write("installed/maps/own_map.qvm", "map bytes");
    startServer();
    const std::string files = host + "/files/";
    // The fields are name, count, sum, description, URL and image, and the last may be empty but
    // its separator must be there: five_fields lacks it. The other refused lines have a name with
    // a shell character or a path in it, or a URL that is not http.
    catalogue("showTechsForZorvan.php",
              "shipped_tree|2|0|Shipped|" + files + "shipped_tree.7z|\n"
              "new_tree|3|12345|A sum that is not its content's|" + files + "new_tree.7z|" + host +
                  "/png/ff0000/p.png\n"
              "five_fields|1|0|d|" + files + "five.7z\n"
              "a;touch x|1|0|d|" + files + "a.7z|\n"
              "file_tree|1|0|d|file:///etc/passwd|\n"
              "ftp_tree|1|0|d|ftp://127.0.0.1/tree.7z|\n"
              "../up|1|0|d|" + files + "up.7z|\n"
              "twice|1|0|first|" + files + "first.7z|\n"
              "twice|1|0|second|" + files + "second.7z|\n");
    // Tilesets and scenarios have no count field, so their sum comes second; maps have the count
    // like the tech trees.
    catalogue("showTilesetsForZorvan.php", "fen|0|Fen|" + files + "fen.7z|\n" + "evil|0|d|ftp://h/x.7z|\n");
    catalogue("showMapsForZorvan.php",
              "own_map.qvm|4|0|d|" + files + "own_map.qvm|\n" + "new_map.qvm|2|0|d|" + files + "new_map.qvm|\n");
    catalogue("showScenariosForZorvan.php", "quest|0|d|" + files + "quest.7z|\n");

    auto lookup = lookupAt(host);
    ASSERT_TRUE(waitUntilFinished(*lookup));
    // Refused lines are dropped silently; the console hears of failed requests.
    EXPECT_TRUE(lookup->takeConsoleLines().empty());

    // Nine lines: five are refused and the two named "twice" share one entry, which leaves
    // shipped_tree, new_tree and twice.
    EXPECT_EQ(3u, lookup->entryCount(Kind::techTrees));
    for (const char *refused : {"five_fields", "a;touch x", "file_tree", "ftp_tree", "../up"}) {
        EXPECT_FALSE(has(*lookup, Kind::techTrees, refused)) << refused;
    }
    ModCatalogEntry entry;
    ASSERT_TRUE(lookup->find(Kind::techTrees, "new_tree", entry));
    EXPECT_EQ(files + "new_tree.7z", entry.url);
    EXPECT_EQ("12345", entry.crc);
    EXPECT_EQ("3", entry.count);
    EXPECT_EQ(ModCatalogEntry::typeTechTree, entry.type);
    // A tech tree that is not there has the sum "0", while a map that is not there has an empty
    // text (see new_map.qvm below).
    EXPECT_EQ("0", entry.localCrc);
    ASSERT_TRUE(lookup->find(Kind::techTrees, "shipped_tree", entry));
    EXPECT_NE("0", entry.localCrc);
    EXPECT_EQ(ModCatalogue::localCrc(Kind::techTrees, "shipped_tree", folders[0], false), entry.localCrc);
    // The later of two lines with the same name replaces the earlier.
    ASSERT_TRUE(lookup->find(Kind::techTrees, "twice", entry));
    EXPECT_EQ("second", entry.description);
    // The reply's trailing line break leaves an empty last line.
    EXPECT_EQ(10u, lookup->lineCount(Kind::techTrees));

    EXPECT_EQ(1u, lookup->entryCount(Kind::tilesets));
    EXPECT_TRUE(has(*lookup, Kind::tilesets, "fen"));

    ASSERT_TRUE(lookup->find(Kind::maps, "own_map.qvm", entry));
    EXPECT_FALSE(entry.localCrc.empty());
    ASSERT_TRUE(lookup->find(Kind::maps, "new_map.qvm", entry));
    EXPECT_EQ("", entry.localCrc);
    // The scenario list is fetched and left unread.
    EXPECT_EQ(0u, lookup->entryCount(Kind::scenarios));

    // Four requests in order; only the tech trees' names the player.
    std::string request;
    const char *scripts[] = {"showTechsForZorvan.php", "showTilesetsForZorvan.php", "showMapsForZorvan.php",
                             "showScenariosForZorvan.php"};
    for (int number = 0; number < 4; ++number) {
        // Each wait takes the next request the server printed, so the loop also checks their
        // order.
        ASSERT_TRUE(server->waitForLine("GET ", request, 5000));
        EXPECT_EQ(0u, request.find(std::string("/") + scripts[number])) << request;
        EXPECT_EQ(number == 0, request.find("&uuid=player%207") != std::string::npos) << request;
    }
}

TEST_F(LobbyModLookupTest, AListPastTheLineCapIsCut) {
    std::string maps;
    for (int i = 0; i < 20000; ++i) {
        maps += "map_" + std::to_string(i) + ".qvm|2|0|d|http://127.0.0.1/files/m.qvm|\n";
    }
    catalogue("showMapsForZorvan.php", maps);
    startServer();
    auto lookup = lookupAt(host + "/");
    ASSERT_TRUE(waitUntilFinished(*lookup));
    // Names count from 0, so with a cap of 10000 map_9999 is the last kept and map_10000 the first
    // cut. The names all differ, hence as many entries as lines.
    EXPECT_EQ(ModCatalogue::lineLimit, lookup->lineCount(Kind::maps));
    EXPECT_EQ(ModCatalogue::lineLimit, lookup->entryCount(Kind::maps));
    EXPECT_TRUE(has(*lookup, Kind::maps, "map_9999.qvm"));
    EXPECT_FALSE(has(*lookup, Kind::maps, "map_10000.qvm"));
    // The missing lists are failed requests, told by number.
    const std::vector<std::string> lines = lookup->takeConsoleLines();
    // Maps are request 3 and succeed, so the failures are 1, 2 and 4: a 404 does not stop the
    // requests after it.
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(0u, lines[0].find("#1 list failed: HTTP status 404"));
    EXPECT_EQ(0u, lines[2].find("#4 "));
}

TEST_F(LobbyModLookupTest, NoMasterServerIsToldOnceAndLeavesTheTablesEmpty) {
    auto lookup = lookupAt("");
    ASSERT_TRUE(waitUntilFinished(*lookup));
    // This message has no request number in front, unlike those of failed lists.
    EXPECT_EQ(std::vector<std::string>{"no master server"}, lookup->takeConsoleLines());
    EXPECT_EQ(0u, lookup->entryCount(Kind::techTrees) + lookup->entryCount(Kind::maps));
}

// A translation whose placeholders do not fit ("%n" would write through
// the reason) is never a format: the English text is filled instead.
TEST_F(LobbyModLookupTest, AnUnreachableServerEndsTheLookupAfterTheFirstRequest) {
    const LobbyModLookup::Texts broken = {"", {"Liste %n%s kaputt", "list failed: %s"}};
    LobbyModLookup lookup(MasterServerRequests("http://127.0.0.1:" + std::to_string(closedPort()) + "/", "", "?v=1",
                                               "v1.0", "", ""),
                          folders, broken);
    ASSERT_TRUE(waitUntilFinished(lookup));
    const std::vector<std::string> lines = lookup.takeConsoleLines();
    // One line, not four: when no connection can be made the remaining lists are not asked for.
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(0u, lines[0].find("#1 list failed: ")) << lines[0];
    EXPECT_GT(lines[0].size(), std::string("#1 list failed: ").size()) << "with the reason";
}

TEST_F(LobbyModLookupTest, GoingAwayWhileTheServerHoldsItsAnswerReturnsWithinTheBound) {
    startServer(true);
    auto lookup = lookupAt(host + "/");
    std::string request;
    // Waiting for the request to arrive makes sure that the reads and the reset below happen while
    // it is held, not before it was sent.
    ASSERT_TRUE(server->waitForLine("GET ", request, 10000));
    // While the request is held the tables stay readable: a read that waited
    // for the held request would last its whole bound.
    const auto readStart = std::chrono::steady_clock::now();
    EXPECT_FALSE(has(*lookup, Kind::maps, "any.qvm"));
    EXPECT_LT(std::chrono::steady_clock::now() - readStart,
              std::chrono::seconds(MasterServerRequests::requestTimeLimitSeconds / 4));
    // Shows that the read above really ran during the held request.
    EXPECT_FALSE(lookup->isFinished());
    const auto before = std::chrono::steady_clock::now();
    // Destroying the lookup has to break off the held request. Waiting it out would take the whole
    // time limit, so half of it tells the two apart.
    lookup.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before,
              std::chrono::seconds(MasterServerRequests::requestTimeLimitSeconds / 2));
}

}  // namespace
