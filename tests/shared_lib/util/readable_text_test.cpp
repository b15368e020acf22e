// Texts from outside as a reader sees them: one line whatever bytes came,
// whole characters within a field, and names told apart as they look.
#include "util/readable_text.h"

#include <gtest/gtest.h>

using namespace Shared::Util;

namespace {

const std::string replacement = "\xEF\xBF\xBD";

TEST(ReadableText, APrintableLineHasNoControlsAndOnlyUtf8) {
    EXPECT_EQ("a b c d e f ", printableLine("a\nb\rc\x1b" "d\ae\x7f" "f\xC2\x9B"));
    EXPECT_EQ("x" + replacement + "y \xE4\xB8\xAD", printableLine("x\x80y\t\xE4\xB8\xAD"));
}

TEST(ReadableText, AWholePrintableTextKeepsWithinItsBytes) {
    EXPECT_EQ("\xE4\xB8\xAD\xE4\xB8\xAD", wholePrintableText("\xE4\xB8\xAD\xE4\xB8\xAD\xE4", 7));
    // Each stray byte grows to three: the cleaned text is cut again.
    EXPECT_EQ("a" + replacement, wholePrintableText("a\x80\x80", 5));
}

TEST(ReadableText, NamesAreToldApartAsTheyLook) {
    const struct {
        std::string name;
        std::string readable;
    } cases[] = {
        {"Alpha ", "Alpha"},
        {"\xC2\xA0\xE3\x80\x80" "Alpha\xE2\x80\x83", "Alpha"},          // U+00A0, U+3000, U+2003
        {"\xE2\x80\x8B", ""},                                           // U+200B
        {"\xEF\xBB\xBF\xE2\x80\x8B\xE3\x85\xA4 ", ""},                  // U+FEFF, U+200B, U+3164
        {"ab\xE2\x80\xAE" "cd", "abcd"},                               // U+202E
        {"Jose\xCC\x81", "Jos\xC3\xA9"},                               // NFD to NFC
        {"Jos\xC3\xA9", "Jos\xC3\xA9"},
        {"two  words", "two  words"},
        {"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.readable, readableName(c.name)) << c.name;
    }
}

}  // namespace
