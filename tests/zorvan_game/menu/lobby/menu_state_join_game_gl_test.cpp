// The join screen in the program's window (run under Xvfb): the address
// field and its port rule, the server history "servers.ini", the connect and
// the wait for the host's greeting while the window goes on, and the LAN
// search's report handed to the main thread. The hosts are the test's own on
// 127.0.0.1, speaking the host's side message by message.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../main/program_window_start.h"
#include "../../network/test_host.h"
#include "build_paths.h"
#include "child_process.h"
#include "lobby_screen_checks.h"
#include "facilities/game_util.h"
#include "global/config.h"
#include "main/platform_services/game_server_registration.h"
#include "menu/lobby/menu_state_custom_game.h"
#include "menu/lobby/join_address.h"
#include "menu/lobby/menu_state_connected_game.h"
#include "menu/lobby/menu_state_join_game.h"
#include "menu/lobby/server_history.h"
#include "menu/main_menu.h"
#include "menu/menu_state_new_game.h"
#include "menu/menu_state_root.h"
#include "network/client_interface.h"
#include "network/network_manager.h"
#include "network/network_message_intro.h"
#include "platform/posix/client_socket.h"
#include "platform/posix/socket.h"
#include "private_network.h"
#include "temp_dir.h"

using namespace Zorvan::Game;
using ZorvanTest::TestHost;

namespace {

std::string fileText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A real game program hosting a lobby ("--starthost") on the given game
// port, in a home folder of its own, on the test's display.
std::vector<std::string> hostCommand(const std::string &home, int gamePort) {
    const std::string root = ZorvanTest::sourceRootDir();
    const std::string ports = std::to_string(gamePort) + "," + std::to_string(gamePort) + "," +
                              std::to_string(gamePort + 2);
    // What the game writes beside its logs (the content checksums' cache)
    // goes to the home folder too, not to the data path, the checkout.
    return {"sh", "-c",
            "cd \"$1\" || exit 9; mkdir -p logs; export HOME=\"$1\" ALSOFT_DRIVERS=null; "
            "exec >\"$1/host.log\" 2>&1; shift; exec \"$0\" \"$@\"",
            TALVOR_PROGRAM, home, "--ini-path=" + root + "/data/", "--data-path=" + root + "/",
            "--log-path=" + home + "/logs/", "--starthost", "--use-ports=" + ports, "--resolution=640x480"};
}

// The host's output without its repeated lines about the master server,
// which the test's network does not have.
std::string hostLog(const ZorvanTest::TempDir &home) {
    std::istringstream lines(fileText(home.file("host.log")));
    std::string line, kept;
    while (std::getline(lines, line)) {
        if (line.find("masterserver") == std::string::npos && line.find("addServerInfo") == std::string::npos &&
            line.rfind("Response:", 0) != 0) {
            kept += line + "\n";
        }
    }
    return kept.size() > 6000 ? kept.substr(kept.size() - 6000) : kept;
}

}  // namespace

// ---- The address field's rule and the history file, without a window ----

TEST(JoinAddressField, HostAndPortFollowTheFieldsRule) {
    const struct {
        const char *field;
        const char *host;
        int port;
        const char *history;
        bool usable;
    } cases[] = {
        {"192.168.1.5:5000_", "192.168.1.5", 5000, "192.168.1.5:5000", true},
        {"192.168.1.5_", "192.168.1.5", 61357, "192.168.1.5", true},
        {"10.0.0.1:65535", "10.0.0.1", 65535, "10.0.0.1:65535", true},
        {"10.0.0.1:5_0", "10.0.0.1", 50, "10.0.0.1:50", true},
        {"1.2.3.4:99999", "1.2.3.4", 0, "", false},
        {"1.2.3.4:70000_", "1.2.3.4", 0, "", false},
        {"1.2.3.4:0", "1.2.3.4", 0, "", false},
        {"1.2.3.4:_", "1.2.3.4", 0, "", false},
        {"1.2.3.4:x1_", "1.2.3.4", 0, "", false},
        {"1.2.3.4:-5", "1.2.3.4", 0, "", false},
        {"1.2.3.4:99999999999999999999", "1.2.3.4", 0, "", false},
        {"_", "", 61357, "", true},
    };
    for (const auto &entry : cases) {
        const JoinAddress address = JoinAddress::fromField(entry.field, 61357);
        EXPECT_EQ(entry.usable, address.isUsable()) << entry.field;
        EXPECT_EQ(entry.host, address.host) << entry.field;
        EXPECT_EQ(entry.port, address.port) << entry.field;
        if (entry.usable) {
            EXPECT_EQ(entry.history, address.historyValue()) << entry.field;
        }
    }
}

TEST(ServerHistoryFile, IsWrittenInKeyOrderAndNamesFromHostsStayOneServerEach) {
    ZorvanTest::TempDir folder;
    ServerHistory history;
    history.loadFirstOf({folder.file("missing.ini")});
    EXPECT_TRUE(history.names().empty());
    history.remember("zeta", "10.0.0.9");
    history.remember(";semicolon host", "10.0.0.1:7000");
    history.remember("#hash host", "10.0.0.2");
    history.remember("two\r\nlines=more", "10.0.0.3");
    history.remember("Alpha", "10.0.0.4:61357");
    const std::string path = folder.file(ServerHistory::fileName);
    ASSERT_TRUE(history.save(path));
    EXPECT_EQ("; === propertyMap File === \n\n"
              "Alpha=10.0.0.4:61357\n"
              "_hash host=10.0.0.2\n"
              "_semicolon host=10.0.0.1:7000\n"
              "two  lines more=10.0.0.3\n"
              "zeta=10.0.0.9\n",
              fileText(path));

    ServerHistory readBack;
    readBack.loadFirstOf({folder.file("missing.ini"), path});
    EXPECT_EQ((std::vector<std::string>{"Alpha", "_hash host", "_semicolon host", "two  lines more", "zeta"}),
              readBack.names());
    EXPECT_EQ("10.0.0.1:7000", readBack.addressOf("_semicolon host"));
    EXPECT_EQ("", readBack.addressOf("nobody"));
}

// ---- The screen in the window ----

namespace {

class JoinWindow : public testing::Test {
protected:
    static constexpr int screenW = 1000;
    static constexpr int screenH = 750;

    static void SetUpTestSuite() {
        const bool opened = start.openAtTopMenu(screenW, screenH, [](Config &config) {
            config.setString("NetPlayerName", "Wasps", true);
            config.setString("PlayerId", "join-screen-test-player", true);
            config.setBool("EnableFTPXfer", false, true);
        });
        if (!opened) return;
        // As the program's start does: the host role makes the game server.
        registerGameServerInterface();
        program = start.program;
    }
    static void TearDownTestSuite() {
        start.close();
        program = nullptr;
    }
    void SetUp() override {
        // The screens host, announce and search on the network: only in a
        // network of loopback alone, or in the one the LAN test made for
        // its role.
        if (!ZorvanTest::inTestRole("ZORVAN_LAN_ROLE", "join")) ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
        if (program == nullptr) GTEST_SKIP() << "no display";
        menu = start.topMenu();
        ASSERT_NE(nullptr, menu);
        Config &config = Config::getInstance();
        config.setString("ServerIp", "");
        config.setString("ServerAddress", "");
        config.setInt("PortServer", ZorvanTest::freeLoopbackPort(), true);
        config.setInt("ServerAdminPort", ZorvanTest::freeLoopbackPort(), true);
        std::remove(historyPath().c_str());
    }
    void TearDown() override {
        if (program == nullptr) return;
        // Whatever the test left, the next one starts on the top menu.
        menu->setState(new MenuStateNewGame(program, menu));
        menu->update();
    }

    static std::string historyPath() {
        return Config::getInstance().getString("UserData_Root", "") + "/" + ServerHistory::fileName;
    }
    MenuStateJoinGame *openJoinScreen() {
        auto *screen = new MenuStateJoinGame(program, menu, false, "0.0.0.0", -1);
        menu->setState(screen);
        menu->update();
        fadeIn();
        return screen;
    }
    // A screen takes clicks once it has faded in.
    static void fadeIn() {
        for (int step = 0; step < 100; ++step) GraphicComponent::update();
    }
    template <typename Screen>
    Screen *current() const {
        return dynamic_cast<Screen *>(menu->getCurrentScreen());
    }
    static void click(const GraphicComponent &widget) {
        ZorvanTest::pushLeftClick(widget.getX() + widget.getW() / 2, widget.getY() + widget.getH() / 2, screenH);
    }
    static void type(const std::string &text) {
        for (const char character : text) {
            SDL_Event event{};
            event.type = SDL_TEXTINPUT;
            event.text.text[0] = character;
            ASSERT_EQ(1, SDL_PushEvent(&event));
            EXPECT_TRUE(Shared::Platform::Window::handleEvent());
        }
    }
    // Updates and draws the menu as the main loop does, until done or the
    // time is up; the longest single step is kept.
    bool pumpUntil(const std::function<bool()> &done, int millis = 15000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
        while (std::chrono::steady_clock::now() < until) {
            const auto stepStart = std::chrono::steady_clock::now();
            menu->update();
            menu->render();
            longestStep = std::max(longestStep, std::chrono::steady_clock::now() - stepStart);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    void greetOnce(TestHost &host, const std::string &serverName) {
        greeter = std::thread([&host, serverName] {
            if (!host.accept(15000)) return;
            NetworkMessageIntro intro(77, getNetworkVersionString(), serverName, 1, 1, 0, 61358, "english", 0,
                                      "host-uuid", getPlatformNameString());
            host.send(intro);
        });
    }
    // The lobby reached by typing the host's address and Connect, the host
    // greeting under the given name; null when it was not reached.
    MenuStateConnectedGame *joinThroughTheField(TestHost &host, const std::string &serverName) {
        MenuStateJoinGame *screen = openJoinScreen();
        type("127.0.0.1:" + std::to_string(host.port));
        greetOnce(host, serverName);
        click(screen->getButtonConnect());
        const bool joined = pumpUntil([&] { return current<MenuStateConnectedGame>() != nullptr; });
        greeter.join();
        if (!joined) ADD_FAILURE() << screen->getConnectError();
        return current<MenuStateConnectedGame>();
    }
    static ClientInterface *client() { return NetworkManager::getInstance().getClientInterface(false); }
    // A rectangle of what the screen alone draws: the menu's frame sets up
    // the drawing, its picture is cleared, then only the screen draws.
    std::vector<unsigned char> lobbyPixelsIn(MenuState &screen, int x, int y, int w, int h) {
        menu->render();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        screen.render();
        return ZorvanTest::readFrameRect(x, y, x + w, y + h);
    }

    static ZorvanTest::ProgramWindowStart start;
    static Program *program;
    MainMenu *menu = nullptr;
    std::thread greeter;
    std::chrono::steady_clock::duration longestStep{};
};

ZorvanTest::ProgramWindowStart JoinWindow::start;
Program *JoinWindow::program = nullptr;

// Typed through the window's text events, an address with a port no host can
// have is refused on the screen: no exception leaves the click and nothing
// connects. Only digits, "." and ":" are taken.
TEST_F(JoinWindow, ATypedPortOutsideTheRangeIsShownAsAnError) {
    MenuStateJoinGame *screen = openJoinScreen();
    EXPECT_EQ("_", screen->getLabelServerIp().getText());
    type("1.2.3.4:99x999");
    EXPECT_EQ("1.2.3.4:99999_", screen->getLabelServerIp().getText());
    click(screen->getButtonConnect());
    EXPECT_EQ(screen, menu->getCurrentScreen());
    EXPECT_NE(std::string::npos, screen->getLabelInfo().getText().find("65535")) << screen->getLabelInfo().getText();
    EXPECT_NE(std::string::npos, screen->getLabelInfo().getText().find("[99999]"));
    EXPECT_FALSE(screen->isAwaitingGreeting());
    ASSERT_NE(nullptr, client());
    EXPECT_FALSE(client()->isConnected());
}

TEST_F(JoinWindow, TheFieldTakesAddressCharactersUpToItsLimitAndBackspaceKeepsTheMark) {
    MenuStateJoinGame *screen = openJoinScreen();
    auto key = [](SDL_Keycode code) {
        SDL_KeyboardEvent event{};
        event.keysym.sym = code;
        return event;
    };
    type("255.255.255.255:65535");
    EXPECT_EQ("255.255.255.255:65535_", screen->getLabelServerIp().getText());
    type("9");
    EXPECT_EQ("255.255.255.255:65535_", screen->getLabelServerIp().getText()) << "22 characters are the limit";
    EXPECT_EQ(" (65535)", screen->getLabelServerPort().getText());
    for (int count = 0; count < 30; ++count) screen->keyDown(key(SDLK_BACKSPACE));
    EXPECT_EQ("_", screen->getLabelServerIp().getText());
    EXPECT_EQ(" (" + Config::getInstance().getString("PortServer") + ")", screen->getLabelServerPort().getText())
        << "the port setting without a port piece";
    type("10.0.0.1");
    screen->keyDown(key(SDLK_BACKSPACE));
    EXPECT_EQ("10.0.0._", screen->getLabelServerIp().getText());
}

// A typed address of a host that greets: the lobby opens, and the server is
// kept in "servers.ini" under a name that stays a server when the file is
// read again, though the host's name begins with ";". Back on a new join
// screen, the history lists it and choosing it puts its address in the field.
TEST_F(JoinWindow, ATypedAddressLeadsToTheLobbyAndIsRemembered) {
    TestHost host;
    ASSERT_NE(nullptr, joinThroughTheField(host, ";lan host"));
    const std::string expected = "; === propertyMap File === \n\n_lan host=127.0.0.1:" + std::to_string(host.port) + "\n";
    EXPECT_EQ(expected, fileText(historyPath()));
    EXPECT_EQ("127.0.0.1", Config::getInstance().getString("ServerIp"));

    current<MenuStateConnectedGame>()->returnToJoinMenu();
    MenuStateJoinGame *again = current<MenuStateJoinGame>();
    ASSERT_NE(nullptr, again);
    menu->update();
    fadeIn();
    // The last used address as it was typed, port included.
    const std::string typed = "127.0.0.1:" + std::to_string(host.port);
    EXPECT_EQ(typed + "_", again->getLabelServerIp().getText());
    EXPECT_EQ(" (" + std::to_string(host.port) + ")", again->getLabelServerPort().getText());
    EXPECT_EQ(typed, Config::getInstance().getString("ServerAddress"));
    ASSERT_EQ(1, again->getListBoxServers().getItemCount());
    EXPECT_EQ("_lan host", again->getListBoxServers().getItem(0));
    // The type list's right arrow: new -> previous.
    const GraphicListBox &types = again->getListBoxServerType();
    ZorvanTest::pushLeftClick(types.getButton2().getX() + 5, types.getButton2().getY() + 5, screenH);
    EXPECT_EQ(MenuStateJoinGame::serverTypePrevious, types.getSelectedItemIndex());
    EXPECT_EQ(typed + "_", again->getLabelServerIp().getText());
    ZorvanTest::pushLeftClick(types.getButton1().getX() + 5, types.getButton1().getY() + 5, screenH);
    ASSERT_EQ(MenuStateJoinGame::serverTypeNew, types.getSelectedItemIndex());

    // Connect without typing reaches the same host again.
    greetOnce(host, ";lan host");
    click(again->getButtonConnect());
    const bool joined = pumpUntil([&] { return current<MenuStateConnectedGame>() != nullptr; });
    greeter.join();
    EXPECT_TRUE(joined) << again->getConnectError();
}

// A "ServerIp" set on its own, beside a kept address of another host, is the
// address the field starts with.
TEST_F(JoinWindow, TheFieldStartsWithServerIpWhenTheKeptAddressNamesAnotherHost) {
    Config::getInstance().setString("ServerAddress", "10.1.1.1:4000");
    Config::getInstance().setString("ServerIp", "10.2.2.2");
    MenuStateJoinGame *screen = openJoinScreen();
    EXPECT_EQ("10.2.2.2_", screen->getLabelServerIp().getText());
    Config::getInstance().setString("ServerIp", "10.1.1.1");
    screen = openJoinScreen();
    EXPECT_EQ("10.1.1.1:4000_", screen->getLabelServerIp().getText());
}

// A host that takes the connection and never greets: the window goes on
// drawing between short steps, the status names the address joined, and
// Return leaves at once with the connection closed.
TEST_F(JoinWindow, TheWaitForTheGreetingKeepsTheWindowAnswering) {
    TestHost host;
    MenuStateJoinGame *screen = openJoinScreen();
    type("127.0.0.1:" + std::to_string(host.port));
    click(screen->getButtonConnect());
    ASSERT_TRUE(host.accept());
    EXPECT_TRUE(screen->isAwaitingGreeting()) << screen->getConnectError();
    longestStep = {};
    // A wait on the main thread would hold the first step for the whole wait
    // and end it there. Steps are counted, not timed: a loaded machine makes
    // each step slower, never one step as long as half the wait.
    const int steps = 20;
    for (int step = 0; step < steps; ++step) {
        pumpUntil([] { return true; });
        ASSERT_TRUE(screen->isAwaitingGreeting()) << "the wait ended at step " << step;
    }
    EXPECT_LT(longestStep, std::chrono::milliseconds(MenuStateJoinGame::handshakeTimeoutMillis / 2))
        << std::chrono::duration_cast<std::chrono::milliseconds>(longestStep).count() << " ms";
    EXPECT_EQ(screen, menu->getCurrentScreen());
    // The host has not named itself yet: its address stands for it.
    EXPECT_EQ("Connected to 127.0.0.1:" + std::to_string(host.port) + " - Waiting for the host",
              screen->getLabelStatus().getText());
    click(screen->getButtonReturn());
    EXPECT_NE(nullptr, current<MenuStateNewGame>());
    EXPECT_FALSE(client() != nullptr && client()->isConnected());
}

// Disconnect (the connect button while connected) ends the wait and the
// connection; the screen stays.
TEST_F(JoinWindow, DisconnectEndsTheWait) {
    TestHost host;
    MenuStateJoinGame *screen = openJoinScreen();
    type("127.0.0.1:" + std::to_string(host.port));
    click(screen->getButtonConnect());
    ASSERT_TRUE(host.accept());
    menu->update();
    ASSERT_EQ("Disconnect", screen->getButtonConnect().getText());
    click(screen->getButtonConnect());
    menu->update();
    EXPECT_FALSE(screen->isAwaitingGreeting());
    EXPECT_FALSE(client()->isConnected());
    EXPECT_EQ("Connect", screen->getButtonConnect().getText());
    EXPECT_EQ(screen, menu->getCurrentScreen());
}

// The LAN search's report arrives on another thread and is applied by the
// next update: one server is joined without a click.
TEST_F(JoinWindow, OneServerFoundIsJoinedWithoutAClick) {
    TestHost host;
    MenuStateJoinGame *screen = openJoinScreen();
    greetOnce(host, "found host");
    std::thread([screen, &host] { screen->DiscoveredServers({"127.0.0.1:" + std::to_string(host.port)}); }).join();
    EXPECT_EQ("_", screen->getLabelServerIp().getText()) << "nothing changes before the update";
    EXPECT_TRUE(pumpUntil([&] { return current<MenuStateConnectedGame>() != nullptr; }))
        << screen->getConnectError();
    greeter.join();
}

// Several servers: the found list holds the usable ones and nothing connects
// by itself; an entry that names no usable port is passed over, not raised.
// After Return, a late report changes nothing.
TEST_F(JoinWindow, SeveralServersFoundAreListedAndALateReportIsIgnored) {
    MenuStateJoinGame *screen = openJoinScreen();
    screen->DiscoveredServers({"10.0.0.1:x", "10.0.0.2:2000", "10.0.0.3:3000", "10.0.0.4:99999"});
    menu->update();
    EXPECT_EQ(MenuStateJoinGame::serverTypeFound, screen->getListBoxServerType().getSelectedItemIndex());
    EXPECT_EQ((std::vector<std::string>{"10.0.0.2:2000", "10.0.0.3:3000"}), screen->getListBoxFoundServers().getItems());
    EXPECT_FALSE(screen->isAwaitingGreeting());
    EXPECT_EQ(screen, menu->getCurrentScreen());
    menu->render();

    click(screen->getButtonReturn());
    ASSERT_NE(nullptr, current<MenuStateNewGame>());
    // The left screen lives until the next switch.
    screen->DiscoveredServers({"10.0.0.9:9000"});
    screen->update();
    EXPECT_EQ(2, screen->getListBoxFoundServers().getItemCount());
}

// A search under way when the screen goes is stopped by its destructor, so
// that its report never reaches a deleted screen.
TEST_F(JoinWindow, LeavingTheScreenEndsTheSearch) {
    const int savedPort = Shared::Platform::Socket::broadcastPort;
    Shared::Platform::Socket::broadcastPort = ZorvanTest::freeLoopbackPort(true);
    auto *screen = new MenuStateJoinGame(program, menu, true);
    menu->setState(screen);
    menu->update();
    EXPECT_TRUE(screen->isSearching());
    EXPECT_FALSE(screen->getButtonConnect().getEnabled());
    EXPECT_NE(std::string::npos, screen->getLabelStatus().getText().find("searching"));
    EXPECT_TRUE(Shared::Platform::ClientSocket::isBroadCastClientThreadRunning());
    // Replaced twice, the screen is deleted without any of its own ways out.
    menu->setState(new MenuStateNewGame(program, menu));
    menu->setState(new MenuStateNewGame(program, menu));
    EXPECT_FALSE(Shared::Platform::ClientSocket::isBroadCastClientThreadRunning());
    Shared::Platform::Socket::broadcastPort = savedPort;
}

}  // namespace

// A host that takes the connection and never greets is left after the
// wait, with the reason under the field.
TEST_F(JoinWindow, AHostThatNeverGreetsIsLeftAfterTheWait) {
    TestHost host;
    MenuStateJoinGame *screen = openJoinScreen();
    type("127.0.0.1:" + std::to_string(host.port));
    click(screen->getButtonConnect());
    ASSERT_TRUE(host.accept());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(pumpUntil([&] { return !screen->isAwaitingGreeting(); }, 20000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(9));
    EXPECT_EQ(screen, menu->getCurrentScreen());
    EXPECT_EQ("Could not connect to the host", screen->getLabelInfo().getText());
    EXPECT_FALSE(client()->isConnected());
    EXPECT_EQ("Connect", screen->getButtonConnect().getText());
}

// A language change gives the type list its first entry again; the field
// keeps its text.
TEST_F(JoinWindow, ALanguageChangeResetsTheTypeListAndKeepsTheField) {
    MenuStateJoinGame *screen = openJoinScreen();
    screen->DiscoveredServers({"10.0.0.2:2000", "10.0.0.3:3000"});
    menu->update();
    ASSERT_EQ(MenuStateJoinGame::serverTypeFound, screen->getListBoxServerType().getSelectedItemIndex());
    const std::string field = screen->getLabelServerIp().getText();
    screen->reloadUI();
    EXPECT_EQ(MenuStateJoinGame::serverTypeNew, screen->getListBoxServerType().getSelectedItemIndex());
    EXPECT_EQ(field, screen->getLabelServerIp().getText());
}

// In the joining player's lobby a language switch and back leaves every
// widget the kind of font it was given (the big information line's too),
// made anew in the language.
TEST_F(JoinWindow, TheJoinedLobbyKeepsEveryWidgetsFontOverALanguageSwitch) {
    TestHost host;
    MenuStateConnectedGame *lobby = joinThroughTheField(host, "font host");
    ASSERT_NE(nullptr, lobby);
    // The info line shares its name with the administrator's waiting line,
    // which the registry holds under it: the line itself is read too.
    const auto fonts = [lobby] {
        std::map<std::string, std::string> kinds = ZorvanTest::fontKindsOf(MenuStateConnectedGame::containerTitle);
        const GraphicLabel &info = lobby->getInfoLabel();
        kinds["info line"] = info.getFont()->getFontUniqueId() + " / " + info.getFont3D()->getFontUniqueId();
        return kinds;
    };
    const std::map<std::string, std::string> before = fonts();
    ASSERT_EQ("menuFontBig / menuFontBig3D", before.at("labelInfo"));
    ASSERT_EQ("menuFontBig / menuFontBig3D", before.at("info line"));
    ASSERT_EQ("menuFontBig / menuFontBig3D", before.at("labelDataSynchInfo"));
    start.window->switchLanguage("deutsch");
    ASSERT_EQ("deutsch", Lang::getInstance().getLanguage());
    ASSERT_EQ(lobby, current<MenuStateConnectedGame>());
    EXPECT_EQ("", ZorvanTest::fontKindChanges(before, fonts()));
    lobby->update();
    EXPECT_EQ("Warte auf den Gastgeber", lobby->getInfoLabel().getText()) << "the info line in the new language";
    start.window->switchLanguage("english");
    EXPECT_EQ("", ZorvanTest::fontKindChanges(before, fonts()));
    lobby->returnToJoinMenu();
    menu->update();
}

// Host game opens the host's lobby, whose Return leads back here.
TEST_F(JoinWindow, HostGameOpensALobbyThatReturnsToTheJoinScreen) {
    MenuStateJoinGame *screen = openJoinScreen();
    click(screen->getButtonCreateGame());
    auto *lobby = current<MenuStateCustomGame>();
    ASSERT_NE(nullptr, lobby);
    EXPECT_EQ(pLanGame, lobby->getParentMenuState());
    EXPECT_TRUE(lobby->getOpenNetworkSlots());
    lobby->returnToParentMenu();
    EXPECT_NE(nullptr, current<MenuStateJoinGame>());
}

// The field is drawn where the type "new" puts it, with the address in
// light text; the history list takes its place for "previous".
TEST_F(JoinWindow, TheFieldIsDrawnInItsPlace) {
    MenuStateJoinGame *screen = openJoinScreen();
    auto brightPixels = [&] {
        menu->render();
        const GraphicLabel &field = screen->getLabelServerIp();
        const std::vector<unsigned char> rgb =
            ZorvanTest::readFrameRect(field.getX(), field.getY(), field.getX() + 210, field.getY() + field.getH());
        int count = 0;
        for (size_t index = 0; index + 2 < rgb.size(); index += 3) {
            if (rgb[index] > 200 && rgb[index + 1] > 200 && rgb[index + 2] > 200) ++count;
        }
        return count;
    };
    type("255.255.255.255:65535");
    const int withAddress = brightPixels();
    for (int count = 0; count < 30; ++count) ZorvanTest::pushKeyDown(SDLK_BACKSPACE);
    ASSERT_EQ("_", screen->getLabelServerIp().getText());
    const int withMarkOnly = brightPixels();
    EXPECT_GT(withAddress, withMarkOnly + 50) << withAddress << " " << withMarkOnly;
}

// ---- Joining a real host ----

namespace {

// The player of the top menu: New game, Join game, the host's address typed
// and Connect, all as events through the window, into a real game program
// hosting on 127.0.0.1. The host may still be loading when the first connect
// is made: a refused connect leaves the address in the field, the port is
// typed again and Connect clicked again.
TEST_F(JoinWindow, APlayerJoinsARealHostFromTheMenus) {
    ZorvanTest::TempDir home;
    const int gamePort = ZorvanTest::freeLoopbackPortBlock(3);
    ASSERT_NE(0, gamePort);
    ZorvanTest::ChildProcess hostProgram(hostCommand(home.path(), gamePort), true);
    ASSERT_TRUE(hostProgram.started());

    menu->setState(new MenuStateRoot(program, menu));
    menu->update();
    fadeIn();
    click(current<MenuStateRoot>()->getButtonNewGame());
    ASSERT_NE(nullptr, current<MenuStateNewGame>());
    menu->update();
    fadeIn();
    click(current<MenuStateNewGame>()->getButtonJoinGame());
    MenuStateJoinGame *screen = current<MenuStateJoinGame>();
    ASSERT_NE(nullptr, screen);
    menu->update();
    fadeIn();
    type("127.0.0.1:" + std::to_string(gamePort));
    EXPECT_EQ(" (" + std::to_string(gamePort) + ")", screen->getLabelServerPort().getText());

    int attempts = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (current<MenuStateConnectedGame>() == nullptr && std::chrono::steady_clock::now() < until) {
        if (!screen->isAwaitingGreeting()) {
            if (attempts > 0) {
                // Once the host has had a moment to go on loading.
                pumpUntil([] { return false; }, 500);
                type(":" + std::to_string(gamePort));
            }
            click(screen->getButtonConnect());
            ++attempts;
        }
        pumpUntil([&] { return current<MenuStateConnectedGame>() != nullptr || !screen->isAwaitingGreeting(); },
                  12000);
    }
    ASSERT_NE(nullptr, current<MenuStateConnectedGame>())
        << screen->getConnectError() << " after " << attempts << " attempts\n"
        << hostProgram.transcript();
    // The host's set-up arrives in the lobby, and its map is drawn where the
    // lobby puts its picture: the map's surfaces, not one plain colour.
    auto *lobby = current<MenuStateConnectedGame>();
    EXPECT_TRUE(pumpUntil([&] { return lobby->getShownSettingsValid(); }, 30000))
        << lobby->getStatusText() << "\n" << hostLog(home);
    const std::array<int, 4> area = lobby->getMapPreviewArea();
    std::vector<unsigned char> preview;
    EXPECT_TRUE(pumpUntil([&] {
        preview = lobbyPixelsIn(*lobby, area[0], area[1], area[2], area[3]);
        return ZorvanTest::coloursCovering(preview, 0.02) >= 3;
    }, 20000)) << ZorvanTest::coloursCovering(preview, 0.02) << " colours";
    EXPECT_LT(ZorvanTest::nearWhiteShare(preview), 0.3);
    EXPECT_GT(ZorvanTest::litPixels(preview), area[2] * area[3] * 3 / 4) << "the square is filled";
    EXPECT_NE(std::string::npos,
              fileText(historyPath()).find("=127.0.0.1:" + std::to_string(gamePort) + "\n"));
    lobby->returnToJoinMenu();
    menu->update();
}

// ---- LAN discovery between processes ----

const char *const roleVariable = "ZORVAN_LAN_ROLE";

bool inRole(const char *role) { return ZorvanTest::inTestRole(roleVariable, role); }

// The joining player inside the LAN test's network: the join screen opened
// to search the LAN, lying announcements sent first, then a real host
// started, which the search finds and the screen joins without a click.
TEST_F(JoinWindow, LanRoleJoin) {
    if (!inRole("join")) GTEST_SKIP() << "runs only inside the LAN join test";
    const std::string broadcastTarget = std::getenv("ZORVAN_LAN_BROADCAST");
    const int gamePort = 41231;
    auto *screen = new MenuStateJoinGame(program, menu, true);
    menu->setState(screen);
    menu->update();
    // The screen takes clicks once faded in, which this test's own pump does
    // not advance: a search again, after one that ended before the host
    // announced, would never start.
    fadeIn();
    ASSERT_TRUE(screen->isSearching());
    // Announcements no game can be joined at: port 0, a port that is no
    // number and one beyond 65535, from the host's own address.
    const std::string liar =
        "import socket\n"
        "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
        "s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)\n"
        "for i in range(3):\n"
        "    for lie in (b'LIAR:10.77.0.1:0', b'LIAR:10.77.0.1:x', b'LIAR:10.77.0.1:70000'):\n"
        "        s.sendto(lie, ('" + broadcastTarget + "', " + std::to_string(Shared::Platform::Socket::broadcastPort) +
        "))\n"
        "print('LIED', flush=True)\n";
    ZorvanTest::ChildProcess lies({"python3", "-c", liar}, true);
    std::string rest;
    ASSERT_TRUE(lies.waitForLine("LIED", rest, 30000)) << lies.transcript();
    ZorvanTest::TempDir home;
    ZorvanTest::ChildProcess hostProgram(hostCommand(home.path(), gamePort), true);
    int searches = 1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (current<MenuStateConnectedGame>() == nullptr && std::chrono::steady_clock::now() < until) {
        pumpUntil([&] { return current<MenuStateConnectedGame>() != nullptr || !screen->isSearching(); }, 20000);
        if (current<MenuStateConnectedGame>() != nullptr) break;
        // A search that ended before the host announced finds nothing: the
        // field is left as it was and the player searches again.
        if (!screen->isAwaitingGreeting() && !screen->isSearching()) {
            EXPECT_EQ(std::string::npos, screen->getLabelServerIp().getText().find("LIAR"));
            click(screen->getButtonAutoFindServers());
            ++searches;
        }
    }
    ASSERT_NE(nullptr, current<MenuStateConnectedGame>()) << hostLog(home);
    auto *lobby = current<MenuStateConnectedGame>();
    ASSERT_TRUE(pumpUntil([&] { return lobby->getShownSettingsValid(); }, 30000))
        << lobby->getStatusText() << "\n" << hostLog(home);
    std::cout << "SEARCHES " << searches << std::endl;
    std::cout << "LANDED " << NetworkManager::getInstance().getClientInterface()->getServerIpAddress() << ":"
              << gamePort << std::endl;
    current<MenuStateConnectedGame>()->returnToJoinMenu();
    menu->update();
}

// A host announcing and a player searching, each in its own process, in a
// network namespace of the test's own joined by a virtual Ethernet pair; the
// lying announcements are passed over and the one real host is joined.
TEST(LanJoin, TheOneHostFoundIsJoinedWithoutAClick) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    ZorvanTest::ChildProcess probe({"unshare", "-rn", "true"});
    int probeExit = -1;
    if (!probe.waitForExit(30000, &probeExit) || probeExit != 0) {
        GTEST_SKIP() << "this machine allows no network namespace of the test's own";
    }
    const std::string script =
        "ip link set lo up || exit 3\n"
        "ip link add zv0 type veth peer name zv1 2>/dev/null || { echo MODE none; exit 0; }\n"
        "ip addr add 10.77.0.1/24 brd + dev zv0 && ip link set zv0 up && ip link set zv1 up || exit 4\n"
        "echo MODE veth\n"
        "ZORVAN_LAN_ROLE=join ZORVAN_LAN_BROADCAST=10.77.0.255 exec \"$0\" --gtest_filter=JoinWindow.LanRoleJoin\n";
    ZorvanTest::ChildProcess run({"unshare", "-rn", "sh", "-c", script, ZorvanTest::ownProgramPath()}, true);
    std::string mode;
    ASSERT_TRUE(run.waitForLine("MODE ", mode, 30000)) << run.transcript();
    if (mode == "none") GTEST_SKIP() << "this machine allows no virtual Ethernet pair";
    std::string landed;
    ASSERT_TRUE(run.waitForLine("LANDED ", landed, 300000)) << run.transcript();
    EXPECT_EQ("10.77.0.1:41231", landed);
    int exitCode = -1;
    std::string line;
    while (run.readLine(line, 60000)) {
    }
    EXPECT_TRUE(run.waitForExit(30000, &exitCode)) << run.transcript();
    EXPECT_EQ(0, exitCode) << run.transcript();
    EXPECT_NE(std::string::npos, run.transcript().find("SEARCHES ")) << run.transcript();
    EXPECT_NE(std::string::npos, run.transcript().find("[  PASSED  ] 1 test")) << run.transcript();
}

}  // namespace
