#include "platform/win32/bitmap_font_gl.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "../sdl/gl_test_window.h"
#include "util/system_flags.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace Shared::Platform;
using Shared::Util::SystemFlags;

namespace {

constexpr int charCount = 256;

// Stands in for the font's metrics: records what the builder hands over.
struct RecordingMetrics {
    std::vector<float> widths = std::vector<float>(charCount, 0.0f);
    float height = -1.0f;
    void setWidth(int index, float value) { widths[static_cast<size_t>(index)] = value; }
    void setHeight(float value) { height = value; }
};

class BitmapFontTest : public ZorvanTest::GlWindowFixture {
protected:
    void SetUp() override {
        ZorvanTest::GlWindowFixture::SetUp();
        if (IsSkipped()) return;
        listBase = glGenLists(charCount);
        ASSERT_NE(listBase, 0u);
    }
    void TearDown() override {
        if (listBase != 0) glDeleteLists(listBase, charCount);
        ZorvanTest::GlWindowFixture::TearDown();
    }

    // Draws the text with the lists in white on black near the lower left corner
    // and counts the lit pixels.
    int litPixelsOf(const std::string &text) {
        const std::vector<int> rows = litPixelsPerRow(text);
        return std::accumulate(rows.begin(), rows.end(), 0);
    }

    // The lit pixels of each row of the window, bottom row first.
    std::vector<int> litPixelsPerRow(const std::string &text) {
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, 0, height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
        glRasterPos2i(2, 12);
        glListBase(listBase);
        std::vector<GLubyte> pixels(static_cast<size_t>(width * height * 4));
        {
#if defined(__SANITIZE_ADDRESS__)
            // Mesa's software rasteriser keeps a few bytes of every bitmap draw
            // until the process ends; they are the driver's, not the font's.
            __lsan::ScopedDisabler driverAllocations;
#endif
            glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
            glFinish();
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }
        std::vector<int> rows(static_cast<size_t>(height), 0);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            if (pixels[i] > 128) ++rows[i / 4 / static_cast<size_t>(width)];
        }
        return rows;
    }

    GLuint listBase = 0;
};

}  // namespace

TEST_F(BitmapFontTest, BuildsOneDisplayListPerCodeAndDrawsText) {
    const BitmapFontMeasures measures = buildGlFontBitmaps(listBase, "DejaVu Sans", 16, 400, charCount);
    ASSERT_EQ(measures.widths.size(), static_cast<size_t>(charCount));
    for (int code = 0; code < charCount; ++code) {
        EXPECT_TRUE(glIsList(listBase + static_cast<GLuint>(code))) << code;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_EQ(litPixelsOf(""), 0);
    const int hello = litPixelsOf("Hello");
    EXPECT_GT(hello, 20);
    EXPECT_GT(litPixelsOf("HelloHello"), hello);  // the raster position moves on by each advance
    EXPECT_EQ(litPixelsOf("   "), 0);             // blanks advance without drawing
    EXPECT_GT(litPixelsOf("\xE9"), 0);            // Latin-1 codes have their glyphs
}

TEST_F(BitmapFontTest, GlyphsStandUprightOnTheBaseline) {
    buildGlFontBitmaps(listBase, "DejaVu Sans", 16, 400, charCount);
    // The bar of a T is its top row; the bottom of its stem sits on the baseline,
    // the raster position's row.
    const std::vector<int> rows = litPixelsPerRow("T");
    const auto lowest = std::find_if(rows.begin(), rows.end(), [](int lit) { return lit > 0; });
    const auto highest = std::find_if(rows.rbegin(), rows.rend(), [](int lit) { return lit > 0; });
    ASSERT_NE(lowest, rows.end());
    EXPECT_EQ(lowest - rows.begin(), 12);
    EXPECT_GT(*highest, 2 * *lowest);
    // The tail of a g hangs below the baseline.
    const std::vector<int> g = litPixelsPerRow("g");
    EXPECT_GT(std::accumulate(g.begin(), g.begin() + 12, 0), 0);
}

TEST_F(BitmapFontTest, MeasuresAdvancesAndTheHeightOfTheLetterA) {
    RecordingMetrics metrics;
    createGlFontBitmaps(listBase, "DejaVu Sans", 16, 400, charCount, metrics);
    // A cell height of 16 pixels leaves a lower-case letter well inside it.
    EXPECT_GE(metrics.height, 5.0f);
    EXPECT_LE(metrics.height, 12.0f);
    EXPECT_GT(metrics.widths['W'], metrics.widths['i']);
    EXPECT_GT(metrics.widths[' '], 0.0f);
    for (int code = 'A'; code <= 'Z'; ++code) {
        EXPECT_GE(metrics.widths[static_cast<size_t>(code)], 2.0f) << code;
        EXPECT_LE(metrics.widths[static_cast<size_t>(code)], 20.0f) << code;
    }
}

TEST_F(BitmapFontTest, MonospacedFamilyGivesOneAdvanceForEveryCharacter) {
    const BitmapFontMeasures mono = buildGlFontBitmaps(listBase, "DejaVu Sans Mono", 16, 400, charCount);
    const float advance = mono.widths['M'];
    EXPECT_GT(advance, 0.0f);
    for (int code = 32; code < 127; ++code) {
        EXPECT_EQ(mono.widths[static_cast<size_t>(code)], advance) << code;
    }
}

TEST_F(BitmapFontTest, SizeAndWeightReachTheGlyphs) {
    const auto sum = [](const BitmapFontMeasures &m) {
        return std::accumulate(m.widths.begin() + 'A', m.widths.begin() + 'Z' + 1, 0.0f);
    };
    const BitmapFontMeasures regular = buildGlFontBitmaps(listBase, "DejaVu Sans", 16, 400, charCount);
    const BitmapFontMeasures bold = buildGlFontBitmaps(listBase, "DejaVu Sans", 16, 700, charCount);
    const BitmapFontMeasures large = buildGlFontBitmaps(listBase, "DejaVu Sans", 32, 400, charCount);
    EXPECT_GT(sum(bold), sum(regular));
    EXPECT_GT(large.height, regular.height * 1.5f);
    EXPECT_GT(sum(large), sum(regular) * 1.5f);
}

TEST_F(BitmapFontTest, FamilyNamesAreMatchedIgnoringCaseOnceTheListExists) {
    buildGlFontBitmaps(listBase, "DejaVu Sans", 12, 400, charCount);
    const std::vector<std::string> &families = getSystemFontList();
    ASSERT_FALSE(families.empty());
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());

    // The switch shows on the system debug type, which writes to standard output here.
    SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled = true;
    testing::internal::CaptureStdout();
    const BitmapFontMeasures lower = buildGlFontBitmaps(listBase, "dejavu sans", 12, 400, charCount);
    buildGlFontBitmaps(listBase, "No Such Family", 12, 400, charCount);
    const std::string log = testing::internal::GetCapturedStdout();
    SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled = false;

    EXPECT_NE(log.find("switch font name from [dejavu sans] to [DejaVu Sans]"), std::string::npos) << log;
    EXPECT_EQ(log.find("switch font name from [No Such Family]"), std::string::npos) << log;
    EXPECT_TRUE(lower.hasHeight);
}

TEST_F(BitmapFontTest, AnUnknownFamilyStillGivesAUsableFont) {
    const BitmapFontMeasures measures = buildGlFontBitmaps(listBase, "Times New Roman", 16, 400, charCount);
    EXPECT_TRUE(measures.hasHeight);
    EXPECT_NE(measures.widths['a'], 6.0f);
    EXPECT_GT(litPixelsOf("Text"), 0);
}

TEST(BitmapFontOutlines, AreNotAvailable) {
    RecordingMetrics metrics;
    testing::internal::CaptureStdout();
    createGlFontOutlines(1, "DejaVu Sans", 400, 10.0f, charCount, metrics);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Shared::Platform::createGlFontOutlines not implemented.\n");
    EXPECT_EQ(metrics.height, -1.0f);
}
