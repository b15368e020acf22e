/*
 * Reads the "|"-separated lines of a content catalogue into a table of checked entries and works
 * out the checksums that tell whether a local copy matches the server's. A reply is first split
 * and stored; each line is then parsed on its own, which checks its fields, sums the installed
 * copy and files the entry under its name. Storing a reply neither parses it nor empties the
 * table, so a caller has to parse the lines, and clear first if old entries should go. The stored
 * lines allow the whole table to be read again after an installation changes.
 */
#include "network/mod_catalogue.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/common/file_utils.h"
#include "platform/common/folder_checksum.h"
#include "util/checksum.h"
#include "util/path_component.h"

using Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursively;
using Shared::Util::Checksum;

namespace Zorvan { namespace Game {

namespace {

// The order of the fields after the name, per kind.
enum Field { fieldCount, fieldCrc, fieldDescription, fieldUrl, fieldImageUrl };

// readLine walks this list to place the values, and minimumFields takes its length, so a change of
// layout is made here alone. The lists are static and shared, which makes the returned reference
// valid for good.
const std::vector<Field> &fieldsAfterName(ModCatalogue::Kind kind) {
    static const std::vector<Field> withCount = {fieldCount, fieldCrc, fieldDescription, fieldUrl, fieldImageUrl};
    static const std::vector<Field> withoutCount = {fieldCrc, fieldDescription, fieldUrl, fieldImageUrl};
    return kind == ModCatalogue::Kind::techTrees || kind == ModCatalogue::Kind::maps ? withCount : withoutCount;
}

// Empty fields are kept, since a value is known only by its position: "a||b" gives three fields,
// and an empty line gives one empty field.
std::vector<std::string> splitFields(const std::string &line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '|') {
            fields.emplace_back();
        } else {
            fields.back().push_back(c);
        }
    }
    return fields;
}

// Strips every trailing slash, so that the callers can add exactly one; the root "/" becomes empty
// and is restored by that slash.
std::string withoutTrailingSlash(std::string folder) {
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

// Only the text is lowered, so the prefix must be given in lower case.
bool startsWithIgnoringCase(const std::string &text, const char *prefix) {
    for (std::size_t i = 0; prefix[i] != '\0'; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// The sum of a map file as it is summed under its own name: the name, then
// the bytes. Read afresh every time, as a download may have just replaced it.
bool mapFileSum(const std::string &path, const std::string &fileName, uint32_t &sum) {
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    Checksum checksum;
    checksum.addString(fileName);
    unsigned char buffer[64 * 1024];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) checksum.addBytes(buffer, read);
    // fread returns 0 at the end of the file and on an error alike, so the flag must be read, and
    // before fclose ends the stream. The sum is stored even after a failure; callers use it only
    // when the result is true.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    sum = checksum.getSum();
    return !failed;
}

}  // namespace

ModCatalogue::ModCatalogue(Kind kind) : kind(kind) {}

int ModCatalogue::entryType(Kind kind) {
    switch (kind) {
    case Kind::maps:
        return ModCatalogEntry::typeMap;
    case Kind::tilesets:
        return ModCatalogEntry::typeTileset;
    case Kind::techTrees:
        return ModCatalogEntry::typeTechTree;
    case Kind::scenarios:
        return ModCatalogEntry::typeScenario;
    }
    return ModCatalogEntry::typeNone;
}

std::size_t ModCatalogue::minimumFields(Kind kind) { return 1 + fieldsAfterName(kind).size(); }

bool ModCatalogue::isPlainName(const std::string &name) {
    if (!Shared::Util::isSafePathComponent(name)) return false;
    return name.find_first_of("\"'&|<>^%;$`") == std::string::npos;
}

bool ModCatalogue::isDownloadAddress(const std::string &address) {
    const bool http = startsWithIgnoringCase(address, "http://");
    const bool https = startsWithIgnoringCase(address, "https://");
    if (!http && !https) return false;
    const std::size_t hostStart = http ? 7 : 8;
    return address.size() > hostStart && address.find_first_of(" \t\r\n", hostStart) == std::string::npos;
}

std::vector<std::string> ModCatalogue::splitReply(const std::string &reply, bool &truncated) {
    std::vector<std::string> result;
    truncated = false;
    std::size_t start = 0;
    // With "<=" the text after a final line break counts as a line: "a\nb\n" gives "a", "b" and an
    // empty one, and an empty reply gives one empty line. readLine refuses such lines.
    while (start <= reply.size()) {
        if (result.size() == lineLimit) {
            // When start equals the size, only that empty last line is left out, which does not
            // count as truncation.
            truncated = start < reply.size();
            break;
        }
        std::size_t end = reply.find('\n', start);
        if (end == std::string::npos) end = reply.size();
        result.push_back(reply.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

bool ModCatalogue::readLine(Kind kind, const std::string &line, ModCatalogEntry &entry) {
    // A server that ends its lines with CR LF still means the address
    // without the CR.
    const bool crlf = !line.empty() && line.back() == '\r';
    const std::vector<std::string> fields = splitFields(crlf ? line.substr(0, line.size() - 1) : line);
    // Fields beyond the minimum are ignored. The name is checked before anything else is read from
    // the line.
    if (fields.size() < minimumFields(kind) || !isPlainName(fields[0])) return false;
    ModCatalogEntry read;
    read.name = fields[0];
    read.type = entryType(kind);
    const std::vector<Field> &order = fieldsAfterName(kind);
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Field 0 is the name, so the ordered fields begin at 1: for a tileset fields[1] is the
        // CRC, for a map it is the count.
        const std::string &value = fields[i + 1];
        switch (order[i]) {
        case fieldCount:
            read.count = value;
            break;
        case fieldCrc:
            read.crc = value;
            break;
        case fieldDescription:
            read.description = value;
            break;
        case fieldUrl:
            read.url = value;
            break;
        case fieldImageUrl:
            read.imageUrl = value;
            break;
        }
    }
    // The worker would take other schemes (ftp, file) for an address; a
    // catalogue names only web downloads.
    if (!isDownloadAddress(read.url)) return false;
    if (!read.imageUrl.empty() && !isDownloadAddress(read.imageUrl)) return false;
    // Assigned only after the last check, so a refused line leaves the caller's entry untouched.
    entry = read;
    return true;
}

bool ModCatalogue::serverCrc(const std::string &crcText, uint32_t &value) {
    // 4294967295, the largest 32-bit value, has ten digits. The length limit also keeps strtoull
    // far from overflow, and the digit check below shuts out the signs and leading spaces it would
    // accept.
    if (crcText.empty() || crcText.size() > 10) return false;
    for (char c : crcText) {
        if (c < '0' || c > '9') return false;
    }
    const unsigned long long number = std::strtoull(crcText.c_str(), nullptr, 10);
    // Ten digits can still be too many: 4294967296 is refused here.
    if (number == 0 || number > 0xffffffffull) return false;
    value = static_cast<uint32_t>(number);
    return true;
}

std::string ModCatalogue::itemFolderSearchPath(const std::string &folder, const std::string &name) {
    return withoutTrailingSlash(folder) + "/" + name + "/*";
}

bool ModCatalogue::isShipped(Kind kind, const std::string &name, const ModContentFolders &folders) {
    if (folders.user.empty() || folders.installed.empty() || !isPlainName(name)) return false;
    const std::string path = withoutTrailingSlash(folders.installed) + "/" + name;
    if (kind != Kind::maps) return Shared::PlatformCommon::isdir(path);
    // The catalogue names a map by its file name, a match by the name alone.
    using Shared::PlatformCommon::fileExists;
    return fileExists(path) || fileExists(path + ".qvm") || fileExists(path + ".xqm");
}

std::string ModCatalogue::localCrc(Kind kind, const std::string &name, const ModContentFolders &folders,
                                   bool useCaches) {
    // The game's own data folder first, as the game looks for content: the
    // state shown is that of the copy a match uses.
    if (kind == Kind::maps) {
        // The first file that can be read wins; an unreadable installed map falls through to the
        // user's copy.
        for (const std::string *folder : {&folders.installed, &folders.user}) {
            uint32_t sum = 0;
            if (!folder->empty() && mapFileSum(withoutTrailingSlash(*folder) + "/" + name, name, sum)) {
                return std::to_string(sum);
            }
        }
        return "";
    }
    uint32_t sum = 0;
    for (const std::string *folder : {&folders.installed, &folders.user}) {
        if (folder->empty()) continue;
        const std::string searchPath = itemFolderSearchPath(*folder, name);
        if (useCaches) {
            sum = getFolderTreeContentsCheckSumRecursively(searchPath, ".xml", nullptr);
        } else {
            // Summed from the folder as it is now, without the folder sums
            // kept in memory and in cache files (nor writing one per line);
            // a file is still read once until the file sums are reset.
            Checksum files;
            getFolderTreeContentsCheckSumRecursively(searchPath, ".xml", &files);
            sum = files.getSum();
        }
        // A sum of 0 counts as nothing found, so only then is the user's folder tried.
        if (sum != 0) break;
    }
    return std::to_string(sum);
}

// The name matters only for maps, whose sum includes it: a download stored under a temporary name
// must be summed under its final one.
uint32_t ModCatalogue::contentCrc(Kind kind, const std::string &path, const std::string &name) {
    if (kind == Kind::maps) {
        uint32_t sum = 0;
        // An unreadable map gives 0, which never equals a value accepted by serverCrc.
        return mapFileSum(path, name, sum) ? sum : 0;
    }
    // The folder sum's own walk picks the files; each is read afresh, not
    // taken from the file sums the process knows, as it may have changed.
    Checksum listing;
    getFolderTreeContentsCheckSumRecursively(withoutTrailingSlash(path) + "/*", ".xml", &listing);
    uint32_t sum = 0;
    for (const std::string &file : listing.getFileList()) {
        Checksum fileSum;
        fileSum.addFileToSum(file);
        // The addition wraps at 32 bits and does not depend on the order of the files: 4294967295
        // plus 2 gives 1.
        sum += fileSum.getSum();
    }
    return sum;
}

// The server's number is turned back into text before comparing, so "007" equals a local "7". A
// map that is not installed has an empty local CRC and therefore differs.
bool ModCatalogue::differsFromServer(const ModCatalogEntry &entry) {
    uint32_t crc = 0;
    return serverCrc(entry.crc, crc) && entry.localCrc != std::to_string(crc);
}

bool ModCatalogue::matchesServerCrc(Kind kind, const std::string &path, const std::string &name, uint32_t expected,
                                    std::string &reason) {
    const uint32_t actual = contentCrc(kind, path, name);
    if (actual == expected) return true;
    reason = "the download's checksum " + std::to_string(actual) + " differs from the catalogue's " +
             std::to_string(expected) + "; the installed copy is kept";
    return false;
}

bool ModCatalogue::setReply(const std::string &reply) {
    bool truncated = false;
    lines = splitReply(reply, truncated);
    return truncated;
}

std::string ModCatalogue::parseLine(const std::string &line, const ModContentFolders &folders,
                                    const CheckedPaths &checked) {
    ModCatalogEntry entry;
    if (!readLine(kind, line, entry)) return "";
    // The presence of the key decides; the bool stored with it is not looked at. Maps are always
    // summed afresh.
    const bool useCaches =
        kind != Kind::maps && !folders.user.empty() && checked.count(itemFolderSearchPath(folders.user, entry.name)) > 0;
    entry.localCrc = localCrc(kind, entry.name, folders, useCaches);
    const std::string name = entry.name;
    // A later line with the same name overwrites the entry in place.
    table[name] = entry;
    return name;
}

// Lines that yield no entry are passed over, and table entries that no stored line names stay as
// they were.
void ModCatalogue::reparse(const ModContentFolders &folders, const CheckedPaths &checked) {
    for (const std::string &line : lines) parseLine(line, folders, checked);
}

void ModCatalogue::clear() {
    lines.clear();
    table.clear();
}

// Null when the name is unknown. The pointer stays valid while other entries are added, but not
// past clear.
const ModCatalogEntry *ModCatalogue::find(const std::string &name) const {
    const auto found = table.find(name);
    return found == table.end() ? nullptr : &found->second;
}

}}  // namespace Zorvan::Game
