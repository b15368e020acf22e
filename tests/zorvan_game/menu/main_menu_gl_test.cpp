// The menus in the program's window (run under Xvfb): the menu state draws
// the backdrop and the top menu, and clicks given as SDL events to the event
// pump lead from the top menu to the new-game chooser, on to the screens
// still to come and back. Frames are read back at the places the screens put
// their widgets; the window is the virtual screen's size, so one virtual unit
// is one pixel.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <thread>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "../main/program_window_start.h"
#include "../graphics/renderer_fixture.h"
#include "gl_driver_pin.h"
#include "../../shared_lib/graphics/image_test_tools.h"
#include "facilities/game_paths.h"
#include "facilities/graphic_component.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "graphics/font.h"
#include "graphics/renderer.h"
#include "main/main_window.h"
#include "main/program/program.h"
#include "main/battle_end.h"
#include "main/platform_services/game_server_registration.h"
#include "menu/main_menu.h"
#include "menu/menu_state_about.h"
#include "menu/lobby/menu_state_custom_game.h"
#include "menu/lobby/menu_state_join_game.h"
#include "menu/games/menu_state_load_game.h"
#include "menu/browser/menu_state_masterserver.h"
#include "menu/mods/menu_state_mods.h"
#include "menu/menu_state_new_game.h"
#include "menu/options/menu_state_options.h"
#include "menu/menu_state_root.h"
#include "menu/games/menu_state_scenario.h"
#include "game/game.h"
#include "global/auto_test.h"
#include "global/logger.h"
#include "main/program/startup_state.h"
#include "world/map.h"
#include "game/script/script_manager.h"
#include "world/surface_cell.h"
#include "world/world.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "platform/sdl/window.h"
#include "graphics/camera.h"
#include "platform/common/cache_manager.h"
#include "graphics/font_metrics.h"
#include "graphics/scoped_resource_renderer.h"
#include "facilities/graphic_label.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "private_network.h"

using Zorvan::Game::Config;
using Zorvan::Game::GraphicComponent;
using Zorvan::Game::MainMenu;
using Zorvan::Game::MainWindow;
using Zorvan::Game::MenuState;
using Zorvan::Game::Program;

namespace {

struct Pixel {
    int r, g, b;
    bool operator<(const Pixel &o) const { return r != o.r ? r < o.r : g != o.g ? g < o.g : b < o.b; }
};

class MenuWindow : public testing::Test {
protected:
    static constexpr int screenW = 1000;
    static constexpr int screenH = 750;

    static void SetUpTestSuite() {
        if (!start.beginSettings(screenW, screenH)) return;
        folder = start.folder;
        Config &config = ZorvanTest::shippedGameConfig();
        // The matches the tests start log their loading here, not in the checkout.
        Zorvan::Game::Logger::getInstance().setLogFilePath(folder->file("log.txt"));
        // The scenario screen makes the process a host: ports of its own.
        const int port = 30000 + static_cast<int>(getpid() % 20000);
        config.setInt("PortServer", port, true);
        config.setInt("FTPServerPort", port + 1, true);
        config.setInt("ServerAdminPort", port + 2, true);
        start.open();
        // As the program's start does: the host role makes the game server.
        Zorvan::Game::registerGameServerInterface();
        program = start.program;
        window = start.window;
        program->setState(new MainMenu(program));
    }
    static void TearDownTestSuite() {
        start.close();
        window = nullptr;
        program = nullptr;
        folder = nullptr;
    }
    void SetUp() override {
        if (window == nullptr) GTEST_SKIP() << "no display";
        menu = dynamic_cast<MainMenu *>(program->getState());
        ASSERT_NE(nullptr, menu);
        // Every test starts at the top menu, faded in.
        if (dynamic_cast<Zorvan::Game::MenuStateRoot *>(menu->getCurrentScreen()) == nullptr) {
            menu->setState(new Zorvan::Game::MenuStateRoot(program, menu));
        }
        settle();
    }

    // The update steps of two and a half seconds: the widgets and the
    // backdrop have faded in.
    void settle() {
        for (int step = 0; step < 100; ++step) {
            GraphicComponent::update();
            menu->update();
        }
    }
    void drawFrame() { menu->render(); }

    static Pixel pixelAt(int x, int y) {
        const std::vector<unsigned char> rgb = rect(x, y, x + 1, y + 1);
        return {rgb[0], rgb[1], rgb[2]};
    }
    static std::vector<unsigned char> rect(int left, int bottom, int right, int top) {
        return ZorvanTest::readFrameRect(left, bottom, right, top);
    }
    static int whiteInRect(int left, int bottom, int right, int top) {
        const std::vector<unsigned char> rgb = rect(left, bottom, right, top);
        int count = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) count += (rgb[i] > 150 && rgb[i + 1] > 150 && rgb[i + 2] > 150);
        return count;
    }
    static size_t coloursInRect(int left, int bottom, int right, int top) {
        const std::vector<unsigned char> rgb = rect(left, bottom, right, top);
        std::set<Pixel> colours;
        for (size_t i = 0; i < rgb.size(); i += 3) colours.insert({rgb[i], rgb[i + 1], rgb[i + 2]});
        return colours.size();
    }

    // A left click at a virtual position, as SDL delivers it to the pump.
    static void click(int x, int y) { ZorvanTest::pushLeftClick(x, y, screenH); }
    static void pressKey(SDL_Keycode key) { ZorvanTest::pushKeyDown(key); }
    // The centre of a button, clicked once the new screen's widgets faded in.
    void clickButton(const GraphicComponent &button) {
        settle();
        click(button.getX() + button.getW() / 2, button.getY() + button.getH() / 2);
    }
    // The top menu, which must be current.
    Zorvan::Game::MenuStateRoot *root() const {
        auto *screen = current<Zorvan::Game::MenuStateRoot>();
        if (screen == nullptr) throw std::runtime_error("the top menu is not current");
        return screen;
    }
    template <typename Screen>
    Screen *current() const {
        return dynamic_cast<Screen *>(menu->getCurrentScreen());
    }
    template <typename Screen>
    void expectStandInLeadsBack() {
        Screen *standIn = current<Screen>();
        ASSERT_NE(nullptr, standIn);
        settle();
        drawFrame();
        const auto &note = standIn->getLabelNotBuilt();
        EXPECT_EQ("This screen is not built yet.", note.getText());
        EXPECT_GT(whiteInRect(350, note.getY() - 5, 650, note.getY() + 25), 40) << "the note is drawn";
        clickButton(standIn->getButtonReturn());
        EXPECT_NE(nullptr, current<Zorvan::Game::MenuStateRoot>()) << "Return leads to the top menu";
    }

    // The saved-games folder, emptied, from the load screen left again.
    std::string emptiedSavedGamesFolder() {
        clickButton(root()->getButtonLoadGame());
        auto *list = current<Zorvan::Game::MenuStateLoadGame>();
        if (list == nullptr) throw std::runtime_error("Load Game opens no saved game list");
        const std::string saved = list->getSavedGamesFolder();
        std::filesystem::remove_all(saved);
        clickButton(list->getAbortButton());
        return saved;
    }
    // A match to save: the shipped scenario, a few frames in, from the top
    // menu; the match stays the program's state.
    Zorvan::Game::Game *playTheShippedScenarioAWhile() {
        clickButton(root()->getButtonNewGame());
        clickButton(current<Zorvan::Game::MenuStateNewGame>()->getButtonScenario());
        clickButton(current<Zorvan::Game::MenuStateScenario>()->getButtonPlayNow());
        auto *game = dynamic_cast<Zorvan::Game::Game *>(program->getState());
        if (game == nullptr) throw std::runtime_error("Play Now starts no match");
        for (int frame = 0; frame < 10; ++frame) game->update();
        return game;
    }
    // A click on the list's row, then the updates until its preview is read.
    void selectAndWait(Zorvan::Game::MenuStateLoadGame &list, size_t row) {
        const Zorvan::Game::GraphicButton &slot = *list.getSlotButtons()[row];
        menu->update();
        click(slot.getX() + 20, slot.getY() + 10);
        EXPECT_EQ(&slot, list.getSelectedSlot());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (list.getInfoTextLabel().getText() == "Loading..." && std::chrono::steady_clock::now() < until) {
            menu->update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // The first picture of a match puts the pointer back where it was when
    // the match began; the events of that reach the match, whose camera then
    // runs three seconds, as does the world, until the fog of war around the
    // player's start has faded in. The player's first unit and the ground
    // beside the start are then in view and lit.
    void expectTheStartIsInViewAndLit(Zorvan::Game::Game &game) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until) {
            Shared::Platform::Window::handleEvent();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (int step = 0; step < 120; ++step) {
            game.update();
            game.updateCamera();
            game.updateCamera();
        }
        ASSERT_TRUE(game.getErrorMessage().empty()) << game.getErrorMessage();
        game.render();
        const Zorvan::Game::World &world = *game.getWorld();
        const Zorvan::Game::Faction *own = world.getFaction(world.getThisFactionIndex());
        ASSERT_GT(own->getUnitCount(), 0);
        const Zorvan::Game::Map &map = *world.getMap();
        const Shared::Graphics::Vec2i start = map.getStartLocation(own->getStartLocationIndex());
        const Shared::Graphics::Vec2i beside(start.x + 8, start.y);
        const std::pair<const char *, Shared::Graphics::Vec3f> places[] = {
            {"the player's first unit", own->getUnit(0)->getCurrMidHeightVector()},
            {"the ground beside the start",
             map.getSurfaceCell(Zorvan::Game::Map::toSurfCoords(beside))->getVertex()}};
        Zorvan::Game::Renderer &renderer = Zorvan::Game::Renderer::getInstance();
        for (const auto &place : places) {
            const Shared::Graphics::Vec3f at = renderer.projectToScreen(place.second);
            const int x = static_cast<int>(at.x);
            const int y = static_cast<int>(at.y);
            ASSERT_TRUE(x >= 0 && x < screenW && y >= 0 && y < screenH)
                << place.first << " is in view, not at " << x << "," << y;
            const Pixel pixel = pixelAt(x, y);
            EXPECT_GT(pixel.r + pixel.g + pixel.b, 90)
                << place.first << " is lit at " << x << "," << y << ": " << pixel.r << "," << pixel.g << "," << pixel.b;
        }
    }

    static ZorvanTest::ProgramWindowStart start;
    static ZorvanTest::TempDir *folder;
    static Program *program;
    static MainWindow *window;
    MainMenu *menu = nullptr;
};

ZorvanTest::ProgramWindowStart MenuWindow::start;
ZorvanTest::TempDir *MenuWindow::folder = nullptr;
Program *MenuWindow::program = nullptr;
MainWindow *MenuWindow::window = nullptr;

TEST_F(MenuWindow, TheMenuStateDrawsTheBackdropUnderTheTopMenu) {
    drawFrame();
    auto *root = current<Zorvan::Game::MenuStateRoot>();
    ASSERT_NE(nullptr, root);
    // The new-game button: the button picture's blue-grey under its text.
    const Pixel button = pixelAt(410, 396);
    EXPECT_GT(button.b, button.r) << button.r << "," << button.g << "," << button.b;
    EXPECT_GT(whiteInRect(400, 385, 600, 407), 20) << "the button's text";
    // The backdrop below the buttons is lit, not black, and shows more than
    // one flat colour (the water with its splashes).
    const Pixel ground = pixelAt(500, 100);
    EXPECT_GT(ground.r + ground.g + ground.b, 60) << ground.r << "," << ground.g << "," << ground.b;
    EXPECT_GT(coloursInRect(100, 20, 900, 170), 20u);
    EXPECT_GT(whiteInRect(400, 440, 700, 460), 10) << "the version";
    // The version line lies on the logo's plate below its mark: none of the
    // mark's cream is under it, nor the gold of the frame, which begins at
    // the logo's right end (700).
    const std::vector<unsigned char> underVersion = rect(400, 438, 690, 460);
    int markOrFrame = 0;
    for (size_t i = 0; i < underVersion.size(); i += 3) {
        markOrFrame += underVersion[i] > 150 && underVersion[i] > underVersion[i + 2] + 25 ? 1 : 0;
    }
    EXPECT_EQ(0, markOrFrame);
}

// A new screen draws the pointer where it rests, not at a first place of its
// own until the mouse moves.
TEST_F(MenuWindow, ANewScreenDrawsThePointerWhereItRests) {
    // 750 pixels from the left, 200 from the top: (750, 549) in virtual units,
    // the row under the pixel's centre (row 549 from the bottom).
    SDL_WarpMouseInWindow(Shared::Platform::Window::getSDLWindow(), 750, 200);
    SDL_FlushEvent(SDL_MOUSEMOTION);
    program->setState(new MainMenu(program));
    menu = dynamic_cast<MainMenu *>(program->getState());
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(750, menu->getMouseX());
    EXPECT_EQ(549, menu->getMouseY());
    settle();
    drawFrame();
    // The arrow's orange-red outline runs from its tip down to the right.
    const std::vector<unsigned char> arrow = rect(748, 528, 772, 552);
    int outline = 0;
    for (size_t i = 0; i < arrow.size(); i += 3) {
        outline += arrow[i] > 150 && arrow[i] > arrow[i + 1] + 60 && arrow[i] > arrow[i + 2] + 80 ? 1 : 0;
    }
    EXPECT_GT(outline, 10) << "the arrow is drawn where the pointer rests";
}

TEST_F(MenuWindow, NewMenusThatReplaceTheMenusKeepTheirOwnBackdrop) {
    // Built while the old menus exist, whose end frees the menu scope.
    program->setState(new MainMenu(program));
    menu = dynamic_cast<MainMenu *>(program->getState());
    ASSERT_NE(nullptr, menu);
    ASSERT_NE(nullptr, menu->getBackdrop().getMainModel());
    settle();
    drawFrame();
    EXPECT_GT(coloursInRect(100, 20, 900, 170), 20u);
}

TEST_F(MenuWindow, NewGameOpensTheChooserWhoseScenarioScreenReturnsToIt) {
    auto *top = current<Zorvan::Game::MenuStateRoot>();
    ASSERT_NE(nullptr, top);
    clickButton(top->getButtonNewGame());
    auto *chooser = current<Zorvan::Game::MenuStateNewGame>();
    ASSERT_NE(nullptr, chooser);
    EXPECT_EQ(top, MainMenu::getPreviousScreen()) << "the screen left lives until the next switch";
    settle();
    drawFrame();
    EXPECT_GT(whiteInRect(400, 425, 600, 447), 20) << "the scenario button's text";

    clickButton(chooser->getButtonScenario());
    auto *scenario = current<Zorvan::Game::MenuStateScenario>();
    ASSERT_NE(nullptr, scenario);
    EXPECT_FALSE(scenario->isTutorialMode());
    EXPECT_FALSE(scenario->getDirList().empty()) << "the scenario folders";
    clickButton(scenario->getButtonReturn());
    ASSERT_NE(nullptr, current<Zorvan::Game::MenuStateNewGame>()) << "the scenario screen returns to the chooser";

    // The chooser's own Return leads to the top menu.
    clickButton(current<Zorvan::Game::MenuStateNewGame>()->getButtonReturn());
    ASSERT_NE(nullptr, current<Zorvan::Game::MenuStateRoot>());
    // Once the earlier top menu is gone, the new one's widgets are still in
    // the layout registry that saved layouts move them through.
    clickButton(root()->getButtonNewGame());
    clickButton(current<Zorvan::Game::MenuStateNewGame>()->getButtonReturn());
    EXPECT_EQ(&root()->getButtonNewGame(),
              GraphicComponent::findRegisteredComponent("MainMenu", "buttonNewGame"));
}

TEST_F(MenuWindow, EveryScreenStillToComeSaysSoAndLeadsBack) {
    clickButton(root()->getButtonMods());
    ASSERT_NE(nullptr, current<Zorvan::Game::MenuStateMods>()) << "Mods opens the mod center";
    clickButton(current<Zorvan::Game::MenuStateMods>()->getButtonReturn());
    ASSERT_NE(nullptr, current<Zorvan::Game::MenuStateRoot>()) << "the mod center's Return leads to the top menu";
    clickButton(root()->getButtonOptions());
    ASSERT_NE(nullptr, current<Zorvan::Game::MenuStateOptions>());
    EXPECT_EQ(nullptr, current<Zorvan::Game::MenuStateOptions>()->getParentStateSlot());
    clickButton(current<Zorvan::Game::MenuStateOptions>()->getButtonReturn());
    ASSERT_NE(nullptr, current<Zorvan::Game::MenuStateRoot>()) << "the options' Return leads to the top menu";

    clickButton(root()->getButtonNewGame());
    clickButton(current<Zorvan::Game::MenuStateNewGame>()->getButtonCustomGame());
    ASSERT_NE(nullptr, current<Zorvan::Game::MenuStateCustomGame>());
    EXPECT_EQ(Zorvan::Game::pNewGame, current<Zorvan::Game::MenuStateCustomGame>()->getParentMenuState());
    EXPECT_FALSE(current<Zorvan::Game::MenuStateCustomGame>()->isHeadlessServerMode());
    clickButton(current<Zorvan::Game::MenuStateCustomGame>()->getButtonReturn());
    ASSERT_NE(nullptr, current<Zorvan::Game::MenuStateNewGame>()) << "the lobby leads back to the chooser";
    clickButton(current<Zorvan::Game::MenuStateNewGame>()->getButtonReturn());

    clickButton(root()->getButtonNewGame());
    clickButton(current<Zorvan::Game::MenuStateNewGame>()->getButtonJoinGame());
    ASSERT_NE(nullptr, current<Zorvan::Game::MenuStateJoinGame>());
    EXPECT_EQ("0.0.0.0", current<Zorvan::Game::MenuStateJoinGame>()->getServerAddress());
    EXPECT_EQ(-1, current<Zorvan::Game::MenuStateJoinGame>()->getPortNumberOverride());
    clickButton(current<Zorvan::Game::MenuStateJoinGame>()->getButtonReturn());
    ASSERT_NE(nullptr, current<Zorvan::Game::MenuStateNewGame>()) << "the join screen returns to the chooser";
    clickButton(current<Zorvan::Game::MenuStateNewGame>()->getButtonReturn());

    clickButton(root()->getButtonNewGame());
    clickButton(current<Zorvan::Game::MenuStateNewGame>()->getButtonMasterserverGame());
    auto *browser = current<Zorvan::Game::MenuStateMasterserver>();
    ASSERT_NE(nullptr, browser);
    settle();
    drawFrame();
    EXPECT_EQ("*** Available games - no master server is set (Masterserver)", browser->getLabelTitle().getText());
    clickButton(browser->getButtonReturn());
    ASSERT_NE(nullptr, current<Zorvan::Game::MenuStateNewGame>()) << "the browser leads back to the chooser";
    clickButton(current<Zorvan::Game::MenuStateNewGame>()->getButtonReturn());

    clickButton(root()->getButtonNewGame());
    clickButton(current<Zorvan::Game::MenuStateNewGame>()->getButtonTutorial());
    auto *tutorials = current<Zorvan::Game::MenuStateScenario>();
    ASSERT_NE(nullptr, tutorials);
    EXPECT_TRUE(tutorials->isTutorialMode());
    // The game ships its first tutorial: the list holds it, no error box
    // shows, and Return leads back.
    EXPECT_FALSE(tutorials->getMainMessageBox().getEnabled()) << tutorials->getMainMessageBox().getText();
    ASSERT_EQ(std::vector<std::string>{"first_steps"}, tutorials->getScenarioFiles());
    settle();
    drawFrame();
    clickButton(tutorials->getButtonReturn());
    EXPECT_NE(nullptr, current<Zorvan::Game::MenuStateNewGame>());
}

// The saved-game list: the match saved in the user's folder appears with its
// picture and summary, a damaged file and one of another version say so and
// leave the list usable, Delete takes a game's companion files with it, a read
// left behind changes nothing, and Load resumes the match.
TEST_F(MenuWindow, TheSavedGameListShowsPreviewsDeletesAndLoadsSavedGames) {
    const std::string saved = emptiedSavedGamesFolder();
    clickButton(root()->getButtonLoadGame());
    auto *list = current<Zorvan::Game::MenuStateLoadGame>();
    ASSERT_NE(nullptr, list);
    ASSERT_TRUE(list->getSlotButtons().empty());
    settle();
    drawFrame();
    EXPECT_GT(whiteInRect(20, 400, 400, 425), 20) << "the empty list's notice";
    clickButton(list->getAbortButton());

    Zorvan::Game::Game *game = playTheShippedScenarioAWhile();
    const std::string path = game->saveGame("talvor-saved_20260101_000002.xml", "saved/");
    ASSERT_EQ(saved + "talvor-saved_20260101_000002.xml", path);
    const std::string savedMap = game->getGameSettings()->getMap();
    const std::string bytes = ZorvanTest::readFileBytes(path);
    ASSERT_FALSE(bytes.empty());
    std::ofstream(saved + "talvor-saved_20260101_000001.xml", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::string otherVersion = bytes;
    const size_t versionAt = otherVersion.find("version=\"", otherVersion.find("<talvor-saved-game"));
    ASSERT_NE(std::string::npos, versionAt);
    otherVersion.replace(versionAt + 9, otherVersion.find('"', versionAt + 9) - (versionAt + 9), "v9.8.7-old");
    std::ofstream(saved + "talvor-saved_20260101_000003.xml", std::ios::binary) << otherVersion;
    // The match's own picture is written behind the save; the copy of
    // another version gets a picture of the test's own.
    EXPECT_EQ("JPEG 800 600", ZorvanTest::identifyWhenWritten(path + ".jpg", "JPEG 800 600"));
    ASSERT_EQ(0, ZorvanTest::runTool({"convert", "-size", "64x48", "xc:#d02020",
                                      saved + "talvor-saved_20260101_000003.xml.jpg"}).status);
    std::ofstream(path + ".replay") << "<replay/>";
    program->setState(new MainMenu(program));
    menu = dynamic_cast<MainMenu *>(program->getState());
    settle();

    clickButton(root()->getButtonLoadGame());
    list = current<Zorvan::Game::MenuStateLoadGame>();
    ASSERT_EQ(3u, list->getSlotButtons().size());
    EXPECT_EQ("talvor-saved_20260101_000003", list->getSlotButtons()[0]->getText()) << "the newest on top";
    EXPECT_EQ("talvor-saved_20260101_000001", list->getSlotButtons()[2]->getText());
    settle();
    const auto selectAndWait = [&](size_t row) { this->selectAndWait(*list, row); };

    selectAndWait(1);
    // The content's names as the other screens show them.
    ASSERT_EQ("twin_fords", savedMap);
    for (const char *shown : {"Map: Twin Fords\n", "Tileset: Fenland\n", "Tech tree: Emberfield\n",
                              "Scenario: First Watch\n", "Faction: Highguard"}) {
        EXPECT_NE(std::string::npos, list->getInfoTextLabel().getText().find(shown))
            << shown << " in " << list->getInfoTextLabel().getText();
    }
    EXPECT_TRUE(list->getVersionWarningLabel().getText().empty());
    EXPECT_TRUE(list->getLoadButton().getEnabled());
    EXPECT_NE(nullptr, list->getPreviewTexture()) << "the match's own picture";

    // The texts of the preview column end inside the window, in lines.
    const auto linesEndInTheWindow = [&](const Zorvan::Game::GraphicLabel &label) {
        const Shared::Graphics::FontMetrics &metrics = *label.getFont()->getMetrics();
        const std::string &text = label.getText();
        for (size_t from = 0; from <= text.size();) {
            const size_t end = std::min(text.find('\n', from), text.size());
            EXPECT_LE(label.getX() + metrics.getTextWidth(text.substr(from, end - from)), screenW) << text;
            from = end + 1;
        }
    };
    // A text without its blanks and line breaks: lines break at a blank or
    // inside a long word.
    const auto unbroken = [](std::string text) {
        text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == ' '; }),
                   text.end());
        return text;
    };
    selectAndWait(0);
    EXPECT_NE(std::string::npos, unbroken(list->getVersionWarningLabel().getText()).find("v9.8.7-old"))
        << list->getVersionWarningLabel().getText();
    linesEndInTheWindow(list->getVersionWarningLabel());
    ASSERT_NE(nullptr, list->getPreviewTexture());
    settle();
    drawFrame();
    // The warning in its label's light red.
    const std::vector<unsigned char> warning = rect(550, 300, 990, 375);
    int lightRed = 0;
    for (size_t i = 0; i + 2 < warning.size(); i += 3) {
        lightRed += warning[i] > 200 && warning[i + 1] > 90 && warning[i + 1] < 170 && warning[i + 2] > 90 &&
                    warning[i + 2] < 170;
    }
    EXPECT_GT(lightRed, 20) << "the version warning is drawn in light red";
    const Pixel picture = pixelAt(750, 530);
    EXPECT_GT(picture.r, 150) << picture.r << "," << picture.g << "," << picture.b << ": the saved game's picture";
    EXPECT_LT(picture.g, 80);

    selectAndWait(2);
    EXPECT_EQ(unbroken("Invalid XML saved game file: [" + saved + "talvor-saved_20260101_000001.xml]"),
              unbroken(list->getInfoTextLabel().getText()));
    linesEndInTheWindow(list->getInfoTextLabel());
    EXPECT_TRUE(list->getSlotButtons()[0]->getEnabled()) << "the list stays usable";
    clickButton(list->getDeleteButton());
    EXPECT_FALSE(std::filesystem::exists(saved + "talvor-saved_20260101_000001.xml"));
    ASSERT_EQ(2u, list->getSlotButtons().size());
    EXPECT_EQ(nullptr, list->getSelectedSlot());

    // A read left running when the screen is left finds nobody.
    selectAndWait(1);
    click(list->getSlotButtons()[0]->getX() + 20, list->getSlotButtons()[0]->getY() + 10);
    clickButton(list->getAbortButton());
    for (int step = 0; step < 50; ++step) {
        menu->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // Delete of the pictured game takes its picture and replay with it; the
    // copy of another version stays; a fresh save of the match then loads.
    clickButton(root()->getButtonLoadGame());
    list = current<Zorvan::Game::MenuStateLoadGame>();
    settle();
    selectAndWait(1);
    clickButton(list->getDeleteButton());
    for (const char *ending : {"", ".jpg", ".replay"}) EXPECT_FALSE(std::filesystem::exists(path + ending)) << ending;
    EXPECT_TRUE(std::filesystem::exists(saved + "talvor-saved_20260101_000003.xml"));
    std::ofstream(path, std::ios::binary) << bytes;
    clickButton(list->getAbortButton());
    clickButton(root()->getButtonLoadGame());
    list = current<Zorvan::Game::MenuStateLoadGame>();
    settle();
    selectAndWait(1);
    ASSERT_EQ("talvor-saved_20260101_000002", list->getSelectedSlot()->getText());
    clickButton(list->getLoadButton());
    auto *loaded = dynamic_cast<Zorvan::Game::Game *>(program->getState());
    ASSERT_NE(nullptr, loaded) << "Load resumes the match";
    EXPECT_EQ(savedMap, loaded->getGameSettings()->getMap());
    for (int frame = 0; frame < 5; ++frame) loaded->update();
    EXPECT_TRUE(loaded->getErrorMessage().empty()) << loaded->getErrorMessage();
    program->setState(new MainMenu(program));
}

// Saved games that list and preview but are refused at Load: the box the
// player meets (the load screen's own, or the program's once the match's
// world fails to load) gives the reason alone (no stack trace, source place
// or address) and holds its buttons inside the window; the error log keeps
// the refusal. Closed, it leaves the player on the saved-game list.
TEST_F(MenuWindow, ARefusedLoadShowsItsReasonAloneWithItsButtonsInTheWindow) {
    const std::string saved = emptiedSavedGamesFolder();
    const std::string path = playTheShippedScenarioAWhile()->saveGame("talvor-saved_20260101_000002.xml", "saved/");
    const std::string bytes = ZorvanTest::readFileBytes(path);
    std::filesystem::remove(path);
    // The saved text with the first value of that attribute after the mark
    // made another.
    const auto edited = [&bytes](const std::string &mark, const std::string &attribute, const std::string &value) {
        std::string text = bytes;
        const size_t at = text.find(attribute + "=\"", text.find(mark));
        if (at == std::string::npos) return std::string();
        const size_t from = at + attribute.size() + 2;
        return text.replace(from, text.find('"', from) - from, value);
    };
    const struct {
        const char *what;
        std::string text;
        const char *shown;
    } cases[] = {
        {"a saved game of another version", edited("<talvor-saved-game", "version", "v9.8.7-old"), "v9.8.7-old"},
        {"a unit's hp that is no number", edited("<Unit ", "hp", "abc"), "cannot be loaded"},
    };
    Shared::Util::SystemFlagsType &errors =
        Shared::Util::SystemFlags::getFlagsForType(Shared::Util::SystemFlags::debugError);
    const bool errorsWereOn = errors.enabled;
    const std::string errorLog = folder->file("error.log");
    errors.logFilePath = errorLog;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.text.empty());
        const std::string refused = saved + "talvor-saved_20260101_000004.xml";
        std::ofstream(refused, std::ios::binary) << c.text;
        program->setState(new MainMenu(program));
        menu = dynamic_cast<MainMenu *>(program->getState());
        settle();
        clickButton(root()->getButtonLoadGame());
        auto *list = current<Zorvan::Game::MenuStateLoadGame>();
        ASSERT_EQ(1u, list->getSlotButtons().size());
        settle();
        selectAndWait(*list, 0);
        ASSERT_TRUE(list->getLoadButton().getEnabled()) << "it lists and previews";
        const size_t logBefore = ZorvanTest::readFileBytes(errorLog).size();
        errors.enabled = true;
        clickButton(list->getLoadButton());
        const bool onTheScreen = program->getState() == menu && current<Zorvan::Game::MenuStateLoadGame>() == list &&
                                 list->getMainMessageBox().getEnabled();
        const Zorvan::Game::GraphicMessageBox *box = onTheScreen ? &list->getMainMessageBox()
                                                     : program->isMessageBoxShowing() ? &program->getMessageBox()
                                                                                      : nullptr;
        ASSERT_NE(nullptr, box) << "the load is refused in a box";
        // Drawn once, so that the box fits itself to its text.
        if (onTheScreen) drawFrame();
        program->renderProgramMessageBox();
        const std::string &text = box->getText();
        EXPECT_NE(std::string::npos, text.find(c.shown)) << text;
        EXPECT_FALSE(box->getHeader().empty()) << "the box is titled";
        for (const char *internal : {"Stack Trace", "In [", ".cpp", "../../source", "source/", "Line: ", "errno"}) {
            EXPECT_EQ(std::string::npos, text.find(internal)) << "the box shows " << internal << ":\n" << text;
        }
        // (The file's name holds a date of eight digits, inside a word.)
        EXPECT_FALSE(std::regex_search(text, std::regex(R"(\b(0x)?[0-9a-f]{8,}\b)"))) << "an address:\n" << text;
        EXPECT_GE(box->getY(), 0);
        EXPECT_LE(box->getY() + box->getH(), screenH);
        ASSERT_GT(box->getButtonCount(), 0);
        for (int i = 0; i < box->getButtonCount(); ++i) {
            const Zorvan::Game::GraphicButton &button = *box->getButton(i);
            EXPECT_TRUE(button.getX() >= 0 && button.getX() + button.getW() <= screenW && button.getY() >= 0 &&
                        button.getY() + button.getH() <= screenH)
                << "button " << i << " at " << button.getX() << "," << button.getY();
        }
        // The log, which may be written by its own thread, keeps the refusal.
        const auto logged = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ZorvanTest::readFileBytes(errorLog).size() <= logBefore && std::chrono::steady_clock::now() < logged) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_GT(ZorvanTest::readFileBytes(errorLog).size(), logBefore) << "the error log keeps the refusal";
        errors.enabled = errorsWereOn;
        // Closed as a player closes it; the program's state after a refused
        // match is not the menu any more.
        const auto updateProgram = [] {
            for (int step = 0; step < 20; ++step) {
                GraphicComponent::update();
                program->getState()->update();
            }
        };
        click(box->getButton(0)->getX() + box->getButton(0)->getW() / 2,
              box->getButton(0)->getY() + box->getButton(0)->getH() / 2);
        updateProgram();
        if (program->isMessageBoxShowing()) {
            ZorvanTest::pushKeyDown(SDLK_ESCAPE);
            updateProgram();
        }
        EXPECT_FALSE(program->isMessageBoxShowing());
        // The box closed, the player is back on the saved-game list, which
        // shows the refused file's row.
        menu = dynamic_cast<MainMenu *>(program->getState());
        ASSERT_NE(nullptr, menu) << "the menus are the program's state again";
        auto *back = current<Zorvan::Game::MenuStateLoadGame>();
        ASSERT_NE(nullptr, back) << "the load screen, not the top menu";
        ASSERT_EQ(1u, back->getSlotButtons().size());
        settle();
        drawFrame();
        const Zorvan::Game::GraphicButton &row = *back->getSlotButtons()[0];
        // Its name, white or in the selection's yellow, over the dark button.
        const std::vector<unsigned char> rowPixels =
            rect(row.getX(), row.getY(), row.getX() + row.getW(), row.getY() + row.getH());
        int bright = 0;
        for (size_t i = 0; i < rowPixels.size(); i += 3) bright += rowPixels[i] > 200 && rowPixels[i + 1] > 200;
        EXPECT_GT(bright, 100) << "the row's name is drawn";
        std::filesystem::remove(refused);
    }
    program->setState(new MainMenu(program));
}

// A pipe (or a stalled device) named like a saved game or its picture is no
// saved game: the list leaves it out and choosing a game never opens one, so
// the screen never waits for a writer that does not come.
TEST_F(MenuWindow, TheSavedGameListListsAndReadsOnlyRegularFiles) {
    clickButton(root()->getButtonLoadGame());
    auto *list = current<Zorvan::Game::MenuStateLoadGame>();
    ASSERT_NE(nullptr, list);
    const std::string saved = list->getSavedGamesFolder();
    clickButton(list->getAbortButton());
    std::filesystem::remove_all(saved);
    std::filesystem::create_directories(saved);
    const std::string game = saved + "talvor-saved_20260101_000007.xml";
    std::ofstream(game) << "<?xml version=\"1.0\"?><talvor-saved-game";
    ASSERT_EQ(0, ::mkfifo((game + ".jpg").c_str(), 0600));
    ASSERT_EQ(0, ::mkfifo((saved + "talvor-saved_20260101_000008.xml").c_str(), 0600));
    EXPECT_EQ(std::vector<std::string>{"talvor-saved_20260101_000007"},
              Zorvan::Game::MenuStateLoadGame::listSavedGameNames(saved));

    clickButton(root()->getButtonLoadGame());
    list = current<Zorvan::Game::MenuStateLoadGame>();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(1u, list->getSlotButtons().size());
    settle();
    const Zorvan::Game::GraphicButton &slot = *list->getSlotButtons()[0];
    click(slot.getX() + 20, slot.getY() + 10);
    EXPECT_EQ(&slot, list->getSelectedSlot()) << "chosen without opening the pipe beside it";
    EXPECT_EQ(nullptr, list->getPreviewTexture());
    clickButton(list->getAbortButton());
    std::filesystem::remove_all(saved);
}

// The wheel over the saved-game list scrolls it a row a notch.
TEST_F(MenuWindow, TheWheelOverTheSavedGameListScrollsIt) {
    const std::string saved = emptiedSavedGamesFolder();
    std::filesystem::create_directories(saved);
    for (int i = 10; i < 35; ++i) {
        std::ofstream(saved + "talvor-saved_20260101_0000" + std::to_string(i) + ".xml") << "<talvor-saved-game/>";
    }
    clickButton(root()->getButtonLoadGame());
    auto *list = current<Zorvan::Game::MenuStateLoadGame>();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(25u, list->getSlotButtons().size());
    settle();
    const Zorvan::Game::GraphicButton &first = *list->getSlotButtons()[0];
    const int topY = first.getY();
    ASSERT_NE(topY, list->getSlotButtons()[1]->getY());
    menu->eventMouseWheel(first.getX() + 20, first.getY() + 10, -120);
    settle();
    EXPECT_EQ(topY, list->getSlotButtons()[1]->getY()) << "the second row moved to the top";
    clickButton(list->getAbortButton());
    std::filesystem::remove_all(saved);
}

TEST_F(MenuWindow, ClicksWaitForTheNewScreenToFadeIn) {
    auto *root = current<Zorvan::Game::MenuStateRoot>();
    ASSERT_NE(nullptr, root);
    GraphicComponent::resetFade();
    for (int step = 0; step < 19; ++step) GraphicComponent::update();
    const GraphicComponent &button = root->getButtonNewGame();
    click(button.getX() + 10, button.getY() + 10);
    EXPECT_EQ(root, menu->getCurrentScreen()) << "ignored during the first 20 ticks";
    GraphicComponent::update();
    click(button.getX() + 10, button.getY() + 10);
    EXPECT_NE(nullptr, current<Zorvan::Game::MenuStateNewGame>());
}

// The start-up warning (the program's box) and an update error at once: the
// error waits behind the warning, undrawn, and each OK closes its own box.
TEST_F(MenuWindow, TwoBoxesAtOnceAreReadOneAfterTheOther) {
    auto *root = current<Zorvan::Game::MenuStateRoot>();
    ASSERT_NE(nullptr, root);
    program->showMessage("Warning invalid maps were detected (will be ignored):\nmap [cut]\n");
    root->showErrorMessageBox("An error was detected while checking for new updates\nCould not connect", "ERROR",
                              false);
    EXPECT_EQ(nullptr, root->frontBox()) << "the error waits for the warning";
    drawFrame();
    clickButton(*program->getMessageBox().getButton(0));
    EXPECT_FALSE(program->isMessageBoxShowing());
    ASSERT_TRUE(root->getErrorMessageBox().getEnabled()) << "the warning's OK closed the error too";
    EXPECT_EQ(&root->getErrorMessageBox(), root->frontBox());
    clickButton(*root->getErrorMessageBox().getButton(0));
    EXPECT_FALSE(root->getErrorMessageBox().getEnabled());
    EXPECT_EQ(root, menu->getCurrentScreen());
}

TEST_F(MenuWindow, TheExitKeyAsksBeforeQuittingAndAskingAgainCloses) {
    auto *root = current<Zorvan::Game::MenuStateRoot>();
    ASSERT_NE(nullptr, root);
    pressKey(SDLK_ESCAPE);
    EXPECT_TRUE(root->getMainMessageBox().getEnabled());
    drawFrame();
    EXPECT_GT(whiteInRect(340, 455, 660, 490), 30) << "the question";
    // While it shows, the buttons behind it take no click.
    clickButton(root->getButtonNewGame());
    EXPECT_EQ(root, menu->getCurrentScreen());
    pressKey(SDLK_ESCAPE);
    EXPECT_FALSE(root->getMainMessageBox().getEnabled());
}

TEST_F(MenuWindow, AtTheAboutCameraTheCharactersShowAndTheirPlacesAreKept) {
    std::vector<Shared::Graphics::Vec3f> &places =
        Shared::PlatformCommon::CacheManager::getCachedItem<std::vector<Shared::Graphics::Vec3f>>(
            Zorvan::Game::Renderer::characterScreenPositionCacheName);
    places.clear();
    clickButton(root()->getButtonAbout());
    ASSERT_NE(nullptr, current<Zorvan::Game::MenuStateAbout>());
    for (int step = 0; step < 320; ++step) menu->update();
    ASSERT_EQ(nullptr, menu->getBackdrop().getTargetCamera()) << "the glide has ended";
    drawFrame();
    ASSERT_EQ(5u, places.size());
    // In a row across the screen's lower half, left to right.
    for (size_t i = 1; i < places.size(); ++i) EXPECT_GT(places[i].x, places[i - 1].x);
    EXPECT_LT(places[2].y, 375.0f);
    EXPECT_NEAR(500.0f, places[2].x, 2.0f);

    // The credits entries stand centred under the characters from the first
    // frame that has their places: members 0 to 4 under characters 0 to 4,
    // 5 and 6 under 0 and 1, 7 between 2 and 3, 8 under 4.
    auto *about = current<Zorvan::Game::MenuStateAbout>();
    EXPECT_FALSE(about->isWaitingToCentreMembers());
    const float anchors[Zorvan::Game::MenuStateAbout::memberCount] = {
        places[0].x, places[1].x, places[2].x, places[3].x, places[4].x, places[0].x, places[1].x,
        (places[3].x - places[2].x) * 0.5f + static_cast<int>(places[2].x), places[4].x};
    for (int i = 0; i < Zorvan::Game::MenuStateAbout::memberCount; ++i) {
        const Zorvan::Game::GraphicLabel &name = about->getLabelMemberName(i);
        if (name.getText().empty()) continue;
        const float width = name.getFont3D() != nullptr && Zorvan::Game::font3DRenderingEnabled
                                ? name.getFont3D()->getMetrics()->getTextWidth(name.getText())
                                : name.getFont()->getMetrics()->getTextWidth(name.getText());
        EXPECT_NEAR(anchors[i], name.getX() + width / 2.0f, 1.5f) << "member " << i;
    }
    // The first name is drawn where it now stands, in the menu's text colour.
    settle();
    drawFrame();
    const Zorvan::Game::GraphicLabel &first = about->getLabelMemberName(0);
    EXPECT_GT(whiteInRect(first.getX(), first.getY(), first.getX() + 60, first.getY() + 20), 5) << "the first name";
    EXPECT_GT(whiteInRect(100, 640, 400, 720), 20) << "the product and version lines";
    // No credits file ships, so the contact lines stand beside the about lines.
    EXPECT_EQ(450, about->getLabelContact(0).getX());
    clickButton(about->getButtonReturn());
    EXPECT_NE(nullptr, current<Zorvan::Game::MenuStateRoot>()) << "Return leads to the top menu";
}

TEST_F(MenuWindow, TheIntroModelsStandInTheLightOverBlack) {
    Zorvan::Game::Renderer &renderer = Zorvan::Game::Renderer::getInstance();
    Shared::Graphics::Model *character = menu->getBackdrop().getCharacterModel(2);
    ASSERT_NE(nullptr, character);
    Shared::Graphics::Camera camera;
    renderer.reset3dMenu();
    renderer.loadCameraMatrix(camera);
    renderer.renderIntroModels(camera, 1.0f, nullptr, {nullptr, nullptr, character}, Shared::Graphics::Vec3f(0, 0, 1),
                               0.0f);
    const Pixel corner = pixelAt(20, 720);
    EXPECT_EQ(0, corner.r + corner.g + corner.b) << "the background is black";
    // The third of a row of five stands at the centre, below the middle.
    EXPECT_GT(coloursInRect(450, 150, 550, 375), 5u) << "the model is drawn";
    EXPECT_EQ(1u, coloursInRect(100, 150, 300, 375)) << "nothing where the missing models would stand";
}

// The shipped scenario from the chooser: listed by its display name, its
// preview drawn once the selection has stayed two seconds (the picture's
// river band at the preview's centre), Play now starts it as a match that
// runs, drawn in the window.
TEST_F(MenuWindow, TheScenarioScreenShowsTheShippedScenarioItsPreviewAndPlaysIt) {
    clickButton(root()->getButtonNewGame());
    clickButton(current<Zorvan::Game::MenuStateNewGame>()->getButtonScenario());
    auto *scenario = current<Zorvan::Game::MenuStateScenario>();
    ASSERT_NE(nullptr, scenario);
    const auto opened = std::chrono::steady_clock::now();
    ASSERT_FALSE(scenario->getMainMessageBox().getEnabled()) << scenario->getMainMessageBox().getText();
    ASSERT_EQ(std::vector<std::string>{"first_watch"}, scenario->getScenarioFiles());
    EXPECT_EQ("First Watch", scenario->getListBoxScenario().getSelectedItem());
    EXPECT_EQ("First Watch", scenario->getLabelScenarioName().getText());
    EXPECT_FALSE(scenario->getLabelInfo().getText().empty());
    EXPECT_EQ(nullptr, scenario->getPreviewTexture()) << "the preview waits";

    const int centreX = Zorvan::Game::MenuStateScenario::previewX + Zorvan::Game::MenuStateScenario::previewW / 2;
    const int centreY = Zorvan::Game::MenuStateScenario::previewY + Zorvan::Game::MenuStateScenario::previewH / 2;
    const auto isRiver = [](const Pixel &p) {
        return std::abs(p.r - 40) < 16 && std::abs(p.g - 90) < 16 && std::abs(p.b - 170) < 16;
    };
    settle();
    drawFrame();
    EXPECT_FALSE(isRiver(pixelAt(centreX, centreY))) << "no picture yet";
    EXPECT_GT(whiteInRect(50, 680, 340, 702), 20) << "the list's selected name";
    EXPECT_GT(whiteInRect(500, 700, 800, 730), 20) << "the scenario's name";
    // Its description is wrapped before the screen's right edge.
    const std::string &description = scenario->getLabelInfo().getText();
    EXPECT_NE(std::string::npos, description.find("raze their longhouse.")) << description;
    EXPECT_GT(whiteInRect(500, 600, 900, 670), 100) << "the description";
    // (The backdrop's rain may light a pixel there.)
    EXPECT_LT(whiteInRect(983, 560, 1000, 690), 6) << "nothing runs off the right edge";

    const auto deadline = opened + std::chrono::seconds(15);
    while (scenario->getPreviewTexture() == nullptr && std::chrono::steady_clock::now() < deadline) {
        menu->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(nullptr, scenario->getPreviewTexture()) << "the preview loads";
    EXPECT_GE(std::chrono::steady_clock::now() - opened, std::chrono::seconds(1))
        << "not before two whole seconds have turned";
    drawFrame();
    const Pixel centre = pixelAt(centreX, centreY);
    EXPECT_TRUE(isRiver(centre)) << centre.r << "," << centre.g << "," << centre.b;
    const Pixel sky = pixelAt(centreX, Zorvan::Game::MenuStateScenario::previewY +
                                           Zorvan::Game::MenuStateScenario::previewH * 9 / 10);
    EXPECT_GT(sky.b, sky.r) << "the sky at the picture's top";
    EXPECT_LT(sky.r + sky.g + sky.b, 3 * 100) << "dark under the white lines";
    // The tech tree, description and its text lines that fall on the
    // picture's top stand out of it.
    const int lines = whiteInRect(500, 520, 980, 598);
    EXPECT_GT(lines, 100) << "the lines over the picture";
    EXPECT_LT(lines, 480 * 78 / 4) << "the picture under them is no white of its own";

    // The pointer rests in the middle of the window, where the display has
    // it; SDL has had no pointer event of it.
    SDL_WarpMouseInWindow(Shared::Platform::Window::getSDLWindow(), screenW / 2, screenH / 2);
    SDL_FlushEvent(SDL_MOUSEMOTION);
    clickButton(scenario->getButtonPlayNow());
    auto *game = dynamic_cast<Zorvan::Game::Game *>(program->getState());
    ASSERT_NE(nullptr, game) << "Play now starts the match";
    EXPECT_EQ("first_watch", game->getGameSettings()->getScenario());
    EXPECT_EQ(0, game->getGameSettings()->getThisFactionIndex()) << "the player's slot";
    for (int frame = 0; frame < 10; ++frame) {
        game->update();
    }
    game->render();
    EXPECT_GT(game->getWorld()->getFrameCount(), 0) << "the match runs";
    EXPECT_TRUE(game->getErrorMessage().empty()) << game->getErrorMessage();
    EXPECT_GT(coloursInRect(100, 200, 900, 600), 20u) << "the match is drawn";
    // Every line of the loading screen and the display's clock are texts of
    // the shipped language, none a missing key's marker.
    const std::string loadingLog = ZorvanTest::readFileBytes(folder->file("log.txt"));
    EXPECT_NE(std::string::npos, loadingLog.find("Launching the game")) << loadingLog;
    EXPECT_EQ(std::string::npos, loadingLog.find("???")) << loadingLog;
    const std::string clock = Zorvan::Game::Renderer::getInstance().clockLineText(0);
    EXPECT_EQ(0u, clock.find("Game duration 00:00:00 Local time ")) << clock;
    // The scenario greets the player with its objective over the middle of
    // the window; they close it before looking at their start.
    Zorvan::Game::ScriptManager *scripts = game->getWorld()->getScriptManager();
    EXPECT_TRUE(scripts->getMessageBox().getEnabled()) << "the objective shows";
    while (!scripts->getMessageQueue().empty()) {
        scripts->onMessageBoxOk(true);
    }
    expectTheStartIsInViewAndLit(*game);

    program->setState(new MainMenu(program));
}

// With "AutoTest" on, the top menu and the chooser hand their update to the
// automatic test, which opens the scenario list and starts a random entry;
// once the match's time is over it is left through its quit, the battle-end
// screen opens the menus, and
// with exit the top menu is to end the program.
TEST_F(MenuWindow, TheAutomaticTestWalksTheMenusIntoARandomScenarioAndBack) {
    // The scenario screen makes the process a host.
    ZORVAN_SKIP_WITHOUT_PRIVATE_NETWORK();
    Config &config = Config::getInstance();
    Zorvan::Game::AutoTest &autoTest = Zorvan::Game::AutoTest::getInstance();
    int64_t now = 1000;
    autoTest.setClock([&now] { return now; });
    autoTest.seedGenerator(7);
    Zorvan::Game::AutoTest::setMaxMatchSeconds(20);
    Zorvan::Game::AutoTest::setEndAfterFirstMatch(true);
    config.setBool("AutoTest", true, true);

    menu->update();
    ASSERT_NE(nullptr, current<Zorvan::Game::MenuStateNewGame>()) << "the top menu goes on to the chooser";
    menu->update();
    ASSERT_NE(nullptr, current<Zorvan::Game::MenuStateScenario>()) << "the chooser goes on to the scenarios";
    menu->update();
    auto *game = dynamic_cast<Zorvan::Game::Game *>(program->getState());
    ASSERT_NE(nullptr, game) << "the scenario screen starts a match";
    EXPECT_EQ("first_watch", game->getGameSettings()->getScenario());

    game->update();
    now += 20;
    game->update();
    EXPECT_FALSE(game->isQuitRequested()) << "20 seconds are not over";
    EXPECT_FALSE(autoTest.isEndProgramPending());
    EXPECT_GT(game->getWorld()->getFrameCount(), 0);
    now += 1;
    game->update();
    EXPECT_TRUE(autoTest.isEndProgramPending());
    game->update();
    ASSERT_TRUE(game->isQuitRequested()) << "the match is left through its quit";
    program->loop();
    ASSERT_NE(nullptr, dynamic_cast<Zorvan::Game::BattleEnd *>(program->getState())) << "the statistics are shown";
    program->getState()->update();
    menu = dynamic_cast<MainMenu *>(program->getState());
    ASSERT_NE(nullptr, menu) << "the menus open again";
    EXPECT_NE(nullptr, current<Zorvan::Game::MenuStateRoot>());

    // Not run here: the top menu would now end the program and its window.
    config.setBool("AutoTest", false, true);
    autoTest.setEndProgramPending(false);
    Zorvan::Game::AutoTest::setEndAfterFirstMatch(false);
    autoTest.setClock([] { return static_cast<int64_t>(std::time(nullptr)); });
}

// With a game-settings file the chooser opens the lobby host with that
// file's settings and its automatic start; a file that is not there stops the
// test naming it.
TEST_F(MenuWindow, TheAutomaticTestWithASettingsFileOpensTheLobbyWithIt) {
    Config &config = Config::getInstance();
    config.setBool("AutoTest", true, true);
    Zorvan::Game::AutoTest::setSettingsFileToPlay(ZorvanTest::shippedRoot() + "data/defaultGameSetup.qvg");
    menu->setState(new Zorvan::Game::MenuStateNewGame(program, menu));
    menu->update();
    auto *lobby = current<Zorvan::Game::MenuStateCustomGame>();
    ASSERT_NE(nullptr, lobby);
    EXPECT_TRUE(lobby->getAutostart());
    EXPECT_FALSE(lobby->getOpenNetworkSlots());
    ASSERT_NE(nullptr, lobby->getSettings());
    EXPECT_EQ("twin_fords", lobby->getSettings()->getMap());
    EXPECT_EQ(2, lobby->getSettings()->getFactionCount());

    Zorvan::Game::AutoTest::setSettingsFileToPlay(folder->file("missing.qvg"));
    menu->setState(new Zorvan::Game::MenuStateNewGame(program, menu));
    try {
        menu->update();
        ADD_FAILURE() << "a missing settings file stops the test";
    } catch (const std::exception &error) {
        EXPECT_EQ("Specified game settings file [" + folder->file("missing.qvg") + "] was NOT found!",
                  std::string(error.what()).substr(0, std::string(error.what()).find('\n')));
    }
    Zorvan::Game::AutoTest::setSettingsFileToPlay("");
    config.setBool("AutoTest", false, true);
}

// Scenario folders of the test's own: each folder name listed once in its
// display form, the summary from the first folder that holds the XML file;
// a scenario without one reads as broken and does not start, one whose tech
// tree is nowhere says so and the screen stays; a start name that is not in
// the list says so too.
TEST_F(MenuWindow, TheScenarioScreenListsFoldersOnceAndShowsWhyAScenarioCannotStart) {
    const std::string first = folder->file("scenarios_a");
    const std::string second = folder->file("scenarios_b");
    std::ifstream shipped(ZorvanTest::shippedRoot() + "scenarios/first_watch/first_watch.xml");
    std::string xml((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    const std::string tech = "<tech-tree value=\"emberfield\" />";
    ASSERT_NE(std::string::npos, xml.find(tech));
    xml.replace(xml.find(tech), tech.size(), "<tech-tree value=\"no_such_tree\" />");
    for (const std::string &made : {first + "/broken_one", first + "/my_first_map", second + "/my_first_map"}) {
        std::filesystem::create_directories(made);
    }
    std::ofstream(second + "/my_first_map/my_first_map.xml") << xml;

    menu->setState(new Zorvan::Game::MenuStateScenario(program, menu, false, {first, second}, "no_such"));
    auto *scenario = current<Zorvan::Game::MenuStateScenario>();
    ASSERT_NE(nullptr, scenario);
    EXPECT_EQ((std::vector<std::string>{"broken_one", "my_first_map"}), scenario->getScenarioFiles());
    EXPECT_EQ("Broken One", scenario->getListBoxScenario().getSelectedItem());
    EXPECT_EQ("Error: scenario broken! Xml-File Not Found", scenario->getLabelInfo().getText());

    menu->update();
    ASSERT_EQ(scenario, menu->getCurrentScreen());
    EXPECT_TRUE(scenario->getMainMessageBox().getEnabled());
    EXPECT_EQ("Could not find scenario name: No Such", scenario->getMainMessageBox().getText());
    EXPECT_EQ("Scenario Missing", scenario->getMainMessageBox().getHeader());
    EXPECT_TRUE(scenario->getAutoloadScenarioName().empty()) << "asked once";
    settle();
    clickButton(*scenario->getMainMessageBox().getButton(0));
    ASSERT_EQ(scenario, menu->getCurrentScreen()) << "the list is not empty: the screen stays";
    EXPECT_FALSE(scenario->getMainMessageBox().getEnabled());

    scenario->launchGame();
    EXPECT_EQ(scenario, menu->getCurrentScreen()) << "a broken scenario does not start";
    EXPECT_FALSE(scenario->getMainMessageBox().getEnabled()) << "and says nothing";

    scenario->selectScenario(1);
    EXPECT_EQ(second + "/my_first_map/my_first_map.xml", scenario->getScenarioInfo().file);
    scenario->launchGame();
    ASSERT_EQ(scenario, menu->getCurrentScreen());
    EXPECT_EQ("Line ref: 417 Error: cannot find techtree [no_such_tree]\n", scenario->getMainMessageBox().getText());
    EXPECT_EQ("Error detected", scenario->getMainMessageBox().getHeader());
    EXPECT_THROW(scenario->selectScenario(2), std::runtime_error);
}

}  // namespace
