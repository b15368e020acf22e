/*
 * Checks the functions that turn text into numbers and numbers into text, mostly through tables of
 * inputs with their expected results. The parse tests cover saturation, empty text and leading
 * blanks, and compare the start of the error message for rejected text. The format tests take
 * snprintf as their reference and then repeat part of the work under a comma-decimal locale, which
 * a fixture builds, switches on and undoes again. The remaining tests cover elapsed time,
 * clamping, splitting and the two-number text form.
 */
#include "util/conversion.h"

#include "util/talvor_runtime_error.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Shared::Util;
using Shared::Platform::talvor_runtime_error;

namespace {

// The message of the error a parser raises, or "" when it raises none.
template <typename Parse>
std::string parseErrorOf(Parse parse, const std::string &text) {
    // Only talvor_runtime_error is caught. Another exception type passes through and fails the
    // calling test, so a parser cannot change its error type unnoticed.
    try {
        parse(text);
    } catch (const talvor_runtime_error &error) {
        return error.what();
    }
    return "";
}

// Searching backwards from position 0 can match only at index 0, so this compares the start
// without scanning the text. An empty text never starts with a non-empty prefix, which is how a
// parser that raised nothing fails the checks below.
bool startsWith(const std::string &text, const std::string &prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

TEST(ParseBool, AcceptsExactlyTheFourSpellings) {
    EXPECT_FALSE(parseBool("0"));
    EXPECT_FALSE(parseBool("false"));
    EXPECT_TRUE(parseBool("1"));
    EXPECT_TRUE(parseBool("true"));
    // Blanks are not skipped for a bool: " 1" is an error here, while the number parsers below
    // accept leading blanks. The empty text is an error too, not false.
    for (const char *text : {"TRUE", "", " 1", "yes", "2"}) {
        EXPECT_TRUE(startsWith(parseErrorOf(parseBool, text),
                               std::string("Error converting string to bool, expected 0 or 1, found: [") + text + "]"))
            << text;
    }
}

// Empty text counts as 0 and leading blanks or tabs are skipped. A value outside the 32-bit range
// goes to the nearest limit instead of wrapping: 3000000000 gives 2147483647. The 23-digit case
// does not fit 64 bits either, so the limit must also hold when the wider conversion overflows.
TEST(ParseInt, ReadsWholeTextsAndSaturates) {
    const struct {
        const char *text;
        int32_t expected;
    } cases[] = {
        {"12", 12},          {"", 0},
        {"-7", -7},          {"+5", 5},
        {" \t42", 42},       {"3000000000", std::numeric_limits<int32_t>::max()},
        {"-3000000000", std::numeric_limits<int32_t>::min()},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"99999999999999999999999", std::numeric_limits<int32_t>::max()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.expected, parseInt(c.text)) << c.text;
    }
}

// Blanks are allowed before the number but not after it, so "12 " is an error although " \t42" is
// read. A lone sign is an error as well, unlike the empty text.
TEST(ParseInt, RejectsTextBesideTheNumber) {
    for (const char *text : {"12abc", "12 ", "abc", "-", "1.5", "--1", "0x10"}) {
        EXPECT_TRUE(startsWith(parseErrorOf(parseInt, text),
                               std::string("Error converting from string to int, found: [") + text + "]"))
            << text;
    }
}

// A minus sign is applied modulo 2 to the power 32: -1 gives 4294967296 - 1 = 4294967295. A
// positive value that is too large saturates instead, so 5000000000 gives 4294967295 and not its
// remainder 705032704.
TEST(ParseUint, NegatesModuloAndSaturates) {
    const struct {
        const char *text;
        uint32_t expected;
    } cases[] = {
        {"-1", 4294967295u}, {"-5", 4294967291u}, {"4294967295", 4294967295u},
        {"5000000000", 4294967295u}, {"", 0u}, {" 7", 7u},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.expected, parseUint(c.text)) << c.text;
    }
    EXPECT_TRUE(startsWith(parseErrorOf(parseUint, "7 "), "Error converting from string to uint, found: [7 ]"));
}

// Results are compared exactly, so the parser must give the same nearest float as the compiler
// does for the literal. Overflow ends at the largest finite float: 1e50 gives FLT_MAX, never
// infinity.
TEST(ParseFloat, ReadsCLocaleDecimals) {
    const struct {
        const char *text;
        float expected;
    } cases[] = {
        {"1.5", 1.5f},   {" -2.5e2", -250.0f}, {".5", 0.5f},        {"5.", 5.0f},
        {"", 0.0f},      {"+3E-1", 0.3f},      {"1e50", FLT_MAX},   {"-1e50", -FLT_MAX},
        {"0.1", 0.1f},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.expected, parseFloat(c.text)) << c.text;
    }
}

// The C function strtof would accept "inf", "nan" and "0x10", so a parser resting on it alone
// would fail here. "1e" has an exponent without digits and counts as text beside the number.
TEST(ParseFloat, RejectsCommaAndNonDecimalForms) {
    for (const char *text : {"1,5", "1.5 ", "inf", "nan", "0x10", "1e", ".", "-", "1.2.3"}) {
        EXPECT_TRUE(startsWith(parseErrorOf(parseFloat, text),
                               std::string("Error converting from string to float, found: [") + text + "]"))
            << text;
    }
}

// The format functions must give exactly what the C library's "%.*f" gives in
// the C locale, which this test program runs in.
TEST(FormatDouble, MatchesPrintfInTheCLocale) {
    // Besides plain numbers the list has the negative zero, whose sign must be printed, the
    // smallest positive double 5e-324, infinity, a NaN, and 2.675, which has no exact binary form
    // and so shows the rounding.
    const double values[] = {0.0, -0.0, 1.5, -0.125, 2.675, 1e-7, 123456789.987654321, 1e300, -1e300,
                             std::numeric_limits<double>::infinity(), std::nan(""), 5e-324};
    for (const double value : values) {
        // A negative precision counts as none given in printf, so -3 must print six decimals.
        for (const int decimals : {0, 1, 2, 6, 17, 40, -3}) {
            // The longest text here is -1e300 with 40 decimals: a sign, 301 digits, the point and
            // 40 decimals make 343 characters, so the reference itself is not cut.
            char expected[2048];
            std::snprintf(expected, sizeof(expected), "%.*f", decimals, value);
            // The format functions return at most 255 characters, so the reference is shortened to
            // that length before the comparison. With 1e300 and 0 decimals, the first 255 of 301
            // digits remain.
            EXPECT_EQ(std::string(expected).substr(0, 255), formatDouble(value, decimals)) << value << " " << decimals;
        }
    }
    EXPECT_EQ("1.500000", formatFloat(1.5f, 6));
    // In full this text would have 1002 characters: the digit, the point and 1000 decimals.
    EXPECT_EQ(255u, formatDouble(1.0, 1000).size());
}

// Number texts must not follow a comma-decimal locale that a library or the
// user's settings may have switched the process to. Such a locale is compiled
// into a temporary folder, so that the test needs none installed.
class CommaDecimalLocale : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, but gtest still calls TearDown.
    void SetUp() override {
        // The output must bear the locale's own name, because setlocale looks for a folder of that
        // name below LOCPATH.
        const std::string output = dir.file("de_DE.UTF-8");
        const char *const argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", output.c_str(), nullptr};
        pid_t pid = 0;
        int status = 0;
        // The conditions run from left to right, so the child is waited for only when it was
        // started, and its status is read only after the wait succeeded. A missing tool or a
        // non-zero exit skips the test rather than failing it.
        if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char *const *>(argv), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            GTEST_SKIP() << "localedef cannot build de_DE";
        }
        // LOCPATH has to be set before setlocale, which reads it while searching. Only the numeric
        // category is switched.
        setenv("LOCPATH", dir.path().c_str(), 1);
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
            GTEST_SKIP() << "comma locale not usable";
        }
    }
    // The locale and the variable belong to the whole process, so both are undone here. Otherwise
    // later tests would print and read with a comma.
    void TearDown() override {
        std::setlocale(LC_NUMERIC, "C");
        unsetenv("LOCPATH");
    }
    ZorvanTest::TempDir dir;
};

// The first assertion proves that the comma locale is in force. Without it the checks below would
// pass in the C locale and show nothing.
TEST_F(CommaDecimalLocale, NumberTextsStayInTheCForm) {
    char printed[32];
    std::snprintf(printed, sizeof(printed), "%.2f", 1.25);
    ASSERT_STREQ("1,25", printed);
    EXPECT_EQ("1.25", formatDouble(1.25, 2));
    EXPECT_EQ("1.500000", formatFloat(1.5f, 6));
    EXPECT_EQ(1.5f, parseFloat("1.5"));
    EXPECT_THROW(parseFloat("1,5"), talvor_runtime_error);
    EXPECT_EQ(-4, textToNumber("-4.5"));
    EXPECT_EQ(1234567, parseInt("1234567"));
    EXPECT_EQ("1234567", formatLargeCount(1234567));
}

TEST(FormatIntegers, GiveThePrintfTexts) {
    EXPECT_EQ("ff", formatHex(255));
    EXPECT_EQ("ffffffff", formatHex(0xFFFFFFFFu));
    // The smallest 64-bit value has no positive counterpart, so code that negates first and then
    // prints the digits would overflow on it.
    EXPECT_EQ("-9223372036854775808", formatInt64(std::numeric_limits<int64_t>::min()));
    EXPECT_EQ("18446744073709551615", formatUint64(std::numeric_limits<uint64_t>::max()));
    EXPECT_EQ("1234567", formatLargeCount(1234567));
    EXPECT_EQ("0", boolToText(false));
    EXPECT_EQ("1", boolToText(true));
}

TEST(ElapsedTime, FormatsHoursMinutesSeconds) {
    // 90000 frames at 40 per second are 2250 seconds, or 37 minutes and 30 seconds. Hours are not
    // wrapped at a day and may take three digits, and a rate of 0 gives the zero time instead of a
    // division by zero.
    const struct {
        int frames;
        int fps;
        const char *expected;
    } cases[] = {
        {90000, 40, "00:37:30"}, {0, 40, "00:00:00"},     {4 * 3600 * 40, 40, "04:00:00"},
        {2460, 40, "00:01:01"},  {123 * 3600, 1, "123:00:00"}, {100, 0, "00:00:00"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.expected, formatElapsedTime(c.frames, c.fps)) << c.frames << " at " << c.fps;
    }
}

TEST(ElapsedTime, MinutesDropPartSeconds) {
    // 2460 frames at 40 per second are 61 seconds, hence one minute and one sixtieth. A rate of 0
    // gives 0 minutes.
    EXPECT_DOUBLE_EQ(1.0 + 1.0 / 60.0, getElapsedMinutes(2460, 40));
    EXPECT_EQ(1.0, getElapsedMinutes(2400, 40));
    EXPECT_EQ(150.0, getElapsedMinutes(9000 * 40, 40));
    EXPECT_EQ(0.0, getElapsedMinutes(2400, 0));
}

TEST(Clamp, LowerBoundIsTestedFirst) {
    EXPECT_EQ(5, clampInt(9, 1, 5));
    EXPECT_EQ(1, clampInt(-9, 1, 5));
    EXPECT_EQ(3, clampInt(3, 1, 5));
    // With the bounds reversed the order of the tests decides: 7 is below the lower bound 10, so
    // 10 comes back and the upper bound 0 is not applied to it.
    EXPECT_EQ(10, clampInt(7, 10, 0));
    EXPECT_EQ(0.5f, clampFloat(2.0f, 0.0f, 0.5f));
    EXPECT_EQ(int64_t(1) << 40, clampInt64(int64_t(1) << 50, 0, int64_t(1) << 40));
}

TEST(SplitText, KeepsEmptyPieces) {
    // Three separators give four pieces, the last one empty, so a text always yields at least one
    // piece. An empty separator splits nothing and returns the text whole.
    EXPECT_EQ((std::vector<std::string>{"a", "", "b", ""}), splitText("a,,b,", ","));
    EXPECT_EQ((std::vector<std::string>{""}), splitText("", ","));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), splitText("a<>b", "<>"));
    EXPECT_EQ((std::vector<std::string>{"abc"}), splitText("abc", ""));
}

TEST(TextToNumber, TruncatesTowardZero) {
    EXPECT_EQ(3, textToNumber("3"));
    // The fraction is cut off, not rounded down: -4.9 gives -4 where a floor would give -5. A
    // value above the range saturates, as in parseInt.
    EXPECT_EQ(-4, textToNumber("-4.9"));
    EXPECT_EQ(7, textToNumber(" 7.99"));
    EXPECT_EQ(0, textToNumber(""));
    EXPECT_EQ(std::numeric_limits<int32_t>::max(), textToNumber("1e20"));
    try {
        textToNumber("3,4");
        FAIL() << "no error";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ("Error converting from string to type, found: [3,4]", error.what());
    }
}

TEST(Vec2iText, RoundTripsAndRejectsOtherShapes) {
    // The shape is checked before the numbers. A text of another shape gives the pair 0, 0 without
    // an error, but one of the right shape with a non-number inside, such as "x [a] y [1]",
    // raises.
    EXPECT_EQ("x [3] y [-4]", vec2iToText(3, -4));
    EXPECT_EQ(std::make_pair(3, -4), vec2iFromText("x [3] y [-4]"));
    EXPECT_EQ(std::make_pair(-2147483647 - 1, 2147483647), vec2iFromText(vec2iToText(-2147483647 - 1, 2147483647)));
    for (const char *text : {"3,4", "", "x [3] y [4] z [5]", "x [3 y [4]", "x [3]] y [4]"}) {
        EXPECT_EQ(std::make_pair(0, 0), vec2iFromText(text)) << text;
    }
    EXPECT_THROW(vec2iFromText("x [a] y [1]"), std::runtime_error);
}
