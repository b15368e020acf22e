#include "platform/sdl/text_encoding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Shared::Platform;

namespace {

// Owns an array returned by the converters and hands back its text.
std::string takeText(char *array) {
    std::unique_ptr<char[]> owned(array);
    return std::string(owned.get());
}

struct ConversionCase {
    const char *input;
    const char *expected;
};

}  // namespace

TEST(Latin1ToUtf8, EncodesEachHighByteAsTwoBytes) {
    const ConversionCase cases[] = {
        {"A\xE9", "A\xC3\xA9"},        // é: 0xC0 and above take 0xC3
        {"\xA0", "\xC2\xA0"},          // no-break space: below 0xC0 take 0xC2
        {"\xFF\x80", "\xC3\xBF\xC2\x80"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const ConversionCase &c : cases) {
        EXPECT_EQ(takeText(latin1ToUtf8(c.input)), c.expected) << c.input;
    }
    EXPECT_EQ(takeText(latin1ToUtf8(nullptr)), "");
}

TEST(DecodeUtf8Text, KeepsLatin1AndReplacesTheRest) {
    const ConversionCase cases[] = {
        {"A\xC3\xA9", "A\xE9"},
        {"\xE2\x82\xAC", "?"},              // euro sign: three bytes, one '?'
        {"a\xC3", "a?"},                    // lead byte cut off by the end
        {"\xC5\x93", "?"},                  // U+0153 lies above U+00FF
        {"\xF0\x9F\x98\x80x", "?x"},        // four-byte sequence
        {"\xC1\x81", "A"},                  // overlong form of 'A' is accepted
        {"\xA9z", "?z"},                    // continuation byte without lead
        {"\xE2\x82z", "??z"},                 // a broken sequence consumes one byte at a time
        {"\xF8z", "?z"},
    };
    for (const ConversionCase &c : cases) {
        EXPECT_EQ(takeText(decodeUtf8Text(c.input)), c.expected) << c.input;
    }
}

TEST(DecodeUtf8Text, EmptyAndNullInputGiveATerminatedText) {
    EXPECT_EQ(takeText(decodeUtf8Text("")), "");
    EXPECT_EQ(takeText(decodeUtf8Text(nullptr)), "");
}

TEST(DecodeUtf8Text, RoundTripsEveryLatin1Byte) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
    const std::string utf8 = takeText(latin1ToUtf8(all.c_str()));
    EXPECT_EQ(utf8.size(), 127u + 2u * 128u);
    EXPECT_EQ(takeText(decodeUtf8Text(utf8.c_str())), all);
}

TEST(Utf8SequenceLength, FollowsTheLeadByteUpToTheTerminator) {
    struct Case {
        const char *text;
        int expected;
    };
    const Case cases[] = {
        {"\xE2\x82\xAC", 3}, {"\xE2", 2},     {"\xC3\xA9", 2}, {"", 1}, {"a", 1},
        {"\xF0\x9F\x98\x80", 4}, {"\xF5\x80", 1}, {"\xC1\x81", 1}, {"\x80", 1},
        {"\xE2zz", 3},  // continuation bytes are not checked
    };
    for (const Case &c : cases) {
        EXPECT_EQ(utf8SequenceLength(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(utf8SequenceLength(nullptr), 0);
}

TEST(IsAsciiText, FalseForAnyHighByte) {
    EXPECT_TRUE(isAsciiText(""));
    EXPECT_TRUE(isAsciiText("plain text ~"));
    EXPECT_FALSE(isAsciiText("caf\xC3\xA9"));
    EXPECT_FALSE(isAsciiText("\x80"));
}

TEST(GetUtf8CharacterLengths, GivesTheLengthOfEachCharacter) {
    struct Case {
        std::string text;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"a\xE4\xB8\xAD", {1, 3}},
        {"ab", {1, 1}},
        {"", {}},
        {"\xC3\xA9" "a", {2, 1}},              // two-byte characters are two bytes long
        {"\xF0\x9F\x98\x80" "b", {4, 1}},
        {"a\xE4\xB8", {1, 2}},                 // a cut sequence ends with the text
        {"\xA9z", {1, 1}},
        {std::string("a\0b", 3), {1, 1, 1}},   // a zero byte is a character of its own
    };
    for (const Case &c : cases) {
        EXPECT_EQ(getUtf8CharacterLengths(c.text), c.expected) << c.text;
    }
}

TEST(ReverseUtf8Text, ReversesCharactersAndKeepsSequences) {
    const ConversionCase cases[] = {
        {"abc", "cba"},
        {"a\xC3\xA9" "b", "b\xC3\xA9" "a"},
        {"x\xE2\x82\xAC" "y", "y\xE2\x82\xAC" "x"},
        {"\xF0\x9F\x98\x80" "1\xC3\xA9", "\xC3\xA9" "1\xF0\x9F\x98\x80"},
        {"", ""},
        {"z", "z"},
    };
    for (const ConversionCase &c : cases) {
        std::string text = c.input;
        reverseUtf8Text(text);
        EXPECT_EQ(text, c.expected) << c.input;
    }
}

TEST(ReverseUtf8Text, CutSequencesStayInsideTheText) {
    // A lead byte with too few bytes before it after the reversal (a sequence cut
    // short) must not reach outside the text: its bytes are reversed like any.
    const ConversionCase cases[] = {
        {"\xE2\x82", "\x82\xE2"},
        {"\xF0\x9F\x98", "\x98\x9F\xF0"},
        {"\x82\xE2", "\xE2\x82"},
        {"\xE2", "\xE2"},
    };
    for (const ConversionCase &c : cases) {
        std::string text = c.input;
        reverseUtf8Text(text);
        EXPECT_EQ(text, c.expected);
    }
    std::string twice = "a\xC3\xA9\xE4\xB8\xAD" "b";
    reverseUtf8Text(twice);
    reverseUtf8Text(twice);
    EXPECT_EQ(twice, "a\xC3\xA9\xE4\xB8\xAD" "b");
}
