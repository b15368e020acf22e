// The shipped scenario First Watch in the game's window (under Xvfb) at the
// shipped window size and two others: every pixel that a shown box or menu
// draws on the edge of its rectangle, read back from the frame, takes both
// buttons' clicks given through the program's event pump: a right click
// there gives the selection no order, a left one starts no selection on the
// map. Widget rectangles are in virtual units, which no window size but
// 1000 x 750 maps one to one on pixels.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "facilities/graphic_button.h"
#include "facilities/graphic_component.h"
#include "facilities/graphic_message_box.h"
#include "facilities/popup_menu.h"
#include "game/console/console.h"
#include "game/game.h"
#include "game/script/script_manager.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/game_settings.h"
#include "global/lang.h"
#include "gui/gui.h"
#include "gui/selection.h"
#include "main/program/startup_state.h"
#include "network/network_manager.h"
#include "first_watch_in_window.h"
#include "program_window_start.h"
#include "type_instances/faction.h"
#include "type_instances/unit.h"
#include "types/unit_type.h"
#include "world/world.h"

using namespace Zorvan::Game;

namespace {

struct WindowSize {
    int w, h;
};

struct Pixel {
    int x, row;  // row counted from the window's bottom
};

class BoxFrameClicks : public testing::TestWithParam<WindowSize> {
protected:
    static void openWindow(const WindowSize &size) {
        if (start.window != nullptr && opened.w == size.w && opened.h == size.h) return;
        if (start.window != nullptr) start.close();
        if (!start.beginSettings(size.w, size.h)) return;
        Config &config = ZorvanTest::shippedGameConfig();
        config.setBool("MouseMoveScrollsWorld", false, true);
        config.setBool("AutoTest", false, true);
        start.open();
        opened = size;
    }
    static void TearDownTestSuite() {
        if (start.window != nullptr) start.close();
    }

    void SetUp() override {
        openWindow(GetParam());
        if (start.window == nullptr) GTEST_SKIP() << "no display";
        game = ZorvanTest::startFirstWatch(start.program);
        ASSERT_NE(nullptr, game);
        scripts = game->getWorld()->getScriptManager();
        frame();
        // The pikeman selected: a right click on the map sends him there.
        Faction *own = game->getWorld()->getFaction(0);
        for (int i = 0; i < own->getUnitCount() && selected == nullptr; ++i) {
            if (own->getUnit(i)->getType()->getName(false) == "pikeman") selected = own->getUnit(i);
        }
        ASSERT_NE(nullptr, selected);
        game->getSelection()->clear();
        game->getSelection()->select(selected, false);
    }
    void TearDown() override { ZorvanTest::endFirstWatch(start.program); }

    void frame() { ZorvanTest::drawMatchFrame(*game); }
    std::vector<unsigned char> readWindow() {
        frame();
        return ZorvanTest::readFrameRect(0, 0, opened.w, opened.h);
    }
    // One button event at a pixel through the program's event pump.
    void pushButton(Uint32 type, Uint8 button, const Pixel &at) {
        SDL_Event event{};
        event.type = type;
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = at.x;
        event.button.y = opened.h - 1 - at.row;
        ASSERT_EQ(1, SDL_PushEvent(&event));
        EXPECT_TRUE(Shared::Platform::Window::handleEvent());
    }

    // The pixels of the widget's frame, read back: in each row the first and
    // the last pixel, in each column the lowest and the highest, that differ
    // from the frame without it and begin a run of three that do (a world
    // that moves meanwhile changes a lone pixel here and there). Searched
    // from the pixel left of (below) the one the rectangle's left (bottom)
    // edge falls on to the one its right (top) edge falls on: a frame drawn
    // on its edges' lines lands there, and beyond a list's header letters
    // reach over its top.
    std::vector<Pixel> drawnEdge(const GraphicComponent &widget, const std::vector<unsigned char> &without,
                                 const std::vector<unsigned char> &with) const {
        const int left = std::max(0, widget.getX() * opened.w / 1000 - 1);
        const int right = std::min(opened.w - 1, (widget.getX() + widget.getW()) * opened.w / 1000);
        const int bottom = std::max(0, widget.getY() * opened.h / 750 - 1);
        const int top = std::min(opened.h - 1, (widget.getY() + widget.getH()) * opened.h / 750);
        const auto changed = [&](int x, int row) {
            if (x < left || x > right || row < bottom || row > top) return false;
            const size_t at = (static_cast<size_t>(row) * opened.w + x) * 3;
            return std::abs(without[at] - with[at]) + std::abs(without[at + 1] - with[at + 1]) +
                       std::abs(without[at + 2] - with[at + 2]) >
                   6;
        };
        std::set<std::pair<int, int>> edge;
        const auto firstRun = [&](int x, int row, int dx, int drow, int steps) {
            for (int i = 0; i < steps; ++i, x += dx, row += drow) {
                if (changed(x, row) && changed(x + dx, row + drow) && changed(x + 2 * dx, row + 2 * drow)) {
                    edge.insert({x, row});
                    return;
                }
            }
        };
        for (int row = bottom; row <= top; ++row) {
            firstRun(left, row, 1, 0, right - left + 1);
            firstRun(right, row, -1, 0, right - left + 1);
        }
        for (int x = left; x <= right; ++x) {
            firstRun(x, bottom, 0, 1, top - bottom + 1);
            firstRun(x, top, 0, -1, top - bottom + 1);
        }
        std::vector<Pixel> pixels;
        for (const auto &at : edge) pixels.push_back({at.first, at.second});
        return pixels;
    }

    // Every edge pixel of the shown widget takes a right click (no order, no
    // "invalid position" line) and a left one (no selection rectangle on the
    // map, the selection kept); a pixel on one of its buttons (a list's
    // entries reach its sides) is left to the right click, as a left click
    // there carries the entry out.
    void expectEveryEdgePixelTakesItsClicks(const GraphicComponent &widget,
                                            const std::vector<const GraphicComponent *> &buttons,
                                            const std::vector<unsigned char> &without,
                                            const std::vector<unsigned char> &with) {
        const std::vector<Pixel> edge = drawnEdge(widget, without, with);
        const int perimeter = 2 * (widget.getW() * opened.w / 1000 + widget.getH() * opened.h / 750);
        // Where the world behind is as dark as the box's face (a black corner
        // of the frame over the unexplored land), the box changes nothing to
        // read.
        ASSERT_GT(static_cast<int>(edge.size()), perimeter / 2) << "the widget's frame is drawn";
        ASSERT_LT(static_cast<int>(edge.size()), perimeter * 11 / 10) << "and nothing else";
        const auto onAButton = [&](const Pixel &at) {
            for (const GraphicComponent *button : buttons) {
                if (at.x >= button->getX() * opened.w / 1000 - 2 &&
                    at.x <= (button->getX() + button->getW()) * opened.w / 1000 + 2 &&
                    at.row >= button->getY() * opened.h / 750 - 2 &&
                    at.row <= (button->getY() + button->getH()) * opened.h / 750 + 2) {
                    return true;
                }
            }
            return false;
        };
        int through = 0;
        std::string first;
        for (const Pixel &at : edge) {
            const size_t ordersBefore = requestedOrders();
            const size_t consoleBefore = game->getConsole()->getLines().size();
            pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, at);
            pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, at);
            bool reached = requestedOrders() != ordersBefore || game->getConsole()->getLines().size() != consoleBefore;
            if (!onAButton(at)) {
                pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, at);
                reached = reached || game->getGui()->isSelecting();
                pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, at);
                reached = reached || game->getSelection()->getCount() != 1;
            }
            if (reached && through++ == 0) {
                first = "pixel " + std::to_string(at.x) + ", row " + std::to_string(at.row);
            }
            if (game->getSelection()->getCount() != 1) {
                game->getSelection()->clear();
                game->getSelection()->select(selected, false);
            }
        }
        EXPECT_EQ(0, through) << "of " << edge.size() << " edge pixels; the first: " << first
                              << "; the widget at x " << widget.getX() << ", y " << widget.getY() << ", w "
                              << widget.getW() << ", h " << widget.getH();
    }
    static size_t requestedOrders() {
        GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(false);
        return network != nullptr ? network->getRequestedCommands().size() : 0;
    }

    static ZorvanTest::ProgramWindowStart start;
    static WindowSize opened;
    Game *game = nullptr;
    ScriptManager *scripts = nullptr;
    Unit *selected = nullptr;
};

ZorvanTest::ProgramWindowStart BoxFrameClicks::start;

std::vector<const GraphicComponent *> entriesOf(const PopupMenu &menu) {
    std::vector<const GraphicComponent *> entries;
    for (const GraphicButton &entry : menu.getButtons()) entries.push_back(&entry);
    return entries;
}
WindowSize BoxFrameClicks::opened{0, 0};

}  // namespace

TEST_P(BoxFrameClicks, EveryPixelOnTheEdgeOfAShownBoxOrMenuTakesItsClicks) {
    // The scenario's objective box, shown at the start.
    GraphicMessageBox &objective = scripts->getMessageBox();
    {
        SCOPED_TRACE("the scenario's box");
        objective.setEnabled(false);
        const std::vector<unsigned char> without = readWindow();
        objective.setEnabled(true);
        const std::vector<unsigned char> with = readWindow();
        expectEveryEdgePixelTakesItsClicks(objective, {objective.getButton(0)}, without, with);
    }
    scripts->onMessageBoxOk(true);
    const std::vector<unsigned char> bare = readWindow();
    {
        SCOPED_TRACE("the in-game menu");
        game->showInGameMenu(true);
        expectEveryEdgePixelTakesItsClicks(game->getInGameMenu(), entriesOf(game->getInGameMenu()), bare, readWindow());
        game->showInGameMenu(false);
    }
    {
        SCOPED_TRACE("the Exit game box");
        Lang &lang = Lang::getInstance();
        game->showMessageBox(lang.getString("ExitBattleQuestion"), lang.getString("ExitGameMenu"), false);
        const GraphicMessageBox &question = game->getMainMessageBox();
        expectEveryEdgePixelTakesItsClicks(question, {question.getButton(0), question.getButton(1)}, bare,
                                           readWindow());
        game->showMessageBox(lang.getString("ExitBattleQuestion"), lang.getString("ExitGameMenu"), true);
        ASSERT_FALSE(game->getMainMessageBox().getEnabled());
    }
    {
        SCOPED_TRACE("the list of teams to join");
        game->getGameSettings()->setNetworkPlayerName(1, "Bravo");
        game->setFlagTypes1(game->getGameSettings()->getFlagTypes1() | flagAllowTeamSwitching);
        game->buildInGameMenu(false);
        game->showInGameMenu(true);
        const PopupMenu &menu = game->getInGameMenu();
        ASSERT_GE(game->getJoinTeamMenuIndex(), 0);
        const GraphicButton &entry = menu.getButtons()[static_cast<size_t>(game->getJoinTeamMenuIndex())];
        ZorvanTest::pushLeftClick((entry.getX() + entry.getW() / 2) * opened.w / 1000,
                                  (entry.getY() + entry.getH() / 2) * opened.h / 750, opened.h);
        const PopupMenu &teams = game->getSwitchTeamsMenu();
        ASSERT_TRUE(teams.getVisible() && teams.getEnabled());
        expectEveryEdgePixelTakesItsClicks(teams, entriesOf(teams), bare, readWindow());
        EXPECT_TRUE(teams.getVisible()) << "no click chose an entry";
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, BoxFrameClicks,
                         testing::Values(WindowSize{1024, 768}, WindowSize{1280, 1024}, WindowSize{800, 600},
                                         WindowSize{1920, 1080}),
                         [](const testing::TestParamInfo<WindowSize> &size) {
                             return std::to_string(size.param.w) + "x" + std::to_string(size.param.h);
                         });
