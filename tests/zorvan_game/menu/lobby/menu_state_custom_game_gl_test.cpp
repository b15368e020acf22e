// The host's lobby in the program's window (run under Xvfb) over the shipped
// content (the tech tree emberfield, the tileset fenland, the maps
// twin_fords, four_meres and eight_hollows): its lists, the settings its
// controls make and take, its slots against a server with joining players of
// our own (python3), and a match started from it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../main/program_window_start.h"
#include "child_process.h"
#include "temp_dir.h"
#include "hex_text.h"
#include "private_network.h"
#include "lobby_screen_checks.h"
#include "facilities/game_util.h"
#include "facilities/graphic_component.h"
#include "game/game.h"
#include "global/config.h"
#include "global/lang.h"
#include "main/main_window.h"
#include "main/platform_services/game_server_registration.h"
#include "map/map_preview.h"
#include "platform/common/file_utils.h"
#include "menu/lobby/menu_state_custom_game.h"
#include "menu/main_menu.h"
#include "menu/menu_state_new_game.h"
#include "menu/menu_state_root.h"
#include "facilities/chooser_items.h"
#include "network/connection_slot.h"
#include "network/game_network_interface.h"
#include "network/network_manager.h"
#include "network/server_interface.h"
#include "network/server_publishing.h"
#include "network/switch_setup_request.h"
#include "platform/sdl/thread.h"
#include "world/world.h"

using Zorvan::Game::Config;
using Zorvan::Game::GameSettings;
using Zorvan::Game::GraphicCheckBox;
using Zorvan::Game::GraphicComboBox;
using Zorvan::Game::GraphicComponent;
using Zorvan::Game::GraphicLabel;
using Zorvan::Game::GraphicListBox;
using Zorvan::Game::MainMenu;
using Zorvan::Game::MenuStateCustomGame;
using Zorvan::Game::NetworkManager;
using Zorvan::Game::Program;
using Zorvan::Game::ServerInterface;
using namespace Zorvan::Game;

namespace {

std::string python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

class LobbyWindow : public ZorvanTest::ProgramWindowTest<> {
protected:
    static constexpr int screenW = 1000;
    static constexpr int screenH = 750;

    static void SetUpTestSuite() {
        program = ZorvanTest::openLobbyProgram(start, screenW, screenH,
                                               [](Config &config) { config.setString("NetPlayerName", "Hornets", true); });
    }
    void SetUp() override {
        ProgramWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Config &config = Config::getInstance();
        port = ZorvanTest::freeLoopbackPort();
        config.setInt("PortServer", port, true);
        config.setInt("ServerAdminPort", ZorvanTest::freeLoopbackPort(), true);
    }
    void TearDown() override {
        // Left as a player leaves it, so that the next lobby's server stays.
        if (MenuStateCustomGame *lobby = current()) lobby->returnToParentMenu();
    }

    MenuStateCustomGame *open(bool openNetworkSlots = false, bool headless = false) {
        auto *lobby = new MenuStateCustomGame(program, menu, openNetworkSlots, pNewGame, false, nullptr, headless);
        menu->setState(lobby);
        return lobby;
    }
    // The lobby as a player opens it: Custom game clicked in the new-game chooser.
    MenuStateCustomGame *openFromCustomGame() {
        menu->setState(new MenuStateNewGame(program, menu));
        auto *chooser = dynamic_cast<MenuStateNewGame *>(menu->getCurrentScreen());
        if (chooser == nullptr) return nullptr;
        for (int step = 0; step < 100; ++step) GraphicComponent::update();
        const GraphicComponent &button = chooser->getButtonCustomGame();
        ZorvanTest::pushLeftClick(button.getX() + button.getW() / 2, button.getY() + button.getH() / 2, screenH);
        return current();
    }
    MenuStateCustomGame *current() const {
        MainMenu *mainMenu = dynamic_cast<MainMenu *>(program->getState());
        return mainMenu != nullptr ? dynamic_cast<MenuStateCustomGame *>(mainMenu->getCurrentScreen()) : nullptr;
    }
    template <typename Widget>
    static Widget &widget(const std::string &name) {
        Widget *found = dynamic_cast<Widget *>(GraphicComponent::findRegisteredComponent("CustomGame", name));
        if (found == nullptr) throw std::runtime_error("no widget " + name);
        return *found;
    }
    static GraphicListBox &list(const std::string &name) { return widget<GraphicListBox>(name); }
    static GraphicListBox &slotList(const char *name, int slot) { return list(name + std::to_string(slot)); }
    static void setControl(int slot, ControlType control) {
        slotList("listBoxControls", slot).setSelectedItemIndex(control);
    }
    // What a click on another map does: the list, the information, the slots.
    static void chooseMap(MenuStateCustomGame &lobby, const std::string &display) {
        list("listBoxMapFilter").setSelectedItemIndex(0);
        GraphicComboBox &maps = widget<GraphicComboBox>("comboBoxMap");
        maps.setItems(lobby.getFormattedPlayerSortedMaps(0));
        maps.setSelectedItem(display);
        lobby.changeMap();
    }
    static void setSlots(MenuStateCustomGame &lobby, const std::vector<ControlType> &controls) {
        for (int slot = 0; slot < 8; ++slot) {
            setControl(slot, slot < static_cast<int>(controls.size()) ? controls[slot] : ctClosed);
            lobby.applyDefaultResourceMultiplier(slot);
        }
    }

    // A network lobby on Twin Fords: the host and one network slot.
    MenuStateCustomGame *openLobbyForOneJoiner() {
        MenuStateCustomGame *lobby = open(true);
        chooseMap(*lobby, "Twin Fords");
        setSlots(*lobby, {ctHuman, ctNetwork});
        lobby->updateNetworkSlots();
        return lobby;
    }

    // A network lobby on Eight Hollows: the host, a computer and network
    // slots 2 to 4.
    MenuStateCustomGame *openWithThreeNetworkSlots() {
        MenuStateCustomGame *lobby = open(true);
        chooseMap(*lobby, "Eight Hollows");
        setSlots(*lobby, {ctHuman, ctCpu, ctNetwork, ctNetwork, ctNetwork});
        lobby->updateNetworkSlots();
        return lobby;
    }
    // A network lobby with the one network scenario of the user's folder
    // ticked and put onto the controls; null when that failed.
    MenuStateCustomGame *openWithTheOnlyScenario(const std::string &name) {
        MenuStateCustomGame *lobby = open(true);
        if (lobby->getScenarioFiles() != std::vector<std::string>{name}) {
            ADD_FAILURE() << "the scenarios listed are not just " << name;
            return nullptr;
        }
        list("listBoxScenario").setSelectedItemIndex(0);
        widget<GraphicCheckBox>("checkBoxScenario").setValue(true);
        lobby->processScenario();
        if (lobby->getMainMessageBox().getEnabled()) {
            ADD_FAILURE() << lobby->getMainMessageBox().getText();
            return nullptr;
        }
        return lobby;
    }
    // A player has joined the slot and finished its greeting.
    static bool connected(int slot) {
        ConnectionSlot *connection = NetworkManager::getInstance().getServerInterface()->getSlot(slot, true);
        return connection != nullptr && connection->isConnected() && connection->isHandshakeComplete();
    }

    // A joining player speaking the raw wire form; `actions` are
    // server_peer.py's, done in order once it has joined.
    // It goes by its uuid unless a name is given.
    std::unique_ptr<ZorvanTest::ChildProcess> peer(const std::string &uuid,
                                                   const std::vector<std::string> &actions = {},
                                                   const std::string &name = "") {
        std::vector<std::string> argv{python(), ZorvanTest::testSourceDir() + "/zorvan_game/network/server_peer.py",
                                      "127.0.0.1", std::to_string(port), "--version", getNetworkVersionString(),
                                      "--uuid", uuid, "--name", name.empty() ? uuid : name, "--life", "60"};
        argv.insert(argv.end(), actions.begin(), actions.end());
        return std::make_unique<ZorvanTest::ChildProcess>(argv, true);
    }
    // The main loop's network step and the lobby's update, until done.
    bool pumpUntil(MenuStateCustomGame &lobby, const std::function<bool()> &done, int millis) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
        while (std::chrono::steady_clock::now() < until) {
            NetworkManager::getInstance().update();
            lobby.update();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    int port = 0;
};


// Opened from the chooser the lobby takes the shipped default setup: the
// host on twin_fords against one computer player, publishing off; it runs
// its two task threads, eight control entries without the network computer
// players, and a game identifier of the standard form.
TEST_F(LobbyWindow, TheChooserOpensTheLobbyWithTheShippedSetup) {
    MenuStateCustomGame *lobby = openFromCustomGame();
    ASSERT_NE(nullptr, lobby);
    EXPECT_TRUE(lobby->hasTaskThreads());
    EXPECT_FALSE(lobby->getServerInitError()) << lobby->getGeneralErrorToShow();
    EXPECT_EQ(8, lobby->getListBoxControls(0).getItemCount());
    EXPECT_EQ("twin_fords", lobby->getCurrentMapFile());
    EXPECT_EQ(ctHuman, lobby->getListBoxControls(0).getSelectedItemIndex());
    EXPECT_EQ("Hornets", lobby->getLabelPlayerNames(0).getText());
    EXPECT_EQ(ctCpu, lobby->getListBoxControls(1).getSelectedItemIndex());
    EXPECT_EQ("Marshfolk", lobby->getListBoxFactions(1).getSelectedItem());
    for (int slot = 2; slot < 8; ++slot) EXPECT_EQ(ctClosed, lobby->getListBoxControls(slot).getSelectedItemIndex());
    EXPECT_FALSE(lobby->getCheckBoxPublishServer().getValue());
    EXPECT_EQ("Hornets' game", lobby->getLabelGameName().getText());
    EXPECT_EQ(36u, lobby->getGameUUID().size());
    EXPECT_EQ(4u, std::count(lobby->getGameUUID().begin(), lobby->getGameUUID().end(), '-'));
    // Slot rows beyond the map's two players are hidden.
    EXPECT_TRUE(lobby->getListBoxControls(1).getVisible());
    EXPECT_FALSE(lobby->getListBoxControls(2).getVisible());

    lobby->update();
    for (int step = 0; step < 100; ++step) GraphicComponent::update();
    menu->render();
    // The return button is drawn where the lobby puts it.
    const std::vector<unsigned char> rgb = ZorvanTest::readFrameRect(370, 180, 495, 202);
    std::set<int> shades;
    for (size_t i = 0; i < rgb.size(); i += 3) shades.insert(rgb[i] + rgb[i + 1] * 256 + rgb[i + 2] * 65536);
    EXPECT_GT(shades.size(), 4u) << "the return button is drawn";
}

// A headless lobby applies no setup of the host's until its administrator
// sends one: the boxes that start clear are clear, and the server does not
// yet admit players into a running match (a slot that waits for such a
// player serves itself and leaves every lobby update waiting on it).
TEST_F(LobbyWindow, AHeadlessLobbyStartsWithItsBoxesAsDrawnUp) {
    open(false, true);
    ServerInterface *server = NetworkManager::getInstance().getServerInterface(false);
    ASSERT_NE(nullptr, server);
    EXPECT_FALSE(server->getAllowInGameJoin());
    for (const char *name : {"checkBoxAllowInGameJoinPlayer", "checkBoxAllowTeamUnitSharing",
                             "checkBoxAllowTeamResourceSharing", "checkBoxEnableSwitchTeamMode", "checkBoxScenario",
                             "checkBoxAdvanced"}) {
        EXPECT_FALSE(widget<GraphicCheckBox>(name).getValue()) << name;
    }
    // The shipped set-up shows the tech tree's own texts, so that its commands
    // read as the scenarios name them.
    EXPECT_TRUE(widget<GraphicCheckBox>("checkBoxAllowNativeLanguageTechtree").getValue());
}

// Maps sort with ASCII case ignored, a prefix first; every shipped map is
// listed under all maps and under its own player count, nowhere else.
TEST_F(LobbyWindow, MapsSortIgnoringCaseAndFilterByPlayerCount) {
    const struct {
        const char *left, *right;
        bool less;
    } order[] = {{"Alpha", "alpha", false}, {"alpha", "Alpha", false}, {"Alpha", "beta", true},
                 {"beta", "Alpha", false},  {"ab", "abc", true},       {"abc", "ab", false},
                 {"B_x", "a_y", false},     {"map2", "Map10", false}};
    for (const auto &entry : order) {
        EXPECT_EQ(entry.less, MenuStateCustomGame::mapNameLess(entry.left, entry.right))
            << entry.left << " < " << entry.right;
    }
    MenuStateCustomGame *lobby = open();
    const std::vector<std::string> all = lobby->getPlayerSortedMaps(0);
    EXPECT_EQ((std::vector<std::string>{"eight_hollows", "four_meres", "twin_fords"}), all);
    EXPECT_EQ((std::vector<std::string>{"Eight Hollows", "Four Meres", "Twin Fords"}),
              lobby->getFormattedPlayerSortedMaps(0));
    for (const std::string &map : all) {
        Shared::Map::MapInfo info;
        ASSERT_TRUE(Shared::Map::MapPreview::loadMapInfo(Config::getMapPath(map), &info, "P", "S", true));
        for (int filter = 1; filter < MenuStateCustomGame::mapFilterCount; ++filter) {
            const std::vector<std::string> &maps = lobby->getPlayerSortedMaps(filter);
            EXPECT_EQ(filter == info.players, std::find(maps.begin(), maps.end(), map) != maps.end())
                << map << " under " << filter;
        }
    }
    EXPECT_EQ((std::vector<std::string>{"emberfield"}), lobby->getTechTreeFiles());
    EXPECT_EQ((std::vector<std::string>{"fenland"}), lobby->getTilesetFiles());
    // The shipped setup allows no observers.
    EXPECT_EQ((std::vector<std::string>{"highguard", "marshfolk", "*Random*"}), lobby->getFactionFiles());
    widget<GraphicCheckBox>("checkBoxAllowObservers").setValue(true);
    lobby->reloadFactions(true, "");
    EXPECT_EQ((std::vector<std::string>{"highguard", "marshfolk", "*Random*", "*Observer*"}), lobby->getFactionFiles());
}

// A map cut short in the player's maps folder (its header whole, its cells
// not): Custom game opens without it, and the console names it once.
TEST_F(LobbyWindow, AMapCutShortInThePlayersFolderIsLeftOutAndNamedOnce) {
    const std::string folder = Config::getInstance().getString("UserData_Root", "") + "/maps/";
    std::filesystem::create_directories(folder);
    const std::string cut = folder + "aaa_cut.qvm";
    std::ofstream(cut, std::ios::binary) << ZorvanTest::readFileBytes(Config::getMapPath("twin_fords")).substr(0, 2000);
    const std::shared_ptr<void> removal(nullptr, [&](void *) { std::filesystem::remove(cut); });
    MenuStateCustomGame *lobby = openFromCustomGame();
    ASSERT_NE(nullptr, lobby) << "Custom game did not open";
    const std::vector<std::string> &maps = lobby->getPlayerSortedMaps(0);
    EXPECT_EQ(maps.end(), std::find(maps.begin(), maps.end(), "aaa_cut"));
    EXPECT_EQ("twin_fords", lobby->getCurrentMapFile());
    int named = 0;
    std::string lines;
    for (const auto &line : lobby->getConsole().getLines()) {
        named += line.text.find("aaa_cut.qvm") != std::string::npos;
        lines += line.text + "\n";
    }
    EXPECT_EQ(1, named) << lines;
}

// The record the controls make: closed slots behind the playing ones, each
// entry with the slot it came from, computer players numbered in order,
// network slots without a client as "???" (or closed at the launch).
TEST_F(LobbyWindow, SlotSetupsBecomeACompactFactionList) {
    MenuStateCustomGame *lobby = open();
    chooseMap(*lobby, "Eight Hollows");
    const std::string ai = Lang::getInstance().getString("AI");
    struct Case {
        const char *name;
        std::vector<ControlType> controls;
        bool forceClose;
        int factionCount;
        std::vector<int> startLocations;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"host, closed, easy computer", {ctHuman, ctClosed, ctCpuEasy}, false, 2, {0, 2, 1, 3, 4, 5, 6, 7},
         {"Hornets", ai + "1", "Closed", "Closed", "Closed", "Closed", "Closed", "Closed"}},
        {"two computers around a network slot", {ctHuman, ctCpu, ctNetwork, ctCpuMega}, false, 4,
         {0, 1, 2, 3, 4, 5, 6, 7}, {"Hornets", ai + "1", "???", ai + "2", "Closed", "Closed", "Closed", "Closed"}},
        {"an empty network slot closed at the launch", {ctHuman, ctNetwork, ctCpu}, true, 2, {0, 2, 1, 3, 4, 5, 6, 7},
         {"Hornets", ai + "1", "Closed", "Closed", "Closed", "Closed", "Closed", "Closed"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setSlots(*lobby, c.controls);
        lobby->updateNetworkSlots();
        GameSettings settings;
        lobby->copyToGameSettings(&settings, c.forceClose);
        EXPECT_EQ(c.factionCount, settings.getFactionCount());
        EXPECT_EQ(0, settings.getThisFactionIndex());
        for (int faction = 0; faction < 8; ++faction) {
            EXPECT_EQ(c.startLocations[faction], settings.getStartLocationIndex(faction)) << "faction " << faction;
            EXPECT_EQ(c.names[faction], settings.getNetworkPlayerName(faction)) << "faction " << faction;
            if (faction >= c.factionCount) {
                EXPECT_EQ(ctClosed, settings.getFactionControl(faction));
                EXPECT_EQ(MenuStateCustomGame::neutralMultiplierIndex, settings.getResourceMultiplierIndex(faction));
            }
        }
    }
    // The closing at the launch shows in the controls.
    EXPECT_EQ(ctClosed, lobby->getListBoxControls(1).getSelectedItemIndex());
    EXPECT_EQ("", lobby->getLabelPlayerNames(1).getText());
    // The computer players' multipliers follow their level.
    setSlots(*lobby, {ctHuman, ctCpuEasy, ctCpuUltra, ctCpuMega});
    EXPECT_EQ("0.5", lobby->getListBoxRMultiplier(1).getSelectedItem());
    EXPECT_EQ("1.5", lobby->getListBoxRMultiplier(2).getSelectedItem());
    EXPECT_EQ("2.5", lobby->getListBoxRMultiplier(3).getSelectedItem());
}

// The observer faction puts a slot on team "9"; a normal faction there takes
// the slot back to its remembered team, stepping past the observers' team
// at either end.
TEST_F(LobbyWindow, TheObserverTeamIsEnteredAndLeftByTheRememberedTeam) {
    MenuStateCustomGame *lobby = open();
    setSlots(*lobby, {ctHuman, ctCpu});
    widget<GraphicCheckBox>("checkBoxAllowObservers").setValue(true);
    lobby->reloadFactions(true, "");
    struct Case {
        int remembered;
        int expected;
    };
    GraphicListBox &teams = slotList("listBoxTeams", 1);
    GraphicListBox &factions = slotList("listBoxFactions", 1);
    factions.setSelectedItem("*Observer*");
    GameSettings settings;
    lobby->copyToGameSettings(&settings);
    EXPECT_EQ(MenuStateCustomGame::observerTeamIndex, settings.getTeam(1));
    EXPECT_EQ("9", teams.getSelectedItem());
    for (const Case &c : {Case{0, 7}, Case{7, 0}, Case{3, 3}, Case{8, 0}}) {
        SCOPED_TRACE(c.remembered);
        // A record that remembers the team, then the observer team shown.
        GameSettings remembered;
        lobby->copyToGameSettings(&remembered);
        remembered.setTeam(1, c.remembered);
        lobby->setupUIFromGameSettings(remembered);
        teams.setSelectedItem("9");
        factions.setSelectedItem("Marshfolk");
        lobby->copyToGameSettings(&settings);
        EXPECT_EQ(c.expected, settings.getTeam(1));
    }
}

// Fog of war, the option bits and the default flags; a record made by the
// controls and put back into them gives the same record again.
TEST_F(LobbyWindow, OptionsTravelAndTheSettingsMakeARoundTrip) {
    MenuStateCustomGame *lobby = open();
    const struct {
        int fog;
        bool fogOfWar;
        bool explored;
    } fogs[] = {{0, true, false}, {1, true, true}, {2, false, true}};
    for (const auto &fog : fogs) {
        list("listBoxFogOfWar").setSelectedItemIndex(fog.fog);
        GameSettings settings;
        lobby->copyToGameSettings(&settings);
        EXPECT_EQ(fog.fogOfWar, settings.getFogOfWar()) << fog.fog;
        EXPECT_EQ(fog.explored, (settings.getFlagTypes1() & flagMapExplored) != 0) << fog.fog;
        EXPECT_TRUE(settings.getDefaultUnits() && settings.getDefaultResources() &&
                    settings.getDefaultVictoryConditions());
    }
    chooseMap(*lobby, "Four Meres");
    setSlots(*lobby, {ctHuman, ctCpuUltra, ctClosed, ctCpuEasy});
    slotList("listBoxFactions", 0).setSelectedItem("Marshfolk");
    slotList("listBoxFactions", 3).setSelectedItem("Highguard");
    slotList("listBoxTeams", 3).setSelectedItemIndex(1);
    slotList("listBoxRMultiplier", 3).setSelectedItem("3.0");
    widget<GraphicCheckBox>("checkBoxAllowTeamUnitSharing").setValue(true);
    widget<GraphicCheckBox>("checkBoxEnableSwitchTeamMode").setValue(true);
    list("listBoxAISwitchTeamAcceptPercent").setSelectedItem("70");
    list("listBoxFallbackCpuMultiplier").setSelectedItem("2.0");
    GameSettings first;
    lobby->copyToGameSettings(&first);
    EXPECT_EQ("four_meres", first.getMap());
    EXPECT_EQ(3, first.getFactionCount());
    EXPECT_EQ(70, first.getAiAcceptSwitchTeamPercentChance());
    EXPECT_EQ(15, first.getFallbackCpuMultiplier());
    EXPECT_EQ(flagSharedTeamUnits | flagAllowTeamSwitching | flagMapExplored,
              first.getFlagTypes1() & (flagSharedTeamUnits | flagAllowTeamSwitching | flagMapExplored));
    // Everything else changed before the record goes back.
    setSlots(*lobby, {ctHuman});
    chooseMap(*lobby, "Twin Fords");
    list("listBoxFogOfWar").setSelectedItemIndex(0);
    widget<GraphicCheckBox>("checkBoxAllowTeamUnitSharing").setValue(false);
    lobby->setupUIFromGameSettings(first);
    GameSettings second;
    lobby->copyToGameSettings(&second);
    EXPECT_EQ(first, second) << first.toString() << "\n----\n" << second.toString();
    EXPECT_EQ("3.0", lobby->getListBoxRMultiplier(3).getSelectedItem());
    EXPECT_EQ(1, lobby->getListBoxTeams(3).getSelectedItemIndex());
}

// A record from a file or a headless server's administrator: slots, teams,
// controls, filters and list indexes outside their lists are skipped, the
// rest is taken; a record whose names are not plain names is refused whole.
TEST_F(LobbyWindow, HostileRecordsAreSkippedOrRefused) {
    MenuStateCustomGame *lobby = open();
    GameSettings settings;
    lobby->copyToGameSettings(&settings);
    settings.setMapFilterIndex(42);
    settings.setFallbackCpuMultiplier(-3);
    settings.setAiAcceptSwitchTeamPercentChance(55);
    settings.setStartLocationIndex(2, 9);
    settings.setStartLocationIndex(3, -4);
    settings.setFactionControl(1, static_cast<ControlType>(20));
    settings.setTeam(0, 12);
    settings.setResourceMultiplierIndex(0, 99);
    EXPECT_NO_THROW(lobby->setupUIFromGameSettings(settings));
    EXPECT_EQ(0, lobby->getListBoxMapFilter().getSelectedItemIndex());
    EXPECT_EQ("twin_fords", lobby->getCurrentMapFile());
    EXPECT_EQ(ctHuman, lobby->getListBoxControls(0).getSelectedItemIndex());

    for (const char *name : {"../../../etc", "a/b", "..", "c:x"}) {
        SCOPED_TRACE(name);
        GameSettings hostile = settings;
        hostile.setMapFilterIndex(0);
        hostile.setTileset(name);
        EXPECT_THROW(lobby->setupUIFromGameSettings(hostile), std::exception);
        hostile.setTileset("fenland");
        hostile.setFactionTypeName(1, name);
        EXPECT_THROW(lobby->setupUIFromGameSettings(hostile), std::exception);
    }
    // Nothing of them reached the controls or a checksum.
    GameSettings after;
    lobby->copyToGameSettings(&after);
    EXPECT_EQ("fenland", after.getTileset());
    EXPECT_NE(0u, after.getTilesetCRC());
}

// The host's name as typed: the edit cursor is cut only from the label being
// edited, and only at its end; the default game names.
TEST_F(LobbyWindow, NamesAndTitles) {
    MenuStateCustomGame *lobby = open();
    GraphicLabel &name = widget<GraphicLabel>("labelPlayerNames0");
    name.setText("red_fox");
    EXPECT_EQ("red_fox", lobby->getHumanPlayerName());
    const GraphicLabel &title = lobby->getLabelGameName();
    lobby->mouseClick(title.getX() + 4, title.getY() + title.getH() / 2, Shared::Platform::mbLeft);
    ASSERT_TRUE(lobby->isCapturingKeys()) << "the game name is being edited";
    EXPECT_EQ("red_fox", lobby->getHumanPlayerName()) << "another label is being edited";
    lobby->mouseClick(name.getX() + 4, name.getY() + name.getH() / 2, Shared::Platform::mbLeft);
    EXPECT_EQ("red_fox_", name.getText()) << "the name label is being edited";
    EXPECT_EQ("red_fox", lobby->getHumanPlayerName());
    EXPECT_EQ(std::string("red_fox"), MenuStateCustomGame::withoutEditCursor("red_fox_"));
    EXPECT_EQ(std::string("red_fox"), MenuStateCustomGame::withoutEditCursor("red_fox"));
    EXPECT_EQ(std::string(""), MenuStateCustomGame::withoutEditCursor("_"));

    EXPECT_EQ("Hornets' game", lobby->buildServerTitle(""));
    lobby->returnToParentMenu();
    Config &config = Config::getInstance();
    for (const auto &entry : {std::make_pair("Falcon", "Falcon's game"), std::make_pair("Kites", "Kites' game")}) {
        config.setString("NetPlayerName", entry.first, true);
        lobby = open();
        EXPECT_EQ(entry.second, lobby->buildServerTitle("")) << entry.first;
        lobby->returnToParentMenu();
    }
    config.setString("NetPlayerName", "Falcon", true);
    lobby = open(true, true);
    EXPECT_EQ("[H] Falcon", lobby->buildServerTitle(""));
    EXPECT_EQ("Kite controls", lobby->buildServerTitle("Kite"));
    config.setString("ServerTitle", "Evening games", true);
    EXPECT_EQ("Evening games", lobby->buildServerTitle(""));
    EXPECT_EQ("Kite controls", lobby->buildServerTitle("Kite"));
    config.setString("ServerTitle", "", true);
    config.setString("NetPlayerName", "Hornets", true);
}

// Network slots against the server: joined players keep their connection when
// their slot is closed or lies beyond a smaller map (they wait unassigned),
// slots nobody took keep or lose their connection slot by the map, and a
// launch with an unassigned player is refused and says why.
TEST_F(LobbyWindow, ConnectedPlayersWaitUnassignedAndStopTheLaunch) {
    MenuStateCustomGame *lobby = open(true);
    chooseMap(*lobby, "Eight Hollows");
    setSlots(*lobby, {ctHuman, ctCpu, ctNetwork, ctNetwork});
    lobby->updateNetworkSlots();
    ServerInterface *server = NetworkManager::getInstance().getServerInterface();
    EXPECT_EQ(nullptr, server->getSlot(4, true)) << "a slot that is no longer a network slot loses its connection";
    auto connected = [&](int slot) {
        ConnectionSlot *connection = server->getSlot(slot, true);
        return connection != nullptr && connection->isConnected() && connection->isHandshakeComplete();
    };
    auto first = peer("first");
    auto second = peer("second");
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return connected(2) && connected(3); }, 20000)) << "two players join";
    EXPECT_EQ(0u, lobby->getLabelNetStatus(2).getText().find(getNetworkVersionString()));
    // Two network slots nobody took, one of them beyond the smaller map.
    setControl(1, ctNetwork);
    setControl(4, ctNetwork);
    lobby->updateNetworkSlots();
    ASSERT_NE(nullptr, server->getSlot(4, true));
    lobby->update();
    EXPECT_EQ("--- (" + std::to_string(port) + ")", lobby->getLabelNetStatus(4).getText());

    // Closed by the host: the player stays and waits.
    setControl(3, ctClosed);
    lobby->updateNetworkSlots();
    EXPECT_EQ(ctNetworkUnassigned, lobby->getListBoxControls(3).getSelectedItemIndex());
    EXPECT_TRUE(connected(3));

    // A map for two: the players of slots 2 and 3 wait unassigned, the free
    // slot 4 beyond the map loses its connection slot, the free slot 1
    // keeps it, and the rows beyond the map are hidden.
    setControl(3, ctNetwork);
    chooseMap(*lobby, "Twin Fords");
    for (int slot : {2, 3}) {
        EXPECT_EQ(ctNetworkUnassigned, lobby->getListBoxControls(slot).getSelectedItemIndex()) << slot;
        EXPECT_TRUE(connected(slot)) << slot;
        EXPECT_FALSE(lobby->getListBoxControls(slot).getVisible()) << slot;
    }
    EXPECT_EQ(nullptr, server->getSlot(4, true));
    EXPECT_EQ(ctNetwork, lobby->getListBoxControls(4).getSelectedItemIndex());
    ASSERT_NE(nullptr, server->getSlot(1, true));
    EXPECT_EQ(ctNetwork, lobby->getListBoxControls(1).getSelectedItemIndex());
    EXPECT_TRUE(lobby->hasNetworkGameSettings());
    GameSettings settings;
    lobby->copyToGameSettings(&settings);
    EXPECT_EQ("???", settings.getNetworkPlayerName(1)) << "nobody in slot 1";

    // Setting the only human slot to Closed makes the first closed slot
    // below the map's count human again: here the same one.
    setControl(0, ctClosed);
    lobby->updateControlers();
    EXPECT_EQ(ctHuman, lobby->getListBoxControls(0).getSelectedItemIndex());

    lobby->PlayNow(false);
    ASSERT_EQ(lobby, current()) << "the launch was refused";
    EXPECT_TRUE(lobby->getMainMessageBox().getEnabled());
    const std::string refusal = Lang::getInstance().hasString("NetworkSlotUnassignedErrorUI")
                                    ? Lang::getInstance().getString("NetworkSlotUnassignedErrorUI")
                                    : "Cannot start game.\nSome player(s) are not in a network game slot!";
    EXPECT_EQ(refusal, lobby->getMainMessageBox().getText());
    EXPECT_EQ(ctClosed, lobby->getListBoxControls(1).getSelectedItemIndex()) << "the launch closed the free slot";
    EXPECT_TRUE(lobby->hasTaskThreads()) << "a refused launch leaves the lobby running";
    first->terminate();
    second->terminate();
}

// A lobby whose server cannot be made shows why once and can only be left; the
// shipped default setup is not applied to it, and nothing of it crashes.
TEST_F(LobbyWindow, AServerThatCannotStartLeavesTheLobbyUpWithItsError) {
    NetworkManager::setServerInterfaceFactory(
        [](bool) -> GameNetworkInterface * { throw std::runtime_error("the game port is taken"); });
    MenuStateCustomGame *lobby = nullptr;
    EXPECT_NO_THROW(lobby = open(true));
    registerGameServerInterface();
    ASSERT_NE(nullptr, lobby);
    EXPECT_TRUE(lobby->getServerInitError());
    lobby->update();
    EXPECT_TRUE(lobby->getMainMessageBox().getEnabled());
    EXPECT_EQ("Network init error:\nthe game port is taken", lobby->getMainMessageBox().getText())
        << "the reason alone, no source place";
    lobby->update();
    menu->render();
    // The box is closed first, then any click leaves.
    const GraphicComponent *ok = lobby->getMainMessageBox().getButton(0);
    ASSERT_NE(nullptr, ok);
    lobby->mouseClick(ok->getX() + ok->getW() / 2, ok->getY() + ok->getH() / 2, Shared::Platform::mbLeft);
    EXPECT_FALSE(lobby->getMainMessageBox().getEnabled());
    ASSERT_EQ(lobby, current());
    lobby->mouseClick(500, 500, Shared::Platform::mbLeft);
    EXPECT_EQ(nullptr, current());
}

// A game port that another program holds: the network slots fall back to
// computer players, the shipped network setup is applied all the same, and
// the lobby says why at its first update.
TEST_F(LobbyWindow, AGamePortInUseTurnsNetworkSlotsIntoComputerPlayers) {
    const int holder = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    ASSERT_EQ(0, bind(holder, reinterpret_cast<sockaddr *>(&address), sizeof(address)));
    ASSERT_EQ(0, listen(holder, 1));
    MenuStateCustomGame *lobby = nullptr;
    EXPECT_NO_THROW(lobby = open(true));
    ASSERT_NE(nullptr, lobby);
    EXPECT_FALSE(lobby->getServerInitError());
    lobby->update();
    EXPECT_TRUE(lobby->getMainMessageBox().getEnabled());
    EXPECT_NE(std::string::npos, lobby->getMainMessageBox().getText().find(" : " + std::to_string(port)))
        << lobby->getMainMessageBox().getText();
    for (int slot = 1; slot < lobby->getMapInfo().players; ++slot) {
        EXPECT_EQ(ctCpu, lobby->getListBoxControls(slot).getSelectedItemIndex()) << slot;
    }
    close(holder);
}

// A launch the server refuses says why: here a network frame period of 0.
TEST_F(LobbyWindow, ALaunchTheServerRefusesSaysWhy) {
    Config &config = Config::getInstance();
    config.setString("NetworkSendFrameCount", "0", true);
    MenuStateCustomGame *lobby = open();
    lobby->PlayNow(false);
    config.setString("NetworkSendFrameCount", "20", true);
    ASSERT_EQ(lobby, current()) << "no match without key frames";
    EXPECT_TRUE(lobby->getMainMessageBox().getEnabled());
    EXPECT_NE(std::string::npos, lobby->getMainMessageBox().getText().find("\"NetworkSendFrameCount\""))
        << lobby->getMainMessageBox().getText();
}

// The lobby's box lies over every widget of the screen: the set-up list, which
// lies where the box is drawn, does not show through it.
TEST_F(LobbyWindow, TheMessageBoxLiesOverTheListsUnderIt) {
    Config &config = Config::getInstance();
    config.setString("NetworkSendFrameCount", "0", true);
    MenuStateCustomGame *lobby = open();
    lobby->PlayNow(false);
    config.setString("NetworkSendFrameCount", "20", true);
    ASSERT_TRUE(lobby->getMainMessageBox().getEnabled());
    for (int step = 0; step < 100; ++step) GraphicComponent::update();
    GraphicComboBox &setups = widget<GraphicComboBox>("comboBoxLoadSetup");
    const auto drawn = [&] {
        menu->render();
        return ZorvanTest::readFrameRect(setups.getX(), setups.getY(), setups.getX() + setups.getW(),
                                         setups.getY() + setups.getH());
    };
    const std::vector<unsigned char> withList = drawn();
    setups.setVisible(false);
    const std::vector<unsigned char> withoutList = drawn();
    setups.setVisible(true);
    EXPECT_TRUE(withList == withoutList) << "the set-up list is drawn over the box";
}

// The lobby draws its tileset from a generator of its own: the process's
// generator goes on where it was.
TEST_F(LobbyWindow, TheLobbysDrawsLeaveTheProcessGeneratorAlone) {
    std::srand(1234);
    const int expected = std::rand();
    std::srand(1234);
    open();
    EXPECT_EQ(expected, std::rand());
}

// Driven through its controls, the lobby starts the match it shows: four_meres,
// two computer players of different levels and factions on two teams, a
// resource multiplier and fog of war off; the match's settings are those, and
// it plays.
TEST_F(LobbyWindow, TheMatchStartsWithTheLobbysSettingsAndPlays) {
    MenuStateCustomGame *lobby = open();
    chooseMap(*lobby, "Four Meres");
    setSlots(*lobby, {ctHuman, ctCpuEasy, ctCpuMega});
    slotList("listBoxFactions", 0).setSelectedItem("Highguard");
    slotList("listBoxFactions", 1).setSelectedItem("Marshfolk");
    slotList("listBoxFactions", 2).setSelectedItem("Highguard");
    slotList("listBoxTeams", 0).setSelectedItemIndex(0);
    slotList("listBoxTeams", 1).setSelectedItemIndex(0);
    slotList("listBoxTeams", 2).setSelectedItemIndex(1);
    slotList("listBoxRMultiplier", 2).setSelectedItem("3.5");
    list("listBoxFogOfWar").setSelectedItemIndex(2);
    GameSettings shown;
    lobby->copyToGameSettings(&shown, true);

    lobby->PlayNow(true);
    auto *game = dynamic_cast<Zorvan::Game::Game *>(program->getState());
    ASSERT_NE(nullptr, game) << "the lobby started the match";
    menu = nullptr;
    const GameSettings &played = *game->getGameSettings();
    EXPECT_EQ("four_meres", played.getMap());
    EXPECT_EQ("fenland", played.getTileset());
    EXPECT_EQ("emberfield", played.getTech());
    EXPECT_FALSE(played.getFogOfWar());
    EXPECT_EQ(3, played.getFactionCount());
    const struct {
        ControlType control;
        const char *faction;
        int team;
        int multiplier;
    } expected[] = {{ctHuman, "highguard", 0, 5}, {ctCpuEasy, "marshfolk", 0, 0}, {ctCpuMega, "highguard", 1, 30}};
    for (int faction = 0; faction < 3; ++faction) {
        SCOPED_TRACE(faction);
        EXPECT_EQ(expected[faction].control, played.getFactionControl(faction));
        EXPECT_EQ(expected[faction].faction, played.getFactionTypeName(faction));
        EXPECT_EQ(expected[faction].team, played.getTeam(faction));
        EXPECT_EQ(expected[faction].multiplier, played.getResourceMultiplierIndex(faction));
        EXPECT_EQ(faction, played.getStartLocationIndex(faction));
    }
    // Field by field, as the lobby showed them (the launch adds nothing).
    EXPECT_EQ(shown, played) << shown.toString() << "\n----\n" << played.toString();

    std::vector<unsigned char> before;
    for (int step = 0; step < 80; ++step) {
        game->update();
        game->updateCamera();
        if (step == 40) {
            game->render();
            before = ZorvanTest::readFrameRect(200, 200, 800, 600);
        }
    }
    ASSERT_TRUE(game->getErrorMessage().empty()) << game->getErrorMessage();
    EXPECT_GT(game->getWorld()->getFrameCount(), 0);
    game->render();
    const std::vector<unsigned char> after = ZorvanTest::readFrameRect(200, 200, 800, 600);
    long lit = 0;
    for (unsigned char value : after) lit += value;
    EXPECT_GT(lit / static_cast<long>(after.size()), 20) << "the match is drawn lit";
    EXPECT_NE(before, after) << "the match moves on";
    // Back to the menus for the tests that follow.
    program->setState(new MainMenu(program));
}

}  // namespace

namespace {

std::string lastConsoleLine(const MenuStateCustomGame &lobby) {
    const auto &lines = lobby.getConsole().getLines();
    return lines.empty() ? "" : lines.front().text;
}

bool consoleHasLineStartingWith(const MenuStateCustomGame &lobby, const std::string &prefix) {
    for (const auto &line : lobby.getConsole().getLines()) {
        if (line.text.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

void clickOn(MenuStateCustomGame &lobby, const GraphicComponent &widget) {
    lobby.mouseClick(widget.getX() + widget.getW() / 2, widget.getY() + widget.getH() / 2,
                     Shared::Platform::mbLeft);
}

std::string readWhole(const std::string &path) {
    std::ifstream in(path);
    std::stringstream whole;
    whole << in.rdbuf();
    return whole.str();
}

void writeWhole(const std::string &path, const std::string &content) { std::ofstream(path) << content; }

}  // namespace

TEST(SavedSetupNames, BecomeOneSafeFileName) {
    const struct {
        const char *typed;
        const char *name;
    } cases[] = {{"  duel  ", "duel"},        {"../up", "_._up"},       {"a\\b/c", "a_b_c"},
                 {"c:ab", "c_ab"},            {"tab\there", "tab_here"}, {".hidden", "_hidden"},
                 {"CON", "_CON"},             {"nul.txt", "_nul.txt"},   {"com7", "_com7"},
                 {"console", "console"},      {"   ", ""}};
    for (const auto &entry : cases) {
        EXPECT_EQ(entry.name, MenuStateCustomGame::safeSetupName(entry.typed)) << entry.typed;
    }
    EXPECT_EQ("root/setups/", MenuStateCustomGame::savedSetupFolderFor("root"));
    EXPECT_EQ("root/setups/", MenuStateCustomGame::savedSetupFolderFor("root/"));
}

// Saved in the user folder, listed there (byte order, "LastSetup" first),
// loaded back and deleted there; a failed deletion says so.
TEST_F(LobbyWindow, SetupsAreSavedListedLoadedAndDeletedInTheUserFolder) {
    MenuStateCustomGame *lobby = open();
    const std::string folder = Config::getInstance().getString("UserData_Root", "") + "/setups/";
    EXPECT_EQ(MenuStateCustomGame::savedSetupFolderFor(Config::getInstance().getString("UserData_Root", "")),
              lobby->getSavedSetupFolder());
    chooseMap(*lobby, "Four Meres");
    setSlots(*lobby, {ctHuman, ctCpuUltra});
    GameSettings saved;
    lobby->copyToGameSettings(&saved);
    GraphicLabel &name = widget<GraphicLabel>("labelSaveSetupName");
    // The empty name field is seen before it is clicked: its background.
    name.setText("");
    for (int step = 0; step < 100; ++step) GraphicComponent::update();
    const std::vector<unsigned char> field = ZorvanTest::lobbyPixelsOver(*menu, *lobby, name);
    EXPECT_GT(ZorvanTest::litPixels(field), static_cast<int>(field.size() / 3 / 4));
    for (const char *typed : {"b duel", "A/duel"}) {
        name.setText(typed);
        clickOn(*lobby, widget<GraphicComponent>("buttonSaveSetup"));
    }
    EXPECT_EQ("--> setups/A_duel.qvg", lastConsoleLine(*lobby));
    EXPECT_TRUE(Shared::PlatformCommon::fileExists(folder + "A_duel.qvg"));
    const std::vector<std::string> listed = {Lang::getInstance().getString("LastSetup"), "A_duel", "b duel"};
    EXPECT_EQ(listed, lobby->getSavedSetupNames());
    EXPECT_EQ(3, lobby->getComboBoxLoadSetup().getItemCount());
    EXPECT_EQ("A_duel", lobby->getComboBoxLoadSetup().getSelectedItem());

    chooseMap(*lobby, "Twin Fords");
    setSlots(*lobby, {ctHuman});
    clickOn(*lobby, widget<GraphicComponent>("buttonLoadSetup"));
    EXPECT_EQ("<-- setups/A_duel.qvg", lastConsoleLine(*lobby));
    GameSettings loaded;
    lobby->copyToGameSettings(&loaded);
    EXPECT_EQ("four_meres", loaded.getMap());
    EXPECT_EQ(saved.getFactionCount(), loaded.getFactionCount());
    EXPECT_EQ(ctCpuUltra, loaded.getFactionControl(1));

    clickOn(*lobby, widget<GraphicComponent>("buttonDeleteSetup"));
    EXPECT_EQ("X A_duel.qvg", lastConsoleLine(*lobby));
    EXPECT_FALSE(Shared::PlatformCommon::fileExists(folder + "A_duel.qvg"));
    EXPECT_EQ("b duel", lobby->getComboBoxLoadSetup().getSelectedItem());
    // Gone behind the list's back: the delete reports it removed nothing.
    std::remove((folder + "b duel.qvg").c_str());
    clickOn(*lobby, widget<GraphicComponent>("buttonDeleteSetup"));
    EXPECT_EQ("Cannot delete 'b duel.qvg'", lastConsoleLine(*lobby));
}

// A setup naming a map this installation lacks is refused with its console
// line and the controls stay; one that fails while applied is restored and
// is not reported as loaded.
TEST_F(LobbyWindow, ASetupThatCannotBeAppliedLeavesTheControls) {
    MenuStateCustomGame *lobby = open();
    chooseMap(*lobby, "Four Meres");
    setSlots(*lobby, {ctHuman, ctCpuUltra});
    widget<GraphicLabel>("labelSaveSetupName").setText("base");
    clickOn(*lobby, widget<GraphicComponent>("buttonSaveSetup"));
    const std::string file = Config::getInstance().getString("UserData_Root", "") + "/setups/base.qvg";
    const std::string original = readWhole(file);
    ASSERT_NE(std::string::npos, original.find("Map=four_meres"));
    chooseMap(*lobby, "Twin Fords");
    setSlots(*lobby, {ctHuman, ctCpuEasy});
    GameSettings before;
    lobby->copyToGameSettings(&before);

    std::string missingMap = original;
    missingMap.replace(missingMap.find("Map=four_meres"), 14, "Map=lost_isles");
    writeWhole(file, missingMap);
    EXPECT_FALSE(lobby->loadGameSettings("setups/base.qvg"));
    EXPECT_EQ("Cannot load 'setups/base.qvg', map unknown ('lost_isles')", lastConsoleLine(*lobby));
    GameSettings after;
    lobby->copyToGameSettings(&after);
    EXPECT_EQ(before, after);

    std::string badFaction = original;
    const std::string key = "FactionTypeNameForIndex0=";
    const std::string::size_type at = badFaction.find(key);
    ASSERT_NE(std::string::npos, at);
    badFaction.insert(at + key.size(), "../");
    writeWhole(file, badFaction);
    clickOn(*lobby, widget<GraphicComponent>("buttonLoadSetup"));
    EXPECT_TRUE(lobby->getMainMessageBox().getEnabled());
    // The box names the file and gives the reason alone, no trace.
    const std::string &shown = lobby->getMainMessageBox().getText();
    EXPECT_EQ(0u, shown.find("Cannot load 'setups/base.qvg': ")) << shown;
    for (const char *internal : {"Stack Trace", "In [", ".cpp", "Line: "}) {
        EXPECT_EQ(std::string::npos, shown.find(internal)) << internal << " in:\n" << shown;
    }
    EXPECT_FALSE(consoleHasLineStartingWith(*lobby, "<-- "));
    GameSettings restored;
    lobby->copyToGameSettings(&restored);
    EXPECT_EQ(before, restored);
}

// A language change refills the translated lists; the slots' controls, fog
// of war, the player status and the typed game name stay as they were.
TEST_F(LobbyWindow, ALanguageReloadKeepsTheChoices) {
    MenuStateCustomGame *lobby = open();
    chooseMap(*lobby, "Four Meres");
    setSlots(*lobby, {ctHuman, ctCpuUltra, ctClosed, ctCpuEasy});
    list("listBoxFogOfWar").setSelectedItemIndex(2);
    list("listBoxPlayerStatus").setSelectedItemIndex(1);
    widget<GraphicLabel>("labelGameName").setText("Evening duel");
    GameSettings before;
    lobby->copyToGameSettings(&before);
    lobby->reloadUI();
    GameSettings after;
    lobby->copyToGameSettings(&after);
    EXPECT_EQ(before, after) << before.toString() << "\n----\n" << after.toString();
    EXPECT_EQ(ctCpuUltra, lobby->getListBoxControls(1).getSelectedItemIndex());
    EXPECT_EQ(ctClosed, lobby->getListBoxControls(2).getSelectedItemIndex());
    EXPECT_EQ(2, lobby->getListBoxFogOfWar().getSelectedItemIndex());
    EXPECT_EQ(1, list("listBoxPlayerStatus").getSelectedItemIndex());
    EXPECT_EQ("Evening duel", lobby->getLabelGameName().getText());
    EXPECT_EQ(Lang::getInstance().getString("Disabled"), lobby->getListBoxFogOfWar().getSelectedItem());
}

// Requests as the server stores them, one per slot a client arrived on: a
// move takes the asking player only, into a free network slot, with the
// faction, team and name it asks for; one into a taken slot, or naming a team
// or a name the controls cannot hold, changes nothing.
TEST_F(LobbyWindow, ClientsSwitchSlotsOnlyForThemselves) {
    MenuStateCustomGame *lobby = openWithThreeNetworkSlots();
    ServerInterface *server = NetworkManager::getInstance().getServerInterface();
    auto first = peer("first");
    auto second = peer("second");
    // Which of the three network slots each joins is the server's choice.
    const auto joined = [&] {
        std::vector<int> slots;
        for (int slot : {2, 3, 4}) {
            if (connected(slot)) slots.push_back(slot);
        }
        return slots;
    };
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return joined().size() == 2; }, 20000)) << "two players join";
    const int mover = joined()[0];
    const int other = joined()[1];
    const int freeSlot = 2 + 3 + 4 - mover - other;
    const auto request = [&](int arrivedOn, int to, int team, const std::string &faction, const std::string &name,
                             int flags = 0) {
        server->setSwitchSetupRequest(arrivedOn, new SwitchSetupRequest(faction, arrivedOn, to, team, name, 0,
                                                                        flags, "english"));
        lobby->update();
        EXPECT_EQ(nullptr, server->getSwitchSetupRequest(arrivedOn)) << "taken out of the table";
    };

    const std::string moverName = server->getSlot(mover, true)->getName();
    request(mover, freeSlot, 5, "Highguard", "mover");
    EXPECT_TRUE(connected(freeSlot));
    EXPECT_FALSE(connected(mover));
    EXPECT_TRUE(connected(other)) << "the other player stays";
    EXPECT_EQ("Highguard", lobby->getListBoxFactions(freeSlot).getSelectedItem());
    EXPECT_EQ(5, lobby->getListBoxTeams(freeSlot).getSelectedItemIndex());
    // The name the move asked for stays over the updates that follow.
    lobby->update();
    EXPECT_EQ("mover", lobby->getLabelPlayerNames(freeSlot).getText()) << moverName;

    // Into the slot the mover holds now: refused, both stay.
    const std::string factionBefore = lobby->getListBoxFactions(other).getSelectedItem();
    request(other, freeSlot, 1, "Marshfolk", "intruder");
    EXPECT_TRUE(connected(other));
    EXPECT_TRUE(connected(freeSlot));
    EXPECT_EQ("Highguard", lobby->getListBoxFactions(freeSlot).getSelectedItem());
    EXPECT_EQ(5, lobby->getListBoxTeams(freeSlot).getSelectedItemIndex());

    // In place, with a team or a faction the controls cannot hold: nothing,
    // not even the faction it also names.
    const int teamBefore = lobby->getListBoxTeams(other).getSelectedItemIndex();
    request(other, -1, 40, "Marshfolk", "");
    request(other, -1, 1, "Nonesuch", "");
    EXPECT_EQ(factionBefore, lobby->getListBoxFactions(other).getSelectedItem());
    EXPECT_EQ(teamBefore, lobby->getListBoxTeams(other).getSelectedItemIndex());

    // A sound change in place: taken, on the slot it arrived on.
    request(other, -1, 2, "Marshfolk", "");
    EXPECT_EQ("Marshfolk", lobby->getListBoxFactions(other).getSelectedItem());
    EXPECT_EQ(2, lobby->getListBoxTeams(other).getSelectedItemIndex());
    first->terminate();
    second->terminate();
}

// Whatever name a joiner sends, its request is taken: the host's row shows the
// name within sixteen characters (never cut inside one), numbered when the
// host already shows it, its control characters made spaces; and the
// faction, team or seat asked for with it.
TEST_F(LobbyWindow, EveryRequestIsTakenWithTheNameAsTheHostShowsIt) {
    MenuStateCustomGame *lobby = openWithThreeNetworkSlots();
    ServerInterface *server = NetworkManager::getInstance().getServerInterface();
    auto joiner = peer("joiner");
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return connected(2); }, 20000)) << joiner->transcript();
    const std::string hostName = lobby->getLabelPlayerNames(0).getText();
    ASSERT_FALSE(hostName.empty());
    struct Name {
        std::string sent;
        std::string shown;
    };
    const std::string cyrillic16 = "АБВГДЕЖЗИЙКЛМНОП";
    const Name names[] = {{"abcdefghijklmnop", "abcdefghijklmnop"},
                          {cyrillic16, cyrillic16},
                          {"abcdefghijklmnopq", "abcdefghijklmnop"},
                          {"Jürgen Жук 中文", "Jürgen Жук 中文"},
                          {hostName, hostName + " 2"},
                          {"tab\there\nline", "tab here line"}};
    enum Action { faction, team, grab };
    int seat = 2;
    for (const Name &name : names) {
        for (Action action : {faction, team, grab}) {
            SCOPED_TRACE(name.sent + " / " + std::to_string(action));
            const std::string factionBefore = lobby->getListBoxFactions(seat).getSelectedItem();
            const std::string otherFaction = factionBefore == "Highguard" ? "Marshfolk" : "Highguard";
            const int otherTeam = lobby->getListBoxTeams(seat).getSelectedItemIndex() == 3 ? 4 : 3;
            const int to = action == grab ? (seat == 2 ? 3 : 2) : -1;
            server->setSwitchSetupRequest(
                seat, new SwitchSetupRequest(action == faction ? otherFaction : "", seat, to,
                                             action == team ? otherTeam : -1, name.sent, 0,
                                             SwitchSetupRequest::ssrft_NetworkPlayerName, "english"));
            for (int pass = 0; pass < 3; ++pass) lobby->update();
            if (action == grab) {
                EXPECT_TRUE(pumpUntil(*lobby, [&] { return connected(to) && !connected(seat); }, 5000));
                seat = to;
            }
            EXPECT_EQ(name.shown, lobby->getLabelPlayerNames(seat).getText());
            if (action == faction) {
                EXPECT_EQ(otherFaction, lobby->getListBoxFactions(seat).getSelectedItem());
            }
            if (action == team) {
                EXPECT_EQ(otherTeam, lobby->getListBoxTeams(seat).getSelectedItemIndex());
            }
            GameSettings settings;
            lobby->copyToGameSettings(&settings);
            bool inSettings = false;
            for (int index = 0; index < settings.getFactionCount(); ++index) {
                inSettings |= settings.getStartLocationIndex(index) == seat &&
                              settings.getNetworkPlayerName(index) == name.shown;
            }
            EXPECT_TRUE(inSettings) << "the settings the joiners get name the row as shown";
        }
    }
    EXPECT_EQ(hostName, lobby->getLabelPlayerNames(0).getText()) << "the host keeps its own name";
    joiner->terminate();
}

// Joiners whose names draw nothing, or draw as the host's, in their greeting:
// the braille blank U+2800 alone, and the host's name with U+2800 behind it
// or U+034F inside. The host's rows show a name in each, none of them
// blank, and the two twins numbered.
TEST_F(LobbyWindow, JoinersNamedWithCharactersThatDrawNothingShowNoBlankRowAndNoTwin) {
    MenuStateCustomGame *lobby = openWithThreeNetworkSlots();
    const std::string hostName = lobby->getLabelPlayerNames(0).getText();
    ASSERT_EQ("Hornets", hostName);
    const std::string brailleBlank = "\xE2\xA0\x80";
    const struct {
        std::string name;
        std::string shown;
    } joiners[] = {{brailleBlank, Lang::getInstance().getString("Player")},
                   {hostName + brailleBlank, hostName + " 2"},
                   {"Hor\xCD\x8Fnets", hostName + " 3"}};
    std::vector<std::unique_ptr<ZorvanTest::ChildProcess>> peers;
    int slot = 2;
    for (const auto &joiner : joiners) {
        // One after another, so that each takes the next slot.
        peers.push_back(peer("joiner" + std::to_string(slot), {}, joiner.name));
        ASSERT_TRUE(pumpUntil(*lobby, [&] { return connected(slot); }, 20000)) << peers.back()->transcript();
        for (int pass = 0; pass < 3; ++pass) lobby->update();
        EXPECT_EQ(joiner.shown, lobby->getLabelPlayerNames(slot).getText()) << "slot " << slot;
        ++slot;
    }
    for (int pass = 0; pass < 100; ++pass) GraphicComponent::update();
    for (int row = 2; row < 5; ++row) {
        EXPECT_GT(ZorvanTest::litPixels(ZorvanTest::lobbyPixelsOver(*menu, *lobby, lobby->getLabelPlayerNames(row))),
                  20)
            << "the row of slot " << row << " is drawn blank";
    }
    GameSettings settings;
    lobby->copyToGameSettings(&settings);
    std::set<std::string> names;
    for (int index = 0; index < settings.getFactionCount(); ++index) {
        if (settings.getFactionControl(index) == ctNetwork || settings.getFactionControl(index) == ctHuman) {
            names.insert(settings.getNetworkPlayerName(index));
        }
    }
    EXPECT_EQ((std::set<std::string>{hostName, joiners[0].shown, joiners[1].shown, joiners[2].shown}), names)
        << "the settings the joiners get name each row as shown";
    for (auto &joiner : peers) joiner->terminate();
}

namespace {

// A slot-switch request as it crosses the wire, in hex: the type byte, then
// the record's fields (texts padded with zeros to their width, indexes as
// single bytes).
std::string switchRequestOnTheWire(const std::string &faction, int current, int to, int team,
                                   const std::string &name) {
    std::string bytes(1, static_cast<char>(13));
    const auto text = [&](const std::string &value, std::size_t width) {
        std::string field = value.substr(0, width - 1);
        field.resize(width, '\0');
        bytes += field;
    };
    text(faction, 256);
    bytes += static_cast<char>(current);
    bytes += static_cast<char>(to);
    bytes += static_cast<char>(team);
    text(name, 80);
    bytes += static_cast<char>(0);
    bytes += static_cast<char>(0);
    text("english", 60);
    return ZorvanTest::hexOf(bytes);
}

}  // namespace

// A joined player that claims another player's slot on the wire moves nobody:
// the server takes a request only for the slot it came on.
TEST_F(LobbyWindow, AForgedSwitchRequestForAnotherPlayersSlotMovesNobody) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    MenuStateCustomGame *lobby = openWithThreeNetworkSlots();
    auto victim = peer("victim");
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return connected(2); }, 20000)) << victim->transcript();
    const std::string victimFaction = lobby->getListBoxFactions(2).getSelectedItem();
    // The forger joins the next slot, 3, and asks for slot 2's player to go
    // to the free slot 4 with another faction and team.
    auto forger = peer("forger", {"sleep:0.5", "raw:" + switchRequestOnTheWire("Marshfolk", 2, 4, 6, "taken")});
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return connected(3); }, 20000)) << forger->transcript();
    std::string line;
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return forger->readLine(line, 10) && line == "sent raw"; }, 20000))
        << forger->transcript();
    pumpUntil(*lobby, [] { return false; }, 1500);
    EXPECT_TRUE(connected(2)) << "the victim stays in its slot";
    EXPECT_TRUE(connected(3));
    EXPECT_FALSE(connected(4)) << "nobody was moved there";
    EXPECT_EQ(victimFaction, lobby->getListBoxFactions(2).getSelectedItem());
    EXPECT_NE("taken", lobby->getLabelPlayerNames(2).getText());
    victim->terminate();
    forger->terminate();
}

// A change of map on the host reaches a joined player's settings record,
// sent by the broadcast task from what the lobby's own frame prepared.
TEST_F(LobbyWindow, AChangeOfMapReachesTheJoinedPlayers) {
    MenuStateCustomGame *lobby = open(true);
    chooseMap(*lobby, "Eight Hollows");
    setSlots(*lobby, {ctHuman, ctNetwork});
    lobby->updateNetworkSlots();
    ServerInterface *server = NetworkManager::getInstance().getServerInterface();
    const std::string out = Config::getInstance().getString("UserData_Root", "") + "/peer-out";
    Shared::PlatformCommon::createDirectoryPaths(out);
    ZorvanTest::ChildProcess joiner(
        {python(), ZorvanTest::testSourceDir() + "/zorvan_game/network/server_peer.py", "127.0.0.1",
         std::to_string(port), "--version", getNetworkVersionString(), "--uuid", "joiner", "--name", "joiner",
         "--life", "60", "--out", out},
        true);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return server->getConnectedSlotCount(true) == 1; }, 20000));
    chooseMap(*lobby, "Four Meres");
    std::string line;
    const bool received = pumpUntil(
        *lobby,
        [&] {
            while (joiner.readLine(line, 1)) {
                const std::string::size_type file = line.find(' ', 7);
                if (line.compare(0, 7, "launch ") == 0 && file != std::string::npos &&
                    readWhole(line.substr(file + 1)).find("four_meres") != std::string::npos) {
                    return true;
                }
            }
            return false;
        },
        30000);
    EXPECT_TRUE(received) << joiner.transcript();
    joiner.terminate();
}

// A headless server whose last client leaves takes the shipped network setup
// again (twin_fords), so that the next players do not inherit the last ones'.
TEST_F(LobbyWindow, AHeadlessServerLeftByItsLastClientStartsAfresh) {
    MenuStateCustomGame *lobby = open(true, true);
    ServerInterface *server = NetworkManager::getInstance().getServerInterface();
    auto joiner = peer("joiner");
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return server->getConnectedSlotCount(true) == 1; }, 20000));
    chooseMap(*lobby, "Four Meres");
    lobby->update();
    ASSERT_EQ("four_meres", lobby->getCurrentMapFile());
    joiner->terminate();
    EXPECT_TRUE(pumpUntil(*lobby, [&] { return lobby->getCurrentMapFile() == "twin_fords"; }, 20000))
        << lobby->getCurrentMapFile();
}

// The block button of a connected player's slot closes that player and tells
// the players why, with the address filled in as text.
TEST_F(LobbyWindow, TheHostBlocksAConnectedPlayer) {
    MenuStateCustomGame *lobby = open(true);
    chooseMap(*lobby, "Four Meres");
    setSlots(*lobby, {ctHuman, ctNetwork});
    lobby->updateNetworkSlots();
    ServerInterface *server = NetworkManager::getInstance().getServerInterface();
    auto joiner = peer("blocked");
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return server->getConnectedSlotCount(true) == 1; }, 20000));
    clickOn(*lobby, widget<GraphicComponent>("buttonBlockPlayers1"));
    std::string rest;
    EXPECT_TRUE(joiner->waitForLine("text ", rest, 10000)) << joiner->transcript();
    EXPECT_NE(std::string::npos, rest.find("[127.0.0.1]")) << rest;
    EXPECT_TRUE(pumpUntil(*lobby, [&] { return server->getConnectedSlotCount(true) == 0; }, 10000));
    joiner->terminate();
}

namespace {

std::unique_ptr<ZorvanTest::ChildProcess> masterServer(const std::vector<std::string> &options, int &port) {
    std::vector<std::string> argv{python(), ZorvanTest::testSourceDir() + "/zorvan_game/network/master_server.py"};
    argv.insert(argv.end(), options.begin(), options.end());
    auto server = std::make_unique<ZorvanTest::ChildProcess>(argv, true);
    std::string rest;
    port = server->waitForLine("port ", rest, 10000) ? std::atoi(rest.c_str()) : 0;
    return server;
}

// The pairs of an announcement's query, in the order they arrived.
std::vector<std::pair<std::string, std::string>> queryPairs(const std::string &path) {
    std::vector<std::pair<std::string, std::string>> pairs;
    const std::string::size_type start = path.find('?');
    if (start == std::string::npos) return pairs;
    std::stringstream query(path.substr(start + 1));
    std::string pair;
    while (std::getline(query, pair, '&')) {
        const std::string::size_type equals = pair.find('=');
        pairs.emplace_back(pair.substr(0, equals), equals == std::string::npos ? "" : pair.substr(equals + 1));
    }
    return pairs;
}

// A host lobby on four_meres with the host, one open network slot and a
// computer player, publishing to the master server on the given port.
class PublishingLobby : public LobbyWindow {
protected:
    // A lobby with network slots opens with publishing ticked: the title is
    // set before its first update takes a snapshot.
    MenuStateCustomGame *openPublishing(int masterPort, const std::string &title = "") {
        Config::getInstance().setString("Masterserver", "http://127.0.0.1:" + std::to_string(masterPort), true);
        MenuStateCustomGame *lobby = open(true);
        if (!title.empty()) widget<GraphicLabel>("labelGameName").setText(title);
        chooseMap(*lobby, "Four Meres");
        setSlots(*lobby, {ctHuman, ctNetwork, ctCpu});
        lobby->updateNetworkSlots();
        lobby->update();
        widget<GraphicCheckBox>("checkBoxPublishServer").setValue(true);
        return lobby;
    }
    // The lobby's frames until the master server prints a line starting so.
    bool pumpUntilLine(MenuStateCustomGame &lobby, ZorvanTest::ChildProcess &server, const std::string &prefix,
                       std::string &rest, int millis) {
        std::string line;
        return pumpUntil(
            lobby,
            [&] {
                while (server.readLine(line, 1)) {
                    if (line.compare(0, prefix.size(), prefix) == 0) {
                        rest = line.substr(prefix.size());
                        return true;
                    }
                }
                return false;
            },
            millis);
    }
};

}  // namespace

// The announcement lists its pairs once each in key order, escapes the
// values, counts the host as a taken network slot and the open one as free,
// and comes again after the republish interval.
TEST_F(PublishingLobby, TheGameIsAnnouncedInKeyOrderWithEscapedValues) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    int masterPort = 0;
    auto master = masterServer({}, masterPort);
    ASSERT_NE(0, masterPort) << master->transcript();
    MenuStateCustomGame *lobby = openPublishing(masterPort, "Tom & Jerry = fun");
    std::string path;
    ASSERT_TRUE(pumpUntilLine(*lobby, *master, "GET ", path, 20000)) << master->transcript();

    EXPECT_EQ(0u, path.find("/addServerInfo.php?")) << path;
    const auto pairs = queryPairs(path);
    std::vector<std::string> keys;
    for (const auto &pair : pairs) keys.push_back(pair.first);
    EXPECT_EQ((std::vector<std::string>{"activeSlots", "binaryCompileDate", "connectedClients",
                                        "externalconnectport", "gameStatus", "gameUUID", "map", "networkSlots",
                                        "platform", "privacyPlease", "serverTitle", "tech", "tileset", "uuid",
                                        "zorvanVersion"}),
              keys)
        << path;
    const std::map<std::string, std::string> values(pairs.begin(), pairs.end());
    EXPECT_EQ("Tom%20%26%20Jerry%20%3D%20fun", values.at("serverTitle"));
    EXPECT_EQ("3", values.at("activeSlots"));
    EXPECT_EQ("2", values.at("networkSlots"));
    EXPECT_EQ("1", values.at("connectedClients"));
    EXPECT_EQ("0", values.at("gameStatus"));
    EXPECT_EQ("four_meres", values.at("map"));
    EXPECT_EQ("emberfield", values.at("tech"));
    EXPECT_EQ("fenland", values.at("tileset"));
    const Config &config = Config::getInstance();
    EXPECT_EQ(config.getString("PortExternal", std::to_string(port).c_str()), values.at("externalconnectport"));
    EXPECT_FALSE(values.at("gameUUID").empty());

    const auto first = std::chrono::steady_clock::now();
    ASSERT_TRUE(pumpUntilLine(*lobby, *master, "GET ", path, 20000)) << master->transcript();
    EXPECT_GE(std::chrono::steady_clock::now() - first, std::chrono::seconds(4));
    master->terminate();
}

// A master server that takes the connection and never answers holds up
// neither the lobby's frames nor its leaving.
TEST_F(PublishingLobby, ASilentMasterServerHoldsNothingUp) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    int masterPort = 0;
    auto master = masterServer({"--silent"}, masterPort);
    ASSERT_NE(0, masterPort) << master->transcript();
    MenuStateCustomGame *lobby = openPublishing(masterPort);
    std::string rest;
    ASSERT_TRUE(pumpUntilLine(*lobby, *master, "accepted", rest, 20000)) << master->transcript();
    auto slowest = std::chrono::steady_clock::duration::zero();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until) {
        const auto start = std::chrono::steady_clock::now();
        lobby->update();
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
    }
    // A frame or a leaving that waited for the answer would last the
    // request's whole bound; half of it is far over a loaded machine's frame.
    const auto halfTheBound = std::chrono::seconds(ServerPublishing::requestTimeLimitSeconds / 2);
    EXPECT_LT(slowest, halfTheBound);
    const auto leaving = std::chrono::steady_clock::now();
    lobby->returnToParentMenu();
    EXPECT_LT(std::chrono::steady_clock::now() - leaving, halfTheBound);
    master->terminate();
}

// Failed replies are retried quietly for 15 seconds, then shown once and
// publishing stops; ticked again, publishing gets a fresh grace period
// instead of being switched off by its next failure.
TEST_F(PublishingLobby, FailuresAreRetriedThenShownAndATickStartsAfresh) {
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    int masterPort = 0;
    auto master = masterServer({"--reply", "busy"}, masterPort);
    ASSERT_NE(0, masterPort) << master->transcript();
    MenuStateCustomGame *lobby = openPublishing(masterPort);
    GraphicCheckBox &publish = widget<GraphicCheckBox>("checkBoxPublishServer");
    GraphicMessageBox &message = widget<GraphicMessageBox>("mainMessageBox");
    std::string rest;
    ASSERT_TRUE(pumpUntilLine(*lobby, *master, "GET ", rest, 20000)) << master->transcript();
    const auto firstFailure = std::chrono::steady_clock::now();
    ASSERT_TRUE(pumpUntilLine(*lobby, *master, "GET ", rest, 5000)) << master->transcript();
    EXPECT_TRUE(publish.getValue());
    EXPECT_FALSE(message.getEnabled());

    ASSERT_TRUE(pumpUntil(*lobby, [&] { return !publish.getValue(); }, 30000));
    EXPECT_GE(std::chrono::steady_clock::now() - firstFailure, std::chrono::seconds(14));
    EXPECT_TRUE(message.getEnabled());

    message.setEnabled(false);
    publish.setValue(true);
    while (master->readLine(rest, 1)) {
    }
    for (int failure = 0; failure < 2; ++failure) {
        ASSERT_TRUE(pumpUntilLine(*lobby, *master, "GET ", rest, 10000)) << master->transcript();
    }
    pumpUntil(*lobby, [] { return false; }, 500);
    EXPECT_TRUE(publish.getValue());
    EXPECT_FALSE(message.getEnabled());
    master->terminate();
}

// The master server's address is joined to the script with one "/", an empty
// one leaves the script alone, and only the values are escaped.
TEST(MasterServerRequest, JoinsTheAddressAndEscapesOnlyValues) {
    const std::map<std::string, std::string> pairs{{"b", "x y"}, {"a", "1/2~"}};
    const struct {
        const char *base;
        const char *expected;
    } cases[] = {
        {"", "addServerInfo.php?a=1%2F2~&b=x%20y"},
        {"http://h/ms", "http://h/ms/addServerInfo.php?a=1%2F2~&b=x%20y"},
        {"http://h/ms/", "http://h/ms/addServerInfo.php?a=1%2F2~&b=x%20y"},
        {"http://h/ms\\", "http://h/ms\\addServerInfo.php?a=1%2F2~&b=x%20y"},
    };
    for (const auto &c : cases) EXPECT_EQ(c.expected, MenuStateCustomGame::masterServerRequest(c.base, pairs)) << c.base;
    EXPECT_EQ("addServerInfo.php?", MenuStateCustomGame::masterServerRequest("", {}));
}

namespace {

// Real SDL events through the program's pump, at a widget's middle.
void clickWidget(const GraphicComponent &widget) {
    ZorvanTest::pushLeftClick(widget.getX() + widget.getW() / 2, widget.getY() + widget.getH() / 2, 750);
}

// Clicks a list's forward (or back) arrow until it shows the wanted entry;
// false when a whole round of clicks never reaches it.
bool clickTowards(GraphicListBox &list, bool back, const std::function<bool()> &reached) {
    for (int step = 0; step <= 2 * list.getItemCount() && !reached(); ++step) {
        clickWidget(back ? list.getButton1() : list.getButton2());
    }
    return reached();
}

bool clickForwardTo(GraphicListBox &list, const std::function<bool()> &reached) {
    return clickTowards(list, false, reached);
}

void typeText(const char *text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof(event.text.text), "%s", text);
    ASSERT_EQ(1, SDL_PushEvent(&event));
    EXPECT_TRUE(Shared::Platform::Window::handleEvent());
}

}  // namespace

// The host types into its own row a name that names nobody ("???", the
// open seat's mark; blanks; nothing) and ends the edit by Enter or by a
// click beside it: the row reads the configured name again, drawn as it was
// before the edit, the name the settings (and so the other players) have.
TEST_F(LobbyWindow, TheHostsOwnRowReadsItsNameAfterANamelessEdit) {
    MenuStateCustomGame *lobby = open(true);
    for (int step = 0; step < 100; ++step) GraphicComponent::update();
    GraphicLabel &row = widget<GraphicLabel>("labelPlayerNames0");
    ASSERT_EQ("Hornets", row.getText());
    const std::vector<unsigned char> named = ZorvanTest::lobbyPixelsOver(*menu, *lobby, row);
    const struct {
        const char *typed;
        bool byEnter;
    } edits[] = {{"???", true}, {"???", false}, {"   ", true}, {"", false}};
    for (const auto &edit : edits) {
        SCOPED_TRACE(std::string("[") + edit.typed + (edit.byEnter ? "], Enter" : "], a click beside"));
        clickWidget(row);
        ASSERT_TRUE(lobby->isCapturingKeys()) << "the row is being edited";
        for (size_t typed = 0; typed < 40 && row.getText().size() > 1; ++typed) ZorvanTest::pushKeyDown(SDLK_BACKSPACE);
        if (edit.typed[0] != '\0') typeText(edit.typed);
        ASSERT_EQ(std::string(edit.typed) + "_", row.getText()) << "typed, before the edit cursor";
        if (edit.byEnter) {
            ZorvanTest::pushKeyDown(SDLK_RETURN);
        } else {
            // A blank of the lobby, right of the map's details.
            ZorvanTest::pushLeftClick(600, 250, screenH);
        }
        ASSERT_FALSE(lobby->isCapturingKeys()) << "the edit ended";
        EXPECT_EQ("Hornets", row.getText());
        EXPECT_TRUE(ZorvanTest::lobbyPixelsOver(*menu, *lobby, row) == named) << "the row is drawn with the name";
        lobby->update();
        GameSettings settings;
        lobby->copyToGameSettings(&settings);
        EXPECT_EQ("Hornets", settings.getNetworkPlayerName(0));
    }
}

// A player sets up the match with the mouse and the keyboard only, from the
// top menu on: four_meres, two computer players of different levels and
// factions on two teams, a resource multiplier, fog of war off through the
// advanced options, a game name of their own. A language switch keeps all of
// it, and Play now starts the match with exactly those settings.
TEST_F(LobbyWindow, APlayerClicksTheMatchTogetherAndPlaysIt) {
    menu->setState(new MenuStateRoot(program, menu));
    for (int step = 0; step < 100; ++step) GraphicComponent::update();
    auto *root = dynamic_cast<MenuStateRoot *>(menu->getCurrentScreen());
    ASSERT_NE(nullptr, root);
    clickWidget(root->getButtonNewGame());
    auto *chooser = dynamic_cast<MenuStateNewGame *>(menu->getCurrentScreen());
    ASSERT_NE(nullptr, chooser) << "New game opens the chooser";
    for (int step = 0; step < 100; ++step) GraphicComponent::update();
    clickWidget(chooser->getButtonCustomGame());
    MenuStateCustomGame *lobby = current();
    ASSERT_NE(nullptr, lobby) << "Custom game opens the lobby";
    for (int step = 0; step < 100; ++step) GraphicComponent::update();
    ASSERT_FALSE(lobby->getMainMessageBox().getEnabled()) << lobby->getMainMessageBox().getText();

    // The map from the map box's drop-down list.
    GraphicComboBox &maps = widget<GraphicComboBox>("comboBoxMap");
    clickWidget(maps.getButton());
    ASSERT_TRUE(maps.getDropDownOpen());
    int fourMeres = -1;
    for (int line = 0; line < maps.getPopupButtonCount(); ++line) {
        if (maps.getPopupButton(line).getText() == "Four Meres") fourMeres = line;
    }
    ASSERT_GE(fourMeres, 0);
    clickWidget(maps.getPopupButton(fourMeres));
    EXPECT_FALSE(maps.getDropDownOpen());
    ASSERT_EQ("four_meres", lobby->getCurrentMapFile());

    const struct {
        ControlType control;
        const char *faction;
        int team;
    } slots[] = {{ctHuman, "Highguard", 0}, {ctCpuEasy, "Marshfolk", 0}, {ctCpuMega, "Highguard", 1},
                 {ctClosed, nullptr, 0}};
    for (int slot = 1; slot < 4; ++slot) {
        GraphicListBox &control = slotList("listBoxControls", slot);
        // The arrow toward the wanted control: stepping onto Human would
        // make the slot the host's.
        const bool back = slots[slot].control < control.getSelectedItemIndex();
        ASSERT_TRUE(clickTowards(control, back, [&] { return control.getSelectedItemIndex() == slots[slot].control; }))
            << "slot " << slot;
    }
    for (int slot = 0; slot < 3; ++slot) {
        GraphicListBox &faction = slotList("listBoxFactions", slot);
        GraphicListBox &team = slotList("listBoxTeams", slot);
        ASSERT_TRUE(clickForwardTo(faction, [&] { return faction.getSelectedItem() == slots[slot].faction; }))
            << "slot " << slot;
        ASSERT_TRUE(clickForwardTo(team, [&] { return team.getSelectedItemIndex() == slots[slot].team; }))
            << "slot " << slot;
    }
    GraphicListBox &multiplier = slotList("listBoxRMultiplier", 2);
    ASSERT_TRUE(clickForwardTo(multiplier, [&] { return multiplier.getSelectedItem() == "3.5"; }));

    GraphicCheckBox &advanced = widget<GraphicCheckBox>("checkBoxAdvanced");
    clickWidget(advanced);
    EXPECT_TRUE(advanced.getValue());
    GraphicListBox &fog = list("listBoxFogOfWar");
    ASSERT_TRUE(clickForwardTo(fog, [&] { return fog.getSelectedItemIndex() == 2; }));

    GraphicLabel &name = widget<GraphicLabel>("labelGameName");
    ASSERT_TRUE(name.getEditable());
    clickWidget(name);
    for (size_t typed = 0; typed < 40 && !name.getText().empty(); ++typed) ZorvanTest::pushKeyDown(SDLK_BACKSPACE);
    typeText("Evening duel");
    ZorvanTest::pushKeyDown(SDLK_RETURN);
    const std::string gameName = name.getText();
    EXPECT_EQ("Evening duel", gameName);
    lobby->update();
    GameSettings shown;
    lobby->copyToGameSettings(&shown, true);

    // Ctrl+Shift with the language key, taken on the next pass of the loop.
    ZorvanTest::pushKeyDown(SDLK_F2, static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_LSHIFT));
    program->loop();
    ASSERT_EQ(lobby, current());
    EXPECT_EQ("deutsch", Lang::getInstance().getLanguage());
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(slots[slot].control, lobby->getListBoxControls(slot).getSelectedItemIndex()) << "slot " << slot;
    }
    EXPECT_EQ(2, fog.getSelectedItemIndex());
    EXPECT_EQ(gameName, name.getText());
    GameSettings switched;
    lobby->copyToGameSettings(&switched, true);
    // Only the host's own language follows the switch, and the names of the
    // computer players that it gives.
    EXPECT_EQ("deutsch", switched.getNetworkPlayerLanguages(0));
    switched.setNetworkPlayerLanguages(0, shown.getNetworkPlayerLanguages(0));
    for (int faction = 0; faction < switched.getFactionCount(); ++faction) {
        const std::string computerName = shown.getNetworkPlayerName(faction);
        if (computerName.rfind("AI", 0) != 0) continue;
        EXPECT_EQ("KI" + computerName.substr(2), switched.getNetworkPlayerName(faction));
        switched.setNetworkPlayerName(faction, computerName);
    }
    EXPECT_EQ(shown, switched) << shown.toString() << "\n----\n" << switched.toString();
    ZorvanTest::pushKeyDown(SDLK_F2, static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_LSHIFT));
    program->loop();
    EXPECT_EQ("english", Lang::getInstance().getLanguage());
    // The fog-of-war list is drawn where the click found it.
    menu->render();
    const std::vector<unsigned char> rgb =
        ZorvanTest::readFrameRect(fog.getX(), fog.getY(), fog.getX() + fog.getW(), fog.getY() + fog.getH());
    std::set<int> shades;
    for (size_t i = 0; i < rgb.size(); i += 3) shades.insert(rgb[i] + rgb[i + 1] * 256 + rgb[i + 2] * 65536);
    EXPECT_GT(shades.size(), 4u) << "the fog-of-war list is drawn";

    clickWidget(widget<GraphicComponent>("buttonPlayNow"));
    auto *game = dynamic_cast<Zorvan::Game::Game *>(program->getState());
    ASSERT_NE(nullptr, game) << "Play now starts the match";
    menu = nullptr;
    const GameSettings &played = *game->getGameSettings();
    EXPECT_EQ("four_meres", played.getMap());
    EXPECT_FALSE(played.getFogOfWar());
    EXPECT_EQ(gameName, played.getGameName());
    EXPECT_EQ(3, played.getFactionCount());
    const int multipliers[] = {5, 0, 30};
    for (int faction = 0; faction < 3; ++faction) {
        SCOPED_TRACE(faction);
        EXPECT_EQ(slots[faction].control, played.getFactionControl(faction));
        EXPECT_EQ(toLowerCaseBytes(slots[faction].faction), played.getFactionTypeName(faction));
        EXPECT_EQ(slots[faction].team, played.getTeam(faction));
        EXPECT_EQ(multipliers[faction], played.getResourceMultiplierIndex(faction));
    }
    EXPECT_EQ(shown, played) << shown.toString() << "\n----\n" << played.toString();
    program->setState(new MainMenu(program));
}

namespace {

// The widgets' fade-in, after which they take clicks.
void settleWidgets() {
    for (int step = 0; step < 100; ++step) GraphicComponent::update();
}

int popupLineOf(const GraphicComboBox &box, const std::string &text) {
    for (int line = 0; line < box.getPopupButtonCount(); ++line) {
        if (box.getPopupButton(line).getText() == text) return line;
    }
    return -1;
}

}  // namespace

// The pointer over the open map list shows that map's information, and only
// shows it: the chosen map's record, which the slots, the launch and the
// broadcast read, stays; closing the list brings the chosen map's text back.
TEST_F(LobbyWindow, HoveringTheMapListPreviewsWithoutChoosing) {
    MenuStateCustomGame *lobby = open();
    chooseMap(*lobby, "Twin Fords");
    const std::string chosenText = lobby->getLabelMapInfo().getText();
    ASSERT_EQ(2, lobby->getMapInfo().players);
    settleWidgets();
    GraphicComboBox &maps = widget<GraphicComboBox>("comboBoxMap");
    clickWidget(maps.getButton());
    ASSERT_TRUE(maps.getDropDownOpen());
    const int line = popupLineOf(maps, "Eight Hollows");
    ASSERT_GE(line, 0);
    const GraphicButton &entry = maps.getPopupButton(line);
    ZorvanTest::pushPointerMove(entry.getX() + entry.getW() / 2, entry.getY() + entry.getH() / 2, 750);

    EXPECT_EQ("eight_hollows", lobby->hoveredMapFile());
    EXPECT_EQ(8, lobby->getHoveredMapInfo().players);
    EXPECT_EQ(lobby->getHoveredMapInfo().desc, lobby->getLabelMapInfo().getText());
    EXPECT_NE(chosenText, lobby->getLabelMapInfo().getText());
    EXPECT_EQ(2, lobby->getMapInfo().players) << "the hover overwrote the chosen map's information";
    EXPECT_FALSE(lobby->getListBoxControls(2).getVisible()) << "a hover changes no slot row";
    lobby->update();
    GameSettings settings;
    lobby->copyToGameSettings(&settings);
    EXPECT_EQ("twin_fords", settings.getMap());
    EXPECT_EQ(2, settings.getFactionCount());

    // A click beside the list closes it and chooses nothing.
    clickWidget(widget<GraphicComponent>("labelControl"));
    EXPECT_FALSE(maps.getDropDownOpen());
    EXPECT_EQ("twin_fords", lobby->getCurrentMapFile());
    EXPECT_EQ(chosenText, lobby->getLabelMapInfo().getText());
    EXPECT_EQ(2, lobby->getMapInfo().players);
}

// The filter's arrows skip the player counts no map is made for (the shipped
// maps are for 2, 4 and 8 players), wrapping at both ends, and the map list
// and the chosen map follow the group they land on.
TEST_F(LobbyWindow, TheMapFilterStepsToTheNextCountWithMaps) {
    MenuStateCustomGame *lobby = open();
    for (int filter = 1; filter < MenuStateCustomGame::mapFilterCount; ++filter) {
        ASSERT_EQ(filter == 2 || filter == 4 || filter == 8, !lobby->getPlayerSortedMaps(filter).empty()) << filter;
    }
    GraphicListBox &filter = list("listBoxMapFilter");
    settleWidgets();
    const struct {
        int from;
        bool forward;
        int to;
    } steps[] = {{0, true, 2}, {2, true, 4}, {4, true, 8}, {8, true, 0},
                 {0, false, 8}, {8, false, 4}, {4, false, 2}, {2, false, 0}};
    for (const auto &step : steps) {
        SCOPED_TRACE(std::to_string(step.from) + (step.forward ? " forward" : " back"));
        filter.setSelectedItemIndex(step.from);
        clickWidget(step.forward ? filter.getButton2() : filter.getButton1());
        EXPECT_EQ(step.to, filter.getSelectedItemIndex());
        EXPECT_EQ(lobby->getFormattedPlayerSortedMaps(step.to).size(),
                  static_cast<size_t>(lobby->getComboBoxMap().getItemCount()));
        ASSERT_FALSE(lobby->getPlayerSortedMaps(step.to).empty());
        EXPECT_EQ(lobby->getPlayerSortedMaps(step.to).front(), lobby->getCurrentMapFile());
        if (step.to > 0) {
            EXPECT_EQ(step.to, lobby->getMapInfo().players);
        }
    }
}

namespace {

bool consoleHasLineWith(const MenuStateCustomGame &lobby, const std::string &part) {
    for (const auto &line : lobby.getConsole().getLines()) {
        if (line.text.find(part) != std::string::npos) return true;
    }
    return false;
}

// Near-white pixels of the chat line's place in a frame of the menu: the
// typed text is drawn white, the closed line's hint in grey.
int whitePixelsOfChatLine(MainMenu &menu, const ChatManager &chat) {
    menu.render();
    const std::vector<unsigned char> rgb =
        ZorvanTest::readFrameRect(chat.getXPos(), chat.getYPos() - 4, chat.getXPos() + 300, chat.getYPos() + 16);
    int white = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) white += rgb[i] > 230 && rgb[i + 1] > 230 && rgb[i + 2] > 230;
    return white;
}

}  // namespace

// In a network lobby Return opens the chat line; the typed line goes to the
// joined players, and a joined player's line shows in the host's console.
TEST_F(LobbyWindow, TheChatLineTalksWithTheJoinedPlayers) {
    MenuStateCustomGame *lobby = open(true);
    chooseMap(*lobby, "Four Meres");
    setSlots(*lobby, {ctHuman, ctNetwork});
    lobby->updateNetworkSlots();
    ZorvanTest::ChildProcess joiner(
        {python(), ZorvanTest::testSourceDir() + "/zorvan_game/network/server_peer.py", "127.0.0.1",
         std::to_string(port), "--version", getNetworkVersionString(), "--uuid", "talker", "--name", "talker",
         "--life", "60", "chat:1:evening from the joiner"},
        true);
    EXPECT_TRUE(pumpUntil(*lobby, [&] { return consoleHasLineWith(*lobby, "evening from the joiner 1"); }, 20000))
        << joiner.transcript();

    const ChatManager &chat = lobby->getChatManager();
    const int closedWhite = whitePixelsOfChatLine(*menu, chat);
    ZorvanTest::pushKeyDown(SDLK_RETURN);
    ASSERT_TRUE(chat.getEditEnabled());
    EXPECT_TRUE(lobby->isCapturingKeys());
    typeText("good luck all");
    EXPECT_EQ("good luck all", chat.getText());
    EXPECT_GT(whitePixelsOfChatLine(*menu, chat), closedWhite + 20) << "the open line shows what is typed";
    ZorvanTest::pushKeyDown(SDLK_RETURN);
    EXPECT_TRUE(chat.getText().empty());
    EXPECT_TRUE(consoleHasLineWith(*lobby, "good luck all")) << "the host sees its own line";
    std::string line;
    EXPECT_TRUE(pumpUntil(
        *lobby,
        [&] {
            while (joiner.readLine(line, 1)) {
                if (line.compare(0, 5, "text ") == 0 && line.find("good luck all") != std::string::npos) return true;
            }
            return false;
        },
        20000))
        << joiner.transcript();
    joiner.terminate();
}

// Without network slots there is nobody to talk to: Return opens no chat
// line, and the keys reach the hot keys, none of them with Shift held (the
// full console's key, F7 in the shipped bindings, here).
TEST_F(LobbyWindow, ALocalLobbyHasNoChatLineAndItsKeysAreHotKeys) {
    MenuStateCustomGame *lobby = open();
    ZorvanTest::pushKeyDown(SDLK_RETURN);
    EXPECT_FALSE(lobby->getChatManager().getEditEnabled());
    EXPECT_FALSE(lobby->isCapturingKeys());
    ZorvanTest::pushKeyDown(SDLK_F7, KMOD_LSHIFT);
    EXPECT_FALSE(lobby->getShowFullConsole());
    ZorvanTest::pushKeyDown(SDLK_F7);
    EXPECT_TRUE(lobby->getShowFullConsole());
}

namespace {

int litPixelsOver(MainMenu &menu, MenuStateCustomGame &lobby, const GraphicComponent &widget) {
    return ZorvanTest::litPixels(ZorvanTest::lobbyPixelsOver(menu, lobby, widget));
}

// Network scenarios of the user's folder, there while the object lives.
class UserScenarios {
public:
    UserScenarios() : root(Config::getInstance().getString("UserData_Root", "") + "/scenarios/") {}
    ~UserScenarios() {
        for (const std::string &file : files) std::remove(file.c_str());
        for (const std::string &name : names) {
            std::remove((root + name + "/" + name + ".xml").c_str());
            rmdir((root + name).c_str());
        }
    }
    // tail: what follows the settings in the file (the scripts).
    void add(const std::string &name, const std::string &players, const std::string &tileset,
             const std::string &fog, const std::string &tail = "") {
        Shared::PlatformCommon::createDirectoryPaths(root + name);
        std::ofstream(root + name + "/" + name + ".xml")
            << "<?xml version=\"1.0\" standalone=\"yes\"?>\n<scenario>\n<difficulty value=\"2\"/>\n<players>\n"
            << players << "</players>\n<map value=\"four_meres\"/>\n<tileset value=\"" << tileset
            << "\"/>\n<tech-tree value=\"emberfield\"/>\n<default-units value=\"true\"/>\n"
               "<default-resources value=\"true\"/>\n<default-victory-conditions value=\"true\"/>\n"
               "<fog-of-war value=\""
            << fog << "\"/>\n<shared-team-units value=\"true\"/>\n"
            << tail << "</scenario>\n";
        names.push_back(name);
    }
    // A file beside the scenario's, gone with it.
    void addFile(const std::string &name, const std::string &file, const std::string &bytes) {
        std::ofstream(root + name + "/" + file, std::ios::binary) << bytes;
        files.push_back(root + name + "/" + file);
    }


private:
    std::string root;
    std::vector<std::string> names;
    std::vector<std::string> files;
};

}  // namespace

// Ticking the network scenario puts its map, tileset, tech tree, fog of war,
// sharing and four slots onto the controls and locks them; the host's slot
// and name move to the scenario's human slot. Clearing the box gives the full
// map list back and unlocks. A scenario naming content this installation
// lacks shows the error and locks nothing.
TEST_F(LobbyWindow, ANetworkScenarioSetsUpTheLobbyAndLocksIt) {
    UserScenarios scenarios;
    scenarios.add("net_meres",
                  "<player control=\"network\" faction=\"marshfolk\" team=\"1\"/>\n"
                  "<player control=\"cpu-ultra\" faction=\"highguard\" team=\"2\" resource_multiplier=\"2.0\"/>\n"
                  "<player control=\"human\" faction=\"highguard\" team=\"1\"/>\n"
                  "<player control=\"closed\"/>\n",
                  "fenland", "explored");
    scenarios.add("net_nowhere",
                  "<player control=\"human\" faction=\"highguard\" team=\"1\"/>\n"
                  "<player control=\"network\" faction=\"marshfolk\" team=\"2\"/>\n",
                  "nowhere", "true");
    MenuStateCustomGame *lobby = open(true);
    ASSERT_EQ((std::vector<std::string>{"net_meres", "net_nowhere"}), lobby->getScenarioFiles());
    const std::string host = lobby->getHumanPlayerName(-1);
    settleWidgets();
    GraphicListBox &scenarioList = list("listBoxScenario");
    const GraphicComponent &scenarioBox = widget<GraphicComponent>("checkBoxScenario");
    EXPECT_EQ(0, litPixelsOver(*menu, *lobby, scenarioBox)) << "drawn with the advanced options only";
    clickWidget(scenarioBox);
    EXPECT_FALSE(lobby->getCheckBoxScenario().getValue()) << "what is not drawn takes no click";
    clickWidget(widget<GraphicComponent>("checkBoxAdvanced"));
    EXPECT_GT(litPixelsOver(*menu, *lobby, scenarioBox), 20);
    EXPECT_EQ(0, litPixelsOver(*menu, *lobby, scenarioList)) << "the list waits for the box";
    scenarioList.setSelectedItemIndex(0);
    clickWidget(scenarioBox);
    ASSERT_TRUE(lobby->getCheckBoxScenario().getValue());
    EXPECT_GT(litPixelsOver(*menu, *lobby, scenarioList), 20);
    ASSERT_FALSE(lobby->getMainMessageBox().getEnabled()) << lobby->getMainMessageBox().getText();

    EXPECT_EQ("four_meres", lobby->getCurrentMapFile());
    EXPECT_EQ(4, lobby->getMapInfo().players);
    EXPECT_EQ("Fenland", lobby->getListBoxTileset().getSelectedItem());
    EXPECT_EQ("Emberfield", lobby->getListBoxTechTree().getSelectedItem());
    EXPECT_EQ(1, lobby->getListBoxFogOfWar().getSelectedItemIndex()) << "explored";
    EXPECT_TRUE(widget<GraphicCheckBox>("checkBoxAllowTeamUnitSharing").getValue());
    const struct {
        ControlType control;
        const char *faction;
        const char *team;
    } expected[] = {{ctNetwork, "Marshfolk", "1"}, {ctCpuUltra, "Highguard", "2"}, {ctHuman, "Highguard", "1"}};
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(expected[slot].control, lobby->getListBoxControls(slot).getSelectedItemIndex());
        EXPECT_EQ(expected[slot].faction, lobby->getListBoxFactions(slot).getSelectedItem());
        EXPECT_EQ(expected[slot].team, lobby->getListBoxTeams(slot).getSelectedItem());
        EXPECT_FALSE(lobby->getListBoxControls(slot).getEditable());
    }
    EXPECT_EQ(ctClosed, lobby->getListBoxControls(3).getSelectedItemIndex());
    EXPECT_EQ("2.0", lobby->getListBoxRMultiplier(1).getSelectedItem()) << "the scenario's, not the level's 1.5";
    EXPECT_EQ(host, MenuStateCustomGame::withoutEditCursor(lobby->getLabelPlayerNames(2).getText()));
    EXPECT_TRUE(lobby->getLabelPlayerNames(2).getEditable());
    EXPECT_FALSE(lobby->getComboBoxMap().getEditable());
    EXPECT_FALSE(lobby->getListBoxTileset().getEditable());

    // A locked list does not step.
    clickWidget(slotList("listBoxControls", 1).getButton2());
    EXPECT_EQ(ctCpuUltra, lobby->getListBoxControls(1).getSelectedItemIndex());
    GameSettings settings;
    lobby->copyToGameSettings(&settings);
    EXPECT_EQ("net_meres", settings.getScenario());
    EXPECT_EQ("four_meres", settings.getMap());
    EXPECT_EQ("fenland", settings.getTileset());
    EXPECT_EQ(15, settings.getResourceMultiplierIndex(1));

    clickWidget(widget<GraphicComponent>("checkBoxScenario"));
    ASSERT_FALSE(lobby->getCheckBoxScenario().getValue());
    EXPECT_EQ(lobby->getPlayerSortedMaps(0).front(), lobby->getCurrentMapFile());
    EXPECT_TRUE(lobby->getComboBoxMap().getEditable());
    EXPECT_TRUE(lobby->getListBoxControls(1).getEditable());
    EXPECT_TRUE(lobby->getListBoxFogOfWar().getEditable());

    scenarioList.setSelectedItemIndex(1);
    clickWidget(widget<GraphicComponent>("checkBoxScenario"));
    ASSERT_TRUE(lobby->getMainMessageBox().getEnabled());
    EXPECT_EQ("Error detected", lobby->getMainMessageBox().getHeader());
    EXPECT_NE(std::string::npos, lobby->getMainMessageBox().getText().find("Nowhere"))
        << lobby->getMainMessageBox().getText();
    EXPECT_TRUE(lobby->getListBoxControls(1).getEditable()) << "a failed scenario locks nothing";
    EXPECT_TRUE(lobby->getComboBoxMap().getEditable());
}

// Shift held while an arrow of the faction list is clicked jumps to the next
// entry that begins with the last key typed; a computer player stepped onto
// the observers falls back to the first faction, a human may watch.
TEST_F(LobbyWindow, FactionArrowsJumpByLetterAndKeepComputersPlaying) {
    MenuStateCustomGame *lobby = open();
    widget<GraphicCheckBox>("checkBoxAllowObservers").setValue(true);
    lobby->reloadFactions(true, "");
    ASSERT_EQ((std::vector<std::string>{"highguard", "marshfolk", "*Random*", "*Observer*"}), lobby->getFactionFiles());
    setSlots(*lobby, {ctHuman, ctCpu});
    settleWidgets();
    GraphicListBox &human = slotList("listBoxFactions", 0);
    GraphicListBox &computer = slotList("listBoxFactions", 1);

    human.setSelectedItemIndex(0);
    // The window keeps the last key with the modifiers it came with.
    ZorvanTest::pushKeyDown(SDLK_h, KMOD_LSHIFT);
    clickWidget(human.getButton2());
    EXPECT_EQ("Highguard", human.getSelectedItem()) << "the only entry with h, found again";
    ZorvanTest::pushKeyDown(SDLK_h);
    clickWidget(human.getButton2());
    EXPECT_EQ("Marshfolk", human.getSelectedItem()) << "without Shift one step";

    human.setSelectedItemIndex(2);
    clickWidget(human.getButton2());
    EXPECT_EQ(MenuStateCustomGame::observerFactionName, human.getSelectedItem());
    computer.setSelectedItemIndex(2);
    clickWidget(computer.getButton2());
    EXPECT_EQ(0, computer.getSelectedItemIndex()) << computer.getSelectedItem();
}
#ifdef TALVOR_PROGRAM
namespace {

// A joining player in a game program of its own ("--connect"), over a copy
// of the shipped content whose faction highguard may hold one file more,
// with the content check switched on or, as shipped, off.
class JoiningProgram {
public:
    JoiningProgram(int port, bool changedFaction, bool contentCheck = true, const std::string &name = "joiner") {
        namespace fs = std::filesystem;
        fs::create_directories(home.file(".zorvan"));
        fs::create_directories(home.file("logs"));
        const std::string source = ZorvanTest::sourceRootDir();
        fs::create_directories(home.file("content"));
        for (const char *folder : {"data", "techs", "tilesets", "maps", "scenarios", "tutorials"}) {
            fs::copy(source + "/" + folder, home.file(std::string("content/") + folder), fs::copy_options::recursive);
        }
        if (changedFaction) {
            std::ofstream(home.file("content/techs/emberfield/factions/highguard/extra.xml")) << "<extra/>\n";
        }
        std::ofstream(home.file(".zorvan/zorvanuser.ini"))
            << "UserData_Root=" << home.file("user/") << "\nNetPlayerName=" << name << "\nEnableFTPXfer=false\n"
            << "AllowGameDataSynchCheck=" << (contentCheck ? "true" : "false") << "\n";
        const int ports = ZorvanTest::freeLoopbackPortBlock(3);
        game = std::make_unique<ZorvanTest::ChildProcess>(
            std::vector<std::string>{"env", "HOME=" + home.path(), "ALSOFT_DRIVERS=null", TALVOR_PROGRAM,
                                     "--ini-path=" + source + "/data/", "--data-path=" + home.file("content/"),
                                     "--log-path=" + home.file("logs/"), "--resolution=320x240",
                                     "--use-ports=" + std::to_string(ports) + "," + std::to_string(ports) + "," +
                                         std::to_string(ports + 2),
                                     "--connect=127.0.0.1:" + std::to_string(port)},
            true);
    }
    ~JoiningProgram() { game->terminate(); }
    // What the program wrote so far, for failure messages.
    std::string output() {
        std::string line;
        while (game->readLine(line, 0)) {
        }
        return game->transcript();
    }

private:
    ZorvanTest::TempDir home;
    std::unique_ptr<ZorvanTest::ChildProcess> game;
};

std::string slotState(ConnectionSlot *slot) {
    if (slot == nullptr) return "no slot\n";
    return "connected " + std::to_string(slot->isConnected()) + ", checked " +
           std::to_string(slot->getDataCheckReceived()) + ", map " + std::to_string(slot->getMapCRCMatches()) +
           ", tileset " + std::to_string(slot->getTilesetCRCMatches()) + ", tech " +
           std::to_string(slot->getTechCRCMatches()) + "\n";
}

// The host's content check, on for one test.
struct HostContentCheck {
    HostContentCheck() { Config::getInstance().setBool("AllowGameDataSynchCheck", true, true); }
    ~HostContentCheck() { Config::getInstance().setBool("AllowGameDataSynchCheck", false, true); }
};

// Two players join as the game program does, one named in three scripts, one
// with a 31-byte name; before they touch anything the host shows each ready,
// under its name as the name rule takes it.
TEST_F(LobbyWindow, FreshJoinersAreShownReadyUnderTheirNames) {
    MenuStateCustomGame *lobby = openWithThreeNetworkSlots();
    ServerInterface *server = NetworkManager::getInstance().getServerInterface();
    JoiningProgram scripts(port, false, false, "Jürgen Жук 中文");
    JoiningProgram longName(port, false, false, "abcdefghijklmnopqrstuvwxyz01234");
    const std::set<std::string> expected{"Jürgen Жук 中文", "abcdefghijklmnop"};
    const auto shown = [&] {
        std::set<std::string> names;
        for (int slot : {2, 3, 4}) {
            ConnectionSlot *connection = server->getSlot(slot, true);
            if (connected(slot) && connection->getNetworkPlayerStatus() == npstReady) {
                names.insert(lobby->getLabelPlayerNames(slot).getText());
            }
        }
        return names;
    };
    EXPECT_TRUE(pumpUntil(*lobby, [&] { return shown() == expected; }, 90000))
        << testing::PrintToString(shown()) << scripts.output() << longName.output();
}

// With the host's own content check on at both ends, a joined player whose
// tech tree differs stops Play now with "Data Mismatch Error"; once the
// player there has the host's copy, the launch is no longer refused for it.
TEST_F(LobbyWindow, AJoinedPlayerWithOtherContentStopsPlayNowUntilItsCopyMatches) {
    const HostContentCheck hostCheck;
    MenuStateCustomGame *lobby = openLobbyForOneJoiner();
    ServerInterface *server = NetworkManager::getInstance().getServerInterface();
    const auto checked = [&](bool wantMatch) {
        ConnectionSlot *slot = server->getSlot(1, true);
        return slot != nullptr && slot->isConnected() && slot->getDataCheckReceived() &&
               slot->allCRCsMatch() == wantMatch;
    };
    {
        JoiningProgram differing(port, true);
        ASSERT_TRUE(pumpUntil(*lobby, [&] { return checked(false); }, 60000))
            << "the player joins and differs: " << slotState(server->getSlot(1, true)) << differing.output();
        EXPECT_FALSE(server->getSlot(1, true)->getTechCRCMatches());
        lobby->PlayNow(false);
        ASSERT_EQ(lobby, current()) << "the launch was refused";
        EXPECT_TRUE(lobby->getMainMessageBox().getEnabled());
        EXPECT_EQ("Data Mismatch Error", lobby->getMainMessageBox().getHeader());
        const GraphicComponent *ok = lobby->getMainMessageBox().getButton(0);
        ASSERT_NE(nullptr, ok);
        lobby->mouseClick(ok->getX() + ok->getW() / 2, ok->getY() + ok->getH() / 2, Shared::Platform::mbLeft);
    }
    ASSERT_TRUE(pumpUntil(*lobby, [&] {
        ConnectionSlot *slot = server->getSlot(1, true);
        return slot == nullptr || !slot->isConnected();
    }, 30000));
    JoiningProgram same(port, false);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return checked(true); }, 60000))
        << "the player joins with the host's copy: " << slotState(server->getSlot(1, true)) << same.output();
}

// Every line the lobby's console showed while it was watched: a line leaves
// the console after its time-out, so the lines are gathered on every pass.
class ConsoleLog {
public:
    explicit ConsoleLog(const MenuStateCustomGame &lobby) : lobby(lobby) {}
    void gather() {
        for (const auto &line : lobby.getConsole().getLines()) seen.insert(std::make_pair(line.timeStamp, line.text));
    }
    int linesWith(const std::string &text) const {
        int count = 0;
        for (const auto &line : seen) count += line.second.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    // How often the one line with the part that came most often came.
    int mostRepeatsOfALineWith(const std::string &part) const {
        std::map<std::string, int> repeats;
        int most = 0;
        for (const auto &line : seen) {
            if (line.second.find(part) != std::string::npos) most = std::max(most, ++repeats[line.second]);
        }
        return most;
    }
    std::string text() const {
        std::string all;
        for (const auto &line : seen) all += line.second + "\n";
        return all;
    }

private:
    const MenuStateCustomGame &lobby;
    std::set<std::pair<float, std::string>> seen;
};

// With the content check on, the players are told of what a joined player's
// status says, for each status: nothing of the map or the tileset (which
// match) while the status is still on its way, and the tech tree's mismatch
// again for a player who joins again with the same copy. (The console keeps
// the last lines of a report, each a file that differs.)
TEST_F(LobbyWindow, EachContentMismatchAJoinedPlayerReportsIsToldAndNothingElse) {
    const HostContentCheck hostCheck;
    MenuStateCustomGame *lobby = openLobbyForOneJoiner();
    ServerInterface *server = NetworkManager::getInstance().getServerInterface();
    ConsoleLog console(*lobby);
    const auto watch = [&](const std::function<bool()> &done) {
        return [&console, done] {
            console.gather();
            return done();
        };
    };
    const auto slotGone = [&] {
        ConnectionSlot *slot = server->getSlot(1, true);
        return slot == nullptr || !slot->isConnected();
    };
    const std::string fileLine = " file [";
    int reportsBefore = 0;
    for (int join = 1; join <= 2; ++join) {
        ASSERT_TRUE(pumpUntil(*lobby, watch(slotGone), 30000)) << "the last player left";
        JoiningProgram differing(port, true);
        ASSERT_TRUE(pumpUntil(*lobby, watch([&] { return console.mostRepeatsOfALineWith(fileLine) > reportsBefore; }),
                              60000))
            << "join " << join << ": " << slotState(server->getSlot(1, true)) << console.text()
            << differing.output();
        pumpUntil(*lobby, watch([] { return false; }), 2000);
        reportsBefore = console.mostRepeatsOfALineWith(fileLine);
        EXPECT_EQ(0, console.linesWith("map CRC mismatch")) << console.text();
        EXPECT_EQ(0, console.linesWith("tile CRC mismatch")) << console.text();
    }
}

// As shipped, with the content check off at both ends, the host never asks a
// joined player for its content, however much that differs.
TEST_F(LobbyWindow, WithTheCheckOffAsShippedTheHostAsksNoJoinedPlayerForItsContent) {
    MenuStateCustomGame *lobby = open(true);
    chooseMap(*lobby, "Twin Fords");
    setSlots(*lobby, {ctHuman, ctNetwork});
    lobby->updateNetworkSlots();
    ServerInterface *server = NetworkManager::getInstance().getServerInterface();
    JoiningProgram differing(port, true, false);
    ASSERT_TRUE(pumpUntil(*lobby, [&] {
        ConnectionSlot *slot = server->getSlot(1, true);
        return slot != nullptr && slot->isConnected() && slot->isHandshakeComplete();
    }, 60000)) << "the player joins: " << slotState(server->getSlot(1, true)) << differing.output();
    pumpUntil(*lobby, [] { return false; }, 3000);
    ConnectionSlot *slot = server->getSlot(1, true);
    ASSERT_NE(nullptr, slot);
    EXPECT_TRUE(slot->isConnected()) << differing.output();
    EXPECT_FALSE(slot->getDataCheckReceived()) << slotState(slot);
}

}  // namespace
#endif

namespace {

struct Rgb {
    int r, g, b;
};

// Pixels the lobby alone draws over a widget's place whose colour is near
// the given one (the text's full-strength pixels; its edges blend).
int pixelsNear(MainMenu &menu, MenuStateCustomGame &lobby, const GraphicComponent &widget, Rgb colour) {
    const std::vector<unsigned char> rgb = ZorvanTest::lobbyPixelsOver(menu, lobby, widget);
    int near = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        near += std::abs(rgb[i] - colour.r) < 40 && std::abs(rgb[i + 1] - colour.g) < 40 &&
                std::abs(rgb[i + 2] - colour.b) < 40;
    }
    return near;
}

// The first pixels of data/core/faction_textures/faction0.tga and 1, as
// ImageMagick reads them.
constexpr Rgb playerOneRed{220, 30, 30};
constexpr Rgb playerTwoBlue{30, 70, 230};
constexpr Rgb white{255, 255, 255};

}  // namespace

// The slot numbers stand in their players' colours, each team list shows its
// team in that player's colour, the observers' team in white.
TEST_F(LobbyWindow, SlotsAndTeamsAreDrawnInThePlayersColours) {
    MenuStateCustomGame *lobby = open();
    chooseMap(*lobby, "Four Meres");
    widget<GraphicCheckBox>("checkBoxAllowObservers").setValue(true);
    lobby->reloadFactions(true, "");
    setSlots(*lobby, {ctHuman, ctCpu, ctCpu});
    slotList("listBoxTeams", 1).setSelectedItemIndex(1);
    slotList("listBoxFactions", 2).setSelectedItem(MenuStateCustomGame::observerFactionName);
    lobby->update();
    settleWidgets();
    ASSERT_EQ(8, slotList("listBoxTeams", 2).getSelectedItemIndex()) << "an observer watches from team 9";

    EXPECT_GT(pixelsNear(*menu, *lobby, widget<GraphicLabel>("labelPlayers0"), playerOneRed), 10);
    EXPECT_EQ(0, pixelsNear(*menu, *lobby, widget<GraphicLabel>("labelPlayers0"), playerTwoBlue));
    EXPECT_GT(pixelsNear(*menu, *lobby, widget<GraphicLabel>("labelPlayers1"), playerTwoBlue), 10);
    EXPECT_GT(pixelsNear(*menu, *lobby, slotList("listBoxTeams", 1), playerTwoBlue), 5) << "team 2";
    EXPECT_GT(pixelsNear(*menu, *lobby, slotList("listBoxTeams", 2), white), 5) << "the observers";
    EXPECT_EQ(0, pixelsNear(*menu, *lobby, slotList("listBoxTeams", 2), playerOneRed));
}

// A slot label long enough to reach the names pushes every name to one x,
// two units right of that label's text.
TEST_F(LobbyWindow, ALongSlotLabelPushesAllNamesToOneColumn) {
    MenuStateCustomGame *lobby = open();
    GraphicLabel &names0 = widget<GraphicLabel>("labelPlayerNames0");
    const int layoutX = names0.getX();
    lobby->render();
    EXPECT_EQ(layoutX, names0.getX()) << "the numbers alone reach no name";
    GraphicLabel &longLabel = widget<GraphicLabel>("labelPlayers3");
    longLabel.setText("a slot label of some length");
    lobby->render();
    longLabel.setText("4");
    EXPECT_GT(names0.getX(), layoutX + 40);
    for (int slot = 1; slot < 8; ++slot) {
        EXPECT_EQ(names0.getX(), widget<GraphicLabel>("labelPlayerNames" + std::to_string(slot)).getX()) << slot;
    }
}

// In a network game the host's slot carries its status icon; a local game
// draws none.
TEST_F(LobbyWindow, StatusIconsShowOnlyInANetworkGame) {
    MenuStateCustomGame *local = open();
    setSlots(*local, {ctHuman, ctCpu});
    local->update();
    settleWidgets();
    const int localLit = litPixelsOver(*menu, *local, widget<GraphicLabel>("labelPlayerStatus0"));
    local->returnToParentMenu();

    MenuStateCustomGame *lobby = open(true);
    chooseMap(*lobby, "Four Meres");
    setSlots(*lobby, {ctHuman, ctNetwork});
    lobby->updateNetworkSlots();
    lobby->update();
    settleWidgets();
    EXPECT_GT(litPixelsOver(*menu, *lobby, widget<GraphicLabel>("labelPlayerStatus0")), localLit + 30) << "the host is still setting up";
}

// The open list of saved setups lies over the Delete and Load buttons: a
// click on one of its lines chooses that setup and reaches nothing under it.
TEST_F(LobbyWindow, AClickOnAnOpenListReachesNothingUnderIt) {
    MenuStateCustomGame *lobby = open();
    const std::string folder = Config::getInstance().getString("UserData_Root", "") + "/setups/";
    GraphicLabel &name = widget<GraphicLabel>("labelSaveSetupName");
    for (const char *typed : {"overlap one", "overlap two"}) {
        name.setText(typed);
        clickOn(*lobby, widget<GraphicComponent>("buttonSaveSetup"));
    }
    GraphicComboBox &setups = widget<GraphicComboBox>("comboBoxLoadSetup");
    // Its arrow at the right end opens it.
    lobby->mouseClick(setups.getX() + setups.getW() - setups.getH() / 2, setups.getY() + setups.getH() / 2,
                      Shared::Platform::mbLeft);
    ASSERT_TRUE(setups.getDropDownOpen());
    const GraphicComponent &deleteButton = widget<GraphicComponent>("buttonDeleteSetup");
    int line = -1;
    for (int at = 0; at < setups.getPopupButtonCount() && line < 0; ++at) {
        const GraphicButton &entry = setups.getPopupButton(at);
        const int x = entry.getX() + entry.getW() / 2, y = entry.getY() + entry.getH() / 2;
        if (x >= deleteButton.getX() && x <= deleteButton.getX() + deleteButton.getW() && y >= deleteButton.getY() &&
            y <= deleteButton.getY() + deleteButton.getH()) {
            line = at;
        }
    }
    ASSERT_GE(line, 0) << "no line of the list lies over Delete";
    const std::string chosen = setups.getPopupButton(line).getText();
    clickOn(*lobby, setups.getPopupButton(line));
    EXPECT_FALSE(setups.getDropDownOpen());
    EXPECT_EQ(chosen, setups.getSelectedItem());
    EXPECT_TRUE(Shared::PlatformCommon::fileExists(folder + "overlap one.qvg"));
    EXPECT_TRUE(Shared::PlatformCommon::fileExists(folder + "overlap two.qvg"));
    EXPECT_FALSE(consoleHasLineStartingWith(*lobby, "X ")) << lastConsoleLine(*lobby);
}

// A joined player's asked-for name, once the host took it, is what the
// lobby shows and the settings carry, update after update; the next player
// in the slot starts from its own name again.
TEST_F(LobbyWindow, ANameAPlayerAskedForStays) {
    MenuStateCustomGame *lobby = open(true);
    chooseMap(*lobby, "Four Meres");
    setSlots(*lobby, {ctHuman, ctNetwork});
    lobby->updateNetworkSlots();
    ServerInterface *server = NetworkManager::getInstance().getServerInterface();
    auto joiner = peer("asker");
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getLabelPlayerNames(1).getText() == "asker"; }, 20000))
        << joiner->transcript();
    server->setSwitchSetupRequest(1, new SwitchSetupRequest("", 1, -1, -1, "Renamed", 0,
                                                            SwitchSetupRequest::ssrft_NetworkPlayerName, "english"));
    for (int pass = 0; pass < 5; ++pass) lobby->update();
    EXPECT_EQ("Renamed", lobby->getLabelPlayerNames(1).getText());
    GameSettings settings;
    lobby->copyToGameSettings(&settings);
    EXPECT_EQ("Renamed", settings.getNetworkPlayerName(1));
    // A name that names nobody leaves the row as it is, never blank.
    for (const char *nobody : {"???", "   ", ""}) {
        server->setSwitchSetupRequest(1, new SwitchSetupRequest("", 1, -1, -1, nobody, 0,
                                                                SwitchSetupRequest::ssrft_NetworkPlayerName, "english"));
        for (int pass = 0; pass < 5; ++pass) lobby->update();
        EXPECT_EQ("Renamed", lobby->getLabelPlayerNames(1).getText()) << "[" << nobody << "]";
    }

    joiner->terminate();
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getLabelPlayerNames(1).getText().empty(); }, 20000));
    auto next = peer("next");
    EXPECT_TRUE(pumpUntil(*lobby, [&] { return lobby->getLabelPlayerNames(1).getText() == "next"; }, 20000))
        << next->transcript();
    next->terminate();
}

// Players who join one after another fill the free network slots from the
// lowest up, and a slot given up is the next one taken.
TEST_F(LobbyWindow, JoinersTakeTheLowestFreeSlot) {
    MenuStateCustomGame *lobby = open(true);
    chooseMap(*lobby, "Eight Hollows");
    setSlots(*lobby, {ctHuman, ctCpu, ctNetwork, ctNetwork, ctNetwork, ctNetwork});
    lobby->updateNetworkSlots();
    ServerInterface *server = NetworkManager::getInstance().getServerInterface();
    auto connected = [&](int slot) {
        ConnectionSlot *connection = server->getSlot(slot, true);
        return connection != nullptr && connection->isConnected() && connection->isHandshakeComplete();
    };
    std::vector<std::unique_ptr<ZorvanTest::ChildProcess>> joiners;
    for (int slot : {2, 3, 4}) {
        joiners.push_back(peer("joiner" + std::to_string(slot)));
        ASSERT_TRUE(pumpUntil(*lobby, [&] { return connected(slot); }, 20000))
            << "slot " << slot << "\n" << joiners.back()->transcript();
        EXPECT_FALSE(connected(slot + 1));
    }
    joiners.front()->terminate();
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return !connected(2); }, 20000));
    joiners.push_back(peer("again"));
    EXPECT_TRUE(pumpUntil(*lobby, [&] { return connected(2); }, 20000)) << joiners.back()->transcript();
    EXPECT_FALSE(connected(5));
    for (auto &joiner : joiners) joiner->terminate();
}

namespace {

// An uncompressed 24-bit TGA of the given size, its left half one colour and
// its right half another.
std::string halvedPicture(int w, int h, Rgb left, Rgb right) {
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(w & 0xff);
    bytes[13] = static_cast<char>(w >> 8);
    bytes[14] = static_cast<char>(h & 0xff);
    bytes[15] = static_cast<char>(h >> 8);
    bytes[16] = 24;
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            const Rgb &colour = column < w / 2 ? left : right;
            bytes += static_cast<char>(colour.b);
            bytes += static_cast<char>(colour.g);
            bytes += static_cast<char>(colour.r);
        }
    }
    return bytes;
}

int pixelsNearIn(const std::vector<unsigned char> &rgb, Rgb colour) {
    int near = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        near += std::abs(rgb[i] - colour.r) < 40 && std::abs(rgb[i + 1] - colour.g) < 40 &&
                std::abs(rgb[i + 2] - colour.b) < 40;
    }
    return near;
}

// The map preview's square beside the slots, 150 units from (5, 260).
constexpr int previewX = 5;
constexpr int previewY = 260;
constexpr int previewSide = 150;

// The map picture drawn in that square: the map's surfaces in several
// colours, no plain white; and nothing of it below the square.
void expectMapPictureInItsSquare(MainMenu &menu, MenuStateCustomGame &lobby) {
    const std::vector<unsigned char> inside = ZorvanTest::lobbyPixelsIn(menu, lobby, previewX, previewY, previewSide, previewSide);
    EXPECT_GE(ZorvanTest::coloursCovering(inside, 0.02), 3) << "the map's surfaces";
    EXPECT_LT(ZorvanTest::nearWhiteShare(inside), 0.3);
    EXPECT_GT(ZorvanTest::litPixels(inside), previewSide * previewSide * 3 / 4) << "the square is filled";
    // (Above the console's lines, which start at the bottom.)
    EXPECT_EQ(0, ZorvanTest::litPixels(ZorvanTest::lobbyPixelsIn(menu, lobby, previewX, previewY - 110, previewSide, 108)))
        << "nothing of the map below its square";
}

}  // namespace

// Opened from Custom game, the lobby draws the map of its shipped setup in
// the preview's square, and the own faction's picture (here a network
// scenario's) at 800, 600.
TEST_F(LobbyWindow, TheMapPreviewAndTheFactionPictureShowTheirPictures) {
    MenuStateCustomGame *lobby = openFromCustomGame();
    ASSERT_NE(nullptr, lobby);
    ASSERT_EQ("twin_fords", lobby->getCurrentMapFile());
    lobby->update();
    settleWidgets();
    menu->render();
    expectMapPictureInItsSquare(*menu, *lobby);
    lobby->returnToParentMenu();

    constexpr Rgb red{220, 30, 30};
    constexpr Rgb blue{30, 70, 230};
    UserScenarios scenarios;
    scenarios.add("net_pictured",
                  "<player control=\"human\" faction=\"highguard\" team=\"1\"/>\n"
                  "<player control=\"network\" faction=\"marshfolk\" team=\"2\"/>\n"
                  "<player control=\"closed\"/>\n<player control=\"closed\"/>\n",
                  "fenland", "true", "<scripts/>\n");
    scenarios.addFile("net_pictured", "preview_screen.tga", halvedPicture(64, 32, red, blue));
    MenuStateCustomGame *pictured = openWithTheOnlyScenario("net_pictured");
    ASSERT_NE(nullptr, pictured);
    pictured->update();
    settleWidgets();
    const std::vector<unsigned char> left = ZorvanTest::lobbyPixelsIn(*menu, *pictured, 800, 600, 100, 150);
    const std::vector<unsigned char> right = ZorvanTest::lobbyPixelsIn(*menu, *pictured, 900, 600, 100, 150);
    EXPECT_GT(pixelsNearIn(left, red), 100 * 150 * 3 / 4) << "the picture's left half";
    EXPECT_GT(pixelsNearIn(right, blue), 100 * 150 * 3 / 4) << "the picture's right half";
}

namespace {

const char *const previewRoleVariable = "ZORVAN_PREVIEW_ROLE";

}  // namespace

// Run only in a process of its own (the test below): whether the driver
// draws previews into textures is decided at the first preview of a process.
// With "LegacyMapPreviewRendering" the map is drawn straight onto the screen
// every frame, into the same square.
TEST_F(LobbyWindow, LegacyRoleDrawsTheMapIntoItsSquare) {
    if (!ZorvanTest::inTestRole(previewRoleVariable, "legacy")) GTEST_SKIP() << "runs only inside the legacy test";
    Config::getInstance().setBool("LegacyMapPreviewRendering", true, true);
    MenuStateCustomGame *lobby = open();
    chooseMap(*lobby, "Twin Fords");
    lobby->update();
    settleWidgets();
    menu->render();
    expectMapPictureInItsSquare(*menu, *lobby);
}

TEST(LegacyMapPreview, TheHostLobbyDrawsTheMapIntoItsSquare) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    ZorvanTest::ChildProcess run({"env", std::string(previewRoleVariable) + "=legacy", ZorvanTest::ownProgramPath(),
                                  "--gtest_filter=LobbyWindow.LegacyRoleDrawsTheMapIntoItsSquare"},
                                 true);
    std::string line;
    while (run.readLine(line, 300000)) {
    }
    int exitCode = -1;
    EXPECT_TRUE(run.waitForExit(30000, &exitCode)) << run.transcript();
    EXPECT_EQ(0, exitCode) << run.transcript();
    EXPECT_NE(std::string::npos, run.transcript().find("[  PASSED  ] 1 test")) << run.transcript();
}

// A language switch and back: every widget keeps the kind of font it was
// given, made anew in the language; the slot number stays as tall on the
// screen (in both languages), the column header too.
TEST_F(LobbyWindow, ALanguageSwitchAndBackKeepsEveryWidgetsFont) {
    MenuStateCustomGame *lobby = open();
    chooseMap(*lobby, "Four Meres");
    lobby->update();
    settleWidgets();
    const GraphicComponent &number = widget<GraphicComponent>("labelPlayers0");
    const GraphicComponent &header = widget<GraphicComponent>("labelControl");
    const auto heightOf = [&](const GraphicComponent &label, int w) {
        return ZorvanTest::litRows(ZorvanTest::lobbyPixelsIn(*menu, *lobby, label.getX(), label.getY() - 10, w, 40), w);
    };
    const std::map<std::string, std::string> before = ZorvanTest::fontKindsOf("CustomGame");
    ASSERT_EQ("menuFontVeryBig / menuFontVeryBig3D", before.at("labelPlayers0"));
    ASSERT_EQ("menuFontBig / menuFontBig3D", before.at("labelControl"));
    const int numberHeight = heightOf(number, 25);
    const int headerHeight = heightOf(header, 120);
    ASSERT_GT(numberHeight, 10);

    start.window->switchLanguage("deutsch");
    ASSERT_EQ("deutsch", Lang::getInstance().getLanguage());
    ASSERT_EQ(lobby, current());
    EXPECT_EQ("", ZorvanTest::fontKindChanges(before, ZorvanTest::fontKindsOf("CustomGame")));
    EXPECT_EQ(numberHeight, heightOf(number, 25)) << "the slot number in German";

    start.window->switchLanguage("english");
    ASSERT_EQ("english", Lang::getInstance().getLanguage());
    EXPECT_EQ("", ZorvanTest::fontKindChanges(before, ZorvanTest::fontKindsOf("CustomGame")));
    EXPECT_EQ(numberHeight, heightOf(number, 25));
    EXPECT_EQ(headerHeight, heightOf(header, 120));
}

// The set-up list's first entry and the map summary are in the language the
// player switched to, the choices unchanged.
TEST_F(LobbyWindow, ALanguageSwitchRenewsTheSetupListAndTheMapSummary) {
    MenuStateCustomGame *lobby = open();
    chooseMap(*lobby, "Four Meres");
    lobby->update();
    const auto &setups = widget<GraphicComboBox>("comboBoxLoadSetup");
    const auto &summary = widget<GraphicLabel>("labelMapInfo");
    ASSERT_EQ("Last setup", setups.getSelectedItem());
    ASSERT_NE(std::string::npos, summary.getText().find("Max players"));
    start.window->switchLanguage("deutsch");
    EXPECT_EQ("Letzte Einstellung", setups.getSelectedItem());
    EXPECT_NE(std::string::npos, summary.getText().find("Höchstzahl Spieler")) << summary.getText();
    EXPECT_EQ("four_meres", lobby->getCurrentMapFile());
    start.window->switchLanguage("english");
    EXPECT_EQ("Last setup", setups.getSelectedItem());
    EXPECT_NE(std::string::npos, summary.getText().find("Max players")) << summary.getText();
}

// A network scenario is listed by its summary; one the match cannot load (no
// scripts) is refused at Play now, before the joined player hears of a
// launch: the host reads why, the player that a game cannot start.
TEST_F(LobbyWindow, ANetworkScenarioThatDoesNotLoadIsRefusedBeforeTheLaunch) {
    UserScenarios scenarios;
    scenarios.add("net_scriptless",
                  "<player control=\"human\" faction=\"highguard\" team=\"1\"/>\n"
                  "<player control=\"network\" faction=\"marshfolk\" team=\"2\"/>\n"
                  "<player control=\"closed\"/>\n<player control=\"closed\"/>\n",
                  "fenland", "true");
    MenuStateCustomGame *lobby = openWithTheOnlyScenario("net_scriptless");
    ASSERT_NE(nullptr, lobby);
    auto joiner = peer("scripted");
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return connected(1); }, 20000)) << joiner->transcript();

    lobby->PlayNow(false);
    ASSERT_EQ(lobby, current()) << "the launch was refused";
    ASSERT_TRUE(lobby->getMainMessageBox().getEnabled());
    const std::string &box = lobby->getMainMessageBox().getText();
    EXPECT_EQ(0u, box.find(Lang::getInstance().getString("NetworkScenarioDoesNotLoad"))) << box;
    EXPECT_NE(std::string::npos, box.find("scripts")) << box;
    EXPECT_EQ(std::string::npos, box.find("In [")) << "no trace line: " << box;
    EXPECT_EQ(std::string::npos, box.find("Stack Trace")) << box;
    std::string line;
    bool told = false;
    bool launched = false;
    pumpUntil(*lobby, [&] {
        while (joiner->readLine(line, 1)) {
            told = told || (line.rfind("text ", 0) == 0 && line.find("does not load") != std::string::npos);
            launched = launched || line.rfind("launch 4 ", 0) == 0;
        }
        return told;
    }, 10000);
    EXPECT_TRUE(told) << joiner->transcript();
    EXPECT_FALSE(launched) << joiner->transcript();
    joiner->terminate();
}
