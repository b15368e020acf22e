/*
 * Writes a cell position as text and reads it back: cellPosFromText matches the fixed labels
 * itself and leaves each number to readBracketedInt, whose returned index says where to go on. A
 * mismatch raises an error that quotes the whole text.
 */
#include "world/cell_pos.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

namespace {

// Parses the decimal integer that starts at text[at] and ends right before
// the closing bracket; returns the position after the bracket.
std::size_t readBracketedInt(const std::string &text, std::size_t at, int &value) {
    const std::size_t close = text.find(']', at);
    if (close == std::string::npos || close == at) {
        throw Shared::Platform::talvor_runtime_error("Invalid cell position text [" + text + "]");
    }
    const std::string number = text.substr(at, close - at);
    char *end = nullptr;
    // strtol sets errno on overflow but does not reset it on success, so an old value would reject
    // a good number.
    errno = 0;
    const long parsed = std::strtol(number.c_str(), &end, 10);
    if (end == number.c_str() || *end != '\0' || errno != 0 || parsed < INT_MIN || parsed > INT_MAX) {
        throw Shared::Platform::talvor_runtime_error("Invalid cell position text [" + text + "]");
    }
    value = static_cast<int>(parsed);
    return close + 1;
}

}  // namespace

std::string cellPosText(const Vec2i &pos) {
    return "x [" + std::to_string(pos.x) + "] y [" + std::to_string(pos.y) + "]";
}

Vec2i cellPosFromText(const std::string &text) {
    static const std::string xLabel = "x [";
    static const std::string yLabel = " y [";
    if (text.compare(0, xLabel.size(), xLabel) != 0) {
        throw Shared::Platform::talvor_runtime_error("Invalid cell position text [" + text + "]");
    }
    Vec2i pos;
    // For "x [3] y [-4]" the number starts at index 3 and this returns 5; the y number then starts
    // at 9 and the second call returns 12, the text's length.
    std::size_t at = readBracketedInt(text, xLabel.size(), pos.x);
    if (text.compare(at, yLabel.size(), yLabel) != 0) {
        throw Shared::Platform::talvor_runtime_error("Invalid cell position text [" + text + "]");
    }
    at = readBracketedInt(text, at + yLabel.size(), pos.y);
    if (at != text.size()) {
        throw Shared::Platform::talvor_runtime_error("Invalid cell position text [" + text + "]");
    }
    return pos;
}

}}  // namespace Zorvan::Game
