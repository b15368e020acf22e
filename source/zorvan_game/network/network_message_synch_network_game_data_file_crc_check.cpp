/*
 * Carries one step of the file check as a fixed record: the constructors set the values and
 * fields() gives the base class their order.
 */
#include "network/network_message_synch_network_game_data_file_crc_check.h"

namespace Zorvan { namespace Game {

// Leaves the numbers at 0 and the name empty until a receive fills them.
NetworkMessageSynchNetworkGameDataFileCRCCheck::NetworkMessageSynchNetworkGameDataFileCRCCheck()
    : NetworkMessageFixedRecord(nmtSynchNetworkGameDataFileCRCCheck) {}

NetworkMessageSynchNetworkGameDataFileCRCCheck::NetworkMessageSynchNetworkGameDataFileCRCCheck(
    uint32_t totalFileCount, uint32_t fileIndex, uint32_t fileCRC, const std::string &fileName)
    : NetworkMessageFixedRecord(nmtSynchNetworkGameDataFileCRCCheck) {
    data.totalFileCount = totalFileCount;
    data.fileIndex = fileIndex;
    data.fileCRC = fileCRC;
    copyToTextField(data.fileName, fileName);
}

NetworkMessageFields NetworkMessageSynchNetworkGameDataFileCRCCheck::fields() {
    // This order is the record's layout, so both peers must list the same fields alike.
    return {NetworkMessageField(&messageType), NetworkMessageField(&data.totalFileCount),
            NetworkMessageField(&data.fileIndex), NetworkMessageField(&data.fileCRC),
            NetworkMessageField(data.fileName)};
}

}}  // namespace Zorvan::Game
