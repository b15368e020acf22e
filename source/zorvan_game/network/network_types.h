#pragma once

#include <cstdint>

namespace Zorvan { namespace Game {

// The type byte that opens every message on the wire. 0 means "no message";
// every value from maxNetworkMessageType on, and every negative one, is not a
// message a peer may send.
enum NetworkMessageType : int8_t {
    nmtInvalid = 0,
    nmtIntro = 1,
    nmtPing = 2,
    nmtReady = 3,
    nmtLaunch = 4,
    nmtCommandList = 5,
    nmtText = 6,
    nmtQuit = 7,
    nmtSynchNetworkGameData = 8,
    nmtSynchNetworkGameDataStatus = 9,
    nmtSynchNetworkGameDataFileCRCCheck = 10,
    nmtSynchNetworkGameDataFileGet = 11,
    nmtBroadCastSetup = 12,
    nmtSwitchSetupRequest = 13,
    nmtPlayerIndexMessage = 14,
    nmtLoadingStatus = 15,
    nmtMarkCell = 16,
    nmtUnMarkCell = 17,
    nmtHighlightCell = 18,
    maxNetworkMessageType = 19
};

// The type of a message built empty, still to be filled by a receive; it
// never travels.
const int8_t nmtEmptyMessage = -1;

inline bool isValidNetworkMessageType(int8_t type) { return type > nmtInvalid && type < maxNetworkMessageType; }

// The message's name as the protocol's description gives it, for the
// player's and the log's texts; "unknown" for a type that names none.
inline const char *networkMessageTypeName(int type) {
    static const char *const names[] = {"unknown",      "Intro",         "Ping",           "Ready",
                                        "Launch",       "CommandList",   "Text",           "Quit",
                                        "content check", "content check", "content check", "content check",
                                        "settings",     "SwitchSetupRequest", "PlayerIndex", "LoadingStatus",
                                        "MarkCell",     "UnMarkCell",    "HighlightCell"};
    return type > nmtInvalid && type < maxNetworkMessageType ? names[type] : names[0];
}

}}  // namespace Zorvan::Game
