#include "menu/lobby/join_address.h"

#include <algorithm>
#include <cstdint>

namespace Zorvan { namespace Game {

namespace {

const char editMark = '_';
const int64_t highestPort = 65535;

std::string withoutEditMarks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), editMark), text.end());
    return text;
}

// A decimal port of 1 to 65535, read digit by digit so that no text of any
// length overflows; -1 for anything else.
int readPort(const std::string &text) {
    if (text.empty() || text.size() > 5) return -1;
    int64_t value = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') return -1;
        value = value * 10 + (digit - '0');
    }
    return value >= 1 && value <= highestPort ? static_cast<int>(value) : -1;
}

}  // namespace

JoinAddress JoinAddress::fromField(const std::string &field, int defaultPort) {
    JoinAddress address;
    const size_t separator = field.find(':');
    if (separator == std::string::npos) {
        address.host = withoutEditMarks(field);
        address.port = defaultPort;
        return address;
    }
    address.host = withoutEditMarks(field.substr(0, separator));
    // The second piece is the port; anything after a further ":" is not.
    const size_t portEnd = field.find(':', separator + 1);
    address.portGiven = true;
    address.portText = withoutEditMarks(field.substr(separator + 1, portEnd - separator - 1));
    address.port = readPort(address.portText);
    if (address.port < 0) {
        address.port = 0;
        address.error = "[" + address.portText + "]";
    }
    return address;
}

}}  // namespace Zorvan::Game
