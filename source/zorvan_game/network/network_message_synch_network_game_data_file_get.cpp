/*
 * Builds a file request whose record is the type byte and the name in a fixed-size text field.
 */
#include "network/network_message_synch_network_game_data_file_get.h"

namespace Zorvan { namespace Game {

NetworkMessageSynchNetworkGameDataFileGet::NetworkMessageSynchNetworkGameDataFileGet(const std::string &fileName)
    : NetworkMessageFixedRecord(nmtSynchNetworkGameDataFileGet) {
    // The parameter hides the member, hence this->.
    copyToTextField(this->fileName, fileName);
}

NetworkMessageFields NetworkMessageSynchNetworkGameDataFileGet::fields() {
    return {NetworkMessageField(&messageType), NetworkMessageField(fileName)};
}

}}  // namespace Zorvan::Game
