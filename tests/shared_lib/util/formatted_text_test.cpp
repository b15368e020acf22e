#include <gtest/gtest.h>

#include <string>

#include "util/formatted_text.h"

using Shared::Util::formatText;

TEST(FormattedText, FormatsShortAndLongTextsWhole) {
    EXPECT_EQ("unit 7 at [3,4]", formatText("unit %d at [%d,%d]", 7, 3, 4));
    EXPECT_EQ("", formatText("%s", ""));
    // Longer than any fixed buffer the messages once had: nothing is cut.
    const std::string name(20000, 'n');
    const std::string text = formatText("[%s] %d", name.c_str(), 42);
    EXPECT_EQ(name.size() + 5, text.size());
    EXPECT_EQ("] 42", text.substr(text.size() - 4));
}
