/*
 * Turns six strings copied at construction into the addresses of the game list, the content
 * catalogues, the announcement and the version note, and performs the bounded GET that fetches
 * such an address. The address methods read only these copies and return an empty string when
 * there is nothing to ask for. The fetching half is static and keeps no state: a caller forms an
 * address, passes it to the fetch with a reply limit and a cancel flag, then judges the response
 * by its result code.
 */
#include "network/master_server_requests.h"

#include "facilities/game_util.h"
#include "global/config.h"
#include "util/system_flags.h"

using Shared::Util::escapeURL;
using Shared::Util::HttpLimits;
using Shared::Util::HttpResponse;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Empty stays empty, because hasMasterServer tests the base for emptiness and a lone "/" would
// count as a server.
std::string withTrailingSlash(const std::string &address) {
    if (address.empty() || address.back() == '/' || address.back() == '\\') {
        return address;
    }
    return address + "/";
}

const char *catalogueScript(MasterServerRequests::Catalogue catalogue) {
    switch (catalogue) {
    case MasterServerRequests::Catalogue::techTrees:
        return "showTechsForZorvan.php";
    case MasterServerRequests::Catalogue::tilesets:
        return "showTilesetsForZorvan.php";
    case MasterServerRequests::Catalogue::maps:
        return "showMapsForZorvan.php";
    case MasterServerRequests::Catalogue::scenarios:
        return "showScenariosForZorvan.php";
    }
    // Reached only by a value outside the enumerators; a new catalogue needs its own case above.
    return "";
}

}  // namespace

MasterServerRequests::MasterServerRequests(const std::string &masterServer, const std::string &playerId,
                                           const std::string &versionParameter, const std::string &gameVersion,
                                           const std::string &announcementSetting,
                                           const std::string &versionNoteSetting)
    : base(withTrailingSlash(masterServer)), playerId(playerId), versionParameter(versionParameter),
      gameVersion(gameVersion), announcementSetting(announcementSetting), versionNoteSetting(versionNoteSetting) {}

MasterServerRequests MasterServerRequests::fromSettings(const Config &config) {
    return MasterServerRequests(config.getString("Masterserver", ""), config.getString("PlayerId", ""),
                                config.getString("phpVersionParam", "?version=0.1"), getGameVersion(),
                                config.getString("AnnouncementURL", ""), config.getString("VersionURL", ""));
}

std::string MasterServerRequests::gameListAddress() const {
    if (!hasMasterServer()) return "";
    return base + "showServersForZorvan.php?uuid=" + escapeURL(playerId);
}

std::string MasterServerRequests::catalogueAddress(Catalogue catalogue) const {
    if (!hasMasterServer()) return "";
    // versionParameter goes in unescaped because it brings the "?" that opens the query, as in the
    // fallback "?version=0.1"; the parts after it therefore join with "&". Escaping it would turn
    // "?" and "=" into plain data.
    std::string address = base + catalogueScript(catalogue) + versionParameter + "&zorvanVersion=" + escapeURL(gameVersion);
    if (catalogue == Catalogue::techTrees) {
        address += "&uuid=" + escapeURL(playerId);
    }
    return address;
}

// The two files lie on the master server's host unless a setting names them
// elsewhere; without either there is nothing to fetch.
std::string MasterServerRequests::announcementAddress() const {
    // The setting is a whole address, used as it stands, even when there is no master server.
    if (!announcementSetting.empty()) return announcementSetting;
    return hasMasterServer() ? base + "files/announcement.txt" : "";
}

std::string MasterServerRequests::versionNoteAddress() const {
    const std::string folder = !versionNoteSetting.empty() ? withTrailingSlash(versionNoteSetting)
                               : hasMasterServer()         ? base + "files/versions/"
                                                           : "";
    return folder.empty() ? "" : folder + gameVersion + ".txt";
}

HttpLimits MasterServerRequests::requestLimits(std::size_t replyLimit, const std::atomic<bool> *cancel) {
    // Begins with the limits SystemFlags holds, so a limit not overwritten below keeps its value
    // from there.
    HttpLimits limits = SystemFlags::getHTTPLimits();
    limits.lowSpeedSeconds = requestTimeLimitSeconds;
    limits.maxTransferSeconds = requestTimeLimitSeconds;
    limits.maxResponseBytes = replyLimit;
    // Only the pointer is handed on, so the caller's flag must outlive the transfer.
    limits.cancel = cancel;
    return limits;
}

HttpResponse MasterServerRequests::fetch(const std::string &address, std::size_t replyLimit,
                                         const std::atomic<bool> *cancel) {
    // A handle of its own for each call, so fetches on different threads share none; it is
    // released before the response is returned.
    CURL *handle = SystemFlags::initHTTP();
    const HttpResponse response = SystemFlags::getHTTP(address, handle, -1, requestLimits(replyLimit, cancel));
    SystemFlags::cleanupHTTP(&handle);
    return response;
}

// Only these two results end the round. A timeout, a cancelled transfer or an oversized reply
// returns false here.
bool MasterServerRequests::endsCatalogueFetch(const HttpResponse &response) {
    return response.curlResult == CURLE_COULDNT_RESOLVE_HOST || response.curlResult == CURLE_COULDNT_CONNECT;
}

}}  // namespace Zorvan::Game
