// Both lobbies in the smallest window the options offer, 800x600 (run under
// Xvfb), in each shipped language: every list's value and every label of the
// joining lobby's right column stays inside its widget, read from the columns
// of pixels beside it with only that widget drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../main/program_window_start.h"
#include "lobby_screen_checks.h"
#include "facilities/graphic_check_box.h"
#include "facilities/graphic_component.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_list_box.h"
#include "global/config.h"
#include "global/lang.h"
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
    // The lit pixels in the columns from `from` to `to` (units) over the
    // widget's rows, with only the widget drawn by `draw`.
    template <typename Draw>
    int litBeside(const GraphicComponent &widget, int from, int to, Draw draw) {
        menu->render();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        draw(Renderer::getInstance());
        return ZorvanTest::litPixels(ZorvanTest::readFrameRect(toPixels(from), toPixels(widget.getY()), toPixels(to),
                                                               toPixels(widget.getY() + widget.getH())));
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

};

// The host's lobby with every kind of player: the faction, control and team
// lists of each row keep their values inside.
TEST_P(SmallWindowLobbies, TheHostsListsKeepTheirValuesInside) {
    auto *lobby = new MenuStateCustomGame(program, menu, true, pNewGame, false, nullptr, false);
    menu->setState(lobby);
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
    // Not published: no search for a router.
    auto *publish = dynamic_cast<GraphicCheckBox *>(
        GraphicComponent::findRegisteredComponent("CustomGame", "checkBoxPublishServer"));
    ASSERT_NE(nullptr, publish);
    publish->setValue(false);
    lobby->updateNetworkSlots();
    lobby->update();
    fadeIn();
    EXPECT_EQ("", listsRunningOver(lists));
    lobby->returnToParentMenu();
}

// The joining lobby's rows and its right column, the labels ending before
// the screen's edge.
TEST_P(SmallWindowLobbies, TheJoiningLobbysListsAndRightColumnFit) {
    // The host lobby's server ends before this player's interface is made.
    NetworkManager::getInstance().end();
    NetworkManager::getInstance().init(nrClient);
    auto *lobby = new MenuStateConnectedGame(program, menu, 0);
    menu->setState(lobby);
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

INSTANTIATE_TEST_SUITE_P(Languages, SmallWindowLobbies, testing::Values("english", "deutsch"));

}  // namespace
