#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "util/http_client.h"

namespace Zorvan { namespace Game {

class Config;

// The requests the internet game browser, the mod center and the joining
// lobby make to the master server, and the two text files beside it. Built
// from the settings once, so a worker thread can form its addresses without
// reading the settings while the main thread may change them.
//
// "Masterserver" empty means there is no master server: every address is then
// empty and nothing must be requested.
class MasterServerRequests {
public:
    enum class Catalogue { techTrees, tilesets, maps, scenarios };

    // Every request is bounded: a master server that never answers holds a
    // worker for this long at most, and a screen being left can cancel it.
    static constexpr long requestTimeLimitSeconds = 10;
    static constexpr std::size_t gameListReplyLimit = 1024u * 1024u;
    static constexpr std::size_t catalogueReplyLimit = 1024u * 1024u;
    static constexpr std::size_t textReplyLimit = 64u * 1024u;

    MasterServerRequests(const std::string &masterServer, const std::string &playerId,
                         const std::string &versionParameter, const std::string &gameVersion,
                         const std::string &announcementSetting, const std::string &versionNoteSetting);
    static MasterServerRequests fromSettings(const Config &config);

    bool hasMasterServer() const { return !base.empty(); }
    const std::string &baseAddress() const { return base; }

    std::string gameListAddress() const;
    std::string catalogueAddress(Catalogue catalogue) const;
    std::string announcementAddress() const;
    std::string versionNoteAddress() const;

    // One bounded GET. A failed transfer is no exception: the response holds the
    // library's error text and its result code, as a caller expects.
    static Shared::Util::HttpResponse fetch(const std::string &address, std::size_t replyLimit,
                                            const std::atomic<bool> *cancel);
    static Shared::Util::HttpLimits requestLimits(std::size_t replyLimit, const std::atomic<bool> *cancel);

    // A host name that does not resolve or a server that refuses the
    // connection will not answer the next catalogue either.
    static bool endsCatalogueFetch(const Shared::Util::HttpResponse &response);

private:
    std::string base;
    std::string playerId;
    std::string versionParameter;
    std::string gameVersion;
    std::string announcementSetting;
    std::string versionNoteSetting;
};

}}  // namespace Zorvan::Game
