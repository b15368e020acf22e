// Widgets drawn on a live context (run under Xvfb) and read back: each kind
// where its rectangle says, in the colours of plain menu textures this test
// makes, fading in with the widgets' shared fade; message boxes and popup
// menus keep their fixed colours.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "facilities/game_paths.h"
#include "facilities/graphic_button.h"
#include "facilities/graphic_check_box.h"
#include "facilities/graphic_combo_box.h"
#include "facilities/graphic_component.h"
#include "facilities/graphic_label.h"
#include "facilities/graphic_line.h"
#include "facilities/graphic_list_box.h"
#include "facilities/graphic_message_box.h"
#include "facilities/graphic_scroll_bar.h"
#include "facilities/popup_menu.h"
#include "global/core_data.h"
#include "graphics/font2d.h"
#include "graphics/pixmap2d.h"
#include "graphics/scoped_resource_renderer.h"
#include "renderer_gl_fixture.h"
#include "temp_dir.h"

using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;
using namespace Zorvan::Game;

namespace {

// Draws widgets through the renderer and reads single pixels back to see which picture landed
// where. Each menu texture is written in one plain colour, so the colour of a pixel names the
// texture drawn there. SetUp points the game data variable at a temporary folder before any widget
// asks for a texture, and TearDown restores it and drops the shared texture pointers. A test sets
// up widgets, calls clearTo, renders, then reads a frame; y grows upwards in all coordinates. The
// fade is static and shared by all widgets, so SetUp brings it to full and tests that need another
// value reset it.
struct Rgb {
    int r, g, b;
};

class RendererWidgets : public ZorvanTest::RendererGlFixture {
protected:
    void SetUp() override {
        RendererGlFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so it must be checked here
        // before anything uses the context.
        if (IsSkipped()) return;
        const char *previous = std::getenv(gameDataEnvironmentVariable);
        hadDataRoot = previous != nullptr;
        // Copied into a string, because the pointer from getenv may no longer be valid once setenv
        // changes the variable.
        previousDataRoot = hadDataRoot ? previous : "";
        writeTexture("button_big.tga", 1, 0, 0);
        writeTexture("button_small.tga", 0, 1, 0);
        writeTexture("checkbox.tga", 0, 0, 1);
        writeTexture("checkbox_checked.tga", 1, 1, 0);
        writeTexture("line_horizontal.tga", 0, 1, 1);
        writeTexture("line_vertical.tga", 1, 0, 1);
        writeTexture("custom_texture.tga", 0.5f, 0.5f, 0.5f);
        // The variable is changed first and the shared textures are forgotten after it, so that
        // textures asked for from here on come from the new folder and not from an earlier test.
        setenv(gameDataEnvironmentVariable, dataRoot.path().c_str(), 1);
        CoreData::getInstance().forgetTextures();
        GraphicComponent::clearRegisteredComponents("");
        font3DRenderingEnabled = false;
        fullyFadedIn();
    }
    void TearDown() override {
        GraphicComponent::clearRegisteredComponents("");
        // The textures go with this test's renderer.
        CoreData::getInstance().forgetTextures();
        font3DRenderingEnabled = true;
        if (hadDataRoot) {
            setenv(gameDataEnvironmentVariable, previousDataRoot.c_str(), 1);
        } else {
            unsetenv(gameDataEnvironmentVariable);
        }
        RendererGlFixture::TearDown();
    }

    // Writes an 8 x 8 picture of one colour, with channels from 0 to 1: the 0.5 grey of the custom
    // texture reads back as about 128. The file is first created empty and then overwritten by the
    // picture.
    void writeTexture(const std::string &name, float red, float green, float blue) {
        Shared::Graphics::Pixmap2D pixmap;
        pixmap.init(8, 8, 3);
        const float color[] = {red, green, blue};
        pixmap.setPixels(color, 3);
        dataRoot.write("data/core/menu/textures/" + name, "");
        pixmap.save(dataRoot.file("data/core/menu/textures/" + name));
    }

    // Starts from 0 and takes the 100 steps a full fade needs, so the result does not depend on
    // the fade an earlier test left.
    static void fullyFadedIn() {
        GraphicComponent::resetFade();
        for (int step = 0; step < 100; ++step) GraphicComponent::update();
    }

    // Starts a new picture on a plain grey from 0 (black) to 1 (white) and leaves the renderer in
    // its 2D menu setup, so it has to come before the render calls of each frame.
    void clearTo(float grey) {
        renderer->reset2d();
        glClearColor(grey, grey, grey, 1);
        renderer->clearBuffers();
        renderer->render2dMenuSetup();
    }

    static Rgb at(const Frame &frame, int x, int y) {
        const uint8_t *p = frame.at(x, y);
        return Rgb{p[0], p[1], p[2]};
    }
    // Compares channel by channel on the 0 to 255 scale; the tolerance takes up rounding in
    // blending and read-back.
    static void expectNear(const Rgb &want, const Rgb &got, int tolerance, const char *where) {
        EXPECT_NEAR(want.r, got.r, tolerance) << where;
        EXPECT_NEAR(want.g, got.g, tolerance) << where;
        EXPECT_NEAR(want.b, got.b, tolerance) << where;
    }

    ZorvanTest::TempDir dataRoot;
    std::string previousDataRoot;
    bool hadDataRoot = false;
};

const Rgb black{0, 0, 0};
const Rgb red{255, 0, 0};
const Rgb green{0, 255, 0};
const Rgb blue{0, 0, 255};
const Rgb yellow{255, 255, 0};
const Rgb cyan{0, 255, 255};
const Rgb magenta{255, 0, 255};

}  // namespace

// 90 x 22 is about four times as wide as high and takes the big picture, 30 x 22 is not even twice
// as wide and takes the small one. The samples are the middles, such as 100 + 45 and 100 + 11.
TEST_F(RendererWidgets, ButtonsTakeTheBigOrSmallPictureByTheirShape) {
    GraphicButton wide("Draw", "wide");
    wide.init(100, 100, 90, 22);
    GraphicButton narrow("Draw", "narrow");
    narrow.init(300, 100, 30, 22);
    clearTo(0);
    renderer->renderButton(&wide);
    renderer->renderButton(&narrow);
    const Frame frame = readFrame();
    expectNear(red, at(frame, 145, 111), 2, "90 x 22: big");
    expectNear(green, at(frame, 315, 111), 2, "30 x 22: small");
    // The button covers x 100 to 190 and y 100 to 122, so both black samples lie two pixels
    // outside an edge.
    expectNear(black, at(frame, 98, 111), 2, "left of the wide button");
    expectNear(black, at(frame, 145, 124), 2, "above it");
}

TEST_F(RendererWidgets, WidgetsFadeInOverAHundredUpdateSteps) {
    GraphicButton button("Draw", "button");
    button.init(100, 100, 90, 22);
    GraphicCheckBox check("Draw", "check");
    check.init(300, 100, 20, 20);
    GraphicScrollBar bar("Draw", "bar");
    bar.init(500, 100, false, 200, 20);
    int reds[3], yellows[3], bars[3];
    // Steps are added between rounds without a reset, so the three frames are taken at 0, 50 and
    // 100 steps.
    const int steps[3] = {0, 50, 50};
    GraphicComponent::resetFade();
    for (int round = 0; round < 3; ++round) {
        for (int step = 0; step < steps[round]; ++step) GraphicComponent::update();
        clearTo(0);
        renderer->renderButton(&button);
        renderer->renderCheckBox(&check);
        renderer->renderScrollBar(&bar);
        const Frame frame = readFrame();
        // Each sample uses a channel that is full in its picture: red for the big button, green
        // for the yellow checked box, red for the slider. The track is cyan and has no red, so the
        // last one really measures the slider.
        reds[round] = at(frame, 145, 111).r;
        yellows[round] = at(frame, 310, 110).g;
        bars[round] = at(frame, 510, 200).r;
    }
    for (const int *values : {reds, yellows, bars}) {
        EXPECT_LE(values[0], 2) << "transparent at fade 0";
        EXPECT_NEAR(128, values[1], 4) << "half way";
        EXPECT_GE(values[2], 253) << "full after 100 steps";
    }
}

TEST_F(RendererWidgets, CheckBoxesAndLinesShowTheirState) {
    GraphicCheckBox on("Draw", "on");
    // No value is set here: a new check box starts out checked, which the yellow sample below
    // relies on.
    on.init(100, 100, 20, 20);
    GraphicCheckBox off("Draw", "off");
    off.init(200, 100, 20, 20);
    off.setValue(false);
    GraphicLine across("Draw", "across");
    across.init(100, 300, 200, 6);
    GraphicLine down("Draw", "down");
    down.init(400, 300, 6, 200);
    down.setHorizontal(false);
    clearTo(0);
    renderer->renderCheckBox(&on);
    renderer->renderCheckBox(&off);
    // Back to opaque white before the lines, so that a colour left by the check boxes cannot tint
    // them.
    glColor4f(1, 1, 1, 1);
    renderer->renderLine(&across);
    renderer->renderLine(&down);
    const Frame frame = readFrame();
    expectNear(yellow, at(frame, 110, 110), 2, "checked");
    expectNear(blue, at(frame, 210, 110), 2, "unchecked");
    expectNear(cyan, at(frame, 200, 303), 2, "horizontal line");
    expectNear(magenta, at(frame, 403, 400), 2, "vertical line");
}

TEST_F(RendererWidgets, ScrollBarTrackAndSlider) {
    GraphicScrollBar full("Draw", "full");
    full.init(100, 100, false, 200, 20);
    // 5 of 20 visible makes the slider about a quarter of the 200 high track, 50 pixels from y 300
    // down: 280 is on it, 200 is below it.
    full.setElementCount(20);
    full.setVisibleSize(5);
    GraphicScrollBar few("Draw", "few");
    few.init(300, 100, false, 200, 20);
    // Fewer elements than fit: the track shrinks to 3/5 of 200 and covers y 180 to 300, so 190 is
    // inside and 170 outside.
    few.setElementCount(3);
    few.setVisibleSize(5);
    clearTo(0);
    renderer->renderScrollBar(&full);
    renderer->renderScrollBar(&few);
    const Frame frame = readFrame();
    expectNear(red, at(frame, 110, 280), 2, "slider over the first 5 of 20, at the top");
    expectNear(cyan, at(frame, 110, 200), 2, "track below it");
    // 3 of 5: a track 120 high at the top, the slider over all of it.
    expectNear(red, at(frame, 310, 190), 2, "slider over the short track");
    expectNear(black, at(frame, 310, 170), 2, "below the short track");
}

TEST_F(RendererWidgets, ListAndComboBoxesShowTheirButtonsListAndGlow) {
    GraphicListBox list("Draw", "list");
    list.init(100, 400, 200, 22, Vec3f(0, 0, 1));
    list.setItems({"A", "B"});
    list.setLighted(true);
    GraphicComboBox combo("Draw", "combo");
    combo.init(500, 400, 200, 22);
    combo.setItems({"one", "two", "three"});
    // x 689 is the middle of the 22 wide button at the right end (700 - 11). The click opens the
    // list, and the move away afterwards takes the mouse off its first line.
    ASSERT_TRUE(combo.mouseClick(689, 411));
    combo.mouseMove(10, 10);
    clearTo(0);
    renderer->renderListBox(&list);
    renderer->renderComboBox(&combo);
    const Frame frame = readFrame();
    expectNear(green, at(frame, 111, 411), 2, "<");
    expectNear(green, at(frame, 289, 411), 2, ">");
    // The middle of the box lies between the two buttons, so only the glow can colour it, in the
    // blue given to init.
    const Rgb glow = at(frame, 200, 411);
    EXPECT_GT(glow.b, 70) << "glow in the text colour";
    EXPECT_LT(glow.r + glow.g, 10);
    expectNear(green, at(frame, 689, 411), 2, "v");
    // The open list below: three 180 x 20 lines from y 400 down, in the
    // custom texture, and the scroll bar's track and slider at its right.
    expectNear(Rgb{128, 128, 128}, at(frame, 600, 370), 3, "second line");
    expectNear(Rgb{128, 128, 128}, at(frame, 600, 350), 3, "third line");
    expectNear(Rgb{128, 128, 128}, at(frame, 600, 390), 3, "first line, no longer under the mouse");
    expectNear(black, at(frame, 600, 330), 2, "below the last line");
    expectNear(red, at(frame, 688, 360), 2, "slider over the short track");

    // A click away from the box closes the open list, so the place of its first line must be black
    // in the next frame.
    combo.mouseClick(10, 10);
    clearTo(0);
    renderer->renderComboBox(&combo);
    expectNear(black, at(readFrame(), 600, 390), 2, "closed again");
}

TEST_F(RendererWidgets, MessageBoxesAndPopupMenusDoNotFade) {
    // The fade stays at 0, so whatever still shows up in this test does not follow it.
    GraphicComponent::resetFade();
    GraphicMessageBox box("Draw", "box");
    box.init("Ok");
    box.setText("No fonts here: the box takes the menu fonts and draws on.");
    PopupMenu menu("Draw", "menu");
    menu.init("Menu", {"a"});
    menu.setX(20);
    menu.setY(20);
    // White behind, because the boxes are dark: 0.8 black over white leaves 0.2 x 255 = 51.
    clearTo(1);
    renderer->renderMessageBox(&box);
    renderer->renderPopupMenu(&menu);
    const Frame frame = readFrame();
    expectNear(Rgb{51, 51, 51}, at(frame, 400, 400), 3, "message box body, 0.8 black over white");
    expectNear(Rgb{51, 51, 51}, at(frame, 400, 500), 3, "message box header band");
    expectNear(Rgb{51, 51, 51}, at(frame, 500, 271), 3, "its button, faded out over the body");
    expectNear(Rgb{51, 51, 51}, at(frame, 40, 30), 3, "popup body");
    expectNear(Rgb{255, 255, 255}, at(frame, 380, 30), 2, "right of the popup");

    menu.setEnabled(false);
    clearTo(1);
    renderer->renderPopupMenu(&menu);
    expectNear(Rgb{255, 255, 255}, at(readFrame(), 40, 30), 2, "a disabled popup is not drawn");
}

TEST_F(RendererWidgets, LabelsDrawTheirLinesDownwardsOverTheirBackground) {
    Shared::Graphics::Font2D *font = renderer->newFont2D(rsGlobal);
    font->setSize(14);
    font->init();
    GraphicLabel lines("Draw", "lines");
    lines.init(100, 500, 200, 20, false, Vec3f(0, 1, 0), true);
    // Three lines of 20 from y 500 down: the first covers 500 to 520, the second 480 to 500, the
    // third 460 to 480.
    lines.setText("HHHH\nHHHH\nHHHH");
    lines.setFont(font);
    GraphicLabel boxed("Draw", "boxed");
    // This label gets no text, so its middle shows the background colour alone.
    boxed.init(400, 500, 120, 20, false, Vec3f(0, 1, 0));
    boxed.setRenderBackground(true);
    boxed.setBackgroundColor(Vec4f(1, 0, 1, 1));
    GraphicLabel hidden("Draw", "hidden");
    hidden.init(600, 500, 120, 20);
    hidden.setRenderBackground(true);
    hidden.setBackgroundColor(Vec4f(1, 0, 1, 1));
    hidden.setVisible(false);
    clearTo(0);
    renderer->renderLabelWithBackground(&lines);
    renderer->renderLabelWithBackground(&boxed);
    renderer->renderLabelWithBackground(&hidden);
    const Frame frame = readFrame();
    for (int line = 0; line < 3; ++line) {
        const int bottom = 500 - 20 * line;
        bool inked = false;
        // One strongly green pixel with little red is enough, and the search ends there; the exact
        // glyph shapes do not matter.
        for (int y = bottom; y < bottom + 20 && !inked; ++y)
            for (int x = 100; x < 200 && !inked; ++x) inked = at(frame, x, y).g > 150 && at(frame, x, y).r < 60;
        EXPECT_TRUE(inked) << "line " << line << " in green between y " << bottom << " and " << bottom + 20;
    }
    bool belowInked = false;
    for (int y = 420; y < 460; ++y)
        for (int x = 100; x < 300; ++x) belowInked = belowInked || at(frame, x, y).g > 150;
    EXPECT_FALSE(belowInked) << "nothing below the third line";
    expectNear(magenta, at(frame, 460, 510), 2, "background box");
    expectNear(black, at(frame, 660, 510), 2, "invisible label");
}

namespace {

// The shared core data keeps pointers to what the renderer's global scope
// made: a renderer that goes must take them along, or the next renderer of
// the process draws with freed textures.
TEST_F(RendererWidgets, CoreDataTexturesGoWithTheRendererThatMadeThem) {
    CoreData &coreData = CoreData::getInstance();
    // There has to be a texture before the renderer goes, or the null afterwards would prove
    // nothing.
    ASSERT_NE(nullptr, coreData.getCustomTexture());
    renderer.reset();
    EXPECT_EQ(nullptr, coreData.getCustomTexture()) << "a texture of the renderer that is gone";
}

}  // namespace
