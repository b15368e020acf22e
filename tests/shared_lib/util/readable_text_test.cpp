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
        // Drawn as nothing inside a name as at its ends: U+2800, U+034F,
        // U+FE0F behind a letter, U+3164, U+200D between letters.
        {"\xE2\xA0\x80" "Al\xCD\x8Fp\xEF\xB8\x8Fh\xE3\x85\xA4" "a\xE2\xA0\x80", "Alpha"},
        {"a\xE2\x80\x8D" "b", "ab"},
        // Nothing a reader sees: marks, private-use, unassigned.
        {"\xCC\x81", ""},
        {"\xEE\x80\x80", ""},
        {"\xF3\xB0\x80\x80\xCC\x81 ", ""},                           // U+F0000, U+0301
        {"\xCD\xB8", ""},                                              // U+0378
        // An emoji sequence keeps its joiners; one left dangling goes.
        {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x80", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x80"},  // U+1F469 U+200D U+1F680
        {"\xE2\x9D\xA4\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x94\xA5", "\xE2\x9D\xA4\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x94\xA5"},  // U+2764 U+FE0F U+200D U+1F525
        {"\xF0\x9F\x91\xA9\xE2\x80\x8D", "\xF0\x9F\x91\xA9"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.readable, readableName(c.name)) << c.name;
    }
    // Compared without the joiners: a screen drawing one picture after
    // another shows both alike.
    EXPECT_EQ("\xF0\x9F\x91\xA9\xF0\x9F\x9A\x80", comparedName("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x9A\x80"));
}

}  // namespace
