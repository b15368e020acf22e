#include "graphics/font_metrics.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/font.h"
#include "graphics/font_text.h"
#include "util/talvor_runtime_error.h"

using namespace Shared::Graphics;
using Shared::Platform::talvor_runtime_error;

namespace {

// A back end whose advance is 10 per byte (20 for 'w') and whose line height is
// 12, so that expected widths can be worked out by hand.
class CountingText : public Text {
public:
    CountingText() : Text(0) {}
    float Advance(const char *text, int length) override {
        const std::string s = length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length));
        float width = 0.0f;
        for (char c : s) width += c == 'w' ? 20.0f : 10.0f;
        return width;
    }
    float LineHeight(const char *, int) override { return 12.0f; }
};

class FontMetricsTest : public ::testing::Test {
protected:
    void TearDown() override { Font::resetToDefaults(); }
};

TEST_F(FontMetricsTest, BackEndWidthIsTheScaledAdvanceOfTheLongestLine) {
    Font::scaleFontValue = 0.5f;
    FontMetrics metrics;
    CountingText text;
    metrics.setTextHandler(&text);
    struct Case {
        const char *text;
        float width;
    };
    const Case cases[] = {
        {"ab", 10.0f},
        {"ab\nabcd\nabc", 20.0f},  // the middle line is the longest
        {"ww\naa", 20.0f},         // equally long by bytes: the first line is measured
        {"aa\nww", 10.0f},
        {"\n\nabc\n", 15.0f},  // empty lines are kept and never the longest
        {"", 0.0f},
    };
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(c.width, metrics.getTextWidth(c.text)) << c.text;
    }
    EXPECT_FLOAT_EQ(12.0f, metrics.getHeight("anything"));
}

TEST_F(FontMetricsTest, LegacyWidthSumsTheTableAndCountsHighBytesAsA) {
    FontMetrics metrics;
    for (int code = 0; code < 256; ++code) metrics.setWidth(code, 1.0f);
    metrics.setWidth('a', 7.0f);
    metrics.setWidth('b', 3.0f);
    metrics.setHeight(9.0f);
    EXPECT_FLOAT_EQ(7.0f + 3.0f + 1.0f, metrics.getTextWidth("abc"));
    EXPECT_FLOAT_EQ(7.0f + 7.0f + 3.0f, metrics.getTextWidth("\xE9\xFF" "b"));
    EXPECT_FLOAT_EQ(3.0f * 3, metrics.getTextWidth("b\nbbb\nbb"));
    EXPECT_FLOAT_EQ(9.0f, metrics.getHeight("x"));

    // Only the first charCount bytes of a line are measured.
    Font::charCount = 120;
    EXPECT_FLOAT_EQ(120 * 7.0f, metrics.getTextWidth(std::string(130, 'a')));
}

TEST_F(FontMetricsTest, LegacyByteWithoutAnEntryRaisesAndNothingOutsideTheTableIsRead) {
    Font::charCount = 100;
    FontMetrics small;  // a table of 100 entries
    ASSERT_EQ(100u, small.getWidths().size());
    try {
        small.getTextWidth("az");
        FAIL() << "no error for 'z'";
    } catch (const talvor_runtime_error &e) {
        EXPECT_EQ(0, std::string(e.what()).rfind("str[i] >= Font::charCount, [az] i = 1", 0)) << e.what();
    }
    // A byte of 128 or more stands for 'a' (97), which this table holds...
    EXPECT_NO_THROW(small.getTextWidth("\xE9"));
    // ...but not once the table is smaller than that.
    Font::charCount = 90;
    FontMetrics tiny;
    EXPECT_THROW(tiny.getTextWidth("\xE9"), talvor_runtime_error);
    // A count raised after the table was made does not reach past its end.
    Font::charCount = 256;
    EXPECT_THROW(tiny.getTextWidth("c"), talvor_runtime_error);
    tiny.setWidth(500, 1.0f);  // ignored, not written past the table
    EXPECT_EQ(90u, tiny.getWidths().size());
}

TEST_F(FontMetricsTest, WordWrapBreaksBeforeWordsThatOverflowAndKeepsExplicitBreaks) {
    Font::scaleFontValue = 1.0f;
    FontMetrics metrics;
    CountingText text;
    metrics.setTextHandler(&text);
    struct Case {
        const char *text;
        int maxWidth;
        const char *wrapped;
    };
    const Case cases[] = {
        {"aaa bbb ccc", 50, "aaa \nbbb \nccc "},
        {"aaa bbb ccc", 80, "aaa bbb \nccc "},
        {"aa\nbb", 100, "aa \nbb "},
        // The width starts again after an explicit break: no extra break here.
        {"aaaa\naaaa", 50, "aaaa \naaaa "},
        // A word wider than the limit on its own gets a break even first.
        {"aaaaaaaa", 50, "\naaaaaaaa "},
        {"", 50, " "},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.wrapped, metrics.wordWrapText(c.text, c.maxWidth)) << c.text << " / " << c.maxWidth;
    }
}

}  // namespace
