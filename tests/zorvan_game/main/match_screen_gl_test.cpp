// The shipped scenario First Watch in the game's window (under Xvfb), played
// through the program's own event pump with synthetic SDL keys and clicks
// and read back from the drawn frames: the scenario's objective box shows at
// the start, closes on its button and leaves no dead spot behind; its
// display text shows once the box is gone; the held console key shows the
// history over its dark band, the performance key the frame line, the debug
// key legible lines above the minimap; clicks that a menu or a box takes
// leave the world alone; the player's chat line is headed in faction 0's
// colour; the panel's texts stay inside the window.

#include <GL/glew.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "../game/scenario_game_settings.h"
#include "facilities/graphic_button.h"
#include "facilities/graphic_component.h"
#include "facilities/graphic_message_box.h"
#include "facilities/popup_menu.h"
#include "game/console/console.h"
#include "game/game.h"
#include "game/script/script_manager.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/metrics.h"
#include "graphics/font.h"
#include "graphics/font_metrics.h"
#include "graphics/renderer.h"
#include "gui/display.h"
#include "gui/selection.h"
#include "main/platform_services/game_server_registration.h"
#include "main/program/startup_state.h"
#include "network/network_manager.h"
#include "platform/sdl/thread.h"
#include "program_window_start.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/unit_type.h"
#include "world/map.h"
#include "world/scenario.h"
#include "world/world.h"

using namespace Zorvan::Game;

namespace {

struct Rect {
    int left, bottom, right, top;
};

// Pixels of a frame's rectangle that a test counts.
struct FrameRect {
    Rect at;
    std::vector<unsigned char> rgb;

    explicit FrameRect(const Rect &rect)
        : at(rect), rgb(ZorvanTest::readFrameRect(rect.left, rect.bottom, rect.right, rect.top)) {}

    int width() const { return at.right - at.left; }
    template <typename Test>
    int count(Test test) const {
        int found = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) found += test(rgb[i], rgb[i + 1], rgb[i + 2]);
        return found;
    }
    // The rows (from the rectangle's bottom) where the other frame differs.
    std::set<int> rowsChangedFrom(const FrameRect &other) const {
        std::set<int> rows;
        for (size_t i = 0; i < rgb.size(); i += 3) {
            const int difference = std::abs(rgb[i] - other.rgb[i]) + std::abs(rgb[i + 1] - other.rgb[i + 1]) +
                                   std::abs(rgb[i + 2] - other.rgb[i + 2]);
            if (difference > 90) rows.insert(static_cast<int>(i / 3) / width());
        }
        return rows;
    }
    int changedFrom(const FrameRect &other) const {
        int changed = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) {
            changed += std::abs(rgb[i] - other.rgb[i]) + std::abs(rgb[i + 1] - other.rgb[i + 1]) +
                           std::abs(rgb[i + 2] - other.rgb[i + 2]) >
                       90;
        }
        return changed;
    }
};

Rect rectOf(const GraphicComponent &component) {
    return {component.getX(), component.getY(), component.getX() + component.getW(),
            component.getY() + component.getH()};
}

class MatchScreen : public testing::Test {
protected:
    static constexpr int screenW = 1000;
    static constexpr int screenH = 750;

    static void SetUpTestSuite() {
        if (!start.beginSettings(screenW, screenH)) return;
        Config &config = ZorvanTest::shippedGameConfig();
        // The pointer of the shared display may rest on the window's edge,
        // which would scroll the camera away.
        config.setBool("MouseMoveScrollsWorld", false, true);
        config.setString("NetPlayerName", "WWWWWW", true);
        config.setBool("AutoTest", false, true);
        start.open();
    }
    static void TearDownTestSuite() { start.close(); }

    void SetUp() override {
        if (start.window == nullptr) GTEST_SKIP() << "no display";
        Shared::Platform::setMainThreadId();
        // As the scenario screen starts one: the local player hosts.
        registerGameServerInterface();
        NetworkManager::getInstance().init(nrServer, false);
        start.program->setState(new Game(start.program, ZorvanTest::settingsOfScenario("first_watch"), false), true);
        game = dynamic_cast<Game *>(start.program->getState());
        ASSERT_NE(nullptr, game);
        scripts = game->getWorld()->getScriptManager();
        ASSERT_NE(nullptr, scripts);
        // The widgets fade in over the loop's first 100 steps.
        for (int step = 0; step < 100; ++step) GraphicComponent::update();
        frame();
    }
    void TearDown() override {
        if (start.program != nullptr) start.program->setState(new StartupState(start.program), true);
        NetworkManager::getInstance().end();
    }

    // One frame as the main loop draws it, counted as enough frames for
    // the next selection to be computed.
    void frame() {
        game->render();
        for (int i = 0; i < 11; ++i) game->countRenderedFrame();
    }
    static SDL_Keycode boundKey(const char *action) {
        const Config *keys = Config::findInstance(cfgMainKeys);
        return keys != nullptr ? keys->getSDLKey(action) : SDLK_UNKNOWN;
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
    static void pushText(const char *text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
        ASSERT_EQ(1, SDL_PushEvent(&event));
        EXPECT_TRUE(Shared::Platform::Window::handleEvent());
    }
    static void pushMouseMove(int x, int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = screenH - y;
        ASSERT_EQ(1, SDL_PushEvent(&event));
        EXPECT_TRUE(Shared::Platform::Window::handleEvent());
    }
    // A left click at a virtual point as a player gives it: the pointer
    // goes there, a frame is drawn, then the button goes down and up.
    void click(int x, int y) {
        pushMouseMove(x, y);
        frame();
        ZorvanTest::pushLeftClick(x, y, screenH);
    }

    // Lua run in the scenario's interpreter, as its handlers run.
    void runScript(const std::string &code) { scripts->getLuaScript().loadCode(code, "test"); }

    // The objective box's button while it is shown.
    Rect boxButton() const {
        const GraphicButton *button = scripts->getMessageBox().getButton(0);
        return button != nullptr ? rectOf(*button) : Rect{0, 0, 0, 0};
    }

    // Puts one of the player's units on the cell under a virtual point, or
    // on the nearest free cell; null when none takes it.
    Unit *unitStandingAt(int x, int y) {
        Vec2i under(-1, -1);
        Renderer::getInstance().screenToCell(Vec2i(x, y), under);
        Faction *own = game->getWorld()->getFaction(0);
        Unit *unit = nullptr;
        for (int i = 0; i < own->getUnitCount() && unit == nullptr; ++i) {
            if (own->getUnit(i)->getType()->hasSkillClass(scMove)) unit = own->getUnit(i);
        }
        if (unit == nullptr || !game->getWorld()->getMap()->isInside(under)) return nullptr;
        for (int radius = 0; radius < 4; ++radius) {
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    try {
                        game->getWorld()->setUnitPosition(unit->getId(), under + Vec2i(dx, dy));
                        return unit;
                    } catch (const std::exception &) {
                        // Taken or outside: the next cell.
                    }
                }
            }
        }
        return nullptr;
    }
    Vec2i screenOf(const Unit *unit) {
        const Shared::Graphics::Vec3f screen = Renderer::getInstance().projectToScreen(unit->getCurrMidHeightVector());
        return Vec2i(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }

    static ZorvanTest::ProgramWindowStart start;
    Game *game = nullptr;
    ScriptManager *scripts = nullptr;
};

ZorvanTest::ProgramWindowStart MatchScreen::start;

bool isWhite(int r, int g, int b) { return r > 170 && g > 170 && b > 170; }

}  // namespace

TEST_F(MatchScreen, TheObjectiveShowsAtTheStartClosesAndLeavesNoDeadSpotWhereItsButtonWas) {
    ASSERT_EQ(1u, scripts->getMessageQueue().size()) << "the scenario's start queues its objective";
    ASSERT_TRUE(scripts->getMessageBox().getEnabled());
    const Rect box = rectOf(scripts->getMessageBox());
    const Rect button = boxButton();
    ASSERT_GT(button.right, button.left);
    // The box's body between its header and its button, and its text.
    const Rect body{box.left + 5, button.top + 5, box.right - 5, box.top - 5};
    const FrameRect shown(body);
    EXPECT_GT(shown.count(isWhite), 200) << "the objective's text";

    click((button.left + button.right) / 2, (button.bottom + button.top) / 2);
    EXPECT_TRUE(scripts->getMessageQueue().empty());
    EXPECT_FALSE(scripts->getMessageBox().getEnabled()) << "no message is left, so the box goes";
    frame();
    const FrameRect closed(body);
    EXPECT_LT(closed.count(isWhite), 20) << "the box is gone";

    // A unit where the button was is selected by a click there.
    const int x = (button.left + button.right) / 2;
    const int y = (button.bottom + button.top) / 2;
    Unit *unit = unitStandingAt(x, y);
    ASSERT_NE(nullptr, unit);
    frame();
    const Vec2i at = screenOf(unit);
    ASSERT_TRUE(at.x > button.left && at.x < button.right && at.y > button.bottom - 20 && at.y < button.top + 20)
        << at.x << "," << at.y;
    game->getSelection()->clear();
    click(at.x, at.y);
    ASSERT_EQ(1, game->getSelection()->getCount());
    EXPECT_EQ(unit, game->getSelection()->getUnit(0));
}

TEST_F(MatchScreen, TheDisplayTextShowsOnceTheBoxIsClosed) {
    const Rect text{200, 650, 700, 700};
    runScript("setDisplayText('WatchHeld')");
    frame();
    const FrameRect behindTheBox(text);
    scripts->onMessageBoxOk(true);
    frame();
    const FrameRect shown(text);
    runScript("clearDisplayText()");
    frame();
    const FrameRect cleared(text);
    EXPECT_LT(behindTheBox.changedFrom(cleared), 20) << "not while a message waits";
    EXPECT_GT(shown.changedFrom(cleared), 150) << "the text at (200, 660)";
    EXPECT_GE(shown.rowsChangedFrom(cleared).size(), 8u);
}

TEST_F(MatchScreen, HeldKeysShowTheHistoryTheFrameLineTheConnectionsAndLegibleDebugLines) {
    scripts->onMessageBoxOk(true);
    for (int i = 0; i < 6; ++i) game->getConsole()->addLine("A LINE OF THE HISTORY " + std::to_string(i));
    const Console &console = *game->getConsole();
    const Rect band{console.getXPos(), console.getYPos(), console.getXPos() + 900,
                    console.getYPos() + 5 * console.getLineHeight()};
    const Rect frameLine{10, 540, 300, 575};
    const Rect debugText{10, 480, 500, 600};
    const Rect bottomEdge{100, 0, 600, 5};
    frame();
    const FrameRect bandBefore(band), frameLineBefore(frameLine), debugBefore(debugText), edgeBefore(bottomEdge);

    pushKey(SDL_KEYDOWN, boundKey("ShowFullConsole"));
    frame();
    const FrameRect held(band);
    pushKey(SDL_KEYUP, boundKey("ShowFullConsole"));
    frame();
    const FrameRect released(band);
    const auto dark = [](int r, int g, int b) { return r + g + b < 90; };
    EXPECT_GT(held.count(dark), bandBefore.count(dark) + 1000)
        << "the history's band at 0.8 while the key is held";
    EXPECT_LT(released.changedFrom(bandBefore), 300) << "and gone when it is released";

    pushKey(SDL_KEYDOWN, boundKey("RenderInGamePerformance"));
    pushKey(SDL_KEYUP, boundKey("RenderInGamePerformance"));
    frame();
    const FrameRect performance(frameLine);
    pushKey(SDL_KEYDOWN, boundKey("RenderInGamePerformance"));
    pushKey(SDL_KEYUP, boundKey("RenderInGamePerformance"));
    EXPECT_GT(performance.changedFrom(frameLineBefore), 40) << "the \"Frame:\" line at y 570";

    // The host's slots ("0: Not connected", ...) beside the minimap.
    const Metrics &metrics = Metrics::getInstance();
    const int statusX = metrics.getMinimapX() + metrics.getMinimapW() + 5;
    const Rect status{statusX, metrics.getVirtualH() - 200, statusX + 300, metrics.getVirtualH() - 30};
    frame();
    const FrameRect statusBefore(status);
    // A letter reaches the match as SDL sends it: its key, then its text.
    const auto pressLetter = [](SDL_Keycode key) {
        pushKey(SDL_KEYDOWN, key);
        const char text[2] = {static_cast<char>(key), '\0'};
        pushText(text);
        pushKey(SDL_KEYUP, key);
    };
    pressLetter(boundKey("RenderNetworkStatus"));
    frame();
    const FrameRect statusShown(status);
    pressLetter(boundKey("RenderNetworkStatus"));
    EXPECT_GT(statusShown.count(isWhite), statusBefore.count(isWhite) + 100) << "the connections' lines";

    pushKey(SDL_KEYDOWN, boundKey("HotKeyShowDebug"));
    pushKey(SDL_KEYUP, boundKey("HotKeyShowDebug"));
    frame();
    const FrameRect debug(debugText), edge(bottomEdge);
    pushKey(SDL_KEYDOWN, boundKey("HotKeyShowDebug"));
    pushKey(SDL_KEYUP, boundKey("HotKeyShowDebug"));
    EXPECT_GT(debug.changedFrom(debugBefore), 300) << "ink near (10, 562)";
    EXPECT_GE(debug.rowsChangedFrom(debugBefore).size(), 30u) << "spread over several lines";
    EXPECT_LT(edge.changedFrom(edgeBefore), 10) << "nothing on the bottom edge";
}

TEST_F(MatchScreen, ClicksThatTheMenuOrItsQuestionTakeLeaveTheSelectionAlone) {
    scripts->onMessageBoxOk(true);
    Unit *citadel = game->getWorld()->getFaction(0)->getUnit(0);
    game->getSelection()->select(citadel, false);
    ASSERT_EQ(1, game->getSelection()->getCount());
    game->showInGameMenu(true);
    for (int step = 0; step < 100; ++step) GraphicComponent::update();
    const std::vector<GraphicButton> &items = game->getInGameMenu().getButtons();
    ASSERT_GE(game->getExitGameMenuIndex(), 0);
    ASSERT_LT(game->getExitGameMenuIndex(), static_cast<int>(items.size()));
    const GraphicButton &leave = items[static_cast<size_t>(game->getExitGameMenuIndex())];
    click(leave.getX() + leave.getW() / 2, leave.getY() + leave.getH() / 2);
    ASSERT_TRUE(game->getMainMessageBox().getEnabled()) << "the leave question";
    EXPECT_EQ(1, game->getSelection()->getCount()) << "the menu took the click";

    const GraphicButton *no = game->getMainMessageBox().getButton(1);
    ASSERT_NE(nullptr, no);
    click(no->getX() + no->getW() / 2, no->getY() + no->getH() / 2);
    EXPECT_FALSE(game->getMainMessageBox().getEnabled());
    EXPECT_EQ(1, game->getSelection()->getCount()) << "the question took the click";
}

TEST_F(MatchScreen, ThePlayersChatLineIsHeadedByTheirNameInFactionZerosColour) {
    scripts->onMessageBoxOk(true);
    const Console &console = *game->getConsole();
    const Rect line{console.getXPos(), console.getYPos(), console.getXPos() + 400,
                    console.getYPos() + console.getLineHeight()};
    frame();
    // faction0.tga is (220, 30, 30) throughout (ImageMagick reads it so).
    const auto red = [](int r, int g, int b) { return r > 170 && g < 80 && b < 80; };
    const int redBefore = FrameRect(line).count(red);
    pushKey(SDL_KEYDOWN, SDLK_RETURN);
    pushKey(SDL_KEYUP, SDLK_RETURN);
    ASSERT_TRUE(game->getChatManager()->getEditEnabled()) << "Return opens the chat line";
    pushText("HELLO");
    ASSERT_EQ("HELLO", game->getChatManager()->getText());
    pushKey(SDL_KEYDOWN, SDLK_RETURN);
    pushKey(SDL_KEYUP, SDLK_RETURN);
    ASSERT_FALSE(console.getLines().empty());
    EXPECT_EQ("HELLO", console.getLines().front().text);
    frame();
    EXPECT_GT(FrameRect(line).count(red), redBefore + 60) << "\"WWWWWW: \" in red";
}

TEST_F(MatchScreen, ThePanelsTextsStayInsideTheWindow) {
    scripts->onMessageBoxOk(true);
    // The first unit that describes itself in more than the panel's width.
    Faction *own = game->getWorld()->getFaction(0);
    const Metrics &metrics = Metrics::getInstance();
    const Shared::Graphics::Font *font = font3DRenderingEnabled ? CoreData::getInstance().getDisplayFont3D()
                                                                : CoreData::getInstance().getDisplayFont();
    ASSERT_NE(nullptr, font);
    bool tooWide = false;
    for (int i = 0; i < own->getUnitCount() && !tooWide; ++i) {
        game->getSelection()->clear();
        game->getSelection()->select(own->getUnit(i), false);
        game->getGui()->onSelectionChanged();
        frame();
        const std::string &text = game->getGui()->getDisplay()->getText();
        for (size_t begin = 0; begin < text.size();) {
            const size_t end = std::min(text.find('\n', begin), text.size());
            tooWide |= font->getMetrics()->getTextWidth(text.substr(begin, end - begin)) >
                       metrics.getVirtualW() - metrics.getDisplayX();
            begin = end + 1;
        }
    }
    ASSERT_TRUE(tooWide) << "a description longer than the panel is wide";
    // The last column of the window holds no text.
    const FrameRect edge(Rect{screenW - 3, metrics.getDisplayY(), screenW, metrics.getDisplayY() + 460});
    EXPECT_EQ(0, edge.count(isWhite));
}
