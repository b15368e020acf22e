#include "network/player_name.h"

#include <algorithm>

#include "util/string_utils.h"

namespace Zorvan { namespace Game {

namespace {

using Shared::Util::utf8PrefixBytes;

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

bool taken(const std::string &name, const std::vector<std::string> &takenNames) {
    return std::find(takenNames.begin(), takenNames.end(), name) != takenNames.end();
}

}  // namespace

std::string fittedPlayerName(const std::string &name) {
    std::string fitted = name.substr(0, utf8PrefixBytes(name, maxPlayerNameCharacters));
    std::replace_if(fitted.begin(), fitted.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); },
                    ' ');
    return fitted;
}

std::string playerNameWithin(const std::string &name, std::size_t maxBytes) {
    std::size_t bytes = 0;
    for (std::size_t characters = 1;; ++characters) {
        const std::size_t next = utf8PrefixBytes(name, characters);
        if (next > maxBytes || next == bytes) break;
        bytes = next;
    }
    return name.substr(0, bytes);
}

std::string distinctPlayerName(const std::string &name, const std::vector<std::string> &takenNames) {
    const std::string fitted = fittedPlayerName(name);
    if (fitted.empty() || !taken(fitted, takenNames)) return fitted;
    for (int number = 2;; ++number) {
        const std::string suffix = " " + std::to_string(number);
        const std::string numbered =
            fitted.substr(0, utf8PrefixBytes(fitted, maxPlayerNameCharacters - suffix.size())) + suffix;
        if (!taken(numbered, takenNames)) return numbered;
    }
}

}}  // namespace Zorvan::Game
