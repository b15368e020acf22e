/*
 * Adds orders to the queue requestedCommands and copies them out again with a key frame, each time
 * under the mutex from getServerAccessMutex.
 */
#include "network/game_network_interface.h"

#include "platform/sdl/mutex.h"

namespace Zorvan { namespace Game {

void GameNetworkInterface::addRequestedCommand(const NetworkCommand *command, bool insertAtStart) {
    Shared::Platform::MutexLocker lock(getServerAccessMutex(), CODE_AT_LINE);
    if (insertAtStart) {
        requestedCommands.insert(requestedCommands.begin(), *command);
    } else {
        requestedCommands.push_back(*command);
    }
}

// An empty list returns before the mutex is touched; otherwise one insert keeps the batch
// together, with no other order added under the mutex in between.
void GameNetworkInterface::addRequestedCommands(const std::vector<NetworkCommand> &commands) {
    if (commands.empty()) {
        return;
    }
    Shared::Platform::MutexLocker lock(getServerAccessMutex(), CODE_AT_LINE);
    requestedCommands.insert(requestedCommands.end(), commands.begin(), commands.end());
}

std::vector<FramedNetworkCommand> GameNetworkInterface::getCommandsInFlight(int nextKeyFrame) {
    std::vector<FramedNetworkCommand> inFlight;
    Shared::Platform::MutexLocker lock(getServerAccessMutex(), CODE_AT_LINE);
    inFlight.reserve(requestedCommands.size());
    for (const NetworkCommand &record : requestedCommands) {
        // Every waiting order gets the same key frame, and the queue itself is left unchanged.
        inFlight.push_back(FramedNetworkCommand{nextKeyFrame, record});
    }
    return inFlight;
}

}}  // namespace Zorvan::Game
