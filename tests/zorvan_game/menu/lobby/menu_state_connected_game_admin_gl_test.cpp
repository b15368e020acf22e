// The administrator of a real headless server ("--headless-server-mode", a
// process of the test's own on 127.0.0.1) opens, closes and hands over the
// server's slots from the joining player's lobby in the program's window
// (under Xvfb). A second player of our own (slot_watcher.py) speaks the raw
// wire form and reports every settings block the server sends it, so the
// server's side of each change is read independently of this lobby.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../main/program_window_start.h"
#include "build_paths.h"
#include "child_process.h"
#include "../screen_pump.h"
#include "private_network.h"
#include "temp_dir.h"
#include "facilities/game_util.h"
#include "facilities/graphic_component.h"
#include "game/game.h"
#include "global/config.h"
#include "global/lang.h"
#include "menu/lobby/menu_state_connected_game.h"
#include "menu/lobby/menu_state_join_game.h"
#include "menu/main_menu.h"
#include "network/client_interface.h"
#include "network/network_manager.h"

using namespace Zorvan::Game;

#ifndef TALVOR_PROGRAM
#define TALVOR_PROGRAM ""
#endif

namespace {

// A headless server of the shipped content; its output goes to a file, which
// nothing has to drain.
class HeadlessServer {
public:
    bool start() {
        namespace fs = std::filesystem;
        fs::create_directories(home.file(".zorvan"));
        // What the server writes (its log, statistics, checksum cache) stays
        // in its home.
        fs::create_directories(home.file("logs"));
        std::ofstream(home.file(".zorvan/zorvanuser.ini"))
            << "NetPlayerName=Server\nDisableUPNP=true\nMinHeadlessPlayersRequired=2\nEnableFTPXfer=false\n";
        port = ZorvanTest::freeLoopbackPortBlock(11);
        if (port <= 0) return false;
        const std::string source = ZorvanTest::sourceRootDir();
        // Its own home, no window, no sound; one left behind by a test
        // that crashed ends by itself. Its output is written line by line
        // (stdbuf), which a sanitizer build allows once told that its
        // runtime need not be the first library.
        const char *sanitizer = std::getenv("ASAN_OPTIONS");
        const std::string sanitizerOptions =
            std::string(sanitizer != nullptr ? sanitizer : "") + ":verify_asan_link_order=0";
        process = std::make_unique<ZorvanTest::ChildProcess>(std::vector<std::string>{
            "env", "-u", "DISPLAY", "HOME=" + home.path(), "SDL_VIDEODRIVER=dummy", "ALSOFT_DRIVERS=null",
            "ASAN_OPTIONS=" + sanitizerOptions, "sh", "-c",
            "cd \"$HOME\" && exec timeout 600 stdbuf -oL -eL \"$0\" \"$@\" >\"$HOME/out.txt\" 2>&1", TALVOR_PROGRAM,
            "--ini-path=" + source + "/data/", "--data-path=" + source + "/", "--log-path=" + home.file("logs/"),
            "--use-ports=" + std::to_string(port) + "," + std::to_string(port) + "," + std::to_string(port + 10),
            "--headless-server-mode"});
        return process->started() && waitForOutput("All commands require you to press ENTER", 120000);
    }
    bool waitForOutput(const std::string &part, int millis) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
        while (std::chrono::steady_clock::now() < until) {
            if (output().find(part) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::string output() const {
        std::ifstream in(home.file("out.txt"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string tail() const {
        const std::string text = output();
        return text.size() > 1500 ? text.substr(text.size() - 1500) : text;
    }

    ZorvanTest::TempDir home;
    int port = 0;
    std::unique_ptr<ZorvanTest::ChildProcess> process;
};

class HeadlessAdminWindow : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const bool opened = start.openAtTopMenu(1000, 750, [](Config &config) {
            config.setString("NetPlayerName", "Admin", true);
            // The server refuses a player without its unique id.
            config.setString("PlayerId", "admin-uuid", true);
            config.setBool("EnableFTPXfer", false, true);
        });
        if (opened) program = start.program;
    }
    static void TearDownTestSuite() {
        start.close();
        program = nullptr;
    }
    void SetUp() override {
        // The screens host, announce and search on the network.
        ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
        if (program == nullptr) GTEST_SKIP() << "no display";
        if (std::string(TALVOR_PROGRAM).empty()) GTEST_SKIP() << "the game program is not built";
        menu = start.topMenu();
        ASSERT_NE(nullptr, menu);
        ASSERT_TRUE(server.start()) << server.tail();
    }
    void TearDown() override {
        watcher.reset();
        if (program != nullptr && dynamic_cast<MainMenu *>(program->getState()) == nullptr) {
            program->setState(new MainMenu(program));
        } else if (menu != nullptr) {
            auto *lobby = dynamic_cast<MenuStateConnectedGame *>(menu->getCurrentScreen());
            if (lobby != nullptr) lobby->returnToJoinMenu();
        }
        server.process.reset();
        // A sanitizer build's server reports its own faults into its output.
        EXPECT_EQ(std::string::npos, server.output().find("ERROR: AddressSanitizer")) << server.tail();
    }

    // The join screen opened as "--connect" opens it, until this player
    // administers the server.
    MenuStateConnectedGame *join() {
        auto *joinScreen = new MenuStateJoinGame(program, menu, true, "127.0.0.1", server.port);
        menu->setState(joinScreen);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (menu->getCurrentScreen() == joinScreen && std::chrono::steady_clock::now() < until) {
            joinScreen->update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        auto *lobby = dynamic_cast<MenuStateConnectedGame *>(menu->getCurrentScreen());
        if (lobby == nullptr) {
            ADD_FAILURE() << "no lobby: " << joinScreen->getConnectError();
            return nullptr;
        }
        if (!pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid() && lobby->isHeadlessAdmin(); }, 30000)) {
            ADD_FAILURE() << "the server never named this player its administrator\n" << server.tail();
            return nullptr;
        }
        return lobby;
    }
    bool pumpUntil(MenuStateConnectedGame &lobby, const std::function<bool()> &done, int millis) {
        return ZorvanTest::pumpUntil(lobby, done, millis);
    }

    // The second player joins; true once it is greeted.
    bool startWatcher() {
        watcher = std::make_unique<ZorvanTest::ChildProcess>(
            std::vector<std::string>{"python3", ZorvanTest::testSourceDir() + "/zorvan_game/menu/lobby/slot_watcher.py",
                                     std::to_string(server.port), "Watch", "240"},
            true);
        std::string rest;
        return watcher->waitForLine("greeted", rest, 30000);
    }
    // The watcher's next settings line that passes, while the lobby runs.
    std::string watchFor(MenuStateConnectedGame *lobby, const std::function<bool(const std::string &)> &passes,
                         int millis = 30000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
        std::string line;
        while (std::chrono::steady_clock::now() < until) {
            if (lobby != nullptr && showsLobby(lobby)) lobby->update();
            if (!watcher->readLine(line, 20)) continue;
            if (line.rfind("settings ", 0) == 0) lastSeen = line;
            if (line.rfind("settings ", 0) == 0 && passes(line)) return line;
        }
        return "";
    }
    // The launch replaces the menu, and the lobby with it.
    bool showsLobby(const MenuStateConnectedGame *lobby) const {
        return program->getState() == menu && menu->getCurrentScreen() == lobby;
    }
    static std::function<bool(const std::string &)> holdsAll(const std::vector<std::string> &parts) {
        return [parts](const std::string &line) {
            for (const std::string &part : parts) {
                if ((line + " ").find(part) == std::string::npos) return false;
            }
            return true;
        };
    }
    static std::function<bool(const std::string &)> lacks(const std::string &part,
                                                          std::function<bool(const std::string &)> also) {
        return [part, also](const std::string &line) {
            return (line + " ").find(part) == std::string::npos && also(line);
        };
    }

    static GraphicListBox &widgetList(const std::string &name) {
        auto *found = dynamic_cast<GraphicListBox *>(
            GraphicComponent::findRegisteredComponent(MenuStateConnectedGame::containerTitle, name));
        if (found == nullptr) throw std::runtime_error("no widget " + name);
        return *found;
    }
    static GraphicListBox &controls(int slot) { return widgetList("listBoxControls" + std::to_string(slot)); }
    static void click(MenuStateConnectedGame &lobby, const GraphicButton &button, int times = 1) {
        for (int time = 0; time < times; ++time) {
            lobby.mouseClick(button.getX() + button.getW() / 2, button.getY() + button.getH() / 2,
                             Shared::Platform::mbLeft);
        }
    }
    static void copyFaction(const GameSettings &from, int fromIndex, GameSettings &to, int toIndex) {
        to.setStartLocationIndex(toIndex, from.getStartLocationIndex(fromIndex));
        to.setFactionControl(toIndex, from.getFactionControl(fromIndex));
        to.setNetworkPlayerName(toIndex, from.getNetworkPlayerName(fromIndex));
        to.setFactionTypeName(toIndex, from.getFactionTypeName(fromIndex));
        to.setTeam(toIndex, from.getTeam(fromIndex));
    }
    static ClientInterface &client() { return *NetworkManager::getInstance().getClientInterface(); }

    // The administrator picks the 4-player map; the server and the second
    // player follow.
    bool chooseFourPlayerMap(MenuStateConnectedGame &lobby) {
        auto *maps = dynamic_cast<GraphicComboBox *>(
            GraphicComponent::findRegisteredComponent(MenuStateConnectedGame::containerTitle, "listBoxMap"));
        if (maps == nullptr) return false;
        click(lobby, maps->getButton());
        for (int line = 0; line < maps->getPopupButtonCount() && maps->getDropDownOpen(); ++line) {
            if (maps->getPopupButton(line).getText() == "Four Meres") click(lobby, maps->getPopupButton(line));
        }
        if (maps->getSelectedItem() != "Four Meres") return false;
        // The lobby shows the host's answer an update after it read it: the
        // map alone may be the administrator's own choice shown at once.
        const auto holdsWatch = [&] {
            const GameSettings &shown = lobby.getShownSettings();
            for (int faction = 0; faction < shown.getFactionCount(); ++faction) {
                if (shown.getStartLocationIndex(faction) == 1 && shown.getNetworkPlayerName(faction) == "Watch") {
                    return true;
                }
            }
            return false;
        };
        return !watchFor(&lobby, holdsAll({" four_meres ", " 0:5:Admin ", " 1:5:Watch "})).empty() &&
               pumpUntil(lobby, [&] { return lobby.getShownSettings().getMap() == "four_meres" && holdsWatch(); },
                         10000);
    }

    static ZorvanTest::ProgramWindowStart start;
    static Program *program;
    MainMenu *menu = nullptr;
    HeadlessServer server;
    std::unique_ptr<ZorvanTest::ChildProcess> watcher;
    std::string lastSeen;
};

ZorvanTest::ProgramWindowStart HeadlessAdminWindow::start;
Program *HeadlessAdminWindow::program = nullptr;

// The administrator opens two closed slots as computer players, then closes
// one and turns the other into an open network slot; the server's settings,
// as the second player reads them, follow each change, and the match the
// administrator then starts has the slots as they were left.
TEST_F(HeadlessAdminWindow, TheAdministratorOpensClosesAndHandsOverSlots) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    ASSERT_TRUE(startWatcher()) << watcher->transcript();
    ASSERT_TRUE(chooseFourPlayerMap(*lobby)) << lastSeen << "\n" << server.tail();
    EXPECT_FALSE(controls(0).getEditable()) << "the own slot";
    EXPECT_FALSE(controls(1).getEditable()) << "a connected player's slot";
    ASSERT_TRUE(controls(2).getEditable());
    EXPECT_FALSE(controls(4).getEditable()) << "beyond the map's four players";
    EXPECT_EQ(ctClosed, controls(2).getSelectedItemIndex());

    click(*lobby, controls(2).getButton2());
    click(*lobby, controls(3).getButton2());
    EXPECT_EQ(ctCpuEasy, controls(2).getSelectedItemIndex());
    const std::string opened = watchFor(lobby, holdsAll({" 0:5:Admin ", " 1:5:Watch ", " 2:1:", " 3:1:"}));
    EXPECT_FALSE(opened.empty()) << "two computer players: " << lastSeen << "\n" << server.tail();
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettings().getFactionCount() == 4; }, 10000));

    click(*lobby, controls(2).getButton1());
    EXPECT_EQ(ctClosed, controls(2).getSelectedItemIndex());
    // Easy, normal, ultra, mega, then the open network slot.
    click(*lobby, controls(3).getButton2(), 4);
    EXPECT_EQ(ctNetwork, controls(3).getSelectedItemIndex());
    const std::string handedOver =
        watchFor(lobby, lacks(" 2:", holdsAll({" 0:5:Admin ", " 1:5:Watch ", " 3:5:???"})));
    EXPECT_FALSE(handedOver.empty()) << "slot 3 closed, slot 4 open: " << lastSeen << "\n" << server.tail();
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettings().getFactionCount() == 3; }, 10000));
    EXPECT_EQ(ctNetwork, controls(3).getSelectedItemIndex());
    EXPECT_TRUE(controls(3).getEditable()) << "an open seat nobody holds";

    // Slot 3 a computer player again, then the start the administrator asks
    // for, as its start button does.
    click(*lobby, controls(2).getButton2());
    ASSERT_FALSE(watchFor(lobby, holdsAll({" 2:1:", " 3:5:"})).empty()) << lastSeen;
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettings().getFactionCount() == 4; }, 10000));
    GameSettings startWith = *client().getGameSettings();
    lobby->copyToGameSettings(startWith);
    client().broadcastGameStart(&startWith);
    const auto isLaunch = [](const std::string &line) { return line.rfind("settings 4 ", 0) == 0; };
    const std::string launched = watchFor(lobby, isLaunch, 60000);
    ASSERT_FALSE(launched.empty()) << lastSeen << "\n" << server.tail();
    EXPECT_NE(std::string::npos, launched.find(" 2:1:")) << launched;
    EXPECT_NE(std::string::npos, launched.find(" 1:5:Watch ")) << launched;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (showsLobby(lobby) && std::chrono::steady_clock::now() < until) {
        lobby->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    auto *game = dynamic_cast<Zorvan::Game::Game *>(program->getState());
    ASSERT_NE(nullptr, game) << server.tail();
    menu = nullptr;
    const GameSettings &played = *game->getGameSettings();
    EXPECT_EQ("four_meres", played.getMap());
    const int computer = played.getFactionIndexForStartLocation(2);
    ASSERT_GE(computer, 0);
    ASSERT_LT(computer, played.getFactionCount());
    EXPECT_EQ(ctCpuEasy, played.getFactionControl(computer));
}

// A set-up from a player who does not administer the server is refused with
// its connection. Edits the screen never makes, sent on the administrator's
// own connection, are refused whole: the server says why and sends its
// settings again; the second player's slot and the administrator's own stay
// theirs.
TEST_F(HeadlessAdminWindow, AForgedEditOfAConnectedPlayersSlotIsRefused) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    {
        ZorvanTest::ChildProcess other({"python3", ZorvanTest::testSourceDir() + "/zorvan_game/network/server_peer.py",
                                        "127.0.0.1", std::to_string(server.port), "--name", "Mallory", "--uuid",
                                        "mallory", "--life", "30", "--version", getNetworkVersionString(),
                                        "launch12"},
                                       true);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        std::string line;
        bool closed = false;
        while (!closed && std::chrono::steady_clock::now() < until) {
            lobby->update();
            closed = other.readLine(line, 20) && line == "closed";
        }
        EXPECT_TRUE(closed) << other.transcript();
        EXPECT_EQ(std::string::npos, other.transcript().find("launch 12", other.transcript().find("sent launch12")))
            << "no settings after the forged ones";
        EXPECT_TRUE(server.waitForOutput("Client has invalid admin sessionid for player [Mallory]", 10000))
            << server.tail();
    }
    ASSERT_TRUE(startWatcher()) << watcher->transcript();
    ASSERT_FALSE(watchFor(lobby, holdsAll({" 0:5:Admin ", " 1:5:Watch "})).empty()) << lastSeen;
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettings().getFactionCount() == 2; }, 10000));
    const struct {
        const char *what;
        int slot;
        ControlType control;
    } forgeries[] = {
        {"the other player's slot closed", 1, ctClosed},
        {"the other player's slot taken by a computer", 1, ctCpuMega},
        {"the own slot taken by a computer", 0, ctCpu},
        {"the other player's slot taken by this player", 1, ctHuman},
    };
    for (const auto &forgery : forgeries) {
        SCOPED_TRACE(forgery.what);
        GameSettings forged = *client().getGameSettings();
        const int faction = forged.getFactionIndexForStartLocation(forgery.slot);
        ASSERT_GE(faction, 0);
        if (forgery.control == ctClosed) {
            // The closed entry goes behind the occupied one.
            const GameSettings current = forged;
            copyFaction(current, current.getFactionIndexForStartLocation(1 - forgery.slot), forged, 0);
            copyFaction(current, faction, forged, 1);
            forged.setFactionControl(1, ctClosed);
            forged.setFactionCount(1);
        } else {
            forged.setFactionControl(faction, forgery.control);
        }
        const int received = client().getGameSettingsReceivedCount();
        client().broadcastGameSetup(&forged);
        ASSERT_TRUE(pumpUntil(*lobby, [&] { return client().getGameSettingsReceivedCount() > received; }, 20000))
            << server.tail();
        const GameSettings &answer = *client().getGameSettings();
        EXPECT_EQ(2, answer.getFactionCount());
        for (const int slot : {0, 1}) {
            const int held = answer.getFactionIndexForStartLocation(slot);
            ASSERT_GE(held, 0);
            EXPECT_EQ(ctNetwork, answer.getFactionControl(held)) << "slot " << slot;
        }
        EXPECT_TRUE(server.waitForOutput("The administrator's settings from player [Admin] were refused", 10000))
            << server.tail();
    }
    bool told = false;
    pumpUntil(*lobby, [&] {
        const Console &console = lobby->getConsole();
        for (int line = 0; line < console.getLineCount() && !told; ++line) {
            told = console.getLineItem(line).text.find("The server refused the change") != std::string::npos;
        }
        return told;
    }, 10000);
    EXPECT_TRUE(told) << "the administrator reads why";
    // The second player never saw its slot change.
    const std::string changed = watchFor(lobby, lacks(" 1:5:Watch ", [](const std::string &) { return true; }), 3000);
    EXPECT_TRUE(changed.empty()) << changed;
}

// The slot table the administrator's lobby writes over the server's
// settings, from the rows as they show: the occupied slots first in slot
// order (computers named "AI" 1, 2, ...), then the closed ones named
// "Closed"; a network player's name comes from the same slot of the settings
// written over, and the own slot goes to the server as a network slot.
TEST_F(HeadlessAdminWindow, TheSlotTableSentListsOccupiedSlotsFirstThenClosedOnes) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    const auto table = [](const GameSettings &settings) {
        std::string text;
        for (int faction = 0; faction < GameSettings::slotCount; ++faction) {
            if (faction == settings.getFactionCount()) text += "| ";
            text += std::to_string(settings.getStartLocationIndex(faction)) + ":" +
                    std::to_string(settings.getFactionControl(faction)) + ":" +
                    settings.getNetworkPlayerName(faction) + " ";
        }
        return text;
    };
    // The settings written over: the own slot 0, another player on slot 3
    // (the first faction), a computer on slot 1 and an open seat on slot 2.
    GameSettings base;
    base.setFactionCount(4);
    const struct {
        int slot;
        ControlType control;
        const char *name;
    } seats[] = {{3, ctNetwork, "Zed"}, {0, ctNetwork, "Admin"}, {1, ctCpuEasy, "AI1"}, {2, ctNetwork, "???"}};
    for (int faction = 0; faction < 4; ++faction) {
        base.setStartLocationIndex(faction, seats[faction].slot);
        base.setFactionControl(faction, seats[faction].control);
        base.setNetworkPlayerName(faction, seats[faction].name);
    }
    for (int faction = 4; faction < GameSettings::slotCount; ++faction) base.setStartLocationIndex(faction, faction);
    const struct {
        const char *what;
        std::vector<int> rows;
        const char *expected;
    } cases[] = {
        {"computers named in slot order",
         {ctHuman, ctCpu, ctClosed, ctCpuUltra, ctClosed, ctNetworkCpuEasy, ctClosed, ctClosed},
         "0:5:Admin 1:2:AI1 3:3:AI2 5:8:AI3 | 2:0:Closed 4:0:Closed 6:0:Closed 7:0:Closed "},
        {"a network name kept from its own slot, a new seat unnamed",
         {ctHuman, ctNetwork, ctNetwork, ctNetwork, ctClosed, ctClosed, ctClosed, ctClosed},
         "0:5:Admin 1:5: 2:5:??? 3:5:Zed | 4:0:Closed 5:0:Closed 6:0:Closed 7:0:Closed "},
        {"all but the own slot closed",
         {ctClosed, ctClosed, ctClosed, ctHuman, ctClosed, ctClosed, ctClosed, ctClosed},
         "3:5:Admin | 0:0:Closed 1:0:Closed 2:0:Closed 4:0:Closed 5:0:Closed 6:0:Closed 7:0:Closed "},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.what);
        for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
            controls(slot).setSelectedItemIndex(entry.rows[slot]);
        }
        GameSettings settings = base;
        lobby->copyToGameSettings(settings);
        EXPECT_EQ(entry.expected, table(settings));
        const int own = settings.getThisFactionIndex();
        ASSERT_GE(own, 0);
        EXPECT_EQ(std::find(entry.rows.begin(), entry.rows.end(), static_cast<int>(ctHuman)) - entry.rows.begin(),
                  settings.getStartLocationIndex(own));
    }
}

}  // namespace
