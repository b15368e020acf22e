/*
 * Turns a message's type byte into a new, default-constructed message object that the caller owns.
 * A single switch picks the class, and nothing from the wire except the type is looked at here, so
 * filling the object is left to its own receive. A byte that matches no case ends in an exception,
 * so the returned pointer is never null.
 */
#include "network/network_message_factory.h"

#include "network/network_message_command_list.h"
#include "network/network_message_highlight_cell.h"
#include "network/network_message_intro.h"
#include "network/network_message_launch.h"
#include "network/network_message_loading_status.h"
#include "network/network_message_mark_cell.h"
#include "network/network_message_ping.h"
#include "network/network_message_quit.h"
#include "network/network_message_ready.h"
#include "network/network_message_synch_network_game_data.h"
#include "network/network_message_synch_network_game_data_file_crc_check.h"
#include "network/network_message_synch_network_game_data_file_get.h"
#include "network/network_message_synch_network_game_data_status.h"
#include "network/network_message_text.h"
#include "network/network_message_un_mark_cell.h"
#include "network/player_index_message.h"
#include "network/switch_setup_request.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

std::unique_ptr<NetworkMessage> createEmptyNetworkMessage(int8_t type) {
    switch (type) {
    case nmtIntro:
        return std::make_unique<NetworkMessageIntro>();
    case nmtPing:
        return std::make_unique<NetworkMessagePing>();
    case nmtReady:
        return std::make_unique<NetworkMessageReady>();
    case nmtLaunch:
    // Two type values share one class, and the constructor is given neither of them. The new
    // object therefore cannot tell which byte selected it, and a caller that needs the difference
    // must keep the byte.
    case nmtBroadCastSetup:
        return std::make_unique<NetworkMessageLaunch>();
    case nmtCommandList:
        // Built with the default frame count of -1 and no commands. The real values come with the
        // receive.
        return std::make_unique<NetworkMessageCommandList>();
    case nmtText:
        return std::make_unique<NetworkMessageText>();
    case nmtQuit:
        return std::make_unique<NetworkMessageQuit>();
    case nmtSynchNetworkGameData:
        return std::make_unique<NetworkMessageSynchNetworkGameData>();
    case nmtSynchNetworkGameDataStatus:
        return std::make_unique<NetworkMessageSynchNetworkGameDataStatus>();
    case nmtSynchNetworkGameDataFileCRCCheck:
        return std::make_unique<NetworkMessageSynchNetworkGameDataFileCRCCheck>();
    case nmtSynchNetworkGameDataFileGet:
        return std::make_unique<NetworkMessageSynchNetworkGameDataFileGet>();
    case nmtSwitchSetupRequest:
        return std::make_unique<SwitchSetupRequest>();
    case nmtPlayerIndexMessage:
        return std::make_unique<PlayerIndexMessage>();
    case nmtLoadingStatus:
        return std::make_unique<NetworkMessageLoadingStatus>();
    case nmtMarkCell:
        return std::make_unique<NetworkMessageMarkCell>();
    case nmtUnMarkCell:
        return std::make_unique<NetworkMessageUnMarkCell>();
    case nmtHighlightCell:
        return std::make_unique<NetworkMessageHighlightCell>();
    default:
        // The int8_t is promoted to int by to_string, so the text shows a number and not a
        // character: byte 0xFF is reported as -1.
        throw Shared::Platform::talvor_runtime_error("Invalid message type: " + std::to_string(type));
    }
}

}}  // namespace Zorvan::Game
