// A joined player's match on the shipped two-player map, its network a real
// client connected to a host of the test's own on 127.0.0.1: the map markers,
// highlights and marker removals the player makes with keys and clicks reach
// the host as their messages; a removal click off the map sends nothing and
// leaves the match running; a failing input slot tells the host only that the
// player leaves.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "../../data/demo_content_fixture.h"
#include "../world/settings_match.h"
#include "facilities/game_util.h"
#include "game/game.h"
#include "global/config.h"
#include "network/client_interface.h"
#include "network/network_manager.h"
#include "network/network_message_highlight_cell.h"
#include "network/network_message_intro.h"
#include "network/network_message_mark_cell.h"
#include "network/network_message_text.h"
#include "network/network_message_un_mark_cell.h"
#include "shown_errors.h"
#include "test_host.h"
#include "type_instances/faction.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/world.h"

using namespace Zorvan::Game;

namespace {

typedef std::chrono::steady_clock Clock;

// A match whose menus fail on demand (a widget's fault inside the click slot).
class MatchWithFailingMenus : public Game {
public:
    MatchWithFailingMenus(const GameSettings &settings) : Game(nullptr, settings, false) {}
    bool clickInGameLayers(int x, int y) override {
        if (menusFail) throw Shared::Platform::talvor_runtime_error("popup widget 0x5eed broke in row 7");
        return Game::clickInGameLayers(x, y);
    }
    bool menusFail = false;
};

SDL_KeyboardEvent key(SDL_Keycode code) {
    SDL_KeyboardEvent event{};
    event.type = SDL_KEYDOWN;
    event.keysym.sym = code;
    return event;
}

class GameMarkersNetworkTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ZorvanTest::setUpDemoContentGame(); }

    void SetUp() override {
        static ZorvanTest::TempDir keysFolder;
        Config::getInstance(Config::TypePair(cfgMainKeys, cfgUserKeys),
                            Config::FileNamePair("data/zorvankeys.ini",
                                                 keysFolder.file("userkeys.ini")),
                            Config::FlagPair(true, false), "");
        Config &config = Config::getInstance();
        config.setString("DayTime", "1000", true);
        for (const char *volume : {"SoundVolumeFx", "SoundVolumeMusic", "SoundVolumeAmbient"}) {
            config.setString(volume, "0", true);
        }
        config.setInt("AiLog", 0, true);
        config.setInt("ScreenWidth", 1000, true);
        config.setInt("ScreenHeight", 750, true);
        config.setBool("AiRedir", false, true);
        config.setBool("EnableAIWorkerThreads", false, true);
        NetworkInterface::setErrorDisplayCallback(ZorvanTest::ShownErrors::record);
        Shared::Platform::setMainThreadId();
        // The match is set up first: its start barrier is the local one.
        const GameSettings settings = ZorvanTest::twinFordsPlayerAgainstComputer();
        game.reset(new MatchWithFailingMenus(settings));
        game->load();
        game->init();
        // Set up headless, the world has no local faction; the player's is
        // the first, as a windowed player's is.
        game->getWorld()->setThisFactionIndex(0);
        game->getWorld()->setThisTeamIndex(0);
        game->countRenderedFrame();

        NetworkManager &manager = NetworkManager::getInstance();
        manager.init(nrClient, false);
        client = manager.getClientInterface(true);
        client->connect(Shared::Platform::IpAddress("127.0.0.1"), host.port);
        ASSERT_TRUE(host.accept());
        NetworkMessageIntro intro(77, getNetworkVersionString(), "host player", 1, 1, 0, 61358, "english", 0,
                                  "host-uuid", getPlatformNameString());
        host.send(intro);
        ASSERT_TRUE(pumpUntil([&] { return host.hasData(0); }));
        ASSERT_NE(nullptr, host.readAs<NetworkMessageIntro>());
    }
    void TearDown() override {
        NetworkManager::getInstance().end();
        game.reset();
        NetworkInterface::setErrorDisplayCallback(nullptr);
    }

    bool pumpUntil(const std::function<bool()> &done, int millis = 5000) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(millis);
        while (Clock::now() < deadline) {
            client->updateLobby();
            if (done()) return true;
            usleep(2000);
        }
        return false;
    }

    // A left click in the 3D view with the pointer over the cell.
    void clickCell(const Vec2i &cell) {
        game->setMouseCellPos(cell);
        game->mouseDownLeft(500, 400);
        game->mouseUpLeft(500, 400);
    }

    template <typename Message>
    std::unique_ptr<Message> hostReads() {
        if (!host.hasData(5000)) return nullptr;
        return host.readAs<Message>();
    }

    ZorvanTest::HeadlessFor headless{true};
    ZorvanTest::TestHost host;
    std::unique_ptr<MatchWithFailingMenus> game;
    ClientInterface *client = nullptr;
};

}  // namespace

TEST_F(GameMarkersNetworkTest, MarkersHighlightsAndRemovalsReachTheHostAndAnOffMapRemovalSendsNothing) {
    const Faction *own = game->getWorld()->getFaction(0);
    const Vec2i cell = game->getWorld()->getMap()->getStartLocation(0) + Vec2i(3, 4);
    const Vec2i surface = Map::toSurfCoords(cell);

    // The marker key, a click, the note typed and ended with Return.
    game->keyDown(key(SDLK_k));
    ASSERT_TRUE(game->isMarkCellPending());
    clickCell(cell);
    EXPECT_TRUE(game->getErrorMessage().empty()) << game->getErrorMessage();
    EXPECT_FALSE(game->isMarkCellPending());
    ASSERT_TRUE(game->getChatManager()->isCustomInput());
    EXPECT_TRUE(game->getMarkedCells().empty()) << "nothing is kept before the note is done";
    EXPECT_TRUE(game->textInput("ford\\nwatch"));
    game->keyDown(key(SDLK_RETURN));
    ASSERT_EQ(1u, game->getMarkedCells().count(surface));
    EXPECT_EQ("ford\nwatch", game->getMarkedCells().at(surface).note);
    std::unique_ptr<NetworkMessageMarkCell> mark = hostReads<NetworkMessageMarkCell>();
    ASSERT_NE(nullptr, mark);
    EXPECT_EQ(cell, mark->getTarget());
    EXPECT_EQ(0, mark->getFactionIndex());
    EXPECT_EQ(own->getStartLocationIndex(), mark->getPlayerIndex());
    EXPECT_EQ("ford\nwatch", mark->getText());

    // With the highlight key held, a click flashes the cell here and there.
    game->keyDown(key(SDLK_g));
    clickCell(cell + Vec2i(2, 0));
    game->keyUp(key(SDLK_g));
    ASSERT_EQ(1u, game->getHighlightedCells().size());
    EXPECT_EQ(0, game->getHighlightedCells()[0].factionIndex);
    std::unique_ptr<NetworkMessageHighlightCell> highlight = hostReads<NetworkMessageHighlightCell>();
    ASSERT_NE(nullptr, highlight);
    EXPECT_EQ(cell + Vec2i(2, 0), highlight->getTarget());
    EXPECT_EQ(0, highlight->getFactionIndex());

    // The removal and marker keys, with the highlight key held, then clicks
    // with the pointer off the map: nothing happens, the modes stay armed and
    // the match goes on.
    game->keyDown(key(SDLK_l));
    game->keyDown(key(SDLK_k));
    game->keyDown(key(SDLK_g));
    ASSERT_TRUE(game->isUnmarkCellPending());
    for (const Vec2i &offMap : {Vec2i(-3, -3), Vec2i(100000, 5), Vec2i(5, -1)}) {
        clickCell(offMap);
    }
    game->keyUp(key(SDLK_g));
    EXPECT_TRUE(game->isUnmarkCellPending());
    EXPECT_TRUE(game->isMarkCellPending());
    EXPECT_FALSE(game->getChatManager()->getEditEnabled());
    EXPECT_EQ(1u, game->getHighlightedCells().size());
    EXPECT_EQ(1u, game->getMarkedCells().size());
    EXPECT_TRUE(game->getErrorMessage().empty()) << game->getErrorMessage();
    EXPECT_FALSE(client->getQuitRequested());
    EXPECT_FALSE(host.hasData(300)) << "no removal, no error text and no quit went out";
    // The script callers still hear of a cell off the map.
    EXPECT_THROW(game->removeCellMarker(Vec2i(-2, -2), own), std::exception);

    // On the marker's cell it goes, here and at the host; the same click
    // starts the new marker there, which waits for its note.
    clickCell(cell);
    EXPECT_FALSE(game->isUnmarkCellPending());
    EXPECT_TRUE(game->getMarkedCells().empty());
    EXPECT_TRUE(game->isMarkCellTextPending());
    std::unique_ptr<NetworkMessageUnMarkCell> unmark = hostReads<NetworkMessageUnMarkCell>();
    ASSERT_NE(nullptr, unmark);
    EXPECT_EQ(cell, unmark->getTarget());
    EXPECT_EQ(0, unmark->getFactionIndex());
    EXPECT_FALSE(client->getQuitRequested());
}

TEST_F(GameMarkersNetworkTest, AFailingClickTellsTheHostOnlyThatThePlayerLeaves) {
    game->menusFail = true;
    game->mouseDownLeft(500, 400);
    std::unique_ptr<NetworkMessageText> text = hostReads<NetworkMessageText>();
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("Player detected an error and leaves the game", text->getText());
    EXPECT_EQ(std::string::npos, text->getText().find("0x5eed"));
    EXPECT_NE(std::string::npos, game->getErrorMessage().find("popup widget 0x5eed")) << "the player sees why";
}

// The pause key of a joined player asks for a pause only when the player is
// the match's admin (its session key is the settings' admin key).
TEST_F(GameMarkersNetworkTest, APlayersPauseKeyAsksForAPauseOnlyAsTheMatchsAdmin) {
    const auto pauseRequests = [this] {
        int count = 0;
        for (const NetworkCommand &record : client->getRequestedCommands()) {
            count += record.getNetworkCommandType() == nctPauseResume ? 1 : 0;
        }
        return count;
    };
    game->getGameSettings()->setMasterserver_admin(client->getSessionKey() + 1);
    game->keyDown(key(SDLK_p));
    EXPECT_EQ(0, pauseRequests());
    game->getGameSettings()->setMasterserver_admin(client->getSessionKey());
    game->keyDown(key(SDLK_p));
    EXPECT_EQ(1, pauseRequests());
}
