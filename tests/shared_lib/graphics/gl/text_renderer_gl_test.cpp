// The OpenGL text renderers: where 2D and 3D texts land, line breaks, tabs,
// centring, right-to-left reversal, colours and legacy display-list fonts.
// Layouts are checked against the same pieces drawn one by one at the places
// they must take; ink and sizes against FreeType's own measurements.
#include "graphics/gl/text_renderer2d_gl.h"
#include "graphics/gl/text_renderer3d_gl.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../platform/sdl/gl_test_window.h"
#include "font_freetype_reference.h"
#include "graphics/font_text.h"
#include "graphics/gl/font2d_gl.h"
#include "graphics/gl/font3d_gl.h"
#include "platform/common/file_utils.h"
#include "text_renderer_canvas.h"

using namespace Shared::Graphics;
using namespace Shared::Graphics::Gl;
using ZorvanTest::CanvasImage;
using ZorvanTest::InkBox;

namespace {

const char *const defaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// One piece of a reference drawing: the text and the point it starts at.
struct PlacedPiece {
    std::string text;
    float x;
    float y;
};

class TextRendererGlTest : public ZorvanTest::GlWindowFixture {
protected:
    void SetUp() override {
        ZorvanTest::GlWindowFixture::SetUp();
        // A skip in the base SetUp() only returns from that function, so it has to be checked
        // before anything here uses OpenGL.
        if (IsSkipped()) return;
        if (!Shared::PlatformCommon::isFileReadable(defaultFontFile)) GTEST_SKIP() << "no default font";
        // The font settings are static and outlive a test, so they are reset both here and in
        // TearDown().
        Font::forceLegacyFonts = false;
        Font::resetToDefaults();
        canvas = std::make_unique<ZorvanTest::TextCanvas>();
        if (!canvas->isComplete()) GTEST_SKIP() << "no frame buffer";
    }
    void TearDown() override {
        // Runs after a skipped SetUp() too, when the list is empty and the canvas is null. Fonts
        // and canvas go before the base fixture is torn down, because the canvas deletes OpenGL
        // objects in its destructor.
        for (Font *font : fonts) {
            font->end();
            delete font;
        }
        fonts.clear();
        canvas.reset();
        Font::forceLegacyFonts = false;
        Font::resetToDefaults();
        ZorvanTest::GlWindowFixture::TearDown();
    }

    // The fixture owns the returned font and deletes it in TearDown(), so a test must not. The
    // size is set before init(), and a test that wants a legacy font sets forceLegacyFonts before
    // calling this.
    template <typename FontKind>
    FontKind *makeFont(int size) {
        FontKind *font = new FontKind();
        fonts.push_back(font);
        font->setSize(size);
        font->init();
        return font;
    }

    template <typename Draw>
    CanvasImage paint(Draw draw) {
        return canvas->paint(draw);
    }

    // 2D pieces straight through the back end at raster positions.
    CanvasImage paint2D(Text &text, const std::vector<PlacedPiece> &pieces) {
        return paint([&] {
            for (const PlacedPiece &piece : pieces) {
                // OpenGL takes the raster colour from the current colour at this call, so the
                // pieces come out in the white that clear() has set. A later colour change would
                // not affect a piece already positioned.
                glRasterPos2f(piece.x, piece.y);
                text.Render(piece.text.c_str());
            }
        });
    }

    // 3D pieces straight through the back end, each placed and scaled.
    CanvasImage paint3D(Text &text, const std::vector<PlacedPiece> &pieces) {
        return paint([&] {
            for (const PlacedPiece &piece : pieces) {
                // Starts each piece from the identity, or the offsets and scales of earlier pieces
                // would add up. The translation comes before the scale, so x and y stay in pixels
                // and only the glyphs shrink or grow.
                glLoadIdentity();
                glTranslatef(piece.x, piece.y, 0);
                glScalef(Font::scaleFontValue, Font::scaleFontValue, 1);
                text.Render(piece.text.c_str());
            }
            glLoadIdentity();
        });
    }

    // Legacy pieces: one display list per byte from the raster position on.
    CanvasImage paintLegacy(unsigned int handle, const std::vector<PlacedPiece> &pieces) {
        return paint([&] {
            for (const PlacedPiece &piece : pieces) {
                glRasterPos2f(piece.x, piece.y);
                // The unsigned type keeps bytes from 0x80 up as positive offsets: 0xE9 calls list
                // handle + 233, where a signed char would give handle - 23.
                for (unsigned char c : piece.text) glCallList(handle + c);
            }
        });
    }

    // Each call is a whole begin, render and end cycle on a freshly cleared canvas, so the images
    // of successive calls can be compared with one another.
    CanvasImage render2D(Font2D *font, const std::string &text, float x, float y, bool centered = false,
                         const Vec3f *color = nullptr) {
        return paint([&] {
            renderer2D.begin(font);
            renderer2D.render(text, x, y, centered, color);
            renderer2D.end();
        });
    }

    CanvasImage render3D(Font3D *font, const std::string &text, float x, float y, bool centered = false,
                         const Vec3f *color = nullptr) {
        return paint([&] {
            renderer3D.begin(font);
            renderer3D.render(text, x, y, centered, color);
            renderer3D.end();
        });
    }

    // Created in SetUp() rather than with the fixture, since its constructor already calls OpenGL.
    std::unique_ptr<ZorvanTest::TextCanvas> canvas;
    // Owning pointers, deleted in TearDown().
    std::vector<Font *> fonts;
    TextRenderer2DGl renderer2D;
    TextRenderer3DGl renderer3D;
};

// ---- 2D ----

TEST_F(TextRendererGlTest, Text2DLandsOnItsBaseLineInItsColour) {
    Font2DGl *font = makeFont<Font2DGl>(20);
    ASSERT_NE(nullptr, font->getTextHandler());
    glColor3f(0.0f, 0.5f, 1.0f);
    const Vec3f red(1, 0, 0);
    const CanvasImage image = paint([&] {
        // Set inside the paint because clear() has just made the pen white. Green 0.5 and blue 1
        // are both absent from the red text, so reading them back shows that the colour was
        // restored.
        glColor3f(0.0f, 0.5f, 1.0f);
        renderer2D.begin(font);
        renderer2D.render("HH", 40, 60, false, &red);
        renderer2D.end();
        GLfloat current[4];
        glGetFloatv(GL_CURRENT_COLOR, current);
        EXPECT_FLOAT_EQ(0.5f, current[1]) << "colour not restored";
        EXPECT_FLOAT_EQ(1.0f, current[2]) << "colour not restored";
    });
    const InkBox box = image.ink();
    ASSERT_FALSE(box.empty());
    const ZorvanTest::FreeTypeReference reference(defaultFontFile, 20);
    // The left edge has room for the blank margin beside the glyph. The bottom is exact, because
    // an H stands on the base line and has no part below it.
    EXPECT_NEAR(40, box.left, 3);
    EXPECT_EQ(60, box.bottom);
    // Both edges belong to the box, hence the + 1: rows 60 to 74 would be 15 pixels high.
    EXPECT_NEAR(reference.height("H"), box.top - box.bottom + 1, 1.0f);
    EXPECT_NEAR(reference.inkWidth("HH"), box.right - box.left + 1, 1.5f);
    for (int y = box.bottom; y <= box.top; ++y) {
        for (int x = box.left; x <= box.right; ++x) {
            const uint8_t *p = image.pixel(x, y);
            // The OR is zero only when green and blue are both zero. Smoothed edges pass as darker
            // red, and the black gaps inside the box pass as well.
            ASSERT_EQ(0, p[1] | p[2]) << "not red at " << x << "," << y;
        }
    }
    EXPECT_FALSE(renderer2D.isRendering());
}

TEST_F(TextRendererGlTest, Text2DPiecesTakeTheirPlaces) {
    Font2DGl *font = makeFont<Font2DGl>(10);
    Text &text = *font->getTextHandler();
    const float lineHeight = text.LineHeight("x");
    // Measured over the whole string with its line break, not over the first line alone, although
    // only the first line is shifted by it.
    const float centredX = 128 - text.Advance("Hi\nHo") * 0.5f;
    struct Case {
        const char *text;
        float x, y;
        bool centered;
        std::vector<PlacedPiece> expected;
    };
    // At font size 10 a tab is three sizes wide, 30 units. From x 20 it leads to 50, wherever the
    // A before it ends. On a second line it lands at 80 - (10 + 1) = 69 instead of one line height
    // down.
    const std::vector<Case> cases = {
        // A tab at the start, at x 0 with size 10, moves the pen to 30.
        {"\tHi", 0, 60, false, {{"Hi", 30, 60}}},
        // Drawn text does not move the pen: the tab counts from x.
        {"A\tB", 20, 60, false, {{"A", 20, 60}, {"B", 50, 60}}},
        {"A\nB", 20, 60, false, {{"A", 20, 60}, {"B", 20, 60 - lineHeight}}},
        {"A\nB\nC", 20, 90, false, {{"A", 20, 90}, {"B", 20, 90 - lineHeight}, {"C", 20, 90 - 2 * lineHeight}}},
        // A tab on a later line drops one font size and one pixel per line.
        {"A\n\tB", 20, 80, false, {{"A", 20, 80}, {"B", 50, 80 - 11}}},
        // Centred: only the first line is centred; the next one starts at the
        // given point, one line lower.
        {"Hi\nHo", 128, 64, true, {{"Hi", centredX, 64 + lineHeight * 0.5f}, {"Ho", 128, 64 - lineHeight}}},
        {"Hi", 128, 64, true, {{"Hi", 128 - text.Advance("Hi") * 0.5f, 64 + lineHeight * 0.5f}}},
    };
    for (const Case &c : cases) {
        const CanvasImage drawn = render2D(font, c.text, c.x, c.y, c.centered);
        // Two blank images would compare equal, so the drawing must have left some ink before the
        // comparison below means anything.
        EXPECT_GT(drawn.inkedCount(), 0) << c.text;
        // An exact match is possible because both images come from the same back end, font and
        // pixel positions.
        EXPECT_TRUE(drawn == paint2D(text, c.expected)) << c.text;
    }
    // Checks the centring on the ink itself, independent of the advances used above; the tolerance
    // covers uneven margins at the two ends of the word.
    const InkBox centred = render2D(font, "Zorvan", 128, 64, true).ink();
    EXPECT_NEAR(128, centred.centerX(), 2.0f);
}

TEST_F(TextRendererGlTest, RightToLeftLanguagesReverseOnlyNonAsciiText) {
    Font2DGl *font2D = makeFont<Font2DGl>(16);
    Font3DGl *font3D = makeFont<Font3DGl>(16);
    // The literal is split because a hex escape takes every hex digit that follows, and b is one.
    // Reversal works on characters, not bytes: 61 C3 A9 62 has to become 62 C3 A9 61, with the two
    // bytes of the accented letter still in order.
    const std::string mixed = "a\xC3\xA9" "b";  // a, e-acute, b
    const std::string reversed = "b\xC3\xA9" "a";
    // The reference images are drawn before the static language flags change, so they show the
    // text exactly in the order given.
    const CanvasImage plain2D = render2D(font2D, reversed, 30, 60);
    const CanvasImage plain3D = render3D(font3D, reversed, 30, 60);
    const CanvasImage ascii2D = render2D(font2D, "ab", 30, 60);
    const CanvasImage unreversed = render2D(font2D, mixed, 30, 60);
    // If both orders looked alike, the comparisons below could not tell a reversal from none.
    ASSERT_FALSE(plain2D == unreversed);

    Font::fontIsRightToLeft = true;  // without multibyte text nothing is reversed
    EXPECT_TRUE(render2D(font2D, mixed, 30, 60) == unreversed);
    Font::fontIsMultibyte = true;
    EXPECT_TRUE(render2D(font2D, mixed, 30, 60) == plain2D);
    EXPECT_TRUE(render3D(font3D, mixed, 30, 60) == plain3D);
    // With both flags on, pure ASCII text still keeps its order.
    EXPECT_TRUE(render2D(font2D, "ab", 30, 60) == ascii2D);
}

// ---- Legacy display-list fonts ----

class LegacyTextRendererGlTest : public TextRendererGlTest {
protected:
    void SetUp() override {
        TextRendererGlTest::SetUp();
        if (IsSkipped()) return;
        // Has to follow the base SetUp(), which turns the flag off, and precede makeFont(), so
        // that the font is built as a legacy one.
        Font::forceLegacyFonts = true;
        font = makeFont<Font2DGl>(10);
        // A legacy font has no text handler; its glyphs are display lists counted from
        // getHandle(), which paintLegacy() calls directly.
        ASSERT_EQ(nullptr, font->getTextHandler());
        ASSERT_NE(0u, font->getHandle());
        ASSERT_GT(font->getMetrics()->getHeight("W"), 0.0f);
    }
    // Borrowed from the fixture's list, which deletes it.
    Font2DGl *font = nullptr;
};

TEST_F(LegacyTextRendererGlTest, LinesMoveDownTwiceTheLegacyHeightAndTabsByThreeSizes) {
    const float height = font->getMetrics()->getHeight("W");
    const unsigned int lists = font->getHandle();
    struct Case {
        const char *text;
        float x, y;
        std::vector<PlacedPiece> expected;
    };
    // A line break lowers the text by 2 * height, so B stands at 90 - 2 * height. Tabs are again 3
    // * 10 = 30 units from the start of the text: 0 to 30 and 20 to 50.
    const std::vector<Case> cases = {
        {"Hi", 20, 60, {{"Hi", 20, 60}}},
        {"A\nB", 20, 90, {{"A", 20, 90}, {"B", 20, 90 - 2 * height}}},
        {"\tB", 0, 60, {{"B", 30, 60}}},
        {"A\tB", 20, 60, {{"A", 20, 60}, {"B", 50, 60}}},
    };
    for (const Case &c : cases) {
        const CanvasImage drawn = render2D(font, c.text, c.x, c.y);
        EXPECT_GT(drawn.inkedCount(), 0) << c.text;
        EXPECT_TRUE(drawn == paintLegacy(lists, c.expected)) << c.text;
    }
    // Centred by the width table and the legacy height.
    const float width = font->getMetrics()->getTextWidth("Hi");
    // The text moves left by half its width and up by half of one legacy height, not half of the
    // doubled line step.
    EXPECT_TRUE(render2D(font, "Hi", 128, 64, true) == paintLegacy(lists, {{"Hi", 128 - width * 0.5f, 64 + height * 0.5f}}));
}

TEST_F(LegacyTextRendererGlTest, MultibyteTextCallsOneListPerCharacter) {
    const unsigned int lists = font->getHandle();
    Font::fontIsMultibyte = true;
    struct Case {
        std::string text;
        // A character's code point is its list index: C3 A9 decodes to 3 * 64 + 41 = 233, or 0xE9.
        // Code points beyond one byte, such as 0x20AC, are drawn as a question mark.
        std::string singleBytes;  // the same characters as list indexes
    };
    const std::vector<Case> cases = {
        {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},
        {"a\xC3", "a?"},                 // a sequence cut by the end of the text
        {"\xE2\x82\xAC!", "?!"},         // a character without a list of its own
        {"\x80x\xFF", "?x?"},            // bytes that start no character
    };
    // The number of question marks matters as well: the three bytes of one valid character give a
    // single mark, while each stray byte gives its own.
    for (const Case &c : cases) {
        EXPECT_TRUE(render2D(font, c.text, 20, 60) == paintLegacy(lists, {{c.singleBytes, 20, 60}})) << c.singleBytes;
    }
    Font::fontIsRightToLeft = true;
    // Decoding and reversal together: the accented letter's list 233 is called first, then list 97
    // for the a. The expected literal is split because a is a hex digit.
    EXPECT_TRUE(render2D(font, "a\xC3\xA9", 20, 60) == paintLegacy(lists, {{"\xE9" "a", 20, 60}}));
}

// ---- 3D ----

TEST_F(TextRendererGlTest, Text3DIsScaledGeometryAtThePoint) {
    Font3DGl *font = makeFont<Font3DGl>(40);
    ASSERT_NE(nullptr, font->getTextHandler());
    const Vec3f green(0, 1, 0);
    GLint depthBefore = 0, depthAfter = 0;
    const CanvasImage image = paint([&] {
        // The depth is taken on both sides of a normal and an empty text, so a push without its
        // pop on either path would show up as a difference.
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
        renderer3D.begin(font);
        renderer3D.render("HH", 40, 50, false, &green);
        renderer3D.render("", 40, 50, false, &green);
        renderer3D.end();
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    });
    EXPECT_EQ(depthBefore, depthAfter);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    const InkBox box = image.ink();
    ASSERT_FALSE(box.empty());
    const ZorvanTest::FreeTypeReference reference(defaultFontFile, 40);
    EXPECT_NEAR(40, box.left, 3);
    EXPECT_NEAR(50, box.bottom, 1);
    // The reference measures the font at its full size of 40, while 3D glyphs are drawn scaled, so
    // its height and width are multiplied by scaleFontValue first.
    EXPECT_NEAR(reference.height("H") * Font::scaleFontValue, box.top - box.bottom + 1, 1.5f);
    EXPECT_NEAR(reference.inkWidth("HH") * Font::scaleFontValue, box.right - box.left + 1, 1.5f);
    const uint8_t *p = image.pixel((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    EXPECT_EQ(0, p[0] | p[2]);
}

TEST_F(TextRendererGlTest, Text3DPiecesTakeTheirPlaces) {
    Font3DGl *font = makeFont<Font3DGl>(20);
    Text &text = *font->getTextHandler();
    // The step between lines is the unscaled line height, although the glyphs themselves are
    // scaled.
    const float lineHeight = text.LineHeight("W");
    const float scale = Font::scaleFontValue;
    // Centring uses the unscaled advance across but the scaled line height downwards. Unlike 2D
    // text, which moves up by half a line, 3D text moves down from the given point.
    const float centredX = 128 - text.Advance("Hi\nHo") * 0.5f;
    const float centredY = 64 - text.LineHeight("Hi\nHo") * scale * 0.5f;
    struct Case {
        const char *text;
        float x, y;
        bool centered;
        std::vector<PlacedPiece> expected;
    };
    // The tab is unscaled too: at size 20 it leads from 20 to 20 + 60 = 80.
    const std::vector<Case> cases = {
        {"Hi\nHo", 40, 80, false, {{"Hi", 40, 80}, {"Ho", 40, 80 - lineHeight}}},
        // Every line of a centred 3D text starts at the centred x.
        {"Hi\nHo", 128, 64, true, {{"Hi", centredX, centredY}, {"Ho", centredX, centredY - lineHeight}}},
        {"A\tB", 20, 60, false, {{"A", 20, 60}, {"B", 20 + 3 * 20, 60}}},
        {"Hi", 128, 64, true, {{"Hi", 128 - text.Advance("Hi") * 0.5f, 64 - text.LineHeight("Hi") * scale * 0.5f}}},
    };
    for (const Case &c : cases) {
        const CanvasImage drawn = render3D(font, c.text, c.x, c.y, c.centered);
        EXPECT_GT(drawn.inkedCount(), 0) << c.text;
        EXPECT_TRUE(drawn == paint3D(text, c.expected)) << c.text;
    }
}

TEST_F(TextRendererGlTest, BeginAndEndKeepTheTransformState) {
    Font3DGl *font = makeFont<Font3DGl>(20);
    glMatrixMode(GL_MODELVIEW);
    renderer3D.begin(font);
    EXPECT_TRUE(renderer3D.isRendering());
    // Changes the matrix mode between begin and end, as other drawing code might, so the check
    // below passes only if end() itself sets the model-view mode again.
    glMatrixMode(GL_TEXTURE);
    renderer3D.end();
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(GL_MODELVIEW, mode);
    renderer3D.end();  // unpaired: no stack underflow
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// A back end that leaves an OpenGL error behind each draw, as some drivers'
// texture fonts do.
class ErrorLeavingText : public Text {
public:
    ErrorLeavingText() : Text(1) {}
    // An unknown capability changes no state and only records the error, whose value 1280 is the
    // number in the expected messages below.
    void Render(const char *, int) override { glEnable(0x7FFF); }  // GL_INVALID_ENUM
    int GetFaceSize() override { return 20; }
};

class ErrorLeavingFont : public Font3DGl {
public:
    ErrorLeavingFont() {
        // The handler made by the base class is dropped before the pointer is overwritten. The
        // metrics then receive the new one, so that drawing and measuring use the same object.
        dropTextHandler();
        textHandler = new ErrorLeavingText();
        metrics.setTextHandler(textHandler);
    }
};

TEST_F(TextRendererGlTest, ErrorsLeftAfterA3DDrawArePrintedOnceAndCleared) {
    // Built directly, without the setSize() and init() calls of makeFont(), so it has to be added
    // to the list by hand for TearDown() to delete it.
    ErrorLeavingFont *font = new ErrorLeavingFont();
    fonts.push_back(font);
    renderer3D.begin(font);
    // The rounds share one renderer and build on each other. The first error has a message form of
    // its own, the later ones share another, and the count runs on: 1, then 2, then 4, because A
    // and B are drawn as two pieces and each leaves an error.
    const struct {
        const char *text;
        const char *form;
        int countAfter;
    } rounds[] = {{"Hi", "\n**FTGL #2 Error = 1280 [", 1},
                  {"Hi", "\n**FTGL Error = 1280 [", 2},
                  {"A\nB", "\n**FTGL Error = 1280 [", 4}};  // each drawn piece is checked
    for (const auto &round : rounds) {
        testing::internal::CaptureStdout();
        renderer3D.render(round.text, 20, 60);
        const std::string output = testing::internal::GetCapturedStdout();
        // A position of 0 means the output begins with this form, not merely that it contains it.
        EXPECT_EQ(0u, output.find(round.form)) << output;
        // The message shows the count before its own error is added: 0 in the first round, and 3
        // for the last piece of the third, after which the total is 4.
        EXPECT_NE(std::string::npos, output.find("currentFTGLErrorCount = " + std::to_string(round.countAfter - 1)))
            << output;
        EXPECT_EQ(round.countAfter, renderer3D.getErrorCount());
        // The renderer must have fetched the error itself, or it would still be pending here.
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
    renderer3D.end();
}

}  // namespace
