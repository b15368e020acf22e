// The host's duties in a running network match, on a real server on
// 127.0.0.1 with a joined player of our own (server_peer.py): a faction
// whose player is gone goes to a computer player, the slot switches players
// ask for (and the hostile ones dropped), the map marks peers send (and the
// ones of no faction or off the map dropped), the lag pause and the match's
// debug and performance texts.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../global/test_game_config.h"
#include "../world/match_frame.h"
#include "../world/settings_match.h"
#include "build_paths.h"
#include "child_process.h"
#include "facilities/game_paths.h"
#include "facilities/game_util.h"
#include "game/computer_player_name_prefix.h"
#include "global/lang.h"
#include "network/connection_slot.h"
#include "network/network_manager.h"
#include "network/server_interface.h"
#include "network/switch_setup_request.h"
#include "platform/sdl/mutex.h"
#include "private_network.h"
#include "shown_errors.h"
#include "temp_dir.h"
#include "types/faction_personality_type.h"
#include "world/map.h"

using namespace Zorvan::Game;
using Shared::Platform::MutexLocker;
using ZorvanTest::ChildProcess;

namespace {

typedef std::chrono::steady_clock Clock;

class MatchNetworkDutiesTest : public testing::Test {
protected:
    void SetUp() override {
        ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
        Config &config = ZorvanTest::testGameConfig();
        config.setString("PortServer", std::to_string(ZorvanTest::freeLoopbackPort()), true);
        config.setString("ServerAdminPort", std::to_string(ZorvanTest::freeLoopbackPort()), true);
        config.setBool("EnableFTPServer", false, true);
        config.setString("DayTime", "1000", true);
        for (const char *key : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
            config.setString(key, "80", true);
        }
        config.setInt("AiLog", 0, true);
        config.setBool("AiRedir", false, true);
        config.setBool("EnableAIWorkerThreads", false, true);
        const char *before = std::getenv(gameDataEnvironmentVariable);
        dataRootBefore = before != nullptr ? before : "";
        setenv(gameDataEnvironmentVariable, (std::string(ZorvanTest::sourceRootDir()) + "/").c_str(), 1);
        Lang::getInstance().loadLanguage("english", false, true);
        NetworkInterface::setErrorDisplayCallback(ZorvanTest::ShownErrors::record);
        NetworkManager::setServerInterfaceFactory([](bool publish) { return new ServerInterface(publish); });
        NetworkManager::getInstance().init(nrServer, false);
        server = NetworkManager::getInstance().getServerInterface(true);

        // Seat 0 is the host's, seat 1 a joined player's, seats 2 and 3
        // network seats whose players are gone (3 only watched).
        const std::string root = std::string(ZorvanTest::sourceRootDir()) + "/";
        ZorvanTest::SettingsMatch::Setup setup;
        setup.techFolders = {root + "techs"};
        setup.tech = "emberfield";
        setup.factionTypes = {"highguard", "marshfolk"};
        setup.tilesetFolders = {root + "tilesets"};
        setup.tileset = "fenland";
        setup.tilesetInSettings = true;
        setup.mapPath = root + "maps/four_meres.qvm";
        setup.mapName = "four_meres";
        setup.slots = ZorvanTest::SettingsMatch::slotsInTurn(4, "highguard", "marshfolk", 4);
        for (int i = 1; i < 4; ++i) {
            setup.slots[static_cast<std::size_t>(i)].control = ctNetwork;
        }
        {
            ZorvanTest::HeadlessFor headless(true);
            match.startFromSettings(setup);
        }
        GameSettings *settings = match.game->getGameSettings();
        const char *languages[] = {"english", "english", "../../../etc/passwd", "nosuchlanguage"};
        for (int i = 0; i < 4; ++i) {
            settings->setNetworkPlayerName(i, "seat" + std::to_string(i));
            settings->setNetworkPlayerLanguages(i, languages[i]);
        }
        settings->setFlagTypes1(0);
        *server->getGameSettings() = *settings;
        match.world->getFaction(3)->setPersonalityType(fptObserver);
    }
    void TearDown() override {
        if (IsSkipped()) {
            return;
        }
        peer.reset();
        match.endMatch();
        NetworkManager::getInstance().end();
        NetworkInterface::setErrorDisplayCallback(nullptr);
        ZorvanTest::testGameConfig().setBool("EnableFTPServer", true, true);
        setenv(gameDataEnvironmentVariable, dataRootBefore.c_str(), 1);
    }

    // A player of our own in the slot (1 by default), then free slots 2 and 3.
    void joinPlayer(int slot = 1) {
        ASSERT_NO_FATAL_FAILURE(connectPeer(slot, peer, "peer1"));
        for (int other : {2, 3}) {
            if (other != slot) {
                server->addSlot(other);
            }
        }
    }
    void connectPeer(int slot, std::unique_ptr<ChildProcess> &into, const std::string &uuid,
                     const std::vector<std::string> &actions = {}) {
        server->addSlot(slot);
        const std::string port = ZorvanTest::testGameConfig().getString("PortServer");
        std::vector<std::string> argv = {"/usr/bin/python3",
                                         ZorvanTest::testSourceDir() + "/zorvan_game/network/server_peer.py",
                                         "127.0.0.1", port, "--version", getNetworkVersionString(), "--uuid", uuid,
                                         "--life", "60", "--out", folder.path()};
        argv.insert(argv.end(), actions.begin(), actions.end());
        into.reset(new ChildProcess(argv, true));
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!server->isClientConnected(slot) && Clock::now() < deadline) {
            server->update();
            usleep(2000);
        }
        ASSERT_TRUE(server->isClientConnected(slot)) << into->transcript();
    }
    // Seats 1 and 2 have nobody: the computer takes both. The match writes
    // into the test's folder (the data root is restored after the test).
    void giveSeatTwoToTheComputer() {
        setenv(gameDataEnvironmentVariable, folder.path().c_str(), 1);
        match.game->setNetworkGame(true);
        const int period = match.game->getGameSettings()->getNetworkFramePeriod();
        match.game->ReplaceDisconnectedNetworkPlayersWithAI(true, nrServer);
        ASSERT_TRUE(
            stepUntil([&] { return match.world->getFaction(2)->getControlType() == ctCpuUltra; }, 2 * period));
    }
    // A player joining the running match at seat 2, marked as the slot's
    // thread marks one.
    void joinAtSeatTwo() {
        ASSERT_NO_FATAL_FAILURE(joinPlayer(2));
        markJoining(2);
    }
    void markJoining(int slot) {
        MutexLocker lock(server->getSlotMutex(slot), CODE_AT_LINE);
        server->getSlot(slot, false)->markJoiningRunningMatch();
        server->getSlot(slot, false)->setRejoinedSlot(true);
    }
    // The host's updates until the slot was sent its Ready, at most count.
    bool updateUntilReadySent(int slot, int count) {
        for (int i = 0; i < count && !server->getSlot(slot, true)->getJoinReadySent(); ++i) {
            match.game->updateHostNetworkDuties(server);
        }
        return server->getSlot(slot, true)->getJoinReadySent();
    }
    int savesOnTheConsole() {
        int saves = 0;
        for (const auto &line : match.game->getConsole()->getLines()) {
            saves += line.text.rfind("Game saved to: ", 0) == 0 ? 1 : 0;
        }
        return saves;
    }
    // The server's and the host's updates and world frames until the
    // condition holds, the players given time to answer between them.
    template <typename Condition>
    bool playUntil(Condition done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) {
            server->update();
            match.game->updateHostNetworkDuties(server);
            ZorvanTest::stepMatchFrame(*match.world);
            usleep(10000);
        }
        return done();
    }
    // World frames until the condition holds (a key frame applies orders).
    template <typename Condition>
    bool stepUntil(Condition done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) {
            ZorvanTest::stepMatchFrame(*match.world);
        }
        return done();
    }

    // A request as the slot's thread stores it: under the slot it came on.
    void request(int slot, int toSlot, const std::string &name, int flags = 0) {
        server->setSwitchSetupRequest(slot, new SwitchSetupRequest("highguard", slot, toSlot, -1, name, 3, flags, "english"));
    }

    bool switchAll() {
        const int mapPlayers = match.world->getMap()->getMaxPlayers();
        const bool changed = match.game->switchSetupForSlots(server, 0, mapPlayers, false);
        return match.game->switchSetupForSlots(server, mapPlayers, 8, true) || changed;
    }

    static std::vector<std::string> chatTexts(NetworkInterface *interface) {
        std::vector<std::string> texts;
        for (const NetworkChatEntry &entry : interface->getChatTextList(true)) {
            texts.push_back(entry.text);
        }
        return texts;
    }

    std::string dataRootBefore;
    ZorvanTest::TempDir folder;
    ServerInterface *server = nullptr;
    ZorvanTest::SettingsMatch match;
    std::unique_ptr<ChildProcess> peer;
};

TEST_F(MatchNetworkDutiesTest, AGonePlayersFactionGoesToTheComputerAndAGoneObserversDoesNot) {
    joinPlayer();
    setComputerPlayerNamePrefix("");
    // With the checksum checks on, a replaced player's faction leaves the
    // world checksum log in the writable folder.
    setenv(gameDataEnvironmentVariable, folder.path().c_str(), 1);
    match.game->setFlagTypes1(Game::flagSynchMonitor);
    match.game->ReplaceDisconnectedNetworkPlayersWithAI(true, nrServer);
    std::ifstream log(folder.file("debugCRCWorld.log_faction_2"));
    std::string first, second;
    std::getline(log, first);
    std::getline(log, second);
    EXPECT_EQ("World CRC debug information:", first);
    EXPECT_EQ("============================", second);
    EXPECT_FALSE(std::ifstream(folder.file("debugCRCWorld.log_faction_3")).good()) << "none for an observer";

    EXPECT_EQ(nullptr, match.game->getAiInterface(1)) << "the joined player stays";
    EXPECT_NE(nullptr, match.game->getAiInterface(2));
    EXPECT_EQ(nullptr, match.game->getAiInterface(3)) << "an observer gets no computer player";
    EXPECT_FALSE(match.game->isDisconnectHandled(1));
    EXPECT_TRUE(match.game->isDisconnectHandled(2));
    EXPECT_TRUE(match.game->isDisconnectHandled(3));
    // One notice each, in the one installed language: the players' other
    // languages are no installed language.
    EXPECT_EQ((std::vector<std::string>{"Player #3 [seat2] has disconnected, switching player to AI mode!",
                                        "Player #4 [seat3] has disconnected, but player was only an observer!"}),
              chatTexts(server));

    // The replacement order reaches the settings on the next key frame.
    const int period = match.game->getGameSettings()->getNetworkFramePeriod();
    for (int frame = 0; frame < 2 * period; ++frame) {
        ZorvanTest::stepMatchFrame(*match.world);
    }
    const GameSettings *settings = match.game->getGameSettings();
    EXPECT_EQ(4, settings->getNetworkPlayerStatuses(2));
    EXPECT_EQ(ctCpuUltra, settings->getFactionControl(2));
    EXPECT_EQ("*" + Lang::getInstance().getString("AI") + "* seat2", settings->getNetworkPlayerName(2));
    EXPECT_EQ("seat3", settings->getNetworkPlayerName(3));

    // The next check comes five seconds later at the earliest.
    AiInterface *replaced = match.game->getAiInterface(2);
    match.game->ReplaceDisconnectedNetworkPlayersWithAI(true, nrServer);
    EXPECT_EQ(replaced, match.game->getAiInterface(2));
    EXPECT_TRUE(chatTexts(server).empty());

    // The match's debug text names the replaced player with the mark.
    std::map<int, std::string> factionTexts;
    const std::string text = match.game->buildDebugStatsText(factionTexts);
    EXPECT_NE(std::string::npos, text.find("Map: four_meres\n")) << text;
    EXPECT_NE(std::string::npos, text.find("Frame count:" + std::to_string(2 * period) + "\n")) << text;
    ASSERT_EQ(4u, factionTexts.size());
    EXPECT_EQ(0u, factionTexts[2].find("*" + Lang::getInstance().getString("AI") + "* seat2 CPU Ultra[")) << factionTexts[2];
}

TEST_F(MatchNetworkDutiesTest, ALocalMatchOrAClientReplacesNobody) {
    match.game->ReplaceDisconnectedNetworkPlayersWithAI(false, nrServer);
    match.game->ReplaceDisconnectedNetworkPlayersWithAI(true, nrClient);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(nullptr, match.game->getAiInterface(i));
        EXPECT_FALSE(match.game->isDisconnectHandled(i));
    }
}

// A name from a peer and a text from a language file are never formats.
TEST_F(MatchNetworkDutiesTest, TheNoticeFillsInTheNameAsItIsAndOnlyInstalledLanguagesAreUsed) {
    EXPECT_EQ("Player #2 [%s%n%d] has disconnected, switching player to AI mode!",
              Game::disconnectNotice("english", false, 2, "%s%n%d"));
    GameSettings settings;
    settings.setNetworkPlayerLanguages(0, "english");
    settings.setNetworkPlayerLanguages(1, "../english");
    settings.setNetworkPlayerLanguages(2, "%s%s%s");
    EXPECT_EQ(std::vector<std::string>{Lang::getDefaultLanguage()}, Game::noticeLanguages(settings));
}

TEST_F(MatchNetworkDutiesTest, HostileSwitchRequestsAreDroppedAndTheMatchGoesOn) {
    joinPlayer();
    struct Case {
        const char *what;
        int slot;
        int toSlot;
    };
    const Case cases[] = {
        {"a wanted slot beyond the eight", 1, 9},
        {"a wanted slot below -1", 1, -5},
        {"another player's slot (seat 1 is connected)", 2, 1},
        {"the host's own slot", 1, 0},
        {"a request arriving on the host's slot", 0, 3},
        {"a slot where no faction starts", 5, 3},
        {"its own slot", 1, 1},
    };
    const GameSettings before = *match.game->getGameSettings();
    for (const Case &c : cases) {
        request(c.slot, c.toSlot, "mallory");
        EXPECT_FALSE(switchAll()) << c.what;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(before.getNetworkPlayerName(i), match.game->getGameSettings()->getNetworkPlayerName(i)) << c.what;
            EXPECT_EQ(before.getFactionControl(i), match.game->getGameSettings()->getFactionControl(i)) << c.what;
        }
        EXPECT_EQ(nullptr, server->getSwitchSetupRequest(c.slot)) << c.what << ": the request is gone";
    }
    EXPECT_TRUE(server->isClientConnected(1));

    // A real move: seat 1's player takes the free seat 3, in both copies.
    request(1, 3, "alice");
    ASSERT_TRUE(switchAll());
    for (const GameSettings *settings : {static_cast<const GameSettings *>(match.game->getGameSettings()),
                                         static_cast<const GameSettings *>(server->getGameSettings())}) {
        EXPECT_EQ("", settings->getNetworkPlayerName(1));
        EXPECT_EQ("alice", settings->getNetworkPlayerName(3));
        EXPECT_EQ(ctNetwork, settings->getFactionControl(3));
    }
    EXPECT_TRUE(server->isClientConnected(3));
    std::string rest;
    EXPECT_TRUE(peer->waitForLine("index 3", rest, 5000)) << peer->transcript();

    // Without the name flag nothing changes.
    request(3, -1, "carol");
    EXPECT_FALSE(switchAll());
}

// A joiner's name is taken by the lobby's rule on its own seat and on the
// seat it moves to alike: a request naming nobody leaves the player's name as
// it was (a move carries it along); a name is fitted and numbered when
// another player has it.
TEST_F(MatchNetworkDutiesTest, ARequestedNameIsFittedAndMadeThePlayersOwn) {
    joinPlayer();
    const std::string grin = "\xF0\x9F\x98\x80";
    std::string grins, fourteenGrins;
    for (int i = 0; i < 20; ++i) {
        grins += grin;
        fourteenGrins += i < 14 ? grin : "";
    }
    struct Case {
        const char *what;
        std::string asked;
        bool move;
        std::string shown;  // empty: the player keeps its name
    };
    const Case cases[] = {
        {"the open seat's mark", "???", false, ""},
        {"a blank name", "", false, ""},
        {"only spaces", "   ", false, ""},
        {"26 letters", "abcdefghijklmnopqrstuvwxyz", false, "abcdefghijklmnop"},
        {"20 four-byte letters", grins, false, fourteenGrins},
        {"stray bytes", "al\xFF" "ce", false, "al\xEF\xBF\xBD" "ce"},
        {"another player's name", "seat2", false, "seat2 2"},
        {"the player's own name", "seat1", false, "seat1"},
        {"a good name", "alice", false, "alice"},
        {"a move with the open seat's mark", "???", true, ""},
        {"a move with a blank name", "", true, ""},
        {"a move with 26 letters", "abcdefghijklmnopqrstuvwxyz", true, "abcdefghijklmnop"},
        {"a move with the host's name", "seat0", true, "seat0 2"},
        {"a move with the name the player leaves", "seat1", true, "seat1"},
        {"a move with a good name", "alice", true, "alice"},
    };
    int seat = 1;
    for (const Case &c : cases) {
        for (GameSettings *settings : {match.game->getGameSettings(), server->getGameSettings()}) {
            for (int i = 0; i < 4; ++i) {
                settings->setNetworkPlayerName(i, "seat" + std::to_string(i));
            }
        }
        const int toSeat = c.move ? 4 - seat : seat;  // seats 1 and 3 in turn
        request(seat, c.move ? toSeat : -1, c.asked, SwitchSetupRequest::ssrft_NetworkPlayerName);
        EXPECT_EQ(c.move || !c.shown.empty(), switchAll()) << c.what;
        const std::string shown = c.shown.empty() ? "seat" + std::to_string(seat) : c.shown;
        for (const GameSettings *settings : {static_cast<const GameSettings *>(match.game->getGameSettings()),
                                             static_cast<const GameSettings *>(server->getGameSettings())}) {
            for (int i = 0; i < 4; ++i) {
                const std::string expected = i == toSeat ? shown : i == seat ? "" : "seat" + std::to_string(i);
                EXPECT_EQ(expected, settings->getNetworkPlayerName(i)) << c.what << ", seat " << i;
            }
        }
        seat = toSeat;
    }
}

// The joiner's slot goes through the flags its handshake and messages set:
// joining the running match, asking for the match data, loaded.
TEST_F(MatchNetworkDutiesTest, AJoinerTakesOverTheComputersFactionAndIsSentTheSaveOnlyOnceItWasWritten) {
    ZorvanTest::testGameConfig().setBool("SaveCommandsForReplay", true, true);
    ASSERT_NO_FATAL_FAILURE(giveSeatTwoToTheComputer());
    const int period = match.game->getGameSettings()->getNetworkFramePeriod();
    ASSERT_NE(nullptr, match.game->getAiInterface(2));

    ASSERT_NO_FATAL_FAILURE(joinAtSeatTwo());
    match.game->updateHostNetworkDuties(server);
    EXPECT_EQ(ctNetwork, server->getGameSettings()->getFactionControl(2));
    EXPECT_NE(nullptr, match.game->getAiInterface(2)) << "kept until the joiner asks for the match";

    server->getSlot(2, true)->setJoinLaunchReceived(true);
    match.game->updateHostNetworkDuties(server);
    EXPECT_EQ(nullptr, match.game->getAiInterface(2));
    EXPECT_NE(nullptr, match.game->getAiInterface(1)) << "the other computer player stays";
    EXPECT_EQ(ctNetwork, match.game->getGameSettings()->getFactionControl(2));
    EXPECT_EQ(0, match.game->getGameSettings()->getNetworkPlayerStatuses(2));
    // The faction goes to the player at the pause, the frame every peer
    // applies it on; the computer's other faction stays its own.
    EXPECT_EQ(ctCpuUltra, match.world->getFaction(2)->getControlType());
    ASSERT_TRUE(stepUntil([&] { return match.game->getPaused(); }, 2 * period));
    EXPECT_EQ(ctNetwork, match.world->getFaction(2)->getControlType());
    EXPECT_NE(ctNetwork, match.world->getFaction(1)->getControlType());
    // The hand-over travels in the pause's key frame list, which every peer
    // applies: a client, which marked the player as replaced, hands the
    // faction over on that frame too.
    int pauseFrame = -1;
    int returnFrame = -2;
    for (const ReplayCommandEntry &entry : match.game->getRecordedReplayCommands()) {
        const NetworkCommand &record = entry.record;
        if (record.getNetworkCommandType() == nctPauseResume && record.getUnitId() == 1) {
            pauseFrame = entry.frame;
        }
        if (record.getNetworkCommandType() == nctPlayerStatusChange && record.getUnitId() == 2 &&
            record.getCommandTypeId() == 0) {
            returnFrame = entry.frame;
        }
    }
    EXPECT_EQ(pauseFrame, returnFrame);
    ZorvanTest::testGameConfig().setBool("SaveCommandsForReplay", false, true);

    // A file where the save's folder must go: nothing is saved, no Ready is
    // sent, and the next update tries again.
    std::ofstream(folder.file("temp")).put('x');
    match.game->updateHostNetworkDuties(server);
    EXPECT_FALSE(server->getSlot(2, true)->getJoinReadySent());
    EXPECT_TRUE(server->getSlot(2, true)->getJoinLaunchReceived());
    std::string rest;
    EXPECT_FALSE(peer->waitForLine("msg 3", rest, 1500)) << peer->transcript();

    std::remove(folder.file("temp").c_str());
    match.game->updateHostNetworkDuties(server);
    EXPECT_TRUE(server->getSlot(2, true)->getJoinReadySent());
    EXPECT_TRUE(peer->waitForLine("msg 3", rest, 5000)) << peer->transcript();
    std::ifstream copy(folder.file("temp/talvor-saved-server.zip"), std::ios::binary);
    EXPECT_EQ(0x78, copy.get()) << "one zlib stream";
    EXPECT_TRUE(std::ifstream(folder.file("temp/talvor-saved-server.xml")).good());
    match.game->updateHostNetworkDuties(server);
    EXPECT_FALSE(peer->waitForLine("msg 3", rest, 1000)) << "a second Ready";

    server->getSlot(2, true)->setReadyToResume(true);
    match.game->updateHostNetworkDuties(server);
    EXPECT_TRUE(stepUntil([&] { return !match.game->getPaused(); }, 2 * period));
}

// What a client does with the host's record that hands a faction the computer
// took over back to a player: the faction is the player's again, whatever the
// client's own settings said of its player.
TEST_F(MatchNetworkDutiesTest, TheRecordThatReturnsAFactionToItsPlayerHandsItOverOnEveryPeer) {
    ASSERT_NO_FATAL_FAILURE(giveSeatTwoToTheComputer());
    ASSERT_EQ(ctCpuUltra, match.world->getFaction(2)->getControlType());
    ASSERT_EQ(npstDisconnected, match.game->getGameSettings()->getNetworkPlayerStatuses(2));
    for (int faction : {2, 0, 9}) {
        const NetworkCommand record(match.world.get(), nctPlayerStatusChange, faction, 0, Vec2i(0, 0), -1, -1, -1,
                                    false, 0, -1, -1);
        match.game->getCommander()->giveNetworkCommand(&record);
    }
    EXPECT_EQ(ctNetwork, match.world->getFaction(2)->getControlType());
    EXPECT_EQ(ctNetwork, match.game->getGameSettings()->getFactionControl(2));
    EXPECT_EQ(0, match.game->getGameSettings()->getNetworkPlayerStatuses(2));
    EXPECT_EQ(ctHuman, match.world->getFaction(0)->getControlType()) << "a faction no computer plays stays";
    EXPECT_EQ(ctCpuUltra, match.world->getFaction(1)->getControlType());
}

// Two players join at once, seats 2 and 3: the one who asked first is sent
// the save and its Ready, the other nothing until it asks; then it gets a
// save of the same paused frame and its own Ready. The host saves once for
// each and no more, and the match resumes only once both play.
TEST_F(MatchNetworkDutiesTest, TwoJoinersEachGetTheSaveOnceTheyAskAndTheMatchResumesOnceBothPlay) {
    ASSERT_NO_FATAL_FAILURE(giveSeatTwoToTheComputer());
    const int period = match.game->getGameSettings()->getNetworkFramePeriod();
    std::unique_ptr<ChildProcess> second;
    ASSERT_NO_FATAL_FAILURE(connectPeer(2, peer, "peer2"));
    ASSERT_NO_FATAL_FAILURE(connectPeer(3, second, "peer3"));
    markJoining(2);
    markJoining(3);
    match.game->updateHostNetworkDuties(server);

    server->getSlot(2, true)->setJoinLaunchReceived(true);
    match.game->updateHostNetworkDuties(server);
    ASSERT_TRUE(stepUntil([&] { return match.game->getPaused(); }, 2 * period));
    const int pausedAt = match.world->getFrameCount();
    ASSERT_TRUE(updateUntilReadySent(2, 10));
    std::string rest;
    EXPECT_TRUE(peer->waitForLine("msg 3", rest, 5000)) << peer->transcript();
    EXPECT_FALSE(server->getSlot(3, true)->getJoinReadySent()) << "it has not asked";
    EXPECT_FALSE(second->waitForLine("msg 3", rest, 1000)) << second->transcript();
    EXPECT_EQ(1, savesOnTheConsole());

    server->getSlot(3, true)->setJoinLaunchReceived(true);
    ASSERT_TRUE(updateUntilReadySent(3, 10));
    EXPECT_TRUE(second->waitForLine("msg 3", rest, 5000)) << second->transcript();
    EXPECT_EQ(pausedAt, match.world->getFrameCount());
    for (int i = 0; i < 10; ++i) {
        match.game->updateHostNetworkDuties(server);
    }
    EXPECT_EQ(2, savesOnTheConsole()) << "one save for each joiner's request";
    EXPECT_FALSE(peer->waitForLine("msg 3", rest, 500)) << "a second Ready";
    EXPECT_FALSE(second->waitForLine("msg 3", rest, 500)) << "a second Ready";

    server->getSlot(2, true)->setReadyToResume(true);
    match.game->updateHostNetworkDuties(server);
    EXPECT_FALSE(stepUntil([&] { return !match.game->getPaused(); }, 2 * period)) << "seat 3 still loads";
    server->getSlot(3, true)->setReadyToResume(true);
    match.game->updateHostNetworkDuties(server);
    EXPECT_TRUE(stepUntil([&] { return !match.game->getPaused(); }, 2 * period));
    second.reset();
}

// A player who connects while a join pause is under way finds its faction at
// the computer on every peer, and the pause's save gives it to the computer:
// it asks, but is let in only with the next pause, which hands it the faction.
TEST_F(MatchNetworkDutiesTest, APlayerWhoConnectsDuringAJoinPauseIsLetInWithTheNextPause) {
    ASSERT_NO_FATAL_FAILURE(giveSeatTwoToTheComputer());
    const int period = match.game->getGameSettings()->getNetworkFramePeriod();
    // Seat 2's player loads the save once seat 1 has asked and says so with
    // its two Readys, as a joining game does; it leaves a while after (it
    // sends no lists, which the next save would wait for).
    ASSERT_NO_FATAL_FAILURE(connectPeer(2, peer, "peer2",
                                        {"awaitmsg:3", "sleep:1", "ready", "awaitmsg:3", "ready", "sleep:1", "leave"}));
    markJoining(2);
    match.game->updateHostNetworkDuties(server);
    server->getSlot(2, true)->setJoinLaunchReceived(true);
    match.game->updateHostNetworkDuties(server);
    ASSERT_TRUE(stepUntil([&] { return match.game->getPaused(); }, 2 * period));
    ASSERT_TRUE(updateUntilReadySent(2, 10));

    std::unique_ptr<ChildProcess> late;
    ASSERT_NO_FATAL_FAILURE(connectPeer(1, late, "peer1"));
    markJoining(1);
    match.game->updateHostNetworkDuties(server);
    server->getSlot(1, true)->setJoinLaunchReceived(true);
    for (int i = 0; i < 10; ++i) {
        match.game->updateHostNetworkDuties(server);
    }
    EXPECT_FALSE(server->getSlot(1, true)->getJoinReadySent());
    EXPECT_EQ(ctCpuUltra, match.world->getFaction(1)->getControlType());
    EXPECT_NE(nullptr, match.game->getAiInterface(1)) << "the computer plays on until the next pause";
    EXPECT_EQ(1, savesOnTheConsole());

    ASSERT_TRUE(playUntil([&] { return !match.game->getPaused(); }, 1000)) << peer->transcript();
    ASSERT_TRUE(playUntil([&] { return match.game->getPaused(); }, 2 * period));
    EXPECT_EQ(ctNetwork, match.world->getFaction(1)->getControlType());
    EXPECT_EQ(nullptr, match.game->getAiInterface(1));
    for (int i = 0; i < 1000 && !server->getSlot(1, true)->getJoinReadySent(); ++i) {
        server->update();
        match.game->updateHostNetworkDuties(server);
        usleep(10000);
    }
    ASSERT_TRUE(server->getSlot(1, true)->getJoinReadySent());
    std::string rest;
    EXPECT_TRUE(late->waitForLine("msg 3", rest, 5000)) << late->transcript();
    EXPECT_EQ(2, savesOnTheConsole());
    server->getSlot(1, true)->setReadyToResume(true);
    match.game->updateHostNetworkDuties(server);
    EXPECT_TRUE(stepUntil([&] { return !match.game->getPaused(); }, 2 * period));
}

// A joiner that goes before it has loaded the save would leave everyone else
// paused for good: once none of the players the pause is for is connected,
// the match resumes.
TEST_F(MatchNetworkDutiesTest, WhenTheJoinerLeavesBeforeItHasLoadedTheMatchResumes) {
    ASSERT_NO_FATAL_FAILURE(giveSeatTwoToTheComputer());
    const int period = match.game->getGameSettings()->getNetworkFramePeriod();
    ASSERT_NO_FATAL_FAILURE(joinAtSeatTwo());
    match.game->updateHostNetworkDuties(server);
    server->getSlot(2, true)->setJoinLaunchReceived(true);
    match.game->updateHostNetworkDuties(server);
    ASSERT_TRUE(stepUntil([&] { return match.game->getPaused(); }, 2 * period));
    match.game->updateHostNetworkDuties(server);
    EXPECT_TRUE(match.game->getPaused()) << "the joiner is still there";

    peer.reset();
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (server->isClientConnected(2) && Clock::now() < deadline) {
        server->update();
        usleep(2000);
    }
    ASSERT_FALSE(server->isClientConnected(2));
    match.game->updateHostNetworkDuties(server);
    EXPECT_FALSE(std::ifstream(folder.file("temp/talvor-saved-server.xml")).good()) << "saved for nobody";
    EXPECT_TRUE(stepUntil([&] { return !match.game->getPaused(); }, 2 * period));
}

TEST_F(MatchNetworkDutiesTest, ReceivedMarksOfNoFactionOrOffTheMapAreDropped) {
    const Map *map = match.world->getMap();
    const Vec2i offMap(map->getW(), 3);
    server->addMarkedCell(makeNetworkMarkedCell(Vec2i(10, 10), 1, "first", 1));
    server->addMarkedCell(makeNetworkMarkedCell(Vec2i(11, 11), 2, "replaces the first", 2));
    server->addMarkedCell(makeNetworkMarkedCell(Vec2i(20, 20), 8, "faction 8", 1));
    server->addMarkedCell(makeNetworkMarkedCell(Vec2i(30, 30), 127, "faction 127", 1));
    server->addMarkedCell(makeNetworkMarkedCell(offMap, 1, "off the map", 1));
    server->addMarkedCell(makeNetworkMarkedCell(Vec2i(-2, 4), 1, "off the map", 1));
    server->addMarkedCell(makeNetworkMarkedCell(Vec2i(40, 40), -1, "everybody's", 1));
    match.game->updateNetworkMarkedCells();
    const auto &marks = match.game->getMarkedCells();
    ASSERT_EQ(2u, marks.size());
    ASSERT_EQ(1u, marks.count(Vec2i(5, 5)));
    EXPECT_EQ("replaces the first", marks.at(Vec2i(5, 5)).note);
    EXPECT_EQ(match.world->getFaction(2), marks.at(Vec2i(5, 5)).faction);
    EXPECT_EQ(nullptr, marks.at(Vec2i(20, 20)).faction);
    EXPECT_TRUE(server->getMarkedCellList(false).empty());

    NetworkUnMarkedCell hostile;
    hostile.targetPos = Vec2i(10, 10);
    hostile.factionIndex = 8;
    server->addUnMarkedCell(hostile);
    NetworkUnMarkedCell offTheMap;
    offTheMap.targetPos = Vec2i(40, map->getH() + 1);
    offTheMap.factionIndex = 1;
    server->addUnMarkedCell(offTheMap);
    match.game->updateNetworkUnMarkedCells();
    EXPECT_EQ(2u, marks.size());
    NetworkUnMarkedCell removal;
    removal.targetPos = Vec2i(10, 10);
    removal.factionIndex = 2;
    server->addUnMarkedCell(removal);
    match.game->updateNetworkUnMarkedCells();
    EXPECT_EQ(0u, marks.count(Vec2i(5, 5)));

    ZorvanTest::HeadlessFor headless(true);
    server->addHighlightedCell(makeNetworkMarkedCell(Vec2i(12, 12), 8, "", -1));
    server->addHighlightedCell(makeNetworkMarkedCell(offMap, 1, "", -1));
    NetworkMarkedCell shown = makeNetworkMarkedCell(Vec2i(12, 12), 1, "", -1);
    shown.aliveCount = 0;
    server->addHighlightedCell(shown);
    match.game->updateNetworkHighligtedCells();
    ASSERT_EQ(1u, match.game->getHighlightedCells().size());
    EXPECT_EQ(1, match.game->getHighlightedCells()[0].factionIndex);
    // Shown for 200 updates, gone on the 201st.
    for (int i = 0; i < 200; ++i) {
        match.game->updateNetworkHighligtedCells();
    }
    EXPECT_EQ(1u, match.game->getHighlightedCells().size());
    match.game->updateNetworkHighligtedCells();
    EXPECT_TRUE(match.game->getHighlightedCells().empty());
}

TEST_F(MatchNetworkDutiesTest, ALagReportPausesTheMatchAndItsEndResumesIt) {
    match.game->setNetworkGame(true);
    ClientLagCallbackInterface *callback = match.game->getClientLagCallback();
    EXPECT_TRUE(callback->clientLagHandler(1, true));
    match.game->updateHostNetworkDuties(server);
    for (int frame = 0; frame < 12 && !match.game->getPaused(); ++frame) {
        ZorvanTest::stepMatchFrame(*match.world);
    }
    EXPECT_TRUE(match.game->getPaused());
    // A second report while paused asks for nothing more.
    callback->clientLagHandler(2, true);
    match.game->updateHostNetworkDuties(server);
    EXPECT_TRUE(match.game->getPaused());

    EXPECT_TRUE(callback->clientLagHandler(-1, false));
    match.game->updateHostNetworkDuties(server);
    // Paused, the world stands; the orders still arrive on its key frame.
    for (int i = 0; i < 5 && match.game->getPaused(); ++i) {
        match.game->getCommander()->updateNetwork(match.game.get());
    }
    EXPECT_FALSE(match.game->getPaused());
}

TEST_F(MatchNetworkDutiesTest, ThePerformanceReportOfTheMatchNamesTheSlowSteps) {
    match.game->addPerformanceSample("ProcessWorldUpdate", 14);  // 14 + 0 / 2
    match.game->addPerformanceSample("ProcessAIWorkerThreads", 6);
    match.game->addPerformanceSample("TALVOR.RENDER", 39);
    EXPECT_EQ("ProcessWorldUpdate = avg millis: 14", match.game->reportPerformanceCounts(false));
    match.game->addPerformanceSample("TALVOR.RENDER", 21);  // 21 + 39 / 2 = 40
    EXPECT_EQ("ProcessWorldUpdate = avg millis: 14\nTALVOR.RENDER = avg millis: 40",
              match.game->reportPerformanceCounts(false));
}

}  // namespace
