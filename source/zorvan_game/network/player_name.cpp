#include "network/player_name.h"

#include <algorithm>

#include "global/config.h"
#include "platform/posix/socket.h"
#include "util/readable_text.h"
#include "util/string_utils.h"
#include "util/system_flags.h"

namespace Zorvan { namespace Game {

namespace {

using Shared::Util::SystemFlags;
using Shared::Util::utf8BytesWithin;
using Shared::Util::utf8PrefixBytes;

// Names are compared as a reader tells them apart: "Alpha " is "Alpha", and
// so is "Alpha" with a character drawn as nothing in it.
bool taken(const std::string &fitted, const std::vector<std::string> &takenNames) {
    const std::string compared = Shared::Util::comparedName(fitted);
    return std::any_of(takenNames.begin(), takenNames.end(), [&](const std::string &other) {
        return Shared::Util::comparedName(fittedPlayerName(other)) == compared;
    });
}

// The first characters of a valid text that keep within the rule and leave
// `reserved` bytes and characters for what follows them.
std::string withinRule(const std::string &valid, std::size_t reserved) {
    const std::string counted = valid.substr(0, utf8PrefixBytes(valid, maxPlayerNameCharacters - reserved));
    return counted.substr(0, utf8BytesWithin(counted, maxPlayerNameBytes - reserved));
}

}  // namespace

bool namesAPlayer(const std::string &name) {
    const std::string readable = Shared::Util::readableName(Shared::Util::printableLine(name));
    return !readable.empty() && readable != openSeatName && readable != closedSeatName;
}

std::string fittedPlayerName(const std::string &name) {
    // Composed before it is counted, so that a name has one length however
    // it was typed; its ends cleared again where the cut left a space.
    const std::string readable = Shared::Util::readableName(Shared::Util::printableLine(name));
    return Shared::Util::readableName(withinRule(readable, 0));
}

std::string fittedPlayerNameOr(const std::string &name, const std::string &fallback) {
    const std::string fitted = fittedPlayerName(name);
    if (namesAPlayer(fitted)) return fitted;
    const std::string fittedFallback = fittedPlayerName(fallback);
    return namesAPlayer(fittedFallback) ? fittedFallback : std::string();
}

std::string configuredPlayerName() {
    const std::string machineName = Shared::Platform::Socket::getHostName();
    return fittedPlayerNameOr(Config::getInstance().getString("NetPlayerName", machineName.c_str()), machineName);
}

std::string playerNameWithin(const std::string &name, std::size_t maxBytes) {
    return name.substr(0, utf8BytesWithin(name, maxBytes));
}

std::string distinctPlayerName(const std::string &name, const std::vector<std::string> &takenNames,
                               const std::string &nameless) {
    const std::string fitted = fittedPlayerNameOr(name, nameless);
    if (fitted.empty() || !taken(fitted, takenNames)) return fitted;
    for (int number = 2;; ++number) {
        const std::string suffix = " " + std::to_string(number);
        const std::string numbered = Shared::Util::readableName(withinRule(fitted, suffix.size())) + suffix;
        if (!taken(numbered, takenNames)) return numbered;
    }
}

std::string shownPlayerName(const std::string &asked, const std::vector<std::string> &takenNames,
                            const std::string &nameless) {
    const std::string shown = distinctPlayerName(asked, takenNames, nameless);
    if (shown != asked) {
        // The asked name is a peer's bytes: cleaned, or its line breaks and
        // escapes would reach the log and the terminal as they came.
        SystemFlags::handleDebug(SystemFlags::debugError, "Player name [%s] asked for is shown as [%s]\n",
                                 Shared::Util::printableLine(asked).c_str(), shown.c_str());
    }
    return shown;
}

std::string requestedPlayerName(const std::string &asked, const std::vector<std::string> &otherNames) {
    return namesAPlayer(fittedPlayerName(asked)) ? shownPlayerName(asked, otherNames, std::string()) : std::string();
}

}}  // namespace Zorvan::Game
