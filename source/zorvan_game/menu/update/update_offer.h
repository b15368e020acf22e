#pragma once

#include <string>

namespace Zorvan { namespace Game {

// What an update server's reply (key=value lines) offers this build: the
// version it names, whether it is newer, and the signed archive for this
// platform, when the reply names a usable one.
struct UpdateOffer {
    std::string version;      // "LatestGameVersion", empty when missing
    std::string releaseDate;  // "LatestGameVersionReleaseDate", "?" when missing
    bool newer = false;
    bool downloadsAllowed = false;
    std::string archiveUrl;
    std::string archiveName;
    std::string signatureHex;
    // Why an archive the reply names is not offered (an address that is not
    // http or https, a file name that is not a plain name); empty otherwise.
    std::string refusal;

    bool hasArchive() const { return !archiveUrl.empty(); }
    // Whether the user may be asked to download the archive.
    bool canDownload() const { return newer && downloadsAllowed && hasArchive(); }

    // The reply's keys for the archive and its signature on this platform
    // ("Linux-X64" gives "LatestGameBinaryUpdateArchiveURL-Linux-X64").
    static std::string archiveKey(const std::string &platform);
    static std::string signatureKey(const std::string &platform);
    // Raises talvor_runtime_error when "AllowUpdateDownloads" is not a bool.
    static UpdateOffer fromReply(const std::string &reply, const std::string &localVersion,
                                 const std::string &platform);
    // A file name the archive may be saved under: letters, digits, ".", "_"
    // and "-" only, and not "." or "..".
    static bool isPlainArchiveName(const std::string &name);
};

}}  // namespace Zorvan::Game
