// What a client asks of the lobby: a launch or set-up (a joiner's, or the
// administrator's), and a slot switch.
#include "facilities/game_util.h"
#include "global/checked_text_format.h"
#include "global/config.h"
#include "global/lang.h"
#include "network/admin_slot_check.h"
#include "network/connection_slot.h"
#include "network/player_name.h"
#include "network/host_log.h"
#include "network/network_message_launch.h"
#include "network/network_message_text.h"
#include "network/network_text_format.h"
#include "network/server_interface.h"
#include "network/switch_setup_request.h"
#include "util/talvor_runtime_error.h"

using Shared::Platform::MutexLocker;
using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

// False comes back only once the connection has been given up, by close() or for an incomplete
// record; true means the message was dealt with, even when its settings were refused or too few
// players are connected. The session is checked before the message body is read, so a sender that
// is neither joiner nor administrator is cut off with its record unread.
bool ConnectionSlot::handleLaunchRequest(NetworkMessageType type) {
    GameSettings *serverSettings = serverInterface->getGameSettings();
    if (serverSettings == nullptr || (!joiningRunningMatch && !isAdminSession())) {
        logSlotLine("Client has invalid admin sessionid for player [" + getName() + "]");
        close();
        return false;
    }
    NetworkMessageLaunch launch;
    if (!receiveMessage(&launch, type)) {
        closeForIncompleteRecord(type);
        return false;
    }
    // A record that arrived whole but carries another type leaves this method as an exception, not
    // as a false result.
    if (launch.getMessageType() != nmtLaunch && launch.getMessageType() != nmtBroadCastSetup) {
        throw talvor_runtime_error("Invalid networkMessageLaunch.getMessageType() = " +
                                   std::to_string(launch.getMessageType()));
    }
    // A joiner skips the slot check because the settings it sends are not taken over: further down
    // only its own faction's entry changes. A refused administrator has already been answered
    // inside the call, hence true.
    if (!joiningRunningMatch && !takesAdminSlots(launch)) return true;
    const int minimumPlayers = Config::getInstance().getInt("MinHeadlessPlayersRequired", "2");
    // Only a launch is held back; a set-up passes with any number of players. With the default of
    // 2 and one counted slot, 1 < 2 sends the text and leaves the connection open for another try.
    if (!joiningRunningMatch && type == nmtLaunch && !ready &&
        serverInterface->getConnectedSlotCount(true) < minimumPlayers) {
        Lang &lang = Lang::getInstance();
        for (const std::string &playerLanguage : serverSettings->getUniqueNetworkPlayerLanguages()) {
            // The number goes in by text substitution, not through a printf-style call, so a
            // language file's wording is never used as a format string here.
            const std::string text =
                lang.hasString("HeadlessAdminRequiresMorePlayers", playerLanguage)
                    ? lang.getString("HeadlessAdminRequiresMorePlayers", playerLanguage)
                    : std::string("You must have have at least %d player(s) connected to start this game!");
            serverInterface->sendTextMessage(substitutePlaceholder(text, "%d", std::to_string(minimumPlayers), 4095),
                                             -1, lang.isLanguage(playerLanguage), playerLanguage, getPlayerIndex());
        }
        return true;
    }
    if (!joiningRunningMatch) {
        GameSettings received;
        launch.fillGameSettings(&received);
        serverInterface->broadcastGameSetup(&received, true);
        if (type == nmtLaunch) {
            serverInterface->setClientRequestedLaunch(true);
        }
    } else if (type == nmtLaunch) {
        // An index outside 0 to maxPlayers - 1 leaves the settings alone, yet the broadcast and
        // the flag below still follow. The entry is written through the server's own settings
        // pointer before the broadcast, so that the peers receive it with the joiner already
        // entered as a network player.
        const int faction = ownFactionIndex();
        if (faction >= 0 && faction < GameConstants::maxPlayers) {
            serverSettings->setFactionControl(faction, ctNetwork);
            serverSettings->setNetworkPlayerName(faction, getName());
            serverSettings->setNetworkPlayerUUID(faction, getPlayerUUID());
            serverSettings->setNetworkPlayerPlatform(faction, getPlatform());
            if (serverSettings->getNetworkPlayerStatuses(faction) == 4) {
                serverSettings->setNetworkPlayerStatuses(faction, 0);
            }
        }
        serverInterface->broadcastGameSetup(serverSettings, true);
        joinLaunchReceived = true;
    }
    return true;
}

// The administrator's set-up is refused whole when it would close or take
// over a slot a connected player holds: the administrator is told why and
// sent the host's settings again, so that its lobby shows them once more.
bool ConnectionSlot::takesAdminSlots(const NetworkMessageLaunch &launch) {
    GameSettings received;
    launch.fillGameSettings(&received);
    bool connected[GameConstants::maxPlayers];
    for (int slot = 0; slot < GameConstants::maxPlayers; ++slot) {
        connected[slot] = serverInterface->isClientConnected(slot);
    }
    // An empty reason is the only sign of acceptance. The check judges the whole set-up against
    // the connections sampled just above, so nothing of a refused set-up is applied.
    const std::string reason = AdminSlotCheck(connected).reasonToRefuse(received);
    if (reason.empty()) return true;
    logSlotLine("The administrator's settings from player [" + getName() + "] were refused: " + reason);
    // Language files come with downloaded content: the text is filled only
    // through the checked format.
    const std::string told = CheckedTextFormat::formatLanguageText(
        Lang::getInstance(), "HeadlessAdminSlotChangeRefused", getLanguage(), "The server refused the change: %s",
        {reason});
    NetworkMessageText refusal(told, -1, -1, "");
    sendMessage(&refusal);
    GameSettings current;
    {
        // The server lock covers just the copy; the message is built and sent from the copy, so a
        // slow client cannot hold up others that need the lock.
        MutexLocker serverLock(serverInterface->getServerAccessMutex(), CODE_AT_LINE);
        current = *serverInterface->getGameSettings();
    }
    NetworkMessageLaunch again(current, nmtBroadCastSetup);
    sendMessage(&again);
    return false;
}

// The record is read before any lock is taken, so a client that sends slowly does not block the
// server. The locks are then taken in the order server access, switch requests, text, the second
// being released before the third.
void ConnectionSlot::handleSwitchRequest() {
    SwitchSetupRequest received;
    if (!receiveMessage(&received)) {
        closeForIncompleteRecord(nmtSwitchSetupRequest);
        return;
    }
    MutexLocker serverLock(serverInterface->getServerAccessMutex(), CODE_AT_LINE);
    const int self = getPlayerIndex();
    // A client may ask only for the slot it sits on: a request naming slot 5 that arrives on slot
    // 3 is logged and dropped, and the connection stays open.
    if (received.getCurrentSlotIndex() != self) {
        logSlotLine("Dropped a switch request for slot " + std::to_string(received.getCurrentSlotIndex()) +
                " sent on slot " + std::to_string(self));
        return;
    }
    {
        MutexLocker lock(serverInterface->getSwitchSetupRequestsMutex(), CODE_AT_LINE);
        SwitchSetupRequest *stored = serverInterface->getSwitchSetupRequest(self);
        // Each slot keeps one request object. It is created on the first request and overwritten
        // by later ones, so the newest request replaces one still waiting.
        if (stored == nullptr) {
            stored = new SwitchSetupRequest();
            serverInterface->setSwitchSetupRequest(self, stored);
        }
        *stored = received;
    }
    networkPlayerStatus = received.getNetworkPlayerStatus();
    MutexLocker lock(textMutex, CODE_AT_LINE);
    // An open seat's mark is no name: the name the player brought stays.
    const std::string asked = fittedPlayerName(received.getNetworkPlayerName());
    // A mark that names no player keeps the old name, but the status and language of the same
    // request are still taken over.
    if (namesAPlayer(asked)) name = asked;
    language = received.getNetworkPlayerLanguage();
}

}}  // namespace Zorvan::Game
