/*
 * Builds the answer from three CRCs and a file list, and names the header fields that the base
 * class sends and reads.
 */
#include "network/network_message_synch_network_game_data_status.h"

namespace Zorvan { namespace Game {

NetworkMessageSynchNetworkGameDataStatus::NetworkMessageSynchNetworkGameDataStatus()
    : NetworkMessageSynchFileList(nmtSynchNetworkGameDataStatus) {}

NetworkMessageSynchNetworkGameDataStatus::NetworkMessageSynchNetworkGameDataStatus(
    uint32_t mapCRC, uint32_t tilesetCRC, uint32_t techCRC, const Shared::PlatformCommon::FileChecksumList &techFiles)
    : NetworkMessageSynchFileList(nmtSynchNetworkGameDataStatus) {
    data.mapCRC = mapCRC;
    data.tilesetCRC = tilesetCRC;
    data.techCRC = techCRC;
    // Also sets techCRCFileCount; for an empty list that is 0, and the header is the whole
    // message.
    setEntries(techFiles);
}

NetworkMessageFields NetworkMessageSynchNetworkGameDataStatus::headerFields() {
    return {NetworkMessageField(&messageType), NetworkMessageField(&data.mapCRC),
            NetworkMessageField(&data.tilesetCRC), NetworkMessageField(&data.techCRC),
            NetworkMessageField(&techCRCFileCount)};
}

}}  // namespace Zorvan::Game
