#include "platform/posix/irc_line_filter.h"

namespace Shared { namespace Platform {

namespace {

const std::size_t maxLineBody = IrcLineFilter::maxLineBytes - 2;
// The library keeps no more parameters than this.
const int maxLibraryParameters = 10;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct CommandNeeds {
    const char *name;
    bool prefix;
    int parameters;
};

// What the library, or the chat's handler it calls, reads of each command
// it dispatches. The sender: the library reads a NICK's sender unchecked,
// and the chat takes no join, part, message or notice without one. The
// parameters: NOTICE compares its first with our nick, a MODE of ours moves
// its second into the first, and the chat shows a message or a notice only
// with its target and its text.
const CommandNeeds knownCommands[] = {
        {"PING", false, 1},   {"NICK", true, 1},    {"QUIT", true, 1},   {"JOIN", true, 1},
        {"PART", true, 1},    {"MODE", true, 2},    {"TOPIC", true, 2},  {"KICK", true, 2},
        {"PRIVMSG", true, 2}, {"NOTICE", true, 2},  {"INVITE", true, 2},
};

bool isNumeric(const std::string &command) {
    return command.size() == 3 && isDigit(command[0]) && isDigit(command[1]) && isDigit(command[2]) &&
           command != "000";
}

// The parameters after `at` as the library counts them: words split at each
// space, a word starting with ':' takes the rest of the line.
int parameterCount(const std::string &line, std::size_t at) {
    int count = 0;
    while (at < line.size() && count < maxLibraryParameters) {
        ++count;
        if (line[at] == ':') break;
        at = line.find(' ', at);
        if (at == std::string::npos) break;
        ++at;
    }
    return count;
}

}  // namespace

bool IrcLineFilter::isSafeLine(const std::string &line) {
    std::size_t at = 0;
    const bool prefixed = !line.empty() && line[0] == ':';
    if (prefixed) {
        at = line.find(' ');
        // The library takes the command right after the prefix's one space.
        if (at == std::string::npos || at == 1) return false;
        ++at;
    }
    const std::size_t end = line.find(' ', at);
    // A command that ends its line has the library read its parameters past
    // the line's end, from what an earlier line left in its buffer; it also
    // matches a command by the received name's length only, so "N" is NICK.
    if (end == std::string::npos) return false;
    const std::string command = line.substr(at, end - at);
    const int parameters = parameterCount(line, end + 1);
    // A server's replies name the server and their target.
    if (isNumeric(command)) return prefixed && parameters >= 1;
    for (const CommandNeeds &needs : knownCommands) {
        if (command == needs.name) return (prefixed || !needs.prefix) && parameters >= needs.parameters;
    }
    return false;
}

std::string IrcLineFilter::cutAtCharacter(const std::string &line, std::size_t maxBytes) {
    if (line.size() <= maxBytes) return line;
    std::size_t size = maxBytes;
    // A continuation byte is no character's start.
    while (size > 0 && (static_cast<unsigned char>(line[size]) & 0xC0) == 0x80) --size;
    return line.substr(0, size);
}

void IrcLineFilter::passLine(std::string line, std::string &out) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The library reads the line as a C string: it ends at a zero byte, and
    // the command it takes is the one before it, so that is what is checked.
    const std::size_t zero = line.find('\0');
    if (zero != std::string::npos) line.erase(zero);
    // A line ended by a bare LF gains a CR here: the end must still fit.
    if (line.size() > maxLineBody) {
        ++cut;
        line = cutAtCharacter(line, maxLineBody);
    }
    if (line.empty()) return;
    if (!isSafeLine(line)) {
        ++dropped;
        return;
    }
    out += line;
    out += "\r\n";
}

void IrcLineFilter::feed(const char *data, std::size_t size, std::string &out) {
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            if (!skippingRest) passLine(pending, out);
            pending.clear();
            skippingRest = false;
            continue;
        }
        if (skippingRest) continue;
        pending.push_back(c);
        // One byte more than a line may hold, so that a CR just before the
        // end is still taken as the end.
        if (pending.size() > maxLineBody + 1) {
            passLine(pending, out);
            pending.clear();
            skippingRest = true;
        }
    }
}

}}  // namespace Shared::Platform
