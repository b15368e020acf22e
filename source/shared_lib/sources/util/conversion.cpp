/*
 * Converts between text and numbers without depending on the process locale. On the way in, a scan
 * function first checks the whole text, and only then is a value read and clamped to the result
 * type, so malformed text throws while numbers that are too large saturate. On the way out,
 * numbers go through std::to_chars. The rest builds on these helpers: frame counts as elapsed
 * time, and coordinate pairs as text and back.
 */
#include "util/conversion.h"

#include "util/talvor_runtime_error.h"
#include "util/text_search.h"

#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <stdexcept>

using Shared::Platform::talvor_runtime_error;

namespace Shared { namespace Util {

namespace {

// Format results are cut to this many characters, as fixed buffers of 256 bytes
// did before.
const size_t maxFormattedLength = 255;

const char *const whiteSpace = " \t\n\v\f\r";

size_t skipWhiteSpace(const std::string &text) {
    const size_t pos = text.find_first_not_of(whiteSpace);
    return pos == std::string::npos ? text.size() : pos;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Returns pos unchanged when no digit stands there, which the callers use to detect a missing
// number.
size_t skipDigits(const std::string &text, size_t pos) {
    while (pos < text.size() && isDigit(text[pos])) {
        ++pos;
    }
    return pos;
}

// A base-10 integer after optional white space and sign. The magnitude
// saturates at the 64-bit maximum, which is far outside every result range.
struct IntegerText {
    bool valid = false;
    bool negative = false;
    uint64_t magnitude = 0;
};

IntegerText scanInteger(const std::string &text) {
    IntegerText result;
    size_t pos = skipWhiteSpace(text);
    // Empty text and pure white space count as a valid 0. White space after the digits does not
    // pass, so " 12" is accepted and "12 " is not.
    if (pos == text.size()) {
        result.valid = true;
        return result;
    }
    if (text[pos] == '+' || text[pos] == '-') {
        result.negative = text[pos] == '-';
        ++pos;
    }
    const size_t digitsStart = pos;
    for (; pos < text.size() && isDigit(text[pos]); ++pos) {
        const unsigned digit = static_cast<unsigned>(text[pos] - '0');
        const uint64_t limit = std::numeric_limits<uint64_t>::max();
        // Tests before multiplying, since the product itself could wrap. With 1844674407370955161
        // so far, a 5 still fits and gives exactly the maximum, while a 6 saturates. Once
        // saturated, the value stays there for all further digits.
        result.magnitude = result.magnitude > (limit - digit) / 10 ? limit : result.magnitude * 10 + digit;
    }
    // The first condition rejects a lone sign, the second anything after the digits.
    result.valid = pos > digitsStart && pos == text.size();
    return result;
}

// The offset of a decimal floating-point number after optional white space, or
// npos when the text is not wholly such a number (hexadecimal, infinity and NaN
// texts included). The empty text and white space alone give text.size().
size_t scanDecimalNumber(const std::string &text) {
    const size_t start = skipWhiteSpace(text);
    if (start == text.size()) {
        return start;
    }
    size_t pos = start;
    if (text[pos] == '+' || text[pos] == '-') {
        ++pos;
    }
    const size_t integerEnd = skipDigits(text, pos);
    size_t mantissaEnd = integerEnd;
    if (mantissaEnd < text.size() && text[mantissaEnd] == '.') {
        mantissaEnd = skipDigits(text, mantissaEnd + 1);
    }
    // A lone "." puts mantissaEnd just one past integerEnd and is rejected. "5." passes by its
    // integer digits and ".5" by its decimals.
    const bool hasDigits = integerEnd > pos || mantissaEnd > integerEnd + 1;
    if (!hasDigits) {
        return std::string::npos;
    }
    pos = mantissaEnd;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        size_t exponent = pos + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
            ++exponent;
        }
        const size_t exponentEnd = skipDigits(text, exponent);
        // Rejects "1e" and "1e+", which strtod would read as 1 while leaving the rest unread.
        if (exponentEnd == exponent) {
            return std::string::npos;
        }
        pos = exponentEnd;
    }
    return pos == text.size() ? start : std::string::npos;
}

// The C locale as an object, so that reading numbers neither depends on nor
// changes the process locale, which other threads may be using.
locale_t cLocale() {
    // Created once, on first use, and never freed, so threads can share it until the process ends.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Reads a text that scanDecimalNumber accepted; an empty number gives 0.
double readDouble(const std::string &text, size_t start) {
    // No end pointer is needed, because the scan has already matched the text up to its last
    // character.
    return start == text.size() ? 0.0 : strtod_l(text.c_str() + start, nullptr, cLocale());
}

float readFloat(const std::string &text, size_t start) {
    if (start == text.size()) {
        return 0.0f;
    }
    const float value = strtof_l(text.c_str() + start, nullptr, cLocale());
    // Overflow becomes the largest finite float with its sign kept: "-1e39" gives -FLT_MAX.
    return std::isinf(value) ? std::copysign(FLT_MAX, value) : value;
}

// Callers pass a message that ends in an open bracket, which is closed here. Being noreturn, it
// lets parseBool end without a return statement.
[[noreturn]] void raiseParseError(const char *errorText, const std::string &text) {
    throw talvor_runtime_error(std::string(errorText) + text + "]");
}

std::string cutToFormatLength(const char *begin, const char *end) {
    const size_t length = static_cast<size_t>(end - begin);
    return std::string(begin, length > maxFormattedLength ? maxFormattedLength : length);
}

// The result is not checked because 32 characters always suffice here: a 64-bit value takes at
// most 20 in base 10, and base 16 is used for 32-bit values. to_chars writes no terminating zero,
// so the length comes from result.ptr.
template <typename Integer>
std::string formatInteger(Integer value, int base = 10) {
    char buffer[32];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value, base);
    return std::string(buffer, result.ptr);
}

// Pads but never cuts: 5 becomes "05" and 123 stays "123".
std::string twoDigits(int64_t value) {
    return value < 10 ? "0" + formatInt64(value) : formatInt64(value);
}

}  // namespace

// Takes exactly these four spellings. Unlike the number parsers it throws on empty text and on
// leading white space.
bool parseBool(const std::string &text) {
    if (text == "0" || text == "false") {
        return false;
    }
    if (text == "1" || text == "true") {
        return true;
    }
    raiseParseError("Error converting string to bool, expected 0 or 1, found: [", text);
}

float parseFloat(const std::string &text) {
    const size_t start = scanDecimalNumber(text);
    if (start == std::string::npos) {
        raiseParseError("Error converting from string to float, found: [", text);
    }
    return readFloat(text, start);
}

int32_t parseInt(const std::string &text) {
    const IntegerText number = scanInteger(text);
    if (!number.valid) {
        raiseParseError("Error converting from string to int, found: [", text);
    }
    const uint64_t maxPositive = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    // The negative side reaches one further, to 2147483648. That magnitude does not fit an
    // int32_t, so it is negated as a 64-bit value before narrowing.
    if (number.negative) {
        return number.magnitude > maxPositive + 1 ? std::numeric_limits<int32_t>::min()
                                                  : static_cast<int32_t>(-static_cast<int64_t>(number.magnitude));
    }
    return number.magnitude > maxPositive ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(number.magnitude);
}

uint32_t parseUint(const std::string &text) {
    const IntegerText number = scanInteger(text);
    if (!number.valid) {
        raiseParseError("Error converting from string to uint, found: [", text);
    }
    if (number.magnitude > std::numeric_limits<uint32_t>::max()) {
        return std::numeric_limits<uint32_t>::max();
    }
    const uint32_t magnitude = static_cast<uint32_t>(number.magnitude);
    // A minus sign wraps around modulo 2^32, so "-1" gives 4294967295. The clamp above ignores the
    // sign, so "-5000000000" gives 4294967295 as well.
    return number.negative ? 0u - magnitude : magnitude;
}

std::string boolToText(bool value) { return value ? "1" : "0"; }

std::string formatDouble(double value, int decimals) {
    // printf treats a negative precision as absent, which means 6.
    if (decimals < 0) {
        decimals = 6;
    }
    // Every double is exact within 1074 decimals, so more only adds zeros
    // beyond the 255 characters that are kept.
    const int maxDecimals = 1100;
    // Large enough for every double: a sign, 309 integer digits, the point and 1100 decimals make
    // 1411 characters.
    char buffer[1500];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed,
                                                      decimals > maxDecimals ? maxDecimals : decimals);
    return cutToFormatLength(buffer, result.ptr);
}

std::string formatFloat(float value, int decimals) { return formatDouble(static_cast<double>(value), decimals); }

std::string formatFloatExact(float value) {
    char buffer[32];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

// Lower case digits without prefix or padding: 255 gives "ff".
std::string formatHex(uint32_t value) { return formatInteger(value, 16); }

std::string formatInt64(int64_t value) { return formatInteger(value); }

std::string formatUint64(uint64_t value) { return formatInteger(value); }

// The C locale has no digit grouping, so the count is its plain digits.
std::string formatLargeCount(uint64_t value) { return formatInteger(value); }

std::string formatElapsedTime(int frames, int fps) {
    if (fps <= 0) {
        return "00:00:00";
    }
    const float rate = static_cast<float>(fps);
    // Kept in 64 bits so that the products subtracted below cannot overflow an int. At 40 fps,
    // 150000 frames give 1 hour, leaving 6000; then 2 minutes, leaving 1200; then 30 seconds:
    // "01:02:30".
    int64_t rest = frames;
    const int64_t hours = static_cast<int64_t>(static_cast<float>(rest) / rate / 3600.0f);
    rest -= hours * fps * 3600;
    const int64_t minutes = static_cast<int64_t>(static_cast<float>(rest) / rate / 60.0f);
    rest -= minutes * fps * 60;
    const int64_t seconds = static_cast<int64_t>(static_cast<float>(rest) / rate);
    return twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(seconds);
}

// Splits the frames like formatElapsedTime and joins the parts as minutes. 150000 frames at 40 fps
// give 60 + 2 + 30/60 = 62.5. Fractions of a second are dropped, so 150020 frames give the same.
double getElapsedMinutes(int frames, int fps) {
    if (fps <= 0) {
        return 0.0;
    }
    const float rate = static_cast<float>(fps);
    const int64_t hours = static_cast<int64_t>(static_cast<float>(frames) / rate / 3600.0f);
    const int64_t rest = static_cast<int64_t>(static_cast<double>(frames) - static_cast<double>(hours) * 3600.0 * fps);
    const int64_t minutes = static_cast<int64_t>(static_cast<float>(rest) / rate / 60.0f);
    const int64_t rest2 = static_cast<int64_t>(static_cast<double>(rest) - static_cast<double>(minutes) * 60.0 * fps);
    const int64_t seconds = static_cast<int64_t>(static_cast<float>(rest2) / rate);
    double result = static_cast<double>(hours) * 60.0 + static_cast<double>(minutes);
    if (seconds > 0) {
        result += static_cast<double>(seconds) / 60.0;
    }
    return result;
}

std::vector<std::string> splitText(const std::string &text, const std::string &delimiter) {
    std::vector<std::string> pieces;
    tokenizeText(text, pieces, delimiter);
    return pieces;
}

// Accepts decimal and exponent notation and cuts toward zero: "-3.7" gives -3 and "1e3" gives
// 1000. Malformed text throws std::runtime_error, not the talvor_runtime_error used by the parse
// functions.
int32_t textToNumber(const std::string &text) {
    const size_t start = scanDecimalNumber(text);
    if (start == std::string::npos) {
        throw std::runtime_error("Error converting from string to type, found: [" + text + "]");
    }
    const double value = std::trunc(readDouble(text, start));
    if (std::isnan(value)) {
        return 0;
    }
    // Both bounds are checked before the cast, since converting a double outside the range of
    // int32_t is undefined. "1e400" reads as infinity and ends at the maximum.
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(value);
}

std::string vec2iToText(int32_t x, int32_t y) {
    return "x [" + formatInt64(x) + "] y [" + formatInt64(y) + "]";
}

// Reads what vec2iToText writes. "x [3] y [4]" splits at "[" into "x ", "3] y " and "4]", and the
// numbers are what precedes "]". Text of another shape gives (0, 0), but a malformed number inside
// the brackets throws from textToNumber.
std::pair<int32_t, int32_t> vec2iFromText(const std::string &text) {
    const std::pair<int32_t, int32_t> none(0, 0);
    const std::vector<std::string> pieces = splitText(text, "[");
    if (pieces.size() != 3) {
        return none;
    }
    const std::vector<std::string> xPieces = splitText(pieces[1], "]");
    const std::vector<std::string> yPieces = splitText(pieces[2], "]");
    // For "4]" this relies on tokenizeText keeping the empty piece after the bracket.
    if (xPieces.size() != 2 || yPieces.size() != 2) {
        return none;
    }
    return std::make_pair(textToNumber(xPieces[0]), textToNumber(yPieces[0]));
}

}}  // namespace Shared::Util
