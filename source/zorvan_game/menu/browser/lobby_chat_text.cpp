/*
 * Builds nicks, the identify command and channel lines, cutting by length without splitting a
 * UTF-8 character. shortName and sendable both rest on the test for continuation bytes (10xxxxxx),
 * and joinNotice passes the game title through sendable before quoting it. No state is kept
 * between calls.
 */
#include "menu/browser/lobby_chat_text.h"

#include "platform/posix/irc_thread.h"

namespace Zorvan { namespace Game {

namespace {

const char *const noticeStart = "   <<   ";

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }
bool isContinuationByte(unsigned char c) { return (c & 0xc0) == 0x80; }

// The byte count of the characters that begin in the first `length` bytes
// and also end there.
std::size_t characterBoundaryAtOrBefore(const std::string &text, std::size_t length) {
    // Below, text[length] is the first byte cut off; while it continues a character, the cut moves
    // back. A one-byte letter followed by a two-byte one, cut at 2, gives 1.
    if (length >= text.size()) return text.size();
    while (length > 0 && isContinuationByte(static_cast<unsigned char>(text[length]))) --length;
    return length;
}

}  // namespace

std::string LobbyChatText::shortName(const std::string &playerName) {
    std::size_t bytes = 0;
    std::size_t characters = 0;
    // Each round takes a lead byte with its continuation bytes, so nine two-byte letters give 18
    // bytes.
    while (bytes < playerName.size() && characters < shortNameLength) {
        ++bytes;
        while (bytes < playerName.size() && isContinuationByte(static_cast<unsigned char>(playerName[bytes]))) ++bytes;
        ++characters;
    }
    return playerName.substr(0, bytes);
}

std::string LobbyChatText::generatedNick(const std::string &playerName, int number) {
    std::string nick = "QV_" + shortName(playerName) + "_" + std::to_string(number);
    Shared::Platform::IRCThread::normalizeNick(nick);
    return nick;
}

std::string LobbyChatText::identifyCommand(const std::string &password) {
    return password.empty() ? "" : "identify " + password;
}

std::string LobbyChatText::sendable(const std::string &text, std::size_t maxBytes) {
    std::string result;
    result.reserve(text.size() < maxBytes ? text.size() : maxBytes);
    // Control characters go before the cut, so they use up none of maxBytes.
    for (char c : text) {
        if (!isControl(static_cast<unsigned char>(c))) result.push_back(c);
    }
    result.resize(characterBoundaryAtOrBefore(result, maxBytes));
    return result;
}

std::string LobbyChatText::leaveNotice() { return std::string(noticeStart) + "left the lobby"; }

std::string LobbyChatText::hostNotice() { return std::string(noticeStart) + "tries to create a game"; }

std::string LobbyChatText::joinNotice(const std::string &gameTitle) {
    const std::string start = std::string(noticeStart) + "is connecting to '";
    // The start takes 26 bytes and the closing quote 1, which leaves the title 373 of the 400.
    const std::string title = sendable(gameTitle, maxLineBytes - start.size() - 1);
    return start + title + "'";
}

}}  // namespace Zorvan::Game
