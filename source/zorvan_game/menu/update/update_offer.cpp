/*
 * Turns an update server's reply into an UpdateOffer. fromReply compares the versions first and
 * returns early unless the named one is newer. It then tests the archive's address with
 * isHttpAddress and the address's last piece with isPlainArchiveName, and fills either the archive
 * fields or refusal, never both. In an offer made here, hasArchive therefore means that both tests
 * held.
 */
#include "menu/update/update_offer.h"

#include "menu/update/game_version_order.h"
#include "util/properties.h"

namespace Zorvan { namespace Game {

namespace {

bool isHttpAddress(const std::string &url) {
    return url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0;
}

std::string lastPathPiece(const std::string &url) {
    const size_t slash = url.find_last_of("/\\");
    return slash == std::string::npos ? url : url.substr(slash + 1);
}

}  // namespace

std::string UpdateOffer::archiveKey(const std::string &platform) {
    return "LatestGameBinaryUpdateArchiveURL-" + platform;
}

std::string UpdateOffer::signatureKey(const std::string &platform) {
    return "LatestGameBinaryUpdateArchiveSignature-" + platform;
}

bool UpdateOffer::isPlainArchiveName(const std::string &name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

UpdateOffer UpdateOffer::fromReply(const std::string &reply, const std::string &localVersion,
                                   const std::string &platform) {
    Shared::Util::Properties properties;
    properties.loadFromText(reply);
    UpdateOffer offer;
    offer.version = properties.getString("LatestGameVersion", "");
    offer.releaseDate = properties.getString("LatestGameVersionReleaseDate", "?");
    offer.newer = compareGameVersions(localVersion, offer.version) < 0;
    // Returning here leaves "AllowUpdateDownloads" unparsed, so a malformed value raises nothing
    // when the version is not newer.
    if (!offer.newer) return offer;
    offer.downloadsAllowed = properties.getBool("AllowUpdateDownloads", "false");
    const std::string url = properties.getString(archiveKey(platform), "");
    if (url.empty()) return offer;
    const std::string name = lastPathPiece(url);
    if (!isHttpAddress(url)) {
        offer.refusal = "the update archive's address is not an http or https address: " + url;
    } else if (!isPlainArchiveName(name)) {
        offer.refusal = "the update archive's file name is not a plain name: " + name;
    } else {
        offer.archiveUrl = url;
        offer.archiveName = name;
        offer.signatureHex = properties.getString(signatureKey(platform), "");
    }
    return offer;
}

}}  // namespace Zorvan::Game
