/*
 * Pins the edge cases of the text helpers: empty arguments, overlapping matches, and replacements
 * that contain the text searched for. The replacing and decoding helpers change their argument in
 * place and also return the result, so several tests check both. Inputs from the tables are copied
 * into a fresh string or vector for each case for that reason.
 */
#include "util/text_search.h"

#include <gtest/gtest.h>

using namespace Shared::Util;

TEST(TextStartsEnds, CompareWholePrefixAndEnding) {
    // "bc" does occur in the text, at index 1, so a search anywhere in it would wrongly say true.
    EXPECT_FALSE(textStartsWith("abcabc", "bc"));
    EXPECT_TRUE(textStartsWith("abcabc", "abc"));
    EXPECT_FALSE(textStartsWith("ab", "abc"));
    EXPECT_TRUE(textStartsWith("abc", ""));
    EXPECT_TRUE(textStartsWith("", ""));
    EXPECT_FALSE(textEndsWith("abc", "abcd"));
    EXPECT_TRUE(textEndsWith("abc", "bc"));
    EXPECT_FALSE(textEndsWith("abc", "ab"));
    EXPECT_TRUE(textEndsWith("abc", ""));
}

TEST(TokenizeText, AppendsPiecesBetweenWholeDelimiters) {
    std::vector<std::string> tokens = {"kept"};
    // The pieces go behind what the vector already holds. Three commas give four pieces, the empty
    // ones between and after delimiters included.
    tokenizeText("a,,b,", tokens, ",");
    EXPECT_EQ((std::vector<std::string>{"kept", "a", "", "b", ""}), tokens);

    // A delimiter counts only as a whole, so "::" leaves the single colon in "b:c". Empty text
    // still gives one empty piece, and an empty delimiter splits nothing.
    const struct {
        const char *text;
        const char *delimiter;
        std::vector<std::string> expected;
    } cases[] = {
        {"a::b:c", "::", {"a", "b:c"}},
        {"abc", ",", {"abc"}},
        {"", ",", {""}},
        {",", ",", {"", ""}},
        {"abc", "", {"abc"}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> pieces;
        tokenizeText(c.text, pieces, c.delimiter);
        EXPECT_EQ(c.expected, pieces) << c.text << " at " << c.delimiter;
    }
}

TEST(ReplaceAllOccurrences, NeverSearchesInsertedText) {
    // "xxxx" has matches at 0 and 2 and becomes "xx"; searching the result again would shrink it
    // to "x". With "a" to "aa", searching inserted text would never end. An empty search text
    // changes nothing.
    const struct {
        const char *text;
        const char *search;
        const char *replacement;
        const char *expected;
    } cases[] = {
        {"xxxx", "xx", "x", "xx"},     {"aba", "a", "aa", "aabaa"}, {"///", "//", "/", "//"},
        {"a.b.c", ".", "", "abc"},     {"abc", "", "x", "abc"},     {"abc", "d", "x", "abc"},
        {"", "a", "b", ""},
    };
    for (const auto &c : cases) {
        std::string text = c.text;
        EXPECT_EQ(c.expected, replaceAllOccurrences(text, c.search, c.replacement)) << c.text;
        EXPECT_EQ(c.expected, text) << c.text;
    }
}

TEST(ReplaceMarkedSpans, RemovesXmlComments) {
    std::string text = "a<!-- one -->b<!--two-->e";
    EXPECT_EQ("abe", replaceMarkedSpans(text, "<!--", "-->", "", true));
    EXPECT_EQ("abe", text);

    // A start marker with no end marker after it stays, along with the text behind it, while the
    // complete comment before it is still removed.
    std::string unterminated = "a<!--x-->b<!-- open";
    EXPECT_EQ("ab<!-- open", replaceMarkedSpans(unterminated, "<!--", "-->", "", true));
}

TEST(ReplaceMarkedSpans, ReplacesBetweenOrIncludingMarkers) {
    // The search goes on behind each replaced span, so a replacement holding the markers, such as
    // "[]" or "[a]", is not replaced again. An empty marker leaves the text as it was.
    const struct {
        const char *text;
        const char *start;
        const char *end;
        const char *replacement;
        bool includeMarkers;
        const char *expected;
    } cases[] = {
        {"[x][y]", "[", "]", "z", false, "[z][z]"},
        {"[x][y]", "[", "]", "z", true, "zz"},
        {"[][y]", "[", "]", "[]", false, "[[]][[]]"},
        {"[x][y]", "[", "]", "[a]", true, "[a][a]"},
        {"ab", "ab", "b", "z", false, "abz"},
        {"[x]", "", "]", "z", true, "[x]"},
        {"[x]", "[", "", "z", true, "[x]"},
    };
    for (const auto &c : cases) {
        std::string text = c.text;
        EXPECT_EQ(c.expected, replaceMarkedSpans(text, c.start, c.end, c.replacement, c.includeMarkers))
            << c.text << " " << c.start << c.end;
    }
}

TEST(ReplaceMarkedSpans, BufferFormKeepsZeroTerminatedText) {
    // As the XML loader reads files: the bytes, then zero padding.
    const std::string content = "<a><!-- c --><b/></a>";
    std::vector<char> buffer(content.begin(), content.end());
    buffer.resize(content.size() + 100, '\0');
    EXPECT_EQ("<a><b/></a>", replaceMarkedSpans(buffer, "<!--", "-->", "", true));
    // The buffer shrinks to the 11 characters of the text and one closing zero; the rest of the
    // padding is gone.
    EXPECT_EQ(std::string("<a><b/></a>") + '\0', std::string(buffer.begin(), buffer.end()));

    // No closing zero here: the whole vector counts as text, and the call must add the zero that
    // EXPECT_STREQ relies on.
    std::vector<char> growing = {'<', 'x', '>'};
    EXPECT_EQ("<long text>", replaceMarkedSpans(growing, "<", ">", "long text", false));
    EXPECT_STREQ("<long text>", growing.data());
}

TEST(DecodeHtmlEntities, DecodesNamedEntitiesOnly) {
    std::string text = "&lt;b&gt; &euro;5 &ndash; &#65;";
    // The literal is split because 5 is a hex digit and would otherwise be read as part of the
    // \xAC escape.
    EXPECT_EQ("<b> \xE2\x82\xAC" "5 - &#65;", decodeHtmlEntities(text));
    EXPECT_EQ("<b> \xE2\x82\xAC" "5 - &#65;", text);

    // The "&" that comes out of "&amp;" forms "&lt;" with the text behind it, which the same call
    // decodes as well.
    std::string doubled = "&amp;lt;";
    EXPECT_EQ("<", decodeHtmlEntities(doubled));
    std::string typographic = "&ldquo;&OElig;&rsquo;&emsp;&permil;&unknown;&quot;";
    EXPECT_EQ("\xE2\x80\x9C\xC5\x92\xE2\x80\x99 \xE2\x80\xB0&unknown;\"", decodeHtmlEntities(typographic));
}

TEST(MakeBoundedString, CutsAtTheBound) {
    // Longer than the bound of 8096 that applies when the given one is zero or negative, so the
    // cut shows.
    const std::string longText(10000, 'v');
    EXPECT_EQ(longText.substr(0, 8096), makeBoundedString(longText.c_str(), 0));
    EXPECT_EQ(longText.substr(0, 8096), makeBoundedString(longText.c_str(), -5));
    EXPECT_EQ(longText.substr(0, 20), makeBoundedString(longText.c_str(), 20));
    EXPECT_EQ("short", makeBoundedString("short", 20));
    EXPECT_EQ("", makeBoundedString(nullptr, 20));
}
