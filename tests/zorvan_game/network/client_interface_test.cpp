#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../global/test_game_config.h"
#include "child_process.h"
#include "facilities/game_paths.h"
#include "facilities/game_util.h"
#include "game/join_in_progress.h"
#include "global/lang.h"
#include "network/client_interface.h"
#include "network/file_transfer_server.h"
#include "network/network_message_command_list.h"
#include "network/network_message_intro.h"
#include "network/network_message_launch.h"
#include "network/network_message_ready.h"
#include "network/network_message_synch_network_game_data.h"
#include "network/network_message_synch_network_game_data_file_crc_check.h"
#include "network/network_message_synch_network_game_data_file_get.h"
#include "network/network_message_synch_network_game_data_status.h"
#include "network/network_message_text.h"
#include "network/player_index_message.h"
#include "platform/common/folder_checksum.h"
#include "temp_dir.h"
#include "test_host.h"
#include "util/checksum.h"
#include "util/talvor_runtime_error.h"

using namespace Zorvan::Game;
using Shared::Platform::IpAddress;
using Shared::Platform::talvor_runtime_error;
using testing::HasSubstr;
using testing::StartsWith;
using ZorvanTest::TempDir;
using ZorvanTest::TestHost;
using ZorvanTest::readFileBytes;

namespace {

// A steady clock keeps deadlines and measured times right when the system time is changed during a
// run.
typedef std::chrono::steady_clock Clock;

// Lies at namespace scope because showError is a plain function without a context argument. SetUp
// clears it, so texts of an earlier test are not counted.
std::vector<std::string> shownErrors;
void showError(const char *text, bool) { shownErrors.push_back(text); }

uint32_t fileSum(const std::string &path) {
    Shared::Util::Checksum checksum;
    checksum.addFile(path);
    return checksum.getSum();
}

// False also when a file is missing, since cmp then exits with a code other than 0, and when cmp
// is not done within 5 seconds. exitCode is looked at only after the wait has succeeded.
bool sameFiles(const std::string &a, const std::string &b) {
    ZorvanTest::ChildProcess cmp({"cmp", a, b}, true);
    int exitCode = -1;
    return cmp.waitForExit(5000, &exitCode) && exitCode == 0;
}

// A joining player whose content lies in a folder of its own, which is also
// the working folder (the names of the content check are relative to it),
// and a host of the test's own on 127.0.0.1.
class ClientLobbyTest : public testing::Test {
protected:
    // The fixture's members, clientInterface among them, are already constructed when this runs.
    // The old values are read before they are overwritten, as TearDown needs them. A failed ASSERT
    // here skips the test's body, but TearDown still runs.
    void SetUp() override {
        ZorvanTest::testGameConfig().setString("UserData_Root", user.path(), true);
        const char *before = std::getenv(gameDataEnvironmentVariable);
        // Copied into a string at once: the pointer from getenv need not stay valid after the
        // setenv below.
        dataRootBefore = before != nullptr ? before : "";
        setenv(gameDataEnvironmentVariable, client.path().c_str(), 1);
        char folder[4096];
        ASSERT_NE(nullptr, getcwd(folder, sizeof folder));
        workingFolderBefore = folder;
        ASSERT_EQ(0, chdir(client.path().c_str()));
        shownErrors.clear();
    }
    // Runs before the members are destroyed, so the process has left the client's folder by the
    // time its TempDir goes away.
    void TearDown() override {
        NetworkInterface::setErrorDisplayCallback(nullptr);
        EXPECT_EQ(0, chdir(workingFolderBefore.c_str()));
        setenv(gameDataEnvironmentVariable, dataRootBefore.c_str(), 1);
        ZorvanTest::testGameConfig().setString("UserData_Root", "", true);
    }

    // Runs updateLobby() before each look at done, with pauses of 5 ms, and returns false once the
    // time is up. An exception from updateLobby() passes straight to the caller, which the tests
    // with EXPECT_THROW rely on; with a done that stays false, the call simply runs the client for
    // millis.
    bool pumpUntil(const std::function<bool()> &done, int millis = 5000) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(millis);
        while (Clock::now() < deadline) {
            clientInterface.updateLobby();
            if (done()) {
                return true;
            }
            usleep(5000);
        }
        return false;
    }
    // Lets the client read what the host sent until it answers.
    bool pumpUntilAnswered() {
        // Leaves the message unread. The test has to take it before it pumps again, or the next
        // call would return at once on the old answer.
        return pumpUntil([&] { return host.hasData(0); });
    }

    // One thread can do both ends because the system completes a TCP connection from the listen
    // queue before accept is called. A failed ASSERT leaves just this helper, not the test that
    // called it.
    void connect() {
        clientInterface.connect(IpAddress("127.0.0.1"), host.port);
        ASSERT_TRUE(clientInterface.isConnected());
        ASSERT_TRUE(host.accept());
    }

    // The tests vary just the slot index and the game state; handshake() checks that the session
    // id 77 and the port 61358 come back in the reply.
    NetworkMessageIntro greeting(int playerIndex, int gameState = 1) {
        return NetworkMessageIntro(77, getNetworkVersionString(), "host player", playerIndex, gameState, 0, 61358,
                                   "english", 0, "host-uuid", getPlatformNameString());
    }

    // Leaves the client greeted and in slot 1, with the reply already taken from the host's side,
    // so the next thing the host reads belongs to the test.
    void handshake() {
        connect();
        NetworkMessageIntro intro = greeting(1);
        host.send(intro);
        ASSERT_TRUE(pumpUntilAnswered());
        std::unique_ptr<NetworkMessageIntro> reply = host.readAs<NetworkMessageIntro>();
        ASSERT_NE(nullptr, reply);
        EXPECT_EQ(77, reply->getSessionId());
        // The reply carries -1, not the index it was given; the client keeps the 1 from the
        // greeting for itself, as checked below.
        EXPECT_EQ(-1, reply->getPlayerIndex());
        EXPECT_EQ(1, reply->getGameState());
        EXPECT_EQ(61358u, reply->getFtpPort());
        EXPECT_TRUE(clientInterface.getIntroReplySent());
        EXPECT_EQ(1, clientInterface.getPlayerIndex());
        EXPECT_EQ("host player", clientInterface.getServerName());
    }

    // The host's content check of its tileset "fen", tech tree "ember" and map
    // "m1" as it lies below hostRoot, its files named as the client names them.
    NetworkMessageSynchNetworkGameData hostDataCheck(const std::string &hostRoot, const std::string &tileset = "fen") {
        using namespace Shared::PlatformCommon;
        // The sum is taken of "fen" whatever the tileset parameter says. That parameter changes
        // just the name in the message, which lets a test send a bad name with otherwise good
        // sums.
        const uint32_t tilesetSum =
            getFolderTreeContentsCheckSumRecursively({hostRoot + "tilesets"}, "/fen/*", ".xml", nullptr);
        const uint32_t techSum =
            getFolderTreeContentsCheckSumRecursively({hostRoot + "techs"}, "/ember/*", ".xml", nullptr);
        // A test may call this more than once, and the list must hold one set of files, not two.
        hostTechFiles.clear();
        for (const auto &entry :
             getFolderTreeContentsCheckSumListRecursively({hostRoot + "techs"}, "/ember/*", ".xml", nullptr)) {
            // Cuts the root off: "/tmp/h/techs/ember/a.xml" below "/tmp/h/" becomes
            // "techs/ember/a.xml". This needs hostRoot to end in a slash, as do the joins above.
            hostTechFiles.emplace_back(entry.first.substr(hostRoot.size()), entry.second);
        }
        return NetworkMessageSynchNetworkGameData("m1", tileset, "ember", fileSum(hostRoot + "maps/m1.qvm"),
                                                  tilesetSum, techSum, hostTechFiles);
    }

    // The host's check of the first of nine files, named so: the client asks
    // only for the next file and fetches nothing.
    void expectNothingFetchedFor(const std::string &name) {
        // File 1 of 9, so there is a next file to ask for; after a last file the client asks
        // nothing. The sum 12345 is made up: the test of the user's copies sends the same numbers
        // with "maps/m1.qvm" and gets a fetch, so it is the name that decides here.
        NetworkMessageSynchNetworkGameDataFileCRCCheck fileCheck(9, 1, 12345, name);
        host.send(fileCheck);
        ASSERT_TRUE(pumpUntilAnswered()) << name;
        // A fetch would show as a file get arriving ahead of the check for file 2.
        std::unique_ptr<NetworkMessageSynchNetworkGameDataFileCRCCheck> next =
            host.readAs<NetworkMessageSynchNetworkGameDataFileCRCCheck>();
        ASSERT_NE(nullptr, next) << name << ": only the next file is asked for, nothing fetched";
        EXPECT_EQ(2u, next->getFileIndex());
    }

    // hpValue goes into a.xml alone, so two folders written with different values differ in the
    // tech tree but agree in tileset and map. The map is 700 equal bytes, enough for a checksum
    // but no readable map.
    void writeContent(const TempDir &root, const std::string &hpValue) {
        root.write("techs/ember/a.xml", "<unit>\n  <hp value=\"" + hpValue + "\"/>\n</unit>\n");
        root.write("techs/ember/b.xml", "<unit>\n  <speed value=\"3\"/>\n</unit>\n");
        root.write("tilesets/fen/fen.xml", "<tileset/>\n");
        root.write("maps/m1.qvm", std::string(700, 'm'));
    }

    // Members are destroyed in reverse order, so the client goes before the host it talks to, and
    // both go before the folders.
    TempDir client;
    TempDir user;
    TempDir hostContent;
    TestHost host;
    ClientInterface clientInterface;
    // Filled by hostDataCheck() and walked by the first test as the host's list for the per-file
    // check.
    Shared::PlatformCommon::FileChecksumList hostTechFiles;
    std::string dataRootBefore;
    std::string workingFolderBefore;
};

// The client holds a.xml (hp 10), b.xml and extra.xml; the host holds a.xml (hp 11), b.xml and
// c.xml. So a.xml must be replaced, c.xml added, b.xml left as it is and extra.xml kept. Both
// sides count three files, so the difference has to be found from the sums, not the counts.
TEST_F(ClientLobbyTest, TheContentCheckFetchesEveryFileThatDiffers) {
    writeContent(client, "10");
    client.write("techs/ember/extra.xml", "<extra/>\n");
    writeContent(hostContent, "11");
    hostContent.write("techs/ember/c.xml", "<unit>\n  <armor value=\"2\"/>\n</unit>\n");
    const std::string hostRoot = hostContent.path();
    handshake();

    // Held by pointer so that construction can sit inside ASSERT_NO_THROW while the server lives
    // on to the end of the test.
    std::unique_ptr<FileTransferServer> transferServer;
    ASSERT_NO_THROW(transferServer.reset(new FileTransferServer(host.port, "", hostRoot)))
        << "the port above the game port is taken";

    NetworkMessageSynchNetworkGameData check = hostDataCheck(hostRoot);
    host.send(check);
    ASSERT_TRUE(pumpUntilAnswered());
    std::unique_ptr<NetworkMessageSynchNetworkGameDataStatus> status =
        host.readAs<NetworkMessageSynchNetworkGameDataStatus>();
    ASSERT_NE(nullptr, status);
    EXPECT_EQ(check.getTilesetCRC(), status->getTilesetCRC());
    EXPECT_EQ(check.getMapCRC(), status->getMapCRC());
    EXPECT_NE(check.getTechCRC(), status->getTechCRC());
    EXPECT_EQ(3u, status->getTechCRCFileCount()) << "the client's own list goes back";
    EXPECT_TRUE(clientInterface.getDataCheckReceived());
    EXPECT_TRUE(clientInterface.getTilesetCRCMatches());
    EXPECT_TRUE(clientInterface.getMapCRCMatches());
    EXPECT_FALSE(clientInterface.getTechCRCMatches());
    EXPECT_THAT(clientInterface.getTechMismatchReport(), StartsWith("Techtree: [ember] Filecount local: 3 remote: 3"));

    // The host's side of the per-file check, as its slot answers it.
    std::vector<std::string> servable;
    // The names the host announced double as the list of files the transfer server is told it may
    // serve.
    for (const auto &entry : hostTechFiles) {
        servable.push_back(entry.first);
    }
    std::vector<std::string> requested;
    const uint32_t total = static_cast<uint32_t>(hostTechFiles.size());
    // The message counts files from 1, the vector from 0. A file that differs is answered by a
    // file get followed by the check for the next index, an equal file by that next check alone.
    // With the order a, b, c this gives: get and check 2, check 3, get. The last file is followed
    // by no further check.
    for (uint32_t index = 1; index <= total; ++index) {
        const auto &entry = hostTechFiles[index - 1];
        NetworkMessageSynchNetworkGameDataFileCRCCheck fileCheck(total, index, entry.second, entry.first);
        host.send(fileCheck);
        ASSERT_TRUE(pumpUntilAnswered());
        std::unique_ptr<NetworkMessage> answer = host.read();
        ASSERT_NE(nullptr, answer);
        if (auto *get = dynamic_cast<NetworkMessageSynchNetworkGameDataFileGet *>(answer.get())) {
            // get points into the message that answer owns, so it must be used up before answer is
            // replaced by the second message below.
            requested.push_back(get->getFileName());
            transferServer->addRequest("127.0.0.1", get->getFileName(), servable, {hostRoot + "techs/ember"});
            if (index < total) {
                answer = host.read();
            }
        }
        if (index < total) {
            auto *next = dynamic_cast<NetworkMessageSynchNetworkGameDataFileCRCCheck *>(answer.get());
            ASSERT_NE(nullptr, next) << "file " << index;
            EXPECT_EQ(index + 1, next->getFileIndex());
        }
    }
    EXPECT_FALSE(host.hasData(100)) << "nothing is asked after the last file";
    // Sorted because the order in which the folder listing returns the files is not what is
    // tested.
    std::sort(requested.begin(), requested.end());
    EXPECT_EQ((std::vector<std::string>{"techs/ember/a.xml", "techs/ember/c.xml"}), requested);

    // The transfers run beside the message exchange, so the files can be compared only after this
    // wait. Two are served, a.xml and c.xml; b.xml is compared as well to see that it was left
    // intact.
    EXPECT_TRUE(clientInterface.waitForTransfers(15000));
    EXPECT_EQ(2, transferServer->getServedCount());
    for (const char *name : {"a.xml", "b.xml", "c.xml"}) {
        EXPECT_TRUE(sameFiles(hostRoot + "techs/ember/" + name, client.path() + "techs/ember/" + name)) << name;
    }
    EXPECT_EQ("<extra/>\n", readFileBytes(client.path() + "techs/ember/extra.xml")) << "a file of the client's own stays";
}

// The host names files and content; a client takes none of them outside the
// match's own tileset, tech tree and map.
TEST_F(ClientLobbyTest, NamesOfAHostileHostAreRefused) {
    // The host's check is built from the client's own folder, so the sums agree and the names sent
    // later are the one thing out of order.
    writeContent(client, "10");
    const std::string secret = user.write("zorvanuser.ini", "Password=x\n");
    // Through this link, "techs/ember/up/zorvanuser.ini" looks as if it lay inside the tech tree
    // but resolves to the user's folder.
    ASSERT_EQ(0, symlink(user.path().c_str(), (client.path() + "techs/ember/up").c_str()));
    handshake();
    NetworkMessageSynchNetworkGameData check = hostDataCheck(client.path());
    host.send(check);
    ASSERT_TRUE(pumpUntilAnswered());
    ASSERT_NE(nullptr, host.readAs<NetworkMessageSynchNetworkGameDataStatus>());
    EXPECT_TRUE(clientInterface.allCRCsMatch());

    // The two steps up lead from techs/ember back to the client's folder, and the loop adds one
    // "../" per slash after the first to reach the root. For "/tmp/abc/" that is two slashes, so
    // "../../" is added, and the file's absolute path without its leading slash then completes the
    // name.
    std::string climb = "techs/ember/../../";
    for (char c : client.path().substr(1)) {
        climb += c == '/' ? "../" : "";
    }
    // In order: a relative climb to the file, its absolute path, the way through the link, a climb
    // written with backslashes, and a file of a tech tree that is not the match's.
    const std::string names[] = {climb + secret.substr(1), secret, "techs/ember/up/zorvanuser.ini",
                                 "techs\\ember\\..\\..\\zorvanuser.ini", "techs/other/a.xml"};
    for (const std::string &name : names) {
        expectNothingFetchedFor(name);
    }
    EXPECT_EQ(0, clientInterface.getRunningTransferCount());
    EXPECT_EQ("Password=x\n", readFileBytes(secret));

    // A scenario setting shorter than the scenario's name: nothing is cut
    // from it that is not "/" + name + ".xml".
    clientInterface.getGameSettings()->setScenarioDir("x.xml");
    // The setting "x.xml" has 5 characters, while "/" + name + ".xml" has 35, so the lengths
    // cannot simply be subtracted to find where to cut.
    clientInterface.getGameSettings()->setScenario("a_name_longer_than_the_setting");
    host.send(check);
    ASSERT_TRUE(pumpUntilAnswered());
    ASSERT_NE(nullptr, host.readAs<NetworkMessageSynchNetworkGameDataStatus>());
    EXPECT_TRUE(clientInterface.getDataCheckReceived());

    // A content name that would climb out of the content folders.
    NetworkInterface::setErrorDisplayCallback(showError);
    // The callback is set before the message goes out, so the error text is caught. This time the
    // client closes the connection instead of answering, which is what the pump waits for.
    NetworkMessageSynchNetworkGameData climbing = hostDataCheck(client.path(), "../x");
    host.send(climbing);
    pumpUntil([&] { return clientInterface.getSocket() == nullptr; });
    ASSERT_EQ(1u, shownErrors.size());
    EXPECT_THAT(shownErrors[0], HasSubstr("not a plain name: [../x]"));
    // Was true after the check before; the refused check must take that earlier acceptance back.
    EXPECT_FALSE(clientInterface.getDataCheckReceived());
    EXPECT_FALSE(clientInterface.allCRCsMatch());
}

// The match's tileset, tech tree and map lie in the game's own data folder,
// which the game always uses: a host's file for the user's copy of one would
// never be used and is not fetched, while the data folder's copy still is.
TEST_F(ClientLobbyTest, AFileForTheUsersCopyOfShippedContentIsNotFetched) {
    // The user's folder gets its own a.xml and fen.xml but no maps, so the loop below covers names
    // with and without an existing file.
    writeContent(client, "10");
    user.write("techs/ember/a.xml", "<unit/>\n");
    user.write("tilesets/fen/fen.xml", "<tileset/>\n");
    handshake();
    NetworkMessageSynchNetworkGameData check = hostDataCheck(client.path());
    host.send(check);
    ASSERT_TRUE(pumpUntilAnswered());
    ASSERT_NE(nullptr, host.readAs<NetworkMessageSynchNetworkGameDataStatus>());
    for (const char *file : {"maps/m1.qvm", "maps/m1.xqm", "techs/ember/a.xml", "tilesets/fen/fen.xml"}) {
        expectNothingFetchedFor(user.path() + file);
    }
    EXPECT_EQ(0, clientInterface.getRunningTransferCount());

    // The count, index and sum are those of expectNothingFetchedFor(); with only the name changed,
    // the client now asks for the file.
    NetworkMessageSynchNetworkGameDataFileCRCCheck shipped(9, 1, 12345, "maps/m1.qvm");
    host.send(shipped);
    ASSERT_TRUE(pumpUntilAnswered());
    std::unique_ptr<NetworkMessageSynchNetworkGameDataFileGet> get =
        host.readAs<NetworkMessageSynchNetworkGameDataFileGet>();
    ASSERT_NE(nullptr, get) << "the copy the game uses is fetched";
    EXPECT_EQ("maps/m1.qvm", get->getFileName());
}

// The top slot is 7 and 8 is the first index refused. A refusal throws out of updateLobby(),
// leaves the index at 1 and keeps the connection usable, as the message with 7 shows by still
// being taken.
TEST_F(ClientLobbyTest, APlayerIndexOutsideTheSlotsIsRefused) {
    handshake();
    for (int index : {8, -1, 200}) {
        PlayerIndexMessage message(index);
        host.send(message);
        // The condition stays false, so within the 200 ms only the exception can end the pump
        // early.
        EXPECT_THROW(pumpUntil([] { return false; }, 200), talvor_runtime_error) << index;
        EXPECT_EQ(1, clientInterface.getPlayerIndex());
    }
    PlayerIndexMessage seventh(7);
    host.send(seventh);
    pumpUntil([&] { return clientInterface.getPlayerIndex() == 7; });
    EXPECT_EQ(7, clientInterface.getPlayerIndex());
}

// Both greetings go over one connection: index 8 throws but leaves it open, then state 2 with a
// valid index makes the client show the error, close and ask to quit.
TEST_F(ClientLobbyTest, AGreetingWithABadIndexOrNoFreeSlotGetsNoReply) {
    connect();
    NetworkMessageIntro eighth = greeting(8);
    host.send(eighth);
    EXPECT_THROW(pumpUntil([] { return false; }, 300), talvor_runtime_error);
    EXPECT_FALSE(clientInterface.getIntroReplySent());
    EXPECT_FALSE(host.hasData(100));

    NetworkInterface::setErrorDisplayCallback(showError);
    NetworkMessageIntro full = greeting(1, 2);
    host.send(full);
    pumpUntil([&] { return clientInterface.getSocket() == nullptr; });
    EXPECT_EQ(std::vector<std::string>{"Cannot join the server because there are no open slots for new players."},
              shownErrors);
    EXPECT_TRUE(clientInterface.getQuitRequested());
    EXPECT_FALSE(clientInterface.getIntroReplySent());
}

// A greeting whose version field has no end, the host's version followed by
// other bytes up to the field's size, is refused unanswered.
TEST_F(ClientLobbyTest, AGreetingWithAnUnendedVersionIsRefused) {
    connect();
    NetworkInterface::setErrorDisplayCallback(showError);
    NetworkMessageIntro intro = greeting(1);
    // Sending the greeting through a socket pair yields its exact bytes, which can then be altered
    // before the host sends them.
    ZorvanTest::LoopbackPair capture;
    intro.send(capture.a.get());
    // Takes everything up to the end of the version field; the loop collects the rest, whose
    // length is not known here.
    std::string bytes = capture.receive(1 + sizeof(int32_t) + NetworkMessageIntro::maxVersionStringSize);
    while (capture.moreWaiting()) {
        bytes += capture.receive(capture.b->getDataToRead());
    }
    const std::size_t field = 1 + sizeof(int32_t);
    const std::string version = getNetworkVersionString();
    // The field starts at byte 5, after one byte and a four-byte integer. For a version of 6
    // characters, bytes 11 up to the field's end become 'x', which removes the terminating zero
    // while the true version still stands in front.
    for (std::size_t i = field + version.size(); i < field + NetworkMessageIntro::maxVersionStringSize; ++i) {
        bytes[i] = 'x';
    }
    // Goes to the connection directly, since these bytes no longer match any message object.
    host.connection->send(bytes.data(), static_cast<int>(bytes.size()));
    pumpUntil([&] { return clientInterface.getSocket() == nullptr; });
    EXPECT_EQ(std::vector<std::string>{"The host sent a version text without its end; the connection is closed."},
              shownErrors);
    EXPECT_FALSE(clientInterface.getIntroReplySent());
    EXPECT_EQ(nullptr, host.read()) << "the connection ends without a reply";
}

// Each connection of a player to a host returns the rejoin secret that host
// gave its last one (a new ClientInterface, as after a drop, included), and
// never hands one host's secret to another.
TEST_F(ClientLobbyTest, TheRejoinSecretGoesBackOnlyToTheHostThatGaveIt) {
    const std::string firstSecret(32, 'a');
    // Digits and both letter cases, so a change of case on the way would show.
    const std::string secondSecret = "0123456789abcdef0123456789ABCDEF";
    struct Connection {
        std::string hostUUID;
        std::string given;
        std::string expectedBack;
    };
    // The rows build on each other and must keep their order. The second gets back what the first
    // gave, the third has a host unknown so far and gets nothing, and the fourth still gets the
    // second row's secret although another host came between.
    const Connection connections[] = {
        {"rejoin-host", firstSecret, ""},
        {"rejoin-host", secondSecret, firstSecret},
        {"other-host", "", ""},
        {"rejoin-host", "", secondSecret},
    };
    for (const Connection &connection : connections) {
        // A new client per row, so a secret that comes back must have been kept outside the
        // object.
        ClientInterface player;
        player.connect(IpAddress("127.0.0.1"), host.port);
        ASSERT_TRUE(player.isConnected());
        ASSERT_TRUE(host.accept());
        NetworkMessageIntro intro(77, getNetworkVersionString(), "host player", 1, 1, 0, 61358, "", 0,
                                  connection.hostUUID, getPlatformNameString());
        intro.setRejoinSecret(connection.given);
        EXPECT_EQ(connection.given, intro.getRejoinSecret());
        host.send(intro);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        // pumpUntil() drives the fixture's own client, so this loop pumps player instead.
        while (!host.hasData(0) && Clock::now() < deadline) {
            player.updateLobby();
            usleep(5000);
        }
        std::unique_ptr<NetworkMessageIntro> reply = host.readAs<NetworkMessageIntro>();
        ASSERT_NE(nullptr, reply) << connection.hostUUID;
        EXPECT_EQ(connection.expectedBack, reply->getRejoinSecret()) << connection.hostUUID << " " << connection.given;
        EXPECT_EQ(getNetworkVersionString(), reply->getVersionString());
        EXPECT_EQ(connection.given, player.getRejoinSecret());
    }
}

// Three language entries, "english" twice, must give two notices: one per language, not one per
// player.
TEST_F(ClientLobbyTest, QuittingTellsThePlayersInEachOfTheirLanguages) {
    handshake();
    GameSettings *settings = clientInterface.getGameSettings();
    settings->setNetworkPlayerLanguages(0, "english");
    settings->setNetworkPlayerLanguages(1, "klingon");
    settings->setNetworkPlayerLanguages(2, "english");
    // Without the notice, nothing is sent and the connection stays open; with true, the notices go
    // out before the socket is closed, so the host can still read them.
    clientInterface.quitGame(false);
    EXPECT_FALSE(host.hasData(100));
    ASSERT_NE(nullptr, clientInterface.getSocket());

    clientInterface.quitGame(true);
    EXPECT_EQ(nullptr, clientInterface.getSocket());
    std::vector<std::string> languages;
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<NetworkMessageText> notice = host.readAs<NetworkMessageText>();
        ASSERT_NE(nullptr, notice);
        EXPECT_EQ(-1, notice->getTeamIndex());
        EXPECT_EQ(1, notice->getPlayerIndex());
        languages.push_back(notice->getTargetLanguage());
        if (notice->getTargetLanguage() == "klingon") {
            EXPECT_EQ("has chosen to leave the game!", notice->getText()) << "a language without the text";
        }
    }
    EXPECT_EQ((std::vector<std::string>{"english", "klingon"}), languages);
    const std::vector<NetworkChatEntry> echoed = clientInterface.getChatTextList(true);
    // The echo depends on the language the test run is set to, so the expected number of chat
    // lines is worked out rather than fixed.
    const bool englishIsOwn = Lang::getInstance().isLanguage("english");
    ASSERT_EQ(englishIsOwn ? 1u : 0u, echoed.size()) << "only the own language is echoed";
}

// A host that drops the player tells it why in its last text, and closes:
// that text is the reason the player reads in its box and the end screen's
// heading says it was dropped by the host; the host's plain texts stay chat.
// The reason is read as the lobby's screen reads it once the connection
// ended: the last text may still wait in the reader's hands then.
TEST_F(ClientLobbyTest, TheHostsWordOfWhyItDropsThePlayerIsTheReasonShown) {
    handshake();
    // An ordinary text has team index -1; the notice below differs by its special team index,
    // which is how the client tells the two apart.
    NetworkMessageText chat("Player Bravo did not finish joining", -1, 0, "");
    host.send(chat);
    const std::string reason = "The host dropped you: you did not finish joining within 12 seconds.";
    NetworkMessageText notice(reason, NetworkMessageText::droppedNoticeTeamIndex, 0, "");
    host.send(notice);
    // Closing after both sends loses nothing: the queued texts reach the client before the end of
    // the connection does.
    host.connection.reset();
    EXPECT_TRUE(pumpUntil([&] { return !clientInterface.isConnected(); }));
    EXPECT_EQ(reason, clientInterface.takeCloseReason());
    // Asked after takeCloseReason(), so taking the reason must not empty this text.
    EXPECT_EQ(reason, clientInterface.hostLossText());
    EXPECT_STREQ("DroppedByHostResult", clientInterface.hostEndResultKey());
    const std::vector<NetworkChatEntry> chatLines = clientInterface.getChatTextList(true);
    ASSERT_EQ(1u, chatLines.size()) << "the notice is no chat line";
    EXPECT_EQ("Player Bravo did not finish joining", chatLines[0].text);
}

// A joiner stopped until the host dropped it finds, once it goes on, all the
// host sent meanwhile ahead of the host's word of why, and its fetch of the
// host's save broken off with the drop. However long that backlog, the
// player reads the host's word, not the fetch's failure, within a few of its
// updates.
TEST_F(ClientLobbyTest, AJoinerWhoseFetchBrokeOffReadsTheHostsWordBehindALongBacklog) {
    TestHost fileServer;
    connect();
    // greeting() does not fit here: the port must be that of fileServer, so that the fetch ends up
    // at a server the test can close, and the value after the language is 1 instead of 0.
    NetworkMessageIntro intro(77, getNetworkVersionString(), "host player", 1, 1, 0,
                              static_cast<uint32_t>(fileServer.port), "english", 1, "host-uuid",
                              getPlatformNameString());
    host.send(intro);
    ASSERT_TRUE(pumpUntilAnswered());
    ASSERT_NE(nullptr, host.readAs<NetworkMessageIntro>());
    GameSettings settings;
    NetworkMessageLaunch setup(settings, nmtBroadCastSetup);
    host.send(setup);
    JoinInProgress join(clientInterface);
    ASSERT_TRUE(pumpUntil([&] {
        // Called from the pump's condition, so the join takes its step right after the client has
        // read its messages, in the same order as the loop at the end.
        join.update();
        return join.getStage() == JoinInProgress::waitingForHost;
    }));
    NetworkMessageReady ready;
    host.send(ready);
    // The fetch reaches the file server, which ends it as the host drops
    // the player.
    ASSERT_TRUE(pumpUntil([&] {
        join.update();
        return fileServer.accept(0);
    }));
    // Breaks the fetch off before the notice is even sent, so the fetch's failure and the host's
    // word compete as the reason.
    fileServer.connection.reset();
    // With 3000 messages ahead of the notice and at most 100 updates, one message per update would
    // reach a thirtieth of the backlog. The test passes only if the client works through many
    // messages per update.
    const int backlog = 3000;
    for (int frame = 0; frame < backlog; ++frame) {
        NetworkMessageCommandList commands(frame);
        host.send(commands);
    }
    const std::string reason = "The host dropped you: you did not finish joining within 12 seconds.";
    NetworkMessageText notice(reason, NetworkMessageText::droppedNoticeTeamIndex, 0, "");
    host.send(notice);
    host.connection.reset();

    // The lobby's updates: the host's messages taken, then the join's step.
    const int updateBound = 100;
    int updates = 0;
    for (; updates < updateBound && join.getStage() == JoinInProgress::fetchingSave; ++updates) {
        // The connection ends during the loop, and the join still has to be updated after that to
        // settle on its error.
        if (clientInterface.isConnected()) {
            clientInterface.updateLobby();
        }
        join.update();
        usleep(5000);
    }
    EXPECT_EQ(JoinInProgress::failed, join.getStage()) << "after " << updates << " updates";
    EXPECT_EQ(reason, join.getError());
}

// A host that accepts and never greets is left after the handshake's time.
TEST_F(ClientLobbyTest, ASilentHostIsLeftAfterTenSeconds) {
    // No greeting follows, so the client waits on a connection that stays silent. It must still be
    // open after 9.5 seconds and be closed within the 3.5 seconds after that, and not before 10 in
    // total.
    connect();
    const auto start = Clock::now();
    EXPECT_FALSE(pumpUntil([&] { return clientInterface.getSocket() == nullptr; }, 9500));
    EXPECT_TRUE(pumpUntil([&] { return clientInterface.getSocket() == nullptr; }, 3500));
    EXPECT_GE(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(clientInterface.getQuitRequested()) << "no error is shown for it";
}

// A host whose queue of connections is full answers no connect at all.
TEST(ClientInterface, AConnectToAHostThatNeverAnswersEndsAfterTenSeconds) {
    // Called for its effect alone, as no fixture sets up the config for this test.
    ZorvanTest::testGameConfig();
    TestHost host(0);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        // Non-blocking, so the connects that fill the queue return at once instead of hanging the
        // test; their results do not matter.
        const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(host.port));
        ::connect(handle, reinterpret_cast<sockaddr *>(&address), sizeof address);
        fillers.push_back(handle);
    }
    // Gives the filling connections time to settle in the queue before the client tries its own.
    usleep(100000);
    ClientInterface clientInterface;
    const auto start = Clock::now();
    clientInterface.connect(IpAddress("127.0.0.1"), host.port);
    const auto took = Clock::now() - start;
    EXPECT_FALSE(clientInterface.isConnected());
    // connect() itself blocks for the whole wait, so its duration is measured, with room on both
    // sides of ten seconds.
    EXPECT_GE(took, std::chrono::milliseconds(9500));
    EXPECT_LE(took, std::chrono::milliseconds(12000));
    // The handles stay open until here, because closing them earlier could free the queue while
    // the client is still trying.
    for (int handle : fillers) {
        ::close(handle);
    }
}

}  // namespace
