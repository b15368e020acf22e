#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Zorvan { namespace Game {

// The formatting of the texts scripts put on screen. Formats come from scripts
// and language files, so they are never handed to printf: "%s" takes the next
// value (a missing one, or one beyond those given, prints nothing), "%%" is a
// percent sign, and anything else, other conversions included, is copied as
// it is.
class ScriptTextFormatter {
public:
    // The longest text a formatted script text may have.
    static const std::size_t maxLength = 8094;

    // values: null for a missing value.
    static std::string format(const std::string &format, const std::vector<const char *> &values);
    // The same written into result, which keeps its room.
    static void formatInto(std::string &result, const std::string &format, const std::vector<const char *> &values);
};

}}  // namespace Zorvan::Game
