// The battle-end screen drawn on a live OpenGL context (run under Xvfb): the
// finished match's statistics appear in their columns, the best values in
// the highlight colour, and the exit button leads to the main menu's
// stand-in.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <vector>

#include "../graphics/renderer_fixture.h"
#include "facilities/game_paths.h"
#include "gl_driver_pin.h"
#include "global/lang.h"
#include "graphics/font.h"
#include "graphics/renderer.h"
#include "main/battle_end.h"
#include "main/main_window.h"
#include "main/program.h"
#include "main/startup_state.h"
#include "menu/main_menu.h"
#include "util/headless_mode.h"

using namespace Zorvan::Game;

namespace {

// Pixels of a rectangle of the frame (one virtual unit is one pixel) whose
// colour is near (r, g, b).
int pixelsNear(int left, int bottom, int right, int top, int r, int g, int b) {
    // Three bytes per pixel; right and top are exclusive, so neighbouring rectangles share no
    // pixels.
    std::vector<unsigned char> rgb(static_cast<size_t>(right - left) * (top - bottom) * 3);
    glFinish();
    // The default alignment of 4 would pad each row: 95 pixels take 285 bytes but would be stored
    // as 288, shifting the later rows and running past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(left, bottom, right - left, top - bottom, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    int count = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        // Each channel may be off by up to 40, which admits slightly blended glyph edges. White
        // needs a green of at least 215 and the highlight yellow has 204, so a pixel of exactly
        // that yellow is not counted as white.
        count += std::abs(rgb[i] - r) <= 40 && std::abs(rgb[i + 1] - g) <= 40 && std::abs(rgb[i + 2] - b) <= 40;
    }
    return count;
}

class BattleEndScreen : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const char *display = std::getenv("DISPLAY");
        // Returning here leaves window null, which SetUp takes as the sign to skip the test.
        if (display == nullptr || display[0] == '\0' || SDL_Init(SDL_INIT_VIDEO) != 0) return;
        folder = new ZorvanTest::TempDir();
        Config &config = ZorvanTest::shippedGameConfig();
        // Set before the window is created, at the size of the virtual screen, so the tests can
        // use virtual coordinates as pixel coordinates.
        config.setInt("ScreenWidth", 1000, true);
        config.setInt("ScreenHeight", 750, true);
        config.setString("UserData_Root", folder->path(), true);
        setenv(gameDataEnvironmentVariable, ZorvanTest::shippedRoot().c_str(), 1);
        Shared::Util::headlessMode = false;
        Shared::Graphics::Font::forceLegacyFonts = false;
        Shared::Graphics::Font::resetToDefaults();
        Lang::getInstance().loadLanguage("english", false, false);
        program = new Program();
        window = new MainWindow(program);
        Renderer::getInstance().setProgram(program);
        program->init(window, false, false);
        ZorvanTest::pinGlDriverModules();
        program->setState(new StartupState(program));
    }
    static void TearDownTestSuite() {
        // The window goes before the folder that serves as its user data root, and SDL shuts down
        // last. After a setup that gave up early the pointers are null, and deleting them does
        // nothing.
        delete window;
        window = nullptr;
        program = nullptr;
        delete folder;
        folder = nullptr;
        SDL_Quit();
    }
    void SetUp() override {
        if (window == nullptr || window->getProgram() == nullptr) GTEST_SKIP() << "no display";
    }

    static ZorvanTest::TempDir *folder;
    static Program *program;
    static MainWindow *window;
};

ZorvanTest::TempDir *BattleEndScreen::folder = nullptr;
Program *BattleEndScreen::program = nullptr;
MainWindow *BattleEndScreen::window = nullptr;

// Column k of the table starts at x = 80 + 100 k; a row's text sits on its y.
TEST_F(BattleEndScreen, TheTableShowsTheMatchAndHighlightsTheBest) {
    Stats stats;
    stats.init(2, 0, "Twin fords", "emberfield");
    for (int i = 0; i < 2; ++i) {
        stats.setControl(i, i == 0 ? 7 : 2);
        stats.setTeam(i, i);
        stats.setFactionTypeName(i, "highguard");
        stats.setPlayerName(i, i == 0 ? "Winner" : "Loser");
        stats.setPlayerColor(i, Shared::Graphics::Vec3f(1.0f, 0.0f, 0.0f));
    }
    stats.setVictory(0, true);
    // Five kills against three, so the row of kills has a single best value, in column 1.
    for (int k = 0; k < 5; ++k) stats.addKill(0, true, true);
    for (int k = 0; k < 3; ++k) stats.addKill(1, true, true);
    // The pointer is kept for the calls below, but it is used only while this screen is the
    // program's state.
    BattleEnd *screen = new BattleEnd(program, stats, nullptr);
    program->setState(screen);
    for (int frame = 0; frame < 3; ++frame) screen->render();

    const int yellow[3] = {217, 204, 18};
    // The box is 95 wide in a column of 100: column 1 covers x 180 to 275 and column 2 starts at
    // 280, so a neighbour's text is not counted. It reaches from 4 below the row's y to 18 above
    // it.
    const auto highlighted = [&](int column, int y) {
        const int x = 80 + 100 * column;
        return pixelsNear(x, y - 4, x + 95, y + 18, yellow[0], yellow[1], yellow[2]);
    };
    const auto white = [&](int column, int y) {
        const int x = 80 + 100 * column;
        return pixelsNear(x, y - 4, x + 95, y + 18, 255, 255, 255);
    };
    // Run twice with the same limits, so the captured picture has to show what the full drawing
    // showed. The limit is 10 pixels for words but 3 for the kills, which are a single digit.
    const auto expectTable = [&](const char *phase) {
        EXPECT_GT(highlighted(1, 460), 10) << phase << ": the winner's Victory";
        EXPECT_EQ(0, highlighted(2, 460)) << phase << ": the loser's Defeat is white";
        EXPECT_GT(white(2, 460), 10) << phase;
        EXPECT_GT(highlighted(1, 300), 3) << phase << ": the most kills";
        EXPECT_EQ(0, highlighted(2, 300)) << phase;
        EXPECT_GT(white(2, 300), 3) << phase;
        EXPECT_GT(pixelsNear(180, 496, 275, 518, 255, 0, 0), 10) << phase << ": the name in the player's colour";
        EXPECT_EQ(0, pixelsNear(380, 100, 480, 520, 255, 255, 255)) << phase << ": no third column";
    };
    expectTable("drawn in full");
    EXPECT_EQ(nullptr, screen->getCapturedScreen());
    // These 299 frames bring the total to 302, just past the 300 after which the picture exists;
    // the render after them is the first one checked as drawn from it.
    for (int frame = 3; frame < 302; ++frame) screen->render();
    ASSERT_NE(nullptr, screen->getCapturedScreen()) << "the picture is taken after 300 full frames";
    screen->render();
    expectTable("drawn from the picture");

    // The exit button (centred, 80 above the bottom) leads to the main menu.
    screen->mouseDownLeft(500, 90);
    // The cast gives null for a state of another type, so a click that missed the button fails at
    // the assertion below.
    MainMenu *menu = dynamic_cast<MainMenu *>(program->getState());
    ASSERT_NE(nullptr, menu);
    menu->render();
    EXPECT_GT(pixelsNear(300, 360, 700, 400, 255, 255, 255), 20) << "the stand-in says what it is";
    // Leaves the program in the state the suite's setup gave it, not in the menu.
    program->setState(new StartupState(program));
}

}  // namespace
