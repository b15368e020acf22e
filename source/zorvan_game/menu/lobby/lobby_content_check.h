#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "global/game_settings.h"

namespace Zorvan { namespace Game {

class Lang;

// The joining player's own CRCs of the map, tileset and tech tree the host
// names, and of each faction of that tech tree, compared with the CRCs the
// host put into its settings. A folder CRC is taken only when the name
// changes, and from the CRC cache first: the cache is bypassed for a result
// of 0, for a disagreement with the host, or for an old cache entry. A name
// that is not one plain folder name is never looked up and keeps a CRC of 0,
// which never counts as a mismatch (the content counts as missing).
class LobbyContentCheck {
public:
    // A faction whose cache is older than this is summed again.
    static constexpr int64_t factionCacheMaxAgeSeconds = 86400;
    // A report line is finished before a changed faction once it holds this
    // many characters, and before a missing or extra one once it holds more
    // than the long length.
    static constexpr size_t reportShortLine = 10;
    static constexpr size_t reportLongLine = 110;

    // The local CRCs of the content host names. factions are the faction
    // folder names of the local copy of its tech tree (special entries such as
    // "*Random*" are skipped).
    void refresh(const GameSettings &host, const std::vector<std::string> &factions);
    // Names are forgotten, so the next refresh sums everything again (after a
    // download or an administrator's change).
    void forget();

    bool mapDiffers(const GameSettings &host) const { return differs(mapValue, host.getMapCRC()); }
    bool tilesetDiffers(const GameSettings &host) const { return differs(tilesetValue, host.getTilesetCRC()); }
    bool techDiffers(const GameSettings &host) const { return differs(techValue, host.getTechCRC()); }
    bool anyDiffers(const GameSettings &host) const {
        return mapDiffers(host) || tilesetDiffers(host) || techDiffers(host);
    }

    uint32_t getMapCRC() const { return mapValue; }
    uint32_t getTilesetCRC() const { return tilesetValue; }
    uint32_t getTechCRC() const { return techValue; }
    const GameSettings::FactionCrcList &getFactionCRCList() const { return factionCRCList; }

    // The lines that tell which factions differ, in language: factions the
    // host has with another CRC, factions the host has and this copy lacks,
    // and factions only this copy has. Empty when both lists agree.
    static std::vector<std::string> factionReport(Lang &lang, const std::string &language,
                                                  const GameSettings::FactionCrcList &local,
                                                  const GameSettings::FactionCrcList &host);

private:
    // A host that gives no CRC (0) did not sum that content, which tells
    // nothing about this copy.
    static bool differs(uint32_t local, uint32_t host) { return local != 0 && host != 0 && local != host; }
    void refreshTileset(const std::string &tileset, uint32_t hostCRC);
    void refreshTech(const GameSettings &host, const std::vector<std::string> &factions);
    void refreshMap(const std::string &map);
    uint32_t factionCRC(const std::vector<std::string> &techRoots, const std::string &tech,
                        const std::string &faction, const GameSettings &host) const;

    std::string tilesetName;
    uint32_t tilesetValue = 0;
    std::string techName;
    uint32_t techValue = 0;
    std::string mapName;
    uint32_t mapValue = 0;
    GameSettings::FactionCrcList factionCRCList;
};

}}  // namespace Zorvan::Game
