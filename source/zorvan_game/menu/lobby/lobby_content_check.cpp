/*
 * Sums the joining player's own copy of the content the host names and words a report of the
 * factions that differ. A refresh compares each name with the one summed last and works only on a
 * changed name, so the stored CRCs go stale when files change under the same name, until the names
 * are forgotten. The tech tree is summed before its factions, because a disagreement there makes
 * each faction bypass the cache. The report uses no stored state: it works on the two lists handed
 * in.
 */
#include "menu/lobby/lobby_content_check.h"

#include <algorithm>

#include "global/checked_text_format.h"
#include "global/config.h"
#include "global/lang.h"
#include "menu/lobby/host_settings_check.h"
#include "platform/common/folder_checksum.h"
#include "util/checksum.h"

namespace Zorvan { namespace Game {

using Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursively;
using Shared::PlatformCommon::getFolderTreeContentsCheckSumRecursivelyLastGenerated;

namespace {

const char *const contentFilter = ".xml";

bool isSpecialFaction(const std::string &name) { return !name.empty() && name.front() == '*'; }

// The pointer leads into the given list and holds only while that list is unchanged; null means
// the name is not in it.
const GameSettings::FactionCrc *findFaction(const GameSettings::FactionCrcList &list, const std::string &name) {
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const GameSettings::FactionCrc &entry) { return entry.first == name; });
    return found == list.end() ? nullptr : &*found;
}

// A sum from the cache first, taken again past the cache when the cached one
// is 0 or disagrees with the host's.
uint32_t cachedThenFresh(const std::vector<std::string> &roots, const std::string &search, uint32_t hostCRC) {
    uint32_t sum = getFolderTreeContentsCheckSumRecursively(roots, search, contentFilter, nullptr, false);
    if (sum == 0 || sum != hostCRC) {
        sum = getFolderTreeContentsCheckSumRecursively(roots, search, contentFilter, nullptr, true);
    }
    return sum;
}

// One report line being filled: it is finished and a new one started with the
// header once it is longer than a limit.
class ReportLines {
public:
    explicit ReportLines(const std::string &header) : header(header) {}
    void add(const std::string &entry, bool finishWhen) {
        // An empty text never finishes a line, so no blank line is pushed. The entry goes in after
        // the test, which lets a line run past the limit by one entry.
        if (finishWhen && !text.empty()) {
            lines.push_back(text);
            text.clear();
        }
        text += text.empty() ? header : ", ";
        text += entry;
    }
    const std::string &current() const { return text; }
    std::vector<std::string> finish() {
        // Only the last line gets a full stop; lines closed in add() are stored without one.
        if (!text.empty()) lines.push_back(text + ".");
        text.clear();
        return lines;
    }

private:
    std::string header;
    std::string text;
    std::vector<std::string> lines;
};

}  // namespace

void LobbyContentCheck::forget() {
    tilesetName.clear();
    techName.clear();
    mapName.clear();
}

void LobbyContentCheck::refresh(const GameSettings &host, const std::vector<std::string> &factions) {
    // With one of the three names missing nothing is touched, and the earlier CRCs stay in place.
    if (host.getTileset().empty() || host.getTech().empty() || host.getMap().empty()) return;
    if (host.getTileset() != tilesetName) refreshTileset(host.getTileset(), host.getTilesetCRC());
    if (host.getTech() != techName) refreshTech(host, factions);
    if (host.getMap() != mapName) refreshMap(host.getMap());
}

void LobbyContentCheck::refreshTileset(const std::string &tileset, uint32_t hostCRC) {
    // The name is stored before the check, so a refused name is not tried again at each refresh;
    // its CRC stays 0.
    tilesetName = tileset;
    tilesetValue = 0;
    // "/" + ".." + "/*" would sum the whole parent folder.
    if (!HostSettingsCheck::isPlainContentName(tileset)) return;
    tilesetValue =
        cachedThenFresh(Config::getInstance().getPathListForType(ptTilesets, ""), "/" + tileset + "/*", hostCRC);
}

void LobbyContentCheck::refreshTech(const GameSettings &host, const std::vector<std::string> &factions) {
    const std::string &tech = host.getTech();
    techName = tech;
    techValue = 0;
    // Emptied before the name check, or a refused tech tree would keep the factions of the one
    // before it.
    factionCRCList.clear();
    if (!HostSettingsCheck::isPlainContentName(tech)) return;
    const std::vector<std::string> roots = Config::getInstance().getPathListForType(ptTechs, "");
    // Must be set before the loop: factionCRC() asks techDiffers(), which reads this value.
    techValue = cachedThenFresh(roots, "/" + tech + "/*", host.getTechCRC());
    for (const std::string &faction : factions) {
        if (isSpecialFaction(faction) || !HostSettingsCheck::isPlainContentName(faction)) continue;
        factionCRCList.emplace_back(faction, factionCRC(roots, tech, faction, host));
    }
}

uint32_t LobbyContentCheck::factionCRC(const std::vector<std::string> &roots, const std::string &tech,
                                       const std::string &faction, const GameSettings &host) const {
    const std::string search = "/" + tech + "/factions/" + faction + "/*";
    const int64_t generated = getFolderTreeContentsCheckSumRecursivelyLastGenerated(roots, search, contentFilter);
    // A time of 0 counts as old, and so does an age of exactly one day: at 86399 seconds the cache
    // is still used, at 86400 it is not.
    const bool oldCache = generated == 0 || std::time(nullptr) - generated >= factionCacheMaxAgeSeconds;
    const bool techDisagrees = techDiffers(host);
    uint32_t sum =
        getFolderTreeContentsCheckSumRecursively(roots, search, contentFilter, nullptr, oldCache || techDisagrees);
    if (sum == 0) sum = getFolderTreeContentsCheckSumRecursively(roots, search, contentFilter, nullptr, true);
    const GameSettings::FactionCrc *hosts = findFaction(host.getFactionCRCList(), faction);
    // A difference is believed only after a sum taken past the cache, since a stale entry could
    // otherwise name a faction whose files agree. A faction the host does not list keeps the sum
    // it has.
    if (hosts != nullptr && hosts->second != sum) {
        sum = getFolderTreeContentsCheckSumRecursively(roots, search, contentFilter, nullptr, true);
    }
    return sum;
}

void LobbyContentCheck::refreshMap(const std::string &map) {
    mapName = map;
    mapValue = 0;
    if (!HostSettingsCheck::isPlainContentName(map)) return;
    const std::string path = Config::getMapPath(map, "", false);
    if (path.empty()) return;
    Shared::Util::Checksum checksum;
    checksum.addFile(path);
    mapValue = checksum.getSum();
}

// Translations come with downloaded content: each piece of the report is
// filled through the checked format, never handed to printf.
std::vector<std::string> LobbyContentCheck::factionReport(Lang &lang, const std::string &language,
                                                          const GameSettings::FactionCrcList &local,
                                                          const GameSettings::FactionCrcList &host) {
    const std::string header =
        CheckedTextFormat::formatLanguageText(lang, "MismatchedFactions", language,
                                              "The following factions are mismatched: [%d here][%d at the host]",
                                              {static_cast<int>(local.size()), static_cast<int>(host.size())}) +
        " - ";
    ReportLines report(header);
    for (const GameSettings::FactionCrc &faction : host) {
        const GameSettings::FactionCrc *mine = findFaction(local, faction.first);
        if (mine != nullptr && mine->second == faction.second) continue;
        if (mine != nullptr) {
            // A text that is still empty holds 0 characters, so the first faction only starts a
            // line. With the English header the text is far past 10 from then on, and each further
            // changed faction gets a line of its own.
            report.add(faction.first, report.current().size() >= reportShortLine);
        } else {
            report.add(CheckedTextFormat::formatLanguageText(lang, "MismatchedFactionsMissing", language,
                                                             "%s (missing)", {faction.first}),
                       report.current().size() > reportLongLine);
        }
    }
    for (const GameSettings::FactionCrc &faction : local) {
        // Factions on both sides were handled in the loop above, so only names the host lacks
        // remain.
        if (findFaction(host, faction.first) != nullptr) continue;
        report.add(CheckedTextFormat::formatLanguageText(lang, "MismatchedFactionsExtra", language, "%s (extra)",
                                                         {faction.first}),
                   report.current().size() > reportLongLine);
    }
    return report.finish();
}

}}  // namespace Zorvan::Game
