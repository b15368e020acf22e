#pragma once

#include <string>
#include <vector>

#include "util/properties.h"

namespace Zorvan { namespace Game {

// The servers a player joined before, kept in "servers.ini": one line per
// server, its name as the host gave it, "=" and the address (dotted, with
// ":" and the port when one was named). The names come from hosts, so each is
// made one key of one line, and one that would read back as a comment gets
// another first character.
class ServerHistory {
public:
    static const char *const fileName;

    // Loads the first of the files that can be opened, replacing what was
    // held; none leaves the history empty.
    void loadFirstOf(const std::vector<std::string> &paths);
    // The names in the order of the file as loaded.
    std::vector<std::string> names() const;
    // The stored address of a name; empty when it is not held.
    std::string addressOf(const std::string &name) const;
    void remember(const std::string &serverName, const std::string &address);
    // False when the file could not be written.
    bool save(const std::string &path) const { return servers.save(path); }

    // The key a host's name is stored under.
    static std::string keyFor(const std::string &serverName);

private:
    Shared::Util::Properties servers;
};

}}  // namespace Zorvan::Game
