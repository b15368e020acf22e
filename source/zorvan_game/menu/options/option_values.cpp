/*
 * Builds the text items that the option lists show and maps stored settings onto them. Nothing is
 * kept between calls: each list is made anew, while the health-bar functions share one table in
 * which a position stands for a stored value.
 */
#include "menu/options/option_values.h"

#include <algorithm>

#include "util/conversion.h"
#include "util/string_utils.h"
#include "util/talvor_runtime_error.h"
#include "util/text_search.h"

namespace Zorvan { namespace Game { namespace OptionValues {

namespace {

// The array index is the list position, so reordering entries changes what a chosen position
// stores. Entry 0 is also what both lookups fall back to.
const int healthBarModes[] = {0, 1, 2, 4, 8, 12};
const int healthBarModeCount = static_cast<int>(sizeof(healthBarModes) / sizeof(healthBarModes[0]));

// Includes last when the steps land on it; step must be positive or the loop does not advance.
std::vector<std::string> steps(int first, int last, int step) {
    std::vector<std::string> items;
    for (int value = first; value <= last; value += step) items.push_back(std::to_string(value));
    return items;
}

}  // namespace

std::vector<std::string> volumeItems() { return steps(0, 100, 5); }

std::string volumeItemFor(int volume) {
    // Integer division drops the remainder, so 104 becomes 100 and passes the range check, while
    // 105 stays 105 and raises.
    const int stepped = (volume / 5) * 5;
    if (stepped < 0 || stepped > 100) {
        throw Shared::Platform::talvor_runtime_error("Value not found in list: volume " + std::to_string(volume));
    }
    return std::to_string(stepped);
}

std::vector<std::string> gammaItems() {
    std::vector<std::string> items;
    // Rounding error builds up in the float, so another type or an integer counter could change
    // the last item.
    for (float value = 0.5f; value < 3.0f; value += 0.1f) items.push_back(twoDecimals(value));
    return items;
}

std::string twoDecimals(float value) { return Shared::Util::formatFloat(value, 2); }

std::vector<std::string> withValueKept(std::vector<std::string> items, const std::string &value) {
    if (std::find(items.begin(), items.end(), value) == items.end()) items.push_back(value);
    return items;
}

std::vector<std::string> serverPortItems(const std::string &portList, std::vector<std::string> &skipped) {
    std::vector<std::string> pieces;
    Shared::Util::tokenizeText(portList, pieces, ",");
    std::vector<std::string> ports;
    for (const std::string &piece : pieces) {
        if (piece.empty()) continue;
        // Nine digits at most (999999999) keep parseInt within a 32-bit int.
        const bool number = Shared::Util::isNumericText(piece, false) && piece.size() <= 9;
        const int port = number ? Shared::Util::parseInt(piece) : 0;
        if (number && port >= 1 && port <= maxServerPort) {
            ports.push_back(piece);
        } else {
            skipped.push_back(piece);
        }
    }
    return ports;
}

int healthBarIndexFor(int mode) {
    // Starts at 1 because an unknown mode gives position 0 anyway.
    for (int index = 1; index < healthBarModeCount; ++index) {
        if (healthBarModes[index] == mode) return index;
    }
    return 0;
}

int healthBarModeAt(int index) {
    return index >= 0 && index < healthBarModeCount ? healthBarModes[index] : 0;
}

std::vector<std::string> fontSizeItems() { return steps(-5, 5, 1); }

std::vector<std::string> cameraSpeedItems() { return steps(15, 50, 5); }

}}}  // namespace Zorvan::Game::OptionValues
