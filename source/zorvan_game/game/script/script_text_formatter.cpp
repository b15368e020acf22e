/*
 * Expands a script's format in one pass from left to right, taking values in order: "%s/%s 100%%"
 * with the single value "3" gives "3/ 100%".
 */
#include "game/script/script_text_formatter.h"

namespace Zorvan { namespace Game {

std::string ScriptTextFormatter::format(const std::string &format, const std::vector<const char *> &values) {
    std::string result;
    formatInto(result, format, values);
    return result;
}

void ScriptTextFormatter::formatInto(std::string &result, const std::string &format,
                                     const std::vector<const char *> &values) {
    // This empties result before format is read, so format and the values must not live in result.
    result.clear();
    std::size_t nextValue = 0;
    for (std::size_t i = 0; i < format.size() && result.size() < maxLength; ++i) {
        const char next = i + 1 < format.size() ? format[i + 1] : '\0';
        if (format[i] == '%' && next == 's') {
            if (nextValue < values.size() && values[nextValue] != nullptr) {
                result += values[nextValue];
            }
            ++nextValue;
            ++i;
        } else if (format[i] == '%' && next == '%') {
            result += '%';
            ++i;
        } else {
            result += format[i];
        }
    }
    // The loop tests the length only before each step, so one long value can overshoot the limit
    // and is cut here.
    if (result.size() > maxLength) {
        result.resize(maxLength);
    }
}

}}  // namespace Zorvan::Game
