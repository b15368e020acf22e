#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/common/shell_commands.h"

namespace Shared { namespace Platform {

// What one archive may unpack to; zero leaves a bound off.
struct ArchiveUnpackBounds {
    unsigned long long maxBytes = 0;
    // Files, folders and links.
    unsigned long long maxEntries = 0;
    // Asked while the tool runs and while another game holds the content
    // folder; true stops the unpacking.
    std::function<bool()> cancelled;
    // How long the unpacking waits for another game to finish moving its
    // content into the same folder.
    long placementWaitMillis = 20000;
};

// Unpacks downloaded archives with the configured archive tool so that nothing
// lands outside the folder it is meant for. The tool writes into a fresh hidden
// folder beside the content; every entry it wrote is checked (folders, regular
// files, and links that stay inside), and only then is it moved into place. An
// item's archive (a tileset, tech tree or scenario) must hold the item's own
// folder alone, which replaces the installed one; any other archive is merged
// into the folder, replacing only what it names. On any failure the content
// folder stays as it was. A replaced entry is swapped with its new copy in one
// step, so that the old copy or the new one is always where the game looks.
// What the tool writes may be bounded, in what it takes on disk (whole
// blocks, at least one an entry) and in its number of entries: it is measured
// while the tool runs, which is stopped once it passes a bound.
//
// The hidden folder is locked by the game that unpacks into it; one left by a
// game that was killed or crashed is cleared by recoverCutUnpacks, which also
// finishes a placement the kill cut: the copy of the item then in place gets
// the archive it came from beside it.
//
// With a tool of the 7z family the archive's entry names are also checked
// before anything is unpacked, since such a tool quietly strips "../" and
// absolute names that no honest archive holds, and the sizes the archive
// gives for its entries must stay within the bound.
class ArchiveUnpacker {
public:
    // Asked about an item's unpacked folder before it replaces the installed
    // one; false, with a reason, refuses the archive.
    typedef std::function<bool(const std::string &unpackedFolder, std::string &reason)> ItemCheck;

    typedef ArchiveUnpackBounds Bounds;

    ArchiveUnpacker(const std::string &command, const std::string &parameters, int successResult);

    // Whether the bare command runs and exits with the success code.
    bool isToolAvailable() const;
    // Why no archive can be unpacked when the tool is not available: the
    // tool, what to install, and the setting that names it.
    std::string missingToolReason() const;

    // Unpacks the archive into outputFolder: as the item named itemName, or,
    // when itemName is empty, merged. The receiver (may be null) gets the
    // tool's output lines. An item is handed to check (when given) before it
    // is moved into place. The bounds limit what the archive may unpack to;
    // the tool is stopped once it has written more. False with a reason
    // (never empty) when refused or failed. With keptArchivePath the
    // archive is moved there along with the content (the archive lying there
    // goes first): the archive beside an item is always the one it came
    // from. An item whose name is a staging folder's is refused, and so is
    // an archive that would merge one in.
    bool unpack(const std::string &archivePath, const std::string &outputFolder, const std::string &itemName,
                Shared::PlatformCommon::ShellCommandOutputCallbackInterface *receiver, std::string &reason,
                const ItemCheck &check = ItemCheck(), const Bounds &bounds = Bounds(),
                const std::string &keptArchivePath = std::string()) const;
    // The reasons of an archive refused for what it unpacks to.
    static std::string tooLargeReason(unsigned long long maxBytes);
    static std::string tooManyEntriesReason(unsigned long long maxEntries);
    // Why nothing was placed while another game held the content folder:
    // the install was cancelled, or the other game held it past the bound.
    static std::string placementCancelledReason();
    static std::string placementHeldReason(long waitMillis);

    // What unpacking into outputFolder left when it was cut (the game killed
    // or crashed): each hidden folder no running game holds is removed. First
    // the item whose new copy is in place gets its new archive beside it;
    // otherwise the old copy kept there goes back where its place is empty,
    // and its archive where none lies.
    static void recoverCutUnpacks(const std::string &outputFolder);
    // Whether a name beside the content is that of a staging folder; and why
    // an item of that name is refused.
    static bool isStagingName(const std::string &name);
    static std::string stagingNameReason(const std::string &name);

    // Whether an entry name of an archive stays below the folder it is
    // unpacked into: relative, without ".." steps.
    static bool isSafeEntryName(const std::string &name);
    // Checks the tree below root: folders, regular files, and links whose
    // target stays inside root. Empty when fine, otherwise the offending path.
    static std::string findUnsafeEntry(const std::string &root);
    // Removes the folder with everything in it, never following a link.
    static bool removeFolderTree(const std::string &path);

private:
    // False with the reason when the listing cannot be had or is refused.
    bool listEntryNames(const std::string &archivePath, unsigned long long blockSize, std::vector<std::string> &names,
                        unsigned long long &totalSize, std::string &reason) const;
    // The 7z family's listing checked against the names and the bounds.
    bool checkListing(const std::string &archivePath, unsigned long long blockSize, const Bounds &bounds,
                      std::string &reason) const;
    // Runs the tool into staging under the bounds' watch.
    bool runTool(const std::string &archivePath, const std::string &staging,
                 Shared::PlatformCommon::ShellCommandOutputCallbackInterface *receiver, unsigned long long blockSize,
                 const Bounds &bounds, std::string &reason) const;
    bool hasSevenZipListing() const;

    std::string command;
    std::string parameters;
    int successResult;
};

}}  // namespace Shared::Platform
