// The joining player's lobby in the program's window (run under Xvfb) over
// the shipped content, joined to a host of the test's own on 127.0.0.1 that
// speaks the host's side message by message: the road in through the join
// screen, the host's set-up on screen, the own slot's faction and team sent
// to the host, hostile settings refused, and the match started by the host.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../main/program_window_start.h"
#include "../../network/test_host.h"
#include "child_process.h"
#include "ftp_test_client.h"
#include "../screen_pump.h"
#include "lobby_screen_checks.h"
#include "temp_dir.h"
#include "facilities/game_util.h"
#include "facilities/graphic_component.h"
#include "game/game.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "global/metrics.h"
#include "menu/browser/menu_state_masterserver.h"
#include "menu/lobby/menu_state_connected_game.h"
#include "menu/lobby/menu_state_join_game.h"
#include "menu/main_menu.h"
#include "network/client_interface.h"
#include "network/mod_catalogue.h"
#include "network/network_manager.h"
#include "network/network_message_intro.h"
#include "network/network_message_launch.h"
#include "network/network_message_ready.h"
#include "network/network_message_synch_network_game_data.h"
#include "network/network_message_text.h"
#include "network/switch_setup_request.h"
#include "platform/common/folder_checksum.h"
#include "platform/posix/miniftpserver.h"
#include "sound/sound_renderer.h"
#include "util/checksum.h"

using namespace Zorvan::Game;
using ZorvanTest::TestHost;

#ifndef TALVOR_PROGRAM
#define TALVOR_PROGRAM ""
#endif

namespace {

// The host and the player (slot 1) over the shipped content.
GameSettings twoPlayerSetup(const std::string &tech) {
    GameSettings settings;
    settings.setMap("twin_fords");
    settings.setTileset("fenland");
    settings.setTech(tech);
    settings.setFactionCount(2);
    const char *names[] = {"host player", "Bees"};
    for (int faction = 0; faction < 2; ++faction) {
        settings.setStartLocationIndex(faction, faction);
        settings.setFactionControl(faction, ctNetwork);
        settings.setFactionTypeName(faction, faction == 0 ? "highguard" : "marshfolk");
        settings.setTeam(faction, faction);
        settings.setResourceMultiplierIndex(faction, 5);
        settings.setNetworkPlayerName(faction, names[faction]);
    }
    return settings;
}

class ClientLobbyWindow : public ZorvanTest::ProgramWindowTest<> {
protected:
    static void SetUpTestSuite() {
        const bool opened = start.openAtTopMenu(1000, 750, [](Config &config) {
            config.setString("NetPlayerName", "Bees", true);
            config.setBool("EnableFTPXfer", false, true);
        });
        if (!opened) return;
        program = start.program;
    }

    // The join screen opened as "--connect=127.0.0.1:PORT" opens it, while
    // the host greets the player as slot 1.
    MenuStateConnectedGame *join(bool matchRunning = false, int fileServerPort = 61358) {
        auto *joinScreen = new MenuStateJoinGame(program, menu, true, "127.0.0.1", host.port);
        menu->setState(joinScreen);
        std::thread greeter = greet(matchRunning, fileServerPort);
        MenuStateConnectedGame *lobby = awaitLobby(*joinScreen, greeter);
        if (lobby == nullptr) ADD_FAILURE() << "no lobby: " << joinScreen->getConnectError();
        return lobby;
    }
    // The host's side of the greeting, on a thread of its own.
    std::thread greet(bool matchRunning = false, int fileServerPort = 61358) {
        return std::thread([=] {
            if (!host.accept()) return;
            NetworkMessageIntro intro(77, getNetworkVersionString(), "host player", 1, 1, 0, fileServerPort,
                                      "english", matchRunning ? 1 : 0, "host-uuid", getPlatformNameString());
            host.send(intro);
        });
    }
    // The lobby the screen that connected opens; the greeting is awaited
    // over the updates that follow the connect.
    MenuStateConnectedGame *awaitLobby(MenuState &connecting, std::thread &greeter) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (menu->getCurrentScreen() == &connecting && std::chrono::steady_clock::now() < until) {
            connecting.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        greeter.join();
        return dynamic_cast<MenuStateConnectedGame *>(menu->getCurrentScreen());
    }

    static GameSettings hostSetup(const std::string &tech = "emberfield") { return twoPlayerSetup(tech); }
    // The joined lobby showing the host's set-up on the map with an open
    // network seat in slot 3; null when it never showed.
    MenuStateConnectedGame *joinWithAnOpenSeat(const std::string &map) {
        MenuStateConnectedGame *lobby = join();
        if (lobby == nullptr) return nullptr;
        GameSettings setup = hostSetup();
        setup.setMap(map);
        addThirdFaction(setup, 3, ctNetwork, "highguard");
        setup.setNetworkPlayerName(2, "???");
        sendSetup(setup);
        return pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }) ? lobby : nullptr;
    }
    // A third faction, of team 3, in the slot.
    static void addThirdFaction(GameSettings &settings, int slot, ControlType control, const std::string &faction) {
        settings.setFactionCount(3);
        settings.setStartLocationIndex(2, slot);
        settings.setFactionControl(2, control);
        settings.setFactionTypeName(2, faction);
        settings.setTeam(2, 2);
    }
    // The screen the player is on once the host, its set-up shown, went
    // away; null when the set-up never showed.
    MenuState *screenAfterTheHostLeft(MenuStateConnectedGame &lobby) {
        sendSetup(hostSetup());
        if (!pumpUntil(lobby, [&] { return lobby.getShownSettingsValid(); })) return nullptr;
        host.connection.reset();
        pumpUntil(lobby, [&] { return menu->getCurrentScreen() != &lobby; });
        return menu->getCurrentScreen();
    }
    // A headless server's set-up on the 4-player map that this player (its
    // session key 77) administers.
    static GameSettings adminSetup() {
        GameSettings setup = hostSetup();
        setup.setMap("four_meres");
        setup.setMasterserver_admin(77);
        return setup;
    }
    void sendSetup(const GameSettings &settings, int8_t type = nmtBroadCastSetup) {
        NetworkMessageLaunch launch(settings, type);
        host.send(launch);
    }
    bool pumpUntil(MenuStateConnectedGame &lobby, const std::function<bool()> &done, int millis = 5000) {
        return ZorvanTest::pumpUntil(lobby, done, millis);
    }
    // The chat texts the host gets, until there are atLeast or the lobby
    // stayed quiet for tries half seconds.
    std::vector<std::unique_ptr<NetworkMessageText>> hostTexts(MenuStateConnectedGame &lobby, size_t atLeast,
                                                               int tries = 20) {
        std::vector<std::unique_ptr<NetworkMessageText>> texts;
        for (; tries > 0 && texts.size() < atLeast; --tries) {
            if (!pumpUntil(lobby, [&] { return host.hasData(0); }, 500)) continue;
            std::unique_ptr<NetworkMessage> message = host.read();
            if (auto *chat = dynamic_cast<NetworkMessageText *>(message.get())) {
                message.release();
                texts.emplace_back(chat);
            }
        }
        return texts;
    }
    // The bright pixels of the console's rows below the download bars'
    // column, before and after the host says a line wider than the screen.
    void expectConsoleLeftOfTheBars(MenuStateConnectedGame &lobby, const GraphicComponent &cancel, int columnWidth) {
        const Console &console = lobby.getConsole();
        const int bottom = console.getYPos();
        const int height = cancel.getY() - 2 * console.getLineHeight() - bottom;
        const auto brightPixels = [&] {
            const std::vector<unsigned char> rgb =
                ZorvanTest::lobbyPixelsIn(*menu, lobby, cancel.getX(), bottom, columnWidth, height);
            int count = 0;
            for (size_t at = 0; at + 2 < rgb.size(); at += 3) {
                if (rgb[at] > 200 && rgb[at + 1] > 200 && rgb[at + 2] > 200) ++count;
            }
            return count;
        };
        const int before = brightPixels();
        std::string wide;
        for (int word = 0; word < 40; ++word) wide += "WWWW ";
        NetworkMessageText said(wide, -1, -1, "");
        host.send(said);
        ASSERT_TRUE(pumpUntil(lobby, [&] {
            for (const std::string &line : consoleTexts(lobby)) {
                if (line.find("WWWW WWWW") != std::string::npos) return true;
            }
            return false;
        }));
        pumpUntil(lobby, [] { return false; }, 300);
        EXPECT_LE(brightPixels(), before + 20) << "console text under the download bars' column";
    }
    static std::vector<std::string> consoleTexts(const MenuState &lobby) {
        std::vector<std::string> lines;
        const Console &console = lobby.getConsole();
        for (int line = 0; line < console.getLineCount(); ++line) lines.push_back(console.getLineItem(line).text);
        return lines;
    }
    // The host's settings with the CRCs of the shipped content, so that only
    // what a test changes differs.
    static GameSettings checkedHostSetup() {
        GameSettings settings = hostSetup();
        const Config &config = Config::getInstance();
        Shared::Util::Checksum map;
        map.addFile(Config::getMapPath("twin_fords"));
        settings.setMapCRC(map.getSum());
        settings.setTilesetCRC(Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursively(
            config.getPathListForType(ptTilesets, ""), "/fenland/*", ".xml", nullptr));
        const std::vector<std::string> techs = config.getPathListForType(ptTechs, "");
        settings.setTechCRC(
            Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursively(techs, "/emberfield/*", ".xml", nullptr));
        GameSettings::FactionCrcList factions;
        for (const char *faction : {"highguard", "marshfolk"}) {
            factions.emplace_back(faction, Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursively(
                                               techs, std::string("/emberfield/factions/") + faction + "/*", ".xml",
                                               nullptr));
        }
        settings.setFactionCRCList(factions);
        return settings;
    }

    // Sends the settings until the lobby asks about a download of name, then
    // answers Yes.
    bool acceptDownloadOf(MenuStateConnectedGame &lobby, const GameSettings &settings, const std::string &name) {
        const GraphicMessageBox &question = lobby.getDownloadQuestion();
        for (int tries = 0; tries < 20; ++tries) {
            sendSetup(settings);
            if (pumpUntil(lobby, [&] {
                    return question.getEnabled() && question.getText().find(name) != std::string::npos;
                }, 500)) {
                const GraphicButton *yes = question.getButton(0);
                lobby.mouseClick(yes->getX() + yes->getW() / 2, yes->getY() + yes->getH() / 2,
                                 Shared::Platform::mbLeft);
                return !question.getEnabled();
            }
        }
        return false;
    }
    // The host's chat texts until one holds the part.
    std::vector<std::string> textsUntil(MenuStateConnectedGame &lobby, const std::string &part) {
        std::vector<std::string> texts;
        for (int tries = 0; tries < 120; ++tries) {
            for (const auto &text : hostTexts(lobby, 1, 1)) {
                texts.push_back(text->getText());
                if (texts.back().find(part) != std::string::npos) return texts;
            }
        }
        return texts;
    }
    // The host's chat texts of the next few messages or half seconds.
    std::vector<std::string> hostTextsOf(MenuStateConnectedGame &lobby) {
        std::vector<std::string> texts;
        for (const auto &text : hostTexts(lobby, 1000, 6)) texts.push_back(text->getText());
        return texts;
    }
    static bool holds(const std::vector<std::string> &texts, const std::string &part) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string &text) { return text.find(part) != std::string::npos; });
    }

    // The next settings the player sends to the host, within the time.
    std::unique_ptr<GameSettings> nextSentSettings(MenuStateConnectedGame &lobby, int millis) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
        while (std::chrono::steady_clock::now() < until) {
            if (!pumpUntil(lobby, [&] { return host.hasData(0); }, 200)) continue;
            std::unique_ptr<NetworkMessage> message = host.read();
            auto *launch = dynamic_cast<NetworkMessageLaunch *>(message.get());
            if (launch != nullptr && launch->getMessageType() == nmtBroadCastSetup) {
                auto settings = std::make_unique<GameSettings>();
                launch->fillGameSettings(settings.get());
                return settings;
            }
        }
        return nullptr;
    }

    int settingsCount() const { return NetworkManager::getInstance().getClientInterface()->getGameSettingsReceivedCount(); }

    static GraphicListBox &slotList(const char *name, int slot) {
        auto *found = dynamic_cast<GraphicListBox *>(GraphicComponent::findRegisteredComponent(
            MenuStateConnectedGame::containerTitle, slot < 0 ? std::string(name) : name + std::to_string(slot)));
        if (found == nullptr) throw std::runtime_error(std::string("no widget ") + name);
        return *found;
    }
    static GraphicComboBox &mapList() {
        auto *found = dynamic_cast<GraphicComboBox *>(
            GraphicComponent::findRegisteredComponent(MenuStateConnectedGame::containerTitle, "listBoxMap"));
        if (found == nullptr) throw std::runtime_error("no map list");
        return *found;
    }
    // The line of the open map list that shows the name, or -1.
    static int mapLine(const std::string &name) {
        const GraphicComboBox &maps = mapList();
        const GraphicScrollBar &bar = maps.getScrollBar();
        for (int line = bar.getVisibleStart(); line < bar.getVisibleEnd(); ++line) {
            if (maps.getPopupButton(line).getText() == name) return line;
        }
        return -1;
    }
    // Opens the map list and picks the named map; false when the list does
    // not open or lacks it.
    static bool chooseMap(MenuStateConnectedGame &lobby, const std::string &name) {
        GraphicComboBox &maps = mapList();
        clickCentre(lobby, maps.getButton());
        if (!maps.getDropDownOpen()) return false;
        const int line = mapLine(name);
        clickCentre(lobby, line < 0 ? maps.getButton() : maps.getPopupButton(line));
        return line >= 0 && !maps.getDropDownOpen() && maps.getSelectedItem() == name;
    }
    static GraphicCheckBox &box(const char *name) {
        auto *found = dynamic_cast<GraphicCheckBox *>(
            GraphicComponent::findRegisteredComponent(MenuStateConnectedGame::containerTitle, name));
        if (found == nullptr) throw std::runtime_error(std::string("no check box ") + name);
        return *found;
    }
    static void clickCentre(MenuStateConnectedGame &lobby, const GraphicButton &button, int times = 1) {
        for (int time = 0; time < times; ++time) {
            lobby.mouseClick(button.getX() + button.getW() / 2, button.getY() + button.getH() / 2,
                             Shared::Platform::mbLeft);
        }
    }
    // The next switch request the host gets, skipping other messages.
    std::unique_ptr<SwitchSetupRequest> nextSwitchRequest(MenuStateConnectedGame &lobby) {
        for (int tries = 0; tries < 20; ++tries) {
            pumpUntil(lobby, [&] { return host.hasData(0); }, 1000);
            std::unique_ptr<NetworkMessage> message = host.read();
            if (message == nullptr) continue;
            if (auto *request = dynamic_cast<SwitchSetupRequest *>(message.get())) {
                message.release();
                return std::unique_ptr<SwitchSetupRequest>(request);
            }
        }
        return nullptr;
    }

    // The request the first settings bring the host before the player does
    // anything: its name and status.
    std::unique_ptr<SwitchSetupRequest> greetingRequest(MenuStateConnectedGame &lobby) {
        std::unique_ptr<SwitchSetupRequest> request = nextSwitchRequest(lobby);
        if (request == nullptr) ADD_FAILURE() << "no greeting request";
        return request;
    }

    // The host's side of the ready barrier, on a thread of its own: at the
    // player's ready message (within a minute) it does atReady.
    std::thread answerBarrier(const std::function<void()> &atReady) {
        return std::thread([this, atReady] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (std::chrono::steady_clock::now() < until) {
                if (!host.hasData(100)) continue;
                std::unique_ptr<NetworkMessage> message = host.read();
                if (dynamic_cast<NetworkMessageReady *>(message.get()) != nullptr) {
                    atReady();
                    return;
                }
            }
        });
    }
    // The host's launch of the settings, answering the player's half of the
    // ready barrier; the match it started, or null. playerReady (when given)
    // tells whether the player reached the barrier.
    Zorvan::Game::Game *launch(MenuStateConnectedGame &lobby, const GameSettings &settings,
                               std::atomic<bool> *playerReady = nullptr) {
        std::thread barrier = answerBarrier([&] {
            if (playerReady != nullptr) *playerReady = true;
            NetworkMessageReady ready(0);
            host.send(ready);
        });
        sendSetup(settings, nmtLaunch);
        pumpUntil(lobby, [&] { return dynamic_cast<Zorvan::Game::Game *>(program->getState()) != nullptr; });
        barrier.join();
        return dynamic_cast<Zorvan::Game::Game *>(program->getState());
    }

    TestHost host;
};


int runQuietly(const std::vector<std::string> &argv) {
    ZorvanTest::ChildProcess process(argv, true);
    std::string line;
    while (process.readLine(line, 60000)) {
    }
    int exitCode = -1;
    process.waitForExit(60000, &exitCode);
    return exitCode;
}

// A zip archive (which 7z reads as well) holding each entry as a small file.
int writeZip(const std::string &archive, const std::vector<std::string> &entries) {
    std::vector<std::string> argv = {"python3", "-c",
                                     "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n"
                                     "for entry in sys.argv[2:]: z.writestr(entry,'<x/>')\nz.close()\n",
                                     archive};
    argv.insert(argv.end(), entries.begin(), entries.end());
    return runQuietly(argv);
}

// A network scenario for the host and the player on the shipped content.
void writeNetworkScenario(const std::string &folder, const std::string &name) {
    std::filesystem::create_directories(folder + "/" + name);
    std::ofstream(folder + "/" + name + "/" + name + ".xml")
        << "<?xml version=\"1.0\" standalone=\"yes\"?>\n<scenario>\n<difficulty value=\"2\"/>\n<players>\n"
           "<player control=\"network\" faction=\"highguard\" team=\"1\"/>\n"
           "<player control=\"network\" faction=\"marshfolk\" team=\"2\"/>\n</players>\n"
           "<map value=\"twin_fords\"/>\n<tileset value=\"fenland\"/>\n<tech-tree value=\"emberfield\"/>\n"
           "<default-units value=\"true\"/>\n<default-resources value=\"true\"/>\n"
           "<default-victory-conditions value=\"false\"/>\n<fog-of-war value=\"true\"/>\n<scripts/>\n"
           "</scenario>\n";
}

class TrustLoopback : public Shared::Platform::FTPClientValidationInterface {
public:
    bool isTrustedClient(uint32_t) override { return true; }
    bool isClientAllowedToGetFile(uint32_t, const char *, const char *) override { return true; }
};

// A host whose file server offers what the joining player lacks: the map
// "far_fords" and the tech tree "far_tree" (copies of shipped ones under new
// names in the host's user folder, the tech tree packed by the game program's
// "--create-data-archives=techtrees" with 7z), a damaged archive and one
// whose entry climbs out of its folder. The player fetches with 7z as its
// archive tool.
class HostContent {
public:
    // False when 7z or the game program is missing.
    bool serve() {
        if (runQuietly({"sh", "-c", "command -v 7z"}) != 0 || std::string(TALVOR_PROGRAM).empty()) return false;
        namespace fs = std::filesystem;
        for (const char *folder : {"maps", "maps_custom", "tilesets", "tilesets_custom", "techtrees",
                                   "user/techs", "scenarios", "scenarios_custom", "temp", "home/.zorvan"}) {
            fs::create_directories(hostFiles.file(folder));
        }
        const std::string shipped = ZorvanTest::sourceRootDir();
        fs::copy_file(shipped + "/maps/twin_fords.qvm", hostFiles.file("maps_custom/far_fords.qvm"));
        fs::copy(shipped + "/techs/emberfield", hostFiles.file("user/techs/far_tree"), fs::copy_options::recursive);
        // A tech tree's own file carries its folder's name.
        fs::rename(hostFiles.file("user/techs/far_tree/emberfield.xml"),
                   hostFiles.file("user/techs/far_tree/far_tree.xml"));
        // The host's archive is made as a host makes it: by the game program,
        // whose user folder is the one its settings name. The data root this
        // process points at the checkout is not passed on: the program would
        // take it for its user folder and make its folders in the checkout.
        std::ofstream(hostFiles.file("home/.zorvan/zorvanuser.ini"))
            << "UserData_Root=" << hostFiles.file("user/") << "\nFileArchiveExtension=.7z\n"
            << "FileArchiveCompressCommand=7z\n"
            << "FileArchiveCompressCommandParameters=a -bd -bso0 {archivename} {archivefiles}\n";
        EXPECT_EQ(0, runQuietly({"env", "-u", Zorvan::Game::gameDataEnvironmentVariable,
                                 "HOME=" + hostFiles.file("home"), "SDL_VIDEODRIVER=dummy",
                                 "ALSOFT_DRIVERS=null", TALVOR_PROGRAM, "--ini-path=" + shipped + "/data/",
                                 "--data-path=" + shipped + "/", "--create-data-archives=techtrees"}));
        EXPECT_TRUE(fs::exists(hostFiles.file("user/techs/far_tree.7z")));
        std::ofstream(hostFiles.file("user/techs/broken_tree.7z")) << "this is no archive";
        EXPECT_EQ(0, writeZip(hostFiles.file("user/techs/climb_tree.7z"),
                              {"climb_tree/factions/a/a.xml", "../climbed.xml"}));
        // The network scenario "net_far" the player lacks, packed by the test
        // with 7z; an archive that is none, one whose entry climbs out of its
        // folder and one without the scenario's file.
        writeNetworkScenario(hostFiles.file("scenarios_custom"), "net_far");
        EXPECT_EQ(0, runQuietly({"7z", "a", "-bd", "-bso0", hostFiles.file("scenarios_custom/net_far.7z"),
                                 hostFiles.file("scenarios_custom/net_far")}));
        std::ofstream(hostFiles.file("scenarios_custom/net_broken.7z")) << "this is no archive";
        EXPECT_EQ(0, writeZip(hostFiles.file("scenarios_custom/net_climb.7z"),
                              {"net_climb/net_climb.xml", "../climbed.xml"}));
        EXPECT_EQ(0, writeZip(hostFiles.file("scenarios_custom/net_hollow.7z"), {"net_hollow/readme.xml"}));
        ftpPort = ZorvanTest::freeLoopbackPortBlock(22);
        EXPECT_GT(ftpPort, 0);
        using Shared::Platform::FTPServerThread;
        fileServer = std::make_unique<FTPServerThread>(
            FTPServerThread::FolderPair(hostFiles.file("maps"), hostFiles.file("maps_custom")),
            FTPServerThread::FolderPair(hostFiles.file("tilesets"), hostFiles.file("tilesets_custom")),
            FTPServerThread::FolderPair(hostFiles.file("techtrees"), hostFiles.file("user/techs")), false,
            true, true, ftpPort, 8, &trust, hostFiles.file("temp"));
        fileServer->serveScenarios(
            FTPServerThread::FolderPair(hostFiles.file("scenarios"), hostFiles.file("scenarios_custom")));
        fileServer->start();
        EXPECT_TRUE(ZorvanTest::waitUntilServing(ftpPort));
        Config &config = Config::getInstance();
        config.setBool("EnableFTPXfer", true, true);
        config.setString("FileArchiveExtension", ".7z", true);
        config.setString("FileArchiveExtractCommand", "7z", true);
        config.setString("FileArchiveExtractCommandParameters", "x -y -o{outputpath} {archivename}", true);
        config.setInt("FileArchiveExtractCommandSuccessResult", 0, true);
        userRoot = config.getString("UserData_Root");
        return true;
    }
    // What the player fetched goes too, so that the next test of the same
    // process lacks it again.
    ~HostContent() {
        Config::getInstance().setBool("EnableFTPXfer", false, true);
        if (fileServer != nullptr) fileServer->shutdownAndWait();
        namespace fs = std::filesystem;
        if (userRoot.empty()) return;
        for (const char *fetched : {"techs/far_tree", "techs/far_tree.7z", "maps/far_fords.qvm", "scenarios/net_far",
                                    "scenarios/net_far.7z"}) {
            fs::remove_all(userRoot + fetched);
        }
    }

    // The host's settings naming the content the player lacks, with the
    // CRCs of the host's copies.
    GameSettings farSetup(const std::string &tech = "far_tree") const {
        GameSettings settings = twoPlayerSetup(tech);
        settings.setMap("far_fords");
        settings.setTilesetCRC(0);
        settings.setTechCRC(Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursively(
            std::vector<std::string>{hostFiles.file("user/techs")}, "/" + tech + "/*", ".xml", nullptr, true));
        Shared::Util::Checksum map;
        map.addFile(hostFiles.file("maps_custom/far_fords.qvm"));
        settings.setMapCRC(map.getSum());
        settings.setNetworkPlayerLanguages(0, "english");
        settings.setNetworkPlayerLanguages(1, "english");
        return settings;
    }
    ZorvanTest::TempDir hostFiles;
    TrustLoopback trust;
    std::unique_ptr<Shared::Platform::FTPServerThread> fileServer;
    int ftpPort = 0;
    std::string userRoot;
};

// Opened as "--connect=127.0.0.1:PORT" with nobody listening there, the join
// screen stays with the reason and the client interface closed.
TEST_F(ClientLobbyWindow, AConnectThatFindsNoHostStaysOnTheJoinScreen) {
    auto *joinScreen = new MenuStateJoinGame(program, menu, true, "127.0.0.1", ZorvanTest::freeLoopbackPort());
    menu->setState(joinScreen);
    joinScreen->update();
    EXPECT_EQ(joinScreen, menu->getCurrentScreen());
    EXPECT_FALSE(joinScreen->getConnectError().empty());
    EXPECT_FALSE(NetworkManager::getInstance().getClientInterface()->isConnected());
    joinScreen->update();
    EXPECT_EQ(joinScreen, menu->getCurrentScreen()) << "one try, not one per frame";
}

TEST_F(ClientLobbyWindow, TheHostsSetupIsShownAndTheOwnSlotsChoicesGoToTheHost) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    sendSetup(hostSetup());
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    EXPECT_EQ("twin_fords", lobby->getShownSettings().getMap());
    EXPECT_EQ(ctHuman, slotList("listBoxControls", 1).getSelectedItemIndex()) << "the own slot is the player's";
    EXPECT_EQ(ctNetwork, slotList("listBoxControls", 0).getSelectedItemIndex());
    EXPECT_EQ(ctClosed, slotList("listBoxControls", 2).getSelectedItemIndex());
    EXPECT_EQ("marshfolk", slotList("listBoxFactions", 1).getSelectedItem());
    EXPECT_EQ("highguard", slotList("listBoxFactions", 0).getSelectedItem());
    EXPECT_EQ("Marshfolk (The Marshfolk)", slotList("listBoxFactions", 1).getTranslatedText())
        << "the tech tree's name for it beside the folder's";
    EXPECT_TRUE(holds(consoleTexts(*lobby), "To switch off the music press - \""));
    greetingRequest(*lobby);

    // The host's row is not the player's to change.
    GraphicListBox &hostFactions = slotList("listBoxFactions", 0);
    clickCentre(*lobby, hostFactions.getButton2());
    EXPECT_EQ("highguard", hostFactions.getSelectedItem());

    GraphicListBox &factions = slotList("listBoxFactions", 1);
    clickCentre(*lobby, factions.getButton2());
    const std::string picked = factions.getSelectedItem();
    EXPECT_NE("marshfolk", picked);
    std::unique_ptr<SwitchSetupRequest> request = nextSwitchRequest(*lobby);
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(picked, request->getSelectedFactionName());
    EXPECT_EQ(1, request->getCurrentSlotIndex());
    EXPECT_EQ(-1, request->getToTeam());
    EXPECT_EQ("Bees", request->getNetworkPlayerName());

    clickCentre(*lobby, slotList("listBoxTeams", 1).getButton2());
    request = nextSwitchRequest(*lobby);
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(2, request->getToTeam());

    lobby->render();
    lobby->returnToJoinMenu();
}

// With the host's own check ("AllowGameDataSynchCheck" on at both ends) its
// outcome is on the status lines, the tech tree with its file report, and
// each mismatch goes once into the chat.
TEST_F(ClientLobbyWindow, TheHostsOwnCheckIsOnTheStatusLine) {
    Config &config = Config::getInstance();
    config.setBool("AllowGameDataSynchCheck", true, true);
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    sendSetup(hostSetup());
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    EXPECT_EQ("", lobby->getDataSynchText());
    NetworkMessageSynchNetworkGameData check("twin_fords", "fenland", "emberfield", 1, 1, 1,
                                             {{"techs/emberfield/factions/tidecallers/tidecallers.xml", 5}});
    host.send(check);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return !lobby->getDataSynchText().empty(); }));
    const std::string report = lobby->getDataSynchText();
    EXPECT_NE(std::string::npos, report.find("The map differs from the host's: twin_fords")) << report;
    EXPECT_NE(std::string::npos, report.find("The tileset differs")) << report;
    EXPECT_NE(std::string::npos, report.find("The tech tree differs from the host's: emberfield")) << report;
    EXPECT_NE(std::string::npos, report.find("tidecallers")) << report;
    // The host's check follows its settings: the next settings show it.
    sendSetup(hostSetup());
    ASSERT_TRUE(pumpUntil(*lobby, [&] {
        return lobby->getStatusText().find("-synch mismatch for: map tile techtree") != std::string::npos;
    })) << lobby->getStatusText();
    std::vector<std::string> sent;
    for (const auto &text : hostTexts(*lobby, 3)) sent.push_back(text->getText());
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ("map CRC mismatch, Twin Fords", sent[0]);
    EXPECT_EQ("tile CRC mismatch, Fenland", sent[1]);
    EXPECT_EQ("techtree CRC mismatch", sent[2]);

    // A copy that matches (the host's CRCs are this copy's own).
    const GameSettings same = checkedHostSetup();
    NetworkMessageSynchNetworkGameData matching("twin_fords", "fenland", "emberfield", same.getMapCRC(),
                                                same.getTilesetCRC(), same.getTechCRC(), {});
    host.send(matching);
    sendSetup(hostSetup());
    EXPECT_TRUE(pumpUntil(*lobby, [&] {
        return lobby->getStatusText().find(" - data synch is ok") != std::string::npos;
    })) << lobby->getStatusText();
    config.setBool("AllowGameDataSynchCheck", false, true);
    lobby->returnToJoinMenu();
}

// As shipped the host does not check: the lobby compares its own CRCs with
// the host's settings. One faction changed, one missing here and one only
// here: a German player reads the report in German, the English host gets
// it in English, and it is told once however often the settings come.
TEST_F(ClientLobbyWindow, TheFactionReportReachesEachPlayerInTheirLanguage) {
    Lang &lang = Lang::getInstance();
    lang.loadLanguage("deutsch", false, true);
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    GameSettings setup = checkedHostSetup();
    setup.setNetworkPlayerLanguages(0, "english");
    setup.setNetworkPlayerLanguages(1, "deutsch");
    setup.setTechCRC(setup.getTechCRC() + 1);
    GameSettings::FactionCrcList hostFactions = {{"highguard", setup.getFactionCRCList()[0].second + 1},
                                                 {"phantoms", 77}};
    setup.setFactionCRCList(hostFactions);
    sendSetup(setup);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    std::vector<std::unique_ptr<NetworkMessageText>> texts = hostTexts(*lobby, 4);
    ASSERT_EQ(4u, texts.size());
    EXPECT_EQ("The tech tree differs from the host's: Emberfield", texts[0]->getText());
    EXPECT_EQ("english", texts[0]->getTargetLanguage());
    EXPECT_EQ("Der Technologiebaum weicht von dem des Gastgebers ab: Emberfield", texts[1]->getText());
    EXPECT_EQ("deutsch", texts[1]->getTargetLanguage());
    EXPECT_EQ("The following factions are mismatched: [2 here][2 at the host] - highguard, phantoms (missing), "
              "marshfolk (extra).",
              texts[2]->getText());
    EXPECT_EQ("english", texts[2]->getTargetLanguage());
    EXPECT_EQ("Diese Fraktionen weichen ab: [2 hier][2 beim Gastgeber] - highguard, phantoms (fehlt), "
              "marshfolk (zusätzlich).",
              texts[3]->getText());
    EXPECT_EQ("deutsch", texts[3]->getTargetLanguage());
    EXPECT_EQ("Deine Inhalte weichen von denen des Gastgebers ab: " + lang.getString("TechTree"),
              lobby->getDataSynchText());

    // The player's own console shows the German lines only.
    const std::vector<std::string> shown = consoleTexts(*lobby);
    EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), texts[3]->getText()));
    EXPECT_EQ(shown.end(), std::find(shown.begin(), shown.end(), texts[2]->getText()));

    // The same settings again: the notice stays, nothing more is sent.
    sendSetup(setup);
    const int before = settingsCount();
    sendSetup(setup);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return settingsCount() >= before + 1; }));
    EXPECT_TRUE(hostTexts(*lobby, 1, 3).empty());
    EXPECT_FALSE(lobby->getDataSynchText().empty());

    // Matching CRCs empty the notice.
    sendSetup(checkedHostSetup());
    EXPECT_TRUE(pumpUntil(*lobby, [&] { return lobby->getDataSynchText().empty(); }));
    lang.loadLanguage("english", false, true);
    lobby->returnToJoinMenu();
}

// A host that goes away: the player is back on the join screen the lobby
// came from, and reads there why.
TEST_F(ClientLobbyWindow, AHostThatLeavesReturnsThePlayerToTheJoinScreenWithTheReason) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    auto *joinScreen = dynamic_cast<MenuStateJoinGame *>(screenAfterTheHostLeft(*lobby));
    ASSERT_NE(nullptr, joinScreen);
    EXPECT_FALSE(joinScreen->getConnect()) << "the join screen does not connect again by itself";
    EXPECT_TRUE(holds(consoleTexts(*joinScreen), "Disconnected from the host"));
    EXPECT_FALSE(NetworkManager::getInstance().getClientInterface()->isConnected());
    joinScreen->render();
}

// Return tells the others, in each player's language, that this player left,
// and closes the connection; the join screen follows.
TEST_F(ClientLobbyWindow, LeavingTellsEveryLanguageOfThePlayersAndClosesTheConnection) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    GameSettings setup = hostSetup();
    setup.setNetworkPlayerLanguages(0, "deutsch");
    setup.setNetworkPlayerLanguages(1, "english");
    sendSetup(setup);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    const GraphicButton *leave =
        dynamic_cast<GraphicButton *>(GraphicComponent::findRegisteredComponent(
            MenuStateConnectedGame::containerTitle, "buttonDisconnect"));
    ASSERT_NE(nullptr, leave);
    clickCentre(*lobby, *leave);
    EXPECT_NE(nullptr, dynamic_cast<MenuStateJoinGame *>(menu->getCurrentScreen()));
    std::vector<std::pair<std::string, std::string>> told;
    while (host.hasData(1000)) {
        std::unique_ptr<NetworkMessage> message = host.read();
        if (message == nullptr) break;
        if (auto *chat = dynamic_cast<NetworkMessageText *>(message.get())) {
            told.emplace_back(chat->getTargetLanguage(), chat->getText());
        }
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"deutsch", "hat die Lobby verlassen"}, {"english", "has left the lobby"}};
    EXPECT_EQ(expected, told);
    EXPECT_FALSE(NetworkManager::getInstance().getClientInterface()->isConnected());
}

// A lobby entered from the internet game list returns there.
TEST_F(ClientLobbyWindow, ALobbyFromTheInternetGameListReturnsThere) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    sendSetup(hostSetup());
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    // The screen the internet list opens, on the same connection.
    auto *listLobby = new MenuStateConnectedGame(program, menu, 1);
    menu->setState(listLobby);
    listLobby->returnToJoinMenu();
    EXPECT_NE(nullptr, dynamic_cast<MenuStateMasterserver *>(menu->getCurrentScreen()));
    menu->setState(new MenuStateJoinGame(program, menu, false, "0.0.0.0", -1));
}

// A host that goes away from a lobby joined from the internet game list:
// the player is back on the list, whose box says why (the list draws no menu
// console).
TEST_F(ClientLobbyWindow, AHostLeavingALobbyOfTheInternetListIsToldInTheListsBox) {
    auto *list = new MenuStateMasterserver(program, menu);
    menu->setState(list);
    std::thread greeter = greet();
    ASSERT_TRUE(list->connectToServer("127.0.0.1", host.port));
    MenuStateConnectedGame *lobby = awaitLobby(*list, greeter);
    ASSERT_NE(nullptr, lobby);
    auto *back = dynamic_cast<MenuStateMasterserver *>(screenAfterTheHostLeft(*lobby));
    ASSERT_NE(nullptr, back);
    const GraphicMessageBox &box = back->getMessageBox();
    EXPECT_TRUE(box.getEnabled());
    EXPECT_EQ("Left the lobby", box.getHeader());
    EXPECT_EQ("Disconnected from the host", box.getText());
    back->render();
    menu->setState(new MenuStateJoinGame(program, menu, false, "0.0.0.0", -1));
}

TEST_F(ClientLobbyWindow, HostileSettingsAreRefusedAndTheLobbyStaysUp) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    sendSetup(hostSetup());
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));

    GameSettings nine = hostSetup();
    nine.setFactionCount(9);
    const int before = settingsCount();
    sendSetup(nine);
    pumpUntil(*lobby, [&] { return settingsCount() != before; }, 2000);
    EXPECT_EQ(2, lobby->getShownSettings().getFactionCount()) << "the last good settings stay";

    // A slot far outside the rows and a team outside the teams are skipped;
    // a tech tree above the data folders is never looked into.
    GameSettings bad = hostSetup("../../x");
    bad.setStartLocationIndex(0, 12);
    bad.setTeam(1, 20);
    const int beforeBad = settingsCount();
    sendSetup(bad);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return settingsCount() != beforeBad; }));
    lobby->update();
    EXPECT_EQ("../../x", lobby->getShownSettings().getTech());
    ASSERT_EQ(1u, lobby->getFactionFiles().size()) << "only the random pick is offered";
    EXPECT_EQ(MenuStateConnectedGame::randomFactionName, lobby->getFactionFiles()[0]);
    const GraphicListBox *tech = dynamic_cast<GraphicListBox *>(
        GraphicComponent::findRegisteredComponent(MenuStateConnectedGame::containerTitle, "listBoxTechTree"));
    ASSERT_NE(nullptr, tech);
    EXPECT_NE("../../x", tech->getSelectedItem());
    EXPECT_EQ(ctClosed, slotList("listBoxControls", 0).getSelectedItemIndex()) << "the bad slot is skipped";
    lobby->render();
    EXPECT_TRUE(NetworkManager::getInstance().getClientInterface()->isConnected());

    // Launched on such settings, the match does not start: one refusal and
    // the connection closes.
    sendSetup(bad, nmtLaunch);
    pumpUntil(*lobby, [&] { return !NetworkManager::getInstance().getClientInterface()->isConnected(); });
    EXPECT_FALSE(NetworkManager::getInstance().getClientInterface()->isConnected());
    EXPECT_EQ(menu, program->getState()) << "no match started";
    lobby->returnToJoinMenu();
}

TEST_F(ClientLobbyWindow, TheHostsLaunchStartsTheMatchWithTheOwnFaction) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    sendSetup(hostSetup());
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    // The match's start waits for the host's half of the ready barrier.
    Zorvan::Game::Game *game = launch(*lobby, hostSetup());
    ASSERT_NE(nullptr, game);
    menu = nullptr;
    const GameSettings &played = *game->getGameSettings();
    EXPECT_EQ("twin_fords", played.getMap());
    EXPECT_EQ(1, played.getThisFactionIndex());
    EXPECT_EQ("marshfolk", played.getFactionTypeName(1));
    program->setState(new MainMenu(program));
}

// A match running on the host: the lobby asks to be let in and fetches the
// host's save. With no file server behind the host's port the fetch fails:
// the player reads why, the connection closes and no match is loaded.
TEST_F(ClientLobbyWindow, AJoinWhoseSaveCannotBeFetchedEndsWithOneMessageAndNoMatch) {
    const int closedPort = ZorvanTest::freeLoopbackPort();
    MenuStateConnectedGame *lobby = join(true, closedPort);
    ASSERT_NE(nullptr, lobby);
    ClientInterface *client = NetworkManager::getInstance().getClientInterface();
    ASSERT_TRUE(client->isJoiningGameInProgress());
    sendSetup(hostSetup());
    // The host lets the player in once it asks (its start message); the
    // player asks with Play now, and not before.
    bool asked = false;
    std::vector<std::string> texts;
    const auto readHost = [&](int tries) {
        for (; tries > 0 && !asked; --tries) {
            // The host's socket is read only once data waits.
            if (!pumpUntil(*lobby, [&] { return host.hasData(0); }, 500)) continue;
            std::unique_ptr<NetworkMessage> message = host.read();
            if (auto *chat = dynamic_cast<NetworkMessageText *>(message.get())) texts.push_back(chat->getText());
            auto *launch = dynamic_cast<NetworkMessageLaunch *>(message.get());
            asked = launch != nullptr && launch->getMessageType() == nmtLaunch;
        }
    };
    readHost(4);
    ASSERT_FALSE(asked) << "nothing is asked before Play now";
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ("Player: Bees has connected to the game and would like to join.", texts.front());
    // Settings without the host's CRCs differ from this player's content:
    // Play now says so and asks nothing.
    clickCentre(*lobby, lobby->getPlayNowButton());
    ASSERT_TRUE(lobby->getErrorBox().getEnabled());
    EXPECT_EQ("Data Mismatch Error", lobby->getErrorBox().getHeader());
    readHost(2);
    ASSERT_FALSE(asked);
    clickCentre(*lobby, *lobby->getErrorBox().getButton(0));
    const int before = settingsCount();
    sendSetup(checkedHostSetup());
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return settingsCount() > before; }));
    clickCentre(*lobby, lobby->getPlayNowButton());
    readHost(40);
    ASSERT_TRUE(asked) << "Play now asks to be let into the running match";
    EXPECT_TRUE(holds(texts, "Player Bees is about to join the game, please wait..."));
    NetworkMessageReady ready(0);
    host.send(ready);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return !client->isConnected(); }, 20000));
    lobby->update();
    EXPECT_FALSE(lobby->getStatusText().empty()) << "the player is told why";
    EXPECT_EQ(menu, program->getState()) << "no match was loaded";
    auto *joinScreen = dynamic_cast<MenuStateJoinGame *>(menu->getCurrentScreen());
    ASSERT_NE(nullptr, joinScreen) << "back on the join screen";
    EXPECT_TRUE(holds(consoleTexts(*joinScreen), lobby->getStatusText()));
}

// A joining player takes the open seat of the map through the host: the
// request names the own slot, the seat and the own faction and team.
TEST_F(ClientLobbyWindow, TheGrabButtonAsksTheHostForAnOpenSeat) {
    MenuStateConnectedGame *lobby = joinWithAnOpenSeat("four_meres");
    ASSERT_NE(nullptr, lobby);
    lobby->render();
    greetingRequest(*lobby);
    // The seat shows no name; the own and the host's rows have no button.
    EXPECT_EQ("", lobby->getPlayerNameLabel(3).getText());
    clickCentre(*lobby, lobby->getGrabSlotButton(0));
    clickCentre(*lobby, lobby->getGrabSlotButton(3));
    std::unique_ptr<SwitchSetupRequest> request = nextSwitchRequest(*lobby);
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(1, request->getCurrentSlotIndex());
    EXPECT_EQ(3, request->getToSlotIndex()) << "the host's own row is never asked for";
    EXPECT_EQ("Marshfolk", request->getSelectedFactionName());
    EXPECT_EQ(1, request->getToTeam());
    EXPECT_EQ("Bees", request->getNetworkPlayerName());
    lobby->returnToJoinMenu();
}

// The own name is typed into the own row; the host gets it with the name
// flag and nothing else to change.
TEST_F(ClientLobbyWindow, TheOwnNameIsEditedAndSentToTheHost) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    sendSetup(hostSetup());
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    greetingRequest(*lobby);
    const GraphicLabel &hostName = lobby->getPlayerNameLabel(0);
    lobby->mouseClick(hostName.getX() + 5, hostName.getY() + 5, Shared::Platform::mbLeft);
    EXPECT_FALSE(lobby->isCapturingKeys()) << "another player's name is not the player's to edit";
    const GraphicLabel &own = lobby->getPlayerNameLabel(1);
    lobby->mouseClick(own.getX() + 5, own.getY() + 5, Shared::Platform::mbLeft);
    ASSERT_TRUE(lobby->isCapturingKeys());
    lobby->textInput("Wasps");
    std::unique_ptr<SwitchSetupRequest> request = nextSwitchRequest(*lobby);
    ASSERT_NE(nullptr, request);
    EXPECT_EQ("BeesWasps", request->getNetworkPlayerName());
    EXPECT_EQ(SwitchSetupRequest::ssrft_NetworkPlayerName, request->getSwitchFlags());
    EXPECT_EQ("", request->getSelectedFactionName());
    EXPECT_EQ(-1, request->getToTeam());
    EXPECT_EQ(-1, request->getToSlotIndex());
    // The host's next settings, still with the old name, leave the typing
    // as it is.
    const int before = settingsCount();
    sendSetup(hostSetup());
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return settingsCount() > before; }));
    lobby->update();
    EXPECT_EQ("BeesWasps" + std::string(1, MenuState::cursorMark), own.getText());
    lobby->returnToJoinMenu();
}

// The player lacks the host's tech tree and map: the lobby says so, fetches
// both from the host's file server on the player's word, tells everyone how
// far it got, sums them again and then offers the tech tree's factions; the
// host's launch starts the match on them.
TEST_F(ClientLobbyWindow, MissingContentIsFetchedFromTheHostAndTheMatchStarts) {
    HostContent content;
    if (!content.serve()) GTEST_SKIP() << "7z or the game program is missing";
    const std::string &userRoot = content.userRoot;
    MenuStateConnectedGame *lobby = join(false, content.ftpPort);
    ASSERT_NE(nullptr, lobby);
    ASSERT_TRUE(lobby->hasDownloads());
    const GameSettings setup = content.farSetup();
    ASSERT_TRUE(acceptDownloadOf(*lobby, setup, "far_tree"));
    std::vector<std::string> texts = textsUntil(*lobby, "SUCCESSFULLY downloaded the techtree: far_tree");
    EXPECT_TRUE(holds(texts, "Player: Bees is missing the techtree: far_tree")) << testing::PrintToString(texts);
    EXPECT_TRUE(holds(texts, "Player: Bees is attempting to download the techtree: far_tree"));
    EXPECT_TRUE(holds(texts, "download progress for [far_tree] is 100 %"));
    EXPECT_TRUE(holds(texts, "Please wait, player: Bees is extracting: far_tree"));
    ASSERT_TRUE(holds(texts, "SUCCESSFULLY downloaded the techtree: far_tree")) << testing::PrintToString(texts);
    EXPECT_TRUE(std::filesystem::is_directory(userRoot + "techs/far_tree/factions/highguard"));

    ASSERT_TRUE(acceptDownloadOf(*lobby, setup, "far_fords"));
    texts = textsUntil(*lobby, "SUCCESSFULLY downloaded the map: far_fords");
    ASSERT_TRUE(holds(texts, "SUCCESSFULLY downloaded the map: far_fords")) << testing::PrintToString(texts);

    // Shown again, the host's settings find everything in place and equal.
    sendSetup(setup);
    ASSERT_TRUE(pumpUntil(*lobby, [&] {
        return std::find(lobby->getFactionFiles().begin(), lobby->getFactionFiles().end(), "highguard") !=
               lobby->getFactionFiles().end();
    }));
    EXPECT_EQ("", lobby->getDataSynchText());
    const auto *techList = dynamic_cast<GraphicListBox *>(
        GraphicComponent::findRegisteredComponent(MenuStateConnectedGame::containerTitle, "listBoxTechTree"));
    ASSERT_NE(nullptr, techList);
    EXPECT_EQ("Far Tree", techList->getSelectedItem());
    EXPECT_FALSE(lobby->getDownloadQuestion().getEnabled());
    lobby->render();

    // The player is ready only once the match loaded the fetched content.
    std::atomic<bool> playerReady(false);
    Zorvan::Game::Game *game = launch(*lobby, setup, &playerReady);
    ASSERT_NE(nullptr, game);
    EXPECT_TRUE(playerReady);
    menu = nullptr;
    EXPECT_EQ("far_tree", game->getGameSettings()->getTech());
    EXPECT_EQ("far_fords", game->getGameSettings()->getMap());
    program->setState(new MainMenu(program));
}

// A damaged archive and one whose entry climbs out of its folder: the others
// are told the download failed, the player reads why, and the content
// folders stay as they were.
TEST_F(ClientLobbyWindow, ABadArchiveLeavesTheContentFoldersAsTheyWere) {
    HostContent content;
    if (!content.serve()) GTEST_SKIP() << "7z or the game program is missing";
    const std::string &userRoot = content.userRoot;
    MenuStateConnectedGame *lobby = join(false, content.ftpPort);
    ASSERT_NE(nullptr, lobby);
    namespace fs = std::filesystem;
    for (const char *tech : {"broken_tree", "climb_tree"}) {
        SCOPED_TRACE(tech);
        const size_t consoleBefore = consoleTexts(*lobby).size();
        ASSERT_TRUE(acceptDownloadOf(*lobby, content.farSetup(tech), tech));
        const std::string failed = std::string("FAILED to download the techtree: [") + tech + "(.7z)]";
        const std::vector<std::string> texts = textsUntil(*lobby, failed);
        ASSERT_TRUE(holds(texts, failed)) << testing::PrintToString(texts);
        EXPECT_GT(consoleTexts(*lobby).size(), consoleBefore) << "the player reads why";
        EXPECT_FALSE(fs::exists(userRoot + "techs/" + tech));
        EXPECT_FALSE(fs::exists(userRoot + "climbed.xml"));
        EXPECT_FALSE(fs::exists(userRoot + "techs/climbed.xml"));
        EXPECT_FALSE(fs::exists(userRoot + "techs/" + tech + ".7z"));
    }
    EXPECT_EQ(1u, lobby->getFactionFiles().size()) << "nothing new to offer";
    lobby->returnToJoinMenu();
}

// A player without the archive tool the settings name: the others are told
// the download failed in the usual form, with the transfer library's
// version; the player reads which tool is missing, what to install and the
// setting that names it, and never a text with its blanks unfilled.
TEST_F(ClientLobbyWindow, WithTheArchiveToolMissingThePlayerReadsWhatToInstall) {
    HostContent content;
    if (!content.serve()) GTEST_SKIP() << "7z or the game program is missing";
    Config::getInstance().setString("FileArchiveExtractCommand", "no-such-archive-tool", true);
    MenuStateConnectedGame *lobby = join(false, content.ftpPort);
    ASSERT_NE(nullptr, lobby);
    ASSERT_TRUE(acceptDownloadOf(*lobby, content.farSetup(), "far_tree"));
    const std::string failed =
        std::string("FAILED to download the techtree: [far_tree(.7z)] using CURL version [") + curl_version() + "]";
    const std::vector<std::string> texts = textsUntil(*lobby, failed);
    ASSERT_TRUE(holds(texts, failed)) << testing::PrintToString(texts);
    const std::string reason = "the archive tool \"no-such-archive-tool\" cannot be run: install it (7z comes with "
                               "the package p7zip-full) or name another in the setting \"FileArchiveExtractCommand\"";
    std::string shown;
    EXPECT_TRUE(pumpUntil(*lobby, [&] {
        shown.clear();
        for (const std::string &line : consoleTexts(*lobby)) shown += line + " ";
        return shown.find("FileArchiveExtractCommand") != std::string::npos;
    }, 10000)) << shown;
    // A long line shows broken in several, where a blank was.
    const auto withoutBlanks = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        return text;
    };
    EXPECT_NE(std::string::npos, withoutBlanks(shown).find(withoutBlanks(reason))) << shown;
    EXPECT_EQ(std::string::npos, shown.find("%s")) << shown;
    EXPECT_FALSE(std::filesystem::exists(content.userRoot + "techs/far_tree"));
    lobby->returnToJoinMenu();
}

// A name with a shell character is told missing but never offered, and it
// leaves tech tree downloads free for the next plain name.
TEST_F(ClientLobbyWindow, ANameThatIsNotPlainIsNeverOfferedForDownload) {
    HostContent content;
    if (!content.serve()) GTEST_SKIP() << "7z or the game program is missing";
    MenuStateConnectedGame *lobby = join(false, content.ftpPort);
    ASSERT_NE(nullptr, lobby);
    sendSetup(content.farSetup("odd;tree"));
    const std::vector<std::string> texts = textsUntil(*lobby, "is missing the techtree: odd;tree");
    ASSERT_TRUE(holds(texts, "is missing the techtree: odd;tree")) << testing::PrintToString(texts);
    // Only the map is asked about; the player declines it.
    const GraphicMessageBox &question = lobby->getDownloadQuestion();
    ASSERT_TRUE(question.getEnabled());
    EXPECT_EQ(std::string::npos, question.getText().find("odd;tree")) << question.getText();
    EXPECT_NE(std::string::npos, question.getText().find("far_fords")) << question.getText();
    const GraphicButton *no = question.getButton(1);
    lobby->mouseClick(no->getX() + no->getW() / 2, no->getY() + no->getH() / 2, Shared::Platform::mbLeft);
    EXPECT_FALSE(question.getEnabled());
    EXPECT_FALSE(holds(hostTextsOf(*lobby), "is attempting to download")) << "declined";
    EXPECT_TRUE(acceptDownloadOf(*lobby, content.farSetup(), "far_tree"));
    lobby->returnToJoinMenu();
}

// A host whose map and tileset carry shipped names but differ from the
// shipped copies, which the game always uses: the player is told so once in
// the console, is offered no download and fetches nothing into the user's
// folders, and the content still reads as differing.
TEST_F(ClientLobbyWindow, AHostsCopyOfShippedContentIsNeverOfferedForDownload) {
    HostContent content;
    if (!content.serve()) GTEST_SKIP() << "7z or the game program is missing";
    namespace fs = std::filesystem;
    // The host's "twin_fords" is another map under the shipped name, on
    // offer from its file server.
    const std::string hostMap = content.hostFiles.file("maps_custom/twin_fords.qvm");
    fs::copy_file(std::string(ZorvanTest::sourceRootDir()) + "/maps/four_meres.qvm", hostMap);
    GameSettings setup = checkedHostSetup();
    Shared::Util::Checksum map;
    map.addFile(hostMap);
    setup.setMapCRC(map.getSum());
    setup.setTilesetCRC(setup.getTilesetCRC() + 1);
    setup.setNetworkPlayerLanguages(0, "english");
    setup.setNetworkPlayerLanguages(1, "english");
    MenuStateConnectedGame *lobby = join(false, content.ftpPort);
    ASSERT_NE(nullptr, lobby);
    ASSERT_TRUE(lobby->hasDownloads());
    // Counted in the console's history: its shown lines fade.
    const auto shippedLines = [&](const std::string &name) {
        const Console::Lines &lines = lobby->getConsole().getStoredLines();
        return std::count_if(lines.begin(), lines.end(), [&](const ConsoleLineInfo &line) {
            return line.text == name + " is shipped with the game, which always uses its own copy: the host's "
                                       "differs from it and is not downloaded.";
        });
    };
    // Past the time after which a missing item is asked about again.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(9);
    while (std::chrono::steady_clock::now() < until) {
        sendSetup(setup);
        pumpUntil(*lobby, [&] { return lobby->getDownloadQuestion().getEnabled(); }, 500);
        ASSERT_FALSE(lobby->getDownloadQuestion().getEnabled()) << lobby->getDownloadQuestion().getText();
    }
    EXPECT_EQ(1, shippedLines("Twin Fords"));
    EXPECT_EQ(1, shippedLines("Fenland"));
    EXPECT_FALSE(holds(hostTextsOf(*lobby), "is attempting to download"));
    EXPECT_FALSE(lobby->hasRunningDownloads());
    EXPECT_FALSE(fs::exists(content.userRoot + "maps/twin_fords.qvm"));
    EXPECT_FALSE(fs::exists(content.userRoot + "tilesets/fenland"));
    EXPECT_EQ("Your content differs from the host's: Map Tileset", lobby->getDataSynchText());
    lobby->returnToJoinMenu();
}

// The first player of a headless server administers it: the shared choices
// and the other rows answer its clicks, and the edits go to the server once
// they settle. A row nobody chose keeps the server's faction; a computer row
// steps over the controls only the host gives.
TEST_F(ClientLobbyWindow, TheHeadlessServersAdministratorEditsItsSettings) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    GameSettings setup = adminSetup();
    addThirdFaction(setup, 2, ctCpu, "no_such_faction");
    setup.setResourceMultiplierIndex(2, 5);
    sendSetup(setup);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    ASSERT_TRUE(lobby->isHeadlessAdmin());

    GraphicComboBox &maps = mapList();
    ASSERT_GE(maps.getItemCount(), 3);
    EXPECT_EQ("Four Meres", maps.getSelectedItem());
    clickCentre(*lobby, slotList("listBoxFactions", 0).getButton2());
    EXPECT_EQ("marshfolk", slotList("listBoxFactions", 0).getSelectedItem());
    clickCentre(*lobby, slotList("listBoxTeams", 2).getButton2());
    GraphicListBox &control = slotList("listBoxControls", 2);
    clickCentre(*lobby, control.getButton2());
    EXPECT_EQ(ctCpuUltra, control.getSelectedItemIndex());
    clickCentre(*lobby, control.getButton2(), 2);
    EXPECT_EQ(ctNetwork, control.getSelectedItemIndex());
    clickCentre(*lobby, control.getButton2());
    EXPECT_EQ(ctNetworkCpuEasy, control.getSelectedItemIndex()) << "past unassigned and human";
    clickCentre(*lobby, control.getButton1());
    EXPECT_EQ(ctNetwork, control.getSelectedItemIndex()) << "and back";
    clickCentre(*lobby, control.getButton1());
    EXPECT_EQ(ctCpuMega, control.getSelectedItemIndex());
    // A person's row and the own row stay as the host has them.
    clickCentre(*lobby, slotList("listBoxControls", 0).getButton2());
    clickCentre(*lobby, slotList("listBoxControls", 1).getButton2());
    EXPECT_EQ(ctNetwork, slotList("listBoxControls", 0).getSelectedItemIndex());
    EXPECT_EQ(ctHuman, slotList("listBoxControls", 1).getSelectedItemIndex());
    ASSERT_TRUE(chooseMap(*lobby, "Twin Fords"));
    const std::string pickedMap = maps.getSelectedItem();
    EXPECT_NE("Four Meres", pickedMap);

    std::unique_ptr<GameSettings> sent = nextSentSettings(*lobby, 8000);
    ASSERT_NE(nullptr, sent);
    EXPECT_EQ(pickedMap, formatNameForDisplay(sent->getMap()));
    EXPECT_NE(0u, sent->getMapCRC());
    EXPECT_EQ("marshfolk", sent->getFactionTypeName(0));
    EXPECT_EQ("marshfolk", sent->getFactionTypeName(1));
    EXPECT_EQ("no_such_faction", sent->getFactionTypeName(2)) << "kept, not the list's first entry";
    EXPECT_EQ(3, sent->getTeam(2));
    EXPECT_EQ(ctCpuMega, sent->getFactionControl(2));
    EXPECT_EQ(20, sent->getResourceMultiplierIndex(2)) << "the default \"2.5\" of the new level";
    EXPECT_EQ(ctNetwork, sent->getFactionControl(0)) << "a person's row is never changed";
    EXPECT_EQ(ctNetwork, sent->getFactionControl(1)) << "the own slot, as the host sees it";
    EXPECT_EQ(1, sent->getThisFactionIndex());
    lobby->returnToJoinMenu();
}

// Before the administrator's settings go out, an open seat of the map is
// "Network" and one beyond the map's four players "NetworkUnassigned"; the
// slot a connected person holds stays that person's, whatever a loaded setup
// showed there.
// The host's options beside the map show for every player, read-only; the
// rows end at the map's player count, a computer's row shows its resource
// multiplier and a person's its status icon.
TEST_F(ClientLobbyWindow, ThePlayerSeesTheHostsOptionsReadOnlyAndTheRowsOfTheMap) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    GameSettings setup = hostSetup();
    setup.setMap("four_meres");
    addThirdFaction(setup, 2, ctCpuUltra, "highguard");
    setup.setResourceMultiplierIndex(2, 10);
    setup.setNetworkPlayerStatuses(0, npstReady);
    setup.setFlagTypes1(flagAllowTeamSwitching | flagSharedTeamUnits);
    setup.setAiAcceptSwitchTeamPercentChance(40);
    setup.setFallbackCpuMultiplier(3);
    setup.setNetworkAllowNativeLanguageTechtree(true);
    setup.setMapFilterIndex(4);
    sendSetup(setup);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    EXPECT_TRUE(box("checkBoxEnableSwitchTeamMode").getValue());
    EXPECT_TRUE(box("checkBoxAllowTeamUnitSharing").getValue());
    EXPECT_FALSE(box("checkBoxAllowTeamResourceSharing").getValue());
    EXPECT_TRUE(box("checkBoxAllowNativeLanguageTechtree").getValue());
    EXPECT_EQ("40", slotList("listBoxAISwitchTeamAcceptPercent", -1).getSelectedItem());
    EXPECT_EQ("4", slotList("listBoxMapFilter", -1).getSelectedItem());
    EXPECT_EQ("0.8", slotList("listBoxFallbackCpuMultiplier", -1).getSelectedItem());
    EXPECT_EQ("1.5", slotList("listBoxRMultiplier", 2).getSelectedItem());
    EXPECT_TRUE(slotList("listBoxRMultiplier", 2).getVisible()) << "a computer's multiplier shows";
    EXPECT_FALSE(slotList("listBoxRMultiplier", 0).getVisible()) << "a person's has none";
    EXPECT_NE(std::string::npos, lobby->getMapInfoLabel().getText().find("4")) << lobby->getMapInfoLabel().getText();
    EXPECT_TRUE(slotList("listBoxControls", 3).getVisible());
    EXPECT_FALSE(slotList("listBoxControls", 4).getVisible()) << "four players, four rows";
    const auto *status = dynamic_cast<GraphicLabel *>(
        GraphicComponent::findRegisteredComponent(MenuStateConnectedGame::containerTitle, "labelPlayerStatus0"));
    ASSERT_NE(nullptr, status);
    EXPECT_NE(nullptr, status->getTexture()) << "the host's ready icon";
    // Clicks change nothing for a player who is not the administrator.
    clickCentre(*lobby, slotList("listBoxFallbackCpuMultiplier", -1).getButton2());
    lobby->mouseClick(box("checkBoxAllowTeamUnitSharing").getX() + 8, box("checkBoxAllowTeamUnitSharing").getY() + 8,
                      Shared::Platform::mbLeft);
    EXPECT_EQ("0.8", slotList("listBoxFallbackCpuMultiplier", -1).getSelectedItem());
    EXPECT_TRUE(box("checkBoxAllowTeamUnitSharing").getValue());
    EXPECT_TRUE(lobby->getWaitingForPlayersLabel().getText().empty()) << "the administrator's hint only";
    lobby->render();
    lobby->returnToJoinMenu();
}

// The administrator changes the options and steps the map groups; the server
// gets them with the rest of the settings. A map the server lacks and does not
// take is told in the console.
TEST_F(ClientLobbyWindow, TheAdministratorSetsTheOptionsAndTheMapGroup) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    // The server's other seat is open: the administrator waits for players.
    GameSettings setup = adminSetup();
    setup.setNetworkPlayerName(0, "???");
    sendSetup(setup);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    ASSERT_TRUE(lobby->isHeadlessAdmin());
    EXPECT_EQ("Waiting for players to join", lobby->getWaitingForPlayersLabel().getText());
    for (const char *name : {"checkBoxEnableSwitchTeamMode", "checkBoxAllowTeamResourceSharing"}) {
        GraphicCheckBox &option = box(name);
        lobby->mouseClick(option.getX() + 8, option.getY() + 8, Shared::Platform::mbLeft);
    }
    clickCentre(*lobby, slotList("listBoxAISwitchTeamAcceptPercent", -1).getButton2());
    clickCentre(*lobby, slotList("listBoxFallbackCpuMultiplier", -1).getButton2());
    GraphicListBox &filter = slotList("listBoxMapFilter", -1);
    clickCentre(*lobby, filter.getButton1());
    const int group = filter.getSelectedItemIndex();
    EXPECT_GT(group, 0) << "from all maps back to the largest player count that has maps";
    const std::string groupMap = mapList().getSelectedItem();
    std::unique_ptr<GameSettings> sent = nextSentSettings(*lobby, 8000);
    ASSERT_NE(nullptr, sent);
    EXPECT_NE(0u, sent->getFlagTypes1() & flagAllowTeamSwitching);
    EXPECT_NE(0u, sent->getFlagTypes1() & flagSharedTeamResources);
    EXPECT_EQ(0u, sent->getFlagTypes1() & flagSharedTeamUnits);
    EXPECT_EQ(40, sent->getAiAcceptSwitchTeamPercentChance());
    EXPECT_EQ(2, sent->getFallbackCpuMultiplier()) << "one step from the server's";
    EXPECT_EQ(group, sent->getMapFilterIndex());
    EXPECT_EQ(groupMap, formatNameForDisplay(sent->getMap()));
    // A broadcast the server made before it read the edit is no answer to
    // it; the answer, with the server's own map kept, is: the administrator
    // reads why.
    const auto show = [&](const GameSettings &settings) {
        const int before = settingsCount();
        sendSetup(settings);
        EXPECT_TRUE(pumpUntil(*lobby, [&] { return settingsCount() > before; }));
        lobby->update();
    };
    const std::string keptMap = "The server does not have the chosen map";
    show(setup);
    EXPECT_FALSE(holds(consoleTexts(*lobby), keptMap));
    GameSettings answer = *sent;
    answer.setMap(setup.getMap());
    show(answer);
    EXPECT_TRUE(holds(consoleTexts(*lobby), keptMap));
    lobby->returnToJoinMenu();
}

TEST_F(ClientLobbyWindow, TheAdministratorsSlotsAreFittedToTheMapBeforeTheyAreSent) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    GameSettings setup = adminSetup();
    sendSetup(setup);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    ASSERT_TRUE(lobby->isHeadlessAdmin());
    slotList("listBoxControls", 2).setSelectedItemIndex(ctNetworkUnassigned);
    slotList("listBoxControls", 5).setSelectedItemIndex(ctNetwork);
    slotList("listBoxControls", 0).setSelectedItemIndex(ctCpu);
    clickCentre(*lobby, slotList("listBoxTeams", 0).getButton2());
    std::unique_ptr<GameSettings> sent = nextSentSettings(*lobby, 8000);
    ASSERT_NE(nullptr, sent);
    ASSERT_EQ(4, sent->getFactionCount());
    EXPECT_EQ(ctNetwork, sent->getFactionControl(sent->getFactionIndexForStartLocation(2)));
    EXPECT_EQ(ctNetworkUnassigned, sent->getFactionControl(sent->getFactionIndexForStartLocation(5)));
    EXPECT_EQ(ctNetwork, sent->getFactionControl(sent->getFactionIndexForStartLocation(0)));
    lobby->returnToJoinMenu();
}

// Any other player sees the server's choices read-only and sends nothing.
TEST_F(ClientLobbyWindow, APlayerWhoIsNotTheAdministratorCannotEdit) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    GameSettings setup = hostSetup();
    setup.setMasterserver_admin(5);
    sendSetup(setup);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    EXPECT_FALSE(lobby->isHeadlessAdmin());
    GraphicComboBox &maps = mapList();
    EXPECT_FALSE(maps.getEditable());
    EXPECT_FALSE(chooseMap(*lobby, "Four Meres"));
    // Nor does a real click through the program's pump open it.
    for (int step = 0; step < 100; ++step) GraphicComponent::update();
    const GraphicButton &opener = maps.getButton();
    ZorvanTest::pushLeftClick(opener.getX() + opener.getW() / 2, opener.getY() + opener.getH() / 2, 750);
    EXPECT_FALSE(maps.getDropDownOpen());
    EXPECT_EQ("Twin Fords", maps.getSelectedItem());
    clickCentre(*lobby, slotList("listBoxFactions", 0).getButton2());
    EXPECT_EQ("highguard", slotList("listBoxFactions", 0).getSelectedItem());
    EXPECT_EQ(nullptr, nextSentSettings(*lobby, 3000));
    lobby->returnToJoinMenu();
}

// The administrator keeps a setup under the host's name rule, loads it back
// after a change, and it reaches the server; a setup naming a map this
// player lacks changes nothing.
TEST_F(ClientLobbyWindow, TheAdministratorSavesAndLoadsSetups) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    GameSettings setup = hostSetup();
    setup.setMasterserver_admin(77);
    sendSetup(setup);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    ASSERT_TRUE(lobby->isHeadlessAdmin());
    const auto widget = [](const char *name) {
        return GraphicComponent::findRegisteredComponent(MenuStateConnectedGame::containerTitle, name);
    };
    auto *name = dynamic_cast<GraphicLabel *>(widget("labelSaveSetupName"));
    ASSERT_NE(nullptr, name);
    // The empty name field is seen before it is clicked: its background.
    for (int step = 0; step < 100; ++step) GraphicComponent::update();
    const std::vector<unsigned char> field = ZorvanTest::lobbyPixelsOver(*menu, *lobby, *name);
    EXPECT_GT(ZorvanTest::litPixels(field), static_cast<int>(field.size() / 3 / 4));
    name->setText(" .my/setup ");
    clickCentre(*lobby, *dynamic_cast<GraphicButton *>(widget("buttonSaveSetup")));
    const std::string userRoot = Config::getInstance().getString("UserData_Root");
    EXPECT_TRUE(std::filesystem::exists(userRoot + "setups/_my_setup.qvg"));
    const std::vector<std::string> names = lobby->getSavedSetupNames();
    ASSERT_EQ(2u, names.size());
    EXPECT_EQ(Lang::getInstance().getString("LastSetup"), names[0]);
    EXPECT_EQ("_my_setup", names[1]);
    EXPECT_EQ("--> setups/_my_setup.qvg", consoleTexts(*lobby).front()) << "the newest line";

    // Another map, then the setup again: the server gets the saved map.
    GraphicComboBox &maps = mapList();
    ASSERT_TRUE(chooseMap(*lobby, "Four Meres"));
    std::unique_ptr<GameSettings> sent = nextSentSettings(*lobby, 8000);
    ASSERT_NE(nullptr, sent);
    EXPECT_NE("twin_fords", sent->getMap());
    // The server took it, with the checksum of its map.
    const int answered = settingsCount();
    sendSetup(*sent);
    ASSERT_TRUE(pumpUntil(*lobby, [&] {
        return settingsCount() > answered && lobby->getShownSettings().getMap() == sent->getMap();
    }));
    ASSERT_NE(0u, lobby->getShownSettings().getMapCRC());
    auto *setups = dynamic_cast<GraphicComboBox *>(widget("comboBoxLoadSetup"));
    ASSERT_NE(nullptr, setups);
    setups->setSelectedItem("_my_setup");
    clickCentre(*lobby, *dynamic_cast<GraphicButton *>(widget("buttonLoadSetup")));
    EXPECT_EQ("<-- setups/_my_setup.qvg", consoleTexts(*lobby).front());
    EXPECT_EQ("Twin Fords", maps.getSelectedItem());
    // The loaded map is checked by its own checksum: no player is told of a
    // difference.
    EXPECT_EQ(checkedHostSetup().getMapCRC(), lobby->getShownSettings().getMapCRC());
    for (int pass = 0; pass < 20; ++pass) lobby->update();
    EXPECT_FALSE(holds(consoleTexts(*lobby), "differs")) << consoleTexts(*lobby).front();
    sent = nextSentSettings(*lobby, 8000);
    ASSERT_NE(nullptr, sent);
    EXPECT_EQ("twin_fords", sent->getMap());

    // A setup whose map is not installed here.
    {
        std::ifstream in(userRoot + "setups/_my_setup.qvg");
        std::stringstream text;
        text << in.rdbuf();
        std::string changed = text.str();
        const std::string::size_type at = changed.find("twin_fords");
        ASSERT_NE(std::string::npos, at);
        changed.replace(at, 10, "gone_fords");
        std::ofstream(userRoot + "setups/gone.qvg") << changed;
    }
    lobby->refreshSavedSetupNames();
    setups->setSelectedItem("gone");
    clickCentre(*lobby, *dynamic_cast<GraphicButton *>(widget("buttonLoadSetup")));
    EXPECT_EQ("Cannot load 'setups/gone.qvg', map unknown ('gone_fords')", consoleTexts(*lobby).front());
    EXPECT_EQ(nullptr, nextSentSettings(*lobby, 3000));

    clickCentre(*lobby, *dynamic_cast<GraphicButton *>(widget("buttonDeleteSetup")));
    EXPECT_FALSE(std::filesystem::exists(userRoot + "setups/gone.qvg"));
    std::filesystem::remove(userRoot + "setups/_my_setup.qvg");
    lobby->returnToJoinMenu();
}

// The chat line: the chat key opens it, what is typed goes to the host on
// Return, and while it is open the exit key closes it instead of leaving.
TEST_F(ClientLobbyWindow, TheChatLineSendsWhatIsTyped) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    sendSetup(hostSetup());
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    const auto key = [](SDL_Keycode code) {
        SDL_KeyboardEvent event{};
        event.type = SDL_KEYDOWN;
        event.keysym.sym = code;
        return event;
    };
    EXPECT_FALSE(lobby->isCapturingKeys());
    lobby->keyDown(key(SDLK_RETURN));
    ASSERT_TRUE(lobby->isCapturingKeys()) << "the chat line is open";
    lobby->textInput("hello host");
    lobby->render();
    lobby->keyDown(key(SDLK_RETURN));
    const std::vector<std::string> texts = textsUntil(*lobby, "hello host");
    EXPECT_TRUE(holds(texts, "hello host")) << testing::PrintToString(texts);
    // The line closes on the exit key, which leaves the lobby only then.
    if (lobby->isCapturingKeys()) {
        lobby->keyDown(key(SDLK_ESCAPE));
        SDL_KeyboardEvent up = key(SDLK_ESCAPE);
        up.type = SDL_KEYUP;
        lobby->keyUp(up);
    }
    EXPECT_FALSE(lobby->isCapturingKeys());
    EXPECT_EQ(lobby, menu->getCurrentScreen());
    lobby->keyDown(key(SDLK_ESCAPE));
    EXPECT_NE(lobby, menu->getCurrentScreen());
}

// The picture of the host's map, left of its name: the frame's pixels there
// differ from those of a frame whose map this player lacks.
TEST_F(ClientLobbyWindow, TheHostsMapIsPictured) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    GameSettings missing = hostSetup();
    missing.setMap("no_such_map");
    sendSetup(missing);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    // The picture's rectangle: 150 units square from (5, 260).
    const auto frame = [&] {
        program->getState()->render();
        return ZorvanTest::readFrameRect(8, 263, 152, 407);
    };
    const std::vector<unsigned char> without = frame();
    const int before = settingsCount();
    sendSetup(hostSetup());
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return settingsCount() > before; }));
    lobby->update();
    const std::vector<unsigned char> with = frame();
    ASSERT_EQ(without.size(), with.size());
    const auto differingBytes = [](const std::vector<unsigned char> &one, const std::vector<unsigned char> &other) {
        size_t differing = 0;
        for (size_t at = 0; at < one.size() && at < other.size(); ++at) differing += one[at] != other[at] ? 1 : 0;
        return differing;
    };
    EXPECT_GT(differingBytes(with, without), with.size() / 4) << "the map is drawn over most of its rectangle";
    // The picture, made once, is the same on the frames after it.
    for (int again = 0; again < 3; ++again) {
        EXPECT_EQ(0u, differingBytes(frame(), with)) << "frame " << again << " after the first picture";
    }
    // A click on the picture fills the screen with it; the next click, on
    // it wherever it lands, makes it small again.
    const auto beside = [&] {
        program->getState()->render();
        return ZorvanTest::readFrameRect(600, 500, 700, 600);
    };
    const std::vector<unsigned char> unzoomed = beside();
    lobby->mouseClick(80, 335, Shared::Platform::mbLeft);
    ASSERT_TRUE(lobby->isMapPreviewZoomed());
    EXPECT_GT(differingBytes(beside(), unzoomed), unzoomed.size() / 4) << "the map lies over the options";
    lobby->mouseClick(995, 5, Shared::Platform::mbLeft);
    EXPECT_FALSE(lobby->isMapPreviewZoomed());
    EXPECT_EQ(0u, differingBytes(frame(), with)) << "small again at its place";
    // A map this player lacks takes the picture away.
    const int withMap = settingsCount();
    sendSetup(missing);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return settingsCount() > withMap; }));
    lobby->update();
    EXPECT_LT(differingBytes(frame(), without), with.size() / 20) << "no map, no picture";
    lobby->returnToJoinMenu();
}

// Copies of a shipped map in the user's maps, there while the object lives:
// more maps than the open map list shows at once.
class UserMapCopies {
public:
    UserMapCopies(const std::string &shipped, const std::string &prefix, int count)
        : folder(Config::getInstance().getString("UserData_Root") + "maps/") {
        std::filesystem::create_directories(folder);
        for (int copy = 1; copy <= count; ++copy) {
            char name[64];
            std::snprintf(name, sizeof(name), "%s_%02d.qvm", prefix.c_str(), copy);
            files.push_back(folder + name);
            std::filesystem::copy_file(std::string(ZorvanTest::sourceRootDir()) + "/maps/" + shipped + ".qvm",
                                       files.back(), std::filesystem::copy_options::overwrite_existing);
        }
    }
    ~UserMapCopies() {
        for (const std::string &file : files) std::filesystem::remove(file);
    }

private:
    std::string folder;
    std::vector<std::string> files;
};

// The administrator's map list drops down over the widgets below it. The map
// under the pointer in the open list is pictured (the square shows what it
// shows when that map is the host's) and summed up, and the wheel previews
// the map it brings under the pointer; neither chooses. A click on an entry
// chooses it and sends it to the server.
TEST_F(ClientLobbyWindow, TheOpenMapListPreviewsTheMapUnderThePointer) {
    // Fourteen copies of the 8-player map after the shipped three: more
    // than the list's fifteen lines.
    UserMapCopies copies("eight_hollows", "wet_hollows", 14);
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    const auto preview = [&] {
        program->getState()->render();
        return ZorvanTest::readFrameRect(8, 263, 152, 407);
    };
    const auto differingShare = [](const std::vector<unsigned char> &one, const std::vector<unsigned char> &other) {
        size_t differing = 0;
        for (size_t at = 0; at < one.size() && at < other.size(); ++at) differing += one[at] != other[at] ? 1 : 0;
        return one.empty() ? 1.0 : static_cast<double>(differing) / one.size();
    };
    // What the square and the summary show for each map as the host's.
    const auto showHostMap = [&](const std::string &map) {
        GameSettings setup = adminSetup();
        setup.setMap(map);
        const int before = settingsCount();
        sendSetup(setup);
        EXPECT_TRUE(pumpUntil(*lobby, [&] { return settingsCount() > before && lobby->getShownSettingsValid(); }));
        lobby->update();
    };
    showHostMap("eight_hollows");
    ASSERT_TRUE(lobby->isHeadlessAdmin());
    const std::vector<unsigned char> hollows = preview();
    const std::string hollowsInfo = lobby->getMapInfoLabel().getText();
    showHostMap("twin_fords");
    const std::vector<unsigned char> fords = preview();
    const std::string fordsInfo = lobby->getMapInfoLabel().getText();
    ASSERT_GT(differingShare(hollows, fords), 0.25) << "two maps, two pictures";
    ASSERT_NE(hollowsInfo, fordsInfo);
    GraphicComboBox &maps = mapList();
    ASSERT_EQ(17, maps.getItemCount());
    ASSERT_EQ("Twin Fords", maps.getSelectedItem());

    // The fog-of-war list lies where the open list's lines will be.
    GraphicListBox &fog = slotList("listBoxFogOfWar", -1);
    const auto overFog = [&] {
        program->getState()->render();
        return ZorvanTest::readFrameRect(fog.getX(), fog.getY(), fog.getX() + fog.getW(), fog.getY() + fog.getH());
    };
    const std::vector<unsigned char> closed = overFog();

    for (int step = 0; step < 100; ++step) GraphicComponent::update();
    const GraphicButton &opener = maps.getButton();
    ZorvanTest::pushLeftClick(opener.getX() + opener.getW() / 2, opener.getY() + opener.getH() / 2, 750);
    ASSERT_TRUE(maps.getDropDownOpen());
    // The third map heads the open list, the copies follow.
    ASSERT_EQ(2, maps.getScrollBar().getVisibleStart());
    const int line = mapLine("Wet Hollows 02");
    ASSERT_EQ(4, line);
    const GraphicButton &entry = maps.getPopupButton(line);
    const int pointerX = entry.getX() + entry.getW() / 2, pointerY = entry.getY() + entry.getH() / 2;
    ZorvanTest::pushPointerMove(pointerX, pointerY, 750);
    EXPECT_EQ("wet_hollows_02", lobby->getLastPreviewedMapFile());
    EXPECT_LT(differingShare(preview(), hollows), 0.05) << "the square shows the map under the pointer";
    EXPECT_EQ(hollowsInfo, lobby->getMapInfoLabel().getText());
    EXPECT_EQ("Twin Fords", maps.getSelectedItem()) << "a hover chooses nothing";
    EXPECT_EQ(0, lobby->getMapInfoLabel().getX()) << "the summary moves out from under the list";

    // The open list's lines lie over the fog-of-war list: their white
    // lettering shows there whole, as it does with that list hidden, and
    // not dimmed as it is when that list is drawn over them.
    const std::vector<unsigned char> open = overFog();
    EXPECT_GT(differingShare(open, closed), 0.25) << "the open list is drawn there";
    fog.setVisible(false);
    const double lettering = ZorvanTest::nearWhiteShare(overFog());
    fog.setVisible(true);
    program->getState()->render();
    Renderer::getInstance().renderListBox(&fog);
    const std::vector<unsigned char> fogOver =
        ZorvanTest::readFrameRect(fog.getX(), fog.getY(), fog.getX() + fog.getW(), fog.getY() + fog.getH());
    EXPECT_GT(lettering, 0.05);
    EXPECT_NEAR(lettering, ZorvanTest::nearWhiteShare(open), 0.01);
    EXPECT_LT(ZorvanTest::nearWhiteShare(fogOver), lettering - 0.03) << "the check tells the order apart";

    // Two notches up bring the first maps into view: Twin Fords is now
    // under the pointer, and pictured.
    ASSERT_TRUE(ZorvanTest::pushWheelAt(pointerX, pointerY, 2, 750));
    EXPECT_EQ(0, maps.getScrollBar().getVisibleStart());
    EXPECT_EQ(2, maps.getHoveredItemIndex());
    EXPECT_EQ("twin_fords", lobby->getLastPreviewedMapFile());
    EXPECT_LT(differingShare(preview(), fords), 0.05);
    EXPECT_EQ(fordsInfo, lobby->getMapInfoLabel().getText());

    // A click on Four Meres chooses it: the list closes, its picture and
    // summary stay, and the server is asked for it.
    const int fourMeres = mapLine("Four Meres");
    ASSERT_GE(fourMeres, 0);
    const GraphicButton &chosen = maps.getPopupButton(fourMeres);
    ZorvanTest::pushLeftClick(chosen.getX() + chosen.getW() / 2, chosen.getY() + chosen.getH() / 2, 750);
    EXPECT_FALSE(maps.getDropDownOpen());
    EXPECT_EQ("Four Meres", maps.getSelectedItem());
    EXPECT_EQ("four_meres", lobby->getLastPreviewedMapFile());
    EXPECT_EQ(165, lobby->getMapInfoLabel().getX());
    std::unique_ptr<GameSettings> sent = nextSentSettings(*lobby, 8000);
    ASSERT_NE(nullptr, sent);
    EXPECT_EQ("four_meres", sent->getMap());
    lobby->returnToJoinMenu();
}

// The mod server of the test's own (tests/support/mod_content_server.py),
// named by "Masterserver" while it lives.
class ModServer {
public:
    explicit ModServer(bool hold = false) {
        namespace fs = std::filesystem;
        fs::create_directories(files.file("catalogue"));
        fs::create_directories(files.file("files"));
        std::vector<std::string> argv = {"python3", ZorvanTest::testSourceDir() + "/support/mod_content_server.py",
                                         "--root", files.path()};
        if (hold) argv.push_back("--hold");
        server = std::make_unique<ZorvanTest::ChildProcess>(argv);
        std::string port;
        EXPECT_TRUE(server->waitForLine("port ", port, 10000)) << server->transcript();
        address = "http://127.0.0.1:" + port;
        Config::getInstance().setString("Masterserver", address + "/", true);
    }
    ~ModServer() { Config::getInstance().setString("Masterserver", "", true); }
    void catalogue(const std::string &script, const std::string &text) const {
        std::ofstream(files.file("catalogue/" + script + ".txt")) << text;
    }
    // The GET lines the server saw, within the time.
    bool sawRequestFor(const std::string &path, int millis) {
        std::string request;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
        while (std::chrono::steady_clock::now() < until) {
            if (server->waitForLine("GET ", request, 200) && request.find(path) == 0) return true;
        }
        return false;
    }
    ZorvanTest::TempDir files;
    std::unique_ptr<ZorvanTest::ChildProcess> server;
    std::string address;
};

// A map the mod server lists is offered from there first. A download that
// does not sum to the catalogue's CRC is removed and the player reads why;
// one that does lands in the user's maps under its listed file name.
TEST_F(ClientLobbyWindow, MissingContentTheModServerListsIsFetchedFromThereAndCheckedAgainstItsSum) {
    HostContent content;
    if (!content.serve()) GTEST_SKIP() << "7z or the game program is missing";
    namespace fs = std::filesystem;
    ModServer mods;
    const std::string shippedMap = std::string(ZorvanTest::sourceRootDir()) + "/maps/twin_fords.qvm";
    fs::copy_file(shippedMap, mods.files.file("files/far_fords.qvm"));
    const std::string files = mods.address + "/files/";
    const std::string goodCrc = std::to_string(
        ModCatalogue::contentCrc(ModCatalogue::Kind::maps, mods.files.file("files/far_fords.qvm"), "far_fords.qvm"));
    mods.catalogue("showMapsForZorvan.php", "far_fords.qvm|2|" + goodCrc + "|d|" + files + "far_fords.qvm|\n" +
                                                "bad_fords.qvm|2|12345|d|" + files + "far_fords.qvm|\n" +
                                                "ftp_fords.qvm|2|0|d|ftp://127.0.0.1/far_fords.qvm|\n");
    MenuStateConnectedGame *lobby = join(false, content.ftpPort);
    ASSERT_NE(nullptr, lobby);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getModLookup().isFinished(); }, 20000));
    EXPECT_EQ(2u, lobby->getModLookup().entryCount(ModCatalogue::Kind::maps)) << "the ftp address is refused";
    const GraphicMessageBox &question = lobby->getDownloadQuestion();

    // The shipped tech tree, so that only the map is asked about.
    GameSettings bad = content.farSetup("emberfield");
    bad.setMap("bad_fords");
    ASSERT_TRUE(acceptDownloadOf(*lobby, bad, "bad_fords"));
    std::vector<std::string> texts = textsUntil(*lobby, "FAILED to download the map: [bad_fords.qvm]");
    ASSERT_TRUE(holds(texts, "FAILED to download the map: [bad_fords.qvm]")) << testing::PrintToString(texts);
    EXPECT_TRUE(holds(consoleTexts(*lobby), "differs from the catalogue's 12345"))
        << testing::PrintToString(consoleTexts(*lobby));
    EXPECT_FALSE(fs::exists(content.userRoot + "maps/bad_fords.qvm"));
    EXPECT_FALSE(fs::exists(content.userRoot + "maps/bad_fords.qvm.download"));

    const GameSettings good = content.farSetup("emberfield");
    for (int tries = 0; tries < 20 && !question.getEnabled(); ++tries) {
        sendSetup(good);
        pumpUntil(*lobby, [&] { return question.getEnabled(); }, 500);
    }
    ASSERT_TRUE(question.getEnabled());
    ASSERT_EQ(3, question.getButtonCount()) << "mod server, host, none";
    EXPECT_EQ("From the mod server", question.getButton(0)->getText());
    EXPECT_EQ("From the host", question.getButton(1)->getText());
    // Each answer as wide as its text, side by side within the box.
    const Shared::Graphics::Font *font = question.getButton(0)->getFont();
    ASSERT_NE(nullptr, font);
    int right = question.getX();
    for (int answer = 0; answer < 3; ++answer) {
        const GraphicButton &button = *question.getButton(answer);
        const std::string &label = button.getText();
        EXPECT_GE(button.getW(), static_cast<int>(font->getMetrics()->getTextWidth(label))) << label;
        EXPECT_GE(button.getX(), right) << label;
        right = button.getX() + button.getW();
    }
    EXPECT_LE(right, question.getX() + question.getW());
    clickCentre(*lobby, *question.getButton(0));
    texts = textsUntil(*lobby, "SUCCESSFULLY downloaded the map: far_fords.qvm");
    ASSERT_TRUE(holds(texts, "SUCCESSFULLY downloaded the map: far_fords.qvm")) << testing::PrintToString(texts);
    EXPECT_TRUE(mods.sawRequestFor("/files/far_fords.qvm", 5000));
    ASSERT_TRUE(fs::exists(content.userRoot + "maps/far_fords.qvm"));
    EXPECT_EQ(fs::file_size(shippedMap), fs::file_size(content.userRoot + "maps/far_fords.qvm"));
    fs::remove(content.userRoot + "maps/far_fords.qvm");
    lobby->returnToJoinMenu();
}

// The lookup's request is cancelled when the player leaves: the lobby goes
// at once, not when the server answers or the request's limit runs out.
TEST_F(ClientLobbyWindow, LeavingWhileTheModServerHoldsItsAnswerReturnsWithinTheBound) {
    ModServer holder(true);
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    ASSERT_TRUE(holder.sawRequestFor("/showTechsForZorvan.php", 10000));
    EXPECT_FALSE(lobby->getModLookup().isFinished());
    const auto before = std::chrono::steady_clock::now();
    lobby->returnToJoinMenu();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_EQ(nullptr, dynamic_cast<MenuStateConnectedGame *>(menu->getCurrentScreen()));
}

// The own faction's picture is drawn in its rectangle (800, 600, 200 x 150):
// a tech tree of the player's own whose faction carries a red
// "preview_screen.png".
TEST_F(ClientLobbyWindow, TheOwnFactionsPictureIsDrawnInItsRectangle) {
    namespace fs = std::filesystem;
    const std::string userRoot = Config::getInstance().getString("UserData_Root");
    const std::string tree = userRoot + "/techs/pictured_tree";
    fs::create_directories(userRoot + "/techs");
    fs::copy(std::string(ZorvanTest::sourceRootDir()) + "/techs/emberfield", tree, fs::copy_options::recursive);
    fs::rename(tree + "/emberfield.xml", tree + "/pictured_tree.xml");
    ASSERT_EQ(0, runQuietly({"python3", "-c",
                             "import sys\nsys.path.insert(0, sys.argv[1])\nfrom mod_content_server import solid_png\n"
                             "open(sys.argv[2], 'wb').write(solid_png((255, 0, 0)))\n",
                             ZorvanTest::testSourceDir() + "/support", tree + "/factions/marshfolk/preview_screen.png"}));
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    const auto frame = [&] {
        program->getState()->render();
        return ZorvanTest::readFrameRect(820, 615, 960, 725);
    };
    const auto showSetup = [&](const GameSettings &settings) {
        const int before = settingsCount();
        sendSetup(settings);
        return pumpUntil(*lobby, [&] { return settingsCount() > before && lobby->getShownSettingsValid(); });
    };
    ASSERT_TRUE(showSetup(hostSetup()));
    const std::vector<unsigned char> without = frame();
    ASSERT_TRUE(showSetup(hostSetup("pictured_tree")));
    lobby->update();
    const std::vector<unsigned char> with = frame();
    ASSERT_EQ(without.size(), with.size());
    size_t red = 0;
    size_t redBefore = 0;
    for (size_t at = 0; at + 2 < with.size(); at += 3) {
        red += with[at] > 200 && with[at + 1] < 60 && with[at + 2] < 60 ? 1 : 0;
        redBefore += without[at] > 200 && without[at + 1] < 60 && without[at + 2] < 60 ? 1 : 0;
    }
    EXPECT_GT(red, with.size() / 3 * 3 / 4) << "the picture fills its rectangle";
    EXPECT_LT(redBefore, without.size() / 3 / 10) << "nothing red there before";
    lobby->returnToJoinMenu();
    fs::remove_all(tree);
}

// The player status list: each change goes to the host with the own slot's
// faction and team, and its colour says the status.
TEST_F(ClientLobbyWindow, ThePlayerStatusGoesToTheHostAndShowsItsColour) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    sendSetup(hostSetup());
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    GraphicListBox &status = slotList("listBoxPlayerStatus", -1);
    EXPECT_EQ("Ready", status.getSelectedItem());
    // Untouched, the player is ready at the host too: the first settings
    // bring it the name and the status.
    std::unique_ptr<SwitchSetupRequest> greeting = greetingRequest(*lobby);
    ASSERT_NE(nullptr, greeting);
    EXPECT_EQ(npstReady, greeting->getNetworkPlayerStatus());
    EXPECT_EQ(SwitchSetupRequest::ssrft_NetworkPlayerName, greeting->getSwitchFlags());
    EXPECT_EQ("Bees", greeting->getNetworkPlayerName());
    EXPECT_EQ(1, greeting->getCurrentSlotIndex());
    const struct {
        const char *shown;
        int sent;
        float green;
    } steps[] = {{"Be right back", npstBeRightBack, 1.0f}, {"Setting up", npstSetup, 0.0f}};
    for (const auto &step : steps) {
        clickCentre(*lobby, status.getButton1());
        EXPECT_EQ(step.shown, status.getSelectedItem());
        EXPECT_FLOAT_EQ(1.0f, status.getTextColor().x);
        EXPECT_FLOAT_EQ(step.green, status.getTextColor().y);
        std::unique_ptr<SwitchSetupRequest> request = nextSwitchRequest(*lobby);
        ASSERT_NE(nullptr, request);
        EXPECT_EQ(step.sent, request->getNetworkPlayerStatus());
        EXPECT_EQ(1, request->getCurrentSlotIndex());
        // The own faction, by its folder or as the host's list shows it.
        std::string faction = request->getSelectedFactionName();
        std::transform(faction.begin(), faction.end(), faction.begin(), ::tolower);
        EXPECT_EQ("marshfolk", faction);
        EXPECT_EQ(1, request->getToTeam());
    }
    lobby->render();
    lobby->returnToJoinMenu();
}

// The host's first settings can come before it read the player's greeting,
// its seat still "???": the first request names the player by its own name,
// never by that mark, which the host would keep as the player's name.
TEST_F(ClientLobbyWindow, AFirstRequestBeforeTheHostKnowsThePlayerCarriesItsOwnName) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    GameSettings setup = hostSetup();
    setup.setNetworkPlayerName(1, "???");
    sendSetup(setup);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    std::unique_ptr<SwitchSetupRequest> greeting = greetingRequest(*lobby);
    ASSERT_NE(nullptr, greeting);
    EXPECT_EQ(SwitchSetupRequest::ssrft_NetworkPlayerName, greeting->getSwitchFlags());
    EXPECT_EQ("Bees", greeting->getNetworkPlayerName());
    lobby->returnToJoinMenu();
}

// A player that lacks the host's map cannot take a seat yet: the open seat
// shows neither a button nor the host's "???" mark where the button goes.
TEST_F(ClientLobbyWindow, AnOpenSeatOfAMapThePlayerLacksShowsNoMark) {
    MenuStateConnectedGame *lobby = joinWithAnOpenSeat("a_map_nobody_has");
    ASSERT_NE(nullptr, lobby);
    lobby->update();
    for (int step = 0; step < 100; ++step) GraphicComponent::update();
    const GraphicButton &seat = lobby->getGrabSlotButton(3);
    EXPECT_EQ(0, ZorvanTest::litPixels(ZorvanTest::lobbyPixelsOver(*menu, *lobby, seat)));
    const GraphicButton &host = lobby->getGrabSlotButton(0);
    EXPECT_GT(ZorvanTest::litPixels(ZorvanTest::lobbyPixelsIn(*menu, *lobby, host.getX() - 500, host.getY(), 500,
                                                              host.getH())),
              0)
        << "the host's row is drawn";
    lobby->returnToJoinMenu();
}

// The host's rows echo the name the intro carried, cut to its 31 bytes: the
// requests carry the whole name the player chose, never that echo.
TEST_F(ClientLobbyWindow, TheRequestsCarryTheWholeChosenNameNotTheHostsCutEcho) {
    const std::string chosen = "一二三四五六七八九十百千万亿兆京";
    Config::getInstance().setString("NetPlayerName", chosen, true);
    MenuStateConnectedGame *lobby = join();
    Config::getInstance().setString("NetPlayerName", "Bees", true);
    ASSERT_NE(nullptr, lobby);
    GameSettings setup = hostSetup();
    setup.setNetworkPlayerName(1, chosen.substr(0, 30));
    sendSetup(setup);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    std::unique_ptr<SwitchSetupRequest> greeting = greetingRequest(*lobby);
    ASSERT_NE(nullptr, greeting);
    EXPECT_EQ(chosen, greeting->getNetworkPlayerName());
    lobby->returnToJoinMenu();
}

// The data-synch line and the administrator's waiting line blink, red and
// yellow in the first second of every three and white in the others, and
// the administrator's number fades with them. Frames are read until each
// look was seen, within a bound well over two cycles.
TEST_F(ClientLobbyWindow, TheSynchAndWaitingLinesAndTheAdministratorsNumberBlink) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    GameSettings setup = checkedHostSetup();
    setup.setTechCRC(setup.getTechCRC() + 1);
    setup.setMasterserver_admin(77);
    setup.setMasterserver_admin_factionIndex(1);
    // A seat still open: the administrator waits for a player.
    setup.setNetworkPlayerName(0, "???");
    sendSetup(setup);
    ASSERT_TRUE(pumpUntil(*lobby, [&] {
        return !lobby->getDataSynchText().empty() && !lobby->getWaitingForPlayersLabel().getText().empty();
    }));
    // The screen's fade-in over, as the program's loop would have it.
    for (int step = 0; step < 100; ++step) GraphicComponent::update();
    Shared::Graphics::Vec3f own;
    ASSERT_TRUE(Renderer::findPlayerColour(1, own));
    const auto count = [](const std::vector<unsigned char> &rgb, const std::function<bool(int, int, int)> &is) {
        int found = 0;
        for (size_t at = 0; at + 2 < rgb.size(); at += 3) found += is(rgb[at], rgb[at + 1], rgb[at + 2]);
        return found;
    };
    const auto red = [](int r, int g, int b) { return r > 180 && g < 80 && b < 80; };
    const auto yellow = [](int r, int g, int b) { return r > 180 && g > 180 && b < 80; };
    const auto white = [](int r, int g, int b) { return r > 180 && g > 180 && b > 180; };
    // Each look of each line: lit, unlit. The number's brightness (the sum
    // of its pixels in its colour's strongest channel) at its brightest in
    // a lit frame and at its faintest in an unlit one.
    bool synchSeen[2] = {}, waitingSeen[2] = {};
    long brightestLit = 0, faintestUnlit = -1;
    const int channel = own.x >= own.y && own.x >= own.z ? 0 : own.y >= own.z ? 1 : 2;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(12);
    while (!(synchSeen[0] && synchSeen[1] && waitingSeen[0] && waitingSeen[1] && faintestUnlit >= 0) &&
           std::chrono::steady_clock::now() < until) {
        lobby->update();
        program->getState()->render();
        // Left of the fallback multiplier's list, below the status line.
        const std::vector<unsigned char> synch = ZorvanTest::readFrameRect(30, 668, 340, 692);
        const std::vector<unsigned char> waiting = ZorvanTest::readFrameRect(0, 703, 280, 726);
        const std::vector<unsigned char> number = ZorvanTest::readFrameRect(2, 600, 19, 621);
        const bool synchLit = count(synch, red) > 50 && count(synch, white) == 0;
        const bool synchUnlit = count(synch, white) > 50 && count(synch, red) == 0;
        const bool waitingLit = count(waiting, yellow) > 50 && count(waiting, white) == 0;
        const bool waitingUnlit = count(waiting, white) > 50 && count(waiting, yellow) == 0;
        ASSERT_TRUE(synchLit || synchUnlit) << "red or white, nothing between";
        ASSERT_TRUE(waitingLit || waitingUnlit) << "yellow or white, nothing between";
        long strength = 0;
        for (size_t at = channel; at < number.size(); at += 3) strength += number[at];
        synchSeen[synchLit ? 0 : 1] = true;
        waitingSeen[waitingLit ? 0 : 1] = true;
        if (synchLit && waitingLit) brightestLit = std::max(brightestLit, strength);
        if (synchUnlit && waitingUnlit && (faintestUnlit < 0 || strength < faintestUnlit)) faintestUnlit = strength;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(synchSeen[0] && synchSeen[1]) << "the synch line red and white";
    EXPECT_TRUE(waitingSeen[0] && waitingSeen[1]) << "the waiting line yellow and white";
    EXPECT_GT(brightestLit, 0) << "the administrator's number is drawn";
    EXPECT_LT(faintestUnlit, brightestLit * 6 / 10) << "and fades between its lit seconds";
    lobby->returnToJoinMenu();
}

// Once the host's greeting was answered the info line says what the player
// waits for, on the screen, in white.
TEST_F(ClientLobbyWindow, TheInfoLineSaysWhatThePlayerWaitsForOnTheScreen) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    sendSetup(checkedHostSetup());
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return !lobby->getInfoLabel().getText().empty(); }));
    const GraphicLabel &info = lobby->getInfoLabel();
    EXPECT_EQ("Waiting for the host", info.getText());
    EXPECT_LE(info.getY() + info.getH(), Metrics::getInstance().getVirtualH()) << "inside the screen";
    for (int step = 0; step < 100; ++step) GraphicComponent::update();
    program->getState()->render();
    const std::vector<unsigned char> line = ZorvanTest::readFrameRect(info.getX(), info.getY(), 300, info.getY() + 23);
    int white = 0;
    for (size_t at = 0; at + 2 < line.size(); at += 3) white += line[at] > 180 && line[at + 1] > 180 && line[at + 2] > 180;
    EXPECT_GT(white, 50) << "drawn where it is placed";
    lobby->returnToJoinMenu();
}

// A player who takes a seat is heard once, with the attention sound: the
// first settings (the host and this player), a newcomer, not one who leaves,
// and the next newcomer again.
TEST_F(ClientLobbyWindow, APlayerWhoTakesASeatIsHeardOnce) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    // The program's window opens without sound: OpenAL's null output here.
    SoundRenderer &sound = SoundRenderer::getInstance();
    ASSERT_TRUE(sound.init(nullptr));
    const Shared::Sound::StaticSound *attention = CoreData::getInstance().getAttentionSound();
    ASSERT_NE(nullptr, attention);
    int heard = 0;
    sound.setFxListener([&](const Shared::Sound::StaticSound &played) { heard += &played == attention; });
    const std::unique_ptr<SoundRenderer, void (*)(SoundRenderer *)> silenced(&sound, [](SoundRenderer *renderer) {
        renderer->setFxListener(nullptr);
        renderer->cleanup();
    });
    const struct {
        const char *step;
        const char *thirdSeat;
        int heard;
    } steps[] = {{"the host and this player", "???", 1}, {"the same seats again", "???", 0},
                 {"a newcomer", "Wasps", 1},            {"the newcomer leaves", "???", 0},
                 {"another newcomer", "Moths", 1}};
    for (const auto &step : steps) {
        GameSettings setup = hostSetup();
        addThirdFaction(setup, 2, ctNetwork, "highguard");
        setup.setNetworkPlayerName(2, step.thirdSeat);
        const int heardBefore = heard;
        const int before = settingsCount();
        sendSetup(setup);
        ASSERT_TRUE(pumpUntil(*lobby, [&] { return settingsCount() > before; })) << step.step;
        for (int update = 0; update < 5; ++update) lobby->update();
        EXPECT_EQ(step.heard, heard - heardBefore) << step.step;
    }
    lobby->returnToJoinMenu();
}

// A download that does not come along can be cancelled: the others are
// told, nothing runs any more, and the content is asked about again.
TEST_F(ClientLobbyWindow, CancellingDownloadsStopsThemAndAsksAgain) {
    HostContent content;
    if (!content.serve()) GTEST_SKIP() << "7z or the game program is missing";
    ModServer mods;
    mods.catalogue("showMapsForZorvan.php", "far_fords.qvm|2|0|d|" + mods.address + "/hold/far_fords.qvm|\n");
    MenuStateConnectedGame *lobby = join(false, content.ftpPort);
    ASSERT_NE(nullptr, lobby);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getModLookup().isFinished(); }, 20000));
    const GameSettings setup = content.farSetup("emberfield");
    ASSERT_TRUE(acceptDownloadOf(*lobby, setup, "far_fords"));
    ASSERT_TRUE(mods.sawRequestFor("/hold/far_fords.qvm", 10000));
    ASSERT_TRUE(lobby->hasRunningDownloads());
    lobby->render();
    const auto &cancel = *dynamic_cast<GraphicButton *>(
        GraphicComponent::findRegisteredComponent(MenuStateConnectedGame::containerTitle, "buttonCancelDownloads"));
    const auto before = std::chrono::steady_clock::now();
    clickCentre(*lobby, cancel);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    EXPECT_FALSE(lobby->hasRunningDownloads());
    EXPECT_TRUE(holds(textsUntil(*lobby, "cancelled all file downloads"), "Player: Bees cancelled all file downloads."));
    sendSetup(setup);
    EXPECT_TRUE(pumpUntil(*lobby, [&] { return lobby->getDownloadQuestion().getEnabled(); }));
    lobby->returnToJoinMenu();
}

// The administrator's fog of war and observers reach the server: an explored
// map keeps the fog on, and a network player may be made an observer, whose
// team is "9".
TEST_F(ClientLobbyWindow, TheAdministratorSetsFogOfWarAndObservers) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    GameSettings setup = hostSetup();
    setup.setMasterserver_admin(77);
    setup.setFogOfWar(true);
    setup.setAllowObservers(false);
    sendSetup(setup);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    ASSERT_TRUE(lobby->isHeadlessAdmin());
    GraphicListBox &fog = slotList("listBoxFogOfWar", -1);
    EXPECT_EQ(0, fog.getSelectedItemIndex());
    clickCentre(*lobby, fog.getButton2());
    EXPECT_EQ(1, fog.getSelectedItemIndex());
    const auto *observers = dynamic_cast<GraphicCheckBox *>(
        GraphicComponent::findRegisteredComponent(MenuStateConnectedGame::containerTitle, "checkBoxAllowObservers"));
    ASSERT_NE(nullptr, observers);
    EXPECT_FALSE(observers->getValue());
    lobby->mouseClick(observers->getX() + 8, observers->getY() + 8, Shared::Platform::mbLeft);
    EXPECT_TRUE(observers->getValue());
    ASSERT_EQ(MenuStateConnectedGame::observerFactionName, lobby->getFactionFiles().back());
    GraphicListBox &hostRow = slotList("listBoxFactions", 0);
    for (int step = 0; step < 10 && hostRow.getSelectedItem() != "*Observer*"; ++step) {
        clickCentre(*lobby, hostRow.getButton2());
    }
    ASSERT_EQ("*Observer*", hostRow.getSelectedItem());

    std::unique_ptr<GameSettings> sent = nextSentSettings(*lobby, 8000);
    ASSERT_NE(nullptr, sent);
    EXPECT_TRUE(sent->getFogOfWar());
    EXPECT_NE(0u, sent->getFlagTypes1() & flagMapExplored);
    EXPECT_TRUE(sent->getAllowObservers());
    EXPECT_EQ("*Observer*", sent->getFactionTypeName(0));
    EXPECT_EQ(8, sent->getTeam(0)) << "the team \"9\"";
    lobby->returnToJoinMenu();
}

// ---- The host's network scenario ----

// The host's settings naming a network scenario on the shipped content; the
// host's own folder and victory rule mean nothing to the player.
GameSettings scenarioSetup(const std::string &scenario) {
    GameSettings settings = twoPlayerSetup("emberfield");
    settings.setScenario(scenario);
    settings.setScenarioDir("/the/hosts/scenarios/" + scenario + "/" + scenario + ".xml");
    settings.setDefaultVictoryConditions(true);
    settings.setNetworkPlayerLanguages(0, "english");
    settings.setNetworkPlayerLanguages(1, "english");
    return settings;
}

// The lobby lists the scenarios of this installation that hold a network
// slot; one that cannot be read is reported in the lobby's error box and
// skipped. A host naming one of them shows it at once, asking nothing, and
// its list is drawn while the host's settings name a scenario.
TEST_F(ClientLobbyWindow, TheScenarioListHoldsTheNetworkScenariosAndReportsOneThatCannotBeRead) {
    namespace fs = std::filesystem;
    const std::string scenarios = Config::getInstance().getString("UserData_Root") + "/scenarios";
    writeNetworkScenario(scenarios, "net_local");
    fs::create_directories(scenarios + "/net_bad");
    std::ofstream(scenarios + "/net_bad/net_bad.xml") << "<scenario><players>";
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    EXPECT_EQ(std::vector<std::string>{"net_local"}, lobby->getScenarioFiles())
        << "the shipped first_watch has no network slot";
    const GraphicMessageBox &error = lobby->getErrorBox();
    ASSERT_TRUE(error.getEnabled());
    EXPECT_NE(std::string::npos, error.getText().find("Error loading scenario [net_bad]")) << error.getText();
    clickCentre(*lobby, *error.getButton(0));
    EXPECT_FALSE(error.getEnabled());
    EXPECT_TRUE(lobby->getCheckBoxScenario().getEnabled());
    EXPECT_FALSE(lobby->getCheckBoxScenario().getValue());

    sendSetup(scenarioSetup("net_local"));
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    EXPECT_TRUE(lobby->getCheckBoxScenario().getValue());
    EXPECT_EQ("Net Local", lobby->getListBoxScenario().getSelectedItem());
    EXPECT_FALSE(lobby->getDownloadQuestion().getEnabled());
    // The scenario's box and list are drawn at their place under the
    // tileset, the list only while the box is ticked: the lobby alone is
    // drawn over black, and the widget's pixels that are lit are counted.
    const auto litOver = [&](const GraphicComponent &widget) {
        // The widgets' fade-in done.
        for (int step = 0; step < 100; ++step) GraphicComponent::update();
        program->getState()->render();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // A message that an earlier match start of this process left open
        // would cover the widgets: it is hidden while they are read.
        GraphicComponent *programMessage = GraphicComponent::findRegisteredComponent("Program", "msgBox");
        if (programMessage != nullptr) programMessage->setVisible(false);
        lobby->render();
        if (programMessage != nullptr) programMessage->setVisible(true);
        const std::vector<unsigned char> rgb = ZorvanTest::readFrameRect(
            widget.getX(), widget.getY(), widget.getX() + widget.getW(), widget.getY() + widget.getH());
        int lit = 0;
        for (size_t at = 0; at + 2 < rgb.size(); at += 3) lit += rgb[at] > 40 || rgb[at + 1] > 40 || rgb[at + 2] > 40;
        return lit;
    };
    EXPECT_GT(litOver(lobby->getCheckBoxScenario()), 20);
    EXPECT_GT(litOver(lobby->getListBoxScenario()), 20);
    const int before = settingsCount();
    sendSetup(hostSetup());
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return settingsCount() > before; }));
    lobby->update();
    EXPECT_FALSE(lobby->getCheckBoxScenario().getValue());
    EXPECT_GT(litOver(lobby->getCheckBoxScenario()), 20);
    EXPECT_EQ(0, litOver(lobby->getListBoxScenario())) << "the list shows the scenario only while it is chosen";
    lobby->returnToJoinMenu();
    fs::remove_all(scenarios + "/net_local");
    fs::remove_all(scenarios + "/net_bad");
}

// The player lacks the host's network scenario: the lobby ticks the scenario
// box and shows it missing, fetches it from the host's file server on the
// player's word, reads it again and shows its name; the host's launch starts
// the match in the player's own copy, with the scenario's rules.
TEST_F(ClientLobbyWindow, TheHostsNetworkScenarioIsFetchedShownAndPlayed) {
    HostContent content;
    if (!content.serve()) GTEST_SKIP() << "7z or the game program is missing";
    namespace fs = std::filesystem;
    const std::string installed = content.userRoot + "scenarios/net_far";
    MenuStateConnectedGame *lobby = join(false, content.ftpPort);
    ASSERT_NE(nullptr, lobby);
    const std::vector<std::string> &found = lobby->getScenarioFiles();
    EXPECT_EQ(found.end(), std::find(found.begin(), found.end(), "net_far"));
    const GameSettings setup = scenarioSetup("net_far");
    sendSetup(setup);
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    EXPECT_TRUE(lobby->getCheckBoxScenario().getValue());
    EXPECT_EQ(Lang::getInstance().getString("DataMissing"), lobby->getListBoxScenario().getSelectedItem());

    ASSERT_TRUE(acceptDownloadOf(*lobby, setup, "net_far"));
    const std::vector<std::string> texts = textsUntil(*lobby, "SUCCESSFULLY downloaded the scenario: net_far");
    EXPECT_TRUE(holds(texts, "Player: Bees is missing the scenario: net_far")) << testing::PrintToString(texts);
    EXPECT_TRUE(holds(texts, "Player: Bees is attempting to download the scenario: net_far"));
    EXPECT_TRUE(holds(texts, "Please wait, player: Bees is extracting: net_far"));
    ASSERT_TRUE(holds(texts, "SUCCESSFULLY downloaded the scenario: net_far")) << testing::PrintToString(texts);
    EXPECT_TRUE(fs::is_regular_file(installed + "/net_far.xml"));

    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getListBoxScenario().getSelectedItem() == "Net Far"; }));
    EXPECT_NE(found.end(), std::find(found.begin(), found.end(), "net_far"));
    EXPECT_FALSE(lobby->getDownloadQuestion().getEnabled());

    Zorvan::Game::Game *game = launch(*lobby, setup);
    ASSERT_NE(nullptr, game) << testing::PrintToString(consoleTexts(*lobby));
    menu = nullptr;
    const GameSettings &played = *game->getGameSettings();
    EXPECT_EQ("net_far", played.getScenario());
    EXPECT_EQ(fs::weakly_canonical(installed + "/net_far.xml"), fs::weakly_canonical(played.getScenarioDir()));
    EXPECT_FALSE(played.getDefaultVictoryConditions()) << "the scenario's rule, not the host's";
    program->setState(new MainMenu(program));
}

// A host naming the scenario "../x" is told to the player and never looked
// up nor fetched; archives that are damaged, climb out of their folder or
// hold no scenario file fail with the reason and leave the scenario folder
// as it was.
TEST_F(ClientLobbyWindow, AHostileScenarioNameOrArchiveChangesNoFolder) {
    HostContent content;
    if (!content.serve()) GTEST_SKIP() << "7z or the game program is missing";
    namespace fs = std::filesystem;
    const std::string &userRoot = content.userRoot;
    MenuStateConnectedGame *lobby = join(false, content.ftpPort);
    ASSERT_NE(nullptr, lobby);
    sendSetup(scenarioSetup("../x"));
    ASSERT_TRUE(pumpUntil(*lobby, [&] {
        return holds(consoleTexts(*lobby), "The host's scenario [../x] is not used: it is not a plain folder name");
    })) << testing::PrintToString(consoleTexts(*lobby));
    EXPECT_TRUE(holds(hostTextsOf(*lobby), "is missing the scenario: ../x"));
    EXPECT_FALSE(lobby->getDownloadQuestion().getEnabled()) << "never offered";
    EXPECT_EQ(Lang::getInstance().getString("DataMissing"), lobby->getListBoxScenario().getSelectedItem());

    for (const char *scenario : {"net_broken", "net_climb", "net_hollow"}) {
        SCOPED_TRACE(scenario);
        const std::vector<std::string> consoleBefore = consoleTexts(*lobby);
        ASSERT_TRUE(acceptDownloadOf(*lobby, scenarioSetup(scenario), scenario));
        const std::string failed = std::string("FAILED to download the scenario: [") + scenario + "(.7z)]";
        const std::vector<std::string> texts = textsUntil(*lobby, failed);
        ASSERT_TRUE(holds(texts, failed)) << testing::PrintToString(texts);
        // The console keeps its last lines: a new one shifts them.
        EXPECT_NE(consoleBefore, consoleTexts(*lobby)) << "the player reads why";
        EXPECT_FALSE(fs::exists(userRoot + "scenarios/" + scenario));
        EXPECT_FALSE(fs::exists(userRoot + "scenarios/" + scenario + ".7z"));
        EXPECT_FALSE(fs::exists(userRoot + "climbed.xml"));
        EXPECT_FALSE(fs::exists(userRoot + "scenarios/climbed.xml"));
    }
    EXPECT_TRUE(holds(consoleTexts(*lobby), "the archive holds no scenario file net_hollow.xml"))
        << testing::PrintToString(consoleTexts(*lobby));
    EXPECT_FALSE(fs::exists(userRoot + "x"));
    const std::vector<std::string> &found = lobby->getScenarioFiles();
    EXPECT_EQ(found.end(), std::find(found.begin(), found.end(), "net_hollow")) << "nothing new to offer";
    lobby->returnToJoinMenu();
}

// The administrator's Play now asks the server to start with the screen's
// choices, even one not yet sent, and keeps them as the last setup; the
// screen stays a lobby until the server's launch arrives. Any other player
// has no such button: a click there sends nothing.
TEST_F(ClientLobbyWindow, TheAdministratorsPlayNowAsksTheServerToStartWithTheScreensChoices) {
    for (const bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "the administrator" : "another player");
        MenuStateConnectedGame *lobby = join();
        ASSERT_NE(nullptr, lobby);
        GameSettings setup = hostSetup();
        setup.setMasterserver_admin(admin ? 77 : 5);
        sendSetup(setup);
        ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
        ASSERT_EQ(admin, lobby->isHeadlessAdmin());
        GraphicComboBox &maps = mapList();
        EXPECT_EQ(admin, chooseMap(*lobby, "Four Meres"));
        const std::string userRoot = Config::getInstance().getString("UserData_Root");
        std::filesystem::remove(userRoot + "lastHeadlessGameSettings.qvg");
        const auto *playNow = dynamic_cast<GraphicButton *>(
            GraphicComponent::findRegisteredComponent(MenuStateConnectedGame::containerTitle, "buttonPlayNow"));
        ASSERT_NE(nullptr, playNow);
        clickCentre(*lobby, *playNow);
        std::unique_ptr<GameSettings> started;
        for (int tries = 0; tries < 10 && started == nullptr; ++tries) {
            if (!pumpUntil(*lobby, [&] { return host.hasData(0); }, 300)) continue;
            std::unique_ptr<NetworkMessage> message = host.read();
            auto *launch = dynamic_cast<NetworkMessageLaunch *>(message.get());
            if (launch != nullptr && launch->getMessageType() == nmtLaunch) {
                started = std::make_unique<GameSettings>();
                launch->fillGameSettings(started.get());
            }
        }
        if (!admin) {
            EXPECT_EQ(nullptr, started);
            EXPECT_EQ("Twin Fords", maps.getSelectedItem());
            lobby->returnToJoinMenu();
            continue;
        }
        ASSERT_NE(nullptr, started);
        EXPECT_NE("twin_fords", started->getMap());
        EXPECT_EQ(maps.getSelectedItem(), formatNameForDisplay(started->getMap()));
        EXPECT_NE(0u, started->getMapCRC());
        std::ifstream kept(userRoot + "lastHeadlessGameSettings.qvg");
        std::string line, keptMap;
        while (std::getline(kept, line)) {
            if (line.rfind("Map=", 0) == 0) keptMap = line.substr(4);
        }
        EXPECT_EQ(started->getMap(), keptMap);
        EXPECT_EQ(lobby, menu->getCurrentScreen()) << "a lobby until the server launches";
        lobby->returnToJoinMenu();
    }
}

// The host goes at the start barrier: the match does not start, and the
// program's box gives the reason alone (no source place, no trace) with its
// button inside the window; the box's button leads back to the menus.
TEST_F(ClientLobbyWindow, AStartRefusedAtTheBarrierShowsTheReasonAloneInTheProgramsBox) {
    MenuStateConnectedGame *lobby = join();
    ASSERT_NE(nullptr, lobby);
    sendSetup(hostSetup());
    ASSERT_TRUE(pumpUntil(*lobby, [&] { return lobby->getShownSettingsValid(); }));
    std::thread barrier = answerBarrier([&] { host.connection.reset(); });
    sendSetup(hostSetup(), nmtLaunch);
    pumpUntil(*lobby, [&] { return program->isMessageBoxShowing(); });
    barrier.join();
    ASSERT_TRUE(program->isMessageBoxShowing());
    program->renderProgramMessageBox();
    const GraphicMessageBox &box = program->getMessageBox();
    const std::string &text = box.getText();
    EXPECT_EQ(0u, text.find("The match cannot start")) << text;
    EXPECT_EQ("Error", box.getHeader());
    for (const char *internal : {"Stack Trace", "In [", ".cpp", "Line: "}) {
        EXPECT_EQ(std::string::npos, text.find(internal)) << internal << " in:\n" << text;
    }
    ASSERT_EQ(1, box.getButtonCount());
    const GraphicButton &ok = *box.getButton(0);
    EXPECT_TRUE(ok.getX() >= 0 && ok.getX() + ok.getW() <= 1000 && ok.getY() >= 0 && ok.getY() + ok.getH() <= 750);
    ZorvanTest::pushKeyDown(SDLK_ESCAPE);
    EXPECT_FALSE(program->isMessageBoxShowing());
    program->setState(new MainMenu(program));
}

// A slow map download from the host's file server, which tells the size
// before the data: the bar stands above Cancel downloads and its fill follows
// the bytes that arrived, read on screen at a third and at two thirds. The
// bars' column reaches down into the console's rows (three bars reach y 120):
// while one shows, a chat line too long for the screen breaks before it.
TEST_F(ClientLobbyWindow, TheDownloadBarAboveCancelDownloadsFillsAsTheMapArrivesAndTheConsoleKeepsLeftOfIt) {
    ZorvanTest::TempDir files;
    const std::string map = ZorvanTest::sourceRootDir() + std::string("/maps/eight_hollows.qvm");
    const int filePort = ZorvanTest::freeLoopbackPort();
    ZorvanTest::ChildProcess fileServer({"python3", ZorvanTest::testSourceDir() + "/zorvan_game/menu/lobby/slow_file_server.py",
                                         std::to_string(filePort), map, files.file("gate")},
                                        true);
    std::string rest;
    ASSERT_TRUE(fileServer.waitForLine("listening", rest, 20000)) << fileServer.transcript();
    Config &config = Config::getInstance();
    config.setBool("EnableFTPXfer", true, true);
    const std::string fetched = config.getString("UserData_Root") + "maps/slow_hollows.qvm";
    MenuStateConnectedGame *lobby = join(false, filePort);
    ASSERT_NE(nullptr, lobby);
    GameSettings setup = hostSetup();
    setup.setMap("slow_hollows");
    Shared::Util::Checksum sum;
    sum.addFile(map);
    setup.setMapCRC(sum.getSum());
    ASSERT_TRUE(acceptDownloadOf(*lobby, setup, "slow_hollows"));
    const auto *cancel = dynamic_cast<GraphicButton *>(
        GraphicComponent::findRegisteredComponent(MenuStateConnectedGame::containerTitle, "buttonCancelDownloads"));
    ASSERT_NE(nullptr, cancel);
    // The filled part is green; the bar's text may cover some of a column's
    // rows, never all.
    const int barWidth = 300, barRows = 10;
    const auto filledWidth = [&] {
        const std::vector<unsigned char> rgb =
            ZorvanTest::lobbyPixelsIn(*menu, *lobby, cancel->getX(), cancel->getY() - 20, barWidth, barRows);
        int width = 0;
        for (int row = 0; row < barRows; ++row) {
            for (int column = 0; column < barWidth; ++column) {
                const unsigned char *pixel = &rgb[(static_cast<size_t>(row) * barWidth + column) * 3];
                if (pixel[1] > pixel[0] + 20 && pixel[1] > pixel[2] + 20) width = std::max(width, column + 1);
            }
        }
        return width;
    };
    for (int third : {1, 2}) {
        ASSERT_TRUE(fileServer.waitForLine("sent " + std::to_string(third), rest, 30000)) << fileServer.transcript();
        const int expected = barWidth * third / 3;
        pumpUntil(*lobby, [&] { return filledWidth() >= expected - 15; }, 10000);
        EXPECT_NEAR(expected, filledWidth(), 15) << "after " << third << " third(s) of the file";
        if (third == 1) expectConsoleLeftOfTheBars(*lobby, *cancel, barWidth);
        std::ofstream(files.file("gate." + std::to_string(third))) << "go\n";
    }
    const std::vector<std::string> texts = textsUntil(*lobby, "SUCCESSFULLY downloaded the map: slow_hollows");
    EXPECT_TRUE(holds(texts, "SUCCESSFULLY downloaded the map: slow_hollows")) << testing::PrintToString(texts);
    config.setBool("EnableFTPXfer", false, true);
    std::filesystem::remove(fetched);
    lobby->returnToJoinMenu();
}

}  // namespace
