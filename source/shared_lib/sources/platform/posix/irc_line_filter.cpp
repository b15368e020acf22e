#include "platform/posix/irc_line_filter.h"

namespace Shared { namespace Platform {

namespace {

const std::size_t maxLineBody = IrcLineFilter::maxLineBytes - 2;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IrcLineFilter::isSafeLine(const std::string &line) {
    std::size_t at = 0;
    if (!line.empty() && line[0] == ':') {
        at = line.find(' ');
        if (at == std::string::npos) return false;
    }
    at = line.find_first_not_of(' ', at);
    if (at == std::string::npos) return false;
    std::size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    const std::string command = line.substr(at, end - at);
    if (!isDigit(command[0])) return true;
    return command.size() == 3 && isDigit(command[1]) && isDigit(command[2]) && command != "000";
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
