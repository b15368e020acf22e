/*
 * Builds an entry from the text fields of one listed game by position, and refuses a list that is
 * too short.
 */
#include "menu/browser/listed_server_entry.h"

#include "util/conversion.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

using Shared::Util::parseInt;

ListedServerEntry ListedServerEntry::fromFields(const std::vector<std::string> &fields) {
    if (fields.size() < fieldCount) {
        throw Shared::Platform::talvor_runtime_error("A listed game needs " + std::to_string(fieldCount) +
                                                     " fields, this one has " + std::to_string(fields.size()));
    }
    ListedServerEntry entry;
    entry.gameVersion = fields[0];
    entry.platform = fields[1];
    entry.buildDate = fields[2];
    entry.serverTitle = fields[3].substr(0, maxTitleBytes);
    entry.ipAddress = fields[4];
    entry.tech = fields[5];
    entry.map = fields[6];
    entry.tileset = fields[7];
    entry.activeSlots = parseInt(fields[8]);
    entry.networkSlots = parseInt(fields[9]);
    entry.connectedClients = parseInt(fields[10]);
    entry.externalConnectPort = parseInt(fields[11]);
    entry.country = fields[12];
    // A list written with Windows line ends keeps a carriage return at the
    // end of each line's last field.
    std::string status = fields[13];
    // The status is the line's last field only when there are exactly fieldCount fields, so "2\r"
    // becomes "2" only then.
    if (fields.size() == fieldCount && !status.empty() && status.back() == '\r') status.pop_back();
    entry.status = parseInt(status);
    return entry;
}

// Cuts the revision off: "linux-Rev12" gives "linux". Without "-Rev", find returns npos and the
// whole text is kept.
std::string ListedServerEntry::platformShown() const { return platform.substr(0, platform.find("-Rev")); }

}}  // namespace Zorvan::Game
