#pragma once

#include <cstdint>
#include <memory>

#include "network/network_message.h"

namespace Zorvan { namespace Game {

// The empty message of the class a type byte names, ready for its receive
// (types 4 and 12 both give the launch message). Any byte that names no
// message (0, 19 and above, the negative ones) raises talvor_runtime_error
// "Invalid message type: " and the number: a receiver cannot know how long
// such a message is, so it cannot read on.
std::unique_ptr<NetworkMessage> createEmptyNetworkMessage(int8_t type);

}}  // namespace Zorvan::Game
