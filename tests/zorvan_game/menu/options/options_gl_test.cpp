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
#include <regex>
#include <sstream>
#include <fstream>
#include <string>
#include <thread>

#include "../../main/program_window_start.h"
#include "child_process.h"
#include "facilities/graphic_component.h"
#include "facilities/graphic_message_box.h"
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
#include "util/system_flags.h"

using Zorvan::Game::Config;
using Zorvan::Game::GraphicComponent;
using Zorvan::Game::MainMenu;
using Zorvan::Game::OptionScreen;
using Shared::Util::SystemFlags;

namespace {

// One program window serves the whole suite, so stored settings, the loaded language and the
// program's state carry over from test to test. A test that changes something later ones rely on
// has to put it back, and must leave a main menu as the program's state.
class OptionsWindow : public testing::Test {
protected:
    static constexpr int screenW = 1024;
    static constexpr int screenH = 768;

    static void SetUpTestSuite() {
        // When the settings cannot be begun the window stays null, and SetUp then skips each test
        // instead of failing it.
        if (!start.beginSettings(screenW, screenH)) return;
        Config &config = ZorvanTest::shippedGameConfig();
        config.setBool("Windowed", true, true);
        Zorvan::Game::Logger::getInstance().setLogFilePath(start.folder->file("log.txt"));
        // The port depends on the process number, so that runs side by side seldom meet. It lies
        // between 30000 and 49999, and the next two numbers are used as well: process 41234 gives
        // 31234, 31235 and 31236.
        const int port = 30000 + static_cast<int>(getpid() % 20000);
        config.setInt("PortServer", port, true);
        config.setInt("FTPServerPort", port + 1, true);
        config.setInt("ServerAdminPort", port + 2, true);
        // The error log of the run, which keeps what the boxes leave out.
        Shared::Util::SystemFlagsType &errors = SystemFlags::getFlagsForType(SystemFlags::debugError);
        errors.enabled = true;
        errors.logFilePath = start.folder->file("error.log");
        start.open();
        start.program->setState(new MainMenu(start.program));
    }
    static void TearDownTestSuite() { start.close(); }

    void SetUp() override {
        if (start.window == nullptr) GTEST_SKIP() << "no display";
        program = start.program;
        // The cast gives null when an earlier test left a match as the program's state, and the
        // assertion then ends this test before its body runs.
        menu = dynamic_cast<MainMenu *>(program->getState());
        ASSERT_NE(nullptr, menu);
        settle();
    }

    // Runs a hundred updates in a row without waiting, enough for a new screen to finish fading
    // in. It updates whatever state the program has, so over a match it also moves the match on by
    // a hundred updates.
    void settle() {
        for (int step = 0; step < 100; ++step) {
            GraphicComponent::update();
            program->getState()->update();
        }
    }
    // Gives null when another kind of screen is showing, so the tests also use it to check which
    // screen a click led to.
    template <typename Screen>
    Screen *current() const {
        return dynamic_cast<Screen *>(menu->getCurrentScreen());
    }
    // A click at a virtual position; the window is not the virtual screen's size.
    static void click(int x, int y) {
        // Virtual positions run over 1000 by 750, with y counted from the bottom. The two
        // subtractions cancel out, so y is simply scaled: 735 becomes 752 of 768, with the
        // fraction cut off, and x 300 becomes 307 of 1024.
        ZorvanTest::pushLeftClick(x * screenW / 1000, screenH - (screenH - y * screenH / 750), screenH);
    }
    // The position is read only after settling, so the click goes to where the widget stands once
    // the updates are done.
    void clickOn(const GraphicComponent &widget) {
        settle();
        click(widget.getX() + widget.getW() / 2, widget.getY() + widget.getH() / 2);
    }
    // The event is put into SDL's queue and handled at once, so its effect is there when the
    // helper returns. The state and scancode are filled in by hand because no real keyboard event
    // supplies them. A failed ASSERT leaves only this helper, not the calling test.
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
        // The event holds its text in a small fixed array. snprintf keeps within it and ends it
        // with a null, so a longer text loses its tail without any error; the texts typed here are
        // short.
        snprintf(event.text.text, sizeof(event.text.text), "%s", text.c_str());
        ASSERT_EQ(1, SDL_PushEvent(&event));
        EXPECT_TRUE(Shared::Platform::Window::handleEvent());
    }
    // The options from the top menu, then one of their tabs.
    template <typename Screen>
    Screen *openTab(OptionScreen::Tab tab) {
        // Starting from a new top menu drops whatever screen or box an earlier step left open, so
        // a test can call this again at any point.
        menu->setState(new Zorvan::Game::MenuStateRoot(program, menu));
        clickOn(current<Zorvan::Game::MenuStateRoot>()->getButtonOptions());
        auto *general = current<Zorvan::Game::MenuStateOptions>();
        EXPECT_NE(nullptr, general) << "Options opens the general tab";
        if (general == nullptr) return nullptr;
        // The general tab is what the Options button opens, so only the other tabs need a second
        // click. The result is null when that click did not bring the screen asked for.
        if (tab != OptionScreen::tabMisc) clickOn(general->getTabButton(tab));
        return current<Screen>();
    }
    // White pixels of a virtual rectangle of the frame just drawn.
    static int whiteInRect(int left, int bottom, int right, int top) {
        // The corners are scaled to pixels as in click, and the bytes come as red, green and blue
        // in threes. A pixel counts only when all three exceed 150: 160, 160, 160 does, while a
        // yellow of 255, 255, 100 does not.
        const std::vector<unsigned char> rgb = ZorvanTest::readFrameRect(
            left * screenW / 1000, bottom * screenH / 750, right * screenW / 1000, top * screenH / 750);
        int count = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3) count += rgb[i] > 150 && rgb[i + 1] > 150 && rgb[i + 2] > 150;
        return count;
    }
    // Reads the user file itself and not the settings in memory, so it shows what was really
    // saved. The equals sign is part of the comparison, so that a longer key starting with the
    // same letters does not match. The last matching line wins, and "<missing>" tells an absent
    // key from an empty value.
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
    // A file that cannot be opened gives an empty text and no error, so a test that expects
    // content fails at its own comparison.
    static std::string fileText(const std::string &path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A fresh top menu, faded in (after a match or the program's box too).
    Zorvan::Game::MenuStateRoot *topMenu() {
        // The menu member is read again because a refused or finished match may have replaced the
        // main menu it pointed to. If the program's state is no main menu, a new one is set first.
        menu = dynamic_cast<MainMenu *>(program->getState());
        if (menu == nullptr) {
            program->setState(new MainMenu(program));
            menu = dynamic_cast<MainMenu *>(program->getState());
        }
        menu->setState(new Zorvan::Game::MenuStateRoot(program, menu));
        settle();
        return current<Zorvan::Game::MenuStateRoot>();
    }
    // The refusals of the error box table, each caused as a player causes
    // it; each gives the box that then shows, or null when the screen did not
    // come.
    const Zorvan::Game::GraphicMessageBox *badScreenSize() {
        Config &config = Config::getInstance();
        // A stored size the display does not list: Save has no mode to apply.
        config.setInt("ScreenWidth", 1001, true);
        config.setInt("ScreenHeight", 701, true);
        auto *graphics = openTab<Zorvan::Game::MenuStateOptionsGraphics>(OptionScreen::tabVideo);
        // The odd size is needed only while the tab is being built and fills its list from the
        // settings. Putting the real size back before the null check below keeps it from leaking
        // into other tests, even when the tab did not open.
        config.setInt("ScreenWidth", screenW, true);
        config.setInt("ScreenHeight", screenH, true);
        if (graphics == nullptr || graphics->getListBoxScreenModes().getSelectedItem() != "1001x701-32") return nullptr;
        clickOn(graphics->getCheckBoxFullscreenWindowed());
        clickOn(graphics->getButtonOk());
        return &graphics->getMainMessageBox();
    }
    const Zorvan::Game::GraphicMessageBox *unwritableSettings() {
        Config &config = Config::getInstance();
        auto *network = openTab<Zorvan::Game::MenuStateOptionsNetwork>(OptionScreen::tabNetwork);
        if (network == nullptr) return nullptr;
        const std::string userFile = config.getFileName(true);
        const std::string kept = fileText(userFile);
        // A folder with the file's name makes opening it for writing fail even for a user whose
        // rights would get past a read-only flag. The folder has to be empty again when it is
        // removed, since remove does not delete a filled one. After that the old text is written
        // back.
        std::filesystem::remove(userFile);
        std::filesystem::create_directory(userFile);
        clickOn(network->getButtonOk());
        std::filesystem::remove(userFile);
        std::ofstream(userFile) << kept;
        return &network->getMainMessageBox();
    }
    const Zorvan::Game::GraphicMessageBox *mistypedSetting() {
        Config &config = Config::getInstance();
        const std::string kept = config.getString("FontSizeAdjustment", "0");
        config.setString("FontSizeAdjustment", "two", true);
        Zorvan::Game::MenuStateRoot *root = topMenu();
        clickOn(root->getButtonOptions());
        // "two" is no number, so building the general tab fails and the top menu stays with its
        // error box. The good value is put back before any return, and the box keeps the text it
        // already has.
        config.setString("FontSizeAdjustment", kept, true);
        root = current<Zorvan::Game::MenuStateRoot>();
        return root == nullptr ? nullptr : &root->getErrorMessageBox();
    }
    // A match whose map this installation lacks: its start is refused in
    // the program's own box.
    const Zorvan::Game::GraphicMessageBox *refusedStart() {
        topMenu();
        Zorvan::Game::GameSettings settings;
        settings.setTech("emberfield");
        settings.setTileset("fenland");
        settings.setMap("no_such_map");
        settings.setFactionCount(2);
        settings.setThisFactionIndex(0);
        settings.setDefaultUnits(true);
        settings.setDefaultResources(true);
        const char *factions[] = {"highguard", "marshfolk"};
        const Zorvan::Game::ControlType controls[] = {Zorvan::Game::ctHuman, Zorvan::Game::ctCpu};
        // The two sides get their own slots, teams and start places, so the missing map remains
        // the intended reason for the refusal.
        for (int i = 0; i < 2; ++i) {
            settings.setFactionTypeName(i, factions[i]);
            settings.setFactionControl(i, controls[i]);
            settings.setTeam(i, i);
            settings.setStartLocationIndex(i, i);
        }
        program->setState(new Zorvan::Game::Game(program, settings, false));
        // The box belongs to the program and not to a screen, so it can be read although the match
        // never came up. Null here means that no refusal was shown.
        return program->isMessageBoxShowing() ? &program->getMessageBox() : nullptr;
    }

    // The platform account and the language asked for, typed into the
    // general tab's translation fields.
    void typeTranslationAccount(const Zorvan::Game::MenuStateOptions &general) {
        const std::pair<const GraphicComponent *, const char *> fields[] = {
            {&general.getLabelTransifexUser(), "tester"},
            {&general.getLabelTransifexPwd(), "s3cret-pw"},
            {&general.getLabelTransifexI18N(), "pt_BR"}};
        for (const auto &field : fields) {
            clickOn(*field.first);
            // The fields may already hold a user name and a language code that an earlier download
            // stored. Thirty backspaces empty any text up to that length, and without them the new
            // text would be added to the old.
            for (int i = 0; i < 30; ++i) pushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
            typeText(field.second);
        }
    }

    // Static, because the window must outlive the single tests: gtest makes a new fixture object
    // for each of them, and SetUp then reads the two pointers below afresh.
    static ZorvanTest::ProgramWindowStart start;
    Zorvan::Game::Program *program = nullptr;
    MainMenu *menu = nullptr;
};

ZorvanTest::ProgramWindowStart OptionsWindow::start;

TEST_F(OptionsWindow, TheGeneralTabSavesLanguageAndNameIntoTheUserFileAndRedrawsInGerman) {
    // Kept from before the save, so that the comparison further down can show that only the user
    // file was written.
    const std::string shipped = fileText(ZorvanTest::shippedRoot() + "data/zorvan.ini");
    auto *general = openTab<Zorvan::Game::MenuStateOptions>(OptionScreen::tabMisc);
    ASSERT_NE(nullptr, general);
    EXPECT_EQ(nullptr, general->getParentStateSlot());
    EXPECT_EQ("english-English", general->getListBoxLang().getSelectedItem());

    clickOn(general->getLabelPlayerName());
    ASSERT_TRUE(general->isCapturingKeys()) << "the name field is being edited";
    // Forty backspaces clear the name that was stored before. Text is typed at the end, so a
    // leftover would stay in front of the new name.
    for (int i = 0; i < 40; ++i) pushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
    typeText("Ada");
    // The sandbox switch: asked first, then only stored.
    clickOn(general->getCheckBoxLuaDisableSecuritySandbox());
    // The click on the tick box only opens the question. The tick itself is set by the first
    // button of that box, which is why it still reads false in between.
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
    // The expected word is looked up by its key in the German texts, so this check stays right
    // when the translation is reworded.
    EXPECT_EQ(Zorvan::Game::Lang::getInstance().getString("Keyboardsetup", "deutsch"),
              general->getTabButton(OptionScreen::tabKeyboard).getText())
        << "every tab, the keys' too";
    EXPECT_EQ("Speichern", general->getButtonOk().getText());
    settle();
    menu->render();
    // The rectangle covers the video tab's button near the top of the virtual screen. Counting
    // bright pixels there shows that the text was drawn and not merely set on the button.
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
    // The language object is shared by the whole process, so English is loaded again for the tests
    // that follow.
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
    // Makes sure that the step changed the volume. If the value stayed the same, finding it in the
    // file later would prove nothing about saving.
    ASSERT_NE(before, chosen);
    sound->reloadUI();
    EXPECT_EQ("OpenAL", sound->getListBoxSoundFactory().getSelectedItem()) << "a refill keeps the sound system";
    clickOn(sound->getButtonOk());
    EXPECT_EQ(chosen, userSetting("SoundVolumeFx"));
    EXPECT_EQ("OpenAL", userSetting("FactorySound"));
}

TEST_F(OptionsWindow, TheNetworkTabListsOnlyUsablePortsAndSavesTheFileServerPortAfterIt) {
    Config &config = Config::getInstance();
    // The list must be set before the tab is opened, because the screen fills its port box while
    // it is built. Of the four entries only 61357 is a port from 1 up to 65526.
    config.setString("PortList", "0,61357,70000,65530", true);
    auto *network = openTab<Zorvan::Game::MenuStateOptionsNetwork>(OptionScreen::tabNetwork);
    ASSERT_NE(nullptr, network);
    EXPECT_EQ(std::vector<std::string>{"61357"}, network->getListBoxServerPort().getItems());
    clickOn(network->getButtonOk());
    EXPECT_EQ("61357", userSetting("PortServer"));
    // The file server's port is the chosen one plus one, 61357 + 1, which replaces the number the
    // suite derived from the process number.
    EXPECT_EQ("61358", userSetting("FTPServerPort"));
    config.setString("PortList", "abc", true);
    // With "abc" no usable port is left, and the constructor throws instead of showing an empty
    // list. The next line stores a usable list, since later tests open this tab again.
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
        // The ten characters up to the hyphen are compared, so the size is found whatever number
        // stands after it. If several entries match, the last one is taken.
        if (item.compare(0, 10, "1280x1024-") == 0) wanted = item;
    }
    ASSERT_FALSE(wanted.empty()) << "the display's own size is listed";
    // The steps are limited to the length of the list, so the loop ends even if the wanted entry
    // never comes up. The assertion after it then reports the failure.
    for (int i = 0; i < modes.getItemCount() && modes.getSelectedItem() != wanted; ++i) clickOn(modes.getButton2());
    ASSERT_EQ(wanted, modes.getSelectedItem());
    clickOn(graphics->getButtonOk());
    ASSERT_EQ(1, graphics->getMessageBoxMode()) << graphics->getMainMessageBox().getText();
    ASSERT_TRUE(graphics->getMainMessageBox().getEnabled());
    EXPECT_EQ(1280, window->getClientWidth()) << "the new mode is on";
    // The button's text gets its remaining seconds in update, so one update has to run before the
    // full count of 10 can be read.
    graphics->update();
    EXPECT_EQ(Zorvan::Game::Lang::getInstance().getString("Ok") + " (10)", graphics->getMainMessageBox().getButton(0)->getText());

    // The countdown follows real time, so updates alone would not end it and the loop sleeps
    // between them. Thirty seconds are three times the count of 10, which leaves room for a slow
    // machine and still ends a test whose question never runs out.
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
    // The offered gammas are 0.10 apart, so 1.05 lies between 1.00 and 1.10 and appears only if
    // the tab adds the stored value itself.
    config.setString("GammaValue", "1.05", true);
    config.setBool("DisableLuaSandbox", true, true);
    auto *graphics = openTab<Zorvan::Game::MenuStateOptionsGraphics>(OptionScreen::tabVideo);
    ASSERT_NE(nullptr, graphics);
    EXPECT_EQ("1.05", graphics->getListBoxGammaCorrection().getSelectedItem()) << "the stored value is offered";
    clickOn(graphics->getListBoxFilter().getButton2());
    clickOn(graphics->getListBoxShadows().getButton2());
    ASSERT_EQ("Trilinear", graphics->getListBoxFilter().getSelectedItem());
    const int shadows = graphics->getListBoxShadows().getSelectedItemIndex();
    // The shadow choice must have moved off the first entry, or a refill that falls back to the
    // start of the list would go unnoticed.
    ASSERT_NE(0, shadows);
    graphics->reloadUI();
    EXPECT_EQ("Trilinear", graphics->getListBoxFilter().getSelectedItem());
    EXPECT_EQ(shadows, graphics->getListBoxShadows().getSelectedItemIndex());
    EXPECT_EQ("1.05", graphics->getListBoxGammaCorrection().getSelectedItem());
    clickOn(graphics->getButtonOk());
    EXPECT_FALSE(graphics->getMainMessageBox().getEnabled()) << "the mode is unchanged: no question";
    // Only the first four characters are compared, since a number may be stored with more
    // decimals, such as 1.050000.
    EXPECT_EQ("1.05", userSetting("GammaValue").substr(0, 4));
    EXPECT_EQ("Trilinear", userSetting("Filter"));
    EXPECT_FALSE(Shared::Lua::LuaScript::sandboxDisabled) << "saving graphics never turns the sandbox off";
    // Put back because the stored switch would otherwise stay on for the tests that come after.
    config.setBool("DisableLuaSandbox", false, true);
}

TEST_F(OptionsWindow, TheGraphicsInformationShowsTheDriverOfTheRunningContext) {
    auto *graphics = openTab<Zorvan::Game::MenuStateOptionsGraphics>(OptionScreen::tabVideo);
    ASSERT_NE(nullptr, graphics);
    clickOn(graphics->getButtonVideoInfo());
    auto *info = current<Zorvan::Game::MenuStateGraphicInfo>();
    ASSERT_NE(nullptr, info);
    // glGetString answers only while an OpenGL context is current on the calling thread, so this
    // has to run in the test's own thread with the program's window open.
    const std::string driver = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    EXPECT_NE(std::string::npos, info->getLabelInfo().getText().find(driver)) << info->getLabelInfo().getText();
    // Position 0 means that the label begins with this text; a match further along would not do.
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
    // A click on a row selects it, and the next key goes to the selected row. Each key press in
    // this test therefore comes right after a click on its own row.
    clickOn(keys->getBindingButton(0));
    ASSERT_EQ(0, keys->getSelectedBindingIndex());
    pressCharacterKey(SDLK_5, "5");
    EXPECT_EQ("5", keys->getBindingLabel(0).getText());
    clickOn(keys->getBindingButton(1));
    // This keypad key is sent as press and release with no text event, so it takes the path of
    // keys bound by name and not by character.
    pushKey(SDL_KEYDOWN, SDLK_KP_5);
    pushKey(SDL_KEYUP, SDLK_KP_5);
    EXPECT_EQ("Keypad 5", keys->getBindingLabel(1).getText());
    clickOn(keys->getButtonOk());
    const std::string saved = fileText(keysFile());
    // A character key is stored in quotes, as '5', and another key by its plain SDL name, as
    // Keypad 5. The two forms keep the digit key and the keypad key apart in the file.
    EXPECT_NE(std::string::npos, saved.find(keys->getMergedBindings()[0].first + "='5'")) << saved;
    EXPECT_NE(std::string::npos, saved.find(keys->getMergedBindings()[1].first + "=Keypad 5")) << saved;

    clickOn(keys->getButtonDefaults());
    EXPECT_EQ(std::string::npos, fileText(keysFile()).find("'5'")) << "the user's bindings are gone";
    auto *fresh = current<Zorvan::Game::MenuStateKeysetup>();
    ASSERT_NE(nullptr, fresh);
    // Defaults puts up a newly built screen. The old pointer serves only for this comparison of
    // addresses and must not be followed any more.
    ASSERT_NE(keys, fresh);
    const auto main = Config::getInstance(Config::TypePair(Zorvan::Game::cfgMainKeys, Zorvan::Game::cfgUserKeys))
                          .getMainEntries();
    // Merged bindings are the main entries with the user's laid over them, so they equal the main
    // entries exactly when no user entry is left.
    EXPECT_EQ(main, fresh->getMergedBindings());
}

// Key texts that name no key (a hand-edited file: the first binding, one past
// the first screenful of rows, and one of the user's own) are listed as they
// are written; every row is there to move over, scroll to, click, bind and draw.
TEST_F(OptionsWindow, KeyTextsThatNameNoKeyAreListedAsWrittenAndEveryRowWorks) {
    Config &keys = Config::getInstance(Config::TypePair(Zorvan::Game::cfgMainKeys, Zorvan::Game::cfgUserKeys));
    const size_t mainCount = keys.getMainEntries().size();
    // Row 14 is used below, so the shipped list has to reach past it.
    ASSERT_GT(mainCount, 15u);
    const std::string first = keys.getMainEntries()[0].first;
    const std::string past = keys.getMainEntries()[14].first;
    // The unnamed stream is closed at the end of this statement, so the whole text is in the file
    // before reload reads it.
    std::ofstream(keysFile()) << first << "=vkHome\n" << past << "=vkNoSuchKey\nZzUnreadable=vkAlsoNone\n";
    keys.reload();
    auto *screen = new Zorvan::Game::MenuStateKeysetup(program, menu, nullptr);
    menu->setState(screen);
    EXPECT_FALSE(screen->getMainMessageBox().getEnabled()) << screen->getMainMessageBox().getText();
    // Two of the three lines replace keys that the main file has, and only the third brings a new
    // one, so the list grows by one. The new binding stands last, at index mainCount.
    ASSERT_EQ(mainCount + 1, screen->getMergedBindings().size());
    ASSERT_EQ(static_cast<int>(mainCount + 1), screen->getRowCount()) << "a row for every binding";
    EXPECT_EQ("  vkHome", screen->getBindingLabel(0).getText());
    EXPECT_EQ("  vkNoSuchKey", screen->getBindingLabel(14).getText());
    EXPECT_EQ("  vkAlsoNone", screen->getBindingLabel(static_cast<int>(mainCount)).getText());

    settle();
    const Zorvan::Game::GraphicButton &top = screen->getBindingButton(0);
    screen->mouseMove(top.getX() + 5, top.getY() + 5, nullptr);
    clickOn(top);
    EXPECT_EQ(0, screen->getSelectedBindingIndex());
    pressCharacterKey(SDLK_7, "7");
    EXPECT_EQ("7", screen->getBindingLabel(0).getText()) << "the row takes a new key";
    // To the end of the list: the rows past the first screenful move up.
    screen->eventMouseWheel(0, 0, -120 * 100);
    settle();
    // The button is looked up after settling, because its position is only right once the rows
    // have moved. Using it earlier would put the pointer and the click in the wrong place.
    const Zorvan::Game::GraphicButton &last = screen->getBindingButton(static_cast<int>(mainCount));
    screen->mouseMove(last.getX() + 5, last.getY() + 5, nullptr);
    clickOn(last);
    EXPECT_EQ(static_cast<int>(mainCount), screen->getSelectedBindingIndex());
    pressCharacterKey(SDLK_8, "8");
    screen->render();
    EXPECT_EQ("8", screen->getBindingLabel(static_cast<int>(mainCount)).getText());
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
    // A few updates come before the first frame, and the count checked below shows that the match
    // really draws before the key set-up covers it.
    for (int frame = 0; frame < 5; ++frame) game->update();
    game->render();
    ASSERT_GT(game->getRenderFrameCount(), 0);

    game->openKeySetup();
    // The match carries its own main menu for this screen while it stays the program's state. The
    // fixture's menu and its current helper do not see that screen, so the test goes through the
    // overlay.
    MainMenu *overlay = game->getCurrentUIState();
    ASSERT_NE(nullptr, overlay);
    auto *keys = dynamic_cast<Zorvan::Game::MenuStateKeysetup *>(overlay->getCurrentScreen());
    ASSERT_NE(nullptr, keys);
    EXPECT_FALSE(keys->showsTabs());
    // -1 stands for not found. The row is searched by name because its place depends on the order
    // of the bindings in the files.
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
        SDL_GetMouseState(&event.wheel.mouseX, &event.wheel.mouseY);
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
    // The count is taken before the three frames and must rise by exactly three, which would fail
    // if the closed menu still took over the drawing.
    const int framesBefore = game->getRenderFrameCount();
    for (int frame = 0; frame < 3; ++frame) game->render();
    EXPECT_EQ(framesBefore + 3, game->getRenderFrameCount()) << "the match draws itself again";
    ASSERT_FALSE(game->getPaused());
    pressCharacterKey(SDLK_q, "q");
    // The pause travels as a command of the next network frame.
    for (int step = 0; step < 200 && !game->getPaused(); ++step) game->update();
    EXPECT_TRUE(game->getPaused()) << "the match answers the key just bound";
    // SetUp of the next test expects a main menu as the program's state and would fail on the
    // match.
    program->setState(new MainMenu(program));
}

TEST_F(OptionsWindow, ReturnOverAMatchOnlyClearsTheMatchsSlotOnEveryTab) {
    // The match's pointer to the menu it shows; the screens clear it and
    // leave deleting the menu to the match.
    MainMenu *slot = nullptr;
    // Each entry builds its screen only when it is called. The lambdas capture slot by reference,
    // so all five screens receive the address of this one variable and can clear it.
    const std::vector<std::pair<const char *, std::function<OptionScreen *()>>> screens = {
        {"general", [&] { return new Zorvan::Game::MenuStateOptions(program, menu, &slot); }},
        {"graphics", [&] { return new Zorvan::Game::MenuStateOptionsGraphics(program, menu, &slot); }},
        {"sound", [&] { return new Zorvan::Game::MenuStateOptionsSound(program, menu, &slot); }},
        {"network", [&] { return new Zorvan::Game::MenuStateOptionsNetwork(program, menu, &slot); }},
        {"keys", [&] { return new Zorvan::Game::MenuStateKeysetup(program, menu, &slot); }},
    };
    for (const auto &entry : screens) {
        // Return sets the slot to null, so it is filled again for each screen. Otherwise only the
        // first round could show that anything was cleared.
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
    // The address of the slot is compared and not the menu in it: the next screen must be able to
    // clear the match's own pointer.
    EXPECT_EQ(&slot, current<Zorvan::Game::MenuStateOptionsGraphics>()->getParentStateSlot());
}

TEST_F(OptionsWindow, AnErrorInAClickIsShownInTheScreensBoxAndTheScreenStays) {
    const Zorvan::Game::GraphicMessageBox *shown = badScreenSize();
    auto *graphics = current<Zorvan::Game::MenuStateOptionsGraphics>();
    ASSERT_NE(nullptr, graphics);
    // The box has to belong to the screen now showing, which proves that the error did not replace
    // the screen with a new one.
    ASSERT_EQ(&graphics->getMainMessageBox(), shown);
    ASSERT_TRUE(shown->getEnabled());
    // The text names the check that failed, so the box is known to show this error and not some
    // other one.
    EXPECT_NE(std::string::npos, shown->getText().find("selectedMode == NULL")) << shown->getText();
    EXPECT_EQ(screenW, program->getWindow()->getClientWidth()) << "the window was left alone";

    shown = unwritableSettings();
    auto *network = current<Zorvan::Game::MenuStateOptionsNetwork>();
    ASSERT_NE(nullptr, network);
    EXPECT_EQ(&network->getMainMessageBox(), shown);
    EXPECT_TRUE(shown->getEnabled()) << "the failed save is shown";
    // The first button closes the box, and the screen can be used again.
    clickOn(*shown->getButton(0));
    EXPECT_FALSE(shown->getEnabled());
}

// The translation platform's stand-in on loopback, in one of its modes, and
// the settings that lead the general tab's download to it.
class TranslationPlatform {
public:
    // The child starts here, while serve only waits for its READY line. Its arguments are the
    // folder for its files, the mode and the language name it gives.
    explicit TranslationPlatform(const char *mode)
        : platform({"python3", ZorvanTest::testSourceDir() + "/zorvan_game/menu/options/translation_platform.py",
                    server.path(), mode, "Portuguese (Brazil)"},
                   true) {}

    // False when the stand-in did not come up.
    bool serve() {
        std::string ready;
        // No failure is recorded here. The caller asserts on the result and prints the transcript,
        // which can say why the child did not start.
        if (!platform.waitForLine("READY ", ready, 60000)) return false;
        std::istringstream words(ready);
        int port = 0;
        std::string authority;
        words >> port >> authority;
        const std::string base = "https://127.0.0.1:" + std::to_string(port);
        Config &config = Config::getInstance();
        config.setString("TranslationGetURL", base + "/content/$language/$file", true);
        config.setString("TranslationGetURLDetails", base + "/details/$file", true);
        // One file and one path, paired by position. The user data folder is not set here, so
        // downloads go where the running program keeps its data.
        config.setString("TranslationGetURLFileList", "lang", true);
        config.setString("TranslationGetURLFileListMapping", "data/lang/$language.lng", true);
        config.setString("TranslationGetURLCAFile", authority, true);
        return true;
    }
    std::string transcript() const { return platform.transcript(); }
    std::string requests() const { return ZorvanTest::readFileBytes(server.file("requests.log")); }

private:
    // The folder must be declared before the process: the process takes the folder's path while it
    // is constructed, and it is destroyed first, before the folder goes.
    ZorvanTest::TempDir server;
    ZorvanTest::ChildProcess platform;
};

TEST_F(OptionsWindow, TheTranslationControlsShowWhileTickedAndADownloadKeepsThePasswordOutOfTheFile) {
    TranslationPlatform platform("answer");
    ASSERT_TRUE(platform.serve()) << platform.transcript();
    Config &config = Config::getInstance();

    auto *general = openTab<Zorvan::Game::MenuStateOptions>(OptionScreen::tabMisc);
    ASSERT_NE(nullptr, general);
    EXPECT_FALSE(general->getCheckBoxCustomTranslation().getValue());
    EXPECT_FALSE(general->getButtonGetNewLanguageFiles().getEnabled()) << "hidden until ticked";
    // The hidden button still has a place on the screen, so this is a real click there, and it
    // must not start a download.
    clickOn(general->getButtonGetNewLanguageFiles());
    EXPECT_FALSE(general->getMainMessageBox().getEnabled()) << "a hidden button takes no click";
    clickOn(general->getCheckBoxCustomTranslation());
    ASSERT_TRUE(general->getButtonGetNewLanguageFiles().getEnabled());
    typeTranslationAccount(*general);
    clickOn(general->getButtonGetNewLanguageFiles());
    ASSERT_TRUE(general->getMainMessageBox().getEnabled());
    // The line break in front shows that the language name stands at the start of a line of the
    // message, in its cleaned form without brackets.
    EXPECT_NE(std::string::npos, general->getMainMessageBox().getText().find("\nPortuguese-Brazil"))
        << general->getMainMessageBox().getText();
    EXPECT_TRUE(std::ifstream(start.folder->file("data/lang/portuguese-brazil.lng")).good());
    EXPECT_EQ("tester", userSetting("TranslationGetURLUser"));
    EXPECT_EQ("pt_BR", userSetting("TranslationGetURLLanguage"));
    // The whole file is searched and not one key, so the password would be found under any name.
    EXPECT_EQ(std::string::npos, fileText(config.getFileName(true)).find("s3cret-pw")) << "the password is not stored";
    EXPECT_NE(std::string::npos, platform.requests().find("/content/pt_BR/lang auth"));
}

// A downloaded translation whose font keys no font can be made from (a size
// that is no number, a huge count, a flag that is no boolean) is chosen and
// saved, and the next start still reaches the top menu in that language: the
// bad keys are skipped, the others and the texts apply.
TEST_F(OptionsWindow, ATranslationWithBrokenFontKeysIsChosenAndTheNextStartReachesTheTopMenu) {
    TranslationPlatform platform("broken-fonts");
    ASSERT_TRUE(platform.serve()) << platform.transcript();
    auto *general = openTab<Zorvan::Game::MenuStateOptions>(OptionScreen::tabMisc);
    ASSERT_NE(nullptr, general);
    // The tick may still be set from an earlier test, and a click would then clear it and hide the
    // button needed next.
    if (!general->getCheckBoxCustomTranslation().getValue()) clickOn(general->getCheckBoxCustomTranslation());
    typeTranslationAccount(*general);
    clickOn(general->getButtonGetNewLanguageFiles());
    const std::string downloaded = start.folder->file("data/lang/portuguese-brazil.lng");
    // Checks first that the bad font entry reached the disk. Without it the rest would pass on an
    // ordinary translation and show nothing.
    ASSERT_NE(std::string::npos, fileText(downloaded).find("FONT_BASE_SIZE=abc")) << fileText(downloaded);
    clickOn(*general->getMainMessageBox().getButton(0));

    // The tab is opened again so that its language list is built after the file arrived.
    general = openTab<Zorvan::Game::MenuStateOptions>(OptionScreen::tabMisc);
    ASSERT_NE(nullptr, general);
    const Zorvan::Game::GraphicListBox &languages = general->getListBoxLang();
    // A search result other than 0 means that the entry does not begin with this name. The steps
    // are limited to the number of entries, so a missing language ends the loop and fails the
    // assertion below.
    for (size_t i = 0; i < languages.getItems().size() && languages.getSelectedItem().find("portuguese-brazil") != 0;
         ++i) {
        clickOn(languages.getButton2());
    }
    ASSERT_EQ(0u, languages.getSelectedItem().find("portuguese-brazil")) << languages.getSelectedItem();
    clickOn(general->getButtonOk());
    EXPECT_FALSE(general->getMainMessageBox().getEnabled()) << general->getMainMessageBox().getText();
    EXPECT_EQ("portuguese-brazil", userSetting("Lang"));

    // The next start: the stored language loaded as the main body loads it,
    // then the top menu, drawn.
    Zorvan::Game::Lang &lang = Zorvan::Game::Lang::getInstance();
    lang.loadLanguage("english", true, false);
    lang.loadLanguage(userSetting("Lang"), true, true);
    EXPECT_TRUE(lang.isLanguage("portuguese-brazil"));
    EXPECT_EQ("Tudo bem", lang.getString("Ok"));
    menu->setState(new Zorvan::Game::MenuStateRoot(program, menu));
    settle();
    menu->render();
    EXPECT_NE(nullptr, current<Zorvan::Game::MenuStateRoot>());
    EXPECT_GT(whiteInRect(0, 0, 1000, 750), 100) << "the top menu is drawn";
    // The stored language and the loaded one both go back to English before the file is deleted,
    // so nothing still names a language whose file is gone.
    Config::getInstance().setString("Lang", "english", true);
    lang.loadLanguage("english", true, false);
    std::filesystem::remove(downloaded);
}

// The screens' refusals: each box, once drawn, gives the reason alone (no
// stack trace, source place or address) and holds its buttons inside the
// 1,024 x 768 window; the error log still gets the trace.
TEST_F(OptionsWindow, EveryRefusalShowsItsReasonAloneWithTheButtonsInTheWindow) {
    typedef std::function<const Zorvan::Game::GraphicMessageBox *()> Cause;
    // The table holds functions and not boxes, so each refusal is caused only when its turn comes,
    // after the size of the log has been taken. The match start is last because it leaves a state
    // that is no main menu.
    const std::pair<const char *, Cause> refusals[] = {
        {"an option screen: a stored screen size the display lacks", [this] { return badScreenSize(); }},
        {"an option screen: a settings file that cannot be written", [this] { return unwritableSettings(); }},
        {"the top menu: a mistyped setting", [this] { return mistypedSetting(); }},
        {"the program: a refused match start", [this] { return refusedStart(); }},
    };
    // Any run of eight or more lower-case hex digits counts as an address. A plain number of eight
    // digits would match too, so the messages must not contain one.
    const std::regex address("[0-9a-f]{8,}");
    const std::string errorLog = start.folder->file("error.log");
    for (const auto &refusal : refusals) {
        // The error log grows through the whole suite. Its size beforehand lets the later check
        // look only at what this refusal added, so that a trace from an earlier one cannot stand
        // in for it.
        const size_t logBefore = fileText(errorLog).size();
        const Zorvan::Game::GraphicMessageBox *box = refusal.second();
        ASSERT_NE(nullptr, box) << refusal.first;
        ASSERT_TRUE(box->getEnabled()) << refusal.first;
        // Drawn once, so that the box fits itself to its text (a match that
        // did not start is left undrawn: only its box is shown).
        if (dynamic_cast<MainMenu *>(program->getState()) != nullptr) program->getState()->render();
        program->renderProgramMessageBox();
        const std::string &text = box->getText();
        EXPECT_FALSE(text.empty()) << refusal.first;
        for (const char *internal : {"Stack Trace", "In [", ".cpp", "source/", "Line: ", "errno"}) {
            EXPECT_EQ(std::string::npos, text.find(internal)) << refusal.first << " shows " << internal << ":\n" << text;
        }
        EXPECT_FALSE(std::regex_search(text, address)) << refusal.first << " shows an address:\n" << text;
        EXPECT_GE(box->getY(), 0) << refusal.first;
        // The bounds are virtual units, 1000 by 750, and not pixels, because widgets report their
        // places in those.
        EXPECT_LE(box->getY() + box->getH(), 750) << refusal.first;
        // A box without buttons would pass the loop below unchecked and could not be closed by a
        // click.
        ASSERT_GT(box->getButtonCount(), 0) << refusal.first;
        for (int i = 0; i < box->getButtonCount(); ++i) {
            const Zorvan::Game::GraphicButton &button = *box->getButton(i);
            EXPECT_TRUE(button.getX() >= 0 && button.getX() + button.getW() <= 1000 && button.getY() >= 0 &&
                        button.getY() + button.getH() <= 750)
                << refusal.first << ": button " << i << " at " << button.getX() << "," << button.getY();
        }
        const std::string logged = fileText(errorLog).substr(logBefore);
        EXPECT_NE(std::string::npos, logged.find("Stack Trace")) << refusal.first << ": the error log keeps the trace\n"
                                                                 << logged;
        // The box answers its button as a player closes it.
        clickOn(*box->getButton(0));
        // The program's own box is not part of a menu screen, so if it is still open after the
        // click, the Escape key is sent to close it.
        if (program->isMessageBoxShowing()) {
            ZorvanTest::pushKeyDown(SDLK_ESCAPE);
        }
    }
    // The refused match is still the program's state at this point, so a main menu is put back for
    // the next test's SetUp.
    topMenu();
}

}  // namespace
