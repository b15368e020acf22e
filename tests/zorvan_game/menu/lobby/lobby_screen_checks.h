#pragma once

// What the lobbies' tests read back: the colours of a map preview (a map's
// surfaces, heights and start marks come out in several colours, a quad
// drawn without its texture as one plain white) and the fonts of a screen's
// widgets.

#include <gtest/gtest.h>

#include <functional>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../main/program_window_start.h"
#include "child_process.h"
#include "facilities/graphic_combo_box.h"
#include "facilities/graphic_component.h"
#include "facilities/graphic_check_box.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_list_box.h"
#include "global/lang.h"
#include "menu/lobby/menu_state_connected_game.h"
#include "network/network_manager.h"
#include "graphics/font_metrics.h"
#include "menu/lobby/menu_state_custom_game.h"
#include "global/config.h"
#include "graphics/font.h"
#include "main/platform_services/game_server_registration.h"
#include "menu/main_menu.h"

namespace ZorvanTest {

// The colours (each channel in eight steps) that each cover at least the
// given share of the RGB pixels.
inline int coloursCovering(const std::vector<unsigned char> &rgb, double share) {
    std::map<int, int> counts;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) ++counts[(rgb[i] >> 5) << 6 | (rgb[i + 1] >> 5) << 3 | rgb[i + 2] >> 5];
    const double pixels = static_cast<double>(rgb.size() / 3);
    int covering = 0;
    for (const auto &count : counts) covering += count.second >= share * pixels;
    return covering;
}

// The share of the pixels that are near white.
inline double nearWhiteShare(const std::vector<unsigned char> &rgb) {
    int white = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) white += rgb[i] > 230 && rgb[i + 1] > 230 && rgb[i + 2] > 230;
    return rgb.empty() ? 0.0 : white / static_cast<double>(rgb.size() / 3);
}

// The pixels that are not black.
inline int litPixels(const std::vector<unsigned char> &rgb) {
    int lit = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) lit += rgb[i] > 40 || rgb[i + 1] > 40 || rgb[i + 2] > 40;
    return lit;
}

// The rows of an RGB rectangle of the given width that hold a lit pixel.
inline int litRows(const std::vector<unsigned char> &rgb, int width) {
    int rows = 0;
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (size_t row = 0; row + rowBytes <= rgb.size(); row += rowBytes) {
        rows += litPixels(std::vector<unsigned char>(rgb.begin() + row, rgb.begin() + row + rowBytes)) > 0;
    }
    return rows;
}

// The program's window opened at its top menu with the settings of the test
// (and no file server), the host role able to make the game server as the
// program's start makes it; null without a display.
inline Zorvan::Game::Program *openLobbyProgram(ProgramWindowStart &start, int w, int h,
                                               const std::function<void(Zorvan::Game::Config &)> &configure) {
    const bool opened = start.openAtTopMenu(w, h, [&](Zorvan::Game::Config &config) {
        config.setBool("EnableFTPServer", false, true);
        configure(config);
    });
    if (!opened) return nullptr;
    Zorvan::Game::registerGameServerInterface();
    return start.program;
}

// A suite of tests in one program window, opened by the suite's own
// SetUpTestSuite; each test starts from the program's top menu.
template <typename Base = testing::Test>
class ProgramWindowTest : public Base {
protected:
    static void TearDownTestSuite() {
        start.close();
        program = nullptr;
    }
    void SetUp() override {
        if (program == nullptr) GTEST_SKIP() << "no display";
        menu = start.topMenu();
        ASSERT_NE(nullptr, menu);
    }

    static inline ProgramWindowStart start;
    static inline Zorvan::Game::Program *program = nullptr;
    Zorvan::Game::MainMenu *menu = nullptr;
};

// Game and administration ports of the lobby's server that nothing holds.
inline void takeFreeServerPorts() {
    Zorvan::Game::Config &config = Zorvan::Game::Config::getInstance();
    config.setInt("PortServer", freeLoopbackPort(), true);
    config.setInt("ServerAdminPort", freeLoopbackPort(), true);
}

// The pixels a lobby alone draws over a rectangle: the menu's frame sets up
// the drawing, its picture is cleared, then only the lobby draws.
template <typename Menu, typename Lobby>
std::vector<unsigned char> lobbyPixelsIn(Menu &menu, Lobby &lobby, int x, int y, int w, int h) {
    menu.render();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    lobby.render();
    return readFrameRect(x, y, x + w, y + h);
}

template <typename Menu, typename Lobby>
std::vector<unsigned char> lobbyPixelsOver(Menu &menu, Lobby &lobby, const Zorvan::Game::GraphicComponent &widget) {
    return lobbyPixelsIn(menu, lobby, widget.getX(), widget.getY(), widget.getW(), widget.getH());
}

// The fonts (2D and 3D, by their unique ids) of every widget registered
// under the container, by instance name.
inline std::map<std::string, std::string> fontKindsOf(const std::string &container) {
    const auto idOf = [](const Shared::Graphics::Font *font) {
        return font != nullptr ? font->getFontUniqueId() : std::string("none");
    };
    std::map<std::string, std::string> kinds;
    const auto &registered = Zorvan::Game::GraphicComponent::getRegisteredComponents();
    const auto found = registered.find(container);
    if (found == registered.end()) return kinds;
    for (const auto &entry : found->second) {
        if (entry.second == nullptr) continue;
        kinds[entry.first] = idOf(entry.second->getFont()) + " / " + idOf(entry.second->getFont3D());
    }
    return kinds;
}

// The widgets of both readings whose fonts differ, each as
// "name: before -> after", one a line; empty when none do. (A message box's
// buttons are named after their texts, which a language change renames.)
inline std::string fontKindChanges(const std::map<std::string, std::string> &before,
                                   const std::map<std::string, std::string> &after) {
    std::string changes;
    for (const auto &entry : before) {
        const auto now = after.find(entry.first);
        if (now != after.end() && now->second != entry.second) {
            changes += entry.first + ": " + entry.second + " -> " + now->second + "\n";
        }
    }
    return changes;
}

// The white text pixels (of the lists' white) of a rectangle read from the
// bottom left: the columns from the first to the last that holds one, and
// the rows that do.
struct TextSpan {
    int columns = 0;
    int rows = 0;
};

inline TextSpan whiteTextSpan(const std::vector<unsigned char> &rgb, int width) {
    int first = width, last = -1;
    std::set<int> rows;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        if (rgb[i] < 200 || rgb[i + 1] < 200 || rgb[i + 2] < 200) continue;
        const int x = static_cast<int>(i / 3) % width;
        first = std::min(first, x);
        last = std::max(last, x);
        rows.insert(static_cast<int>(i / 3) / width);
    }
    return TextSpan{last >= first ? last - first + 1 : 0, static_cast<int>(rows.size())};
}

// A list's value, read from the lobby drawn as a player sees it in a window
// of the given size: drawn between the arrows' glyphs, as wide on screen as
// the value's text (not a "…"), in letters as tall as digits.
template <typename Menu, typename Lobby>
void expectListValueDrawnWhole(Menu &menu, Lobby &lobby, const Zorvan::Game::GraphicListBox &list, int windowW,
                               int windowH) {
    const auto pixelsX = [&](float units) { return static_cast<int>(units * windowW / 1000.0f); };
    const auto pixelsY = [&](float units) { return static_cast<int>(units * windowH / 750.0f); };
    const float arrow = list.getButton1().getFont()->getMetrics()->getTextWidth("<");
    const float inset = (list.getButton1().getW() + arrow) / 2.0f;
    const int left = pixelsX(list.getX() + inset);
    const int right = pixelsX(list.getX() + list.getW() - inset);
    const int bottom = pixelsY(list.getY());
    const int top = pixelsY(list.getY() + list.getH());
    const TextSpan drawn = whiteTextSpan(lobbyPixelsIn(menu, lobby, left, bottom, right - left, top - bottom), right - left);
    const float valueWidth = list.getFont()->getMetrics()->getTextWidth(list.getSelectedItem());
    EXPECT_GE(drawn.columns, pixelsX(valueWidth * 0.8f)) << "the value's whole width is drawn";
    EXPECT_GE(drawn.rows, (top - bottom) / 3) << "in letters as tall as digits";
}

// The host's lobby on a map of four, three computer players chosen by a
// player's clicks on their control lists' arrows, read from the lobby drawn
// as a player sees it in a window of the given size: each multiplier box
// shows its value whole between its arrows, as wide on screen as the
// value's text (not a "…"), and the controls' values show whole.
inline void expectComputerSlotsShowTheirValues(Zorvan::Game::Program *program, Zorvan::Game::MainMenu *menu, int windowW, int windowH) {
    const auto pixelsX = [&](float units) { return static_cast<int>(units * windowW / 1000.0f); };
    const auto pixelsY = [&](float units) { return static_cast<int>(units * windowH / 750.0f); };
    auto *lobby = new Zorvan::Game::MenuStateCustomGame(program, menu, false, Zorvan::Game::pNewGame, false, nullptr, false);
    menu->setState(lobby);
    dynamic_cast<Zorvan::Game::GraphicListBox *>(Zorvan::Game::GraphicComponent::findRegisteredComponent("CustomGame", "listBoxMapFilter"))
        ->setSelectedItemIndex(0);
    auto *maps = dynamic_cast<Zorvan::Game::GraphicComboBox *>(
        Zorvan::Game::GraphicComponent::findRegisteredComponent("CustomGame", "comboBoxMap"));
    ASSERT_NE(nullptr, maps);
    maps->setItems(lobby->getFormattedPlayerSortedMaps(0));
    maps->setSelectedItem("Four Meres");
    lobby->changeMap();
    // Clicks count once the screen has faded in.
    for (int step = 0; step < 100; ++step) Zorvan::Game::GraphicComponent::update();
    using namespace Zorvan::Game;
    const ControlType wanted[] = {ctCpuEasy, ctCpu, ctCpuUltra};
    for (int slot = 1; slot <= 3; ++slot) {
        const GraphicListBox &control = lobby->getListBoxControls(slot);
        for (int click = 0; click < 12 && control.getSelectedItemIndex() != wanted[slot - 1]; ++click) {
            const GraphicButton &arrow =
                control.getSelectedItemIndex() > wanted[slot - 1] ? control.getButton1() : control.getButton2();
            pushLeftClick(pixelsX(arrow.getX() + arrow.getW() / 2.0f),
                                      pixelsY(arrow.getY() + arrow.getH() / 2.0f), windowH);
        }
        ASSERT_EQ(wanted[slot - 1], control.getSelectedItemIndex()) << "slot " << slot;
    }
    lobby->update();
    std::string cut;
    for (int slot = 1; slot <= 3; ++slot) {
        const GraphicListBox &multiplier = lobby->getListBoxRMultiplier(slot);
        ASSERT_TRUE(multiplier.getVisible()) << "slot " << slot;
        SCOPED_TRACE("slot " + std::to_string(slot) + ", multiplier " + multiplier.getSelectedItem());
        expectListValueDrawnWhole(*menu, *lobby, multiplier, windowW, windowH);
        for (const GraphicListBox *list : {&multiplier, &lobby->getListBoxControls(slot)}) {
            if (list->getShownText() != list->getTranslatedText()) cut += list->getShownText() + "\n";
        }
    }
    EXPECT_EQ("", cut) << "values cut short";
    lobby->returnToParentMenu();
}

// A label's text, read from the lobby drawn as a player sees it in a window
// of the given size: the whole text (not cut to a "…"), drawn as wide as it
// measures, ending before the window's edge.
template <typename Menu, typename Lobby>
void expectLabelDrawnWhole(Menu &menu, Lobby &lobby, const Zorvan::Game::GraphicLabel &label, const std::string &text,
                           int windowW, int windowH) {
    EXPECT_EQ(text, label.getText()) << "the label's whole text";
    const auto pixelsX = [&](float units) { return static_cast<int>(units * windowW / 1000.0f); };
    const auto pixelsY = [&](float units) { return static_cast<int>(units * windowH / 750.0f); };
    const Shared::Graphics::Font *font = Zorvan::Game::font3DRenderingEnabled ? label.getFont3D() : label.getFont();
    ASSERT_NE(nullptr, font);
    const int left = std::max(0, pixelsX(label.getX()) - 2);
    const int bottom = pixelsY(label.getY());
    const int top = pixelsY(label.getY() + label.getH());
    const TextSpan drawn = whiteTextSpan(lobbyPixelsIn(menu, lobby, left, bottom, windowW - left, top - bottom),
                                         windowW - left);
    EXPECT_GE(drawn.columns, pixelsX(font->getMetrics()->getTextWidth(label.getText()) * 0.9f))
        << "the label's whole width is drawn";
    EXPECT_EQ(0, litPixels(lobbyPixelsIn(menu, lobby, windowW - 2, bottom, 2, top - bottom)))
        << "nothing of it reaches the window's edge";
}

// The host's lobby and the joining one with team switching on and the
// computers' acceptance of a switch at 100 percent, as a player sees them
// in a window of the given size: the label "Computers accept a switch,
// percent" and the value 100 read whole.
inline void expectSwitchAcceptPercentReadsWhole(Zorvan::Game::Program *program, Zorvan::Game::MainMenu *menu,
                                                int windowW, int windowH) {
    using namespace Zorvan::Game;
    const std::string text = Lang::getInstance().getString("AISwitchTeamAcceptPercent");
    const auto widget = [](const std::string &container, const std::string &name) {
        return GraphicComponent::findRegisteredComponent(container, name);
    };
    const auto expectReadWhole = [&](auto &lobby, const std::string &container) {
        auto *allow = dynamic_cast<GraphicCheckBox *>(widget(container, "checkBoxEnableSwitchTeamMode"));
        auto *percent = dynamic_cast<GraphicListBox *>(widget(container, "listBoxAISwitchTeamAcceptPercent"));
        auto *label = dynamic_cast<GraphicLabel *>(widget(container, "labelAISwitchTeamAcceptPercent"));
        ASSERT_TRUE(allow != nullptr && percent != nullptr && label != nullptr);
        allow->setValue(true);
        percent->setSelectedItem("100");
        for (int step = 0; step < 100; ++step) GraphicComponent::update();
        EXPECT_EQ("100", percent->getShownText());
        expectListValueDrawnWhole(*menu, lobby, *percent, windowW, windowH);
        expectLabelDrawnWhole(*menu, lobby, *label, text, windowW, windowH);
    };
    {
        SCOPED_TRACE("the host's lobby");
        auto *lobby = new MenuStateCustomGame(program, menu, false, pNewGame, false, nullptr, false);
        menu->setState(lobby);
        // The options show with the advanced ones.
        auto *advanced = dynamic_cast<GraphicCheckBox *>(widget("CustomGame", "checkBoxAdvanced"));
        ASSERT_NE(nullptr, advanced);
        advanced->setValue(true);
        dynamic_cast<GraphicCheckBox *>(widget("CustomGame", "checkBoxEnableSwitchTeamMode"))->setValue(true);
        lobby->update();
        expectReadWhole(*lobby, "CustomGame");
        lobby->returnToParentMenu();
    }
    {
        SCOPED_TRACE("the joining lobby");
        NetworkManager::getInstance().end();
        NetworkManager::getInstance().init(nrClient);
        auto *lobby = new MenuStateConnectedGame(program, menu, 0);
        menu->setState(lobby);
        expectReadWhole(*lobby, MenuStateConnectedGame::containerTitle);
        lobby->returnToJoinMenu();
        menu->update();
    }
}

}  // namespace ZorvanTest
