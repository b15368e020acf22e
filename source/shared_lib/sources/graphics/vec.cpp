/*
 * Turns arrays of up to four components into text such as "x [1] y [2]" and reads such text back.
 * The writers take their labels from one shared table, while the readers ignore the labels and use
 * just what stands between the brackets. Both readers set their output to zero first and then
 * check the shape of the whole text, so text of another shape leaves zeros and raises no error.
 */
#include "graphics/vec.h"

#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <vector>

#include "util/conversion.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::talvor_runtime_error;

namespace Shared { namespace Graphics {

namespace {

// The writers index this table with no check, so their count must not exceed four.
const char *const componentNames[] = {"x", "y", "z", "w"};

float componentFromText(const std::string &text) {
    try {
        // The error is thrown again with the offending text in its message.
        return Shared::Util::parseFloat(text);
    } catch (const talvor_runtime_error &) {
        throw talvor_runtime_error("Error converting from string to type, found: [" + text + "]");
    }
}

// The bracketed parts of "x [..] y [..] ...": the text must split at '[' into
// count + 1 pieces and each piece after a '[' at ']' into exactly two, else the
// text has another shape and nothing is taken. Nothing is converted before the
// whole shape is known to be right.
bool bracketedNumbers(const std::string &text, int count, std::vector<std::string> &numbers) {
    const std::vector<std::string> pieces = Shared::Util::splitText(text, "[");
    // With count 2, "x [1] y [2]" gives the three pieces "x ", "1] y " and "2]".
    if (pieces.size() != static_cast<size_t>(count) + 1) {
        return false;
    }
    numbers.clear();
    for (int i = 0; i < count; ++i) {
        // Piece 0, the text before the first '[', is skipped, hence the i + 1.
        const std::vector<std::string> parts = Shared::Util::splitText(pieces[i + 1], "]");
        if (parts.size() != 2) {
            return false;
        }
        numbers.push_back(parts[0]);
    }
    return true;
}

}  // namespace

std::string vectorText(const float *components, int count) {
    std::ostringstream out;
    // The classic locale keeps '.' as the decimal point whatever the global locale is.
    out.imbue(std::locale::classic());
    for (int i = 0; i < count; ++i) {
        // The stream's default of six significant digits applies, so 0.1234567 is written as
        // 0.123457.
        out << (i == 0 ? "" : " ") << componentNames[i] << " [" << components[i] << "]";
    }
    return out.str();
}

std::string exactVectorText(const float *components, int count) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // With max_digits10 digits a float's text identifies that float exactly, which the default
    // precision does not ensure.
    out << std::setprecision(std::numeric_limits<float>::max_digits10);
    for (int i = 0; i < count; ++i) {
        out << (i == 0 ? "" : " ") << componentNames[i] << " [" << components[i] << "]";
    }
    return out.str();
}

void vectorFromText(const std::string &text, float *components, int count) {
    for (int i = 0; i < count; ++i) {
        components[i] = 0.0f;
    }
    std::vector<std::string> numbers;
    if (!bracketedNumbers(text, count, numbers)) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        // If a conversion throws, the components before it keep their new values and the rest stay
        // zero.
        components[i] = componentFromText(numbers[i]);
    }
}

std::string integerVectorText(const int32_t *components, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += std::string(i == 0 ? "" : " ") + componentNames[i] + " [" + std::to_string(components[i]) + "]";
    }
    return text;
}

void integerVectorFromText(const std::string &text, int32_t *components, int count) {
    for (int i = 0; i < count; ++i) {
        components[i] = 0;
    }
    std::vector<std::string> numbers;
    if (!bracketedNumbers(text, count, numbers)) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        components[i] = Shared::Util::textToNumber(numbers[i]);
    }
}

}}  // namespace Shared::Graphics
