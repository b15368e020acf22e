#pragma once

#include <cstddef>
#include <string>

namespace Zorvan { namespace Game {

// The texts the internet browser's lobby chat forms: the player's nick, the
// connection's identify command and the lines it sends to the channel.
class LobbyChatText {
public:
    static constexpr std::size_t shortNameLength = 9;
    // What one channel line may carry: an IRC message is 512 bytes with the
    // command, the channel and the sender's prefix that the server adds.
    static constexpr std::size_t maxLineBytes = 400;

    // The first 9 characters of the player name.
    static std::string shortName(const std::string &playerName);
    // "QV_" + short name + "_" + number, with every character a nick may not
    // hold turned into "-".
    static std::string generatedNick(const std::string &playerName, int number);
    // "identify " and the password, or nothing without one.
    static std::string identifyCommand(const std::string &password);
    // A line fit to send: no control characters (line breaks would start a
    // command of their own, \x01 a client-to-client request), at most
    // maxBytes, cut at a character boundary.
    static std::string sendable(const std::string &text, std::size_t maxBytes = maxLineBytes);

    static std::string leaveNotice();
    static std::string hostNotice();
    static std::string joinNotice(const std::string &gameTitle);
};

}}  // namespace Zorvan::Game
