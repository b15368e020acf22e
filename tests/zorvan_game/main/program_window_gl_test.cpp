// The program with its window and the game renderer on a live OpenGL context
// (run under Xvfb): the start sets the renderer up and the program's end
// releases what it made, the base frame draws the box and the pointer over
// the cleared frame, and the window's keys, given as SDL events to the event
// pump, switch the debug overlay, the window mode and take screenshots; the
// battle-end screen draws a finished match's table and leads to the main menu.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "program_window_start.h"
#include "../graphics/renderer_fixture.h"
#include "facilities/game_paths.h"
#include "facilities/graphic_component.h"
#include "facilities/text_fit.h"
#include "gl_driver_pin.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "global/metrics.h"
#include "graphics/font.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/font_text.h"
#include "graphics/gl/texture_gl.h"
#include "graphics/pixmap2d.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "main/battle_end.h"
#include "main/main_window.h"
#include "main/program/program.h"
#include "main/program/startup_state.h"
#include "menu/main_menu.h"
#include "menu/menu_state_root.h"
#include "platform/common/file_utils.h"
#include "util/headless_mode.h"

using Zorvan::Game::CoreData;
using Zorvan::Game::MainWindow;
using Zorvan::Game::Metrics;
using Zorvan::Game::Program;
using Zorvan::Game::Renderer;
using Zorvan::Game::StartupState;
using namespace Zorvan::Game;

namespace {

GLuint glName(const Shared::Graphics::Texture2D *texture) {
    return dynamic_cast<const Shared::Graphics::Gl::TextureGl *>(texture)->getHandle();
}

struct Pixel {
    int r, g, b;
};

// The game's start as the main body makes it, at the virtual screen's size
// so that one virtual unit is one pixel of the read-back frame. The renderer
// and the shared assets are the process's own, set up once: the program and
// its window are made once for all the tests of a process, and the test of
// the program's end comes last.
class ProgramWindow : public testing::Test {
protected:
    static constexpr int screenW = 1000;
    static constexpr int screenH = 750;

    static void SetUpTestSuite() {
        if (!start.beginSettings(screenW, screenH)) return;
        folder = start.folder;
        Zorvan::Game::Config &config = ZorvanTest::shippedGameConfig();
        config.setString("ScreenShotFileType", "tga", true);
        start.open();
        program = start.program;
        window = start.window;
        CoreData::getInstance().setMessageReporter([](const std::string &text) { messages().push_back(text); });
        program->setState(new StartupState(program));
    }
    static void TearDownTestSuite() {
        start.close();
        window = nullptr;
        program = nullptr;
        folder = nullptr;
    }
    void SetUp() override {
        if (window == nullptr || window->getProgram() == nullptr) GTEST_SKIP() << "no display, or the program ended";
        state = dynamic_cast<StartupState *>(program->getState());
        ASSERT_NE(nullptr, state);
    }

    static std::vector<std::string> &messages() {
        static std::vector<std::string> reported;
        return reported;
    }

    static Pixel pixelAt(int x, int y) {
        const std::vector<unsigned char> rgb = ZorvanTest::readFrameRect(x, y, x + 1, y + 1);
        return {rgb[0], rgb[1], rgb[2]};
    }
    static bool near(const Pixel &pixel, int r, int g, int b) {
        return std::abs(pixel.r - r) <= 3 && std::abs(pixel.g - g) <= 3 && std::abs(pixel.b - b) <= 3;
    }
    static int whiteInRect(int left, int bottom, int right, int top) {
        const std::vector<unsigned char> rgb = ZorvanTest::readFrameRect(left, bottom, right, top);
        int count = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) count += (rgb[i] > 150 && rgb[i + 1] > 150 && rgb[i + 2] > 150);
        return count;
    }
    // One frame of the current state, as the main loop draws it.
    void drawFrame() { program->getState()->render(); }

    static void pressKey(SDL_Keycode key, SDL_Keymod modifiers = KMOD_NONE) {
        ZorvanTest::pushKeyDown(key, modifiers);
    }

    static ZorvanTest::ProgramWindowStart start;
    static ZorvanTest::TempDir *folder;
    static Program *program;
    static MainWindow *window;
    StartupState *state = nullptr;
};

ZorvanTest::ProgramWindowStart ProgramWindow::start;
ZorvanTest::TempDir *ProgramWindow::folder = nullptr;
Program *ProgramWindow::program = nullptr;
MainWindow *ProgramWindow::window = nullptr;

// Pixels of a rectangle of the frame whose colour is near (r, g, b).
int pixelsNear(int left, int bottom, int right, int top, int r, int g, int b) {
    const std::vector<unsigned char> rgb = ZorvanTest::readFrameRect(left, bottom, right, top);
    int count = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        count += std::abs(rgb[i] - r) <= 40 && std::abs(rgb[i + 1] - g) <= 40 && std::abs(rgb[i + 2] - b) <= 40;
    }
    return count;
}

const Pixel startupColour{StartupState::clearRed, StartupState::clearGreen, StartupState::clearBlue};

}  // namespace

TEST_F(ProgramWindow, TheStartSetsTheRendererUpForTheWindow) {
    ASSERT_EQ(&Renderer::getInstance(), Renderer::getInitialised());
    EXPECT_EQ(screenW, Metrics::getInstance().getScreenW());
    EXPECT_EQ(screenH, Metrics::getInstance().getScreenH());
    Shared::Graphics::Texture2D *button = CoreData::getInstance().getButtonBigTexture();
    ASSERT_NE(nullptr, button) << (messages().empty() ? "" : messages().front());
    EXPECT_TRUE(glIsTexture(glName(button)));
    EXPECT_NE(nullptr, CoreData::getInstance().getMenuFontNormal());
}

TEST_F(ProgramWindow, TheBaseFrameDrawsTheBoxAndThePointerOverTheClearedFrame) {
    state->mouseMove(700, 150, nullptr);
    drawFrame();
    EXPECT_TRUE(near(pixelAt(500, 375), startupColour.r, startupColour.g, startupColour.b))
        << "no box before a message";
    EXPECT_TRUE(near(pixelAt(100, 600), startupColour.r, startupColour.g, startupColour.b));

    program->showMessage("The map could not be read");
    // The box's button fades in with every widget over the loop's first 100
    // update steps; the box itself does not fade.
    for (int step = 0; step < 100; ++step) {
        Zorvan::Game::GraphicComponent::update();
    }
    drawFrame();
    // The box's body: black at 0.8 over the start colour, from (325, 235) to (675, 515).
    const Pixel body = pixelAt(340, 300);
    EXPECT_TRUE(near(body, startupColour.r / 5, startupColour.g / 5, startupColour.b / 5))
        << body.r << "," << body.g << "," << body.b;
    EXPECT_TRUE(near(pixelAt(320, 300), startupColour.r, startupColour.g, startupColour.b)) << "left of the box";
    EXPECT_TRUE(near(pixelAt(340, 520), startupColour.r, startupColour.g, startupColour.b)) << "above the box";
    EXPECT_GT(whiteInRect(340, 455, 660, 490), 30) << "the text, 50 below the box's top";
    const Pixel button = pixelAt(500, 262);
    EXPECT_FALSE(near(button, body.r, body.g, body.b)) << "the button, 25 above the box's bottom";

    // The pointer: a dim red triangle half over the frame, tip at the mouse,
    // with a bright orange outline.
    const Pixel inside = pixelAt(710, 140);
    EXPECT_TRUE(near(inside, (102 + startupColour.r) / 2, (51 + startupColour.g) / 2, (51 + startupColour.b) / 2))
        << inside.r << "," << inside.g << "," << inside.b;
    const Pixel outline = pixelAt(710, 145);
    EXPECT_GT(outline.r, 200);
    EXPECT_LT(outline.b, 80);
    EXPECT_TRUE(near(pixelAt(690, 150), startupColour.r, startupColour.g, startupColour.b)) << "left of the tip";

    // Escape closes the box; the next frame shows the colour again.
    SDL_KeyboardEvent escape{};
    escape.keysym.sym = SDLK_ESCAPE;
    window->eventKeyDown(escape);
    drawFrame();
    EXPECT_TRUE(near(pixelAt(340, 300), startupColour.r, startupColour.g, startupColour.b));
}

TEST_F(ProgramWindow, TheDebugKeyShowsTheFrameRateAndWithAltCyclesTheLevel) {
    Renderer &renderer = Renderer::getInstance();
    for (int i = 0; i < 30; ++i) state->countFrame();
    state->tick();
    drawFrame();
    EXPECT_EQ(0, whiteInRect(5, 5, 120, 40));

    pressKey(SDLK_F4);
    EXPECT_TRUE(renderer.getShowDebugUI());
    drawFrame();
    EXPECT_GT(whiteInRect(5, 5, 120, 40), 10) << "\"FPS: 30\" at the bottom left";

    pressKey(SDLK_F4);
    EXPECT_FALSE(renderer.getShowDebugUI());
    drawFrame();
    EXPECT_EQ(0, whiteInRect(5, 5, 120, 40));

    // With Alt the pump takes F4 as the end of the program, so the level
    // switch is given to the window directly.
    SDL_KeyboardEvent altF4{};
    altF4.keysym.sym = SDLK_F4;
    altF4.keysym.mod = KMOD_LALT;
    std::vector<int> levels;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i) {
        window->eventKeyDown(altF4);
        levels.push_back(renderer.getDebugUILevel());
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ((std::vector<int>{3, 1, 3}), levels);
    EXPECT_NE(std::string::npos, printed.find("**Cycled Debug UI level to: 1\n")) << printed;
    EXPECT_FALSE(renderer.getShowDebugUI());
}

TEST_F(ProgramWindow, AltEnterSwitchesToFullScreenAndBackAndRemakesTheTextures) {
    Shared::Platform::Window::setAllowAltEnterFullscreenToggle(true);
    Renderer &renderer = Renderer::getInstance();
    Shared::Graphics::Texture2D *texture = renderer.newTexture2D(Zorvan::Game::rsGlobal);
    texture->getPixmap()->init(4, 4, 3);
    const float red[] = {1, 0, 0};
    texture->getPixmap()->setPixels(red, 3);
    renderer.initTexture(Zorvan::Game::rsGlobal, texture);
    // Changed pixels reach the driver only when the texture is made again.
    const float green[] = {0, 1, 0};
    texture->getPixmap()->setPixels(green, 3);

    const bool wasFullscreen = Shared::Platform::Window::getFullscreenState();
    pressKey(SDLK_RETURN, KMOD_LALT);
    EXPECT_NE(wasFullscreen, Shared::Platform::Window::getFullscreenState());
    EXPECT_EQ(window->getClientWidth(), Metrics::getInstance().getScreenW());
    EXPECT_EQ(window->getClientHeight(), Metrics::getInstance().getScreenH());

    renderer.reset2d();
    renderer.renderTexturedQuad(0, 0, 100, 100, texture, 1.0f);
    const Pixel drawn = pixelAt(5, 5);
    EXPECT_TRUE(drawn.g > 200 && drawn.r < 50) << drawn.r << "," << drawn.g << "," << drawn.b;

    // An auto-repeat of the held keys does not switch again; a new press
    // goes back to the window of the settings' size.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    pressKey(SDLK_RETURN, KMOD_LALT);
    EXPECT_EQ(wasFullscreen, Shared::Platform::Window::getFullscreenState());
    EXPECT_EQ(screenW, Metrics::getInstance().getScreenW());
    EXPECT_EQ(screenH, Metrics::getInstance().getScreenH());
    Shared::Platform::Window::setAllowAltEnterFullscreenToggle(false);
}

TEST_F(ProgramWindow, TheScreenshotKeySkipsANameTheRendererHasQueued) {
    Renderer &renderer = Renderer::getInstance();
    std::atomic<bool> released{false};
    renderer.setScreenshotWriter([&released](const Shared::Graphics::Pixmap2D &pixmap, const std::string &path) {
        while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pixmap.save(path);
    });
    const std::string screens = folder->file("screens/");
    Shared::PlatformCommon::createDirectoryPaths(screens);
    drawFrame();
    // The writer holds a first shot; a second then waits in the queue under
    // the name the key's count starts at.
    ASSERT_TRUE(renderer.saveScreen(folder->file("first.tga")));
    for (int i = 0; i < 500 && renderer.getSaveScreenQueueSize() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(0, renderer.getSaveScreenQueueSize());
    ASSERT_TRUE(renderer.saveScreen(screens + "screen1.tga"));
    pressKey(SDLK_F12);
    EXPECT_EQ(2, renderer.getSaveScreenQueueSize());
    EXPECT_TRUE(renderer.isSaveScreenQueued(screens + "screen2.tga"));

    released = true;
    for (int i = 0; i < 500 && renderer.getSaveScreenQueueSize() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    renderer.setScreenshotWriter(
        [](const Shared::Graphics::Pixmap2D &pixmap, const std::string &path) { pixmap.save(path); });
    EXPECT_TRUE(Shared::PlatformCommon::isFileReadable(screens + "screen1.tga"));
    EXPECT_TRUE(Shared::PlatformCommon::isFileReadable(screens + "screen2.tga"));
}

namespace {

// The statistics of a match on twin_fords: a human (entry 0) on team 1
// against a computer player on team 2.
Stats humanAgainstComputer(const std::string &human, const std::string &computer) {
    Stats stats;
    stats.init(2, 0, "Twin fords", "emberfield");
    for (int i = 0; i < 2; ++i) {
        stats.setControl(i, i == 0 ? 7 : 2);
        stats.setTeam(i, i);
        stats.setPlayerName(i, i == 0 ? human : computer);
    }
    return stats;
}

}  // namespace

// The battle-end screen of a finished match: its table, drawn in full and
// then from its picture, and its exit button to the main menu's stand-in.
// Column k of the table starts at x = 80 + 100 k; a row's text sits on its y.
TEST_F(ProgramWindow, TheBattleEndScreenShowsTheMatchAndHighlightsTheBest) {
    Stats stats = humanAgainstComputer("Winner", "Loser");
    for (int i = 0; i < 2; ++i) {
        stats.setFactionTypeName(i, "highguard");
        stats.setPlayerColor(i, Shared::Graphics::Vec3f(1.0f, 0.0f, 0.0f));
    }
    stats.setVictory(0, true);
    stats.setVictory(1, false);
    for (int k = 0; k < 5; ++k) stats.addKill(0, true, true);
    for (int k = 0; k < 3; ++k) stats.addKill(1, true, true);
    BattleEnd *screen = new BattleEnd(program, stats, nullptr);
    program->setState(screen);
    for (int frame = 0; frame < 3; ++frame) screen->render();

    const int yellow[3] = {217, 204, 18};
    const auto highlighted = [&](int column, int y) {
        const int x = 80 + 100 * column;
        return pixelsNear(x, y - 4, x + 95, y + 18, yellow[0], yellow[1], yellow[2]);
    };
    const auto white = [&](int column, int y) {
        const int x = 80 + 100 * column;
        return pixelsNear(x, y - 4, x + 95, y + 18, 255, 255, 255);
    };
    const auto expectTable = [&](const char *phase) {
        EXPECT_GT(highlighted(1, 460), 10) << phase << ": the winner's Victory";
        EXPECT_EQ(0, highlighted(2, 460)) << phase << ": the loser's Defeat is white";
        EXPECT_GT(white(2, 460), 10) << phase;
        EXPECT_GT(highlighted(1, 300), 3) << phase << ": the most kills";
        EXPECT_EQ(0, highlighted(2, 300)) << phase;
        EXPECT_GT(white(2, 300), 3) << phase;
        EXPECT_GT(pixelsNear(180, 496, 275, 518, 255, 0, 0), 10) << phase << ": the name in the player's colour";
        EXPECT_EQ(0, pixelsNear(380, 100, 480, 520, 255, 255, 255)) << phase << ": no third column";
        // The labels end before the first column: "Resources harvested" is
        // the longest.
        EXPECT_EQ(0, pixelsNear(174, 100, 180, 520, 255, 255, 255)) << phase << ": no label runs into the values";
        EXPECT_GT(pixelsNear(20, 176, 174, 198, 255, 255, 255), 20) << phase << ": the harvest's label";
    };
    expectTable("drawn in full");
    EXPECT_EQ(nullptr, screen->getCapturedScreen());
    for (int frame = 3; frame < 302; ++frame) screen->render();
    ASSERT_NE(nullptr, screen->getCapturedScreen()) << "the picture is taken after 300 full frames";
    screen->render();
    expectTable("drawn from the picture");

    // The exit button (centred, 80 above the bottom) leads to the main menu.
    screen->mouseDownLeft(500, 90);
    MainMenu *menu = dynamic_cast<MainMenu *>(program->getState());
    ASSERT_NE(nullptr, menu);
    EXPECT_NE(nullptr, dynamic_cast<MenuStateRoot *>(menu->getCurrentScreen())) << "the menus open on the top menu";
    program->setState(new StartupState(program));
}


// The end screen shows a name's first 11 characters, whole: a name of 16
// letters of two bytes each draws as its first 11 do, and far more of it
// than its first five (what a cut at 11 bytes left, with a broken sixth).
// The letters are narrow ones, so that 11 of them fit the column (a wider
// text is fitted to its column, as battle_end_columns_gl_test.cpp reads).
TEST_F(ProgramWindow, TheEndScreenShowsTheFirstElevenCharactersOfAName) {
    const auto drawnName = [&](int letters) {
        std::string name;
        for (int letter = 0; letter < letters; ++letter) name += "\xD1\x96";  // Cyrillic i
        Stats stats = humanAgainstComputer(name, "");
        stats.setPlayerColor(0, Shared::Graphics::Vec3f(1.0f, 0.0f, 0.0f));
        BattleEnd *screen = new BattleEnd(program, stats, nullptr);
        program->setState(screen);
        for (int frame = 0; frame < 3; ++frame) screen->render();
        // The name's row, from its column to the window's edge.
        return pixelsNear(180, 490, 1000, 520, 255, 0, 0);
    };
    const int sixteen = drawnName(16);
    const int eleven = drawnName(11);
    const int five = drawnName(5);
    EXPECT_GT(five, 10) << "the name is drawn";
    EXPECT_EQ(eleven, sixteen);
    EXPECT_GT(sixteen, five * 3 / 2) << sixteen << " lit points against " << five;
    program->setState(new StartupState(program));
}

// A human player the computer replaced shows three control lines (the
// control, the computer that took over, its multiplier); they stay in the
// gap between the result and the faction rows, so that nothing of them is
// drawn over the faction names (here the replaced player's is empty).
TEST_F(ProgramWindow, AReplacedPlayersControlLinesStayAboveTheFactionRow) {
    Stats stats = humanAgainstComputer("Leaver", "Stayer");
    for (int i = 0; i < 2; ++i) stats.setResourceMultiplier(i, 1.0f);
    stats.setFactionTypeName(1, "highguard");
    stats.setPlayerLeftBeforeEnd(0, 400);
    BattleEnd *screen = new BattleEnd(program, stats, nullptr);
    program->setState(screen);
    for (int frame = 0; frame < 3; ++frame) screen->render();

    // Column 1 starts at x 180; the faction row's text sits on y 380, the
    // result row's on 460.
    EXPECT_EQ(0, pixelsNear(180, 372, 275, 400, 255, 255, 255)) << "nothing over the faction row";
    EXPECT_GT(pixelsNear(180, 402, 275, 456, 255, 255, 255), 40) << "the three control lines";
    EXPECT_GT(pixelsNear(280, 372, 375, 400, 255, 255, 255), 10) << "the other column's faction";
    program->setState(new StartupState(program));
}


// A match another player left, then left undecided: the leaver's column
// tells when under the name, in the player's colour; nobody's result is
// drawn as a victory.
TEST_F(ProgramWindow, TheEndScreenOfAnUndecidedMatchTellsWhenAPlayerLeft) {
    Stats stats = humanAgainstComputer("Stayer", "Leaver");
    stats.setControl(1, 5);
    for (int i = 0; i < 2; ++i) stats.setPlayerColor(i, Shared::Graphics::Vec3f(0.0f, 1.0f, 0.0f));
    stats.setPlayerLeftBeforeEnd(1, 400);
    BattleEnd *screen = new BattleEnd(program, stats, nullptr);
    program->setState(screen);
    for (int frame = 0; frame < 3; ++frame) screen->render();

    // Column k starts at x = 80 + 100 k; the name sits on y 500, the time
    // on the line under it, the result on 460.
    EXPECT_GT(pixelsNear(180, 496, 275, 518, 0, 255, 0), 10) << "the stayer's name";
    EXPECT_EQ(0, pixelsNear(180, 478, 275, 495, 0, 255, 0)) << "no time under the stayer's name";
    EXPECT_GT(pixelsNear(280, 478, 375, 495, 0, 255, 0), 10) << "the time under the leaver's name";
    for (int column = 1; column <= 2; ++column) {
        const int x = 80 + 100 * column;
        SCOPED_TRACE(column);
        EXPECT_STREQ("ResultUndecided", BattleEnd::resultKey(stats, column - 1));
        EXPECT_GT(pixelsNear(x, 456, x + 95, 478, 255, 255, 255), 10) << "the result's word, in white";
        EXPECT_EQ(0, pixelsNear(x, 456, x + 95, 478, 217, 204, 18)) << "not a victory's yellow";
    }
    program->setState(new StartupState(program));
}

// A joiner's name in three scripts, in the interface's 2D and 3D fonts: its
// Chinese characters are drawn with their own glyphs, not the box of a
// character no font has (private use U+E000), and the text ends where its
// measure, which fits texts to their widgets, says.
TEST_F(ProgramWindow, ANameInAnyScriptIsDrawnInItsOwnGlyphsAsWideAsMeasured) {
    const std::string latin = "J\xC3\xBCrgen \xD0\x96\xD1\x83\xD0\xBA ";
    const std::string name = latin + "\xE4\xB8\xAD\xE6\x96\x87";
    const std::string boxes = latin + "\xEE\x80\x80\xEE\x80\x80";
    Renderer &renderer = Renderer::getInstance();
    const int x = 100, y = 300;
    struct Drawn {
        std::vector<unsigned char> rgb;
        int right = -1;  // the rightmost lit column, -1 when none
    };
    const auto draw = [&](Shared::Graphics::Font *font, const std::string &text) {
        renderer.reset2d();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        if (auto *font3D = dynamic_cast<Shared::Graphics::Font3D *>(font)) {
            renderer.renderText3D(text, font3D, Shared::Graphics::Vec3f(1, 1, 1), x, y, false);
        } else {
            renderer.renderText(text, dynamic_cast<Shared::Graphics::Font2D *>(font), Shared::Graphics::Vec3f(1, 1, 1),
                                x, y, false);
        }
        Drawn drawn{ZorvanTest::readFrameRect(0, y - 20, screenW, y + 40), -1};
        for (size_t i = 0; i + 2 < drawn.rgb.size(); i += 3) {
            if (drawn.rgb[i] > 64 || drawn.rgb[i + 1] > 64 || drawn.rgb[i + 2] > 64) {
                drawn.right = std::max(drawn.right, static_cast<int>(i / 3) % screenW);
            }
        }
        return drawn;
    };
    CoreData &data = CoreData::getInstance();
    for (Shared::Graphics::Font *font : {data.getMenuFontBig(), data.getMenuFontBig3D(), data.getConsoleFont3D()}) {
        ASSERT_NE(nullptr, font);
        ASSERT_NE(nullptr, font->getTextHandler()) << font->getFontUniqueId();
        SCOPED_TRACE(font->getFontUniqueId());
        const Drawn drawnName = draw(font, name);
        const Drawn drawnBoxes = draw(font, boxes);
        EXPECT_TRUE(drawnName.rgb != drawnBoxes.rgb) << "the Chinese characters are drawn as boxes";
        // The 3D texts are drawn at the font scale, as they are measured; 2D
        // texts at their back end's advance.
        const bool is3D = dynamic_cast<Shared::Graphics::Font3D *>(font) != nullptr;
        const float width = is3D ? font->getMetrics()->getTextWidth(name) : font->getTextHandler()->Advance(name.c_str());
        EXPECT_NEAR(x + width, drawnName.right + 1, 2.0f);
        if (is3D) {
            EXPECT_EQ(name, cutToWidth(font, name, static_cast<int>(width) + 1));
            EXPECT_NE(name, cutToWidth(font, name, static_cast<int>(width) - 4));
        }
    }
}

// Last: it ends the program of the process's other tests.
TEST_F(ProgramWindow, TheProgramsEndReleasesTheRenderersTextures) {
    Renderer &renderer = Renderer::getInstance();
    const GLuint name = glName(CoreData::getInstance().getButtonBigTexture());
    ASSERT_TRUE(glIsTexture(name));
    // The error path deletes the program while the window, and with it the
    // OpenGL context, stays.
    delete program;
    EXPECT_EQ(nullptr, window->getProgram());
    EXPECT_EQ(nullptr, Renderer::getInitialised());
    EXPECT_TRUE(renderer.isEnded());
    EXPECT_FALSE(glIsTexture(name)) << "the global scope's textures end with the program";
}
