#pragma once

#include <cstddef>
#include <string>

namespace Shared { namespace Platform {

// Checks the lines an IRC server sends before libircclient parses them. The
// library (1.9) trusts what it reads: it dereferences a missing command when
// a line's command is the numeric 000 (also "0000", "0001"), reads the nick
// of a NICK line's missing sender, takes a bare "N" for NICK, reads a NOTICE's
// missing parameters, and parses the parameters of a command that ends its
// line from what an earlier line left behind. So a line passes only with a
// command the library dispatches, followed by the sender's prefix and the
// parameters the library and its handler read of it; every other line is
// dropped. A line longer than the library's 1 KiB input buffer fills the
// buffer for good: it then reads nothing more. So every line is cut to the
// protocol's 512 bytes (at a character's start), and the rest of a cut line
// is skipped up to its end. The library reads a line as a C string, so a line
// ends at its first zero byte and is checked as what is left. Memory stays
// bounded whatever the server sends.
class IrcLineFilter {
public:
    // The longest line passed on, its CR LF included.
    static constexpr std::size_t maxLineBytes = 512;

    // Takes bytes from the server; the lines fit for the library are added
    // to out, each ended by CR LF.
    void feed(const char *data, std::size_t size, std::string &out);
    // Lines dropped or cut so far.
    unsigned long droppedLines() const { return dropped; }
    unsigned long cutLines() const { return cut; }

    // Whether the library may be handed the line (without its end).
    static bool isSafeLine(const std::string &line);
    // The line cut to at most maxBytes at the start of a UTF-8 character.
    static std::string cutAtCharacter(const std::string &line, std::size_t maxBytes);

private:
    void passLine(std::string line, std::string &out);

    std::string pending;
    bool skippingRest = false;
    unsigned long dropped = 0;
    unsigned long cut = 0;
};

}}  // namespace Shared::Platform
