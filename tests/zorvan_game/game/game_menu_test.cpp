// The in-game menu's entries for each kind of player, the pause's rules
// (local, network, the host's wait for a joining player) and the language
// names of peers, which pick language files and so are taken only from the
// installed languages.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "../global/test_game_config.h"
#include "game/game.h"
#include "game/in_game_menu_entries.h"
#include "game/console/peer_languages.h"
#include "global/lang.h"
#include "../network/test_host.h"
#include "facilities/game_util.h"
#include "network/client_interface.h"
#include "network/network_manager.h"
#include "network/network_message_intro.h"
#include "platform/posix/ip_address.h"
#include "recording_network_interface.h"

using namespace Zorvan::Game;

namespace {

// These tests climb from plain functions to a live connection: the first ones feed static
// functions with values, the pause tests drive a Game through setPaused, and the last fixture
// links a client to a test host over loopback. Each Game is built only after its fixture's SetUp
// has loaded the test configuration. Lang and NetworkManager are singletons that outlive a single
// test, so the client fixture ends the network again in TearDown.
typedef InGameMenuEntries E;

// Joins the keys with one space between them and keeps the order of the entries, so one string
// comparison checks which entries exist and where they stand. An empty list gives an empty string.
std::string entryKeys(const std::vector<E::Entry> &entries) {
    std::string keys;
    for (E::Entry entry : entries) {
        keys += std::string(keys.empty() ? "" : " ") + E::languageKey(entry);
    }
    return keys;
}

TEST(InGameMenuEntries, EachKindOfPlayerGetsItsOwnEntries) {
    // The rows below fill these members by position. The five flags are all bools, so reordering
    // them here without reordering each row would still compile and would test other situations.
    const struct {
        bool pausing, teamSwitch, playing, networkSlot, scenario;
        const char *expected;
        const char *what;
    } cases[] = {
        {true, false, true, false, false, "ExitGameMenu PauseResumeGame SaveGame KeyboardsetupL Cancel",
         "a local match"},
        {true, true, true, false, false,
         "ExitGameMenu JoinOtherTeam PauseResumeGame SaveGame KeyboardsetupL Cancel", "a local match with team switching"},
        {true, true, false, false, false, "ExitGameMenu PauseResumeGame SaveGame KeyboardsetupL Cancel",
         "an observer cannot switch teams"},
        {true, false, true, true, false, "ExitGameMenu PauseResumeGame DisconnectNetorkPlayer KeyboardsetupL Cancel",
         "the host of a network custom match cannot save it"},
        {true, false, true, true, true,
         "ExitGameMenu PauseResumeGame SaveGame DisconnectNetorkPlayer KeyboardsetupL Cancel",
         "a scenario played over the network can be saved"},
        {false, true, true, true, false, "ExitGameMenu JoinOtherTeam KeyboardsetupL Cancel",
         "a client that does not administer"},
        {false, false, true, true, true, "ExitGameMenu KeyboardsetupL Cancel", "a client in a scenario"},
    };
    for (const auto &c : cases) {
        // The network rows show how the flags combine: pausing with a network slot but no scenario
        // adds the disconnect entry and loses SaveGame, and setting the scenario flag as well
        // brings SaveGame back.
        E::Situation situation;
        situation.pausingAllowed = c.pausing;
        situation.teamSwitchAllowed = c.teamSwitch;
        situation.playerHasPlayingFaction = c.playing;
        situation.settingsHaveNetworkSlot = c.networkSlot;
        situation.scenarioSet = c.scenario;
        EXPECT_EQ(c.expected, entryKeys(E::entriesFor(situation))) << c.what;
    }
}

// The client's own key comes first, then the two places that can name an administrator; a match
// with either is enough. Equality alone does not decide it: 0 against 0 and -1 against -1 are
// equal and still refused, because neither counts as a real key.
TEST(InGameMenuEntries, OnlyTheAdministratorsKeyLetsAClientPause) {
    EXPECT_TRUE(E::clientAdministers(77, 77, -1)) << "the match's administrator";
    EXPECT_TRUE(E::clientAdministers(77, -1, 77)) << "the headless host's settings name the client";
    EXPECT_FALSE(E::clientAdministers(77, 78, -1)) << "another player's key";
    EXPECT_FALSE(E::clientAdministers(0, 0, 0)) << "a client without a key never administers";
    EXPECT_FALSE(E::clientAdministers(-1, -1, -1)) << "no administrator at all";
}

TEST(PeerLanguages, OnlyInstalledLanguagesAreUsedAnyOtherIsTheDefault) {
    Lang &lang = Lang::getInstance();
    EXPECT_EQ("english", PeerLanguages::knownOrDefault(lang, "english"));
    for (const char *name : {"../../x", "x", "/etc/passwd", "", "klingon"}) {
        // The expected value is asked from Lang instead of being written out, so the check does
        // not depend on which language is the default.
        EXPECT_EQ(Lang::getDefaultLanguage(), PeerLanguages::knownOrDefault(lang, name)) << name;
    }
    GameSettings settings;
    settings.setFactionCount(3);
    settings.setNetworkPlayerLanguages(0, "../../x");
    settings.setNetworkPlayerLanguages(1, "english");
    settings.setNetworkPlayerLanguages(2, "klingon");
    // Three slots collapse to one entry: neither unknown name survives in the list, and no
    // language appears twice.
    EXPECT_EQ(std::vector<std::string>{"english"}, PeerLanguages::ofSettings(lang, settings));
}

// The settings a match reads from its start.
class GamePause : public testing::Test {
protected:
    void SetUp() override { ZorvanTest::testGameConfig(); }
};

// A match whose host has a joining player still loading, as the test says.
class JoiningMatch : public Game {
public:
    // Tests change this between calls of setPaused to move the joining player from loading to
    // ready; an empty list means nobody is awaited.
    std::vector<std::string> stillJoining;

protected:
    // Overrides the game's own lookup, so the wait can be tested without a real player connecting.
    std::vector<std::string> playersStillJoining() override { return stillJoining; }
};

TEST_F(GamePause, ALocalMatchPausesWithoutForceANetworkMatchOnlyWithIt) {
    Game game;
    game.setPaused(true, false);
    EXPECT_TRUE(game.getPaused());
    EXPECT_TRUE(game.getPauseStateChanged());
    EXPECT_FALSE(game.getCommander()->getPauseNetworkCommands()) << "an ordinary pause keeps the orders";
    game.setPaused(false, false);
    EXPECT_FALSE(game.getPaused());

    game.getGameSettings()->setFactionCount(2);
    // This slot is what turns the same Game into a network match: the unforced call that paused it
    // above now has no effect.
    game.getGameSettings()->setFactionControl(1, ctNetwork);
    game.setPaused(true, false);
    EXPECT_FALSE(game.getPaused()) << "a network match changes only by the pause command";
    game.setPaused(true, true);
    EXPECT_TRUE(game.getPaused());
}

TEST_F(GamePause, AJoinPauseKeepsTheEarlierPauseAndHoldsTheOrders) {
    Game game;
    game.setPaused(true, true);
    // The fourth argument marks a pause made for a joining player. The match was already paused,
    // and that is remembered apart from the join pause itself.
    game.setPaused(true, true, false, true);
    EXPECT_TRUE(game.getPausedForJoinGame());
    EXPECT_TRUE(game.getPausedBeforeJoinGame());
    EXPECT_TRUE(game.getCommander()->getPauseNetworkCommands());
    // Ending the join pause clears the remembered state too and leaves the match running:
    // setPaused does not fall back to the earlier pause by itself.
    game.setPaused(false, true, false, true);
    EXPECT_FALSE(game.getPaused());
    EXPECT_FALSE(game.getPausedForJoinGame());
    EXPECT_FALSE(game.getPausedBeforeJoinGame());
    EXPECT_FALSE(game.getCommander()->getPauseNetworkCommands());
}

// The host paused for a joining player who is still loading: another pause
// or resume only tells everybody to wait, once per language, an unknown
// language ("../../x", as a peer can send it) in the default one.
TEST_F(GamePause, WhileAPlayerStillJoinsOnlyTheNoticeGoesOutInKnownLanguages) {
    // Declared before the game, so it is destroyed after it and stays installed for the game's
    // whole life.
    ZorvanTest::InstalledRecordingInterface network;
    JoiningMatch game;
    GameSettings *settings = game.getGameSettings();
    settings->setFactionCount(2);
    settings->setNetworkPlayerLanguages(0, "english");
    settings->setNetworkPlayerLanguages(1, "../../x");
    // The join pause is entered while the list is still empty; the name is added afterwards, so
    // the next call meets a join pause with somebody still loading.
    game.setPaused(true, true, false, true);
    ASSERT_TRUE(game.getPausedForJoinGame());

    // The percent signs check that a player's name passes through as plain text. Used as a format
    // string, %s would read an argument that was never given.
    game.stillJoining = {"Ann %n %s"};
    game.setPaused(false, true);
    EXPECT_TRUE(game.getPaused()) << "the resume waits for the joining player";
    // Two player slots lead to a single text, as the unknown language adds no second one. This
    // must be an ASSERT, since the next line reads element 0.
    ASSERT_EQ(1u, network->getSentTexts().size());
    const ZorvanTest::RecordingNetworkInterface::SentText &notice = network->getSentTexts()[0];
    EXPECT_EQ("english", notice.targetLanguage);
    EXPECT_EQ(-1, notice.teamIndex);
    EXPECT_EQ(Lang::getInstance().isLanguage("english"), notice.echoLocal) << "echoed in the local language only";
    EXPECT_NE(std::string::npos, notice.text.find("Ann %n %s is about to join")) << notice.text;

    // With nobody left to wait for, the same call as before now resumes the match, and the count
    // staying at 1 shows that no further notice went out.
    game.stillJoining.clear();
    game.setPaused(false, true);
    EXPECT_FALSE(game.getPaused());
    EXPECT_EQ(1u, network->getSentTexts().size());
}

// A client of the match, greeted by a host of the test's own on 127.0.0.1
// with the session key 77: whether its menu lets it pause, and whether its
// pause entry sends the pause order, depend on the match's administrator key.
class ClientMenuTest : public GamePause {
protected:
    // The order matters: configuration, client role, connection, then the host's greeting. A
    // failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override {
        GamePause::SetUp();
        NetworkManager::getInstance().init(nrClient);
        client = NetworkManager::getInstance().getClientInterface();
        client->connect(Shared::Platform::IpAddress("127.0.0.1"), host.port);
        ASSERT_TRUE(host.accept());
        NetworkMessageIntro intro(sessionKey, getNetworkVersionString(), "host player", 1, 1, 0, 61358, "english", 0,
                                  "host-uuid", getPlatformNameString());
        host.send(intro);
        // The greeting travels through a socket, so the session key appears only after some
        // updateLobby calls. The loop polls about every 2 ms and gives up after ten seconds; the
        // ASSERT behind it tells success from timeout.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (client->getSessionKey() != sessionKey && std::chrono::steady_clock::now() < deadline) {
            client->updateLobby();
            usleep(2000);
        }
        ASSERT_EQ(sessionKey, client->getSessionKey());
    }
    void TearDown() override { NetworkManager::getInstance().end(); }

    // The match's entries, by their language keys.
    static std::vector<int> entryIndexes(const Game &game) {
        // The order is exit, join team, pause, save, disconnect, keyboard setup; -1 stands for an
        // entry the menu does not have.
        return {game.getExitGameMenuIndex(),     game.getJoinTeamMenuIndex(),          game.getPauseMenuIndex(),
                game.getSaveMenuIndex(),         game.getDisconnectPlayerMenuIndex(), game.getKeyboardSetupMenuIndex()};
    }

    static constexpr int sessionKey = 77;
    // Built with the fixture, before SetUp runs, so its port is already there when the client
    // connects.
    ZorvanTest::TestHost host;
    // Borrowed from NetworkManager and not deleted here; it is not to be used once TearDown has
    // ended the network.
    ClientInterface *client = nullptr;
};

TEST_F(ClientMenuTest, OnlyTheAdministratingClientGetsAndUsesThePause) {
    Game game;
    GameSettings *settings = game.getGameSettings();
    settings->setFactionCount(2);
    settings->setFactionControl(1, ctNetwork);

    // 78 differs from the client's session key 77, so another player administers the match.
    settings->setMasterserver_admin(78);
    game.buildInGameMenu(false);
    EXPECT_EQ((std::vector<int>{0, -1, -1, -1, -1, 1}), entryIndexes(game)) << "exit, keys and cancel only";
    // Cancel is not among the compared indexes, so the button count covers it: exit at 0, keyboard
    // setup at 1 and cancel make 3.
    EXPECT_EQ(3u, game.getInGameMenu().getButtons().size());
    game.togglePause();
    EXPECT_TRUE(client->getRequestedCommands().empty()) << "a player who does not administer sends no pause";

    settings->setMasterserver_admin(sessionKey);
    // The menu has to be built again after a change of settings, as the indexes come from the last
    // build.
    game.buildInGameMenu(false);
    EXPECT_EQ((std::vector<int>{0, -1, 1, -1, 2, 3}), entryIndexes(game))
        << "pause and disconnect; a network custom match is not saved";
    game.togglePause();
    // Exactly one command also confirms that the earlier toggle added none.
    ASSERT_EQ(1u, client->getRequestedCommands().size());
    EXPECT_EQ(nctPauseResume, client->getRequestedCommands()[0].getNetworkCommandType());
    // The pause order carries its direction in the unit id field, where 1 means pause.
    EXPECT_EQ(1, client->getRequestedCommands()[0].getUnitId()) << "a pause, not a resume";

    settings->setScenario("river_crossing");
    game.buildInGameMenu(false);
    // Save takes index 2, which moves disconnect from 2 to 3 and keyboard setup from 3 to 4.
    EXPECT_EQ((std::vector<int>{0, -1, 1, 2, 3, 4}), entryIndexes(game)) << "a scenario can be saved";
}

}  // namespace
