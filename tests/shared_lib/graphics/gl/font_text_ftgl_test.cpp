// The FTGL text back end under a live context: sizes, measurements checked
// against FreeType, drawing, and what failures leave behind.
#include "graphics/gl/font_text_ftgl.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../../platform/sdl/gl_test_window.h"
#include "font_freetype_reference.h"
#include "graphics/fallback_font_finder.h"
#include "graphics/font.h"
#include "graphics/glyph_coverage.h"
#include "platform/common/file_utils.h"
#include "temp_dir.h"
#include "text_renderer_canvas.h"
#include "util/talvor_runtime_error.h"

using namespace Shared::Graphics;
using namespace Shared::Graphics::Gl;
using Shared::Platform::talvor_runtime_error;

namespace {

// The reference measurements open this same file, so they hold only while a TextFTGL that was
// never given a font by init uses it too. SetUp skips the tests when it is not installed.
const char *const defaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// A player's name in three scripts; the shipped font has no glyph for its
// Chinese characters.
const char *const mixedName = "J\xC3\xBCrgen \xD0\x96\xD1\x83\xD0\xBA \xE4\xB8\xAD\xE6\x96\x87";
// mixedName without its last six bytes, which are the two Chinese characters. Its advance is
// therefore the place where the fallback run has to start.
const char *const mixedNameLatinPart = "J\xC3\xBCrgen \xD0\x96\xD1\x83\xD0\xBA ";
// U+4E2D, the first Chinese character of mixedName.
const char *const zhong = "\xE4\xB8\xAD";
// Private use: no font draws it, so it shows the main font's missing-glyph box.
const char *const privateUse = "\xEE\x80\x80";

// The font defaults, the face resolution and the language height text are static, so they outlive
// a test. SetUp puts them at known values before each test.
class TextFtglTest : public ZorvanTest::GlWindowFixture {
protected:
    void SetUp() override {
        ZorvanTest::GlWindowFixture::SetUp();
        // A skip in the base SetUp returns only from that function. Without this check the code
        // below would go on with no window.
        if (IsSkipped()) return;
        if (!Shared::PlatformCommon::isFileReadable(defaultFontFile)) GTEST_SKIP() << "no default font";
        Font::resetToDefaults();
        // At 72 dots per inch a point is one pixel, the resolution FreeTypeReference also uses, so
        // a face size means the same on both sides.
        TextFTGL::faceResolution = 72;
        TextFTGL::langHeightText = "yW";
    }
    void TearDown() override {
        // Destroyed here rather than with the fixture's members, which would come only after the
        // base teardown has run.
        canvas.reset();
        // Some tests change this static text, and a later test outside this fixture would
        // otherwise measure its lines with it.
        TextFTGL::langHeightText = "yW";
        ZorvanTest::GlWindowFixture::TearDown();
    }
    ZorvanTest::TextCanvas &makeCanvas() {
        canvas = std::make_unique<ZorvanTest::TextCanvas>();
        return *canvas;
    }

    std::unique_ptr<ZorvanTest::TextCanvas> canvas;
};

TEST_F(TextFtglTest, MeasuresAsFreeTypeDoesAtEverySize) {
    // The two known types: 0 draws at the raster position and 1 through the modelview matrix, as
    // drawAt below relies on. Both must measure alike.
    for (int type : {0, 1}) {
        TextFTGL text(type);
        // The size of a font that nobody has sized yet.
        EXPECT_EQ(24, text.GetFaceSize());
        for (int size : {12, 24, 40}) {
            text.SetFaceSize(size);
            EXPECT_EQ(size, text.GetFaceSize());
            const ZorvanTest::FreeTypeReference reference(defaultFontFile, size);
            ASSERT_TRUE(reference.isOk());
            for (const char *sample : {"Hello", "Zorvan Wars", "AVATAR", "yW"}) {
                // AVATAR is the telling sample: a layout with kerning would pull its letters
                // together and come out narrower than the plain sum of advances.
                EXPECT_NEAR(reference.advance(sample), text.Advance(sample), 0.05f)
                    << sample << " type " << type << " size " << size;
            }
            // Every text is one language line high: the height text's extent.
            const float height = reference.height("yW");
            EXPECT_NEAR(height, text.LineHeight("a"), 0.05f) << "size " << size;
            // Neither the letters nor the line break matter: a text with two lines still reports
            // the height of one.
            EXPECT_FLOAT_EQ(text.LineHeight("a"), text.LineHeight("AVATAR\nyg"));
        }
    }
}

TEST_F(TextFtglTest, TextsAreUtf8AndLengthsCountBytes) {
    TextFTGL text(0);
    const ZorvanTest::FreeTypeReference reference(defaultFontFile, 24);
    // The reference takes three Latin-1 bytes and the back end five UTF-8 bytes for the same three
    // letters. Reading the UTF-8 bytes one by one would add two extra glyphs.
    EXPECT_NEAR(reference.advance("\xE9t\xE9"), text.Advance("\xC3\xA9t\xC3\xA9"), 0.05f);
    EXPECT_FLOAT_EQ(text.Advance("ab"), text.Advance("abc", 2));
    // Malformed or cut sequences measure as '?', and nothing past the text is read.
    EXPECT_FLOAT_EQ(text.Advance("a?"), text.Advance("a\xC3"));
    // Each stray byte counts as one '?': 0x80 is a continuation with no lead and 0xFF never occurs
    // in UTF-8. The literal is split because the b would otherwise be read as a hex digit of the
    // escape.
    EXPECT_FLOAT_EQ(text.Advance("??b"), text.Advance("\x80\xFF" "b"));
    // The length 2 cuts the three-byte euro sign after its first byte, so what is left is the a
    // and one broken sequence.
    EXPECT_FLOAT_EQ(text.Advance("a?"), text.Advance("a\xE2\x82\xAC", 2));
    EXPECT_FLOAT_EQ(text.Advance(L"\u00e9t\u00e9"), text.Advance("\xC3\xA9t\xC3\xA9"));
}

TEST_F(TextFtglTest, LineHeightFollowsTheLanguageHeightText) {
    TextFTGL text(0);
    const float yW = text.LineHeight("x");
    TextFTGL::langHeightText = "ac";
    const ZorvanTest::FreeTypeReference reference(defaultFontFile, 24);
    // The same object must pick up the new height text at once, without a new face size. The
    // letters of "ac" have no ascender or descender, so the line gets lower than with "yW".
    EXPECT_NEAR(reference.height("ac"), text.LineHeight("x"), 0.05f);
    EXPECT_LT(text.LineHeight("x"), yW);
    // A height text without extent falls back to the font's own line height.
    TextFTGL::langHeightText = " ";
    EXPECT_GT(text.LineHeight("x"), yW);
}

// Two sizes are alive at the same time and the narrow height serves as the yardstick. A wide
// height kept in one shared place would give the second font the height of the first, 12 instead
// of 40; one kept per font but not renewed would fail after the change to 20.
TEST_F(TextFtglTest, WideLineHeightBelongsToEachFontAndSize) {
    TextFTGL small(0);
    small.SetFaceSize(12);
    TextFTGL large(0);
    large.SetFaceSize(40);
    EXPECT_FLOAT_EQ(small.LineHeight("x"), small.LineHeight(L"x"));
    EXPECT_FLOAT_EQ(large.LineHeight("x"), large.LineHeight(L"x"));
    large.SetFaceSize(20);
    EXPECT_FLOAT_EQ(large.LineHeight("x"), large.LineHeight(L"x"));
}

TEST_F(TextFtglTest, InitLoadsTheNamedFontAtItsSize) {
    TextFTGL text(1);
    // A size of zero or less selects the default of 24, as the next call shows with -3.
    text.init(defaultFontFile, "", 0);
    EXPECT_EQ(24, text.GetFaceSize());
    text.init(defaultFontFile, "", -3);
    EXPECT_EQ(24, text.GetFaceSize());
    text.init("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "", 18);
    EXPECT_EQ(18, text.GetFaceSize());
    // A monospaced font: every glyph equally wide.
    EXPECT_FLOAT_EQ(text.Advance("iiii"), text.Advance("WWWW"));
}

TEST_F(TextFtglTest, FailedLoadsRaiseAndLeaveNoFontToUse) {
    ZorvanTest::TempDir dir;
    const std::string broken = dir.write("broken.ttf", "not a font");
    TextFTGL text(0);
    // Caught by hand instead of with EXPECT_THROW so that the message can be checked. rfind with
    // position 0 finds the text only at the very start, which makes it a prefix test.
    try {
        text.init(broken, "", 20);
        FAIL() << "a broken font loaded";
    } catch (const talvor_runtime_error &e) {
        EXPECT_EQ(0, std::string(e.what()).rfind("FTGL: error loading font", 0)) << e.what();
    }
    // The default font that worked before init is not kept after the failure: measuring, drawing
    // and asking for the size all throw.
    EXPECT_THROW(text.Advance("a"), talvor_runtime_error);
    EXPECT_THROW(text.Render("a"), talvor_runtime_error);
    EXPECT_THROW(text.GetFaceSize(), talvor_runtime_error);

    try {
        // Only 0 and 1 are known types, so the constructor itself has to throw.
        TextFTGL unknown(2);
        FAIL() << "a font of an unknown type was made";
    } catch (const talvor_runtime_error &e) {
        EXPECT_EQ(0, std::string(e.what()).rfind("font render type not set to a known value!", 0)) << e.what();
    }
}

TEST_F(TextFtglTest, RenderDrawsAtTheRasterPositionAndNothingForNoText) {
    ZorvanTest::TextCanvas &target = makeCanvas();
    if (!target.isComplete()) GTEST_SKIP() << "no frame buffer";
    TextFTGL text(0);
    const ZorvanTest::CanvasImage drawn = target.paint([&] {
        glRasterPos2f(30, 50);
        text.Render("HH");
    });
    const ZorvanTest::InkBox box = drawn.ink();
    ASSERT_FALSE(box.empty());
    const ZorvanTest::FreeTypeReference reference(defaultFontFile, 24);
    EXPECT_NEAR(30, box.left, 3);
    // Rows count upwards from the bottom, so the base line at y 50 is the lowest inked row.
    EXPECT_EQ(50, box.bottom);  // 'H' sits on the base line
    // Both edges of the box are inked pixels, hence the + 1: rows 50 to 67 are 18 rows, not 17.
    EXPECT_NEAR(reference.height("H"), box.top - box.bottom + 1, 1.0f);
    EXPECT_NEAR(reference.inkWidth("HH"), box.right - box.left + 1, 1.5f);

    const ZorvanTest::CanvasImage none = target.paint([&] {
        glRasterPos2f(30, 50);
        // A length of 0 must draw nothing even though the text itself is not empty.
        text.Render("HH", 0);
    });
    EXPECT_EQ(0, none.inkedCount());
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// Draws the text at (x, y): at the raster position for 2D, translated for 3D.
void drawAt(TextFTGL &text, const char *sample, float x, float y) {
    if (text.getType() == 0) {
        glRasterPos2f(x, y);
    } else {
        glLoadIdentity();
        glTranslatef(x, y, 0);
    }
    text.Render(sample);
    // Drops the translation of the 3D case. The modelview also transforms raster positions, so a
    // leftover would shift the next text of either type.
    glLoadIdentity();
}

TEST_F(TextFtglTest, CharactersTheFontLacksAreDrawnAndMeasuredFromAFallbackFont) {
    ZorvanTest::TextCanvas &target = makeCanvas();
    if (!target.isComplete()) GTEST_SKIP() << "no frame buffer";
    // The premise of the test: if the main font had this glyph, no fallback would be used and the
    // checks below would prove nothing.
    ASSERT_FALSE(GlyphCoverage(defaultFontFile).has(0x4E2D));
    if (FallbackFontFinder::shared().fontFor(0x4E2D) < 0) GTEST_SKIP() << "no installed font has Chinese glyphs";
    // 0xE000 is the code point of privateUse. A negative index means that no font has the
    // character, so the main font's box is what gets drawn for it.
    EXPECT_LT(FallbackFontFinder::shared().fontFor(0xE000), 0);
    const ZorvanTest::FreeTypeReference reference(defaultFontFile, 18);
    for (int type : {0, 1}) {
        TextFTGL text(type);
        text.SetFaceSize(18);
        const ZorvanTest::CanvasImage box = target.paint([&] { drawAt(text, privateUse, 20, 40); });
        const ZorvanTest::CanvasImage drawn = target.paint([&] { drawAt(text, zhong, 20, 40); });
        ASSERT_FALSE(box.ink().empty()) << "type " << type;
        EXPECT_FALSE(drawn == box) << "type " << type << ": the missing-glyph box was drawn";
        // 中 has a long vertical stroke through its middle, the box none.
        EXPECT_GT(drawn.inkedCount(), box.inkedCount()) << "type " << type;

        // The Latin and Cyrillic letters keep the main font's measure, and the
        // drawn text ends where its measured advance says.
        EXPECT_NEAR(reference.advance(U"J\u00fcrgen \u0416\u0443\u043a "), text.Advance(mixedNameLatinPart), 0.05f);
        const float latinAdvance = text.Advance(mixedNameLatinPart);
        const float advance = text.Advance(mixedName);
        // Two Chinese glyphs follow the letters. Asking for more than one and a half of them fails
        // if only one was counted, yet leaves room for some difference in their widths.
        EXPECT_GT(advance, latinAdvance + text.Advance(zhong) * 1.5f) << "type " << type;
        const ZorvanTest::CanvasImage name = target.paint([&] { drawAt(text, mixedName, 10, 40); });
        const ZorvanTest::InkBox ink = name.ink();
        ASSERT_FALSE(ink.empty());
        // The text starts at x 10, so its ink should end near 10 plus the advance. The last inked
        // column is inclusive, and the two pixels allow for the blank margin beside the last
        // glyph.
        EXPECT_NEAR(10.0f + advance, ink.right + 1, 2.0f) << "type " << type;
        // The Chinese run starts where the letters before it end.
        const ZorvanTest::CanvasImage tail =
            target.paint([&] { drawAt(text, zhong, 10.0f + latinAdvance, 40); });
        // (within a pixel either way: the two start at different fractions).
        int differing = 1 << 30;
        // Tries the lone character one pixel to the left, in place and one to the right, and keeps
        // the best match. A rounding step in its position then does not count as a wrong start.
        for (int shift : {-1, 0, 1}) {
            int count = 0;
            for (int y = 0; y < ZorvanTest::TextCanvas::height; ++y) {
                // Only the columns of the first Chinese character are compared, as the second one
                // is missing from the tail image.
                for (int x = tail.ink().left; x <= tail.ink().right; ++x) {
                    count += name.inked(x + shift, y) != tail.inked(x, y) ? 1 : 0;
                }
            }
            differing = std::min(differing, count);
        }
        EXPECT_LE(differing, 12) << "type " << type;
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
}

TEST_F(TextFtglTest, FallbackGlyphsFollowTheFaceSize) {
    if (FallbackFontFinder::shared().fontFor(0x4E2D) < 0) GTEST_SKIP() << "no installed font has Chinese glyphs";
    TextFTGL text(0);
    text.SetFaceSize(12);
    const float small = text.Advance(zhong);
    text.SetFaceSize(36);
    // Three times the size, 12 to 36, must give three times the advance. A fallback face left at
    // its first size would keep the old width.
    EXPECT_NEAR(small * 3.0f, text.Advance(zhong), 1.5f);
    text.init(defaultFontFile, "", 12);
    // Loading a font through init has to resize the fallback faces as well, here from 36 back to
    // 12.
    EXPECT_FLOAT_EQ(small, text.Advance(zhong));
}

}  // namespace
