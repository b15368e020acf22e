#pragma once

#include <string>

#include "global/game_settings.h"

namespace Zorvan { namespace Game {

// What a joining player's lobby takes over from the host's settings. The
// host's numbers index the lobby's eight slot rows, its nine map groups and
// its lists, and its names become folder names: each is checked before use.
class HostSettingsCheck {
public:
    // The resource multipliers 0.5 ... 4.9 in steps of 0.1.
    static constexpr int multiplierCount = GameSettings::resourceMultiplierCount;
    // The map groups: all maps, then maps for 1 ... 8 players.
    static constexpr int mapGroupCount = 9;

    // Whether the settings as a whole can be shown: a faction count of the
    // slots and a map group that exists. `problem` says why not.
    static bool isUsable(const GameSettings &settings, std::string *problem);
    // Whether one faction of usable settings can fill a slot row: its start
    // location, control, team and multiplier inside their lists.
    static bool isSlotUsable(const GameSettings &settings, int factionIndex, std::string *problem);
    // A content name the lobby may look up, offer for download or hash: one
    // plain folder or file name without shell characters.
    static bool isPlainContentName(const std::string &name);
};

}}  // namespace Zorvan::Game
