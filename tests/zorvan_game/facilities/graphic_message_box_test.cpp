// Message boxes and popup menus headless: the button row and the column with
// their positions, clicks, and what replacing and copying their buttons does
// to the registry and the font registrations, through a core-font reload.
#include "facilities/graphic_message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../global/core_data_fixture.h"
#include "facilities/graphic_button.h"
#include "facilities/graphic_component.h"
#include "facilities/popup_menu.h"
#include "graphics/font_metrics.h"
#include "global/core_data.h"
#include "widget_fixture.h"

using Zorvan::Game::CoreData;
using Zorvan::Game::GraphicButton;
using Zorvan::Game::GraphicComponent;
using Zorvan::Game::GraphicMessageBox;
using Zorvan::Game::PopupMenu;
using ZorvanTest::WidgetTest;

namespace {

// Collects the x positions in index order, which is the order of adding, so a single comparison
// checks both the number of buttons and their places.
std::vector<int> buttonXs(const GraphicMessageBox &box) {
    std::vector<int> xs;
    for (int i = 0; i < box.getButtonCount(); ++i) xs.push_back(box.getButton(i)->getX());
    return xs;
}

// The menu hands out its buttons as a vector of values, so they are read through references and
// none is copied.
std::vector<int> buttonYs(const PopupMenu &menu) {
    std::vector<int> ys;
    for (const GraphicButton &button : menu.getButtons()) ys.push_back(button.getY());
    return ys;
}

}  // namespace

TEST_F(WidgetTest, MessageBoxCentresItselfAndItsButtonRow) {
    GraphicMessageBox box("Menu", "box");
    box.init("Ok");
    // The box is centred on a virtual screen of 1000 x 750: (1000 - 350) / 2 = 325 and (750 - 280)
    // / 2 = 235. The button is centred in the box, 325 + (350 - 90) / 2 = 455, and stands 25 above
    // its lower edge.
    EXPECT_EQ(325, box.getX());
    EXPECT_EQ(235, box.getY());
    EXPECT_EQ(350, box.getW());
    EXPECT_EQ(280, box.getH());
    ASSERT_EQ(1, box.getButtonCount());
    EXPECT_EQ(455, box.getButton(0)->getX());
    EXPECT_EQ(260, box.getButton(0)->getY());
    EXPECT_EQ(90, box.getButton(0)->getW());
    EXPECT_EQ(22, box.getButton(0)->getH());

    box.init2("Yes", "No");
    // Two buttons of 90 with a gap of 5 make a row of 185. Half of it, rounded down to 92, is
    // taken from the centre: 500 - 92 = 408, and the next starts 95 further on.
    EXPECT_EQ((std::vector<int>{408, 503}), buttonXs(box));
    // Adding a button places the whole row anew: 90 + 5 + 90 + 5 + 120 = 310, so it starts at 500
    // - 155 = 345.
    box.addButton("Maybe", 120);
    EXPECT_EQ((std::vector<int>{345, 440, 535}), buttonXs(box));
    EXPECT_EQ(120, box.getButton(2)->getW());

    // A second init replaces the earlier buttons instead of adding to them, and asking for an
    // index past the end gives null.
    box.init("Ok", 500, 100);
    EXPECT_EQ(250, box.getX());
    EXPECT_EQ(325, box.getY());
    EXPECT_EQ(455, box.getButton(0)->getX());
    EXPECT_EQ(nullptr, box.getButton(1));
}

TEST_F(WidgetTest, MovingAMessageBoxMovesItsButtons) {
    GraphicMessageBox box("Menu", "box");
    box.init2("Yes", "No");
    // The buttons hold absolute positions, so each move of the box places them again: 100 + 25 =
    // 125, and with x 0 the centre is 175.
    box.setY(100);
    EXPECT_EQ(125, box.getButton(0)->getY());
    box.setX(0);
    EXPECT_EQ((std::vector<int>{175 - 92, 175 + 3}), buttonXs(box));
}

TEST_F(WidgetTest, MessageBoxClicksTellTheButton) {
    GraphicMessageBox box("Menu", "box");
    box.init2("Yes", "No");
    int clicked = -1;
    // A miss leaves the output argument untouched. A caller must set it beforehand, as here with
    // -1, or an older index could pass for a click.
    EXPECT_FALSE(box.mouseClick(600, 600, clicked));
    EXPECT_EQ(-1, clicked);
    EXPECT_TRUE(box.mouseMove(510, 270));
    EXPECT_TRUE(box.getButton(1)->getLighted());
    EXPECT_TRUE(box.mouseClick(510, 270, clicked));
    EXPECT_EQ(1, clicked);
    // The overload without an index answers only whether a button was hit; x 410 lies in the first
    // one, 408 to 498.
    EXPECT_TRUE(box.mouseClick(410, 270));
    box.setVisible(false);
    clicked = -1;
    EXPECT_FALSE(box.mouseMove(510, 270));
    EXPECT_FALSE(box.mouseClick(510, 270, clicked));
    EXPECT_EQ(-1, clicked);
}

TEST_F(WidgetTest, MessageBoxRegistersItselfAndItsButtonsUnderItsNames) {
    GraphicMessageBox box("Menu", "box");
    box.init("Ok");
    EXPECT_EQ(&box, GraphicComponent::findRegisteredComponent("Menu", "box"));
    // A button's instance name is the box's name, "_Button_" and the button's text, so two buttons
    // with equal text in one box would compete for the same entry.
    EXPECT_EQ(box.getButton(0), GraphicComponent::findRegisteredComponent("Menu", "box_Button_Ok"));
    box.init2("Yes", "No");
    const GraphicComponent::InstanceMap &entries = GraphicComponent::getRegisteredComponents().at("Menu");
    EXPECT_EQ(0u, entries.count("box_Button_Ok")) << "a replaced button takes its entry";
    EXPECT_EQ(box.getButton(0), GraphicComponent::findRegisteredComponent("Menu", "box_Button_Yes"));
    EXPECT_EQ(box.getButton(1), GraphicComponent::findRegisteredComponent("Menu", "box_Button_No"));
    // The box and its two buttons; anything more would be left over from the replaced row.
    EXPECT_EQ(3u, entries.size());
}

TEST_F(WidgetTest, PopupMenuGrowsWithItsEntriesAndCentresTheColumn) {
    PopupMenu two("Game", "menu");
    two.init("Menu", {"Resume", "Quit"});
    // The height is 240 plus whatever 28 per entry exceeds 72. Two entries give -16, which counts
    // as 0, and y is (750 - 240) / 2 = 255.
    EXPECT_EQ(240, two.getH()) << "28 x 2 - 72 < 0";
    EXPECT_EQ(255, two.getY());
    EXPECT_EQ((std::vector<int>{451, 423}), buttonYs(two));

    PopupMenu five("Game", "menu5");
    const std::vector<std::string> items = {"a", "b", "c", "d", "e"};
    five.init("Menu", items);
    // Five entries need 5 x 28 - 72 = 68 more, so the menu is 308 high and y is (750 - 308) / 2 =
    // 221. The entries keep a step of 28.
    EXPECT_EQ(240 + 68, five.getH());
    EXPECT_EQ(221, five.getY());
    EXPECT_EQ((std::vector<int>{485, 457, 429, 401, 373}), buttonYs(five));
    // The extra height is added to the current 308, not to 240, so repeated calls keep enlarging
    // the menu.
    five.init("Menu", items);
    EXPECT_EQ(240 + 2 * 68, five.getH()) << "grows from the current height";

    // No font measures the entries here: every width is -1, the column 5 wide.
    for (const GraphicButton &button : two.getButtons()) {
        EXPECT_EQ(5, button.getW());
        EXPECT_EQ(325 + (350 - 5) / 2, button.getX());
        EXPECT_EQ(22, button.getH());
    }
    EXPECT_EQ("menu_Popup_Button_Quit", two.getButtons()[1].getInstanceName());
    // The buttons live by value in a vector and change address when it grows, so registry entries
    // pointing at them would not stay valid.
    EXPECT_EQ(0u, GraphicComponent::getRegisteredComponents().count("Game")) << "nothing registered";
}

TEST_F(WidgetTest, PopupMenuTellsTheEntryClicked) {
    PopupMenu menu("Game", "menu");
    menu.init("Menu", {"Resume", "Quit"});
    // The column is x 497 to 502, and y 430 falls into the second entry, 423 to 445.
    EXPECT_EQ(PopupMenu::MenuItem(1, "Quit"), menu.mouseClickedMenuItem(499, 430));
    // A miss also answers index 0, which is the index of "Resume", so the index alone cannot tell
    // a miss from a click on the first entry.
    EXPECT_EQ(PopupMenu::MenuItem(0, ""), menu.mouseClickedMenuItem(10, 10));
    EXPECT_TRUE(menu.mouseClick(499, 460));
    menu.setVisible(false);
    EXPECT_FALSE(menu.mouseClick(499, 460));
    EXPECT_FALSE(menu.mouseMove(499, 460));
    EXPECT_EQ(PopupMenu::MenuItem(1, "Quit"), menu.mouseClickedMenuItem(499, 430)) << "visibility is the caller's";
}

TEST_F(WidgetTest, PopupMenuMovedLaysItsButtonsOutFromTheCorner) {
    PopupMenu menu("Game", "menu");
    menu.init("Menu", {"a", "b", "c"});
    // Moving uses another layout than init: the buttons become 90 wide at 100 + 65 = 165 and go up
    // from the lower edge in steps of 25, to y 225, 250 and 275.
    menu.setX(100);
    menu.setY(200);
    const std::vector<GraphicButton> &buttons = menu.getButtons();
    ASSERT_EQ(3u, buttons.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(100 + (350 - 90) / 4, buttons[i].getX());
        EXPECT_EQ(200 + 25 + 25 * i, buttons[i].getY());
        EXPECT_EQ(90, buttons[i].getW());
    }
}

// ---- Replaced and copied buttons through the registry walks and a font reload ----

namespace {

// The core data's fonts made by a recording renderer (legacy fonts, no
// window); each test leaves the core data without fonts again.
class WidgetFontReload : public WidgetTest {
protected:
    // The renderer must be current before the fonts are loaded, since loading makes them through
    // it. If the assertion fails here, gtest skips the test body.
    void SetUp() override {
        WidgetTest::SetUp();
        Zorvan::Game::ScopedResourceRenderer::setCurrent(&renderer);
        CoreData::getInstance().loadFonts();
        ASSERT_NE(nullptr, CoreData::getInstance().getMenuFontNormal());
    }
    void TearDown() override {
        // With no renderer the reload drops every font, so nothing keeps the
        // recording renderer's fonts past the test.
        Zorvan::Game::ScopedResourceRenderer::setCurrent(nullptr);
        CoreData::getInstance().loadFonts();
        // Takes back the setting that the test switches on, so that tests run later do not inherit
        // it.
        ZorvanTest::widgetConfig().setString("CustomPropertiesUsageAllowed", "", true);
        WidgetTest::TearDown();
    }

    // A member lives until after TearDown, so the pointer given to setCurrent is valid for the
    // whole test.
    ZorvanTest::RecordingRenderer renderer;
};

}  // namespace

TEST_F(WidgetFontReload, ReplacedAndCopiedButtonsLeaveTheOriginalsFollowingTheFonts) {
    GraphicMessageBox box("Screen", "box");
    box.init("Ok");
    // Destroys the "Ok" button made just before, which must take its registry entry and its font
    // registration along without disturbing the box.
    box.init2("Retry", "Cancel");

    // Copied in an inner block below: the copy bears the same names, and its destructor must leave
    // the original's registrations in place.
    GraphicButton original("Screen", "original");
    original.init(10, 10, 90, 22);
    { GraphicButton copy(original); }

    // The menu is copied once and then three times into a vector, buttons included. All these
    // copies are gone before the walks below.
    PopupMenu menu("Screen", "menu");
    menu.init("Menu", {"Resume", "Options", "Quit"});
    { PopupMenu copy(menu); }
    { std::vector<PopupMenu> copies(3, menu); }

    ZorvanTest::widgetConfig().setString("CustomPropertiesUsageAllowed", "true", true);
    // Both walks call into the widgets registered under "Screen", so an entry of a destroyed
    // button would be followed here through a dangling pointer.
    GraphicComponent::applyAllCustomProperties("Screen");
    GraphicComponent::reloadFontsForRegisteredComponents("Screen");

    // Dropping the core fonts (no renderer to make new ones) tells every
    // follower to let go: a widget that lost its registration would keep the
    // old pointer.
    Zorvan::Game::ScopedResourceRenderer::setCurrent(nullptr);
    CoreData::getInstance().loadFonts();
    EXPECT_EQ(nullptr, original.getFont());
    EXPECT_EQ(nullptr, original.getFont3D());
    EXPECT_EQ(nullptr, box.getFont());
    for (int i = 0; i < box.getButtonCount(); ++i) EXPECT_EQ(nullptr, box.getButton(i)->getFont()) << i;
    for (const GraphicButton &button : menu.getButtons()) EXPECT_EQ(nullptr, button.getFont());

    // The followers hold null now but still know their font ids, so loading again must hand them
    // the new fonts.
    Zorvan::Game::ScopedResourceRenderer::setCurrent(&renderer);
    CoreData::getInstance().loadFonts();
    const Shared::Graphics::Font *newFont = CoreData::getInstance().getMenuFontNormal();
    const Shared::Graphics::Font *newFont3D = CoreData::getInstance().getMenuFontNormal3D();
    // Without this check the comparisons below would also pass if no font had been made and every
    // pointer were still null.
    ASSERT_NE(nullptr, newFont);
    EXPECT_EQ(newFont, original.getFont());
    EXPECT_EQ(newFont3D, original.getFont3D());
    EXPECT_EQ(newFont, box.getFont());
    for (int i = 0; i < box.getButtonCount(); ++i) EXPECT_EQ(newFont, box.getButton(i)->getFont()) << i;
    for (const GraphicButton &button : menu.getButtons()) EXPECT_EQ(newFont, button.getFont());
    // The menu follows the fonts although it is not in the registry, as the list of names below
    // shows: the two registrations are independent.
    EXPECT_EQ(newFont, menu.getFont());

    // The walks reach only live widgets.
    GraphicComponent::reloadFontsForRegisteredComponents("Screen");
    const GraphicComponent::InstanceMap &entries = GraphicComponent::getRegisteredComponents().at("Screen");
    EXPECT_EQ((std::vector<std::string>{"box", "box_Button_Cancel", "box_Button_Retry", "original"}),
              [&entries] {
                  std::vector<std::string> names;
                  for (const auto &entry : entries) names.push_back(entry.first);
                  return names;
              }());
}

// The box keeps its fitted text between frames: it is fitted again when the
// text, the width or the metrics change, and only then.
TEST_F(WidgetTest, MessageBoxWrapsItsTextAgainOnlyAfterAChange) {
    // Every character is 10 wide, so line widths can be counted: seven characters take 70.
    Shared::Graphics::FontMetrics metrics;
    for (int c = 0; c < 128; ++c) metrics.setWidth(c, 10.0f);
    GraphicMessageBox box("Wrap", "wrapBox");
    box.init("Ok", 100);
    box.setText("aaa bbb ccc");
    EXPECT_EQ("aaa bbb\nccc", box.fitText(metrics, 20.0f)) << "wrapped to 90";
    // fitText returns a reference to the text kept in the box, so an equal address on the next
    // call means the same string object was handed out.
    const std::string *kept = &box.fitText(metrics, 20.0f);
    EXPECT_EQ(kept, &box.fitText(metrics, 20.0f));
    // A width of 50 leaves 45 for text. "aaa bbb" needs 70, so now each word gets its own line.
    box.init("Ok", 50);
    box.setText("aaa bbb ccc");
    EXPECT_EQ("aaa\nbbb\nccc", box.fitText(metrics, 20.0f));
    // The long word is 70 wide and 45 holds four characters, hence "bbbb" and then "bbb".
    box.setText("aaa bbbbbbb");
    EXPECT_EQ("aaa\nbbbb\nbbb", box.fitText(metrics, 20.0f)) << "a word too long for a line is broken";
    Shared::Graphics::FontMetrics narrow;
    // Text and box width stay as they were and only the metrics differ: 11 characters now take 11,
    // so the earlier line breaks have to go.
    for (int c = 0; c < 128; ++c) narrow.setWidth(c, 1.0f);
    EXPECT_EQ("aaa bbbbbbb", box.fitText(narrow, 20.0f));
}

// A text longer than the box grows it about its centre, up to the virtual
// screen less a margin, with its buttons inside; what still does not fit ends
// with "…"; the next short text gives the box back its own size.
TEST_F(WidgetTest, MessageBoxGrowsToItsTextAndCutsWhatTheScreenCannotHold) {
    Shared::Graphics::FontMetrics metrics;
    for (int c = 0; c < 256; ++c) metrics.setWidth(c, 10.0f);
    GraphicMessageBox box("Fit", "fitBox");
    box.init("Ok");
    // Each word takes five characters with its space, 50 units. Six fit into 315 and seven do not,
    // so 100 words need 17 lines.
    const auto words = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += "word ";
        return text;
    };
    const auto lineCount = [](const std::string &text) { return 1 + std::count(text.begin(), text.end(), '\n'); };
    // Captures the box by reference and so checks its state at the time of each call. 750 is the
    // height of the virtual screen.
    const auto expectInsideTheScreen = [&](const char *what) {
        EXPECT_GE(box.getY(), 0) << what;
        EXPECT_LE(box.getY() + box.getH(), 750) << what;
        const GraphicButton &ok = *box.getButton(0);
        EXPECT_GE(ok.getY(), box.getY()) << what;
        EXPECT_LE(ok.getY() + ok.getH(), box.getY() + box.getH()) << what;
    };
    box.setText(words(100));
    // Taken as a copy because the reference returned by fitText leads to the box's own text, which
    // changes with the next setText and fit.
    const std::string grown = box.fitText(metrics, 20.0f);
    EXPECT_EQ(17, lineCount(grown)) << "six words a line of 315";
    EXPECT_EQ(50 + 57 + 17 * 20, box.getH()) << "the header strip, the lines and the button row";
    EXPECT_EQ(375, box.getY() + box.getH() / 2) << "about the centre";
    expectInsideTheScreen("grown");

    box.setText(words(1000));
    const std::string cut = box.fitText(metrics, 20.0f);
    // 730 is the screen's 750 less 10 at either end, so y is 10. After the 107 for strip and
    // button row, 623 remain, enough for 31 full lines of 20.
    EXPECT_EQ(730, box.getH());
    EXPECT_EQ(10, box.getY());
    EXPECT_EQ((730 - 107) / 20, lineCount(cut));
    // The ellipsis is three bytes in UTF-8, so the last three bytes are compared, not the last
    // character.
    EXPECT_EQ("\xe2\x80\xa6", cut.substr(cut.size() - 3)) << cut;
    // rfind finds the last line break, and the text after it is the last line. It must still fit
    // into 315 with the ellipsis, so words are dropped to make room for it.
    EXPECT_LE(metrics.getTextWidth(cut.substr(cut.rfind('\n') + 1)), 315.0f);
    expectInsideTheScreen("cut");

    box.setText("short");
    EXPECT_EQ("short", box.fitText(metrics, 20.0f));
    // The box keeps its own size apart from the grown one. If it started from 730 it would never
    // shrink again; the button returns to 235 + 25 = 260 with it.
    EXPECT_EQ(280, box.getH());
    EXPECT_EQ(235, box.getY());
    EXPECT_EQ(260, box.getButton(0)->getY());
}
