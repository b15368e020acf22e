// Both lobbies in the smallest window the options offer, 800x600 (run under
// Xvfb), in each shipped language: every list's value, every label of both
// lobbies' right columns and every long player name stays inside its room,
// read from the columns of pixels beside it with only that widget drawn; the
// console's long lines stay off the chat prompt and the Advanced box and are
// broken before the window's edge, read with only the console drawn; the
// computer players' multipliers and controls show their values whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../../main/program_window_start.h"
#include "lobby_screen_checks.h"
#include "facilities/graphic_check_box.h"
#include "facilities/graphic_combo_box.h"
#include "facilities/graphic_component.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_list_box.h"
#include "game/console/chat_manager.h"
#include "game/console/console.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "graphics/font.h"
#include "graphics/font_metrics.h"
#include "graphics/renderer.h"
#include "main/main_window.h"
#include "menu/lobby/menu_state_connected_game.h"
#include "menu/lobby/menu_state_custom_game.h"
#include "menu/main_menu.h"
#include "network/network_manager.h"

using namespace Zorvan::Game;

namespace {

constexpr int windowW = 800;
constexpr int windowH = 600;
// The menus' virtual screen, drawn scaled into the window.
constexpr int virtualW = 1000;

int toPixels(int units) { return units * windowW / virtualW; }

std::string repeated(const std::string &text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// Console lines wider than the window, in words and in one word of letters
// of two bytes each.
const std::string longWordsLine =
    "Jürgen Жук 中文 wrote a console line far longer than the smallest window is wide, with many more words "
    "after it, and then some more of them";
const std::string longLettersLine = "Jürgen" + repeated("Жü", 70);
// Names of 16 characters (the rule's most) wider than their column.
const std::string longPlayerNames[] = {"Großherzogin Ärg", "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ", repeated("中", 16),
                                       "WWWWWWWWWWWWWWWW"};

// The lit part of a frame read from (0, 0): left, bottom, right and top
// pixel (the right and top ones past it); all 0 when nothing is lit.
std::array<int, 4> litBounds(const std::vector<unsigned char> &rgb, int width) {
    std::array<int, 4> bounds{width, 1 << 30, -1, -1};
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        if (rgb[i] <= 40 && rgb[i + 1] <= 40 && rgb[i + 2] <= 40) continue;
        const int x = static_cast<int>(i / 3) % width;
        const int y = static_cast<int>(i / 3) / width;
        bounds = {std::min(bounds[0], x), std::min(bounds[1], y), std::max(bounds[2], x + 1),
                  std::max(bounds[3], y + 1)};
    }
    if (bounds[2] < 0) return {0, 0, 0, 0};
    return bounds;
}

class SmallWindowLobbies : public ZorvanTest::ProgramWindowTest<testing::TestWithParam<const char *>> {
protected:
    static void SetUpTestSuite() {
        program = ZorvanTest::openLobbyProgram(start, windowW, windowH,
                                               [](Config &config) { config.setString("NetPlayerName", "Sparrows", true); });
    }
    void SetUp() override {
        ProgramWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ZorvanTest::takeFreeServerPorts();
        start.window->switchLanguage(GetParam());
    }
    void TearDown() override {
        if (program != nullptr) start.window->switchLanguage("english");
    }

    // A new screen fades in: drawn at full strength after this.
    static void fadeIn() {
        for (int step = 0; step < 100; ++step) GraphicComponent::update();
    }
    // The pixels of a rectangle (pixels, from the bottom left) with only
    // what `draw` draws.
    template <typename Draw>
    std::vector<unsigned char> drawnAlone(int left, int bottom, int right, int top, Draw draw) {
        menu->render();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        draw(Renderer::getInstance());
        return ZorvanTest::readFrameRect(left, bottom, right, top);
    }
    // The lit pixels in the columns from `from` to `to` (units) over the
    // widget's rows, with only the widget drawn by `draw`.
    template <typename Draw>
    int litBeside(const GraphicComponent &widget, int from, int to, Draw draw) {
        return ZorvanTest::litPixels(drawnAlone(toPixels(from), toPixels(widget.getY()), toPixels(to),
                                                toPixels(widget.getY() + widget.getH()), draw));
    }
    // The console's lit pixels over the rectangle (units) of a widget.
    int consoleOver(const Console &console, int mode, const GraphicComponent &widget) {
        return ZorvanTest::litPixels(drawnAlone(toPixels(widget.getX()), toPixels(widget.getY()),
                                                toPixels(widget.getX() + widget.getW()),
                                                toPixels(widget.getY() + widget.getH()),
                                                [&](Renderer &renderer) { renderer.renderConsole(&console, mode); }));
    }
    // The console's lit pixels where the chat line's prompt is drawn, and
    // its lit pixels at all (none would prove nothing).
    std::pair<int, int> consoleOverPrompt(const Console &console, int mode, const ChatManager &chat) {
        const std::array<int, 4> prompt = litBounds(
            drawnAlone(0, 0, windowW, windowH, [&](Renderer &renderer) { renderer.renderChatManager(&chat); }),
            windowW);
        EXPECT_GT(prompt[2], prompt[0]) << "the prompt is drawn";
        const std::vector<unsigned char> lines =
            drawnAlone(0, 0, windowW, windowH, [&](Renderer &renderer) { renderer.renderConsole(&console, mode); });
        const std::vector<unsigned char> overPrompt =
            drawnAlone(prompt[0], prompt[1], prompt[2], prompt[3],
                       [&](Renderer &renderer) { renderer.renderConsole(&console, mode); });
        return {ZorvanTest::litPixels(overPrompt), ZorvanTest::litPixels(lines)};
    }
    // The lit pixels of the console's row (0 the lowest) in the columns
    // from `from` to `to` (units), with only the console drawn.
    int litInRow(const Console &console, int row, int from, int to) {
        const int bottom = console.getYPos() + row * console.getLineHeight();
        return ZorvanTest::litPixels(drawnAlone(toPixels(from), toPixels(bottom + 2), toPixels(to),
                                                toPixels(bottom + console.getLineHeight() - 4),
                                                [&](Renderer &renderer) { renderer.renderConsole(&console); }));
    }
    // The lists' values that run past their right ends, one a line.
    std::string listsRunningOver(const std::vector<const GraphicListBox *> &lists) {
        std::string over;
        for (const GraphicListBox *list : lists) {
            if (!list->getVisible()) continue;
            const int right = list->getX() + list->getW();
            const int lit = litBeside(*list, right + 1, right + 40,
                                      [&](Renderer &renderer) { renderer.renderListBox(list); });
            if (lit > 0) over += list->getInstanceName() + ": " + list->getTranslatedText() + "\n";
        }
        return over;
    }
    // The long names that run past the column starting at `controlX` when
    // a row shows them, one a line; each name must show and stay whole in
    // its label.
    std::string namesRunningUnder(GraphicLabel &row, int controlX) {
        std::string over;
        for (const std::string &name : longPlayerNames) {
            row.setText(name);
            const auto draw = [&](Renderer &renderer) { renderer.renderLabel(&row); };
            if (litBeside(row, controlX - 2, controlX + 60, draw) > 0) over += name + "\n";
            EXPECT_GT(litBeside(row, row.getX(), row.getX() + 40, draw), 0) << name << " shows";
            EXPECT_EQ(name, row.getText());
        }
        return over;
    }
    // The host's lobby as the top menu opens it.
    MenuStateCustomGame *openHostLobby() {
        auto *lobby = new MenuStateCustomGame(program, menu, true, pNewGame, false, nullptr, false);
        menu->setState(lobby);
        return lobby;
    }
    // Its slots made, not published: no search for a router.
    static void updateUnpublished(MenuStateCustomGame &lobby) {
        auto *publish = dynamic_cast<GraphicCheckBox *>(
            GraphicComponent::findRegisteredComponent("CustomGame", "checkBoxPublishServer"));
        ASSERT_NE(nullptr, publish);
        publish->setValue(false);
        lobby.updateNetworkSlots();
        lobby.update();
    }
    // The joining lobby of a player whose host's lobby has ended.
    MenuStateConnectedGame *openJoiningLobby() {
        NetworkManager::getInstance().end();
        NetworkManager::getInstance().init(nrClient);
        auto *lobby = new MenuStateConnectedGame(program, menu, 0);
        menu->setState(lobby);
        return lobby;
    }
};

// The host's lobby with every kind of player: the faction, control and team
// lists of each row keep their values inside.
TEST_P(SmallWindowLobbies, TheHostsListsKeepTheirValuesInside) {
    MenuStateCustomGame *lobby = openHostLobby();
    const ControlType controls[] = {ctHuman, ctNetwork, ctCpuEasy, ctCpuUltra};
    std::vector<const GraphicListBox *> lists;
    for (int slot = 0; slot < 4; ++slot) {
        auto *control = dynamic_cast<GraphicListBox *>(
            GraphicComponent::findRegisteredComponent("CustomGame", "listBoxControls" + std::to_string(slot)));
        ASSERT_NE(nullptr, control);
        control->setSelectedItemIndex(controls[slot]);
        lists.push_back(&lobby->getListBoxFactions(slot));
        lists.push_back(&lobby->getListBoxControls(slot));
    }
    updateUnpublished(*lobby);
    fadeIn();
    EXPECT_EQ("", listsRunningOver(lists));
    lobby->returnToParentMenu();
}

// The joining lobby's rows and its right column, the labels ending before
// the screen's edge.
TEST_P(SmallWindowLobbies, TheJoiningLobbysListsAndRightColumnFit) {
    MenuStateConnectedGame *lobby = openJoiningLobby();
    std::vector<const GraphicListBox *> lists;
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        auto *factions = dynamic_cast<GraphicListBox *>(GraphicComponent::findRegisteredComponent(
            MenuStateConnectedGame::containerTitle, "listBoxFactions" + std::to_string(slot)));
        ASSERT_NE(nullptr, factions);
        factions->setItems({"highguard"}, {"Highguard (The Highguard)"});
        lists.push_back(factions);
    }
    fadeIn();
    EXPECT_EQ("", listsRunningOver(lists));
    std::string over;
    for (const char *name : {"labelEnableSwitchTeamMode", "labelAllowTeamUnitSharing",
                             "labelAllowTeamResourceSharing", "labelAISwitchTeamAcceptPercent",
                             "labelAllowNativeLanguageTechtree"}) {
        auto *label = dynamic_cast<GraphicLabel *>(
            GraphicComponent::findRegisteredComponent(MenuStateConnectedGame::containerTitle, name));
        ASSERT_NE(nullptr, label);
        const int lit = litBeside(*label, virtualW - 3, virtualW,
                                  [&](Renderer &renderer) { renderer.renderLabel(label); });
        if (lit > 0) over += std::string(name) + ": " + label->getText() + "\n";
    }
    EXPECT_EQ("", over) << "labels running to the screen's edge";
    lobby->returnToJoinMenu();
    menu->update();
}

// The host's option labels right of their boxes end before the screen's
// edge; a long name in a row ends ("…") before the Control list, the label
// keeping the whole name the lobby sends.
TEST_P(SmallWindowLobbies, TheHostsOptionLabelsAndPlayerNamesFit) {
    MenuStateCustomGame *lobby = openHostLobby();
    updateUnpublished(*lobby);
    fadeIn();
    std::string over;
    for (const char *name : {"labelAllowTeamUnitSharing", "labelAllowTeamResourceSharing",
                             "labelAllowNativeLanguageTechtree", "labelAllowObservers", "labelEnableSwitchTeamMode",
                             "labelScenario"}) {
        auto *label = dynamic_cast<GraphicLabel *>(GraphicComponent::findRegisteredComponent("CustomGame", name));
        ASSERT_NE(nullptr, label) << name;
        const int lit = litBeside(*label, virtualW - 3, virtualW,
                                  [&](Renderer &renderer) { renderer.renderLabel(label); });
        if (lit > 0) over += std::string(name) + ": " + label->getText() + "\n";
    }
    EXPECT_EQ("", over) << "labels running to the screen's edge";
    auto *row =
        dynamic_cast<GraphicLabel *>(GraphicComponent::findRegisteredComponent("CustomGame", "labelPlayerNames0"));
    ASSERT_NE(nullptr, row);
    EXPECT_EQ("", namesRunningUnder(*row, lobby->getListBoxControls(0).getX()));
    lobby->returnToParentMenu();
}

TEST_P(SmallWindowLobbies, TheJoiningLobbysPlayerNamesEndBeforeTheControlList) {
    MenuStateConnectedGame *lobby = openJoiningLobby();
    fadeIn();
    auto *row = dynamic_cast<GraphicLabel *>(
        GraphicComponent::findRegisteredComponent(MenuStateConnectedGame::containerTitle, "labelPlayerNames0"));
    auto *control = dynamic_cast<GraphicListBox *>(
        GraphicComponent::findRegisteredComponent(MenuStateConnectedGame::containerTitle, "listBoxControls0"));
    ASSERT_NE(nullptr, row);
    ASSERT_NE(nullptr, control);
    EXPECT_EQ("", namesRunningUnder(*row, control->getX()));
    lobby->returnToJoinMenu();
    menu->update();
}

// A full console of long lines in the host's lobby: none of it lies over the
// chat line's prompt or the Advanced box.
TEST_P(SmallWindowLobbies, TheHostsConsoleKeepsOffThePromptAndTheAdvancedBox) {
    MenuStateCustomGame *lobby = openHostLobby();
    updateUnpublished(*lobby);
    for (int line = 0; line < 12; ++line) lobby->consoleAddLine(std::to_string(line) + " " + longWordsLine);
    fadeIn();
    const Console &console = lobby->getConsole();
    const int mode = Renderer::consoleVisibleThenStoredLines;
    const std::pair<int, int> prompt = consoleOverPrompt(console, mode, lobby->getChatManager());
    EXPECT_GT(prompt.second, 0) << "the console shows its lines";
    EXPECT_EQ(0, prompt.first) << "console text over the chat prompt";
    for (const char *name : {"labelAdvanced", "checkBoxAdvanced"}) {
        const GraphicComponent *advanced = GraphicComponent::findRegisteredComponent("CustomGame", name);
        ASSERT_NE(nullptr, advanced) << name;
        EXPECT_EQ(0, consoleOver(console, mode, *advanced)) << "console text over " << name;
    }
    lobby->returnToParentMenu();
}

// In the joining lobby a long line, of words or of one long word, ends
// before the window's edge and goes on in the row below; the console keeps
// off the chat prompt.
TEST_P(SmallWindowLobbies, TheJoiningLobbysConsoleBreaksLongLinesAtTheEdgeUnderThePrompt) {
    MenuStateConnectedGame *lobby = openJoiningLobby();
    fadeIn();
    const Console &console = lobby->getConsole();
    for (const std::string &line : {longWordsLine, longLettersLine}) {
        SCOPED_TRACE(line);
        lobby->consoleAddLine(line);
        // The newest line is the lowest: it starts in row 1 and goes on in
        // row 0.
        EXPECT_GT(litInRow(console, 1, virtualW / 2, virtualW - 20), 0) << "the start fills the row";
        EXPECT_GT(litInRow(console, 0, console.getXPos(), console.getXPos() + 100), 0) << "and goes on below";
        EXPECT_EQ(0, litInRow(console, 1, virtualW - 4, virtualW)) << "the start runs to the edge";
        EXPECT_EQ(0, litInRow(console, 0, virtualW - 4, virtualW)) << "the rest runs to the edge";
    }
    // Two rows each under the music hint: no row is left empty before a
    // line's start.
    for (int row = 0; row < 5; ++row) {
        EXPECT_GT(litInRow(console, row, console.getXPos(), console.getXPos() + 60), 0) << "row " << row;
    }
    EXPECT_EQ(0, litInRow(console, 5, 0, virtualW)) << "nothing above the music hint";
    for (int line = 0; line < 12; ++line) lobby->consoleAddLine(std::to_string(line) + " " + longWordsLine);
    const std::pair<int, int> prompt =
        consoleOverPrompt(console, Renderer::consoleVisibleLines, lobby->getChatManager());
    EXPECT_GT(prompt.second, 0) << "the console shows its lines";
    EXPECT_EQ(0, prompt.first) << "console text over the chat prompt";
    lobby->returnToJoinMenu();
    menu->update();
}


}  // namespace


TEST_P(SmallWindowLobbies, EveryComputerSlotShowsItsResourceMultiplierAndItsControl) {
    ZorvanTest::expectComputerSlotsShowTheirValues(program, menu, windowW, windowH);
}

// Team switching on, computers accepting a switch at 100 percent: both
// lobbies show the label and the value whole.
TEST_P(SmallWindowLobbies, BothLobbiesShowTheComputersSwitchPercentWhole) {
    ZorvanTest::expectSwitchAcceptPercentReadsWhole(program, menu, windowW, windowH);
}

INSTANTIATE_TEST_SUITE_P(Languages, SmallWindowLobbies, testing::Values("english", "deutsch"));
