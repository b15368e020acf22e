// The option screens in the program's window (run under Xvfb), driven by SDL
// events through the event pump: what a screen saves lands in the user
// settings file and reads back after the files are read again; the video
// mode change comes back when its question runs out; the key set-up binds
// keys by their SDL names, also over a running match.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <fstream>
#include <string>
#include <thread>

#include "../../main/program_window_start.h"
#include "child_process.h"
#include "facilities/graphic_component.h"
#include "game/game.h"
#include "global/config.h"
#include "global/lang.h"
#include "global/logger.h"
#include "lua/lua_script.h"
#include "main/main_window.h"
#include "main/program/program.h"
#include "menu/games/menu_state_scenario.h"
#include "menu/main_menu.h"
#include "menu/menu_state_new_game.h"
#include "menu/menu_state_root.h"
#include "menu/options/menu_state_graphic_info.h"
#include "menu/options/menu_state_keysetup.h"
#include "menu/options/menu_state_options.h"
#include "menu/options/menu_state_options_graphics.h"
#include "menu/options/menu_state_options_network.h"
#include "menu/options/menu_state_options_sound.h"
#include "platform/sdl/window_gl.h"

using Zorvan::Game::Config;
using Zorvan::Game::GraphicComponent;
using Zorvan::Game::MainMenu;
using Zorvan::Game::OptionScreen;

namespace {

class OptionsWindow : public testing::Test {
protected:
    static constexpr int screenW = 1024;
    static constexpr int screenH = 768;

    static void SetUpTestSuite() {
        if (!start.beginSettings(screenW, screenH)) return;
        Config &config = ZorvanTest::shippedGameConfig();
        config.setBool("Windowed", true, true);
        Zorvan::Game::Logger::getInstance().setLogFilePath(start.folder->file("log.txt"));
        const int port = 30000 + static_cast<int>(getpid() % 20000);
        config.setInt("PortServer", port, true);
        config.setInt("FTPServerPort", port + 1, true);
        config.setInt("ServerAdminPort", port + 2, true);
        start.open();
        start.program->setState(new MainMenu(start.program));
    }
    static void TearDownTestSuite() { start.close(); }

    void SetUp() override {
        if (start.window == nullptr) GTEST_SKIP() << "no display";
        program = start.program;
        menu = dynamic_cast<MainMenu *>(program->getState());
        ASSERT_NE(nullptr, menu);
        settle();
    }

    void settle() {
        for (int step = 0; step < 100; ++step) {
            GraphicComponent::update();
            program->getState()->update();
        }
    }
    template <typename Screen>
    Screen *current() const {
        return dynamic_cast<Screen *>(menu->getCurrentScreen());
    }
    // A click at a virtual position; the window is not the virtual screen's size.
    static void click(int x, int y) {
        ZorvanTest::pushLeftClick(x * screenW / 1000, screenH - (screenH - y * screenH / 750), screenH);
    }
    void clickOn(const GraphicComponent &widget) {
        settle();
        click(widget.getX() + widget.getW() / 2, widget.getY() + widget.getH() / 2);
    }
    static void pushKey(Uint32 type, SDL_Keycode key) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        ASSERT_EQ(1, SDL_PushEvent(&event));
        EXPECT_TRUE(Shared::Platform::Window::handleEvent());
    }
    // A key that makes a character: SDL gives its press as text, then the release.
    static void pressCharacterKey(SDL_Keycode key, const std::string &character) {
        pushKey(SDL_KEYDOWN, key);
        typeText(character);
        pushKey(SDL_KEYUP, key);
    }
    static void typeText(const std::string &text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        snprintf(event.text.text, sizeof(event.text.text), "%s", text.c_str());
        ASSERT_EQ(1, SDL_PushEvent(&event));
        EXPECT_TRUE(Shared::Platform::Window::handleEvent());
    }
    // The options from the top menu, then one of their tabs.
    template <typename Screen>
    Screen *openTab(OptionScreen::Tab tab) {
        menu->setState(new Zorvan::Game::MenuStateRoot(program, menu));
        clickOn(current<Zorvan::Game::MenuStateRoot>()->getButtonOptions());
        auto *general = current<Zorvan::Game::MenuStateOptions>();
        EXPECT_NE(nullptr, general) << "Options opens the general tab";
        if (general == nullptr) return nullptr;
        if (tab != OptionScreen::tabMisc) clickOn(general->getTabButton(tab));
        return current<Screen>();
    }
    // White pixels of a virtual rectangle of the frame just drawn.
    static int whiteInRect(int left, int bottom, int right, int top) {
        const std::vector<unsigned char> rgb = ZorvanTest::readFrameRect(
            left * screenW / 1000, bottom * screenH / 750, right * screenW / 1000, top * screenH / 750);
        int count = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3) count += rgb[i] > 150 && rgb[i + 1] > 150 && rgb[i + 2] > 150;
        return count;
    }
    static std::string userSetting(const std::string &key) {
        std::ifstream in(Config::getInstance().getFileName(true));
        std::string line;
        std::string value = "<missing>";
        while (std::getline(in, line)) {
            if (line.compare(0, key.size() + 1, key + "=") == 0) value = line.substr(key.size() + 1);
        }
        return value;
    }
    static std::string keysFile() {
        return Config::getInstance(Config::TypePair(Zorvan::Game::cfgMainKeys, Zorvan::Game::cfgUserKeys))
            .getFileName(true);
    }
    static std::string fileText(const std::string &path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static ZorvanTest::ProgramWindowStart start;
    Zorvan::Game::Program *program = nullptr;
    MainMenu *menu = nullptr;
};

ZorvanTest::ProgramWindowStart OptionsWindow::start;

TEST_F(OptionsWindow, TheGeneralTabSavesLanguageAndNameIntoTheUserFileAndRedrawsInGerman) {
    const std::string shipped = fileText(ZorvanTest::shippedRoot() + "data/zorvan.ini");
    auto *general = openTab<Zorvan::Game::MenuStateOptions>(OptionScreen::tabMisc);
    ASSERT_NE(nullptr, general);
    EXPECT_EQ(nullptr, general->getParentStateSlot());
    EXPECT_EQ("english-English", general->getListBoxLang().getSelectedItem());

    clickOn(general->getLabelPlayerName());
    ASSERT_TRUE(general->isCapturingKeys()) << "the name field is being edited";
    for (int i = 0; i < 40; ++i) pushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
    typeText("Ada");
    // The sandbox switch: asked first, then only stored.
    clickOn(general->getCheckBoxLuaDisableSecuritySandbox());
    ASSERT_TRUE(general->getLuaMessageBox().getEnabled());
    EXPECT_FALSE(general->getCheckBoxLuaDisableSecuritySandbox().getValue());
    clickOn(*general->getLuaMessageBox().getButton(0));
    EXPECT_TRUE(general->getCheckBoxLuaDisableSecuritySandbox().getValue());
    clickOn(general->getListBoxLang().getButton1());
    ASSERT_EQ("deutsch-Deutsch", general->getListBoxLang().getSelectedItem());
    clickOn(general->getButtonOk());

    ASSERT_EQ(general, current<Zorvan::Game::MenuStateOptions>()) << "Save keeps the screen";
    EXPECT_FALSE(general->getMainMessageBox().getEnabled()) << general->getMainMessageBox().getText();
    EXPECT_EQ("Ada", userSetting("NetPlayerName"));
    EXPECT_EQ("deutsch", userSetting("Lang"));
    EXPECT_EQ("1", userSetting("DisableLuaSandbox"));
    EXPECT_FALSE(Shared::Lua::LuaScript::sandboxDisabled) << "the switch of this run stays as start-up set it";
    EXPECT_EQ(shipped, fileText(ZorvanTest::shippedRoot() + "data/zorvan.ini")) << "the shipped file is untouched";
    EXPECT_EQ("Grafik", general->getTabButton(OptionScreen::tabVideo).getText()) << "the screen speaks German";
    EXPECT_EQ("Speichern", general->getButtonOk().getText());
    settle();
    menu->render();
    EXPECT_GT(whiteInRect(210, 725, 400, 748), 20) << "the video tab's new text is drawn";

    // As at the next start: the files read anew, without this run's values.
    const Config restarted(Config::TypePair(Zorvan::Game::cfgMainGame, Zorvan::Game::cfgUserGame),
                           Config::FileNamePair(Config::getInstance().getFileName(false),
                                                Config::getInstance().getFileName(true)),
                           Config::FlagPair(true, false), "");
    EXPECT_EQ("deutsch", restarted.getString("Lang"));
    EXPECT_EQ("Ada", restarted.getString("NetPlayerName", ""));
    // The screen is built from the stored values.
    auto *again = new Zorvan::Game::MenuStateOptions(program, menu, nullptr);
    menu->setState(again);
    EXPECT_EQ("deutsch-Deutsch", again->getListBoxLang().getSelectedItem());
    EXPECT_EQ("Ada", again->getLabelPlayerName().getText());
    EXPECT_TRUE(again->getCheckBoxLuaDisableSecuritySandbox().getValue());
    Zorvan::Game::Lang::getInstance().loadLanguage("english", false, false);
}

TEST_F(OptionsWindow, TheSoundTabSavesAVolumeAndKeepsItsSoundSystemOverALanguageChange) {
    auto *sound = openTab<Zorvan::Game::MenuStateOptionsSound>(OptionScreen::tabAudio);
    ASSERT_NE(nullptr, sound);
    EXPECT_EQ(nullptr, sound->getParentStateSlot());
    ASSERT_EQ("OpenAL", sound->getListBoxSoundFactory().getSelectedItem());
    const std::string before = sound->getListBoxVolumeFx().getSelectedItem();
    clickOn(sound->getListBoxVolumeFx().getButton2());
    const std::string chosen = sound->getListBoxVolumeFx().getSelectedItem();
    ASSERT_NE(before, chosen);
    sound->reloadUI();
    EXPECT_EQ("OpenAL", sound->getListBoxSoundFactory().getSelectedItem()) << "a refill keeps the sound system";
    clickOn(sound->getButtonOk());
    EXPECT_EQ(chosen, userSetting("SoundVolumeFx"));
    EXPECT_EQ("OpenAL", userSetting("FactorySound"));
}

TEST_F(OptionsWindow, TheNetworkTabListsOnlyUsablePortsAndSavesTheFileServerPortAfterIt) {
    Config &config = Config::getInstance();
    config.setString("PortList", "0,61357,70000,65530", true);
    auto *network = openTab<Zorvan::Game::MenuStateOptionsNetwork>(OptionScreen::tabNetwork);
    ASSERT_NE(nullptr, network);
    EXPECT_EQ(std::vector<std::string>{"61357"}, network->getListBoxServerPort().getItems());
    clickOn(network->getButtonOk());
    EXPECT_EQ("61357", userSetting("PortServer"));
    EXPECT_EQ("61358", userSetting("FTPServerPort"));
    config.setString("PortList", "abc", true);
    EXPECT_THROW(Zorvan::Game::MenuStateOptionsNetwork(program, menu, nullptr), Shared::Platform::talvor_runtime_error);
    config.setString("PortList", "61357", true);
}

TEST_F(OptionsWindow, AChangedModeAsksAndComesBackWhenTheQuestionRunsOut) {
    auto *graphics = openTab<Zorvan::Game::MenuStateOptionsGraphics>(OptionScreen::tabVideo);
    ASSERT_NE(nullptr, graphics);
    Shared::Platform::WindowGl *window = program->getWindow();
    ASSERT_EQ(screenW, window->getClientWidth());
    const auto &modes = graphics->getListBoxScreenModes();
    ASSERT_EQ("1024x768-32", modes.getSelectedItem());
    std::string wanted;
    for (const std::string &item : modes.getItems()) {
        if (item.compare(0, 10, "1280x1024-") == 0) wanted = item;
    }
    ASSERT_FALSE(wanted.empty()) << "the display's own size is listed";
    for (int i = 0; i < modes.getItemCount() && modes.getSelectedItem() != wanted; ++i) clickOn(modes.getButton2());
    ASSERT_EQ(wanted, modes.getSelectedItem());
    clickOn(graphics->getButtonOk());
    ASSERT_EQ(1, graphics->getMessageBoxMode()) << graphics->getMainMessageBox().getText();
    ASSERT_TRUE(graphics->getMainMessageBox().getEnabled());
    EXPECT_EQ(1280, window->getClientWidth()) << "the new mode is on";
    graphics->update();
    EXPECT_EQ(Zorvan::Game::Lang::getInstance().getString("Ok") + " (10)", graphics->getMainMessageBox().getButton(0)->getText());

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (graphics->getMessageBoxMode() == 1 && std::chrono::steady_clock::now() < deadline) {
        graphics->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(0, graphics->getMessageBoxMode());
    EXPECT_EQ(screenW, window->getClientWidth()) << "the old mode is back";
    EXPECT_EQ(screenH, window->getClientHeight());
    EXPECT_EQ("1024x768-32", graphics->getListBoxScreenModes().getSelectedItem());
    EXPECT_EQ("<missing>", userSetting("ScreenWidth")) << "nothing was saved";
}

TEST_F(OptionsWindow, TheGraphicsTabKeepsAnOffGridGammaAndTheChoicesOverALanguageChange) {
    Config &config = Config::getInstance();
    config.setString("GammaValue", "1.05", true);
    config.setBool("DisableLuaSandbox", true, true);
    auto *graphics = openTab<Zorvan::Game::MenuStateOptionsGraphics>(OptionScreen::tabVideo);
    ASSERT_NE(nullptr, graphics);
    EXPECT_EQ("1.05", graphics->getListBoxGammaCorrection().getSelectedItem()) << "the stored value is offered";
    clickOn(graphics->getListBoxFilter().getButton2());
    clickOn(graphics->getListBoxShadows().getButton2());
    ASSERT_EQ("Trilinear", graphics->getListBoxFilter().getSelectedItem());
    const int shadows = graphics->getListBoxShadows().getSelectedItemIndex();
    ASSERT_NE(0, shadows);
    graphics->reloadUI();
    EXPECT_EQ("Trilinear", graphics->getListBoxFilter().getSelectedItem());
    EXPECT_EQ(shadows, graphics->getListBoxShadows().getSelectedItemIndex());
    EXPECT_EQ("1.05", graphics->getListBoxGammaCorrection().getSelectedItem());
    clickOn(graphics->getButtonOk());
    EXPECT_FALSE(graphics->getMainMessageBox().getEnabled()) << "the mode is unchanged: no question";
    EXPECT_EQ("1.05", userSetting("GammaValue").substr(0, 4));
    EXPECT_EQ("Trilinear", userSetting("Filter"));
    EXPECT_FALSE(Shared::Lua::LuaScript::sandboxDisabled) << "saving graphics never turns the sandbox off";
    config.setBool("DisableLuaSandbox", false, true);
}

TEST_F(OptionsWindow, TheGraphicsInformationShowsTheDriverOfTheRunningContext) {
    auto *graphics = openTab<Zorvan::Game::MenuStateOptionsGraphics>(OptionScreen::tabVideo);
    ASSERT_NE(nullptr, graphics);
    clickOn(graphics->getButtonVideoInfo());
    auto *info = current<Zorvan::Game::MenuStateGraphicInfo>();
    ASSERT_NE(nullptr, info);
    const std::string driver = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    EXPECT_NE(std::string::npos, info->getLabelInfo().getText().find(driver)) << info->getLabelInfo().getText();
    EXPECT_EQ(0u, info->getLabelInternalInfo().getText().find("VBOSupported: "));
    clickOn(info->getButtonReturn());
    EXPECT_NE(nullptr, current<Zorvan::Game::MenuStateOptionsGraphics>());
}

TEST_F(OptionsWindow, TheKeySetupStoresKeysByTheirNamesAndDefaultsDropsTheUserFile) {
    auto *keys = openTab<Zorvan::Game::MenuStateKeysetup>(OptionScreen::tabKeyboard);
    ASSERT_NE(nullptr, keys);
    ASSERT_TRUE(keys->showsTabs());
    ASSERT_GT(keys->getMergedBindings().size(), 2u);
    settle();
    clickOn(keys->getBindingButton(0));
    ASSERT_EQ(0, keys->getSelectedBindingIndex());
    pressCharacterKey(SDLK_5, "5");
    EXPECT_EQ("5", keys->getBindingLabel(0).getText());
    clickOn(keys->getBindingButton(1));
    pushKey(SDL_KEYDOWN, SDLK_KP_5);
    pushKey(SDL_KEYUP, SDLK_KP_5);
    EXPECT_EQ("Keypad 5", keys->getBindingLabel(1).getText());
    clickOn(keys->getButtonOk());
    const std::string saved = fileText(keysFile());
    EXPECT_NE(std::string::npos, saved.find(keys->getMergedBindings()[0].first + "='5'")) << saved;
    EXPECT_NE(std::string::npos, saved.find(keys->getMergedBindings()[1].first + "=Keypad 5")) << saved;

    clickOn(keys->getButtonDefaults());
    EXPECT_EQ(std::string::npos, fileText(keysFile()).find("'5'")) << "the user's bindings are gone";
    auto *fresh = current<Zorvan::Game::MenuStateKeysetup>();
    ASSERT_NE(nullptr, fresh);
    ASSERT_NE(keys, fresh);
    const auto main = Config::getInstance(Config::TypePair(Zorvan::Game::cfgMainKeys, Zorvan::Game::cfgUserKeys))
                          .getMainEntries();
    EXPECT_EQ(main, fresh->getMergedBindings());
}

TEST_F(OptionsWindow, AKeyTextTheBindingsCannotReadStopsTheListWithAnErrorInTheBox) {
    Config &keys = Config::getInstance(Config::TypePair(Zorvan::Game::cfgMainKeys, Zorvan::Game::cfgUserKeys));
    const size_t mainCount = keys.getMainEntries().size();
    std::ofstream(keysFile()) << "ZzUnreadable=vkNoSuchKey\n";
    keys.reload();
    auto *screen = new Zorvan::Game::MenuStateKeysetup(program, menu, nullptr);
    menu->setState(screen);
    ASSERT_TRUE(screen->getMainMessageBox().getEnabled());
    EXPECT_EQ(0u, screen->getMainMessageBox().getText().find("Error: ")) << screen->getMainMessageBox().getText();
    EXPECT_EQ("Error detected", screen->getMainMessageBox().getHeader());
    EXPECT_EQ(mainCount + 1, screen->getMergedBindings().size());
    EXPECT_EQ(mainCount, screen->getRowCount()) << "the rows before the failing entry are there";
    clickOn(*screen->getMainMessageBox().getButton(0));
    EXPECT_FALSE(screen->getMainMessageBox().getEnabled());
    clickOn(screen->getButtonDefaults());
    EXPECT_EQ(mainCount, current<Zorvan::Game::MenuStateKeysetup>()->getMergedBindings().size());
}

TEST_F(OptionsWindow, TheKeySetupOverAMatchHasNoTabsAndItsReturnGivesTheMatchItsNewKey) {
    menu->setState(new Zorvan::Game::MenuStateNewGame(program, menu));
    clickOn(current<Zorvan::Game::MenuStateNewGame>()->getButtonScenario());
    auto *scenario = current<Zorvan::Game::MenuStateScenario>();
    ASSERT_NE(nullptr, scenario);
    clickOn(scenario->getButtonPlayNow());
    auto *game = dynamic_cast<Zorvan::Game::Game *>(program->getState());
    ASSERT_NE(nullptr, game);
    for (int frame = 0; frame < 5; ++frame) game->update();
    game->render();
    ASSERT_GT(game->getRenderFrameCount(), 0);

    game->openKeySetup();
    MainMenu *overlay = game->getCurrentUIState();
    ASSERT_NE(nullptr, overlay);
    auto *keys = dynamic_cast<Zorvan::Game::MenuStateKeysetup *>(overlay->getCurrentScreen());
    ASSERT_NE(nullptr, keys);
    EXPECT_FALSE(keys->showsTabs());
    int pause = -1;
    for (size_t i = 0; i < keys->getMergedBindings().size(); ++i) {
        if (keys->getMergedBindings()[i].first == "PauseGame") pause = static_cast<int>(i);
    }
    ASSERT_GE(pause, 0);
    for (int step = 0; step < 100; ++step) {
        GraphicComponent::update();
        game->update();
    }
    game->render();
    // No tabs: a click on the video tab's place keeps the screen.
    click(300, 735);
    EXPECT_EQ(keys, overlay->getCurrentScreen());
    // The wheel brings the pause key's row into view.
    for (int notch = 0; notch < 200 && keys->getVisibleEnd() <= pause; ++notch) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = -1;
        ASSERT_EQ(1, SDL_PushEvent(&event));
        EXPECT_TRUE(Shared::Platform::Window::handleEvent());
        game->update();
    }
    ASSERT_GT(keys->getVisibleEnd(), pause);
    clickOn(keys->getBindingButton(pause));
    ASSERT_EQ(pause, keys->getSelectedBindingIndex());
    pressCharacterKey(SDLK_q, "q");
    clickOn(keys->getButtonOk());
    clickOn(keys->getButtonReturn());
    EXPECT_EQ(nullptr, game->getCurrentUIState()) << "Return gives the match its input back";
    EXPECT_EQ(game, program->getState());
    // Stored by its SDL name, "Q", which the match's key test takes for q.
    EXPECT_EQ('Q', Config::getInstance(Config::TypePair(Zorvan::Game::cfgMainKeys, Zorvan::Game::cfgUserKeys))
                       .getSDLKey("PauseGame"))
        << "the match reads the key just bound";
    const int framesBefore = game->getRenderFrameCount();
    for (int frame = 0; frame < 3; ++frame) game->render();
    EXPECT_EQ(framesBefore + 3, game->getRenderFrameCount()) << "the match draws itself again";
    ASSERT_FALSE(game->getPaused());
    pressCharacterKey(SDLK_q, "q");
    // The pause travels as a command of the next network frame.
    for (int step = 0; step < 200 && !game->getPaused(); ++step) game->update();
    EXPECT_TRUE(game->getPaused()) << "the match answers the key just bound";
    program->setState(new MainMenu(program));
}

TEST_F(OptionsWindow, ReturnOverAMatchOnlyClearsTheMatchsSlotOnEveryTab) {
    // The match's pointer to the menu it shows; the screens clear it and
    // leave deleting the menu to the match.
    MainMenu *slot = nullptr;
    const std::vector<std::pair<const char *, std::function<OptionScreen *()>>> screens = {
        {"general", [&] { return new Zorvan::Game::MenuStateOptions(program, menu, &slot); }},
        {"graphics", [&] { return new Zorvan::Game::MenuStateOptionsGraphics(program, menu, &slot); }},
        {"sound", [&] { return new Zorvan::Game::MenuStateOptionsSound(program, menu, &slot); }},
        {"network", [&] { return new Zorvan::Game::MenuStateOptionsNetwork(program, menu, &slot); }},
        {"keys", [&] { return new Zorvan::Game::MenuStateKeysetup(program, menu, &slot); }},
    };
    for (const auto &entry : screens) {
        slot = menu;
        OptionScreen *screen = entry.second();
        menu->setState(screen);
        clickOn(screen->getButtonReturn());
        EXPECT_EQ(nullptr, slot) << entry.first;
        EXPECT_EQ(menu, program->getState()) << entry.first << ": the menu lives on";
    }
    // The sound tab hands no slot on.
    slot = menu;
    auto *sound = new Zorvan::Game::MenuStateOptionsSound(program, menu, &slot);
    menu->setState(sound);
    clickOn(sound->getTabButton(OptionScreen::tabNetwork));
    ASSERT_NE(nullptr, current<Zorvan::Game::MenuStateOptionsNetwork>());
    EXPECT_EQ(nullptr, current<Zorvan::Game::MenuStateOptionsNetwork>()->getParentStateSlot());
    // The general tab hands it on.
    auto *general = new Zorvan::Game::MenuStateOptions(program, menu, &slot);
    menu->setState(general);
    clickOn(general->getTabButton(OptionScreen::tabVideo));
    ASSERT_NE(nullptr, current<Zorvan::Game::MenuStateOptionsGraphics>());
    EXPECT_EQ(&slot, current<Zorvan::Game::MenuStateOptionsGraphics>()->getParentStateSlot());
}

TEST_F(OptionsWindow, AnErrorInAClickIsShownInTheScreensBoxAndTheScreenStays) {
    Config &config = Config::getInstance();
    // A stored size the display does not list, then only the window mode
    // changed: there is no mode to apply.
    config.setInt("ScreenWidth", 1001, true);
    config.setInt("ScreenHeight", 701, true);
    auto *graphics = openTab<Zorvan::Game::MenuStateOptionsGraphics>(OptionScreen::tabVideo);
    config.setInt("ScreenWidth", screenW, true);
    config.setInt("ScreenHeight", screenH, true);
    ASSERT_NE(nullptr, graphics);
    ASSERT_EQ("1001x701-32", graphics->getListBoxScreenModes().getSelectedItem());
    clickOn(graphics->getCheckBoxFullscreenWindowed());
    clickOn(graphics->getButtonOk());
    EXPECT_EQ(graphics, current<Zorvan::Game::MenuStateOptionsGraphics>());
    ASSERT_TRUE(graphics->getMainMessageBox().getEnabled());
    EXPECT_NE(std::string::npos, graphics->getMainMessageBox().getText().find("selectedMode == NULL"))
        << graphics->getMainMessageBox().getText();
    EXPECT_EQ(screenW, program->getWindow()->getClientWidth()) << "the window was left alone";

    // A settings file that cannot be written.
    auto *network = openTab<Zorvan::Game::MenuStateOptionsNetwork>(OptionScreen::tabNetwork);
    ASSERT_NE(nullptr, network);
    const std::string userFile = config.getFileName(true);
    const std::string kept = fileText(userFile);
    std::filesystem::remove(userFile);
    std::filesystem::create_directory(userFile);
    clickOn(network->getButtonOk());
    std::filesystem::remove(userFile);
    std::ofstream(userFile) << kept;
    EXPECT_EQ(network, current<Zorvan::Game::MenuStateOptionsNetwork>());
    EXPECT_TRUE(network->getMainMessageBox().getEnabled()) << "the failed save is shown";
    clickOn(*network->getMainMessageBox().getButton(0));
    EXPECT_FALSE(network->getMainMessageBox().getEnabled());
}

TEST_F(OptionsWindow, TheTranslationControlsShowWhileTickedAndADownloadKeepsThePasswordOutOfTheFile) {
    ZorvanTest::TempDir server;
    ZorvanTest::ChildProcess platform({"python3",
                                       ZorvanTest::testSourceDir() + "/zorvan_game/menu/options/translation_platform.py",
                                       server.path(), "answer", "Portuguese (Brazil)"},
                                      true);
    std::string ready;
    ASSERT_TRUE(platform.waitForLine("READY ", ready, 60000)) << platform.transcript();
    std::istringstream words(ready);
    int port = 0;
    std::string authority;
    words >> port >> authority;
    const std::string base = "https://127.0.0.1:" + std::to_string(port);
    Config &config = Config::getInstance();
    config.setString("TranslationGetURL", base + "/content/$language/$file", true);
    config.setString("TranslationGetURLDetails", base + "/details/$file", true);
    config.setString("TranslationGetURLFileList", "lang", true);
    config.setString("TranslationGetURLFileListMapping", "data/lang/$language.lng", true);
    config.setString("TranslationGetURLCAFile", authority, true);

    auto *general = openTab<Zorvan::Game::MenuStateOptions>(OptionScreen::tabMisc);
    ASSERT_NE(nullptr, general);
    EXPECT_FALSE(general->getCheckBoxCustomTranslation().getValue());
    EXPECT_FALSE(general->getButtonGetNewLanguageFiles().getEnabled()) << "hidden until ticked";
    clickOn(general->getButtonGetNewLanguageFiles());
    EXPECT_FALSE(general->getMainMessageBox().getEnabled()) << "a hidden button takes no click";
    clickOn(general->getCheckBoxCustomTranslation());
    ASSERT_TRUE(general->getButtonGetNewLanguageFiles().getEnabled());
    const std::pair<const GraphicComponent *, const char *> fields[] = {
        {&general->getLabelTransifexUser(), "tester"},
        {&general->getLabelTransifexPwd(), "s3cret-pw"},
        {&general->getLabelTransifexI18N(), "pt_BR"}};
    for (const auto &field : fields) {
        clickOn(*field.first);
        for (int i = 0; i < 30; ++i) pushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
        typeText(field.second);
    }
    clickOn(general->getButtonGetNewLanguageFiles());
    ASSERT_TRUE(general->getMainMessageBox().getEnabled());
    EXPECT_NE(std::string::npos, general->getMainMessageBox().getText().find("\nPortuguese-Brazil"))
        << general->getMainMessageBox().getText();
    EXPECT_TRUE(std::ifstream(start.folder->file("data/lang/portuguese-brazil.lng")).good());
    EXPECT_EQ("tester", userSetting("TranslationGetURLUser"));
    EXPECT_EQ("pt_BR", userSetting("TranslationGetURLLanguage"));
    EXPECT_EQ(std::string::npos, fileText(config.getFileName(true)).find("s3cret-pw")) << "the password is not stored";
    EXPECT_NE(std::string::npos, ZorvanTest::readFileBytes(server.file("requests.log")).find("/content/pt_BR/lang auth"));
}

}  // namespace
