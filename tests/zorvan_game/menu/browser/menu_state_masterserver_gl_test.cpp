// The internet game browser in the program's window (run under Xvfb) against
// a master server of the test's own on 127.0.0.1 (master_server.py serving
// files the test writes), a host of the test's own that greets a joining
// player, and an IRC server (ngircd) with a lobby member (irc_peer.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <sstream>
#include <thread>
#include <vector>

#include "../../main/program_window_start.h"
#include "../../network/test_host.h"
#include "child_process.h"
#include "irc_script_server.h"
#include "facilities/game_util.h"
#include "global/config.h"
#include "global/lang.h"
#include "graphics/font.h"
#include "graphics/scoped_resource_renderer.h"
#include "menu/browser/menu_state_masterserver.h"
#include "menu/browser/server_line.h"
#include "menu/lobby/menu_state_connected_game.h"
#include "menu/main_menu.h"
#include "menu/menu_screens.h"
#include "network/network_message_intro.h"
#include "platform/common/cache_manager.h"
#include "platform/posix/irc_thread.h"
#include "private_network.h"
#include "temp_dir.h"
#include "util/system_flags.h"

using namespace Zorvan::Game;
using ZorvanTest::ChildProcess;
using ZorvanTest::TestHost;

namespace {

constexpr int screenW = 1000;
constexpr int screenH = 750;

std::unique_ptr<ChildProcess> startScript(const std::vector<std::string> &argv, const std::string &readyPrefix,
                                          std::string &readyRest) {
    auto process = std::make_unique<ChildProcess>(argv, true);
    if (!process->waitForLine(readyPrefix, readyRest, 10000)) readyRest.clear();
    return process;
}

// One listed game; fields as the master server sends them.
std::string gameLine(const std::string &title, int networkSlots, int connected, int port,
                     const std::string &tech = "emberfield", const std::string &extra = "") {
    return getGameVersion() + "|Linux-Rev1234|Dec 1 2026|" + title + "|127.0.0.1|" + tech + "|twin_fords|fenland|2|" +
           std::to_string(networkSlots) + "|" + std::to_string(connected) + "|" + std::to_string(port) + "|DE|0" +
           extra;
}

std::string manyGames(int count) {
    std::string reply;
    for (int i = 0; i < count; ++i) reply += gameLine("game " + std::to_string(i), 4, 1, 61357) + "\n";
    return reply;
}

class BrowserWindow : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!start.openAtTopMenu(screenW, screenH, [](Config &config) { config.setString("NetPlayerName", "Bees", true); }))
            return;
        program = start.program;
    }
    static void TearDownTestSuite() {
        start.close();
        program = nullptr;
    }
    void SetUp() override {
        // The screens host, announce and search on the network.
        ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
        if (program == nullptr) GTEST_SKIP() << "no display";
        menu = start.topMenu();
        ASSERT_NE(nullptr, menu);
        // Nobody listens there: the chat stays not live unless a test starts
        // an IRC server.
        Shared::Platform::IRCThread::serverPort = ZorvanTest::freeLoopbackPort();
        Config &config = Config::getInstance();
        config.setString("IRCServer", "127.0.0.1", true);
        config.setString("NetPlayerName", "Bees", true);
        listFile = files.file("list.txt");
        writeFile(files.file("announcement.txt"), "");
        writeFile(files.file("version.txt"), "");
    }
    void TearDown() override {
        if (menu != nullptr) menu->setState(makeFreshNewGameScreen());
        Config::getInstance().setString("Masterserver", "", true);
    }
    MenuState *makeFreshNewGameScreen();

    static void writeFile(const std::string &path, const std::string &text) { std::ofstream(path) << text; }

    // A master server answering the list, the announcement and the version
    // note from the test's files.
    void startMasterServer(const std::vector<std::string> &extra = {}) {
        std::vector<std::string> argv{"python3", ZorvanTest::testSourceDir() + "/zorvan_game/network/master_server.py",
                                      "--route", "/showServersForZorvan.php=" + listFile,
                                      "--route", "/files/announcement.txt=" + files.file("announcement.txt"),
                                      "--route", "/files/versions/=" + files.file("version.txt")};
        argv.insert(argv.end(), extra.begin(), extra.end());
        std::string port;
        master = startScript(argv, "port ", port);
        ASSERT_FALSE(port.empty()) << master->transcript();
        Config::getInstance().setString("Masterserver", "http://127.0.0.1:" + port + "/", true);
        Config::getInstance().setString("AnnouncementURL", "http://127.0.0.1:" + port + "/files/announcement.txt", true);
        Config::getInstance().setString("VersionURL", "http://127.0.0.1:" + port + "/files/versions/", true);
    }

    // Clicks the first row's join button while the host greets the joiner,
    // and waits until the browser has left its place.
    void joinFirstRowGreetedBy(TestHost &host, MenuStateMasterserver *browser) {
        std::thread greeter([&] {
            if (!host.accept()) return;
            NetworkMessageIntro intro(77, getNetworkVersionString(), "host player", 1, 1, 0, 61358, "english", 0,
                                      "host-uuid", getPlatformNameString());
            host.send(intro);
        });
        click(browser->getGameRows()[0]->getJoinButton());
        pumpUntil(*browser, [&] { return menu->getCurrentScreen() != browser; }, 10000);
        greeter.join();
    }

    MenuStateMasterserver *openBrowser() {
        auto *browser = new MenuStateMasterserver(program, menu);
        menu->setState(browser);
        return browser;
    }
    bool pumpUntil(MenuStateMasterserver &browser, const std::function<bool()> &done, int millis = 10000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
        while (std::chrono::steady_clock::now() < until) {
            if (menu->getCurrentScreen() != &browser) return done();
            browser.update();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    // Until the browser holds the list the server answered with.
    bool waitForList(MenuStateMasterserver &browser, int requestsBefore) {
        return pumpUntil(browser, [&] { return browser.getListRequestsMade() > requestsBefore; }) &&
               (browser.update(), true);
    }
    void click(const GraphicComponent &widget) {
        auto *screen = menu->getCurrentScreen();
        screen->mouseClick(widget.getX() + widget.getW() / 2, widget.getY() + widget.getH() / 2,
                           Shared::Platform::mbLeft);
    }
    // A frame as the window shows it, the widgets faded in.
    void renderFrame() {
        for (int step = 0; step < 100; ++step) GraphicComponent::update();
        menu->render();
    }
    // Pixels of the rectangle brighter than grey in every channel.
    static int brightPixels(int left, int bottom, int right, int top) {
        const std::vector<unsigned char> rgb = ZorvanTest::readFrameRect(left, bottom, right, top);
        int count = 0;
        for (std::size_t i = 0; i < rgb.size(); i += 3) {
            if (rgb[i] > 200 && rgb[i + 1] > 200 && rgb[i + 2] > 200) ++count;
        }
        return count;
    }

    static ZorvanTest::ProgramWindowStart start;
    static Program *program;
    MainMenu *menu = nullptr;
    ZorvanTest::TempDir files;
    std::string listFile;
    std::unique_ptr<ChildProcess> master;
};

ZorvanTest::ProgramWindowStart BrowserWindow::start;
Program *BrowserWindow::program = nullptr;

MenuState *BrowserWindow::makeFreshNewGameScreen() { return makeMenuScreen("new-game", program, menu); }

// Lines of 14 and 15 fields make rows (a carriage return in a title is part
// of it), a port out of range makes none; the news arrive before the list.
TEST_F(BrowserWindow, TheMasterServersGamesAndNewsAreShown) {
    writeFile(listFile, gameLine("first", 4, 1, 61357) + "\n" + gameLine("second", 4, 0, 61358, "emberfield", "|extra") +
                            "\n\n" + gameLine("car\rriage", 4, 1, 61359) + "\n" + gameLine("no port", 4, 1, 70000) +
                            "\n");
    writeFile(files.file("announcement.txt"), "Announcement from Masterserver: hello\nsecond\nthird\nfourth");
    writeFile(files.file("version.txt"), "Version info: a newer version is out");
    startMasterServer();
    MenuStateMasterserver *browser = openBrowser();
    ASSERT_TRUE(waitForList(*browser, 0)) << master->transcript();

    const std::vector<ServerLine *> &rows = browser->getGameRows();
    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ("first", rows[0]->getEntry().serverTitle);
    EXPECT_EQ("second", rows[1]->getEntry().serverTitle);
    EXPECT_EQ(61358, rows[1]->getEntry().externalConnectPort);
    EXPECT_EQ("car\rriage", rows[2]->getEntry().serverTitle);
    EXPECT_EQ("Linux", rows[0]->getEntry().platformShown());
    EXPECT_EQ("2/4/1", rows[0]->getSlotsLabel().getText());
    EXPECT_TRUE(rows[0]->isCompatible());
    EXPECT_EQ("Available games", browser->getLabelTitle().getText());

    // Newest first: hint, dashes, note, dashes, two empty lines, announcement.
    const Console &console = browser->getMessageConsole();
    ASSERT_EQ(7, console.getStoredLineCount());
    EXPECT_EQ(0u, console.getStoredLineItem(0).text.find("To switch off the music press - \""));
    EXPECT_EQ("Version info: a newer version is out", console.getStoredLineItem(2).text);
    EXPECT_EQ(Shared::Graphics::Vec3f(1.0f, 0.0f, 0.0f), console.getStoredLineItem(2).color);
    EXPECT_EQ("", console.getStoredLineItem(4).text);
    EXPECT_EQ("", console.getStoredLineItem(5).text);
    EXPECT_EQ(0u, console.getStoredLineItem(6).text.find("Announcement from Masterserver: hello"));
    EXPECT_EQ(Shared::Graphics::Vec3f(1.0f, 1.0f, 0.0f), console.getStoredLineItem(6).color);

    // The announcement and the note came first, then the list with the id.
    std::string path;
    ASSERT_TRUE(master->waitForLine("GET ", path, 1000));
    EXPECT_EQ("/files/announcement.txt", path);
    ASSERT_TRUE(master->waitForLine("GET ", path, 1000));
    EXPECT_EQ("/files/versions/" + getGameVersion() + ".txt", path);
    ASSERT_TRUE(master->waitForLine("GET ", path, 1000));
    EXPECT_EQ(0u, path.find("/showServersForZorvan.php?uuid="));
    renderFrame();
}

// A line of 13 fields makes no row and shows the count and the reply in the
// title; the refresh button fetches only the list again.
// Without a master server nothing is asked for, and the title says why no
// game shows.
TEST_F(BrowserWindow, WithoutAMasterServerTheTitleSaysNoneIsSet) {
    Config::getInstance().setString("Masterserver", "", true);
    MenuStateMasterserver *browser = openBrowser();
    EXPECT_EQ("*** Available games - no master server is set (Masterserver)", browser->getLabelTitle().getText());
}

TEST_F(BrowserWindow, AShortLineShowsItsFieldCountInTheTitle) {
    writeFile(listFile, gameLine("first", 4, 1, 61357) + "\n");
    startMasterServer();
    MenuStateMasterserver *browser = openBrowser();
    ASSERT_TRUE(waitForList(*browser, 0));
    ASSERT_EQ(1u, browser->getGameRows().size());

    const std::string shortLine = "1|2|3|4|5|6|7|8|9|10|11|12|13";
    writeFile(listFile, shortLine);
    browser->update();
    click(browser->getButtonRefresh());
    ASSERT_TRUE(waitForList(*browser, 1));
    EXPECT_TRUE(browser->getGameRows().empty());
    EXPECT_EQ("*** Available games[13][14] [" + shortLine + "]", browser->getLabelTitle().getText());
    EXPECT_EQ(2, browser->getListRequestsMade());
}

// A master server that answers the list with its error page: the title says
// the list could not be read, with the status, and no line of the page.
TEST_F(BrowserWindow, AListAnsweredWithAnErrorStatusSaysItCouldNotBeRead) {
    startMasterServer({"--missing-page", "<html>\n<body>Not Found</body>\n</html>\n"});
    MenuStateMasterserver *browser = openBrowser();
    ASSERT_TRUE(waitForList(*browser, 0));
    EXPECT_TRUE(browser->getGameRows().empty());
    EXPECT_EQ("*** Available games: the game list could not be read (HTTP 404)", browser->getLabelTitle().getText());
}

// A list written with Windows line ends shows every game; a row with a number
// that is none is skipped.
TEST_F(BrowserWindow, AListWithWindowsLineEndsShowsEveryGame) {
    const std::string longTitle = "A title far too long for its column of the internet game browser";
    const std::string longTech = "a_tech_tree_named_far_too_long";
    writeFile(listFile, gameLine("first", 4, 1, 61357) + "\r\n" + gameLine("second", 4, 0, 61358) + "\r\n" +
                            gameLine(longTitle, 4, 1, 61359, longTech) + "\r\n");
    startMasterServer();
    MenuStateMasterserver *browser = openBrowser();
    ASSERT_TRUE(waitForList(*browser, 0));
    ASSERT_EQ(3u, browser->getGameRows().size());
    const ServerLine &third = *browser->getGameRows()[2];
    EXPECT_EQ(longTitle, third.getEntry().serverTitle);
    // Long texts are cut with an ellipsis before the next column begins.
    const struct {
        const GraphicLabel &label;
        const GraphicLabel &next;
    } columns[] = {{third.getTitleLabel(), third.getCountryColumnLabel()},
                   {third.getTechColumnLabel(), third.getMapColumnLabel()}};
    for (const auto &column : columns) {
        const std::string &shown = column.label.getText();
        EXPECT_EQ(shown.size() - 3, shown.rfind("\xe2\x80\xa6")) << shown;
        const Shared::Graphics::Font *font = font3DRenderingEnabled ? column.label.getFont3D() : column.label.getFont();
        EXPECT_LT(column.label.getX() + font->getMetrics()->getTextWidth(shown), column.next.getX()) << shown;
    }
    EXPECT_EQ("second", browser->getGameRows()[1]->getTitleLabel().getText());
    EXPECT_EQ(0, third.getEntry().status);
    EXPECT_EQ("Available games", browser->getLabelTitle().getText());

    // A row whose count, port or status is no number is left out; every
    // game after it is still listed.
    std::string badStatus = gameLine("fourth", 4, 1, 61360);
    badStatus.replace(badStatus.rfind('|') + 1, std::string::npos, "x");
    std::string badCount = gameLine("fifth", 4, 1, 61361);
    badCount.replace(badCount.find("|2|4|1|"), 7, "|2|four|1|");
    writeFile(listFile, gameLine("first", 4, 1, 61357) + "\r\n" + badStatus + "\r\n" + badCount + "\r\n" +
                            gameLine("last", 4, 1, 61362) + "\r\n");
    Shared::Util::SystemFlagsType &errorLog =
        Shared::Util::SystemFlags::getFlagsForType(Shared::Util::SystemFlags::debugError);
    const bool errorLogWasOn = errorLog.enabled;
    errorLog.enabled = true;
    testing::internal::CaptureStdout();
    browser->update();
    click(browser->getButtonRefresh());
    const bool listed = waitForList(*browser, 1);
    errorLog.enabled = errorLogWasOn;
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(listed);
    // Each skipped row is one line of the log with its reason: no trace.
    std::istringstream logLines(log);
    std::vector<std::string> skips;
    for (std::string line; std::getline(logLines, line);) {
        if (line.find("skipped") != std::string::npos) skips.push_back(line);
    }
    EXPECT_EQ(2u, skips.size()) << log;
    EXPECT_EQ(std::string::npos, log.find("Stack Trace")) << log;
    ASSERT_EQ(2u, browser->getGameRows().size());
    EXPECT_EQ("first", browser->getGameRows()[0]->getEntry().serverTitle);
    EXPECT_EQ("last", browser->getGameRows()[1]->getEntry().serverTitle);
    EXPECT_EQ("Available games", browser->getLabelTitle().getText());
}

// 500 games make 500 rows; a reply of 1,500 keeps the first 1,000.
TEST_F(BrowserWindow, TheListIsCappedAtAThousandRows) {
    writeFile(listFile, manyGames(500));
    startMasterServer();
    MenuStateMasterserver *browser = openBrowser();
    ASSERT_TRUE(waitForList(*browser, 0));
    EXPECT_EQ(500u, browser->getGameRows().size());

    writeFile(listFile, manyGames(1500));
    browser->update();
    click(browser->getButtonRefresh());
    ASSERT_TRUE(waitForList(*browser, 1));
    ASSERT_EQ(MenuStateMasterserver::maxRows, browser->getGameRows().size());
    EXPECT_EQ("game 999", browser->getGameRows().back()->getEntry().serverTitle);
    renderFrame();
}

// A full game keeps its tech tree, map and players on every frame; only its
// join button goes.
TEST_F(BrowserWindow, AFullGameKeepsItsColumnsOnEveryFrame) {
    MenuStateMasterserver *browser = openBrowser();
    browser->rebuildServerLines(gameLine("full", 4, 4, 61357, "WWWW") + "\n" + gameLine("open", 4, 1, 61357, "WWWW"));
    ASSERT_EQ(2u, browser->getGameRows().size());
    for (int frame = 0; frame < 3; ++frame) {
        browser->update();
        renderFrame();
        const ServerLine &full = *browser->getGameRows()[0];
        const ServerLine &open = *browser->getGameRows()[1];
        const int fullY = full.getTechColumnLabel().getY();
        const int openY = open.getTechColumnLabel().getY();
        const int fullTech = brightPixels(435, fullY, 505, fullY + 20);
        const int openTech = brightPixels(435, openY, 505, openY + 20);
        EXPECT_GT(openTech, 20) << "frame " << frame;
        EXPECT_GT(fullTech, openTech / 2) << "frame " << frame;
        EXPECT_GT(brightPixels(695, fullY, 740, fullY + 20), 10) << "players, frame " << frame;
        EXPECT_FALSE(full.getJoinButton().getVisible());
        EXPECT_TRUE(open.getJoinButton().getVisible());
    }
}

// The timer fetches the list again; "Off" stops it while the button still works.
TEST_F(BrowserWindow, TheListRefreshesOnItsTimer) {
    writeFile(listFile, manyGames(1));
    startMasterServer();
    MenuStateMasterserver *browser = openBrowser();
    ASSERT_TRUE(waitForList(*browser, 0));
    ASSERT_EQ(20, browser->getAutoRefreshSeconds());
    click(browser->getListBoxAutoRefresh().getButton1());
    ASSERT_EQ(10, browser->getAutoRefreshSeconds());
    writeFile(listFile, manyGames(2));
    const auto chosen = std::chrono::steady_clock::now();
    ASSERT_TRUE(pumpUntil(*browser, [&] { return browser->getGameRows().size() == 2; }, 20000));
    EXPECT_GE(std::chrono::steady_clock::now() - chosen, std::chrono::seconds(5)) << "not at once";
}

// A master server that takes the connection and never answers: the screen
// goes on drawing and answering, and leaves without waiting for the answer.
// A screen waiting for the reply would stall for the request's 10-second
// bound; the bounds below sit well under that and well over what a slow
// frame takes on a loaded machine under the sanitizers.
TEST_F(BrowserWindow, ASilentMasterServerLeavesTheScreenResponsive) {
    startMasterServer({"--silent"});
    MenuStateMasterserver *browser = openBrowser();
    std::string accepted;
    ASSERT_TRUE(master->waitForLine("accepted", accepted, 5000));
    const auto stall = std::chrono::seconds(5);
    for (int frame = 0; frame < 20; ++frame) {
        const auto before = std::chrono::steady_clock::now();
        browser->update();
        renderFrame();
        EXPECT_LT(std::chrono::steady_clock::now() - before, stall);
    }
    const auto before = std::chrono::steady_clock::now();
    click(browser->getButtonReturn());
    EXPECT_NE(browser, menu->getCurrentScreen());
    EXPECT_LT(std::chrono::steady_clock::now() - before, stall);
}

// A join to a port where nobody listens shows the box; the rows stay.
TEST_F(BrowserWindow, AJoinThatFindsNoHostShowsTheBox) {
    MenuStateMasterserver *browser = openBrowser();
    browser->rebuildServerLines(gameLine("gone", 4, 1, ZorvanTest::freeLoopbackPort()));
    browser->update();
    renderFrame();
    click(browser->getGameRows()[0]->getJoinButton());
    EXPECT_TRUE(browser->getMessageBox().getEnabled());
    EXPECT_EQ("Connection failed", browser->getMessageBox().getHeader());
    EXPECT_EQ(1u, browser->getGameRows().size());
    EXPECT_EQ(browser, menu->getCurrentScreen());
}

// A host that takes the connection and never greets: the window keeps
// drawing while the player waits, and Return gives up the wait. A frame that
// waited for the greeting would last the whole wait and end it; the frames
// here are few enough to stay inside the wait on a loaded machine under the
// sanitizers, and each must take well under it.
TEST_F(BrowserWindow, WaitingForAHostsGreetingKeepsTheWindowDrawing) {
    TestHost host;
    MenuStateMasterserver *browser = openBrowser();
    browser->rebuildServerLines(gameLine("mute host", 4, 1, host.port));
    browser->update();
    renderFrame();
    click(browser->getGameRows()[0]->getJoinButton());
    ASSERT_TRUE(host.accept());
    EXPECT_TRUE(browser->isWaitingForJoin());
    const auto halfTheWait = std::chrono::milliseconds(MenuStateMasterserver::joinWaitMillis / 2);
    for (int frame = 0; frame < 3; ++frame) {
        const auto before = std::chrono::steady_clock::now();
        browser->update();
        renderFrame();
        EXPECT_LT(std::chrono::steady_clock::now() - before, halfTheWait);
        EXPECT_TRUE(browser->isWaitingForJoin()) << "the wait goes on while the window draws";
    }
    SDL_KeyboardEvent returnKey{};
    returnKey.keysym.sym = SDLK_RETURN;
    browser->keyDown(returnKey);
    EXPECT_FALSE(browser->isWaitingForJoin());
    EXPECT_EQ(browser, menu->getCurrentScreen());
}

// A greeting host: the row's join button leads into its lobby.
TEST_F(BrowserWindow, AListedGameIsJoined) {
    TestHost host;
    MenuStateMasterserver *browser = openBrowser();
    browser->rebuildServerLines(gameLine("a host", 4, 1, host.port));
    browser->update();
    renderFrame();
    joinFirstRowGreetedBy(host, browser);
    EXPECT_NE(nullptr, dynamic_cast<MenuStateConnectedGame *>(menu->getCurrentScreen()));
}

// The connection's arguments: the settings override the generated nick only
// where they are set, and the password goes into the identify command there
// and nowhere on screen.
TEST_F(BrowserWindow, TheChatsArgumentsComeFromTheSettings) {
    Config &config = Config::getInstance();
    config.setString("IRCNick", "OwnNick", true);
    config.setString("IRCPassword", "hunter2", true);
    MenuStateMasterserver *browser = openBrowser();
    const std::vector<std::string> &args = browser->getChatConnectArgs();
    ASSERT_EQ(5u, args.size());
    EXPECT_EQ("127.0.0.1", args[0]);
    EXPECT_EQ("OwnNick", args[1]);
    EXPECT_EQ("#talvor-lobby", args[2]);
    EXPECT_EQ(0u, args[3].find("QV_Bees_")) << "the user name stays the generated nick";
    EXPECT_EQ("identify hunter2", args[4]);
    EXPECT_EQ("Bees", browser->getOwnChatNick());
    browser->update();
    renderFrame();
    const Console &console = browser->getMessageConsole();
    for (int i = 0; i < console.getStoredLineCount(); ++i) {
        EXPECT_EQ(std::string::npos, console.getStoredLineItem(i).text.find("hunter2"));
    }
    config.setString("IRCNick", "", true);
    config.setString("IRCPassword", "", true);
}

#ifdef TALVOR_PROGRAM
// The game program hosting ("--starthost") announces itself to the same
// master server; the browser lists that game and joins it.
TEST_F(BrowserWindow, AGameHostedByTheGameProgramIsListedAndJoined) {
    startMasterServer({"--list-announced"});
    const std::string masterAddress = Config::getInstance().getString("Masterserver");
    std::string settings;
    {
        std::ifstream shipped(ZorvanTest::shippedRoot() + "data/zorvan.ini");
        std::string line;
        while (std::getline(shipped, line)) {
            if (line.rfind("Masterserver=", 0) == 0) line = "Masterserver=" + masterAddress;
            settings += line + "\n";
        }
    }
    writeFile(files.file("zorvan.ini"), settings);
    writeFile(files.file("zorvankeys.ini"), [] {
        std::ifstream keys(ZorvanTest::shippedRoot() + "data/zorvankeys.ini");
        return std::string(std::istreambuf_iterator<char>(keys), std::istreambuf_iterator<char>());
    }());
    const int gamePort = ZorvanTest::freeLoopbackPortBlock(3);
    ASSERT_NE(0, gamePort);
    // What the host writes (its checksum cache too) goes to the test's folder.
    ChildProcess host({"env", "HOME=" + files.path(), "ALSOFT_DRIVERS=null", TALVOR_PROGRAM,
                       "--ini-path=" + files.path(), "--data-path=" + ZorvanTest::shippedRoot(),
                       "--log-path=" + files.path() + "host/", "--starthost",
                       "--use-ports=" + std::to_string(gamePort) + "," + std::to_string(gamePort) + "," +
                           std::to_string(gamePort + 2)},
                      true);
    MenuStateMasterserver *browser = openBrowser();
    const ServerLine *listed = nullptr;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (listed == nullptr && std::chrono::steady_clock::now() < until) {
        const int before = browser->getListRequestsMade();
        click(browser->getButtonRefresh());
        ASSERT_TRUE(waitForList(*browser, before)) << master->transcript();
        for (const ServerLine *row : browser->getGameRows()) {
            if (row->getEntry().externalConnectPort == gamePort) listed = row;
        }
        if (listed == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_NE(nullptr, listed) << master->transcript() << host.transcript();
    EXPECT_EQ("127.0.0.1", listed->getEntry().ipAddress);
    renderFrame();
    click(listed->getJoinButton());
    pumpUntil(*browser, [&] { return menu->getCurrentScreen() != browser; }, 20000);
    EXPECT_NE(nullptr, dynamic_cast<MenuStateConnectedGame *>(menu->getCurrentScreen())) << host.transcript();
}
#endif

// An ngircd of the test's own on a free loopback port.
class IrcServer {
public:
    explicit IrcServer(int maxNickLength = 30) {
        port = ZorvanTest::freeLoopbackPort();
        const std::string config = dir.write("ngircd.conf",
                                             "[Global]\nName = z.t\nInfo = Zorvan test server\nListen = 127.0.0.1\n"
                                             "Ports = " + std::to_string(port) + "\nMotdPhrase = \"test\"\n"
                                             "PidFile = " + dir.file("ngircd.pid") + "\n"
                                             "[Limits]\nMaxConnections = 0\nMaxConnectionsIP = 0\nMaxJoins = 0\n"
                                             "MaxNickLength = " + std::to_string(maxNickLength) +
                                             "\nMaxPenaltyTime = 0\n"
                                             "[Options]\nPAM = no\nDNS = no\nIdent = no\n");
        process = std::make_unique<ChildProcess>(std::vector<std::string>{"ngircd", "-n", "-f", config}, true);
    }
    ZorvanTest::TempDir dir;
    int port = 0;
    std::unique_ptr<ChildProcess> process;
};

class BrowserChat : public BrowserWindow {
protected:
    explicit BrowserChat(int maxNickLength = 30) : irc(maxNickLength) {}
    void SetUp() override {
        BrowserWindow::SetUp();
        if (program == nullptr) return;
        Shared::Platform::IRCThread::serverPort = irc.port;
    }
    // A lobby member in the channel; false when it could not join.
    std::unique_ptr<ChildProcess> member(const std::string &nick) {
        std::unique_ptr<ChildProcess> peer;
        for (int attempt = 0; attempt < 50 && peer == nullptr; ++attempt) {
            peer = std::make_unique<ChildProcess>(
                std::vector<std::string>{"python3", ZorvanTest::testSourceDir() + "/zorvan_game/menu/browser/irc_peer.py",
                                         std::to_string(irc.port), nick, "#talvor-lobby"},
                true);
            std::string rest;
            if (!peer->waitForLine("joined", rest, 3000)) {
                peer.reset();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        return peer;
    }
    bool peopleShown(const MenuStateMasterserver &browser, std::size_t count) const {
        return browser.getPeopleButtons().size() == count;
    }
    static void key(MenuStateMasterserver &browser, SDL_Keycode code) {
        SDL_KeyboardEvent event{};
        event.keysym.sym = code;
        browser.keyDown(event);
    }
    static bool consoleHas(const MenuStateMasterserver &browser, const std::string &text) {
        const Console &console = browser.getMessageConsole();
        for (int i = 0; i < console.getStoredLineCount(); ++i) {
            if (console.getStoredLineItem(i).text == text) return true;
        }
        return false;
    }
    // The connection a browser left for the next one, if any.
    static Shared::Platform::IRCThread *keptThread() {
        return Shared::PlatformCommon::CacheManager::getCachedItem<Shared::Platform::IRCThread *>(
            MenuStateMasterserver::ircCacheName);
    }
    // Until a connection of an earlier test has ended with its server.
    static bool noThreadKept() {
        for (int wait = 0; wait < 600 && keptThread() != nullptr; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return keptThread() == nullptr;
    }

    IrcServer irc;
};

// A server that takes no nick longer than four characters: the lobby's nick,
// its shortened and its numbered forms are all refused.
class BrowserChatWithoutAnyNickTaken : public BrowserChat {
protected:
    BrowserChatWithoutAnyNickTaken() : BrowserChat(4) {}
};

// The player's nick in the people list, a line both ways with a member, and
// the people list following a member who joins and one who parts.
TEST_F(BrowserChat, ThePlayerTalksWithTheLobby) {
    std::unique_ptr<ChildProcess> bot = member("lobbybot");
    ASSERT_NE(nullptr, bot);
    MenuStateMasterserver *browser = openBrowser();
    ASSERT_TRUE(pumpUntil(*browser, [&] { return browser->isChatLive() && peopleShown(*browser, 2); }, 30000));
    const std::string ownNick = browser->getOwnChatNick();
    EXPECT_EQ(0u, ownNick.find("QV_Bees_"));
    std::vector<std::string> shown;
    for (const GraphicButton *button : browser->getPeopleButtons()) {
        shown.push_back(button->getText());
        EXPECT_FALSE(button->getEnabled()) << button->getText() << ": not a game player, or the player";
    }
    EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), ownNick));
    EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), "lobbybot"));
    renderFrame();

    key(*browser, SDLK_RETURN);
    ASSERT_TRUE(browser->isCapturingKeys());
    EXPECT_TRUE(browser->textInput("ping-peer from Bees"));
    key(*browser, SDLK_RETURN);
    std::string said;
    ASSERT_TRUE(bot->waitForLine("said " + ownNick + " ", said, 10000)) << bot->transcript();
    EXPECT_EQ("ping-peer from Bees", said);
    ASSERT_TRUE(pumpUntil(*browser, [&] { return consoleHas(*browser, "lobbybot: pong from the peer"); }));

    std::unique_ptr<ChildProcess> player = member("QV_Oak_12");
    ASSERT_NE(nullptr, player);
    ASSERT_TRUE(pumpUntil(*browser, [&] { return peopleShown(*browser, 3); }, 30000));
    for (const GraphicButton *button : browser->getPeopleButtons()) {
        EXPECT_EQ(button->getText() == "QV_Oak_12", button->getEnabled()) << button->getText();
    }
    // Both members leave on it.
    EXPECT_TRUE(browser->textInput("part-peer"));
    key(*browser, SDLK_RETURN);
    ASSERT_TRUE(pumpUntil(*browser, [&] { return peopleShown(*browser, 1); }, 30000));
    EXPECT_EQ(ownNick, browser->getPeopleButtons()[0]->getText());
    renderFrame();
}

// A hostile game title goes out in the joining notice as one plain line: no
// command of its own, no client-to-client request, cut to fit.
TEST_F(BrowserChat, AHostileTitleSendsNoCommandOfItsOwn) {
    std::unique_ptr<ChildProcess> bot = member("lobbybot");
    ASSERT_NE(nullptr, bot);
    MenuStateMasterserver *browser = openBrowser();
    ASSERT_TRUE(pumpUntil(*browser, [&] { return browser->isChatLive() && peopleShown(*browser, 2); }, 30000));
    const std::string ownNick = browser->getOwnChatNick();
    TestHost host;
    const std::string title = "bad\rQUIT :gone\x01VERSION\x01" + std::string(10000, 'x');
    browser->rebuildServerLines(gameLine(title, 4, 1, host.port));
    browser->update();
    renderFrame();
    joinFirstRowGreetedBy(host, browser);
    ASSERT_NE(nullptr, dynamic_cast<MenuStateConnectedGame *>(menu->getCurrentScreen()));

    // What the member hears from the player after the player's own join.
    std::string raw;
    do {
        ASSERT_TRUE(bot->waitForLine("raw :" + ownNick + "!", raw, 10000)) << bot->transcript();
    } while (raw.find(" JOIN ") != std::string::npos);
    EXPECT_NE(std::string::npos, raw.find(" PRIVMSG #talvor-lobby :   <<   is connecting to 'badQUIT :gone"));
    EXPECT_EQ(std::string::npos, raw.find('\x01'));
    EXPECT_LE(raw.size(), 510u);
    // Then only the leave from the channel.
    ASSERT_TRUE(bot->waitForLine("raw :" + ownNick + "!", raw, 10000)) << bot->transcript();
    EXPECT_NE(std::string::npos, raw.find(" PART #talvor-lobby")) << raw;
}

// The next browser takes the connection over while the player name is the
// same; with another name the old connection goes and a new one joins.
TEST_F(BrowserChat, TheNextBrowserKeepsTheConnectionOfTheSamePlayer) {
    std::unique_ptr<ChildProcess> bot = member("lobbybot");
    ASSERT_NE(nullptr, bot);
    // The next line the member hears from the nick that holds the text.
    auto heard = [&](const std::string &nick, const std::string &text) {
        std::string raw;
        while (bot->waitForLine("raw :" + nick + "!", raw, 10000)) {
            if (raw.find(text) != std::string::npos) return true;
        }
        return false;
    };
    MenuStateMasterserver *browser = openBrowser();
    ASSERT_TRUE(pumpUntil(*browser, [&] { return browser->isChatLive() && peopleShown(*browser, 2); }, 30000));
    const std::string firstNick = browser->getOwnChatNick();
    ASSERT_TRUE(heard(firstNick, " JOIN "));
    click(browser->getButtonReturn());
    ASSERT_NE(browser, menu->getCurrentScreen());
    EXPECT_TRUE(heard(firstNick, " PRIVMSG #talvor-lobby :   <<   left the lobby")) << bot->transcript();
    EXPECT_TRUE(heard(firstNick, " PART ")) << bot->transcript();

    browser = openBrowser();
    ASSERT_TRUE(pumpUntil(*browser, [&] { return browser->isChatLive() && peopleShown(*browser, 2); }, 30000));
    EXPECT_EQ(firstNick, browser->getOwnChatNick()) << "the same connection";
    EXPECT_TRUE(heard(firstNick, " JOIN ")) << bot->transcript();

    Config::getInstance().setString("NetPlayerName", "Wasps", true);
    browser = openBrowser();
    ASSERT_TRUE(pumpUntil(*browser, [&] { return browser->isChatLive() && peopleShown(*browser, 2); }, 30000));
    EXPECT_EQ(0u, browser->getOwnChatNick().find("QV_Wasps_"));
    // The old connection leaves the channel (its QUIT then reaches nobody
    // there) and is no longer among the people.
    EXPECT_TRUE(heard(firstNick, " PART ")) << bot->transcript();
    ASSERT_TRUE(pumpUntil(*browser, [&] { return peopleShown(*browser, 2); }));
    for (const GraphicButton *button : browser->getPeopleButtons()) EXPECT_NE(firstNick, button->getText());
}

// A chat that found no server gives way: the next browser connects anew
// instead of taking over the thread that could not connect.
TEST_F(BrowserChat, AChatThatFoundNoServerIsMadeAnewByTheNextBrowser) {
    std::unique_ptr<ChildProcess> bot = member("lobbybot");
    ASSERT_NE(nullptr, bot);
    ASSERT_TRUE(noThreadKept());
    Config &config = Config::getInstance();
    // A secure connection, which the library here cannot make: refused as the
    // connection is made, as a name that does not resolve is.
    config.setString("IRCServer", "#127.0.0.1", true);
    MenuStateMasterserver *browser = openBrowser();
    ASSERT_TRUE(pumpUntil(*browser, [&] { return keptThread() == nullptr; }, 30000))
        << "the thread that could not connect is still kept";
    EXPECT_FALSE(browser->isChatLive());
    config.setString("IRCServer", "127.0.0.1", true);
    browser = openBrowser();
    EXPECT_TRUE(pumpUntil(*browser, [&] { return browser->isChatLive() && peopleShown(*browser, 2); }, 30000));
}

// An IRC server that sends a numeric 000, also behind a zero byte in the
// prefix, a bare "N", a NICK without a sender and a NOTICE without
// parameters (each crashed the program), a message of 2 KB (which silenced
// the chat for good) and a names reply of 400 names: the browser runs on,
// its chat shows the long message cut and every message after it, and the
// player's line still goes out.
TEST_F(BrowserChat, TheChatGoesOnAfterLinesTheLibraryCannotTake) {
    ASSERT_TRUE(noThreadKept());
    using ZorvanTest::IrcScriptServer;
    const std::string channel = "#talvor-lobby";
    const std::string fromPeer = ":peer!p@h PRIVMSG " + channel + " :";
    const std::vector<std::string> names = IrcScriptServer::manyNamesReply(channel);
    IrcScriptServer script({"000 x", std::string(":\0" "000 x", 7), fromPeer + IrcScriptServer::longMessage(), fromPeer + "a short one", names[0],
                            names[1], fromPeer + "after the names", "N", "NICK x", ":s NOTICE",
                            fromPeer + "after the lines without a sender"});
    ASSERT_NE(0, script.port) << script.process->transcript();
    Shared::Platform::IRCThread::serverPort = script.port;
    MenuStateMasterserver *browser = openBrowser();
    ASSERT_TRUE(pumpUntil(*browser, [&] { return consoleHas(*browser, "peer: script done"); }, 30000))
        << script.process->transcript();
    EXPECT_TRUE(consoleHas(*browser, "peer: a short one"));
    EXPECT_TRUE(consoleHas(*browser, "peer: after the names"));
    EXPECT_TRUE(consoleHas(*browser, "peer: after the lines without a sender"));
    const Console &console = browser->getMessageConsole();
    bool longShown = false;
    for (int i = 0; i < console.getStoredLineCount(); ++i) {
        const std::string &text = console.getStoredLineItem(i).text;
        if (text.rfind("peer: \xc3\xa4", 0) == 0) longShown = text.size() < 512 && text.size() > 400;
    }
    EXPECT_TRUE(longShown) << "the long message, cut";
    EXPECT_TRUE(browser->isChatLive());
    renderFrame();

    key(*browser, SDLK_RETURN);
    EXPECT_TRUE(browser->textInput("still here"));
    key(*browser, SDLK_RETURN);
    std::string said;
    EXPECT_TRUE(script.process->waitForLine("said ", said, 10000)) << script.process->transcript();
    EXPECT_EQ("still here", said);
}

namespace {

// The near-white pixels of a rectangle of the frame: text, where only text is
// drawn in white.
std::vector<bool> whitePixels(int left, int bottom, int right, int top) {
    const std::vector<unsigned char> rgb = ZorvanTest::readFrameRect(left, bottom, right, top);
    std::vector<bool> white(rgb.size() / 3);
    for (std::size_t i = 0; i < white.size(); ++i) {
        white[i] = rgb[i * 3] > 200 && rgb[i * 3 + 1] > 200 && rgb[i * 3 + 2] > 200;
    }
    return white;
}

int differentPixels(const std::vector<bool> &left, const std::vector<bool> &right) {
    int different = 0;
    for (std::size_t i = 0; i < left.size() && i < right.size(); ++i) different += left[i] != right[i];
    return different + static_cast<int>(std::max(left.size(), right.size()) - std::min(left.size(), right.size()));
}

}  // namespace

class BrowserChatScreen : public BrowserChat {
protected:
    // A frame of the browser's own drawing alone: the menu's frame sets up
    // the drawing and its picture (the moving background) is cleared.
    void renderBrowserAlone(MenuStateMasterserver &browser) {
        for (int step = 0; step < 100; ++step) GraphicComponent::update();
        menu->render();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        browser.render();
    }
    // The white pixels of the chat's row, 0 the lowest, left of the people
    // list: from the descenders of its text to the top of its capitals.
    static std::vector<bool> chatRow(const MenuStateMasterserver &browser, int row) {
        const Console &console = browser.getMessageConsole();
        const int bottom = console.getYPos() - 5 + row * console.getLineHeight();
        return whitePixels(0, bottom, peopleLeft(browser), bottom + console.getLineHeight());
    }
    static int peopleLeft(const MenuStateMasterserver &browser) {
        int left = screenW;
        for (const GraphicButton *person : browser.getPeopleButtons()) left = std::min(left, person->getX());
        return left;
    }
    // The index of the newest stored line from `from` on that is the text
    // (or starts with it), -1 when none is.
    static int storedIndexOf(const Console &console, const std::string &text, int from = 0, bool start = false) {
        for (int i = from; i < console.getStoredLineCount(); ++i) {
            const std::string &stored = console.getStoredLineItem(i).text;
            if (start ? stored.rfind(text, 0) == 0 : stored == text) return i;
        }
        return -1;
    }
    // A browser whose chat holds the script's lines.
    MenuStateMasterserver *browserAfter(const ZorvanTest::IrcScriptServer &server) {
        Shared::Platform::IRCThread::serverPort = server.port;
        MenuStateMasterserver *browser = openBrowser();
        EXPECT_TRUE(pumpUntil(*browser, [&] { return consoleHas(*browser, "peer: script done"); }, 30000))
            << server.process->transcript();
        return browser;
    }

    const std::string fromPeer = ":peer!p@h PRIVMSG #talvor-lobby :";
};

// A channel's lines with IRC's colour and format codes, BEL, ESC, a tab, a C1
// control and a character its sender cut, each followed by the line a reader
// should see of it: the codes, the bell, the escape, the tab and the C1
// control are spaces (the digits behind a colour code stay), the cut
// character goes, and each row is drawn as its twin's, pixel for pixel: no
// box, no "?", nothing drawn over itself.
TEST_F(BrowserChatScreen, AChannelsControlCharactersAreDrawnAsSpaces) {
    ASSERT_TRUE(noThreadKept());
    const struct {
        std::string sent;
        std::string read;
    } lines[] = {
        {"\x03" "4,12red\x03 \x02" "bold\x02 \x1Funder\x1F \x16rev\x0F" "end", " 4,12red   bold   under   rev end"},
        {"bell\x07 esc\x1B[31m tab\tC1\xC2\x85" "end", "bell  esc [31m tab C1 end"},
        {"cut \xE4\xB8\xAD\xE4\xB8", "cut \xE4\xB8\xAD"},
    };
    std::vector<std::string> script;
    for (const auto &line : lines) {
        script.push_back(fromPeer + line.sent);
        script.push_back(fromPeer + line.read);
    }
    ZorvanTest::IrcScriptServer server(script);
    ASSERT_NE(0, server.port) << server.process->transcript();
    MenuStateMasterserver *browser = browserAfter(server);
    const Console &console = browser->getMessageConsole();
    renderBrowserAlone(*browser);
    for (const auto &line : lines) {
        SCOPED_TRACE(line.read);
        // Newest first, each one row: the twin, then the peer's line as it
        // came (the browser's news lines may come between them).
        const int twin = storedIndexOf(console, "peer: " + line.read);
        ASSERT_GE(twin, 0);
        const int sent = storedIndexOf(console, "peer: ", twin + 1, true);
        ASSERT_GT(sent, twin);
        EXPECT_EQ("peer: " + line.read, console.getStoredLineItem(sent).text);
        const std::vector<bool> twinRow = chatRow(*browser, twin);
        EXPECT_GT(std::count(twinRow.begin(), twinRow.end(), true), 100) << "the twin is drawn";
        EXPECT_EQ(0, differentPixels(twinRow, chatRow(*browser, sent))) << "the line is drawn as its twin";
    }
}

// Lines of 1,000 characters (the library takes what fits in one IRC line of
// each) wrap upwards within the chat's area: nothing of them over the
// buttons, the game list and its header, or beside the chat under the people
// list; their rows reach the area's top.
TEST_F(BrowserChatScreen, LongLinesStayInsideTheChatsArea) {
    ASSERT_TRUE(noThreadKept());
    std::string longLine;
    for (int word = 0; longLine.size() < 1000; ++word) longLine += "word" + std::to_string(word) + " ";
    longLine.resize(1000);
    ZorvanTest::IrcScriptServer server(std::vector<std::string>(8, fromPeer + longLine));
    ASSERT_NE(0, server.port) << server.process->transcript();
    Shared::Platform::IRCThread::serverPort = server.port;
    // Drawn before the chat holds a line (its widgets laid out by a first
    // update), and again once it holds the long ones.
    MenuStateMasterserver *browser = openBrowser();
    browser->update();
    renderBrowserAlone(*browser);
    const std::vector<bool> before = whitePixels(0, 0, screenW, screenH);
    ASSERT_TRUE(pumpUntil(*browser, [&] { return consoleHas(*browser, "peer: script done"); }, 30000))
        << server.process->transcript();
    const Console &console = browser->getMessageConsole();
    int longLines = 0;
    for (int i = storedIndexOf(console, "peer: word0", 0, true); i >= 0;
         i = storedIndexOf(console, "peer: word0", i + 1, true)) {
        const std::string &shown = console.getStoredLineItem(i).text;
        EXPECT_TRUE(shown.size() > 400 && ("peer: " + longLine).rfind(shown, 0) == 0) << shown;
        ++longLines;
    }
    ASSERT_EQ(8, longLines);
    renderBrowserAlone(*browser);
    const std::vector<bool> after = whitePixels(0, 0, screenW, screenH);
    const auto changedIn = [&](int left, int bottom, int right, int top) {
        int changed = 0;
        for (int y = bottom; y < top; ++y) {
            for (int x = left; x < right; ++x) changed += before[y * screenW + x] != after[y * screenW + x];
        }
        return changed;
    };

    // Above the chat: from the buttons' row up.
    const int buttonsBottom = browser->getButtonReturn().getY();
    EXPECT_EQ(0, changedIn(0, buttonsBottom, screenW, screenH)) << "drawn over the buttons, the game list or its header";
    // Beside the chat: under the people the list shows, left of its scroll
    // bar.
    ASSERT_FALSE(browser->getPeopleButtons().empty());
    int peopleBottom = screenH;
    int peopleRight = screenW;
    for (const GraphicButton *person : browser->getPeopleButtons()) {
        peopleBottom = std::min(peopleBottom, person->getY());
        peopleRight = std::min(peopleRight, person->getX() + person->getW());
    }
    const int chatRight = peopleLeft(*browser);
    EXPECT_EQ(0, changedIn(chatRight, 0, peopleRight, peopleBottom)) << "drawn beside the chat, under the people";
    EXPECT_GT(changedIn(0, buttonsBottom - 3 * console.getLineHeight(), chatRight, buttonsBottom), 100)
        << "the lines' rows reach up to the buttons";
}

// When the server takes the nick in no form, the chat says so in its own
// line, and the screen goes on drawing and leaves on its Return button.
TEST_F(BrowserChatWithoutAnyNickTaken, TheChatSaysTheNickWasRefused) {
    // A member of a short nick tells that the server listens.
    std::unique_ptr<ChildProcess> bot = member("bot");
    ASSERT_NE(nullptr, bot);
    ASSERT_TRUE(noThreadKept());
    MenuStateMasterserver *browser = openBrowser();
    const std::string refused = "The chat server refused the chat name and every shorter or numbered form of it.";
    ASSERT_TRUE(pumpUntil(*browser, [&] { return consoleHas(*browser, refused); }, 30000));
    EXPECT_EQ(refused, Lang::getInstance().getString("IRCNickRefused"));
    EXPECT_FALSE(browser->isChatLive());
    EXPECT_TRUE(pumpUntil(*browser, [&] { return keptThread() == nullptr; }, 30000)) << "the refused chat is kept";
    renderFrame();
    click(browser->getButtonReturn());
    EXPECT_NE(browser, menu->getCurrentScreen());
}

}  // namespace
