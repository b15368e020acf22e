#pragma once

#include <string>

namespace Zorvan { namespace Game {

// A peer's text with bytes that are no UTF-8 made U+FFFD and every control
// character made a space, fit for one line of the log or the chat.
std::string printableText(const std::string &text);

// One line of what a slot did with a client: to the standard output and the
// system log.
void logSlotLine(const std::string &text);

// One line of the error log: where (source file, function, line) and what.
void logNetworkError(const char *file, const char *function, int line, const std::string &text);

}}  // namespace Zorvan::Game
