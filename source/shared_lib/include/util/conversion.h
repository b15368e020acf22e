#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Number and flag texts of the whole system. Every number text (settings, saved
// games, network texts, logs) uses the C locale's form: '.' as decimal point and
// no digit grouping, whatever the user's regional settings. The conversions here
// never consult the process locale, so they give that form on every thread.
namespace Shared { namespace Util {

// Parsers: the whole text must be the value, or talvor_runtime_error (with stack
// trace) is raised naming the text. Leading white space and a sign are accepted
// by the numeric parsers; anything after the number, even a space, is an error.
// An empty text (or white space alone) gives 0.

// Exactly "0" or "false" give false, "1" or "true" give true; case matters.
bool parseBool(const std::string &text);
// A decimal floating-point number (optional exponent) as a single-precision float.
// Values beyond the float range give the largest finite float of that sign.
float parseFloat(const std::string &text);
// A base-10 integer; values outside the 32-bit range give the nearest limit.
int32_t parseInt(const std::string &text);
// A base-10 integer; a leading '-' negates modulo 2^32, values whose magnitude
// exceeds 32 bits give 4294967295.
uint32_t parseUint(const std::string &text);

// Formatting. Results longer than 255 characters are cut to 255.
std::string boolToText(bool value);                 // "1" or "0"
std::string formatDouble(double value, int decimals); // as "%.*f"
std::string formatFloat(float value, int decimals);   // as "%.*f" of the widened value
// The shortest text that reads back to the very same float ("7.5015006", "1e-05").
std::string formatFloatExact(float value);
std::string formatHex(uint32_t value);              // as "%x"
std::string formatInt64(int64_t value);             // as "%lld"
std::string formatUint64(uint64_t value);           // as "%llu"
// Kilobyte totals of the cache reports: the plain decimal digits, no grouping.
std::string formatLargeCount(uint64_t value);

// A duration of simulation frames at a frame rate as hours:minutes:seconds, each
// at least two digits ("00:37:30"). A rate of 0 or less gives "00:00:00".
std::string formatElapsedTime(int frames, int fps);
// The same duration in minutes, whole seconds added as a fraction of a minute.
// A rate of 0 or less gives 0.
double getElapsedMinutes(int frames, int fps);

// min when value < min, else max when value > max, else value: the lower bound
// is tested first, so min wins when min > max.
inline int32_t clampInt(int32_t value, int32_t min, int32_t max) {
    return value < min ? min : (value > max ? max : value);
}
inline float clampFloat(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
}
inline int64_t clampInt64(int64_t value, int64_t min, int64_t max) {
    return value < min ? min : (value > max ? max : value);
}

// The pieces of text between occurrences of delimiter, scanning from the left;
// the piece after the last occurrence is always appended, so empty pieces stay.
// An empty delimiter gives the whole text as the one piece.
std::vector<std::string> splitText(const std::string &text, const std::string &delimiter);

// The text read as a decimal floating-point number and truncated toward zero to
// 32 bits (saturating). A text that is not wholly a number raises
// std::runtime_error "Error converting from string to type, found: [text]".
int32_t textToNumber(const std::string &text);

// The text form of an integer 2D vector: "x [3] y [-4]".
std::string vec2iToText(int32_t x, int32_t y);
// Reads that form back as (x, y). A text of any other shape gives (0, 0); a
// bracketed part that is not a number raises the error of textToNumber.
std::pair<int32_t, int32_t> vec2iFromText(const std::string &text);

}}  // namespace Shared::Util
