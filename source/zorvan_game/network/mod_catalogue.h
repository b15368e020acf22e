#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "network/master_server_requests.h"
#include "network/mod_catalogue_entry.h"

namespace Zorvan { namespace Game {

// Where the installed copies of one kind of content lie: the game's own data
// folder and the user's data folder (empty when no user data root is set).
struct ModContentFolders {
    std::string installed;
    std::string user;
};

// One of the four lists of the content catalogue (tech trees, tilesets, maps,
// scenarios): the reply's lines and the table of entries read from them, each
// with the CRC of its installed copy. The mod center and the joining lobby
// read the same lists.
//
// Reply lines are "|"-separated fields:
//   tech trees: name|factions|crc|description|url|imageUrl
//   tilesets:   name|crc|description|url|imageUrl
//   maps:       name|players|crc|description|url|imageUrl
//   scenarios:  name|crc|description|url|imageUrl
// Everything in a line comes from outside: an entry is kept only when its name
// is a plain name (it becomes a folder or file name and reaches the download
// worker) and its addresses are http or https.
class ModCatalogue {
public:
    typedef MasterServerRequests::Catalogue Kind;
    typedef std::map<std::string, ModCatalogEntry> Table;
    // Folders whose CRC may come from the caches; any other is summed afresh.
    typedef std::map<std::string, bool> CheckedPaths;

    static constexpr std::size_t replyLimit = MasterServerRequests::catalogueReplyLimit;
    static constexpr std::size_t lineLimit = 10000;

    explicit ModCatalogue(Kind kind);

    static int entryType(Kind kind);
    static std::size_t minimumFields(Kind kind);

    // Not empty, a single path component, and free of what a command shell
    // would read as its own (quotes, & | < > ^ % ; $ and the backquote).
    static bool isPlainName(const std::string &name);
    // An http:// or https:// address.
    static bool isDownloadAddress(const std::string &address);

    // The reply cut at "\n" (readLine drops a carriage return ending a line), at
    // most lineLimit lines; truncated tells whether lines were dropped.
    static std::vector<std::string> splitReply(const std::string &reply, bool &truncated);
    // The entry a line describes, without its local CRC; false when the line
    // yields none.
    static bool readLine(Kind kind, const std::string &line, ModCatalogEntry &entry);

    // The server's CRC when it gives one: false for "0", an empty text and
    // anything that is not an unsigned 32-bit decimal number.
    static bool serverCrc(const std::string &crcText, uint32_t &value);

    // The CRC of the copy the game uses, as text: for folders the sum of the
    // ".xml" files below the installed (shipped) copy, else below the user's
    // copy, "0" when neither holds any; for maps the sum of the map file
    // (installed folder first), empty when there is none. useCaches lets the
    // folder sums come from the CRC caches.
    static std::string localCrc(Kind kind, const std::string &name, const ModContentFolders &folders, bool useCaches);
    // Whether the game's data folder holds the item (a map by its file name,
    // or by its name without ".qvm" or ".xqm") while downloads go to the
    // user's folder: the game then always uses its own copy, and a download
    // of another would never be used.
    static bool isShipped(Kind kind, const std::string &name, const ModContentFolders &folders);
    // Whether the entry's local copy differs from the server's: never when
    // the server gives no CRC ("0" or no number).
    static bool differsFromServer(const ModCatalogEntry &entry);
    // The same sum over one copy, never cached: a folder (tech tree, tileset,
    // scenario) or a map file, summed as the item named name. Used on a
    // download before it replaces anything.
    static uint32_t contentCrc(Kind kind, const std::string &path, const std::string &name);
    // Whether a download at path sums to the CRC the catalogue gives for it;
    // otherwise reason tells the two sums and that the installed copy stays.
    static bool matchesServerCrc(Kind kind, const std::string &path, const std::string &name, uint32_t expected,
                                 std::string &reason);
    // The folder an item of the kind lies in below a content folder.
    static std::string itemFolderSearchPath(const std::string &folder, const std::string &name);

    // Takes a new reply; true when lines had to be dropped.
    bool setReply(const std::string &reply);
    // Reads one line into the table (replacing an entry of the same name);
    // the name, or empty when the line yields no entry.
    std::string parseLine(const std::string &line, const ModContentFolders &folders, const CheckedPaths &checked);
    // Reads every stored line again, which brings the local CRCs up to date.
    void reparse(const ModContentFolders &folders, const CheckedPaths &checked);
    void clear();

    Kind getKind() const { return kind; }
    const std::vector<std::string> &getLines() const { return lines; }
    const Table &getTable() const { return table; }
    const ModCatalogEntry *find(const std::string &name) const;

private:
    Kind kind;
    std::vector<std::string> lines;
    Table table;
};

}}  // namespace Zorvan::Game
