// A player who comes back or joins a running match: the return to its old
// slot, the join marks, and the Ready of the start barrier or of a joiner.
#include "network/connection_slot.h"
#include "network/host_log.h"
#include "network/network_message_ready.h"
#include "network/server_interface.h"
#include "network/session_key.h"
#include "platform/common/chrono.h"

using Shared::Platform::MutexLocker;
using Shared::PlatformCommon::currentTime;

namespace Zorvan { namespace Game {

void ConnectionSlot::markJoiningRunningMatch() {
    gotIntro = true;
    lagCheckExempt = true;
    joiningRunningMatch = true;
    ready = false;
    joinReadySent = false;
}

void ConnectionSlot::markReadyForMatch() {
    ready = true;
    lagCheckExempt = false;
    joinReadySent = false;
}

void ConnectionSlot::handleRejoin(const std::string &uuid, const std::string &returnedSecret) {
    // The unique id is seen by every client: a player is moved back only when
    // it also returns the secret its old slot gave it. Anyone else who names
    // that id joins as a new player.
    ConnectionSlot *previous = serverInterface->findSlotForRejoin(uuid, returnedSecret);
    const bool runningMatchJoin = serverInterface->getMatchStarted() && serverInterface->getAllowInGameJoin();
    if (previous != nullptr && previous != this) {
        const int from = getPlayerIndex();
        const int to = previous->getPlayerIndex();
        // The marks go on this object, which holds the connection and after
        // the switch stands at the player's old index.
        if (serverInterface->switchSlot(from, to)) {
            // A secret serves one return: the player now holds this
            // connection's.
            previous->forgetRejoinSecret();
            if (runningMatchJoin) {
                markJoiningRunningMatch();
                rejoinedSlot = true;
            }
        }
        return;
    }
    if (serverInterface->findSlotForUUID(uuid, true) != nullptr) {
        logSlotLine("Player [" + getName() + "] names the unique id of a player who left but not its rejoin secret: "
                "joins as a new player");
    }
    if (runningMatchJoin) {
        markJoiningRunningMatch();
        rejoinedSlot = true;
    }
}

bool ConnectionSlot::holdsRejoinSecret(const std::string &secret) const {
    MutexLocker lock(textMutex, CODE_AT_LINE);
    return rejoinSecretsMatch(rejoinSecret, secret);
}

void ConnectionSlot::forgetRejoinSecret() {
    MutexLocker lock(textMutex, CODE_AT_LINE);
    rejoinSecret.clear();
}

void ConnectionSlot::handleReady() {
    NetworkMessageReady readyMessage;
    if (!receiveMessage(&readyMessage)) {
        closeForIncompleteRecord(nmtReady);
        return;
    }
    if (joiningRunningMatch) {
        NetworkMessageReady answer(0);
        sendMessage(&answer);
        setSocketReadMode(true);
        currentFrameCount = serverInterface->getCurrentFrameCount();
        currentLagCount = 0;
        lastCommandListTime = currentTime();
        ready = true;
        lagCheckExempt = false;
        joiningRunningMatch = false;
        joinReadySent = false;
    } else {
        readyToResume = true;
    }
}

}}  // namespace Zorvan::Game
