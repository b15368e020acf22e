// The first screens in the game window (run under Xvfb): the intro shows its
// pictures and its figures on its timeline and leads to the menus after its
// time or at once on a key (also while the core data still load behind it,
// into menus with their fonts); over the menus Ctrl+Shift with the
// "SwitchLanguage" key steps through the shipped languages between two passes
// of the main loop and the top menu's texts follow; Ctrl alone opens the pop-up listing every
// language, whose last item only closes it.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "program_window_start.h"
#include "../graphics/renderer_fixture.h"
#include "facilities/game_paths.h"
#include "facilities/graphic_component.h"
#include "gl_driver_pin.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "graphics/font.h"
#include "graphics/renderer.h"
#include "main/intro.h"
#include "main/main_window.h"
#include "main/program/program.h"
#include "menu/main_menu.h"
#include "menu/menu_state_root.h"
#include "util/headless_mode.h"

using Zorvan::Game::Config;
using Zorvan::Game::GraphicComponent;
using Zorvan::Game::Lang;
using Zorvan::Game::MainMenu;
using Zorvan::Game::MainWindow;
using Zorvan::Game::MenuStateRoot;
using Zorvan::Game::Program;

namespace {

class LanguageSwitch : public testing::Test {
protected:
    static constexpr int screenW = 1000;
    static constexpr int screenH = 750;

    static void SetUpTestSuite() {
        if (!start.beginSettings(screenW, screenH)) return;
        folder = start.folder;
        start.open();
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
    }
    static bool isBlack(const std::vector<unsigned char> &rgb) {
        for (unsigned char value : rgb) {
            if (value > 8) return false;
        }
        return true;
    }
    MenuStateRoot *root() const { return dynamic_cast<MenuStateRoot *>(menu->getCurrentScreen()); }

    static void pressKey(SDL_Keycode key, SDL_Keymod modifiers) { ZorvanTest::pushKeyDown(key, modifiers); }
    static void click(int x, int y) { ZorvanTest::pushLeftClick(x, y, screenH); }
    static void clickItem(int index) {
        const auto &item = window->getLanguageMenu().getButtons().at(static_cast<size_t>(index));
        click(item.getX() + item.getW() / 2, item.getY() + item.getH() / 2);
    }
    static std::vector<unsigned char> rect(int left, int bottom, int right, int top) {
        return ZorvanTest::readFrameRect(left, bottom, right, top);
    }
    // One pass of the main loop: the pending switch happens at its start.
    static void pass() { program->loop(); }
    // A key for the intro; the menus it leads to, or null.
    static MainMenu *skipIntroByKey() {
        SDL_KeyboardEvent space{};
        space.keysym.sym = SDLK_SPACE;
        program->keyDown(space);
        return dynamic_cast<MainMenu *>(program->getState());
    }

    static ZorvanTest::ProgramWindowStart start;
    static ZorvanTest::TempDir *folder;
    static Program *program;
    static MainWindow *window;
    MainMenu *menu = nullptr;
};

ZorvanTest::ProgramWindowStart LanguageSwitch::start;
ZorvanTest::TempDir *LanguageSwitch::folder = nullptr;
Program *LanguageSwitch::program = nullptr;
MainWindow *LanguageSwitch::window = nullptr;

}  // namespace

TEST_F(LanguageSwitch, TheIntroShowsItsPicturesThenTheMenusAndAKeySkipsIt) {
    auto *intro = new Zorvan::Game::Intro(program);
    program->setState(intro);
    ASSERT_EQ(intro, program->getState());
    // The shipped intro: two pictures, the first at the top left from the
    // pictures' start plus one spacing.
    std::vector<const Zorvan::Game::IntroItem *> pictures;
    for (const auto &item : intro->getItems()) {
        if (item.texture != nullptr) pictures.push_back(&item);
    }
    ASSERT_EQ(2u, pictures.size());
    const Zorvan::Game::IntroItem &first = *pictures[0];
    EXPECT_EQ(1, first.x);
    EXPECT_EQ(screenH - first.h, first.y);
    EXPECT_EQ(pictures[1]->startMs - first.startMs, 300);
    EXPECT_EQ(500, first.startMs) << "the language's start of the pictures and one spacing";

    const int shownAt = first.startMs + Zorvan::Game::Intro::appearTime + 50;
    while (program->getState() == intro && intro->getElapsedMilliseconds() < shownAt) intro->update();
    ASSERT_EQ(intro, program->getState()) << "the picture shows within the intro's time";
    intro->render();
    EXPECT_FALSE(isBlack(rect(first.x + 10, first.y + 10, first.x + first.w - 10, first.y + first.h - 10)))
        << "the picture is drawn";
    EXPECT_TRUE(isBlack(rect(screenW / 2 - 20, 20, screenW / 2 + 20, 60))) << "the scene around it is black";

    // Its time over, the menus follow.
    for (int step = 0; step < 200 && program->getState() == intro; ++step) intro->update();
    menu = dynamic_cast<MainMenu *>(program->getState());
    ASSERT_NE(nullptr, menu);
    EXPECT_NE(nullptr, root());
    menu->render();
    EXPECT_FALSE(isBlack(rect(0, 0, screenW, screenH))) << "the top menu over its backdrop";

    // A key skips a new intro at once; Alt with Return does not.
    intro = new Zorvan::Game::Intro(program);
    program->setState(intro);
    // (Alt+Return is the window's full-screen switch: given to the intro only.)
    SDL_KeyboardEvent altReturn{};
    altReturn.keysym.sym = SDLK_RETURN;
    altReturn.keysym.mod = KMOD_LALT;
    intro->keyDown(altReturn);
    EXPECT_EQ(intro, program->getState());
    menu = skipIntroByKey();
    ASSERT_NE(nullptr, menu);
    menu->render();
    EXPECT_FALSE(isBlack(rect(0, 0, screenW, screenH)));
}

// The plain start shows the intro while the core data load behind it: a key
// that skips the intro before their fonts are there still leads to menus
// whose widgets have them.
TEST_F(LanguageSwitch, AKeyThatSkipsTheIntroWhileTheFontsLoadLeadsToMenusWithTheirFonts) {
    auto *intro = new Zorvan::Game::Intro(program);
    program->setState(intro);
    // As the plain start has it under its first state.
    Zorvan::Game::CoreData &coreData = Zorvan::Game::CoreData::getInstance();
    coreData.forgetFonts();
    coreData.beginLoad();
    ASSERT_TRUE(coreData.loadNextStep()) << "the fonts are still to load";
    ASSERT_EQ(nullptr, coreData.getMenuFontNormal());
    pass();
    EXPECT_EQ(intro, program->getState());
    menu = skipIntroByKey();
    ASSERT_NE(nullptr, menu);
    ASSERT_NE(nullptr, root());
    EXPECT_FALSE(coreData.hasLoadStepsLeft());
    const Zorvan::Game::GraphicButton &button = root()->getButtonNewGame();
    EXPECT_EQ(coreData.getMenuFontNormal(), button.getFont());
    EXPECT_EQ(coreData.getMenuFontNormal3D(), button.getFont3D());
    EXPECT_NE(nullptr, button.getFont3D());
    EXPECT_NE(nullptr, coreData.getConsoleFont3D()) << "the last font too";
}

// The intro stands each figure 1.4 units below and 7.5 before its camera; the
// window pixel of a point of a figure there, through the menu's projection.
static std::pair<int, int> projectedFigurePoint(float heightAboveFeet) {
    Zorvan::Game::Renderer::getInstance().reset3dMenu();
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double eye[4] = {0.0, -1.4 + heightAboveFeet, -7.5, 1.0};
    double clip[4] = {0.0, 0.0, 0.0, 0.0};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) clip[row] += projection[column * 4 + row] * eye[column];
    }
    const int x = viewport[0] + static_cast<int>((clip[0] / clip[3] + 1.0) * 0.5 * viewport[2]);
    const int y = viewport[1] + static_cast<int>((clip[1] / clip[3] + 1.0) * 0.5 * viewport[3]);
    return {x, y};
}

// The shipped intro's two figures: none before their start time, then the
// warden, then the winged rider, each lit in the middle of the picture where
// its body is projected, over the black scene.
TEST_F(LanguageSwitch, TheIntroShowsItsFiguresOneAfterTheOtherWhereTheyStand) {
    auto *intro = new Zorvan::Game::Intro(program);
    program->setState(intro);
    ASSERT_EQ(2u, intro->getModelCount()) << "the shipped intro*.z3m models";
    const int startMs = intro->getModelStartMilliseconds();
    ASSERT_EQ(1000, startMs) << "the language's start of the figures";
    const int sliceMs = (Zorvan::Game::Intro::introTime - startMs) / 2;
    // The warden's chest (its body spans 1 to 2.1 units above its feet), the
    // rider's mount (1.9 to 2.4 units up, it flies).
    const std::pair<int, int> chest = projectedFigurePoint(1.5f);
    const std::pair<int, int> mount = projectedFigurePoint(2.15f);
    const auto litAround = [](std::pair<int, int> at) {
        return !isBlack(ZorvanTest::readFrameRect(at.first - 3, at.second - 3, at.first + 3, at.second + 3));
    };
    const auto runTo = [&](int ms) {
        while (program->getState() == intro && intro->getElapsedMilliseconds() < ms) intro->update();
        ASSERT_EQ(intro, program->getState()) << "still within the intro at " << ms << " ms";
        intro->render();
    };

    runTo(startMs - 100);
    // (A frame clears with the colour the frame before left; the intro's
    // black follows from its second frame.)
    intro->render();
    EXPECT_FALSE(litAround(chest)) << "no figure before its time";
    runTo(startMs + 300);
    EXPECT_TRUE(litAround(chest)) << "the warden stands in the middle";
    EXPECT_FALSE(litAround({chest.first + 200, chest.second})) << "the scene beside it stays black";
    runTo(startMs + sliceMs + 300);
    EXPECT_TRUE(litAround(mount)) << "then the rider";
    EXPECT_FALSE(litAround({chest.first, projectedFigurePoint(0.2f).second})) << "the warden's legs are gone";

    intro->leaveToMainMenu();
    menu = dynamic_cast<MainMenu *>(program->getState());
    ASSERT_NE(nullptr, menu);
}

TEST_F(LanguageSwitch, CtrlShiftStepsThroughTheShippedLanguagesAndTheMenuFollows) {
    ASSERT_NE(nullptr, root());
    EXPECT_EQ("New game", root()->getButtonNewGame().getText());

    pressKey(SDLK_F2, static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_LSHIFT));
    EXPECT_TRUE(window->isLanguageSwitchPending());
    EXPECT_EQ("english", Lang::getInstance().getLanguage()) << "the switch waits for the next pass";
    pass();
    EXPECT_FALSE(window->isLanguageSwitchPending());
    EXPECT_EQ("deutsch", Lang::getInstance().getLanguage());
    EXPECT_EQ("Neues Spiel", root()->getButtonNewGame().getText());
    EXPECT_EQ("Beenden", root()->getButtonExit().getText());

    // Two languages: the next after the last wraps to the first.
    pressKey(SDLK_F2, static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_LSHIFT));
    pass();
    EXPECT_EQ("english", Lang::getInstance().getLanguage());
    EXPECT_EQ("New game", root()->getButtonNewGame().getText());
}

TEST_F(LanguageSwitch, CtrlAloneListsBothLanguagesAndTheLastItemOnlyClosesThePopup) {
    pressKey(SDLK_F2, KMOD_LCTRL);
    const auto &popup = window->getLanguageMenu();
    ASSERT_TRUE(popup.getVisible());
    ASSERT_EQ(3u, popup.getButtons().size());
    EXPECT_EQ("deutsch-Deutsch", popup.getButtons()[0].getText());
    EXPECT_EQ("english-English", popup.getButtons()[1].getText());
    EXPECT_EQ("Exit", popup.getButtons()[2].getText());
    EXPECT_EQ(2, window->getLanguageMenuCancelIndex());
    EXPECT_FALSE(window->isLanguageSwitchPending()) << "Ctrl alone switches nothing";

    const auto &first = popup.getButtons()[0];
    for (int step = 0; step < 100; ++step) GraphicComponent::update();
    menu->render();
    const std::vector<unsigned char> shown = rect(first.getX(), first.getY(), first.getX() + first.getW(),
                                                  first.getY() + first.getH());
    window->switchLanguage("english");  // closes the pop-up, switches nothing
    EXPECT_FALSE(popup.getVisible());
    menu->render();
    EXPECT_NE(shown, rect(first.getX(), first.getY(), first.getX() + first.getW(), first.getY() + first.getH()))
        << "the pop-up is drawn over the menu";
    pressKey(SDLK_F2, KMOD_LCTRL);
    ASSERT_TRUE(popup.getVisible());

    clickItem(2);
    EXPECT_FALSE(popup.getVisible());
    EXPECT_FALSE(window->isLanguageSwitchPending());
    pass();
    EXPECT_EQ("english", Lang::getInstance().getLanguage());

    // Choosing a language switches to it at the next pass.
    pressKey(SDLK_F2, KMOD_LCTRL);
    clickItem(0);
    EXPECT_FALSE(popup.getVisible());
    EXPECT_EQ("deutsch", window->getPendingLanguage());
    pass();
    EXPECT_EQ("deutsch", Lang::getInstance().getLanguage());
    EXPECT_EQ("Neues Spiel", root()->getButtonNewGame().getText());
    window->switchLanguage("english");
    EXPECT_EQ("New game", root()->getButtonNewGame().getText());
}
