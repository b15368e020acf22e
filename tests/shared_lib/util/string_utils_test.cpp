/*
 * Pins the exact results of the text helpers: trimming, case folding, splitting, path cutting and
 * conversion between UTF-8, UTF-16 and single-byte text. The tests call the helpers with literal
 * input and share no state, so they can run in any order. Several keep their cases in a table that
 * a loop runs through. The expected values fix edge cases that a rewrite could easily change, such
 * as the result for empty text, a missing separator or broken UTF-8.
 */
#include "util/string_utils.h"

#include "util/talvor_runtime_error.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Shared::Util;
using Shared::Platform::talvor_runtime_error;

TEST(Trim, RemovesCharactersOfTheSet) {
    EXPECT_EQ("a b", trim("  a b  ", " "));
    EXPECT_EQ("a b  ", trimLeft("  a b  ", " "));
    EXPECT_EQ("  a b", trimRight("  a b  ", " "));
    // The second argument is a set of characters, not a text to match: \r, \n and \t are removed
    // in whatever order they stand.
    EXPECT_EQ("x", trim("\r\n\tx\n", "\r\n\t "));
    EXPECT_EQ("", trim("   ", " "));
    EXPECT_EQ("", trimLeft("", " "));
    // An empty set strips nothing, so the blanks stay.
    EXPECT_EQ(" a ", trim(" a ", ""));
}

TEST(Case, LowersOnlyAsciiLetters) {
    EXPECT_EQ("abc-xyz \xC3\x89t\xC3\xA9", toLowerCase("AbC-XyZ \xC3\x89T\xC3\xA9"));
    EXPECT_FALSE(caseInsensitiveLess("Beta", "alpha"));
    EXPECT_TRUE(caseInsensitiveLess("alpha", "Beta"));
    EXPECT_TRUE(caseInsensitiveLess("Map", "map2"));
    // Texts that differ only in case are not less than each other; std::sort needs this strict
    // ordering from the comparator it is given below.
    EXPECT_FALSE(caseInsensitiveLess("MAP", "map"));
    // Bytes compare unsigned: a UTF-8 lead byte sorts after every ASCII letter.
    EXPECT_TRUE(caseInsensitiveLess("z", "\xC3\xA9"));
    std::vector<std::string> names = {"delta", "Charlie", "alpha", "Bravo"};
    std::sort(names.begin(), names.end(), caseInsensitiveLess);
    EXPECT_EQ((std::vector<std::string>{"alpha", "Bravo", "Charlie", "delta"}), names);
}

TEST(CutAtFirstOccurrence, KeepsTextBeforeMarker) {
    EXPECT_EQ("3.7.0-beta", cutAtFirstOccurrence("3.7.0-beta-abc", "-abc"));
    EXPECT_EQ("a", cutAtFirstOccurrence("a-b-c", "-"));
    EXPECT_EQ("abc", cutAtFirstOccurrence("abc", "x"));
    EXPECT_EQ("ab", cutAtFirstOccurrence("ab", "abc"));
    // An empty marker matches at position 0, so no text is left before it.
    EXPECT_EQ("", cutAtFirstOccurrence("abc", ""));
}

TEST(SplitByAnyOf, KeepsEmptyPieces) {
    // The delimiter counts as one whole string: "a.|b" split at ".|" gives two pieces, while
    // splitting at either character would put an empty piece between them. Delimiters at the edges
    // give empty pieces, so "|" yields two, but empty text yields no piece at all.
    const struct {
        const char *text;
        const char *delimiter;
        std::vector<std::string> expected;
    } cases[] = {
        {"3.7.0", ".", {"3", "7", "0"}},
        {"a||b|", "|", {"a", "", "b", ""}},
        {"|", "|", {"", ""}},
        {"", ".", {}},
        {"abc", ".", {"abc"}},
        {"a.|b", ".|", {"a", "b"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.expected, splitByAnyOf(c.text, c.delimiter)) << c.text;
    }
}

TEST(IsNumericText, FollowsTheSignRules) {
    // The flag changes more than the sign: "1a" passes with allowNegative and fails without it. A
    // lone "-" is not a number even where a sign is allowed, and empty text passes in the unsigned
    // form.
    const struct {
        const char *text;
        bool allowNegative;
        bool expected;
    } cases[] = {
        {"-12", true, true}, {"12", false, true},  {"-", true, false},  {"-1", false, false},
        {"a1", true, false}, {"1a", true, true},   {"", false, true},   {"1-2", true, true},
        {"1a", false, false}, {nullptr, true, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.expected, isNumericText(c.text, c.allowNegative))
            << (c.text ? c.text : "(null)") << " " << c.allowNegative;
    }
    EXPECT_TRUE(isNumericText(std::string("42"), false));
}

TEST(PathText, StripsExtensionAtTheLastDot) {
    EXPECT_EQ("maps/x", stripExtension("maps/x.qvm"));
    EXPECT_EQ("", stripExtension(".hidden"));
    // The last dot counts even when it stands in a directory name, so the "/c" behind it is cut
    // off too.
    EXPECT_EQ("a", stripExtension("a.b/c"));
    EXPECT_EQ("a.tar", stripExtension("a.tar.gz"));
    EXPECT_EQ("noext", stripExtension("noext"));
}

TEST(PathText, DirectoryWithoutSlash) {
    EXPECT_EQ("a/b", extractDirectoryPathNoSlash("a/b/c.txt"));
    EXPECT_EQ("a/b", extractDirectoryPathNoSlash("a/b\\c.txt"));
    EXPECT_EQ("a/b", extractDirectoryPathNoSlash("a/b/"));
    // The last separator is at position 0 here, so the root directory comes out as empty text.
    EXPECT_EQ("", extractDirectoryPathNoSlash("/x"));
    // Without a separator the text comes back whole, not empty.
    EXPECT_EQ("name", extractDirectoryPathNoSlash("name"));
}

TEST(PathText, LastComponentIgnoresTrailingSeparator) {
    EXPECT_EQ("c.txt", extractLastPathComponent("a\\b/c.txt"));
    EXPECT_EQ("b", extractLastPathComponent("a/b/"));
    EXPECT_EQ("b", extractLastPathComponent("a/b//"));
    EXPECT_EQ("x", getLastPathComponent("/x"));
    // None of these has a separator left once trailing ones are ignored, and that is reported by
    // an exception instead of an empty result.
    for (const char *path : {"name", "/", ""}) {
        try {
            extractLastPathComponent(path);
            FAIL() << path;
        } catch (const talvor_runtime_error &error) {
            const std::string message = error.what();
            EXPECT_NE(std::string::npos, message.find(" line: ")) << message;
            // The message quotes the path after its trailing separators are gone: "name" gives
            // [name], while "/" and "" both give [].
            EXPECT_NE(std::string::npos, message.find(std::string(" pos == string::npos for [") +
                                                      (path[0] == '/' ? "" : path) + "]"))
                << message;
            EXPECT_TRUE(error.wantStackTrace());
        }
    }
}

TEST(WidePath, NormalisesSeparatorsAndFoldsSteps) {
    EXPECT_EQ(u"a\\c", utf8ToWidePath("a//b/../c"));
    EXPECT_EQ(u"data\\maps\\x.qvm", utf8ToWidePath("data/./maps/x.qvm"));
    // Three leading backslashes become two, not one: a double separator at the very start is kept,
    // while one further in is folded.
    EXPECT_EQ(u"\\\\", utf8ToWidePath("\\\\\\"));
    EXPECT_EQ(u"", utf8ToWidePath(""));
    EXPECT_EQ("a\\b\\c", wideToUtf8Path(u"a/b\\\\c"));
    EXPECT_EQ("", wideToUtf8Path(u""));
}

TEST(WidePath, ConvertsBetweenUtf8AndUtf16) {
    const std::string utf8 = "d\xC3\xA9j\xC3\xA0\\\xE2\x82\xAC\\\xF0\x9F\x98\x80";  // déjà\€\U+1F600
    const std::u16string wide = u"d\u00e9j\u00e0\\\u20ac\\\U0001F600";
    EXPECT_EQ(wide, utf8ToWidePath(utf8));
    EXPECT_EQ(utf8, wideToUtf8Path(wide));
    // E9 announces two continuation bytes, but "b" is none, so E9 alone becomes U+FFFD and "b"
    // survives. The literal is split because \xE9b would be read as one longer hex escape.
    EXPECT_EQ(u"a\uFFFDb", utf8ToWidePath("a\xE9" "b"));
    const std::u16string loneSurrogate = {u'a', char16_t(0xD800), u'b'};
    EXPECT_EQ("a\xEF\xBF\xBD" "b", wideToUtf8Path(loneSurrogate));
}

TEST(AnsiToWide, CopiesLatin1WithTerminator) {
    const std::unique_ptr<char16_t[]> wide = ansiToWideArray("A\xE9z");
    ASSERT_NE(nullptr, wide);
    EXPECT_EQ(u'A', wide[0]);
    // Each byte becomes the unit of the same value; E9 is not decoded as the start of a UTF-8
    // sequence.
    EXPECT_EQ(char16_t(0xE9), wide[1]);
    EXPECT_EQ(u'z', wide[2]);
    EXPECT_EQ(u'\0', wide[3]);
    // Null gives an array holding just the terminator, so the result can be read without a null
    // check.
    const std::unique_ptr<char16_t[]> empty = ansiToWideArray(nullptr);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(u'\0', empty[0]);
}

// Texts from peers are counted in characters: a lead byte takes only the
// continuation bytes it announces, and bytes that are no UTF-8 are cleaned
// to U+FFFD before a name is counted.
TEST(Utf8Text, CountsCutsAndCleansInWholeCharacters) {
    const std::string replacement = "\xEF\xBF\xBD";
    const std::string strays = "A" + std::string(40, '\x80');
    EXPECT_EQ(5u, utf8PrefixBytes(strays, 5)) << "a stray continuation byte counts alone";
    EXPECT_EQ(3u, utf8PrefixBytes("\xC3\xA9" "ab", 2));
    // The lead byte F0 takes three continuation bytes; the two further 80 bytes are characters of
    // their own and fall outside the limit of 1.
    EXPECT_EQ(4u, utf8PrefixBytes("\xF0\x9F\x98\x80\x80\x80", 1));
    // The second argument is a byte limit here, not a character count: of three 3-byte characters
    // two fit into 8 bytes, which makes 6.
    EXPECT_EQ(6u, utf8BytesWithin("\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80", 8));
    EXPECT_EQ(0u, utf8BytesWithin("\xF0\x9F\x98\x80", 3));
    EXPECT_EQ(6u, utf8BytesWithin("\xE4\xB8\x80\xE4\xB8\x80\xE4", 7)) << "a lead byte the end cut off is no character";
    EXPECT_EQ(3u, utf8BytesWithin("\xE4\xB8\x80\xE4\xB8", 5));
    EXPECT_EQ(3u, utf8BytesWithin("\xE4" "ab", 3)) << "a stray byte inside the text counts alone";
    const struct {
        std::string text;
        std::string cleaned;
    } cases[] = {
        {strays, "A"},
        {"\xC3", replacement},
        {"\xF0\x9F", replacement},
        {"\xC0\xAF", replacement},       // an overlong "/"
        {"\xE0\x80\xAF", replacement},  // an overlong "/" in three bytes
        {"J\xC3\xBCrgen \xE4\xB8\xAD", "J\xC3\xBCrgen \xE4\xB8\xAD"},
    };
    for (const auto &c : cases) {
        std::string expected = c.cleaned;
        // The table holds just the "A" of this row; each of its 40 stray bytes adds one mark,
        // whereas a cut-off or overlong sequence gives a single mark for all its bytes.
        if (c.text == strays) {
            for (int i = 0; i < 40; ++i) expected += replacement;
        }
        EXPECT_EQ(expected, validUtf8(c.text)) << c.text.size() << " bytes";
    }
}
