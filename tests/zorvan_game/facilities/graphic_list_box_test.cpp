// List boxes and combo boxes headless: stepping and search, translated texts,
// bad indexes, and the combo box's drop-down list driven by mouse positions.
#include "facilities/graphic_list_box.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "facilities/graphic_combo_box.h"
#include "util/talvor_runtime_error.h"
#include "widget_fixture.h"

using Shared::Platform::talvor_runtime_error;
using Zorvan::Game::GraphicComboBox;
using Zorvan::Game::GraphicListBox;
using ZorvanTest::WidgetTest;

namespace {

// A list box at (100, 100), 200 x 22: "<" over 100 .. 122, ">" over 278 .. 300.
class ListBoxTest : public WidgetTest {
protected:
    // The list is a member and so already constructed when SetUp runs; it gets its place and its
    // buttons' places here, after the base fixture is ready.
    void SetUp() override {
        WidgetTest::SetUp();
        list.init(100, 100, 200, 22);
    }
    // (111, 111) is the middle of the "<" button, and the search text goes along with the click.
    // The result is the box's own answer, so a refused click shows as false.
    bool back(const std::string &search = "") { return list.mouseClick(111, 111, search); }
    bool forward(const std::string &search = "") { return list.mouseClick(289, 111, search); }

    GraphicListBox list{"Lists", "list"};
};

// numbered(3) gives item0, item1 and item2, so an item's number equals its index.
std::vector<std::string> numbered(int count) {
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) items.push_back("item" + std::to_string(i));
    return items;
}

}  // namespace

TEST_F(ListBoxTest, ButtonsStepAndWrapAround) {
    list.setItems({"A", "B", "C"});
    EXPECT_EQ(0, list.getSelectedItemIndex());
    // setItems has selected index 0, so one step back wraps to index 2, "C", and one step forward
    // from there wraps to 0 again.
    EXPECT_TRUE(back());
    EXPECT_EQ("C", list.getSelectedItem());
    EXPECT_EQ("C", list.getText());
    EXPECT_TRUE(forward());
    EXPECT_EQ("A", list.getSelectedItem());
    EXPECT_FALSE(list.mouseClick(200, 111, "")) << "between the buttons";
    EXPECT_EQ("A", list.getSelectedItem());
    list.setVisible(false);
    EXPECT_FALSE(forward());
    EXPECT_EQ("A", list.getSelectedItem());
}

TEST_F(ListBoxTest, SearchJumpsToTheNextItemStartingWithTheText) {
    list.setItems({"apple", "Banana", "avocado"});
    // The search starts after the current item and ignores case. From "apple" at 0 it passes
    // "Banana" and stops at "avocado"; "apple" itself matches too but comes last.
    EXPECT_TRUE(forward("A"));
    EXPECT_EQ("avocado", list.getSelectedItem());
    EXPECT_TRUE(forward("A"));
    EXPECT_EQ("apple", list.getSelectedItem()) << "wraps to the start";
    // Going back from index 0 the search looks at index 2 first, "avocado", and then finds
    // "Banana" at 1.
    EXPECT_TRUE(back("b"));
    EXPECT_EQ("Banana", list.getSelectedItem());
    EXPECT_TRUE(forward("zz")) << "no match steps on";
    EXPECT_EQ("avocado", list.getSelectedItem());
}

TEST_F(ListBoxTest, TranslatedTextsAreShownAndSearchedButTheItemIsKept) {
    list.setItems({"en", "de", "fr"}, {"English", "Deutsch", "Francais"});
    EXPECT_EQ("English", list.getTranslatedText());
    EXPECT_TRUE(forward("f"));
    // The item stays the value that code works with, and getText gives it as well; the translation
    // has its own getter, so callers must pick the right one for display.
    EXPECT_EQ("fr", list.getSelectedItem());
    EXPECT_EQ("fr", list.getText());
    EXPECT_EQ("Francais", list.getTranslatedText());

    // Index 0 does have a translation here, yet the item is shown: one translation for three items
    // is not used even where it would fit.
    list.setItems({"en", "de", "fr"}, {"English"});
    EXPECT_EQ("en", list.getTranslatedText()) << "too few translations: the item itself";
}

TEST_F(ListBoxTest, EveryAppendSelectsTheFirstItem) {
    // Each append sets the selection back to index 0, so a caller that wants another item must
    // select it after the last append.
    for (const char *item : {"one", "two", "three"}) list.pushBackItem(item);
    EXPECT_EQ(0, list.getSelectedItemIndex());
    EXPECT_EQ("one", list.getText());
    EXPECT_TRUE(list.hasItem("two"));
    // Membership is an exact comparison, unlike the search by button, which ignores case.
    EXPECT_FALSE(list.hasItem("Two"));
}

TEST_F(ListBoxTest, MissingValuesAndBadIndexes) {
    EXPECT_EQ(-1, list.getSelectedItemIndex());
    EXPECT_EQ("", list.getSelectedItem()) << "nothing selected after init";
    list.setItems({"A", "B", "C"});
    list.setSelectedItemIndex(1);
    // With false as the second argument a missing value is ignored and the selection stays at 1;
    // with true it throws.
    list.setSelectedItem("Z", false);
    EXPECT_EQ(1, list.getSelectedItemIndex());
    try {
        list.setSelectedItem("Z", true);
        // Reached when nothing was thrown. It records a failure without throwing, so the catch
        // below is left for the error itself, whose text is checked by its start.
        ADD_FAILURE() << "no error";
    } catch (const talvor_runtime_error &error) {
        EXPECT_THAT(error.what(), testing::StartsWith("Value not found in listbox name: [list] value: Z\n"));
    }
    try {
        // Index 3 with 3 items is the first one out of range, so this checks the upper limit
        // exactly.
        list.setSelectedItemIndex(3, true);
        ADD_FAILURE() << "no error";
    } catch (const talvor_runtime_error &error) {
        EXPECT_THAT(error.what(), testing::StartsWith("Index not found in listbox name: [list] value index: 3 size: 3\n"));
    }
    // -1 is refused like the indexes that are too large, so a list box cannot be unselected this
    // way. A combo box does accept -1.
    for (int bad : {-1, 3, 1000}) {
        list.setSelectedItemIndex(bad, false);
        EXPECT_EQ(1, list.getSelectedItemIndex()) << bad;
        EXPECT_EQ("B", list.getText());
        EXPECT_EQ("", list.getItem(bad));
    }
    list.clearItems();
    EXPECT_EQ("", list.getSelectedItem());
    EXPECT_FALSE(forward());
}

TEST_F(ListBoxTest, ArrowsAtLeftPutBothButtonsSideBySide) {
    list.setArrowsAtLeft(true);
    EXPECT_EQ(100, list.getButton1().getX());
    // Side by side, the buttons shrink to 22 - 4 = 18. The second starts at 100 + 18 = 118, and y
    // 102 centres 18 within the height of 22.
    EXPECT_EQ(100 + 22 - 4, list.getButton2().getX());
    EXPECT_EQ(18, list.getButton1().getW());
    EXPECT_EQ(18, list.getButton2().getH());
    EXPECT_EQ(102, list.getButton2().getY());
    list.setArrowsAtLeft(false);
    EXPECT_EQ(100 + 200 - 18 + 4, list.getButton2().getX());
    EXPECT_EQ(22, list.getButton2().getW());
    EXPECT_EQ(100, list.getButton1().getY());
}

TEST_F(ListBoxTest, MovingTheBoxMovesItsButtons) {
    // The buttons are widgets with positions of their own, so the box has to pass its moves on:
    // the second goes to 400 + 200 - 22 = 578. The editable flag is passed on in the same way.
    list.setX(400);
    list.setY(50);
    EXPECT_EQ(400, list.getButton1().getX());
    EXPECT_EQ(578, list.getButton2().getX());
    EXPECT_EQ(50, list.getButton2().getY());
    list.setEditable(false);
    EXPECT_FALSE(list.getButton1().getEditable());
}

// ---- Combo boxes ----

namespace {

// A combo box at (100, 400), 200 x 22: "v" over 278 .. 300; the list opens
// downwards, its scroll bar over 278 .. 298 x 100 .. 400 and line i of the
// visible ones over y 380 - 20 i .. 400 - 20 i, x 100 .. 280.
class ComboBoxTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // y 400 is above 200, so the list opens downwards and its 300 units end exactly at the
        // box's lower edge.
        combo.init(100, 400, 200, 22);
    }
    bool clickButton() { return combo.mouseClick(289, 411); }
    static int lineY(int visibleLine) { return 390 - 20 * visibleLine; }

    GraphicComboBox combo{"Lists", "combo"};
};

}  // namespace

TEST(ComboBoxPlacement, OpensUpwardsUpToY200AndDownwardsAbove) {
    // No fixture runs for this test, so it sets the flag itself and clears the registry at its
    // end.
    Shared::Util::headlessMode = false;
    GraphicComboBox low("Lists", "low");
    low.init(100, 200, 200, 22);
    // Upwards, the bar starts on top of the box, 200 + 22 = 222. Its height of 300 is 15 lines of
    // 20.
    EXPECT_EQ(222, low.getScrollBar().getY());
    EXPECT_EQ(300, low.getScrollBar().getH());
    GraphicComboBox high("Lists", "high");
    high.init(100, 201, 200, 22);
    EXPECT_EQ(201 - 300, high.getScrollBar().getY());
    // Changing the line count lays the list out again: 5 x 20 = 100, so the bar now starts at 201
    // - 100 = 101 and its visible size follows.
    high.setPopupLineCount(5);
    EXPECT_EQ(201 - 100, high.getScrollBar().getY());
    EXPECT_EQ(100, high.getScrollBar().getLength());
    EXPECT_EQ(5, high.getScrollBar().getVisibleSize());
    EXPECT_EQ(278, high.getButton().getX());
    EXPECT_EQ(22, high.getButton().getW());
    Zorvan::Game::GraphicComponent::clearRegisteredComponents("");
}

TEST_F(ComboBoxTest, TheButtonOpensOnlyWithASelection) {
    EXPECT_FALSE(clickButton()) << "no items";
    combo.setItems({"A", "B", "C"});
    // -1 removes the selection although there are items, which separates "nothing selected" from
    // "no items" above.
    combo.setSelectedItemIndex(-1, false);
    EXPECT_FALSE(clickButton());
    EXPECT_FALSE(combo.getDropDownOpen());
    combo.setSelectedItemIndex(1);
    EXPECT_TRUE(clickButton());
    EXPECT_TRUE(combo.getDropDownOpen());
    // Opening lights the line of the selected item, before any mouse move over the list.
    EXPECT_TRUE(combo.getPopupButton(1).getLighted());
    EXPECT_EQ(380, combo.getPopupButton(0).getY()) << "scrolled as far as three lines allow";
}

TEST_F(ComboBoxTest, ALineClickSelectsAndClosesAndAnOutsideClickCloses) {
    combo.setItems({"A", "B", "C"});
    ASSERT_TRUE(clickButton());
    EXPECT_TRUE(combo.mouseMove(150, lineY(2)));
    EXPECT_EQ(2, combo.getHoveredItemIndex());
    EXPECT_TRUE(combo.mouseClick(150, lineY(2)));
    EXPECT_EQ("C", combo.getSelectedItem());
    EXPECT_FALSE(combo.getDropDownOpen());
    EXPECT_FALSE(combo.getScrollBar().getVisible());

    ASSERT_TRUE(clickButton());
    // The click that closes the list answers true, so a caller treats it as used up. Once the list
    // is closed, the same click answers false.
    EXPECT_TRUE(combo.mouseClick(700, 700)) << "a click anywhere else closes the list";
    EXPECT_FALSE(combo.getDropDownOpen());
    EXPECT_EQ("C", combo.getSelectedItem());
    EXPECT_EQ(2, combo.getHoveredItemIndex());
    EXPECT_FALSE(combo.mouseClick(700, 700)) << "closed: nothing to close";
}

TEST_F(ComboBoxTest, TheScrollBarMovesTheListWithoutAnAnswer) {
    combo.setItems(numbered(40));
    ASSERT_TRUE(clickButton());
    // 150 below the bar's top, element size 7.5: (150 - 56.25) / 7.5 = 12.
    EXPECT_FALSE(combo.mouseClick(288, 250));
    EXPECT_TRUE(combo.getDropDownOpen());
    EXPECT_EQ(12, combo.getScrollBar().getVisibleStart());
    EXPECT_EQ(380, combo.getPopupButton(12).getY());
    // 30 below the top gives (30 - 56.25) / 7.5, a negative start that is held at 0. The drag
    // works because the click before it activated the bar.
    EXPECT_TRUE(combo.mouseDrag(288, 100 + 300 - 30));
    EXPECT_EQ(0, combo.getScrollBar().getVisibleStart());
    EXPECT_EQ(380, combo.getPopupButton(0).getY());
    combo.mouseUp(288, 370);
    EXPECT_FALSE(combo.mouseDrag(288, 250));
}

TEST_F(ComboBoxTest, TheWheelScrollsTheOpenListWhereverTheMouseIs) {
    combo.setItems(numbered(40));
    EXPECT_FALSE(combo.mouseWheel(150, 390, -120)) << "closed";
    ASSERT_TRUE(clickButton());
    // The mouse is far from both the box and the list, so the open list takes the wheel without a
    // hover test. While closed it refused the wheel, even over the place where the list would be.
    EXPECT_TRUE(combo.mouseWheel(900, 20, -120));
    EXPECT_EQ(1, combo.getScrollBar().getVisibleStart());
    EXPECT_EQ(380, combo.getPopupButton(1).getY());
    // 40 notches from start 1 would reach 41; the limit is 40 - 15 = 25. The hovered item is
    // worked out again after scrolling, so the first visible line now means item 25.
    EXPECT_TRUE(combo.mouseWheel(150, lineY(0), -120 * 40));
    EXPECT_EQ(25, combo.getScrollBar().getVisibleStart()) << "the last 15 lines fill the list";
    EXPECT_EQ(25, combo.getHoveredItemIndex()) << "the line under the mouse";
}

TEST_F(ComboBoxTest, SelectionAndBadIndexes) {
    EXPECT_EQ("", combo.getSelectedItem());
    combo.setItems({"en", "de"}, {"English", "Deutsch"});
    EXPECT_EQ("English", combo.getTranslatedText());
    EXPECT_EQ("Deutsch", combo.getTranslatedItem(1));
    combo.setSelectedItem("de");
    EXPECT_EQ("de", combo.getText());
    combo.setSelectedItemIndex(7, false);
    EXPECT_EQ(1, combo.getSelectedItemIndex());
    EXPECT_EQ("de", combo.getTranslatedItem(7)) << "outside the list: the text";
    EXPECT_THROW(combo.setSelectedItemIndex(2, true), talvor_runtime_error);
    // -1 empties both the selection and the text, while 7 above left them alone.
    combo.setSelectedItemIndex(-1, false);
    EXPECT_EQ(-1, combo.getSelectedItemIndex());
    EXPECT_EQ("", combo.getSelectedItem());
    EXPECT_EQ("", combo.getText());
    // The popup buttons and the bar's element count shrink together with the items; if one lagged
    // behind, a line could point past the end of the items.
    combo.clearItems();
    EXPECT_EQ(0, combo.getPopupButtonCount());
    EXPECT_EQ(0, combo.getScrollBar().getElementCount());
}
