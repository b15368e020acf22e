/*
 * Makes text fit for one line and writes slot and error lines to the logs.
 */
#include "network/host_log.h"

#include <cstdio>

#include "util/readable_text.h"
#include "util/system_flags.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

std::string printableText(const std::string &text) { return Shared::Util::printableLine(text); }

void logSlotLine(const std::string &text) {
    // The text goes in as an argument here and below, so a percent sign in it is printed and not
    // read as a format.
    std::printf("%s\n", text.c_str());
    SystemFlags::handleDebug(SystemFlags::debugSystem, "%s\n", text.c_str());
}

void logNetworkError(const char *file, const char *function, int line, const std::string &text) {
    SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", file, function, line,
                             text.c_str());
}

}}  // namespace Zorvan::Game
