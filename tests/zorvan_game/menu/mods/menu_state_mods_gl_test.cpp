// The mod center in the program's window (run under Xvfb) against a content
// host of the test's own on 127.0.0.1 (tests/support/mod_content_server.py):
// its catalogue with hostile entries among the good ones, the previews,
// installing each kind into the user data folder, a replacement whose
// download fails, a download that does not match the catalogue's checksum,
// removal, and leaving while the server holds its answer.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/types.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../main/program_window_start.h"
#include "../lobby/lobby_screen_checks.h"
#include "../screen_pump.h"
#include "child_process.h"
#include "written_maps.h"
#include "facilities/graphic_component.h"
#include "facilities/graphic_combo_box.h"
#include "facilities/graphic_list_box.h"
#include "game/game.h"
#include "world/world.h"
#include "global/config.h"
#include "global/core_data.h"
#include "graphics/font.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/renderer.h"
#include "graphics/scoped_resource_renderer.h"
#include "graphics/texture2d.h"
#include "main/content_tools/content_lists.h"
#include "main/platform_services/game_server_registration.h"
#include "menu/lobby/menu_state_custom_game.h"
#include "menu/main_menu.h"
#include "menu/menu_state_root.h"
#include "menu/mods/menu_state_mods.h"
#include "network/mod_catalogue.h"
#include "platform/sdl/window.h"
#include "temp_dir.h"
#include "util/checksum.h"

#ifndef TALVOR_PROGRAM
#define TALVOR_PROGRAM ""
#endif

using namespace Zorvan::Game;
using Kind = ModCatalogue::Kind;
namespace fs = std::filesystem;

namespace {

const std::string longScenario = "a_scenario_named_far_too_long_for_its_column_of_the_mod_center";

// The width of a text in the font a widget draws it with.
float textWidth(const GraphicComponent &widget, const std::string &text) {
    const Shared::Graphics::Font *font = font3DRenderingEnabled ? widget.getFont3D() : widget.getFont();
    return font->getMetrics()->getTextWidth(text);
}

const int screenW = 1000;
const int screenH = 750;

// The items the host offers: tech trees and tilesets packed by the game's own
// "--create-data-archives" from a user data folder, the rest with 7z.
struct Publisher {
    ZorvanTest::TempDir source;
    ZorvanTest::TempDir root;  // the server's: catalogue/ and files/
    std::map<std::string, std::string> crcs;

    // Each file holds a line that names it, or the text given for it.
    static void writeItem(const std::string &folder, const std::string &name, const std::vector<std::string> &files,
                          const std::map<std::string, std::string> &texts = {}) {
        for (const std::string &file : files) {
            const std::string path = folder + name + "/" + file;
            fs::create_directories(fs::path(path).parent_path());
            const auto given = texts.find(file);
            std::ofstream(path) << (given != texts.end() ? given->second
                                                         : "<" + name + " file=\"" + file + "\"/>");
        }
    }
    void packedWithSevenZip(Kind kind, const std::string &name, const std::vector<std::string> &files,
                            const std::map<std::string, std::string> &texts = {}) {
        writeItem(source.path(), name, files, texts);
        fs::create_directories(root.path() + "files");
        ZorvanTest::ChildProcess packer(
            {"7z", "a", "-bd", root.path() + "files/" + name + ".7z", source.path() + name}, true);
        ASSERT_TRUE(packer.started());
        int code = -1;
        ASSERT_TRUE(packer.waitForExit(60000, &code));
        ASSERT_EQ(0, code) << packer.transcript();
        crcs[name] = std::to_string(ModCatalogue::contentCrc(kind, source.path() + name, name));
    }
    // The user data's items packed beside themselves, then moved to the server.
    void packedByTheGame(const std::string &userRoot, const std::vector<std::pair<Kind, std::string>> &items) {
        char program[] = "talvor";
        char option[] = "--create-data-archives=all";
        char *argv[] = {program, option};
        ASSERT_EQ(0, runDataArchiveTool(2, argv));
        for (const auto &item : items) {
            const std::string folder = userRoot + (item.first == Kind::techTrees ? "techs/" : "tilesets/");
            crcs[item.second] = std::to_string(ModCatalogue::contentCrc(item.first, folder + item.second, item.second));
            fs::rename(folder + item.second + ".7z", root.path() + "files/" + item.second + ".7z");
            fs::remove_all(folder + item.second);
        }
    }
    std::string crcOf(Kind kind, const std::string &name) const {
        if (kind == Kind::maps) {
            return std::to_string(ModCatalogue::contentCrc(kind, root.path() + "files/" + name, name));
        }
        return crcs.at(name);
    }
    void catalogue(const std::string &script, const std::string &lines) {
        root.write("catalogue/" + script + ".txt", lines);
    }
    // A catalogue that lists these tilesets and nothing else.
    void tilesetsAlone(const std::string &lines) {
        for (const char *script : {"showTechsForZorvan.php", "showMapsForZorvan.php", "showScenariosForZorvan.php"}) {
            catalogue(script, "");
        }
        catalogue("showTilesetsForZorvan.php", lines);
    }
    // A zip archive (which 7z reads as well) in files/, written by python
    // with `z` the open archive.
    void zipped(const std::string &name, const std::string &writes) const {
        fs::create_directories(root.path() + "files");
        ZorvanTest::ChildProcess zipper({"python3", "-c",
                                         "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n" +
                                             writes + "\nz.close()\n",
                                         root.path() + "files/" + name},
                                        true);
        int code = -1;
        ASSERT_TRUE(zipper.waitForExit(60000, &code));
        ASSERT_EQ(0, code) << zipper.transcript();
    }
    // The content host of root on 127.0.0.1, at the address host.
    std::unique_ptr<ZorvanTest::ChildProcess> serve(std::string &host) const {
        auto web = std::make_unique<ZorvanTest::ChildProcess>(std::vector<std::string>{
            "python3", ZorvanTest::testSourceDir() + "/support/mod_content_server.py", "--root", root.path()});
        std::string port;
        EXPECT_TRUE(web->waitForLine("port ", port, 10000));
        host = "http://127.0.0.1:" + port;
        return web;
    }
};

// A 7z archive of the item's folder holding its own file and count small
// files of 20 random bytes each (which no compression folds away). The files
// are written in memory where the system offers it: writing and removing
// 100,000 files on a busy disk takes minutes.
void packManySmallFiles(const std::string &archive, const std::string &name, int count) {
    ZorvanTest::ChildProcess packer(
        {"python3", "-c",
         "import os,shutil,subprocess,sys,tempfile\n"
         "work=tempfile.mkdtemp(dir='/dev/shm' if os.path.isdir('/dev/shm') else None)\n"
         "try:\n"
         "    root=os.path.join(work,sys.argv[2])\n"
         "    os.makedirs(root)\n"
         "    open(os.path.join(root,sys.argv[2]+'.xml'),'w').write('<tileset/>')\n"
         "    for i in range(int(sys.argv[3])): open(os.path.join(root,'%06d' % i),'wb').write(os.urandom(20))\n"
         "    subprocess.run(['7z','a','-bd','-bso0',sys.argv[1],root],check=True)\n"
         "finally:\n"
         "    shutil.rmtree(work)\n",
         archive, name, std::to_string(count)},
        true);
    int code = -1;
    ASSERT_TRUE(packer.waitForExit(240000, &code));
    ASSERT_EQ(0, code) << packer.transcript();
}

class ModCenterWindow : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!start.beginSettings(screenW, screenH)) return;
        // The archive tool is the one the shipped settings name.
        Config &config = ZorvanTest::shippedGameConfig();
        config.setBool("EnableFTPServer", false, true);
        start.open();
        registerGameServerInterface();
        program = start.program;
        program->setState(new MainMenu(program));
        publish();
    }
    static void TearDownTestSuite() {
        server.reset();
        publisher.reset();
        start.close();
        program = nullptr;
    }

    // The program of a process started in the role the variable names, at
    // the top menu over the catalogue the other variable gives, with the
    // settings the role changes.
    static void openInRole(const char *roleVariable, const char *masterServerVariable,
                           const std::function<void(Config &)> &roleSettings) {
        if (!ZorvanTest::inTestRole(roleVariable, "install") || !start.beginSettings(screenW, screenH)) return;
        Config &config = ZorvanTest::shippedGameConfig();
        config.setBool("EnableFTPServer", false, true);
        config.setString("Masterserver", std::getenv(masterServerVariable), true);
        roleSettings(config);
        start.open();
        registerGameServerInterface();
        program = start.program;
        program->setState(new MainMenu(program));
    }

    static void publish() {
        publisher = std::make_unique<Publisher>();
        Publisher &p = *publisher;
        Config &config = Config::getInstance();
        config.setString("FileArchiveCompressCommand", "7z", true);
        config.setString("FileArchiveCompressCommandParameters", "a -bd -bso0 {archivename} {archivefiles}", true);
        const std::string user = userData("");
        Publisher::writeItem(user + "techs/", "mod_tree",
                             {"mod_tree.xml", "factions/alpha/alpha.xml", "factions/beta/beta.xml"});
        Publisher::writeItem(user + "techs/", "wrong_crc", {"wrong_crc.xml", "factions/solo/solo.xml"});
        Publisher::writeItem(user + "tilesets/", "mod_fen", {"mod_fen.xml", "models/readme.txt"});
        Publisher::writeItem(user + "tilesets/", "mod_marsh", {"mod_marsh.xml"});
        fs::create_directories(p.root.path() + "files");
        p.packedByTheGame(user, {{Kind::techTrees, "mod_tree"},
                                 {Kind::techTrees, "wrong_crc"},
                                 {Kind::tilesets, "mod_fen"},
                                 {Kind::tilesets, "mod_marsh"}});
        // A scenario the match reads.
        p.packedWithSevenZip(Kind::scenarios, "mod_quest", {"mod_quest.xml", "readme.txt"},
                             {{"mod_quest.xml",
                               "<scenario><difficulty value=\"1\" /><players><player control=\"human\" "
                               "faction=\"highguard\" team=\"1\" /></players><map value=\"twin_fords\" />"
                               "<tileset value=\"fenland\" /><tech-tree value=\"emberfield\" />"
                               "<default-units value=\"true\" /><default-resources value=\"false\" />"
                               "<default-victory-conditions value=\"true\" /><scripts /></scenario>"}});
        fs::copy_file(ZorvanTest::shippedRoot() + "maps/four_meres.qvm", p.root.path() + "files/mod_one.qvm");
        fs::copy_file(ZorvanTest::shippedRoot() + "maps/twin_fords.qvm", p.root.path() + "files/mod_two.qvm");
        fs::copy_file(ZorvanTest::shippedRoot() + "maps/twin_fords.qvm", p.root.path() + "files/slow_map.qvm");

        server = std::make_unique<ZorvanTest::ChildProcess>(std::vector<std::string>{
            "python3", ZorvanTest::testSourceDir() + "/support/mod_content_server.py", "--root", p.root.path()});
        std::string port;
        ASSERT_TRUE(server->waitForLine("port ", port, 10000)) << server->transcript();
        const std::string host = "http://127.0.0.1:" + port;
        masterServer = host + "/";
        const std::string files = host + "/files/";
        p.catalogue("showTechsForZorvan.php",
                    "mod_tree|2|" + p.crcOf(Kind::techTrees, "mod_tree") + "|A tree\\nof two|" + files +
                        "mod_tree.7z|" + host + "/png/ff0000/preview.png\n" +
                        "wrong_crc|1|12345|Its sum is not its content's|" + files + "wrong_crc.7z|\n" +
                        "evil_ftp|1|0|d|ftp://127.0.0.1:" + port + "/files/mod_tree.7z|\n");
        p.catalogue("showTilesetsForZorvan.php",
                    "mod_fen|" + p.crcOf(Kind::tilesets, "mod_fen") + "|Fen|" + files + "mod_fen.7z|\n" +
                        "mod_marsh|" + p.crcOf(Kind::tilesets, "mod_marsh") + "|Marsh|" + host +
                        "/drop/mod_marsh.7z|\n" + "a;touch x|0|d|" + files + "mod_fen.7z|\n" +
                        "evil_file|0|d|file:///etc/passwd|\n");
        p.catalogue("showMapsForZorvan.php",
                    "mod_one.qvm|4|" + p.crcOf(Kind::maps, "mod_one.qvm") + "|One|" + files + "mod_one.qvm|" + host +
                        "/png/ff0000/preview.png\n" + "mod_two.qvm|2|" + p.crcOf(Kind::maps, "mod_two.qvm") +
                        "|Two|" + files + "mod_two.qvm|" + host + "/png/0000ff/preview.png\n" +
                        "wrong_map.qvm|4|12345|Its sum is not its content's|" + files + "mod_one.qvm|\n" +
                        "slow_map.qvm|2|0|Arrives over two seconds|" + host + "/slow/slow_map.qvm|\n" +
                        "four_meres.qvm|4|0|Shipped with the game|" + files + "mod_one.qvm|\n" +
                        "twin_fords.qvm|4|" + p.crcOf(Kind::maps, "mod_one.qvm") + "|A shipped name|" + files +
                        "mod_one.qvm|\n");
        p.catalogue("showScenariosForZorvan.php",
                    "mod_quest|" + p.crcOf(Kind::scenarios, "mod_quest") + "|Quest|" + files + "mod_quest.7z|\n" +
                        longScenario + "|0|Long|" + files + "none.7z|\n");
    }

    void SetUp() override {
        if (program == nullptr) GTEST_SKIP() << "no display";
        menu = dynamic_cast<MainMenu *>(program->getState());
        ASSERT_NE(nullptr, menu);
        Config &config = Config::getInstance();
        config.setString("Masterserver", masterServer, true);
        config.setInt("PortServer", ZorvanTest::freeLoopbackPort(), true);
        config.setInt("ServerAdminPort", ZorvanTest::freeLoopbackPort(), true);
        // The download bounds at their defaults unless a test sets its own.
        config.setInt("DownloadMaxMegabytes", 0, true);
        config.setInt("DownloadMaxUnpackedEntries", 0, true);
        config.setInt("DownloadLowSpeedSeconds", 0, true);
        // Each test starts with nothing installed in the user data folder.
        for (const char *folder : {"techs", "tilesets", "maps", "scenarios"}) {
            fs::remove_all(userData(folder));
            fs::create_directories(userData(folder));
        }
        Shared::Util::resetFolderCrcCaches();
    }

    static std::string userData(const std::string &path) { return start.folder->path() + path; }
    // A copy of the player's own in the user data folder; its file's path.
    static std::string ownCopy(const std::string &path, const std::string &content) {
        const std::string file = userData(path);
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file) << content;
        return file;
    }

    // The mod center opened from the top menu, its catalogue read (once the
    // column of a kind it lists has its rows).
    MenuStateMods *openModCenter(Kind listed = Kind::maps) {
        auto *root = new MenuStateRoot(program, menu);
        menu->setState(root);
        const GraphicButton &mods = root->getButtonMods();
        root->mouseClick(mods.getX() + mods.getW() / 2, mods.getY() + mods.getH() / 2, Shared::Platform::mbLeft);
        auto *screen = dynamic_cast<MenuStateMods *>(menu->getCurrentScreen());
        if (screen == nullptr) {
            ADD_FAILURE() << "Mods opens the mod center";
            return nullptr;
        }
        pumpUntil(*screen, [&] { return screen->getColumn(listed).scrollBar.getElementCount() > 0; });
        return screen;
    }
    static bool pumpUntil(MenuStateMods &screen, const std::function<bool()> &done, int millis = 30000) {
        return ZorvanTest::pumpUntil(screen, done, millis);
    }
    static void clickOn(MenuStateMods &screen, const GraphicComponent &widget) {
        screen.mouseClick(widget.getX() + widget.getW() / 2, widget.getY() + widget.getH() / 2,
                          Shared::Platform::mbLeft);
    }
    static const GraphicButton *rowOf(const MenuStateMods &screen, Kind kind, const std::string &name) {
        const ModColumn &shown = screen.getColumn(kind);
        for (std::size_t i = 0; i < shown.rows.size(); ++i) {
            if (shown.rowNames[i] == name) return shown.rows[i].get();
        }
        return nullptr;
    }
    static std::vector<std::string> rowNames(const MenuStateMods &screen, Kind kind) {
        return screen.getColumn(kind).rowNames;
    }
    void select(MenuStateMods &screen, Kind kind, const std::string &name) {
        const GraphicButton *row = rowOf(screen, kind, name);
        ASSERT_NE(nullptr, row) << name;
        clickOn(screen, *row);
        ASSERT_EQ(name, screen.getColumn(kind).selected);
    }
    void answerYes(MenuStateMods &screen) {
        ASSERT_TRUE(screen.getMessageBox().getEnabled());
        clickOn(screen, *screen.getMessageBox().getButton(0));
    }
    // Installs the selected item and waits for its download to end.
    void install(MenuStateMods &screen, Kind kind, const std::string &name, bool replace = false) {
        select(screen, kind, name);
        clickOn(screen, screen.getColumn(kind).buttonInstall);
        if (replace) answerYes(screen);
        ASSERT_FALSE(screen.getColumn(kind).buttonInstall.getEnabled()) << "queued";
        ASSERT_TRUE(pumpUntil(screen, [&] { return screen.getColumn(kind).buttonInstall.getEnabled(); }))
            << name << " download never ended";
    }
    // The console's lines, oldest first, joined: a long line is shown broken
    // into several.
    static std::string lastConsoleLine(const MenuStateMods &screen) {
        const Console &console = screen.getConsole();
        std::string text;
        for (int i = console.getLineCount() - 1; i >= 0; --i) text += (text.empty() ? "" : " ") + console.getLineItem(i).text;
        return text;
    }
    // The colour at the middle of the preview area, after a frame.
    std::vector<unsigned char> previewColour() {
        menu->render();
        return ZorvanTest::readFrameRect(750, 250, 751, 251);
    }
    static std::vector<std::string> strayEntries(const std::string &folder) {
        std::vector<std::string> stray;
        for (const auto &entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(".unpack-", 0) == 0 || name.find(".download") != std::string::npos) stray.push_back(name);
        }
        return stray;
    }

    static ZorvanTest::ProgramWindowStart start;
    static Program *program;
    static std::unique_ptr<Publisher> publisher;
    static std::unique_ptr<ZorvanTest::ChildProcess> server;
    static std::string masterServer;
    MainMenu *menu = nullptr;
};

ZorvanTest::ProgramWindowStart ModCenterWindow::start;
Program *ModCenterWindow::program = nullptr;
std::unique_ptr<Publisher> ModCenterWindow::publisher;
std::unique_ptr<ZorvanTest::ChildProcess> ModCenterWindow::server;
std::string ModCenterWindow::masterServer;

TEST_F(ModCenterWindow, TheFourColumnsListTheSoundEntriesWithTheirInstalledState) {
    MenuStateMods *screen = openModCenter();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(0, screen->getCatalogueState());
    EXPECT_EQ(std::vector<std::string>({"mod_tree", "wrong_crc"}), rowNames(*screen, Kind::techTrees));
    EXPECT_EQ(std::vector<std::string>({"mod_fen", "mod_marsh"}), rowNames(*screen, Kind::tilesets));
    EXPECT_EQ(std::vector<std::string>(
                  {"mod_one.qvm", "mod_two.qvm", "wrong_map.qvm", "slow_map.qvm", "four_meres.qvm", "twin_fords.qvm"}),
              rowNames(*screen, Kind::maps));
    EXPECT_EQ(std::vector<std::string>({"mod_quest", longScenario}), rowNames(*screen, Kind::scenarios));
    // A name too long for its row is shown cut, and its row is still its own.
    const GraphicButton &longRow = *rowOf(*screen, Kind::scenarios, longScenario);
    EXPECT_EQ(longRow.getText().size() - 3, longRow.getText().rfind("\xe2\x80\xa6")) << longRow.getText();
    EXPECT_LE(textWidth(longRow, longRow.getText()), longRow.getW());
    select(*screen, Kind::scenarios, longScenario);
    EXPECT_EQ("Long", screen->getDescription());
    EXPECT_EQ("2", screen->getColumn(Kind::techTrees).countLabels[0]->getText());
    EXPECT_EQ("4", screen->getColumn(Kind::maps).countLabels[0]->getText());
    for (Kind kind : {Kind::techTrees, Kind::tilesets, Kind::maps, Kind::scenarios}) {
        for (const std::string &name : rowNames(*screen, kind)) {
            EXPECT_EQ(name == "four_meres.qvm" || name == "twin_fords.qvm", screen->getColumn(kind).isInstalled(name))
                << name;
        }
    }
    // A map that only the game's own data holds shows its preview from there.
    select(*screen, Kind::maps, "four_meres.qvm");
    EXPECT_TRUE(screen->getMapPreviewShown());
    // The hostile entries were never listed, so nothing could run or land.
    EXPECT_FALSE(fs::exists("x"));
    EXPECT_FALSE(fs::exists(userData("x")));
    EXPECT_FALSE(fs::exists(userData("tilesets/a;touch x")));
    // The description's "\n" is a line break.
    select(*screen, Kind::techTrees, "mod_tree");
    EXPECT_EQ("A tree\nof two", screen->getDescription());
}

// A match takes a shipped map before the user's copy of the same name: the
// row shows the shipped copy's state, even when the user's copy is the
// server's, and a server's copy of a shipped name is refused with a line,
// never downloaded where it would not be used. A catalogue CRC of "0" gives
// no CRC: such a row is not shown as differing and offers no replacement.
TEST_F(ModCenterWindow, ItemsOfShippedNamesShowTheCopyTheGameUses) {
    fs::copy_file(publisher->root.path() + "files/mod_one.qvm", userData("maps/twin_fords.qvm"));
    MenuStateMods *screen = openModCenter();
    ASSERT_NE(nullptr, screen);
    CoreData &coreData = CoreData::getInstance();
    menu->render();
    EXPECT_EQ(coreData.getOnServerDifferentTexture(), rowOf(*screen, Kind::maps, "twin_fords.qvm")->getCustomTexture());
    EXPECT_EQ(coreData.getOnServerInstalledTexture(), rowOf(*screen, Kind::maps, "four_meres.qvm")->getCustomTexture());
    const struct {
        const char *map;
        const char *notice;
    } cases[] = {
        {"twin_fords.qvm", "twin_fords.qvm is shipped with the game, which uses its own copy"},
        {"four_meres.qvm", "The map four_meres.qvm is already installed."},
    };
    for (const auto &c : cases) {
        select(*screen, Kind::maps, c.map);
        clickOn(*screen, screen->getColumn(Kind::maps).buttonInstall);
        EXPECT_EQ(0u, screen->getDownloadCount()) << c.map;
        ASSERT_TRUE(screen->getMessageBox().getEnabled()) << c.map;
        EXPECT_EQ(0, screen->getMessageBoxAction()) << c.map << ": a notice, no question";
        EXPECT_EQ(0u, screen->getMessageBox().getText().find(c.notice)) << screen->getMessageBox().getText();
        answerYes(*screen);
    }
    EXPECT_FALSE(fs::exists(userData("maps/four_meres.qvm")));
    EXPECT_TRUE(strayEntries(userData("maps")).empty());
}

TEST_F(ModCenterWindow, EachOfTwoMapsWhosePicturesShareAFileNameShowsItsOwnPreview) {
    MenuStateMods *screen = openModCenter();
    ASSERT_NE(nullptr, screen);
    const ModCatalogEntry &one = *screen->getColumn(Kind::maps).catalogue.find("mod_one.qvm");
    const ModCatalogEntry &two = *screen->getColumn(Kind::maps).catalogue.find("mod_two.qvm");
    EXPECT_NE(screen->previewImageCacheFile(one), screen->previewImageCacheFile(two));
    EXPECT_EQ(".png", fs::path(screen->previewImageCacheFile(one)).extension().string());

    const struct {
        const char *map;
        unsigned char red, blue;
    } maps[] = {{"mod_one.qvm", 255, 0}, {"mod_two.qvm", 0, 255}};
    for (const auto &map : maps) {
        select(*screen, Kind::maps, map.map);
        ASSERT_TRUE(pumpUntil(*screen, [&] {
            menu->render();
            return screen->getPreviewImage() != nullptr;
        })) << map.map;
        const std::vector<unsigned char> rgb = previewColour();
        EXPECT_GT(rgb[0] + 1, map.red ? 200 : 0) << map.map;
        EXPECT_LT(rgb[0], map.red ? 256 : 60) << map.map;
        EXPECT_GT(rgb[2] + 1, map.blue ? 200 : 0) << map.map;
        EXPECT_LT(rgb[2], map.blue ? 256 : 60) << map.map;
    }
}

// Each install tells its outcome in one console line that names the item;
// the archive tool's own lines (the player's paths, its sizes) go to the log
// only. Each archive stays beside its item, where the host's file server
// offers it to joiners.
TEST_F(ModCenterWindow, InstallsATechTreeATilesetAMapAndAScenarioIntoTheUserDataFolder) {
    MenuStateMods *screen = openModCenter();
    ASSERT_NE(nullptr, screen);
    const std::pair<Kind, const char *> items[] = {{Kind::techTrees, "mod_tree"},
                                                   {Kind::tilesets, "mod_fen"},
                                                   {Kind::maps, "mod_one.qvm"},
                                                   {Kind::scenarios, "mod_quest"}};
    const char *const told[] = {"The tech tree mod_tree is installed.", "The tileset mod_fen is installed.",
                                "The map mod_one.qvm is installed.", "The scenario mod_quest is installed."};
    const Console &console = screen->getConsole();
    for (std::size_t i = 0; i < 4; ++i) {
        install(*screen, items[i].first, items[i].second);
        ASSERT_GT(console.getLineCount(), 0);
        EXPECT_EQ(told[i], console.getLineItem(0).text) << "the newest line";
        int naming = 0;
        for (int line = 0; line < console.getLineCount(); ++line) {
            naming += console.getLineItem(line).text.find(items[i].second) != std::string::npos;
        }
        EXPECT_EQ(1, naming) << items[i].second << " in: " << lastConsoleLine(*screen);
    }
    EXPECT_EQ(std::string::npos, lastConsoleLine(*screen).find("Everything is Ok")) << lastConsoleLine(*screen);
    EXPECT_TRUE(fs::is_regular_file(userData("techs/mod_tree/factions/beta/beta.xml")));
    EXPECT_TRUE(fs::is_regular_file(userData("tilesets/mod_fen/models/readme.txt")));
    EXPECT_TRUE(fs::is_regular_file(userData("maps/mod_one.qvm")));
    EXPECT_TRUE(fs::is_regular_file(userData("scenarios/mod_quest/mod_quest.xml")));
    for (const char *archive : {"techs/mod_tree.7z", "tilesets/mod_fen.7z", "scenarios/mod_quest.7z"}) {
        EXPECT_TRUE(fs::is_regular_file(userData(archive))) << archive;
    }
    for (const char *folder : {"techs", "tilesets", "maps", "scenarios"}) {
        EXPECT_TRUE(strayEntries(userData(folder)).empty()) << folder;
    }
    // Each row now shows an installed copy equal to the server's.
    const struct {
        Kind kind;
        const char *name;
    } installed[] = {{Kind::techTrees, "mod_tree"},
                     {Kind::tilesets, "mod_fen"},
                     {Kind::maps, "mod_one.qvm"},
                     {Kind::scenarios, "mod_quest"}};
    for (const auto &item : installed) {
        const ModColumn &column = screen->getColumn(item.kind);
        EXPECT_TRUE(column.isInstalled(item.name)) << item.name;
        const ModCatalogEntry *entry = column.catalogue.find(item.name);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(entry->crc, entry->localCrc) << item.name;
    }
    // Installing one again only says that it is there; a scenario's other
    // files count no more in that check than in its row's icon.
    for (const auto &item : {std::make_pair(Kind::maps, "mod_one.qvm"), std::make_pair(Kind::scenarios, "mod_quest")}) {
        select(*screen, item.first, item.second);
        clickOn(*screen, screen->getColumn(item.first).buttonInstall);
        EXPECT_TRUE(screen->getMessageBox().getEnabled()) << item.second;
        EXPECT_EQ(0, screen->getMessageBoxAction()) << item.second;
        EXPECT_TRUE(screen->getColumn(item.first).buttonInstall.getEnabled());
        answerYes(*screen);
    }
}

TEST_F(ModCenterWindow, TheLobbyOffersWhatWasInstalledAndAMatchStartsOnTheInstalledMap) {
    MenuStateMods *screen = openModCenter();
    ASSERT_NE(nullptr, screen);
    install(*screen, Kind::techTrees, "mod_tree");
    install(*screen, Kind::tilesets, "mod_fen");
    install(*screen, Kind::maps, "mod_one.qvm");
    // The rows' preview pictures come in too; leaving waits for none.
    ASSERT_TRUE(pumpUntil(*screen, [&] { return screen->getDownloadCount() == 0; }));
    clickOn(*screen, screen->getButtonReturn());
    ASSERT_NE(nullptr, dynamic_cast<MenuStateRoot *>(menu->getCurrentScreen()));

    auto *lobby = new MenuStateCustomGame(program, menu, false, pNewGame, false, nullptr, false);
    menu->setState(lobby);
    const auto offers = [](const std::vector<std::string> &names, const std::string &name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    EXPECT_TRUE(offers(lobby->getTechTreeFiles(), "mod_tree"));
    EXPECT_TRUE(offers(lobby->getTilesetFiles(), "mod_fen"));
    ASSERT_TRUE(offers(lobby->getMapFiles(), "mod_one"));

    // The installed map (a copy of a shipped one) with the shipped tech tree.
    const std::vector<std::string> &shownMaps = lobby->getFormattedPlayerSortedMaps(0);
    const std::vector<std::string> &mapNames = lobby->getPlayerSortedMaps(0);
    const auto at = std::find(mapNames.begin(), mapNames.end(), "mod_one");
    ASSERT_NE(mapNames.end(), at);
    auto *mapFilter = dynamic_cast<GraphicListBox *>(
        GraphicComponent::findRegisteredComponent("CustomGame", "listBoxMapFilter"));
    auto *maps = dynamic_cast<GraphicComboBox *>(GraphicComponent::findRegisteredComponent("CustomGame", "comboBoxMap"));
    ASSERT_TRUE(mapFilter != nullptr && maps != nullptr);
    mapFilter->setSelectedItemIndex(0);
    maps->setItems(shownMaps);
    maps->setSelectedItem(shownMaps[static_cast<std::size_t>(at - mapNames.begin())]);
    lobby->changeMap();
    lobby->PlayNow(false);
    auto *game = dynamic_cast<Zorvan::Game::Game *>(program->getState());
    ASSERT_NE(nullptr, game) << "the lobby started the match";
    EXPECT_EQ("mod_one", game->getGameSettings()->getMap());
    for (int step = 0; step < 20; ++step) game->update();
    EXPECT_TRUE(game->getErrorMessage().empty()) << game->getErrorMessage();
    EXPECT_GT(game->getWorld()->getFrameCount(), 0);
    // Back to a menu for the next test of the process.
    program->setState(new MainMenu(program));
}

TEST_F(ModCenterWindow, AReplacedTilesetIsSummedAfreshOnceItsDownloadIsIn) {
    const std::string installedFile = ownCopy("tilesets/mod_fen/mod_fen.xml", "<old_fen/>");
    MenuStateMods *screen = openModCenter();
    ASSERT_NE(nullptr, screen);
    const ModCatalogEntry *before = screen->getColumn(Kind::tilesets).catalogue.find("mod_fen");
    ASSERT_NE(nullptr, before);
    EXPECT_NE(before->crc, before->localCrc);
    install(*screen, Kind::tilesets, "mod_fen", true);
    EXPECT_NE("<old_fen/>", ZorvanTest::readFileBytes(installedFile));
    const ModCatalogEntry *after = screen->getColumn(Kind::tilesets).catalogue.find("mod_fen");
    ASSERT_NE(nullptr, after);
    EXPECT_EQ(after->crc, after->localCrc) << "the row shows the new copy as equal";
}

TEST_F(ModCenterWindow, AReplacementWhoseDownloadFailsLeavesTheInstalledCopyWhole) {
    // An older copy of mod_marsh; the server drops the connection half way.
    const std::string installedFile = ownCopy("tilesets/mod_marsh/mod_marsh.xml", "<old_marsh/>");
    MenuStateMods *screen = openModCenter();
    ASSERT_NE(nullptr, screen);
    ASSERT_TRUE(screen->getColumn(Kind::tilesets).isInstalled("mod_marsh"));
    select(*screen, Kind::tilesets, "mod_marsh");
    clickOn(*screen, screen->getColumn(Kind::tilesets).buttonInstall);
    EXPECT_EQ(6, screen->getMessageBoxAction()) << "the copies differ: a replacement is offered";
    answerYes(*screen);
    EXPECT_TRUE(fs::is_regular_file(installedFile)) << "nothing is removed before the download";
    ASSERT_TRUE(pumpUntil(*screen, [&] { return screen->getColumn(Kind::tilesets).buttonInstall.getEnabled(); }));
    // The reason first, the library's version after it in brackets.
    const std::string failure = lastConsoleLine(*screen);
    EXPECT_EQ(0u, failure.find("The tileset mod_marsh could not be installed: ")) << failure;
    EXPECT_EQ(failure.size() - 1, failure.rfind(')')) << failure;
    EXPECT_NE(std::string::npos, failure.find(" (libcurl/")) << failure;
    EXPECT_EQ(failure.find(' ', failure.find(" (libcurl/") + 2), std::string::npos)
        << "the library's version is its first word alone: " << failure;
    EXPECT_EQ("<old_marsh/>", ZorvanTest::readFileBytes(installedFile));
    EXPECT_TRUE(strayEntries(userData("tilesets")).empty());
}

TEST_F(ModCenterWindow, ADownloadThatDoesNotMatchTheCataloguesChecksumReplacesNothing) {
    const std::string installedFile = ownCopy("techs/wrong_crc/wrong_crc.xml", "<kept/>");
    MenuStateMods *screen = openModCenter();
    ASSERT_NE(nullptr, screen);
    select(*screen, Kind::techTrees, "wrong_crc");
    clickOn(*screen, screen->getColumn(Kind::techTrees).buttonInstall);
    EXPECT_EQ(7, screen->getMessageBoxAction());
    answerYes(*screen);
    ASSERT_TRUE(pumpUntil(*screen, [&] { return screen->getColumn(Kind::techTrees).buttonInstall.getEnabled(); }));
    EXPECT_NE(std::string::npos, lastConsoleLine(*screen).find("checksum")) << lastConsoleLine(*screen);
    EXPECT_EQ("<kept/>", ZorvanTest::readFileBytes(installedFile));
    EXPECT_EQ(std::vector<std::string>({"wrong_crc.xml"}), [&] {
        std::vector<std::string> names;
        for (const auto &entry : fs::recursive_directory_iterator(userData("techs/wrong_crc"))) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }());
    EXPECT_TRUE(strayEntries(userData("techs")).empty());

    // A map is checked before its file takes its name.
    install(*screen, Kind::maps, "wrong_map.qvm");
    EXPECT_NE(std::string::npos, lastConsoleLine(*screen).find("checksum")) << lastConsoleLine(*screen);
    // The failure line (with the library's long version) is broken into
    // lines that end before the Return button.
    const Console &console = screen->getConsole();
    ASSERT_GT(console.getLineCount(), 1);
    const Shared::Graphics::Font *consoleFont =
        font3DRenderingEnabled ? static_cast<const Shared::Graphics::Font *>(console.getFont3D())
                               : static_cast<const Shared::Graphics::Font *>(console.getFont());
    for (int i = 0; i < console.getLineCount(); ++i) {
        const std::string &line = console.getLineItem(i).text;
        EXPECT_LT(console.getXPos() + consoleFont->getMetrics()->getTextWidth(line),
                  screen->getButtonReturn().getX() - 10)
            << line;
    }
    EXPECT_FALSE(fs::exists(userData("maps/wrong_map.qvm")));
    EXPECT_TRUE(strayEntries(userData("maps")).empty());
}

// Items a catalogue gives no checksum for ("0") are read as the game reads
// them before they are put in place: a gzip stream named as a map, a map cut
// short, a tileset and a scenario whose files are no XML and a scenario
// without its file are each refused with the reason and leave nothing
// behind; so is a name the game keeps for its unpacking, before any transfer.
TEST_F(ModCenterWindow, ContentWithoutAChecksumThatDoesNotReadIsRefusedAndLeavesNothing) {
    Publisher unreadable;
    const std::string files = unreadable.root.path() + "files/";
    fs::create_directories(files);
    std::ofstream(files + "gz_map.qvm", std::ios::binary) << std::string("\x1f\x8b\x08\x00", 4) << std::string(4000, 'z');
    std::ofstream(files + "cut_map.qvm", std::ios::binary)
        << ZorvanTest::readFileBytes(ZorvanTest::shippedRoot() + "maps/twin_fords.qvm").substr(0, 2000);
    const auto pack = [&](const std::string &name, const std::string &file, const std::string &content) {
        const std::string folder = unreadable.source.path() + name;
        fs::create_directories(folder);
        std::ofstream(folder + "/" + file) << content;
        ZorvanTest::ChildProcess packer({"7z", "a", "-bd", files + name + ".7z", folder}, true);
        int code = -1;
        ASSERT_TRUE(packer.waitForExit(60000, &code));
        ASSERT_EQ(0, code) << packer.transcript();
    };
    pack("broken_fen", "broken_fen.xml", "\x1f\x8b not a tileset <");
    pack("no_quest", "readme.txt", "the scenario's file is missing");
    pack("fuzzscen", "fuzzscen.xml", "<scenario><difficulty value=\"1\" broken /></scenario>");
    ZorvanTest::ChildProcess web({"python3", ZorvanTest::testSourceDir() + "/support/mod_content_server.py",
                                  "--root", unreadable.root.path()});
    std::string port;
    ASSERT_TRUE(web.waitForLine("port ", port, 10000));
    const std::string host = "http://127.0.0.1:" + port + "/files/";
    unreadable.catalogue("showTechsForZorvan.php", "");
    unreadable.catalogue("showTilesetsForZorvan.php",
                         "broken_fen|0|d|" + host + "broken_fen.7z|\n.unpack-abc|0|d|" + host + "broken_fen.7z|\n");
    unreadable.catalogue("showMapsForZorvan.php",
                         "gz_map.qvm|2|0|d|" + host + "gz_map.qvm|\ncut_map.qvm|2|0|d|" + host + "cut_map.qvm|\n");
    unreadable.catalogue("showScenariosForZorvan.php",
                         "no_quest|0|d|" + host + "no_quest.7z|\nfuzzscen|0|d|" + host + "fuzzscen.7z|\n");
    Config::getInstance().setString("Masterserver", "http://127.0.0.1:" + port + "/", true);
    MenuStateMods *screen = openModCenter();
    ASSERT_NE(nullptr, screen);
    const std::pair<Kind, const char *> items[] = {{Kind::maps, "gz_map.qvm"},
                                                   {Kind::maps, "cut_map.qvm"},
                                                   {Kind::tilesets, "broken_fen"},
                                                   {Kind::scenarios, "no_quest"},
                                                   {Kind::scenarios, "fuzzscen"}};
    for (const auto &item : items) {
        install(*screen, item.first, item.second);
        const std::string told = lastConsoleLine(*screen);
        EXPECT_NE(std::string::npos, told.find(std::string("the download does not read as ") + item.second)) << told;
        EXPECT_EQ(std::string::npos, told.find("Stack Trace")) << told;
        // A file that is no XML is named in a sentence; the parser's own
        // words are the log's.
        EXPECT_EQ(std::string::npos, told.find("Message:")) << told;
        // The item by its name, never by the temporary file or folder it
        // was read in.
        for (const char *temporary : {".download", ".unpack-", "libcurl"}) {
            EXPECT_EQ(std::string::npos, told.find(temporary)) << told;
        }
        EXPECT_FALSE(screen->getColumn(item.first).isInstalled(item.second)) << item.second;
    }
    EXPECT_NE(std::string::npos, lastConsoleLine(*screen).find("its file fuzzscen.xml cannot be read as XML"))
        << lastConsoleLine(*screen);
    // A name the game keeps for its unpacking is refused before any
    // transfer: no transfer library failed.
    install(*screen, Kind::tilesets, ".unpack-abc");
    const std::string refused = lastConsoleLine(*screen);
    EXPECT_NE(std::string::npos,
              refused.find("The tileset .unpack-abc could not be installed: the name .unpack-abc begins with"))
        << refused;
    EXPECT_EQ(std::string::npos, refused.find("libcurl")) << refused;
    for (const char *folder : {"maps", "tilesets", "scenarios"}) {
        EXPECT_TRUE(fs::is_empty(userData(folder))) << folder;
    }
    screen->cleanUp();
}

// A map the lists read but the match refuses (24 cells wide), its checksum
// the catalogue's: the replacement the player said yes to is refused with
// the reason in words, and the player's own copy stays as it was.
TEST_F(ModCenterWindow, AMapTheMatchRefusesKeepsThePlayersCopy) {
    const ZorvanTest::WrittenMaps &maps = ZorvanTest::WrittenMaps::instance();
    ASSERT_TRUE(maps.ok());
    Publisher wide;
    fs::create_directories(wide.root.path() + "files");
    fs::copy_file(maps.path("side24"), wide.root.path() + "files/wide_map.qvm");
    const std::string ownFile = userData("maps/wide_map.qvm");
    fs::copy_file(maps.path("rivers_v2"), ownFile);
    const std::string own = ZorvanTest::readFileBytes(ownFile);
    ZorvanTest::ChildProcess web({"python3", ZorvanTest::testSourceDir() + "/support/mod_content_server.py",
                                  "--root", wide.root.path()});
    std::string port;
    ASSERT_TRUE(web.waitForLine("port ", port, 10000));
    for (const char *script : {"showTechsForZorvan.php", "showTilesetsForZorvan.php", "showScenariosForZorvan.php"}) {
        wide.catalogue(script, "");
    }
    wide.catalogue("showMapsForZorvan.php", "wide_map.qvm|2|" + wide.crcOf(Kind::maps, "wide_map.qvm") +
                                                "|d|http://127.0.0.1:" + port + "/files/wide_map.qvm|\n");
    Config::getInstance().setString("Masterserver", "http://127.0.0.1:" + port + "/", true);
    MenuStateMods *screen = openModCenter();
    ASSERT_NE(nullptr, screen);
    install(*screen, Kind::maps, "wide_map.qvm", true);
    const std::string told = lastConsoleLine(*screen);
    EXPECT_NE(std::string::npos,
              told.find("the download does not read as wide_map.qvm: Map width is not a power of 2"))
        << told;
    EXPECT_EQ(std::string::npos, told.find(userData(""))) << told;
    EXPECT_TRUE(own == ZorvanTest::readFileBytes(ownFile)) << "the player's copy was replaced";
    EXPECT_TRUE(strayEntries(userData("maps")).empty());
    screen->cleanUp();
    fs::remove(ownFile);
}

// Scenarios the XML reader takes whose scripts do not compile (a startup
// script, an external script.lua), their checksums the catalogue's: each
// replacement the player said yes to is refused with a one-line reason that
// names it and its script, and the player's own copy stays as it was.
TEST_F(ModCenterWindow, AScenarioWhoseScriptDoesNotCompileKeepsThePlayersCopy) {
    const auto scenarioFile = [](const std::string &scripts) {
        return "<scenario><difficulty value=\"1\" /><players><player control=\"human\" faction=\"highguard\" "
               "team=\"1\" /></players><map value=\"twin_fords\" /><tileset value=\"fenland\" /><tech-tree "
               "value=\"emberfield\" /><default-units value=\"true\" /><default-resources value=\"false\" />"
               "<default-victory-conditions value=\"true\" />" +
               scripts + "</scenario>";
    };
    Publisher broken;
    broken.packedWithSevenZip(Kind::scenarios, "broken_start", {"broken_start.xml"},
                              {{"broken_start.xml", scenarioFile("<scripts><startup>this is ( not lua</startup></scripts>")}});
    broken.packedWithSevenZip(Kind::scenarios, "broken_file", {"broken_file.xml", "script.lua"},
                              {{"broken_file.xml", scenarioFile("<scripts external=\"true\" />")},
                               {"script.lua", "function ( broken"}});
    ZorvanTest::ChildProcess web({"python3", ZorvanTest::testSourceDir() + "/support/mod_content_server.py",
                                  "--root", broken.root.path()});
    std::string port;
    ASSERT_TRUE(web.waitForLine("port ", port, 10000));
    const std::string files = "http://127.0.0.1:" + port + "/files/";
    for (const char *script : {"showTechsForZorvan.php", "showTilesetsForZorvan.php", "showMapsForZorvan.php"}) {
        broken.catalogue(script, "");
    }
    broken.catalogue("showScenariosForZorvan.php",
                     "broken_start|" + broken.crcOf(Kind::scenarios, "broken_start") + "|d|" + files +
                         "broken_start.7z|\nbroken_file|" + broken.crcOf(Kind::scenarios, "broken_file") + "|d|" +
                         files + "broken_file.7z|\n");
    Config::getInstance().setString("Masterserver", "http://127.0.0.1:" + port + "/", true);
    const struct {
        const char *name;
        const char *script;
    } items[] = {{"broken_start", "[string \"startup\"]:1:"}, {"broken_file", "[string \"script.lua\"]:1:"}};
    std::vector<std::pair<std::string, std::string>> ownCopies;
    for (const auto &item : items) {
        const std::string name = item.name;
        const std::string file = ownCopy("scenarios/" + name + "/" + name + ".xml", scenarioFile("<scripts />"));
        ownCopies.emplace_back(file, ZorvanTest::readFileBytes(file));
    }
    MenuStateMods *screen = openModCenter(Kind::scenarios);
    ASSERT_NE(nullptr, screen);
    for (const auto &item : items) {
        SCOPED_TRACE(item.name);
        ASSERT_TRUE(screen->getColumn(Kind::scenarios).isInstalled(item.name));
        install(*screen, Kind::scenarios, item.name, true);
        const std::string told = lastConsoleLine(*screen);
        EXPECT_NE(std::string::npos, told.find(std::string("the download does not read as ") + item.name +
                                               ": Error loading lua code: Syntax error: " + item.script))
            << told;
        EXPECT_EQ(std::string::npos, told.find(userData(""))) << told;
    }
    for (const auto &own : ownCopies) {
        EXPECT_TRUE(own.second == ZorvanTest::readFileBytes(own.first)) << "the player's copy was replaced: " << own.first;
        EXPECT_EQ(1, std::distance(fs::directory_iterator(fs::path(own.first).parent_path()), fs::directory_iterator()))
            << "the download's script was put beside the player's copy";
    }
    EXPECT_TRUE(strayEntries(userData("scenarios")).empty());
    screen->cleanUp();
}

TEST_F(ModCenterWindow, RemoveDeletesOnlyThatItemsFolder) {
    for (const std::string name : {"local_spare", "local_keep"}) {
        ownCopy("scenarios/" + name + "/" + name + ".xml", "<scenario/>");
    }
    MenuStateMods *screen = openModCenter();
    ASSERT_NE(nullptr, screen);
    const int rowsBefore = screen->getColumn(Kind::scenarios).scrollBar.getElementCount();
    select(*screen, Kind::scenarios, "local_spare");
    EXPECT_EQ("Only installed here:\n'local_spare'", screen->getDescription());
    clickOn(*screen, screen->getColumn(Kind::scenarios).buttonRemove);
    EXPECT_EQ(4, screen->getMessageBoxAction());
    // "No" deletes nothing.
    clickOn(*screen, *screen->getMessageBox().getButton(1));
    EXPECT_TRUE(fs::exists(userData("scenarios/local_spare")));
    clickOn(*screen, screen->getColumn(Kind::scenarios).buttonRemove);
    answerYes(*screen);
    EXPECT_FALSE(fs::exists(userData("scenarios/local_spare")));
    EXPECT_TRUE(fs::is_regular_file(userData("scenarios/local_keep/local_keep.xml")));
    EXPECT_EQ(nullptr, rowOf(*screen, Kind::scenarios, "local_spare")) << "a local-only row goes with it";
    EXPECT_EQ(rowsBefore - 1, screen->getColumn(Kind::scenarios).scrollBar.getElementCount());
    EXPECT_FALSE(screen->getColumn(Kind::scenarios).isInstalled("local_spare"));
}

TEST_F(ModCenterWindow, TenRowsShowAndTheWheelOverARowScrollsItsColumnAtOnce) {
    for (int i = 0; i < 12; ++i) {
        const std::string name = "local_" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        ownCopy("scenarios/" + name + "/" + name + ".xml", "<scenario/>");
    }
    MenuStateMods *screen = openModCenter();
    ASSERT_NE(nullptr, screen);
    const ModColumn &scenarios = screen->getColumn(Kind::scenarios);
    ASSERT_EQ(14, scenarios.scrollBar.getElementCount());
    screen->update();
    EXPECT_EQ(700, scenarios.rows[0]->getY());
    EXPECT_EQ(520, scenarios.rows[9]->getY());
    EXPECT_EQ(10, scenarios.endVisibleRow());

    const GraphicButton &row = *scenarios.rows[3];
    screen->eventMouseWheel(row.getX() + 5, row.getY() + 5, -120);
    EXPECT_EQ(1, scenarios.firstVisibleRow());
    EXPECT_EQ(700, scenarios.rows[1]->getY()) << "the rows move in the same frame";
    EXPECT_EQ(520, scenarios.rows[10]->getY());
    EXPECT_EQ(0, screen->getColumn(Kind::maps).firstVisibleRow());
    screen->eventMouseWheel(row.getX() + 5, row.getY() + 5, 240);
    EXPECT_EQ(0, scenarios.firstVisibleRow()) << "clamped at the first row";
}

TEST_F(ModCenterWindow, AMasterServerThatRefusesTheFirstListIsAskedNoMoreAndTheOwnItemsStillShow) {
    ownCopy("scenarios/local_only/local_only.xml", "<scenario/>");
    Config::getInstance().setString("Masterserver",
                                    "http://127.0.0.1:" + std::to_string(ZorvanTest::freeLoopbackPort()), true);
    auto *screen = new MenuStateMods(program, menu);
    menu->setState(screen);
    ASSERT_TRUE(pumpUntil(*screen, [&] { return screen->getColumn(Kind::scenarios).scrollBar.getElementCount() > 0; }));
    EXPECT_EQ(std::vector<std::string>({"local_only"}), rowNames(*screen, Kind::scenarios));
    EXPECT_TRUE(rowNames(*screen, Kind::techTrees).empty());
    // One line, which the console may show broken in two.
    const std::string line = lastConsoleLine(*screen);
    EXPECT_EQ(0u, line.find("#1 Error getting the content list: ")) << line;
    EXPECT_EQ(std::string::npos, line.find("Error getting", 5)) << "the other three lists are not asked for: " << line;
}

TEST_F(ModCenterWindow, LeavingWhileTheServerHoldsItsAnswerReturnsWithinTheBound) {
    ZorvanTest::ChildProcess holder({"python3", ZorvanTest::testSourceDir() + "/support/mod_content_server.py",
                                     "--root", publisher->root.path(), "--hold"});
    std::string port;
    ASSERT_TRUE(holder.waitForLine("port ", port, 10000));
    Config::getInstance().setString("Masterserver", "http://127.0.0.1:" + port + "/", true);
    auto *screen = new MenuStateMods(program, menu);
    menu->setState(screen);
    std::string request;
    ASSERT_TRUE(holder.waitForLine("GET ", request, 10000));
    EXPECT_EQ(1, screen->getCatalogueState());
    const auto before = std::chrono::steady_clock::now();
    clickOn(*screen, screen->getButtonReturn());
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_NE(nullptr, dynamic_cast<MenuStateRoot *>(menu->getCurrentScreen()));
    EXPECT_LT(took, std::chrono::seconds(5));
}

// A hostile catalogue of the test's own, with small bounds set: a 2 GiB tech
// tree, a trickling map, a scenario archive that unpacks to 24 MB, and an
// honest tileset, one of each column queued at once. Each hostile one ends
// with its reason in the console, the refused archive is gone, the honest one
// arrives, held by the trickle no longer than the speed bound (2 s here), and
// the user's content folders never hold more than the size bound.
TEST_F(ModCenterWindow, AHostileCatalogueCannotFillTheUserFolderNorHoldUpTheQueue) {
    Config &config = Config::getInstance();
    config.setInt("DownloadMaxMegabytes", 1, true);
    config.setInt("DownloadLowSpeedSeconds", 2, true);
    Publisher hostile;
    hostile.packedWithSevenZip(Kind::tilesets, "fine", {"fine.xml"});
    hostile.zipped("bomb.7z", "z.writestr('bomb/bomb.xml', bytes(24 << 20))");
    ASSERT_FALSE(HasFatalFailure());
    std::string host;
    const auto web = hostile.serve(host);
    hostile.catalogue("showTechsForZorvan.php", "huge_tree|2|0|d|" + host + "/huge/huge_tree.7z|\n");
    hostile.catalogue("showTilesetsForZorvan.php", "fine|0|d|" + host + "/files/fine.7z|\n");
    hostile.catalogue("showMapsForZorvan.php", "trickle.qvm|2|0|d|" + host + "/trickle/trickle.qvm|\n");
    hostile.catalogue("showScenariosForZorvan.php", "bomb|0|d|" + host + "/files/bomb.7z|\n");
    config.setString("Masterserver", host + "/", true);
    MenuStateMods *screen = openModCenter();
    ASSERT_NE(nullptr, screen);
    const std::pair<Kind, const char *> items[] = {
        {Kind::maps, "trickle.qvm"}, {Kind::tilesets, "fine"}, {Kind::techTrees, "huge_tree"}, {Kind::scenarios, "bomb"}};
    for (const auto &item : items) {
        select(*screen, item.first, item.second);
        clickOn(*screen, screen->getColumn(item.first).buttonInstall);
    }
    ASSERT_EQ(4u, screen->getDownloadCount());
    // Read while the worker makes and removes its staging folders: an entry
    // that goes meanwhile is passed over.
    const auto userBytes = [&] {
        unsigned long long bytes = 0;
        for (const char *folder : {"techs", "tilesets", "maps", "scenarios"}) {
            std::error_code error;
            for (fs::recursive_directory_iterator entry(userData(folder), error), end; !error && entry != end;
                 entry.increment(error)) {
                std::error_code sizeError;
                const auto size = entry->is_regular_file(sizeError) ? entry->file_size(sizeError) : 0;
                if (!sizeError) bytes += size;
            }
        }
        return bytes;
    };
    // Every line the console showed meanwhile, oldest first.
    std::vector<std::string> shown;
    unsigned long long largest = 0;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(pumpUntil(*screen, [&] {
        largest = std::max(largest, userBytes());
        for (int i = screen->getConsole().getLineCount() - 1; i >= 0; --i) {
            const std::string line = screen->getConsole().getLineItem(i).text;
            if (std::find(shown.begin(), shown.end(), line) == shown.end()) shown.push_back(line);
        }
        return screen->getDownloadCount() == 0;
    }, 120000));
    std::string console;
    for (const std::string &line : shown) console += line + " ";
    // Each item's outcome in one line of its own, which a long line may
    // show broken in two: nothing else names it.
    for (const auto &item : items) {
        EXPECT_EQ(1, std::count_if(shown.begin(), shown.end(), [&](const std::string &line) {
                      return line.find(item.second) != std::string::npos;
                  })) << item.second << " in: " << console;
    }
    EXPECT_EQ(std::string::npos, console.find(".unpack-")) << console;
    EXPECT_LE(largest, 1u << 20);
    EXPECT_TRUE(fs::is_regular_file(userData("tilesets/fine/fine.xml")));
    // The trickle alone would take hours; a loaded machine takes far less
    // than this to give it up and fetch the rest.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(90));
    for (const char *reason : {"the download is larger than 1048576 bytes",
                               "slower than 1024 bytes a second for 2 seconds", "the archive unpacks to more than"}) {
        EXPECT_NE(std::string::npos, console.find(reason)) << reason << " in: " << console;
    }
    for (const char *folder : {"techs", "maps", "scenarios"}) {
        EXPECT_TRUE(fs::is_empty(userData(folder))) << folder;
    }
    screen->cleanUp();
}

// A catalogue that names a map like a download file and a tileset with a
// hidden name: the next start would take the map for a cut download and
// delete it, and the game would never list the tileset. Each is refused
// with its reason before anything is fetched, and nothing arrives.
TEST_F(ModCenterWindow, ACatalogueItemTheGameWouldNeverListIsRefusedWithItsReasonBeforeItsDownload) {
    Publisher odd;
    odd.packedWithSevenZip(Kind::tilesets, ".hidden", {".hidden.xml"});
    fs::copy_file(ZorvanTest::shippedRoot() + "maps/twin_fords.qvm", odd.root.path() + "files/m.download");
    ASSERT_FALSE(HasFatalFailure());
    std::string host;
    const auto web = odd.serve(host);
    odd.catalogue("showTechsForZorvan.php", "");
    odd.catalogue("showScenariosForZorvan.php", "");
    odd.catalogue("showTilesetsForZorvan.php", ".hidden|0|d|" + host + "/files/.hidden.7z|\n");
    odd.catalogue("showMapsForZorvan.php", "m.download|2|0|d|" + host + "/files/m.download|\n");
    Config::getInstance().setString("Masterserver", host + "/", true);
    MenuStateMods *screen = openModCenter(Kind::maps);
    ASSERT_NE(nullptr, screen);
    const struct {
        Kind kind;
        const char *name;
        const char *told;
    } items[] = {{Kind::maps, "m.download",
                  "The map m.download could not be installed: the map name m.download does not end in .qvm or "
                  ".xqm"},
                 {Kind::tilesets, ".hidden",
                  "The tileset .hidden could not be installed: the name .hidden begins with a dot, which hides it "
                  "from the game's lists"}};
    for (const auto &item : items) {
        install(*screen, item.kind, item.name);
        const std::string told = lastConsoleLine(*screen);
        EXPECT_NE(std::string::npos, told.find(item.told)) << told;
        EXPECT_EQ(std::string::npos, told.find("libcurl")) << told;
    }
    for (const char *folder : {"maps", "tilesets"}) {
        EXPECT_TRUE(fs::is_empty(userData(folder))) << folder;
    }
    screen->cleanUp();
}

// A player without the archive tool the settings name: each archive item
// says which tool is missing, what to install and the setting that names
// it, in a line with no transfer library in it, since no transfer failed.
// A map needs no tool and still arrives.
TEST_F(ModCenterWindow, WithTheArchiveToolMissingEachItemSaysWhatToInstallAndWhichSettingNamesIt) {
    Config &config = Config::getInstance();
    const std::string shippedTool = config.getString("FileArchiveExtractCommand");
    config.setString("FileArchiveExtractCommand", "no-such-archive-tool", true);
    struct Restore {
        Config &config;
        std::string tool;
        ~Restore() { config.setString("FileArchiveExtractCommand", tool, true); }
    } restore{config, shippedTool};
    MenuStateMods *screen = openModCenter();
    ASSERT_NE(nullptr, screen);
    ASSERT_TRUE(pumpUntil(*screen, [&] { return screen->getMessageBox().getEnabled(); }))
        << "the notice on opening";
    answerYes(*screen);
    const std::string missing = "could not be installed: the archive tool \"no-such-archive-tool\" cannot be run: "
                                "install it (7z comes with the package p7zip-full) or name another in the setting "
                                "\"FileArchiveExtractCommand\"";
    const std::pair<Kind, const char *> items[] = {
        {Kind::tilesets, "The tileset mod_fen "}, {Kind::techTrees, "The tech tree mod_tree "}};
    for (const auto &item : items) {
        const std::string name = item.first == Kind::tilesets ? "mod_fen" : "mod_tree";
        install(*screen, item.first, name);
        const std::string told = lastConsoleLine(*screen);
        EXPECT_NE(std::string::npos, told.find(item.second + missing)) << told;
        EXPECT_EQ(std::string::npos, told.find("%s")) << told;
        EXPECT_EQ(std::string::npos, told.find("libcurl")) << told;
    }
    install(*screen, Kind::maps, "mod_one.qvm");
    EXPECT_TRUE(fs::is_regular_file(userData("maps/mod_one.qvm")));
    for (const char *folder : {"techs", "tilesets"}) {
        EXPECT_TRUE(fs::is_empty(userData(folder))) << folder;
    }
    screen->cleanUp();
}

// A 2.6 MB archive of 100,000 small files, made here: refused before
// anything is written, for the number of its files and, with that bound
// raised, for what its files take on disk (a block each: 400 MB, though
// their lengths sum to 2 MB), each time with its reason and nothing left.
TEST_F(ModCenterWindow, AnArchiveOfAHundredThousandSmallFilesIsRefusedWithItsReasonAndLeavesNothing) {
    Publisher many;
    fs::create_directories(many.root.path() + "files");
    packManySmallFiles(many.root.path() + "files/many_small.7z", "many_small", 99999);
    ASSERT_FALSE(HasFatalFailure());
    const auto archiveBytes = fs::file_size(many.root.path() + "files/many_small.7z");
    std::string host;
    const auto web = many.serve(host);
    many.tilesetsAlone("many_small|0|d|" + host + "/files/many_small.7z|\n");
    Config &config = Config::getInstance();
    config.setString("Masterserver", host + "/", true);
    const struct {
        int maxEntries;  // 0: the shipped bound
        std::string reason;
    } cases[] = {{0, "the archive holds more than 20000 files and folders"},
                 {1000000, "the archive unpacks to more than " + std::to_string(archiveBytes * 50) + " bytes on disk"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        config.setInt("DownloadMaxUnpackedEntries", c.maxEntries, true);
        MenuStateMods *screen = openModCenter(Kind::tilesets);
        ASSERT_NE(nullptr, screen);
        install(*screen, Kind::tilesets, "many_small");
        const std::string told = lastConsoleLine(*screen);
        EXPECT_NE(std::string::npos, told.find("The tileset many_small could not be installed: " + c.reason)) << told;
        EXPECT_EQ(std::string::npos, told.find("libcurl")) << told;
        EXPECT_TRUE(fs::is_empty(userData("tilesets"))) << "nothing left, the refused archive neither";
        screen->cleanUp();
    }
}

TEST_F(ModCenterWindow, LeavingWhileADownloadRunsAsksFirstAndThenCancelsIt) {
    MenuStateMods *screen = openModCenter();
    ASSERT_NE(nullptr, screen);
    select(*screen, Kind::maps, "slow_map.qvm");
    clickOn(*screen, screen->getColumn(Kind::maps).buttonInstall);
    ASSERT_EQ(1u, screen->getDownloadCount());
    clickOn(*screen, screen->getButtonReturn());
    EXPECT_EQ(screen, menu->getCurrentScreen()) << "a running download holds the screen";
    EXPECT_EQ(9, screen->getMessageBoxAction());
    // A count that reads right for one download as for many.
    EXPECT_EQ(0u, screen->getMessageBox().getText().find("Downloads still running: 1."))
        << screen->getMessageBox().getText();
    const auto before = std::chrono::steady_clock::now();
    answerYes(*screen);
    ASSERT_NE(nullptr, dynamic_cast<MenuStateRoot *>(menu->getCurrentScreen()));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    // One switch, as the player makes it: the mod center is left behind but
    // not yet deleted, and its download, which would have arrived within
    // two seconds, must be cancelled already.
    EXPECT_TRUE(strayEntries(userData("maps")).empty());
    std::this_thread::sleep_for(std::chrono::seconds(4));
    EXPECT_FALSE(fs::exists(userData("maps/slow_map.qvm")));
    EXPECT_TRUE(strayEntries(userData("maps")).empty());
}

// A console full of long lines stays inside its frame: under the lists'
// lower border and left of the Return button's column, read with only the
// console drawn.
TEST_F(ModCenterWindow, AFullConsoleOfLongLinesStaysInsideItsFrame) {
    MenuStateMods *screen = openModCenter();
    ASSERT_NE(nullptr, screen);
    for (int line = 0; line < 12; ++line) {
        screen->consoleAddLine(std::to_string(line) +
                               " Jürgen Жук: a console line long enough to run past the Return button's column of the "
                               "mod center's window");
    }
    const GraphicComponent *border = GraphicComponent::findRegisteredComponent(MenuStateMods::containerTitle,
                                                                               "lineHorizontal2");
    const GraphicComponent *returnLine = GraphicComponent::findRegisteredComponent(MenuStateMods::containerTitle,
                                                                                   "lineReturn");
    ASSERT_NE(nullptr, border);
    ASSERT_NE(nullptr, returnLine);
    // The window's pixels are the virtual screen's units.
    const auto litWithConsoleAlone = [&](int left, int bottom, int right, int top) {
        menu->render();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        Renderer::getInstance().renderConsole(&screen->getConsole(), Renderer::consoleVisibleLines, 3);
        return ZorvanTest::litPixels(ZorvanTest::readFrameRect(left, bottom, right, top));
    };
    EXPECT_GT(litWithConsoleAlone(0, 0, returnLine->getX(), border->getY()), 0) << "the console shows its lines";
    EXPECT_EQ(0, litWithConsoleAlone(0, border->getY(), screenW, border->getY() + 200))
        << "console text on the border or over the lists";
    EXPECT_EQ(0, litWithConsoleAlone(returnLine->getX(), 0, screenW, border->getY()))
        << "console text in the Return button's column";
}

const char *const cutRoleVariable = "ZORVAN_CUT_INSTALL_ROLE";

// Run only in a process of its own, which the tests below kill: the mod
// center over the catalogue it is given installs the tileset "cut_fen" and
// keeps drawing frames meanwhile. Given an old copy's archive, it installs
// that old copy with its archive first, and the install replaces them.
class ModCenterToBeCut : public ModCenterWindow {
protected:
    static void SetUpTestSuite() {
        openInRole(cutRoleVariable, "ZORVAN_CUT_MASTER_SERVER", [](Config &config) {
            // Far more small files than the shipped bounds let in, unpacked
            // by a slow tool, so that the install is cut in the middle
            // whatever the machine's speed.
            config.setInt("DownloadMaxUnpackedEntries", 1000000, true);
            config.setInt("DownloadUnpackedSizeFactor", 100000, true);
            config.setString("FileArchiveExtractCommand",
                             "python3 " + ZorvanTest::testSourceDir() + "/support/slow_archive_tool.py", true);
            config.setString("FileArchiveExtractCommandParameters", "x -y -o{outputpath} {archivename}", true);
        });
    }
    void SetUp() override {
        if (program == nullptr) GTEST_SKIP() << "runs only inside the cut-install test";
        menu = dynamic_cast<MainMenu *>(program->getState());
    }
};

TEST_F(ModCenterToBeCut, InstallsItsTilesetUntilKilled) {
    const char *oldArchive = std::getenv("ZORVAN_CUT_OLD_ARCHIVE");
    if (oldArchive != nullptr) {
        std::ofstream(ownCopy("tilesets/cut_fen/cut_fen.xml", "")) << "the old copy";
        fs::copy_file(oldArchive, userData("tilesets/cut_fen.7z"));
    }
    std::printf("root %s\n", userData("").c_str());
    MenuStateMods *screen = openModCenter(Kind::tilesets);
    ASSERT_NE(nullptr, screen);
    select(*screen, Kind::tilesets, "cut_fen");
    clickOn(*screen, screen->getColumn(Kind::tilesets).buttonInstall);
    if (oldArchive != nullptr) answerYes(*screen);
    std::printf("installing\n");
    std::fflush(stdout);
    pumpUntil(*screen, [] { return false; }, 240000);
}

// The status line of a process, empty once it is gone. Read by lines: a
// process that ends while its file is read fails the read, which a stream
// buffer read whole would throw for.
std::string processStat(const fs::path &processFolder) {
    std::ifstream stat(processFolder / "stat");
    std::string text;
    std::getline(stat, text);
    return text;
}

// The pid of the running child of parent named program, or 0.
pid_t childNamed(pid_t parent, const std::string &program) {
    std::error_code error;
    for (fs::directory_iterator entry("/proc", error), end; !error && entry != end; entry.increment(error)) {
        const std::string pid = entry->path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string text = processStat(entry->path());
        // pid (name) state ppid ...
        const std::size_t close = text.rfind(')');
        const std::size_t open = text.find('(');
        if (close == std::string::npos || open == std::string::npos) continue;
        char state = ' ';
        int ppid = 0;
        if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
        if (ppid == parent && state != 'Z' && text.substr(open + 1, close - open - 1) == program) {
            return static_cast<pid_t>(std::stoi(pid));
        }
    }
    return 0;
}

// Whether the process still runs (a zombie no longer does).
bool running(pid_t pid) {
    const std::string text = processStat("/proc/" + std::to_string(pid));
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

std::vector<std::string> stagingFolders(const std::string &folder) {
    std::vector<std::string> found;
    for (const auto &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".unpack-", 0) == 0) found.push_back(entry.path().string());
    }
    return found;
}

// What lies in a tilesets folder of the things an install makes on its way:
// download files and staging folders.
std::vector<std::string> installLeftovers(const std::string &folder) {
    std::vector<std::string> found;
    for (const auto &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".unpack-", 0) == 0 || name.find(".download") != std::string::npos) found.push_back(name);
    }
    return found;
}

// The game of ModCenterToBeCut over the catalogue of the host given,
// started and waited for until it installs; root is its user data folder.
std::unique_ptr<ZorvanTest::ChildProcess> startCutGame(const std::string &host, const std::string &oldArchive,
                                                       std::string &root) {
    std::vector<std::string> argv = {"env", std::string(cutRoleVariable) + "=install",
                                     "ZORVAN_CUT_MASTER_SERVER=" + host + "/", "ALSOFT_DRIVERS=null"};
    if (!oldArchive.empty()) argv.push_back("ZORVAN_CUT_OLD_ARCHIVE=" + oldArchive);
    argv.insert(argv.end(),
                {ZorvanTest::ownProgramPath(), "--gtest_filter=ModCenterToBeCut.InstallsItsTilesetUntilKilled"});
    auto game = std::make_unique<ZorvanTest::ChildProcess>(argv, true);
    std::string rest;
    EXPECT_TRUE(game->waitForLine("root ", root, 60000)) << game->transcript();
    EXPECT_TRUE(game->waitForLine("installing", rest, 60000)) << game->transcript();
    return game;
}

// Waits (up to two minutes) until the archive tool, a child of the game, has
// written some files of "cut_fen" into its staging folder; its pid, or 0.
pid_t waitForTheToolAtWork(pid_t gameProcess, const std::string &tilesets) {
    pid_t tool = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::size_t written = 0;
    while (std::chrono::steady_clock::now() < until && written < 20) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        tool = childNamed(gameProcess, "python3");
        if (tool == 0) continue;
        for (const std::string &staging : stagingFolders(tilesets)) {
            std::error_code error;
            fs::directory_iterator files(staging + "/content/cut_fen", error);
            written = error ? 0 : static_cast<std::size_t>(std::distance(files, fs::directory_iterator()));
        }
    }
    return written >= 20 ? tool : 0;
}

// The game program started once more on the user folder root, as the player
// starts it after the kill; it ends at once after showing its settings.
void startAgain(const std::string &root) {
    ZorvanTest::TempDir home;
    fs::create_directories(home.file(".zorvan"));
    std::ofstream(home.file(".zorvan/zorvanuser.ini")) << "UserData_Root=" << root << "\n";
    const std::string shipped = ZorvanTest::shippedRoot();
    ZorvanTest::ChildProcess next({"env", "HOME=" + home.path(), "SDL_VIDEODRIVER=dummy", "ALSOFT_DRIVERS=null",
                                   TALVOR_PROGRAM, "--ini-path=" + shipped + "data/", "--data-path=" + shipped,
                                   "--log-path=" + root, "--show-ini-settings"},
                                  true);
    std::string line;
    while (next.readLine(line, 60000)) {
    }
    int code = -1;
    ASSERT_TRUE(next.waitForExit(60000, &code));
    EXPECT_EQ(0, code) << next.transcript();
}

struct RemoveAfter {
    std::string folder;
    ~RemoveAfter() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

const char *const quitRoleVariable = "ZORVAN_QUIT_INSTALL_ROLE";

// Run only in a process of its own, which the test below closes: the mod
// center over the catalogue it is given installs the tileset "held_fen",
// running as the game's main loop runs until its window is closed (a
// SIGTERM closes it); then the program is let go as the game's end lets it
// go.
class ModCenterToBeQuit : public ModCenterWindow {
protected:
    static void SetUpTestSuite() { openInRole(quitRoleVariable, "ZORVAN_QUIT_MASTER_SERVER", [](Config &) {}); }
    void SetUp() override {
        if (program == nullptr) GTEST_SKIP() << "runs only inside the quit-during-install test";
        menu = dynamic_cast<MainMenu *>(program->getState());
    }
};

TEST_F(ModCenterToBeQuit, InstallsItsTilesetUntilQuit) {
    std::printf("root %s\n", userData("").c_str());
    MenuStateMods *screen = openModCenter(Kind::tilesets);
    ASSERT_NE(nullptr, screen);
    select(*screen, Kind::tilesets, "held_fen");
    clickOn(*screen, screen->getColumn(Kind::tilesets).buttonInstall);
    std::printf("installing\n");
    std::fflush(stdout);
    while (Shared::Platform::Window::handleEvent()) {
        screen->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::printf("window closed\n");
    std::fflush(stdout);
}

// Another game of the user stopped inside its placement (a debugger, a
// suspended terminal) holds the tilesets folder's lock for a minute while
// the game installs a tileset there: closing the game meanwhile ends its
// process normally and at once, not once the other game lets go.
TEST(ModCenterQuitInstall, ClosingTheGameWhileAnotherGameHoldsTheFolderEndsItNormally) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    Publisher held;
    held.zipped("held_fen.7z", "z.writestr('held_fen/held_fen.xml', '<tileset/>')");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    std::string host;
    const auto web = held.serve(host);
    held.tilesetsAlone("held_fen|0|d|" + host + "/files/held_fen.7z|\n");
    ZorvanTest::ChildProcess game({"env", std::string(quitRoleVariable) + "=install",
                                   "ZORVAN_QUIT_MASTER_SERVER=" + host + "/", "ALSOFT_DRIVERS=null",
                                   ZorvanTest::ownProgramPath(),
                                   "--gtest_filter=ModCenterToBeQuit.InstallsItsTilesetUntilQuit"},
                                  true);
    std::string root;
    ASSERT_TRUE(game.waitForLine("root ", root, 60000)) << game.transcript();
    const RemoveAfter removeAfter{root};
    const std::string tilesets = root + "tilesets";
    fs::create_directories(tilesets);
    const int folder = open(tilesets.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_LE(0, folder);
    ASSERT_EQ(0, flock(folder, LOCK_EX)) << "the other game's hold";
    std::string rest;
    ASSERT_TRUE(game.waitForLine("installing", rest, 60000)) << game.transcript();
    // The download is small: within a few seconds the install waits on the
    // lock, with its archive unpacked beside the content.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (stagingFolders(tilesets).empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(stagingFolders(tilesets).empty()) << "the install never came to its placement";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto closed = std::chrono::steady_clock::now();
    ASSERT_EQ(0, kill(game.processId(), SIGTERM));
    EXPECT_TRUE(game.waitForLine("window closed", rest, 60000)) << game.transcript();
    while (game.readLine(rest, 60000)) {
    }
    int code = -1;
    EXPECT_TRUE(game.waitForExit(60000, &code)) << game.transcript();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed);
    EXPECT_EQ(0, code) << game.transcript();
    EXPECT_NE(std::string::npos, game.transcript().find("[  PASSED  ] 1 test")) << game.transcript();
    // Unbounded, the wait held the end until the worker's stop gave up on it
    // (6 s); a loaded machine ends far sooner than this.
    EXPECT_LT(took.count(), 4000) << "ms from the close to the end of the process";
    close(folder);
    EXPECT_FALSE(fs::exists(tilesets + "/held_fen")) << "nothing placed";
}

// The content checksum of the item the archive holds, as a joiner sums what
// it fetched from a host's file server.
std::string crcOfArchivedTileset(const std::string &archive, const std::string &name) {
    ZorvanTest::TempDir unpacked;
    ZorvanTest::ChildProcess tool({"7z", "x", "-y", "-bd", "-o" + unpacked.path(), archive}, true);
    int code = -1;
    EXPECT_TRUE(tool.waitForExit(60000, &code));
    EXPECT_EQ(0, code) << tool.transcript();
    return std::to_string(ModCatalogue::contentCrc(Kind::tilesets, unpacked.path() + name, name));
}

// The game killed while the archive tool (a slow one of our own) unpacks a
// tileset of 20,000 small files that replaces the player's copy: the tool
// ends with it, the old copy stays in place beside its own archive (which a
// host's file server offers its joiners: theirs then sums as the host's
// copy), and the next start of the game program removes the staging folder
// and the download file the kill left. A replacement cut between its two
// renames, where the file system cannot swap them in one step, left the old
// copy in its staging folder: the next start puts it back.
TEST(ModCenterCutInstall, AKilledReplacementLeavesNoToolAndTheNextStartKeepsTheOldItemWithItsArchive) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    if (std::string(TALVOR_PROGRAM).empty()) GTEST_SKIP() << "the game program is not built";
    Publisher cut;
    cut.zipped("cut_fen.7z", "z.writestr('cut_fen/cut_fen.xml', '<tileset/>')\n"
                             "for i in range(20000): z.writestr('cut_fen/%05d' % i, 'x')");
    cut.zipped("old_fen.7z", "z.writestr('cut_fen/cut_fen.xml', 'the old copy')");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    std::string host;
    const auto web = cut.serve(host);
    // A checksum other than the old copy's offers the replacement.
    cut.tilesetsAlone("cut_fen|12345|d|" + host + "/files/cut_fen.7z|\n");

    std::string root;
    const auto game = startCutGame(host, cut.root.path() + "files/old_fen.7z", root);
    ASSERT_FALSE(root.empty());
    const RemoveAfter removeAfter{root};
    const std::string tilesets = root + "tilesets/";
    const pid_t tool = waitForTheToolAtWork(game->processId(), tilesets);
    ASSERT_NE(0, tool) << "the archive tool never wrote its files: " << game->transcript();
    ASSERT_EQ(0, kill(game->processId(), SIGKILL));
    ASSERT_TRUE(game->waitForExit(30000));
    // Far less than the 400 seconds the tool would take to end its work.
    const auto toolBound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (running(tool) && std::chrono::steady_clock::now() < toolBound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(running(tool)) << "the archive tool lives on without the game";
    if (running(tool)) kill(tool, SIGKILL);
    EXPECT_EQ("the old copy", ZorvanTest::readFileBytes(tilesets + "cut_fen/cut_fen.xml"));
    EXPECT_FALSE(stagingFolders(tilesets).empty()) << "the kill left its staging folder";

    // As a kill between the two renames leaves a replacement: the old copy
    // put aside, its place empty.
    const std::string aside = tilesets + ".unpack-cutrn/";
    fs::create_directories(aside + "replaced/kept_fen");
    fs::create_directories(aside + "content");
    std::ofstream(aside + "owner");
    std::ofstream(aside + "replaced/kept_fen/kept_fen.xml") << "the kept tileset";
    startAgain(root);
    EXPECT_TRUE(installLeftovers(tilesets).empty()) << "the next start cleans what the kills left";
    EXPECT_EQ("the old copy", ZorvanTest::readFileBytes(tilesets + "cut_fen/cut_fen.xml"));
    EXPECT_TRUE(ZorvanTest::readFileBytes(cut.root.path() + "files/old_fen.7z") ==
                ZorvanTest::readFileBytes(tilesets + "cut_fen.7z"))
        << "the old copy lies beside its own archive";
    EXPECT_EQ(std::to_string(ModCatalogue::contentCrc(Kind::tilesets, tilesets + "cut_fen", "cut_fen")),
              crcOfArchivedTileset(tilesets + "cut_fen.7z", "cut_fen"));
    EXPECT_EQ("the kept tileset", ZorvanTest::readFileBytes(tilesets + "kept_fen/kept_fen.xml"))
        << "the old copy put back where it was missing";
}

// A fresh install killed while its archive downloads (slowly) or while it
// unpacks: after the next start nothing of it is left, neither the item nor
// its archive nor the download file.
TEST(ModCenterCutInstall, AKilledFreshInstallLeavesNothingOfItAfterTheNextStart) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    if (std::string(TALVOR_PROGRAM).empty()) GTEST_SKIP() << "the game program is not built";
    Publisher cut;
    cut.zipped("cut_fen.7z", "z.writestr('cut_fen/cut_fen.xml', '<tileset/>')\n"
                             "for i in range(20000): z.writestr('cut_fen/%05d' % i, 'x')");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    std::string host;
    const auto web = cut.serve(host);
    const struct {
        const char *moment;
        const char *path;
    } cuts[] = {{"while it downloads", "/trickle/cut_fen.7z"}, {"while it unpacks", "/files/cut_fen.7z"}};
    for (const auto &c : cuts) {
        cut.tilesetsAlone(std::string("cut_fen|12345|d|") + host + c.path + "|\n");
        std::string root;
        const auto game = startCutGame(host, "", root);
        ASSERT_FALSE(root.empty()) << c.moment;
        const RemoveAfter removeAfter{root};
        const std::string tilesets = root + "tilesets/";
        if (std::string(c.path).rfind("/trickle/", 0) == 0) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (installLeftovers(tilesets).empty() && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        } else {
            ASSERT_NE(0, waitForTheToolAtWork(game->processId(), tilesets)) << game->transcript();
        }
        ASSERT_FALSE(installLeftovers(tilesets).empty()) << c.moment << ": the install never began";
        ASSERT_EQ(0, kill(game->processId(), SIGKILL));
        ASSERT_TRUE(game->waitForExit(30000));
        startAgain(root);
        std::vector<std::string> left;
        for (const auto &entry : fs::directory_iterator(tilesets)) left.push_back(entry.path().filename().string());
        EXPECT_EQ(std::vector<std::string>(), left) << c.moment;
    }
}

}  // namespace
