#include "menu/lobby/server_history.h"

#include <exception>

namespace Zorvan { namespace Game {

const char *const ServerHistory::fileName = "servers.ini";

void ServerHistory::loadFirstOf(const std::vector<std::string> &paths) {
    servers.clear();
    for (const std::string &path : paths) {
        // A file that cannot be opened is passed over for the next.
        try {
            servers.load(path, true);
            return;
        } catch (const std::exception &) {
            servers.clear();
        }
    }
}

std::vector<std::string> ServerHistory::names() const {
    std::vector<std::string> result;
    for (size_t index = 0; index < servers.getEntryCount(); ++index) result.push_back(servers.getKeyAt(index));
    return result;
}

std::string ServerHistory::addressOf(const std::string &name) const {
    return servers.hasKey(name) ? servers.getString(name, "") : std::string();
}

void ServerHistory::remember(const std::string &serverName, const std::string &address) {
    servers.setString(keyFor(serverName), address);
}

std::string ServerHistory::keyFor(const std::string &serverName) {
    std::string key = serverName;
    for (char &character : key) {
        if (character == '\n' || character == '\r' || character == '=') character = ' ';
    }
    // A line that begins with either is a comment when the file is read.
    if (!key.empty() && (key[0] == ';' || key[0] == '#')) key[0] = '_';
    return key;
}

}}  // namespace Zorvan::Game
