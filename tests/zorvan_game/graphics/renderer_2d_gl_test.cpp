// Text and 2D drawing read back from the window (run under Xvfb): quads,
// progress bars, drop shadows and centred texts land where the 2D set-up's
// virtual coordinates put them (one unit per pixel here).
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/font_metrics.h"
#include "graphics/text_renderer3d.h"
#include "graphics/pixmap2d.h"
#include "graphics/texture2d.h"
#include "renderer_gl_fixture.h"

using Shared::Graphics::Font2D;
using Shared::Graphics::Font3D;
using Shared::Graphics::Texture2D;
using Shared::Graphics::Vec3f;
using Shared::Graphics::Vec4f;

namespace {

// Every test clears the window to the 2D set-up, draws through the renderer and reads the frame
// back, then judges the pixels by position and colour. Box gathers the extent of the pixels that
// pass a colour test, with y growing upwards, and the fixture class supplies textures, fonts and
// those tests. A frame shows what was drawn since the last clear, so clearing, drawing and reading
// must keep that order.
struct Box {
    // The limits start inside out, so the first pixel added sets all four edges. Edges are
    // inclusive: a box from 100 to 299 is 200 wide.
    int left = 1 << 20, bottom = 1 << 20, right = -1, top = -1;
    void add(int x, int y) {
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
    }
    // Enough as a test because pixel columns start at 0, so one added pixel lifts right above -1.
    bool empty() const { return right < 0; }
};

class Renderer2d : public ZorvanTest::RendererGlFixture {
protected:
    // The pixmap is sized and filled before initTexture, which makes the GL texture from it.
    Texture2D *solidTexture(int w, int h, float red, float green, float blue) {
        Texture2D *texture = renderer->newTexture2D(Zorvan::Game::rsGlobal);
        texture->getPixmap()->init(w, h, 3);
        const float color[] = {red, green, blue};
        texture->getPixmap()->setPixels(color, 3);
        renderer->initTexture(Zorvan::Game::rsGlobal, texture);
        return texture;
    }
    template <typename Kind>
    Kind *font(int size) {
        // The kind is chosen by a run-time condition, so both calls must compile for either kind,
        // and the cast narrows their common pointer type. A Kind other than Font2D gets a 3D font.
        Kind *made = static_cast<Kind *>(std::is_same<Kind, Font2D>::value
                                             ? renderer->newFont2D(Zorvan::Game::rsGlobal)
                                             : renderer->newFont3D(Zorvan::Game::rsGlobal));
        made->setSize(size);
        made->init();
        return made;
    }

    // The box of the pixels that pass the test.
    template <typename Test>
    static Box boxOf(const Frame &frame, Test test) {
        Box box;
        for (int y = 0; y < screenH; ++y)
            for (int x = 0; x < screenW; ++x)
                if (test(frame.at(x, y))) box.add(x, y);
        return box;
    }
    // The limits leave room for smoothed glyph edges. A mid grey such as 90, 90, 90 counts as ink
    // but not as dark.
    static bool isRed(const uint8_t *p) { return p[0] > 150 && p[1] < 100 && p[2] < 100; }
    static bool isDark(const uint8_t *p) { return p[0] < 80 && p[1] < 80 && p[2] < 80; }
    static bool isInk(const uint8_t *p) { return p[0] > 64 || p[1] > 64 || p[2] > 64; }
};

}  // namespace

TEST_F(Renderer2d, QuadsCoverTheirRectangleInTheirColour) {
    clearTo2d();
    Texture2D *white = solidTexture(40, 20, 1, 1, 1);
    const Vec3f green(0, 1, 0);
    // The white texture takes on the colour passed in, so this quad shows green while the next,
    // without a colour, stays white.
    renderer->renderTexturedQuad(100, 100, 200, 100, white, 1.0f, &green);
    renderer->renderTexturedQuad(500, 500, -1, -1, white, 1.0f);
    const Frame frame = readFrame();
    const Box greenBox = boxOf(frame, [](const uint8_t *p) { return p[1] > 200 && p[0] < 50; });
    EXPECT_EQ(100, greenBox.left);
    // Start plus size less one: 100 + 200 - 1 = 299, and likewise 199 at the top.
    EXPECT_EQ(299, greenBox.right);
    EXPECT_EQ(100, greenBox.bottom);
    EXPECT_EQ(199, greenBox.top);
    // A negative size takes the texture's own: 40 x 20 units.
    const Box whiteBox = boxOf(frame, [](const uint8_t *p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; });
    EXPECT_EQ(500, whiteBox.left);
    EXPECT_EQ(539, whiteBox.right);
    EXPECT_EQ(500, whiteBox.bottom);
    EXPECT_EQ(519, whiteBox.top);
}

TEST_F(Renderer2d, ProgressBarsFillTheirShareOfTheBar) {
    Font3D *barFont = font<Font3D>(8);
    const struct {
        // Zero selects the default width of 100 units. At 50 percent from x 100, a width of 300
        // fills to 250 and ends at 400; the default fills to 150 and ends at 200.
        int customWidth;
        int filledEnd;  // first unit past the filled part
        int barEnd;
    } cases[] = {{300, 250, 400}, {0, 150, 200}};
    for (const auto &bar : cases) {
        clearTo2d();
        renderer->renderProgressBar3D(50, 100, 300, barFont, bar.customWidth, "", true, 0);
        const Frame frame = readFrame();
        // The row under the label's baseline.
        int lastFilled = -1, lastEmpty = -1;
        // The scan runs on to the edge of the screen, so each variable ends up with the last
        // column of its colour. The empty part is recognised as grey, with its channels within 10
        // of each other.
        for (int x = 0; x < screenW; ++x) {
            const uint8_t *p = frame.at(x, 301);
            if (p[0] < 40 && p[1] >= 15 && p[2] < 40) lastFilled = x;
            if (p[0] > 90 && std::abs(p[0] - p[1]) < 10 && std::abs(p[0] - p[2]) < 10) lastEmpty = x;
        }
        EXPECT_NEAR(bar.filledEnd - 1, lastFilled, 1) << "custom width " << bar.customWidth;
        EXPECT_NEAR(bar.barEnd - 1, lastEmpty, 1) << "custom width " << bar.customWidth;
        // 14 units high at its left end (whose green is faint).
        const auto lit = [&](int x, int y) { return frame.at(x, y)[1] >= 15; };
        // Rows 300 and 313 are the lowest and highest of the 14. The dark checks skip 299 and 314,
        // leaving a row of slack on each side.
        EXPECT_TRUE(lit(101, 313));
        EXPECT_TRUE(lit(101, 300));
        EXPECT_FALSE(lit(101, 315));
        EXPECT_FALSE(lit(101, 298));
    }
}

TEST_F(Renderer2d, ALowAlphaAddsABlackCopyOneUnitLeftAndBelow) {
    Font2D *textFont = font<Font2D>(24);
    Texture2D *white = solidTexture(4, 4, 1, 1, 1);
    // 0.5 is the first alpha without a shadow, so the pair pins the limit from both sides.
    for (float alpha : {0.4f, 0.5f}) {
        clearTo2d();
        renderer->renderTexturedQuad(400, 350, 200, 100, white, 1.0f);
        renderer->renderTextShadow("HIL", textFont, Vec4f(1, 0, 0, alpha), 450, 380, false);
        const Frame frame = readFrame();
        // Only inside the white box: the screen around it is black.
        const auto insideWhite = [&](const uint8_t *p) {
            // Recovers the position from the pointer: three bytes a pixel, rows of screenW pixels.
            // It works only for pointers into this very frame, which boxOf passes on.
            const size_t at = static_cast<size_t>(p - frame.rgb.data()) / 3;
            const int x = static_cast<int>(at % screenW), y = static_cast<int>(at / screenW);
            return x >= 400 && x < 600 && y >= 350 && y < 450;
        };
        const Box red = boxOf(frame, isRed);
        const Box dark = boxOf(frame, [&](const uint8_t *p) { return insideWhite(p) && isDark(p); });
        // An empty box still holds its starting limits, and comparing edges with those would mean
        // nothing.
        ASSERT_FALSE(red.empty());
        EXPECT_GE(red.left, 449);
        if (alpha < 0.5f) {
            ASSERT_FALSE(dark.empty()) << "no shadow";
            // The red text covers most of its shadow, which shows past it on the left and at the
            // bottom, so these two edges are compared.
            EXPECT_EQ(red.left - 1, dark.left);
            EXPECT_EQ(red.bottom - 1, dark.bottom);
        } else {
            EXPECT_TRUE(dark.empty()) << "a shadow at alpha " << alpha;
        }
    }
}

TEST_F(Renderer2d, CentredTextsCentreTheirMeasuredBoxOnThePoint) {
    const std::string text = "MWMWM";
    Font2D *font2D = font<Font2D>(24);
    clearTo2d();
    renderer->renderText(text, font2D, Vec3f(1, 1, 1), 500, 400, true);
    const Box ink = boxOf(readFrame(), isInk);
    ASSERT_FALSE(ink.empty());
    // The measured box (the font's scaled width and its line height) is
    // centred: the text starts half of it left of the point, and its line
    // straddles the point.
    const int halfWidth = static_cast<int>(font2D->getMetrics()->getTextWidth(text) * 0.5f);
    const int halfHeight = static_cast<int>(font2D->getMetrics()->getHeight(text) * 0.5f);
    EXPECT_NEAR(500 - halfWidth, ink.left, 2);
    EXPECT_NEAR(400 - halfHeight, ink.bottom, 2);
    EXPECT_GT(ink.top, 400);

    // The 3D path leaves the centring to the 3D text renderer.
    Font3D *font3D = font<Font3D>(24);
    clearTo2d();
    renderer->renderText3D(text, font3D, Vec3f(1, 1, 1), 300, 200, true);
    const Frame throughRenderer = readFrame();
    clearTo2d();
    // The direct call takes the current GL colour, so white is set by hand to match the colour
    // given to renderText3D.
    glColor3f(1, 1, 1);
    {
        // The inner block ends the scope before the frame is read back.
        Zorvan::Game::TextRenderScope scope(renderer->getTextRenderer3D(), font3D);
        renderer->getTextRenderer3D()->render(text, 300, 200, true);
    }
    // Two blank frames would be equal too, so the first must contain ink for the comparison to
    // count.
    EXPECT_FALSE(boxOf(throughRenderer, isInk).empty());
    EXPECT_TRUE(throughRenderer.rgb == readFrame().rgb);
}

TEST_F(Renderer2d, NullFontsAndTexturesAreRefusedWithTheirMessage) {
    clearTo2d();
    try {
        renderer->renderTextShadow("x", nullptr, Vec4f(1, 1, 1, 1), 0, 0, false);
        FAIL();
    } catch (const std::exception &error) {
        // 25 is the length of the expected text, so whatever follows it in the message is ignored.
        EXPECT_EQ(std::string("font == NULL (4) text = x"), std::string(error.what()).substr(0, 25));
    }
    // Unlike a null font, a null texture raises no exception: the call leaves the middle of its 10
    // by 10 area black.
    renderer->renderQuad(0, 0, 10, 10, nullptr);
    EXPECT_FALSE(readFrame().inked(5, 5));
}
