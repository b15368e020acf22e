#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "platform/posix/ftp_client_validation_interface.h"

namespace Zorvan { namespace Game {

// The host's answers to its file server: which peers are players of the game
// (the addresses of the eight slots' sockets, registered by each slot once its
// client passed the handshake), and which files those players may fetch. The
// game server (ServerInterface) is built on it.
class ServerFileAccess : public Shared::Platform::FTPClientValidationInterface {
public:
    static const int SLOT_COUNT = 8;

    // disableUncompressedTilesetXfer: the setting
    // "DisableFTPServerXferUncompressedTilesets".
    explicit ServerFileAccess(bool disableUncompressedTilesetXfer = false);

    // The IPv4 address (host byte order) of the player connected on a slot; 0
    // for a slot without a connection. Another address (another player)
    // takes back what the slot was offered, and the session's secret.
    void setSlotAddress(int slotIndex, uint32_t ip);
    // The secret the host gave the session on the slot (its greeting's), which
    // that player alone knows: its logins to the "temp" account give it as
    // their password.
    void setSlotSessionSecret(int slotIndex, const std::string &secret);
    // The players of the two slots changed places (a switch): what the file
    // server knows of each session, and what it was offered, goes with it.
    void swapSlots(int firstSlot, int secondSlot);
    // The folder the "temp" account serves.
    void setTempFolder(const std::string &folder);
    // The host put the file (a plain name in the temp folder) there for the
    // player on the slot; the "temp" account serves it only to that slot's
    // session (its address and its secret), and no other file.
    void offerTempFile(int slotIndex, const std::string &fileName);
    // Whether the player on a slot has asked for what it was last offered
    // (the file server has begun to send it).
    bool getTempFileFetchBegun(int slotIndex);

    // True when the address is that of one of the slots' players.
    bool isTrustedClient(uint32_t clientIp) override;
    // Of the "temp" account a player gets only the files offered to its
    // slot. Tilesets that are not packed as archives are served only to peers
    // on the host's own network (same first three address parts as one of the
    // host's addresses), and to nobody when the setting says so; everything
    // else is served.
    bool isClientAllowedToGetFile(uint32_t clientIp, const char *accountName, const char *realPath) override;
    // As above; of the "temp" account only with the login password of the
    // session the file was offered to (without one nothing of it is served).
    bool isSessionAllowedToGetFile(uint32_t clientIp, const char *accountName, const char *loginPassword,
                                   const char *realPath) override;

    // Whether the dotted address shares its first three parts with one of the
    // host's own addresses.
    static bool isOnLocalNetwork(const std::string &clientIp);

private:
    // The slot whose session was offered the file; -1 for none.
    int offeredTempFileSlot(uint32_t clientIp, const std::string &loginPassword, const std::string &realPath);

    const bool disableUncompressedTilesetXfer;
    std::mutex slotMutex[SLOT_COUNT];
    uint32_t slotAddress[SLOT_COUNT] = {};
    std::set<std::string> offeredTempFiles[SLOT_COUNT];
    std::string slotSessionSecret[SLOT_COUNT];
    bool tempFileFetchBegun[SLOT_COUNT] = {};
    std::mutex tempFolderMutex;
    std::string tempFolder;
};

}}  // namespace Zorvan::Game
