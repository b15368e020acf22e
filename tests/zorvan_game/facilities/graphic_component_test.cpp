// The widget classes headless: hit tests and clicks at virtual positions,
// check boxes, scroll bars (clamping, wheel, drag), the registry and the font
// registrations of copies.
#include "facilities/graphic_component.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "facilities/graphic_button.h"
#include "facilities/graphic_check_box.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_line.h"
#include "facilities/graphic_scroll_bar.h"
#include "widget_fixture.h"

using Zorvan::Game::GraphicButton;
using Zorvan::Game::GraphicCheckBox;
using Zorvan::Game::GraphicComponent;
using Zorvan::Game::GraphicLabel;
using Zorvan::Game::GraphicLine;
using Zorvan::Game::GraphicScrollBar;
using ZorvanTest::TenPixelFont3D;
using ZorvanTest::WidgetTest;

namespace {

// One row of the hit table. `make` builds the widget when the test runs, not when the table is set
// up, and borrows the test's font, so rows share no widget state. `move` and `click` are separate
// answers because a widget can be hot and still refuse the click.
struct HitCase {
    const char *what;
    std::function<std::unique_ptr<GraphicComponent>(TenPixelFont3D &)> make;
    int px, py;
    bool move, click;
};

// Both borders lie outside the hit area. With x 100 and w 90 the columns 101 to 189 answer, while
// 100 and 190 miss; with y 100 and h 22 the rows 101 to 121 answer.
std::unique_ptr<GraphicComponent> button(int x, int y, int w, int h) {
    std::unique_ptr<GraphicButton> made(new GraphicButton("Hits", "button"));
    made->init(x, y, w, h);
    return made;
}

// The label is 300 wide from x 100, so x 399 hits only when the full width counts and not the
// measured text. A null font leaves nothing to measure with; the rows that are not editable pass
// -1 as the edit width.
std::unique_ptr<GraphicComponent> label(TenPixelFont3D *font, const std::string &text, bool editable,
                                        int maxEditRenderWidth) {
    std::unique_ptr<GraphicLabel> made(new GraphicLabel("Hits", "label"));
    made->init(100, 100, 300, 20);
    made->setText(text);
    made->setFont3D(font);
    made->setEditable(editable);
    made->setMaxEditRenderWidth(maxEditRenderWidth);
    return made;
}

// Joins the widget set-up of WidgetTest with the table, so every row runs as a test of its own
// between SetUp and TearDown.
class WidgetHits : public WidgetTest, public testing::WithParamInterface<HitCase> {};

}  // namespace

TEST_P(WidgetHits, MoveAndClickAnswerAsTheRectangleSays) {
    // Declared before the widget because locals are destroyed in reverse order: the label that
    // borrows the font goes first and never outlives it.
    TenPixelFont3D font;
    std::unique_ptr<GraphicComponent> widget = GetParam().make(font);
    // The move comes before the click at the same point, and neither answer is derived from the
    // other: a disabled button gives true here and false below.
    EXPECT_EQ(GetParam().move, widget->mouseMove(GetParam().px, GetParam().py));
    EXPECT_EQ(GetParam().click, widget->mouseClick(GetParam().px, GetParam().py));
}

// A 90 x 22 button at (100, 100) unless said otherwise; labels are 300 wide.
INSTANTIATE_TEST_SUITE_P(
    Table, WidgetHits,
    testing::Values(
        HitCase{"inside", [](TenPixelFont3D &) { return button(100, 100, 90, 22); }, 101, 101, true, true},
        HitCase{"far corner inside", [](TenPixelFont3D &) { return button(100, 100, 90, 22); }, 189, 121, true, true},
        HitCase{"left edge", [](TenPixelFont3D &) { return button(100, 100, 90, 22); }, 100, 110, false, false},
        HitCase{"right edge", [](TenPixelFont3D &) { return button(100, 100, 90, 22); }, 190, 110, false, false},
        HitCase{"bottom edge", [](TenPixelFont3D &) { return button(100, 100, 90, 22); }, 150, 100, false, false},
        HitCase{"top edge", [](TenPixelFont3D &) { return button(100, 100, 90, 22); }, 150, 122, false, false},
        HitCase{"invisible",
                [](TenPixelFont3D &) {
                    // The point (150, 110) is well inside the button, so the visible flag alone
                    // decides. Hidden widgets answer neither the move nor the click.
                    auto made = button(100, 100, 90, 22);
                    made->setVisible(false);
                    return made;
                },
                150, 110, false, false},
        HitCase{"not editable: hot, takes no click",
                [](TenPixelFont3D &) {
                    // Same point as for the hidden button, but here the move still answers true;
                    // being editable matters to the click alone.
                    auto made = button(100, 100, 90, 22);
                    made->setEditable(false);
                    return made;
                },
                150, 110, true, false},
        HitCase{"disabled: hot, takes no click",
                [](TenPixelFont3D &) {
                    auto made = button(100, 100, 90, 22);
                    made->setEnabled(false);
                    return made;
                },
                150, 110, true, false},
        // "Hello" measures 5 x 10 x 0.8 = 40: hot up to x 140 only.
        HitCase{"label over its text", [](TenPixelFont3D &f) { return label(&f, "Hello", false, -1); }, 139, 110,
                true, false},
        HitCase{"label beside its text", [](TenPixelFont3D &f) { return label(&f, "Hello", false, -1); }, 141, 110,
                false, false},
        HitCase{"label without font uses w", [](TenPixelFont3D &) { return label(nullptr, "Hello", false, -1); },
                399, 110, true, false},
        HitCase{"label without text uses w", [](TenPixelFont3D &f) { return label(&f, "", false, -1); }, 399, 110,
                true, false},
        HitCase{"editable label at least its edit width",
                [](TenPixelFont3D &f) { return label(&f, "Hello", true, 200); }, 299, 110, true, true},
        HitCase{"editable label not past its edit width",
                [](TenPixelFont3D &f) { return label(&f, "Hello", true, 200); }, 300, 110, false, false}),
    [](const testing::TestParamInfo<HitCase> &info) {
        // gtest accepts only letters, digits and underscores in parameter names, and they must be
        // unique. "far corner inside" becomes "far_corner_inside", so two rows must not differ in
        // punctuation alone.
        std::string name = info.param.what;
        for (char &letter : name) {
            // The cast matters because std::isalnum is undefined for negative values, which a
            // plain char can hold.
            if (!std::isalnum(static_cast<unsigned char>(letter))) letter = '_';
        }
        return name;
    });

// The label is asked without init, so its answer comes from construction. The line is asked before
// and after init, which shows that init itself turns it from not horizontal to horizontal.
TEST_F(WidgetTest, LabelsAreNotEditableAndLinesAreHorizontalAfterInit) {
    GraphicLabel text("Kinds", "label");
    EXPECT_FALSE(text.getEditable());
    GraphicLine line("Kinds", "line");
    EXPECT_FALSE(line.getHorizontal());
    line.init(0, 0, 100, 4);
    EXPECT_TRUE(line.getHorizontal());
}

// The light is state that mouseMove stores: a move inside sets it, and it stays until another
// move, here to (10, 10), clears it. The box spans x 100 to 190 and y 100 to 122.
TEST_F(WidgetTest, ButtonsLightUnderTheMouse) {
    GraphicButton ok("Kinds", "ok");
    ok.init(100, 100, 90, 22);
    ok.mouseMove(150, 110);
    EXPECT_TRUE(ok.getLighted());
    ok.mouseMove(10, 10);
    EXPECT_FALSE(ok.getLighted());
}

// Construction leaves the value false and init sets it to true, so code that wants an unchecked
// box has to change the value after init.
TEST_F(WidgetTest, CheckBoxIsOnAfterInitAndEachAcceptedClickFlipsIt) {
    GraphicCheckBox box("Kinds", "check");
    EXPECT_FALSE(box.getValue());
    box.init(100, 100, 20, 20);
    EXPECT_TRUE(box.getValue());
    EXPECT_TRUE(box.mouseClick(110, 110));
    EXPECT_FALSE(box.getValue());
    // x 100 is the left border and counts as outside, so the click is refused and the value must
    // not flip. A refused click and an unchanged value go together in the steps below too.
    EXPECT_FALSE(box.mouseClick(100, 110)) << "on its edge";
    EXPECT_FALSE(box.getValue());
    box.setEditable(false);
    EXPECT_FALSE(box.mouseClick(110, 110));
    EXPECT_FALSE(box.getValue());
    box.setEditable(true);
    EXPECT_TRUE(box.mouseClick(110, 110));
    EXPECT_TRUE(box.getValue());
}

// ---- Scroll bars ----

namespace {
// A vertical bar at (500, 100), 200 long, 20 thick.
GraphicScrollBar verticalBar(int elements, int visible) {
    // The third argument of init chooses the direction, the fourth is the length along the bar and
    // the fifth its thickness, so this bar covers x 500 to 520 and y 100 to 300.
    GraphicScrollBar bar("Bars", "");
    bar.init(500, 100, false, 200, 20);
    bar.setElementCount(elements);
    bar.setVisibleSize(visible);
    return bar;
}
}  // namespace

TEST_F(WidgetTest, ScrollBarClampsItsStart) {
    // The largest start is elements less visible, 20 - 5 = 15, so a request for 30 ends at 15 and
    // the last page stays full.
    GraphicScrollBar bar = verticalBar(20, 5);
    bar.setVisibleStart(30);
    EXPECT_EQ(15, bar.getVisibleStart());
    // Slider of 5 of 20 elements at the bottom of a 200 bar: 150 .. 200 from
    // the top, stored flipped.
    EXPECT_EQ(200 - 150, bar.getVisibleCompPosStart());
    // Positions in a vertical bar count from its lower end, so the slider's start is a larger
    // number than its end: here 50 and 0.
    EXPECT_EQ(200 - 200, bar.getVisibleCompPosEnd());
    // The lower clamp: -3 becomes 0. The slider then covers 0 to 50 from the top, which is 200 and
    // 150 after the flip.
    bar.setVisibleStart(-3);
    EXPECT_EQ(0, bar.getVisibleStart());
    EXPECT_EQ(200, bar.getVisibleCompPosStart());
    EXPECT_EQ(150, bar.getVisibleCompPosEnd());

    // With fewer elements than visible lines the upper limit 3 - 5 is negative. The start has to
    // end at 0 whatever is asked for, never at -2.
    GraphicScrollBar few = verticalBar(3, 5);
    for (int start : {-1, 0, 2, 9}) {
        few.setVisibleStart(start);
        EXPECT_EQ(0, few.getVisibleStart()) << start;
    }
}

TEST_F(WidgetTest, HorizontalScrollBarMeasuresItsSliderFromTheLeft) {
    GraphicScrollBar bar("Bars", "");
    // For a horizontal bar the length 400 becomes the width and the thickness 20 the height. One
    // element takes 400 / 10 = 40, so start 3 with 2 visible gives 3 x 40 = 120 to 5 x 40 = 200,
    // without a flip.
    bar.init(100, 100, true, 400, 20);
    EXPECT_EQ(400, bar.getW());
    EXPECT_EQ(20, bar.getH());
    bar.setElementCount(10);
    bar.setVisibleSize(2);
    bar.setVisibleStart(3);
    EXPECT_EQ(120, bar.getVisibleCompPosStart());
    EXPECT_EQ(200, bar.getVisibleCompPosEnd());
}

TEST_F(WidgetTest, WheelOverTheBarMovesTheStartByWholeNotches) {
    GraphicScrollBar bar = verticalBar(20, 5);
    // A notch is 120 and a negative turn moves towards the end: -240 gives two steps from 0 to 2.
    EXPECT_TRUE(bar.mouseWheel(510, 200, -240));
    EXPECT_EQ(2, bar.getVisibleStart());
    // 60 / 120 is 0 in whole notches, so nothing moves, yet the answer is true because the mouse
    // is over the bar. A true answer therefore does not mean that the start changed.
    EXPECT_TRUE(bar.mouseWheel(510, 200, 60)) << "less than a notch";
    EXPECT_EQ(2, bar.getVisibleStart());
    EXPECT_FALSE(bar.mouseWheel(700, 200, -120)) << "not over the bar";
    EXPECT_EQ(2, bar.getVisibleStart());
    // The last argument skips the hover test, which lets an owner scroll its bar while the mouse
    // is elsewhere. x 700 lies outside 500 to 520 in both calls.
    EXPECT_TRUE(bar.mouseWheel(700, 200, -120, true)) << "hover ignored";
    EXPECT_EQ(3, bar.getVisibleStart());
    bar.setVisibleStart(0);
    // At the first element a turn back is still answered with true, but the start is held at 0.
    EXPECT_TRUE(bar.mouseWheel(510, 200, 120));
    EXPECT_EQ(0, bar.getVisibleStart());
}

TEST_F(WidgetTest, DragFollowsTheMouseOnlyAfterAClickOnTheBar) {
    GraphicScrollBar bar = verticalBar(20, 5);
    // Element size 10; a drag 110 below the top centres the slider there:
    // (110 - 25) / 10 = 8.
    EXPECT_FALSE(bar.mouseDrag(510, 300 - 110));
    // No click has activated the bar yet, so the drag is refused and leaves the start alone,
    // although the mouse is over the bar.
    EXPECT_EQ(0, bar.getVisibleStart());
    EXPECT_TRUE(bar.mouseClick(510, 300 - 110));
    EXPECT_TRUE(bar.getActivated());
    EXPECT_TRUE(bar.getLighted());
    EXPECT_EQ(8, bar.getVisibleStart()) << "the click jumps";
    // Once activated, the bar follows y even at x 900. 195 below the top gives (195 - 25) / 10 =
    // 17, which the clamp brings down to 15.
    EXPECT_TRUE(bar.mouseDrag(900, 300 - 195)) << "a drag goes on off the bar";
    EXPECT_EQ(15, bar.getVisibleStart());
    bar.mouseMove(900, 900);
    EXPECT_TRUE(bar.getLighted()) << "lit while dragging";
    // mouseUp ends the drag even far off the bar. If it needed a hit, the bar would stay activated
    // and follow later moves.
    bar.mouseUp(900, 900);
    EXPECT_FALSE(bar.getActivated());
    EXPECT_FALSE(bar.mouseDrag(510, 290));
    EXPECT_EQ(15, bar.getVisibleStart());
}

TEST_F(WidgetTest, ArrangeComponentsStacksTheVisibleOnesFromTheTop) {
    GraphicScrollBar bar = verticalBar(4, 2);
    bar.setVisibleStart(1);
    // `rows` owns the buttons and `components` borrows them. Growing `rows` moves the unique_ptrs
    // but not the buttons, so the raw pointers stay valid.
    std::vector<std::unique_ptr<GraphicButton>> rows;
    std::vector<GraphicComponent *> components;
    for (int i = 0; i < 4; ++i) {
        rows.emplace_back(new GraphicButton("Bars", ""));
        // y -1 marks a button that has not been placed. Start 1 with 2 visible picks rows 1 and 2;
        // rows 0 and 3 keep the mark.
        rows.back()->init(0, -1, 50, 30);
        components.push_back(rows.back().get());
    }
    // Stacking begins at the bar's top, y 300, and goes down by the button height: 300 - 30 = 270,
    // then 240.
    bar.arrangeComponents(components);
    EXPECT_EQ(-1, rows[0]->getY());
    EXPECT_EQ(300 - 30, rows[1]->getY());
    EXPECT_EQ(300 - 60, rows[2]->getY());
    EXPECT_EQ(-1, rows[3]->getY());
}

// ---- Registry and font registrations ----

TEST_F(WidgetTest, RegistryReplacesEqualNamesAndClearsByContainer) {
    GraphicButton first("Screen", "ok");
    GraphicButton second("Screen", "ok");
    EXPECT_EQ(&second, GraphicComponent::findRegisteredComponent("Screen", "ok"));
    GraphicButton other("Other", "ok");
    // The registry borrows widgets and does not own them: `first` and `second` are still alive
    // after this, and their destructors run later without finding their entries.
    GraphicComponent::clearRegisteredComponents("Screen");
    EXPECT_EQ(nullptr, GraphicComponent::findRegisteredComponent("Screen", "ok"));
    EXPECT_EQ(1u, GraphicComponent::getRegisteredComponents().count("Screen")) << "the key stays";
    EXPECT_EQ(&other, GraphicComponent::findRegisteredComponent("Other", "ok"));
    // Clearing a container that was not known before creates its key, with nothing in it.
    GraphicComponent::clearRegisteredComponents("New");
    EXPECT_EQ(1u, GraphicComponent::getRegisteredComponents().count("New"));
    GraphicComponent::clearRegisteredComponents("");
    EXPECT_TRUE(GraphicComponent::getRegisteredComponents().empty());
}

TEST_F(WidgetTest, WidgetsWithoutNamesOrRegistrationStayOutOfTheRegistry) {
    GraphicButton unnamed("Screen", "");
    // The third argument turns registration off but the names are still stored, and not even a key
    // for the container appears.
    GraphicLabel temporary("Screen", "label", false);
    EXPECT_EQ(nullptr, GraphicComponent::findRegisteredComponent("Screen", "label"));
    EXPECT_EQ("label", temporary.getInstanceName());
    EXPECT_EQ(0u, GraphicComponent::getRegisteredComponents().count("Screen"));
}

TEST_F(WidgetTest, ADestroyedWidgetTakesOnlyItsOwnEntry) {
    auto early = std::make_unique<GraphicButton>("Screen", "early");
    early.reset();
    EXPECT_EQ(nullptr, GraphicComponent::findRegisteredComponent("Screen", "early"));
    // A null answer from the lookup could also mean an entry holding null. Counting shows that the
    // entry itself is gone, and at() would throw if the container's key had gone with it.
    EXPECT_EQ(0u, GraphicComponent::getRegisteredComponents().at("Screen").count("early"));

    // The second button takes over the name, so destroying the first must compare the pointer and
    // not just the name, or the live button would lose its entry.
    auto replaced = std::make_unique<GraphicButton>("Screen", "ok");
    GraphicButton replacement("Screen", "ok");
    replaced.reset();
    EXPECT_EQ(&replacement, GraphicComponent::findRegisteredComponent("Screen", "ok"));

    GraphicButton original("Screen", "kept");
    { GraphicButton copy(original); }
    EXPECT_EQ(&original, GraphicComponent::findRegisteredComponent("Screen", "kept"));
}

TEST_F(WidgetTest, RenamingMovesTheEntryAndLeavesOthersAlone) {
    GraphicButton mover("Screen", "old");
    GraphicButton holder("Screen", "held");
    // Registering under a new name also removes the old entry; otherwise two names would lead to
    // one widget, and the old one could remain after its death.
    mover.registerGraphicComponent("Screen", "new");
    EXPECT_EQ(nullptr, GraphicComponent::findRegisteredComponent("Screen", "old"));
    EXPECT_EQ(&mover, GraphicComponent::findRegisteredComponent("Screen", "new"));
    GraphicButton namesake("Screen", "");
    // setInstanceNames changes the stored names without touching the registry. For a moment
    // `namesake` bears the name that `holder` is registered under, and dropping it again must not
    // erase by name.
    namesake.setInstanceNames("Screen", "held");
    namesake.setInstanceNames("Screen", "other");
    EXPECT_EQ(&holder, GraphicComponent::findRegisteredComponent("Screen", "held"))
        << "taking and dropping the names of a registered widget leaves its entry";
}

TEST_F(WidgetTest, CopiesKeepTheNamesButFollowFontsUnderTheirOwnName) {
    GraphicButton original("Screen", "ok");
    original.setText("Ok");
    GraphicButton copy(original);
    EXPECT_EQ("Screen", copy.getContainerName());
    EXPECT_EQ("ok", copy.getInstanceName());
    EXPECT_EQ("Ok", copy.getText());
    // Sharing one callback name would let the copy replace or remove the original's font
    // registration.
    EXPECT_NE(original.getFontCallbackName(), copy.getFontCallbackName());
    EXPECT_EQ(0u, copy.getFontCallbackName().rfind("ok_", 0));
    EXPECT_EQ(3u + 36u, copy.getFontCallbackName().size()) << "instance name, '_' and a UUID";
}

TEST_F(WidgetTest, FontChangesReplaceTheFontOfTheirIdOnly) {
    TenPixelFont3D font;
    GraphicLabel text("Screen", "label");
    // Setting the font also remembers its id. Later changes are matched against that id, so the
    // call for "otherFont" passes by without effect.
    text.setFont3D(&font);
    text.fontChanged("", nullptr);
    EXPECT_EQ(&font, text.getFont3D());
    text.fontChanged("otherFont", nullptr);
    EXPECT_EQ(&font, text.getFont3D());
    text.fontChanged("tenPixelFont3D", nullptr);
    EXPECT_EQ(nullptr, text.getFont3D());
    TenPixelFont3D replacement;
    text.fontChanged("tenPixelFont3D", &replacement);
    EXPECT_EQ(&replacement, text.getFont3D()) << "the id stays while the font is away";
}

TEST_F(WidgetTest, FadeAndHighlightAdvancePerUpdateStep) {
    GraphicComponent::resetFade();
    EXPECT_EQ(0.0f, GraphicComponent::getFade());
    // The fade is static and shared by all widgets, hence the reset first. 50 steps reach 0.5, so
    // a step is 0.01; summing floats is inexact, hence the tolerance.
    for (int step = 0; step < 50; ++step) GraphicComponent::update();
    EXPECT_NEAR(0.5f, GraphicComponent::getFade(), 1e-4);
    // 110 steps would come to 1.1. The fade is capped at 1, which is why this comparison can be
    // exact.
    for (int step = 0; step < 60; ++step) GraphicComponent::update();
    EXPECT_EQ(1.0f, GraphicComponent::getFade());
    // Nothing here resets the highlight value, so its exact position is unknown and just the range
    // 0 to 1 can be checked.
    const float before = GraphicComponent::getAnim();
    EXPECT_GE(before, 0.0f);
    EXPECT_LE(before, 1.0f);
}
