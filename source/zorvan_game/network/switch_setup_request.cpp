/*
 * Carries a lobby request between its typed getters and the fixed record that the base class sends
 * and receives. The constructors fill the data, fields() tells the base class which members make
 * up the message, and the two overrides wrap the base transfer with an optional trace line.
 */
#include "network/switch_setup_request.h"

#include <cstdio>

#include "platform/sdl/thread.h"

namespace Zorvan { namespace Game {

SwitchSetupRequest::SwitchSetupRequest() : NetworkMessageFixedRecord(nmtSwitchSetupRequest) {}

SwitchSetupRequest::SwitchSetupRequest(const std::string &selectedFactionName, int currentSlotIndex,
                                       int toSlotIndex, int toTeam, const std::string &networkPlayerName,
                                       int networkPlayerStatus, int switchFlags, const std::string &language)
    : NetworkMessageFixedRecord(nmtSwitchSetupRequest) {
    copyToTextField(data.selectedFactionName, selectedFactionName);
    // The slots, team, status and flags are narrowed to one signed byte, so callers must stay
    // within -128 to 127. The -1 for no change survives the cast; 200 would arrive as -56.
    data.currentSlotIndex = static_cast<int8_t>(currentSlotIndex);
    data.toSlotIndex = static_cast<int8_t>(toSlotIndex);
    data.toTeam = static_cast<int8_t>(toTeam);
    copyToTextField(data.networkPlayerName, networkPlayerName);
    data.networkPlayerStatus = static_cast<int8_t>(networkPlayerStatus);
    data.switchFlags = static_cast<int8_t>(switchFlags);
    copyToTextField(data.language, language);
}

bool SwitchSetupRequest::receive(Shared::Platform::Socket *socket) {
    const bool result = NetworkMessageFixedRecord::receive(socket);
    // Traced after the transfer, because only then does the data hold the name that came in. The
    // line is printed for a failed receive too.
    printNameWhenVerbose("receive");
    return result;
}

void SwitchSetupRequest::send(Shared::Platform::Socket *socket) {
    printNameWhenVerbose("send");
    NetworkMessageFixedRecord::send(socket);
}

void SwitchSetupRequest::printNameWhenVerbose(const char *function) const {
    if (Shared::Platform::Thread::isVerboseEnabled()) {
        std::printf("In [%s::%s Line %d] data.networkPlayerName [%s]\n", __FILE__, function, __LINE__,
                    getNetworkPlayerName().c_str());
    }
}

NetworkMessageFields SwitchSetupRequest::fields() {
    // The message type leads, followed by the members of Data in their declared order. A member
    // added to Data has to be listed here as well, or the base class does not learn of it.
    return {NetworkMessageField(&messageType),          NetworkMessageField(data.selectedFactionName),
            NetworkMessageField(&data.currentSlotIndex),    NetworkMessageField(&data.toSlotIndex),
            NetworkMessageField(&data.toTeam),              NetworkMessageField(data.networkPlayerName),
            NetworkMessageField(&data.networkPlayerStatus), NetworkMessageField(&data.switchFlags),
            NetworkMessageField(data.language)};
}

}}  // namespace Zorvan::Game
