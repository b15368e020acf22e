// The panel's model on its own: the cells, their tints, the portrait grid's
// steps, the cells under a point, the texts, the HUD colours and the saved
// node, with the values the panel is meant to show.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "graphics/gl/texture2d_gl.h"
#include "gui/display.h"
#include "runtime_error_text.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;
using Zorvan::Game::Display;

namespace {

// Compares channel by channel with gtest's float tolerance, as tints such as 0.3f need not match
// bit for bit. The checks do not stop the test, and a failure is reported at a line in here rather
// than at the caller, so callers that loop over cases put a SCOPED_TRACE around it.
void expectColor(const Vec3f &expected, const Vec3f &actual) {
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.z, actual.z);
}

// gtest builds a new fixture for every test, so each one starts with an untouched panel.
class DisplayTest : public ::testing::Test {
protected:
    // Only the addresses matter: they tell one picture from another. Forty are enough for the 36
    // portrait cells and the 16 command cells. Declared before display, they are destroyed after
    // it, so the pointers it holds stay valid for its whole life.
    std::array<Shared::Graphics::Gl::Texture2DGl, 40> images;
    Display display;
};

}  // namespace

TEST_F(DisplayTest, StartsClearWithTheFirstColour) {
    for (int i = 0; i < Display::upCellCount; ++i) EXPECT_EQ(nullptr, display.getUpImage(i));
    for (int i = 0; i < Display::downCellCount; ++i) {
        EXPECT_EQ(nullptr, display.getDownImage(i));
        expectColor(Vec3f(1, 1, 1), display.getDownImageColor(i));
        EXPECT_EQ(nullptr, display.getCommandType(i));
        EXPECT_EQ(Zorvan::Game::ccNull, display.getCommandClass(i));
    }
    EXPECT_EQ(-1, display.getProgressBar());
    // Position 0 is a real cell, so -1 is what marks that none is selected.
    EXPECT_EQ(-1, display.getDownSelectedPos());
    EXPECT_EQ(4, display.getUpCellSideCount());
    EXPECT_EQ(32, display.getUpImageSize());
    EXPECT_EQ(0, display.getCurrentColor());
    EXPECT_TRUE(display.getTitle().empty());
    EXPECT_TRUE(display.getInfoText().empty());
}

TEST_F(DisplayTest, ClearKeepsTheInfoTextAndEmptiesTheRest) {
    display.setTitle("worker");
    display.setText("digs");
    display.setInfoText("orders");
    display.setProgressBar(40);
    display.setDownSelectedPos(3);
    display.setDownImage(3, &images[0]);
    display.setDownImageColor(3, Vec3f(1, 0, 0));
    display.setCommandClass(3, Zorvan::Game::ccMove);
    // Twenty portraits take the grid past its first 16 cells to 5 a side. The checks for 4 and 32
    // below therefore show that clear() resets the grid's shape and not just its pictures.
    for (int i = 0; i < 20; ++i) display.setUpImage(i, &images[i]);
    display.clear();
    EXPECT_EQ("", display.getTitle());
    EXPECT_EQ("", display.getText());
    EXPECT_EQ("Orders", display.getInfoText());
    EXPECT_EQ(-1, display.getProgressBar());
    EXPECT_EQ(-1, display.getDownSelectedPos());
    EXPECT_EQ(nullptr, display.getDownImage(3));
    expectColor(Vec3f(1, 1, 1), display.getDownImageColor(3));
    EXPECT_EQ(Zorvan::Game::ccNull, display.getCommandClass(3));
    EXPECT_EQ(nullptr, display.getUpImage(19));
    EXPECT_EQ(4, display.getUpCellSideCount());
    EXPECT_EQ(32, display.getUpImageSize());
    // The highest index is 0 both for an empty grid and for a single portrait, so this value alone
    // cannot tell the two apart.
    EXPECT_EQ(0, display.getMaxUpIndex());
}

TEST_F(DisplayTest, TextsTakeTheDisplayFormOfNames) {
    display.setTitle("heavy_spear_man");
    // Underscores turn into spaces, and a letter is raised after a space, an opening bracket or a
    // line break as well as at the start.
    display.setText("walks (slowly)\nand_hits");
    EXPECT_EQ("Heavy Spear Man", display.getTitle());
    EXPECT_EQ("Walks (Slowly)\nAnd Hits", display.getText());
}

TEST_F(DisplayTest, PortraitGridGrowsAtSeventeenAndTwentySixUnits) {
    struct Step {
        int units, side, size;
    };
    // Both sides of each step are tried: 16 is the last count for 4 a side and 17 the first for 5,
    // then 25 and 26 likewise. Side times size gives 128, 130 and 132, so the grid keeps nearly
    // the same width while the pictures shrink.
    for (const Step step : {Step{1, 4, 32}, Step{16, 4, 32}, Step{17, 5, 26}, Step{25, 5, 26}, Step{26, 6, 22},
                            Step{36, 6, 22}}) {
        SCOPED_TRACE(step.units);
        display.clear();
        for (int i = 0; i < step.units; ++i) display.setUpImage(i, &images[i]);
        EXPECT_EQ(step.side, display.getUpCellSideCount());
        EXPECT_EQ(step.size, display.getUpImageSize());
        EXPECT_EQ(step.units - 1, display.getMaxUpIndex());
    }
    // Rows run downwards from the top edge.
    EXPECT_EQ(0, display.computeUpX(0));
    EXPECT_EQ(480 - 22, display.computeUpY(0));
    // The last step left 36 portraits, 6 a side at 22. Cell 7 is column 1 of row 1, so x is 22 and
    // y is 480 - 2 * 22 = 436, the cell's lower edge.
    EXPECT_EQ(22, display.computeUpX(7));
    EXPECT_EQ(480 - 44, display.computeUpY(7));
}

TEST_F(DisplayTest, APortraitOutsideTheCellsIsRefused) {
    for (int i : {-1, 36}) {
        // A negative index is refused with the same text as one past the end.
        EXPECT_EQ("i>=upCellCount in Display::setUpImage", ZorvanTest::errorOf([&] { display.setUpImage(i, &images[0]); }));
    }
    // The refusal comes before any state changes; otherwise index 36 would have raised the highest
    // index or widened the grid.
    EXPECT_EQ(0, display.getMaxUpIndex());
    EXPECT_EQ(4, display.getUpCellSideCount());
}

TEST_F(DisplayTest, DownCellsLieInFourRowsFromTheCommandGridTop) {
    struct Corner {
        int cell, x, y;
    };
    // Four cells of 32 make a row, and y falls by 32 with each row. Cell 9 is column 1 of row 2: x
    // = 32, y = 256 - 64 = 192.
    for (const Corner c : {Corner{0, 0, 256}, Corner{3, 96, 256}, Corner{4, 0, 224}, Corner{9, 32, 192},
                           Corner{15, 96, 160}}) {
        EXPECT_EQ(c.x, Display::computeDownX(c.cell)) << c.cell;
        EXPECT_EQ(c.y, Display::computeDownY(c.cell)) << c.cell;
    }
}

TEST_F(DisplayTest, PointsFindTheirCommandCell) {
    // An empty cell is not found even when the point lies in it, so all the cells are filled
    // first. Emptying cell 9 at the end makes the same point (40, 200) give -1.
    for (int i = 0; i < Display::downCellCount; ++i) display.setDownImage(i, &images[i]);
    struct Hit {
        int x, y, cell;
    };
    for (const Hit h : {Hit{5, 260, 0}, Hit{100, 280, 3}, Hit{40, 200, 9}, Hit{127, 161, 15},
                        // The grid's top edge counts as its bottom row.
                        Hit{5, 288, 12}, Hit{5, 159, -1}, Hit{5, 289, -1}}) {
        EXPECT_EQ(h.cell, display.computeDownIndex(h.x, h.y)) << h.x << "," << h.y;
    }
    display.setDownImage(9, nullptr);
    EXPECT_EQ(-1, display.computeDownIndex(40, 200));
}

TEST_F(DisplayTest, PointsFindTheirPortrait) {
    for (int i = 0; i < 17; ++i) display.setUpImage(i, &images[i]);  // 5 x 5 of 26
    EXPECT_EQ(0, display.computeUpIndex(3, 478));
    // Column 30 / 26 = 1 and row (480 - 440) / 26 = 1, so the cell is 1 * 5 + 1 = 6. In the same
    // way (30, 390) falls in row 3 and gives 16, the last portrait, while (60, 390) would be the
    // empty cell 17.
    EXPECT_EQ(6, display.computeUpIndex(30, 440));
    EXPECT_EQ(12, display.computeUpIndex(60, 410));
    EXPECT_EQ(16, display.computeUpIndex(30, 390));
    EXPECT_EQ(-1, display.computeUpIndex(60, 390));  // no portrait there
    EXPECT_EQ(-1, display.computeUpIndex(3, 349));   // below the grid
}

// A command list longer than the grid, or more morphs than the cells from 8
// on, must not write past the 16 cells: what does not fit is left out.
TEST_F(DisplayTest, CommandsThatDoNotFitTheGridAreLeftOut) {
    // stop, move, attack, morph A, morph B, harvest
    const bool morphs[] = {false, false, false, true, true, false};
    // An ordinary command keeps its place in the list, even after morphs: harvest is sixth and
    // takes cell 5. A morph takes 8 plus the number of morphs before it, whatever its own place.
    const int expected[] = {0, 1, 2, 8, 9, 5};
    int morphCount = 0;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(expected[i], Display::commandCellIndex(i, morphs[i], morphCount)) << i;
        // Raised only after the call, because the index expects the count of earlier morphs
        // without the current one.
        if (morphs[i]) ++morphCount;
    }
    EXPECT_EQ(15, Display::commandCellIndex(15, false, 0));
    EXPECT_EQ(-1, Display::commandCellIndex(16, false, 0));
    EXPECT_EQ(-1, Display::commandCellIndex(40, false, 0));
    EXPECT_EQ(15, Display::commandCellIndex(2, true, 7));   // the eighth morph
    EXPECT_EQ(-1, Display::commandCellIndex(2, true, 8));   // the ninth
    EXPECT_EQ(-1, Display::commandCellIndex(2, true, 20));

    // The cell setters skip an index outside the grid and leave the cells as they were.
    for (int i : {-1, 16, 100}) {
        EXPECT_FALSE(display.setDownImage(i, &images[0]));
        EXPECT_FALSE(display.setDownImageColor(i, Vec3f(1, 0, 0)));
        // Storing a null type would look the same as storing nothing, so only the returned false
        // shows the refusal here.
        EXPECT_FALSE(display.setCommandType(i, nullptr));
        EXPECT_FALSE(display.setCommandClass(i, Zorvan::Game::ccMove));
        display.setDownSelectedPos(i);
        EXPECT_EQ(-1, display.getDownSelectedPos());
        // Reading outside the grid gives null too, so a caller may ask about an index it has not
        // checked.
        EXPECT_EQ(nullptr, display.getDownImage(i));
    }
    for (int i = 0; i < Display::downCellCount; ++i) {
        EXPECT_EQ(nullptr, display.getDownImage(i));
        expectColor(Vec3f(1, 1, 1), display.getDownImageColor(i));
    }
    EXPECT_TRUE(display.setDownImage(15, &images[0]));
    EXPECT_EQ(&images[0], display.getDownImage(15));
}

TEST_F(DisplayTest, CommandCellTintsFollowRequirementsAndCosts) {
    using State = Display::CommandCellState;
    const Vec3f white(1, 1, 1), grey(0.3f, 0.3f, 0.3f), red(1, 0, 0), orange(1, 0.7f, 0.2f);
    struct Case {
        const char *name;
        State state;
        Vec3f color;
    };
    // An affordable count of -1 means there is nothing to pay, and a maximum of 0 means no limit.
    const auto make = [](bool reqs, bool produces, bool unit, int affordable, int selected, int maxCount = 0,
                         int units = 0) {
        State s;
        s.requirementsMet = reqs;
        s.produces = produces;
        s.producesUnit = unit;
        s.affordableCount = affordable;
        s.selectedCount = selected;
        s.maxUnitCount = maxCount;
        s.unitsOfType = units;
        return s;
    };
    // Failing requirements win over any cost and give grey. After that, affording none gives red,
    // and affording fewer units than wanted gives orange. Wanted is the number of selected
    // producers, cut to the room the maximum leaves: with 5 allowed and 3 present it is min(3, 2)
    // = 2, so two affordable is white; with 2 present it is 3, and the same two is orange. An
    // upgrade needs to be affordable only once, however many are selected.
    const Case cases[] = {
        {"plain command", make(true, false, false, -1, 3), white},
        {"affordable twice, three producers", make(true, true, true, 2, 3), orange},
        {"affordable three times, three producers", make(true, true, true, 3, 3), white},
        {"affordable zero times", make(true, true, true, 0, 3), red},
        {"requirements failing, nothing to pay", make(false, true, true, 0, 3), grey},
        {"requirements failing, plenty to pay", make(false, true, true, 50, 1), grey},
        {"costs nothing", make(true, true, true, -1, 5), white},
        {"upgrade affordable once for three", make(true, true, false, 1, 3), white},
        {"upgrade not affordable", make(true, true, false, 0, 1), red},
        {"maximum leaves room for two, affordable two", make(true, true, true, 2, 3, 5, 3), white},
        {"maximum leaves room for three, affordable two", make(true, true, true, 2, 3, 5, 2), orange},
        {"no maximum", make(true, true, true, 1, 2, 0, 0), orange},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectColor(c.color, Display::commandCellColor(c.state));
    }
}

TEST_F(DisplayTest, BuildingInfoGivesSpeedStepsAndTime) {
    // The speed line shows the base 50 alone, while the time uses base and bonus together: 300 *
    // 100 / (50 + 25) = 400.
    EXPECT_EQ("Build speed: 50\nTime steps: 300\nTime: 400\n\nNeeds: a hall",
              Display::buildingInfoText("Build speed", "Time steps", "Time", 300, 50, 25, "Needs: a hall"));
    EXPECT_EQ(600, Display::buildTimePercent(300, 50, 0));
    // 2 * 100 / 150 is cut down to 1, not rounded.
    EXPECT_EQ(1, Display::buildTimePercent(2, 150, 0));  // integer arithmetic
}

// A builder whose speed upgrades take all its speed would divide by zero.
TEST_F(DisplayTest, BuildingInfoOfABuilderWithoutSpeedDoesNotDivideByZero) {
    EXPECT_FALSE(Display::buildTimePercent(300, 0, 0).has_value());
    EXPECT_FALSE(Display::buildTimePercent(300, 20, -20).has_value());
    // A negative sum is refused like zero, since dividing by -10 would give a negative time. The
    // text shows a dash where there is no time.
    EXPECT_FALSE(Display::buildTimePercent(300, 20, -30).has_value());
    EXPECT_EQ("Build speed: 0\nTime steps: 300\nTime: -\n\nReqs",
              Display::buildingInfoText("Build speed", "Time steps", "Time", 300, 0, 0, "Reqs"));
    // A long time at a small speed stays in range.
    EXPECT_EQ(2000000000, Display::buildTimePercent(20000000, 1, 0));
    EXPECT_FALSE(Display::buildTimePercent(2000000000, 1, 0).has_value());
}

TEST_F(DisplayTest, NineColourSwitchesReturnToTheFirst) {
    // The first four colours have a fourth component of 0 and the other five have 1, so the first
    // and the last differ in that component alone.
    const Vec4f expected[] = {{1, 1, 1, 0}, {1, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 1, 0}, {0.5f, 1, 0.5f, 0}, {0, 0, 0, 1},
                              {0, 0, 1, 1}, {1, 0, 0, 1},       {0, 1, 0, 1},       {1, 1, 1, 1}};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(i, display.getCurrentColor());
        const Vec4f color = display.getColor();
        EXPECT_FLOAT_EQ(expected[i].x, color.x);
        EXPECT_FLOAT_EQ(expected[i].y, color.y);
        EXPECT_FLOAT_EQ(expected[i].z, color.z);
        EXPECT_FLOAT_EQ(expected[i].w, color.w);
        display.switchColor();
    }
    EXPECT_EQ(0, display.getCurrentColor());
}

TEST_F(DisplayTest, SavedNodeGivesBackTheTextsAndBarButNotTheColour) {
    display.setTitle("Main Hall");
    display.setText("Trains workers & \"others\"");
    display.setInfoText("Cancel");
    display.setProgressBar(42);
    display.setDownImage(7, &images[0]);
    display.setDownSelectedPos(7);
    // Two switches here and one on the loaded panel keep the colours apart: the node says 2, and a
    // loaded panel still at 1 shows that the saved colour was not applied.
    display.switchColor();
    display.switchColor();
    Shared::Xml::XmlNode gui("Gui");
    display.saveGame(&gui);
    ASSERT_EQ(1u, gui.getChildCount());
    const Shared::Xml::XmlNode *node = gui.getChild("Display");
    const char *order[] = {"title", "text", "infoText", "progressBar", "downSelectedPos", "currentColor"};
    // Asserted, not just expected, because the loop below reads six attributes by position. That
    // loop fixes their order as well as their names.
    ASSERT_EQ(6u, node->getAttributeCount());
    for (unsigned int i = 0; i < 6; ++i) EXPECT_EQ(order[i], node->getAttributeAt(i)->getName());
    EXPECT_EQ("42", node->getAttribute("progressBar")->getValue());
    EXPECT_EQ("7", node->getAttribute("downSelectedPos")->getValue());
    EXPECT_EQ("2", node->getAttribute("currentColor")->getValue());

    Display loaded;
    loaded.switchColor();
    loaded.loadGame(&gui);
    EXPECT_EQ("Main Hall", loaded.getTitle());
    // The ampersand and quotes come back as typed. A quote does not start a word the way a bracket
    // does, so "others" stays in small letters.
    EXPECT_EQ("Trains Workers & \"others\"", loaded.getText());
    EXPECT_EQ("Cancel", loaded.getInfoText());
    EXPECT_EQ(42, loaded.getProgressBar());
    // The node holds 7, yet the loaded panel has no cell selected.
    EXPECT_EQ(-1, loaded.getDownSelectedPos());
    EXPECT_EQ(1, loaded.getCurrentColor());
}

TEST_F(DisplayTest, ADamagedSavedNodeFailsAndChangesNothing) {
    display.setTitle("Kept");
    display.setProgressBar(5);
    Shared::Xml::XmlNode noDisplay("Gui");
    EXPECT_NE("", ZorvanTest::errorOf([&] { display.loadGame(&noDisplay); }));
    Shared::Xml::XmlNode badNumber("Gui");
    Shared::Xml::XmlNode *node = badNumber.addChild("Display");
    node->addAttribute("title", "New");
    node->addAttribute("text", "");
    node->addAttribute("infoText", "");
    // The texts before it are sound and only the number is bad. The title still being "Kept" at
    // the end shows that loading stores nothing until the values have been read without error.
    node->addAttribute("progressBar", "4x");
    EXPECT_NE("", ZorvanTest::errorOf([&] { display.loadGame(&badNumber); }));
    Shared::Xml::XmlNode missing("Gui");
    // Here the node exists but has the title alone, so the first value would load and a later one
    // is absent.
    missing.addChild("Display")->addAttribute("title", "New");
    EXPECT_NE("", ZorvanTest::errorOf([&] { display.loadGame(&missing); }));
    EXPECT_EQ("Kept", display.getTitle());
    EXPECT_EQ(5, display.getProgressBar());
}
