#pragma once

#include <string>

namespace Zorvan { namespace Game {

// The rejoin secrets this process was given, one per host (by the host's
// unique id), kept for the life of the process: a player who lost the
// connection joins again through a new ClientInterface and shows the host the
// secret of its last connection there. Never written to disk or logged; after
// a restart the player joins as a new one.
class RejoinSecretStore {
public:
    // Empty for an empty host id or a host that gave none.
    static std::string secretFor(const std::string &hostUUID);
    // An empty host id keeps nothing; an empty secret forgets the host's.
    static void keep(const std::string &hostUUID, const std::string &secret);
};

}}  // namespace Zorvan::Game
