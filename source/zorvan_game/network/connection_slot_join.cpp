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
    playedInMatch = true;
}

void ConnectionSlot::handleRejoin(const std::string &uuid, const std::string &returnedSecret) {
    const bool runningMatchJoin = serverInterface->getMatchStarted() && serverInterface->getAllowInGameJoin();
    if (takesBackOwnSlot(uuid, returnedSecret)) {
        if (runningMatchJoin) {
            markJoiningRunningMatch();
            rejoinedSlot = true;
        }
        return;
    }
    // The unique id is seen by every client: a player is moved back only when
    // it also returns the secret its old slot gave it. Anyone else who names
    // that id joins as a new player.
    ConnectionSlot *previous = serverInterface->findSlotForRejoin(uuid, returnedSecret);
    if (previous != nullptr && previous != this) {
        const int from = getPlayerIndex();
        const int to = previous->getPlayerIndex();
        // The marks go on this object, which holds the connection and after
        // the switch stands at the player's old index.
        if (serverInterface->switchSlot(from, to)) {
            // A secret serves one return: the player now holds this
            // connection's. The slot this connection came in on stays kept
            // for its own absent player, if it had one.
            const AbsentPlayer keptHere = takeAbsentPlayer();
            previous->forgetRejoinSecret();
            previous->adoptAbsentPlayer(keptHere);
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
    // A new player came in on a slot kept for an absent one because no other
    // slot was free: the seat is the new player's now.
    if (!takeAbsentPlayer().uuid.empty()) {
        logSlotLine("Player [" + getName() + "] takes the seat of a player who left the match: no other seat was free");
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
    playedInMatch = false;
}

bool ConnectionSlot::isKeptForAbsentPlayer() {
    if (!playedInMatch || isConnected()) {
        return false;
    }
    MutexLocker lock(textMutex, CODE_AT_LINE);
    return !playerUUID.empty() && !rejoinSecret.empty();
}

void ConnectionSlot::setAbsentPlayerAsideLocked() {
    if (absentPlayer.uuid.empty() && playedInMatch && !playerUUID.empty() && !rejoinSecret.empty()) {
        absentPlayer = AbsentPlayer{name, playerUUID, rejoinSecret};
    }
}

void ConnectionSlot::restoreAbsentPlayer() { adoptAbsentPlayer(takeAbsentPlayer()); }

bool ConnectionSlot::takesBackOwnSlot(const std::string &uuid, const std::string &returnedSecret) {
    MutexLocker lock(textMutex, CODE_AT_LINE);
    if (absentPlayer.uuid.empty() || absentPlayer.uuid != uuid ||
        !rejoinSecretsMatch(absentPlayer.secret, returnedSecret)) {
        return false;
    }
    absentPlayer = AbsentPlayer();
    return true;
}

ConnectionSlot::AbsentPlayer ConnectionSlot::takeAbsentPlayer() {
    MutexLocker lock(textMutex, CODE_AT_LINE);
    AbsentPlayer taken = absentPlayer;
    absentPlayer = AbsentPlayer();
    return taken;
}

void ConnectionSlot::adoptAbsentPlayer(const AbsentPlayer &player) {
    if (player.uuid.empty()) {
        return;
    }
    MutexLocker lock(textMutex, CODE_AT_LINE);
    name = player.name;
    playerUUID = player.uuid;
    rejoinSecret = player.secret;
    playedInMatch = true;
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
        playedInMatch = true;
    } else {
        readyToResume = true;
    }
}

}}  // namespace Zorvan::Game
