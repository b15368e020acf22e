#pragma once

#include <cstdint>
#include <string>

namespace Zorvan { namespace Game {

// The child's end of the link to the shim process that owns the Steam
// connection: the shim starts the game with two inherited pipe ends whose
// numbers come in STEAMSHIM_READHANDLE and STEAMSHIM_WRITEHANDLE. Both ways
// carry frames of one length byte L (1 to 255), a code byte and L - 1 bytes
// of payload; numbers are little-endian, texts end with their NUL.
//
// One link per process, used from the main thread only.

enum SteamShimCommand {
    SHIMCMD_BYE = 0,
    SHIMCMD_PUMP = 1,
    SHIMCMD_REQUESTSTATS = 2,
    SHIMCMD_STORESTATS = 3,
    SHIMCMD_SETACHIEVEMENT = 4,
    SHIMCMD_GETACHIEVEMENT = 5,
    SHIMCMD_RESETSTATS = 6,
    SHIMCMD_SETSTATI = 7,
    SHIMCMD_GETSTATI = 8,
    SHIMCMD_SETSTATF = 9,
    SHIMCMD_GETSTATF = 10,
    SHIMCMD_GETPERSONANAME = 11,
    SHIMCMD_GETCURRENTGAMELANGUAGE = 12
};

enum SteamShimEventType {
    SHIMEVENT_BYE = 0,
    SHIMEVENT_STATSRECEIVED = 1,
    SHIMEVENT_STATSSTORED = 2,
    SHIMEVENT_SETACHIEVEMENT = 3,
    SHIMEVENT_GETACHIEVEMENT = 4,
    SHIMEVENT_RESETSTATS = 5,
    SHIMEVENT_SETSTATI = 6,
    SHIMEVENT_GETSTATI = 7,
    SHIMEVENT_SETSTATF = 8,
    SHIMEVENT_GETSTATF = 9,
    SHIMEVENT_GETPERSONANAME = 10,
    SHIMEVENT_GETCURRENTGAMELANGUAGE = 11
};

// One decoded event; the pump hands out the same record each time, valid
// until the next pump.
struct SteamShimEvent {
    int type = SHIMEVENT_BYE;
    int okay = 1;
    int ivalue = 0;
    float fvalue = 0.0f;
    uint64_t epochsecs = 0;
    std::string name;  // at most 255 bytes
};

// Opens the link on the two numbers of the environment; false when either is
// missing, not 1 to 63 characters of decimal digits, or zero.
bool steamShimInit();
// Says good-bye to the shim and closes both ends.
void steamShimDeinit();
bool steamShimIsOpen();

// The commands. Each does nothing while the link is closed; a name that
// would not fit in one frame is not sent.
void steamShimRequestStats();
void steamShimStoreStats();
void steamShimSetAchievement(const std::string &name, bool enable);
void steamShimGetAchievement(const std::string &name);
void steamShimResetStats(bool alsoAchievements);
void steamShimSetStatI(const std::string &name, int32_t value);
void steamShimGetStatI(const std::string &name);
void steamShimSetStatF(const std::string &name, float value);
void steamShimGetStatF(const std::string &name);
void steamShimGetPersonaName();
void steamShimGetCurrentGameLanguage();

// Takes in what the shim has sent, without waiting, and hands out the next
// complete event, or null when there is none (then, with nothing buffered, it
// asks the shim to pump its callbacks). A read that fails or finds the shim's
// end closed closes the link.
const SteamShimEvent *steamShimPump();

}}  // namespace Zorvan::Game
