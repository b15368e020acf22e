#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Zorvan { namespace Game {

// The rejoin secrets a player was given, one per host (by the host's unique
// id): a player who left a match, lost the connection or whose program ended
// joins again and shows the host the secret of its last connection there, and
// the host gives it its old seat back. Another program naming the player's
// unique id, which every peer sees, has no secret and joins as a new player.
//
// The secrets are kept in the user's data folder ("rejoin-secrets.txt"), so
// that the same user's next program finds them: the file is replaced whole,
// readable by its owner alone, and a file that is not a plain one of this
// user's, is readable by others, too large or not in the store's own form is
// refused (the player then joins as a new one, and the next secret replaces
// it). This program keeps its own copy as well: a store without a folder, or
// one whose file cannot be written, still serves the program's next return.
// A secret is never logged or shown. Any thread.
class RejoinSecretStore {
public:
    static const char *const fileName;
    // The hosts remembered: the oldest is forgotten first.
    static const std::size_t maxHosts = 32;

    // The folder (with or without its trailing slash); empty: memory only.
    explicit RejoinSecretStore(std::string folder);
    // The store of the user data folder of the settings ("UserData_Root").
    static RejoinSecretStore ofUser();

    // Empty for an empty host id or a host that gave none.
    std::string secretFor(const std::string &hostUUID) const;
    // An empty host id keeps nothing; an empty secret forgets the host's. A
    // host id the file cannot hold (outside the characters of a unique id)
    // is kept in memory alone.
    void keep(const std::string &hostUUID, const std::string &secret) const;

private:
    typedef std::vector<std::pair<std::string, std::string>> Entries;

    std::string filePath() const;
    // This program's copy of a secret it kept, by folder and host.
    std::string memoryKey(const std::string &hostUUID) const;
    // The file's entries, oldest first; none for a missing or refused file.
    Entries readEntries() const;
    void writeEntries(const Entries &entries) const;

    std::string folder;
};

}}  // namespace Zorvan::Game
