// The lobby's announcement on the internet game list: the main thread takes a
// snapshot of the controls, the publishing task sends it and judges the reply.
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>

#include "facilities/game_util.h"
#include "global/config.h"
#include "menu/lobby/menu_state_custom_game.h"
#include "network/connection_slot.h"
#include "network/network_manager.h"
#include "network/server_interface.h"
#include "platform/common/base_thread.h"
#include "platform/sdl/thread.h"
#include "util/http_client.h"
#include "util/system_flags.h"
#include "util/error_reason.h"

using Shared::Platform::MutexLocker;
using Shared::PlatformCommon::BaseThread;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// The keys too long to be kept inside a text: made once, so that filling the
// record again while it waits for the task allocates nothing.
const std::string compileDateKey = "binaryCompileDate";
const std::string connectedClientsKey = "connectedClients";
const std::string externalPortKey = "externalconnectport";

}  // namespace

void MenuStateCustomGame::publishToMasterserver() {
    ServerInterface *server = NetworkManager::getInstance().getServerInterface();
    MutexLocker lock(publishToMasterserverThread != nullptr ? publishToMasterserverThread->getOwnerValid() : nullptr,
                     CODE_AT_LINE);
    // The same keys every time: filled in place, the entries and their texts
    // are kept from one update to the next until the task takes them.

    int activeSlots = 0;
    int networkSlots = 0;
    int connectedClients = 0;
    for (int slot = 0; slot < mapInfo.players && slot < slotCount; ++slot) {
        const int control = controlOf(slot);
        if (control != ctClosed) ++activeSlots;
        if (control == ctNetwork || control == ctNetworkUnassigned) {
            ++networkSlots;
            ConnectionSlot *connection = server->getSlot(slot, true);
            if (connection != nullptr && connection->isConnected()) ++connectedClients;
        } else if (control == ctHuman) {
            ++networkSlots;
            ++connectedClients;
        }
    }

    Config &config = Config::getInstance();
    const auto selectedEntry = [](const GraphicListBox &list, const std::vector<std::string> &files) {
        const int index = list.getSelectedItemIndex();
        return index >= 0 && index < static_cast<int>(files.size()) ? files[index] : std::string();
    };
    publishToServerInfo["uuid"] = currentPlayerId();
    publishToServerInfo["zorvanVersion"] = getGameVersion();
    if (publishedPlatform.empty()) publishedPlatform = getPlatformNameString() + "-" + getRevisionString();
    publishToServerInfo["platform"] = publishedPlatform;
    publishToServerInfo[compileDateKey] = getCompileDateTime();
    // The record's game name and identifier are these two, as the settings
    // copy takes them.
    publishToServerInfo["serverTitle"] = labelGameName.getText();
    publishToServerInfo["tech"] = selectedEntry(listBoxTechTree, techTreeFiles);
    publishToServerInfo["map"] = getCurrentMapFile();
    publishToServerInfo["tileset"] = selectedEntry(listBoxTileset, tilesetFiles);
    publishToServerInfo["activeSlots"] = std::to_string(activeSlots);
    publishToServerInfo["networkSlots"] = std::to_string(networkSlots);
    publishToServerInfo[connectedClientsKey] = std::to_string(connectedClients);
    publishToServerInfo[externalPortKey] =
        config.getString("PortExternal", config.getString("PortServer", "61357").c_str());
    publishToServerInfo["privacyPlease"] = config.getBool("PrivacyPlease", "false") ? "1" : "0";
    publishToServerInfo["gameStatus"] = networkSlots <= connectedClients ? "1" : "0";
    publishToServerInfo["gameUUID"] = gameUUID;
    publishToServerInfoFilled = true;
}

std::string MenuStateCustomGame::masterServerRequest(const std::string &base,
                                                     const std::map<std::string, std::string> &pairs) {
    std::string request = base;
    if (!request.empty() && request.back() != '/' && request.back() != '\\') request += "/";
    request += "addServerInfo.php?";
    bool first = true;
    for (const auto &pair : pairs) {
        if (!first) request += "&";
        first = false;
        request += pair.first + "=" + Shared::Util::escapeURL(pair.second);
    }
    return request;
}

void MenuStateCustomGame::simpleTaskForMasterServer(BaseThread *callingThread) {
    try {
        std::string request;
        {
            MutexLocker lock(callingThread->getOwnerValid(), CODE_AT_LINE);
            if (!lock.isValidMutex() || callingThread->getQuitStatus()) return;
            const bool republish = needToRepublishToMasterserver && publishToServerInfoFilled;
            needToRepublishToMasterserver = false;
            if (!publishToServerInfoFilled) return;
            publishToServerInfoFilled = false;
            // Copied value by value: the same keys every time, so the entries
            // of both records stay and the texts keep their storage.
            for (const auto &entry : publishToServerInfo) publishedServerInfo[entry.first] = entry.second;
            if (!republish || callingThread->getQuitStatus()) return;
            // Without a master server there is no one to tell: the request
            // would name "addServerInfo.php" as a host.
            const std::string masterServer = Config::getInstance().getString("Masterserver", "");
            if (masterServer.empty()) return;
            request = masterServerRequest(masterServer, publishedServerInfo);
            if (SystemFlags::VERBOSE_MODE_ENABLED) std::printf("The Lobby request is:\n%s\n", request.c_str());
            if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
                SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line %d] the request is:\n%s\n",
                                         __FILE__, __FUNCTION__, __LINE__, request.c_str());
            }
        }
        // No lock on the wire: a slow or silent master server holds up
        // neither the lobby's frames nor its leaving, and its own time limit
        // ends the request.
        Shared::Util::HttpLimits limits = SystemFlags::getHTTPLimits();
        limits.lowSpeedSeconds = masterServerRequestSeconds;
        limits.maxTransferSeconds = masterServerRequestSeconds;
        CURL *handle = SystemFlags::initHTTP();
        const Shared::Util::HttpResponse response = SystemFlags::getHTTP(request, handle, -1, limits);
        SystemFlags::cleanupHTTP(&handle);
        const std::string reply = response.transferred() ? response.body : response.errorText;

        MutexLocker lock(callingThread->getOwnerValid(), CODE_AT_LINE);
        if (!lock.isValidMutex() || callingThread->getQuitStatus()) return;
        if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
            SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line %d] the result is:\n'%s'\n",
                                     __FILE__, __FUNCTION__, __LINE__, reply.c_str());
        }
        judgeMasterServerReply(reply);
    } catch (const std::exception &error) {
        // Taken again: the error may come while no lock is held, and a lobby
        // that went away meanwhile must not be touched.
        MutexLocker lock(callingThread->getOwnerValid(), CODE_AT_LINE);
        if (!lock.isValidMutex()) return;
        reportError(__FUNCTION__, __LINE__, error.what());
        if (!callingThread->getQuitStatus()) {
            showGeneralError = true;
            generalErrorToShow = Shared::Util::errorReason(error);
        }
    }
}

// Called with the task lock held.
void MenuStateCustomGame::judgeMasterServerReply(const std::string &reply) {
    if (reply == "OK") return;
    const std::time_t now = std::time(nullptr);
    if (masterServerErrorStart > 0 && std::difftime(now, masterServerErrorStart) > masterServerErrorGraceSeconds) {
        showMasterserverError = true;
        masterServerErrorToShow = reply.empty() ? "No Reply" : reply;
        return;
    }
    if (masterServerErrorStart == 0) masterServerErrorStart = now;
    SystemFlags::handleDebug(SystemFlags::debugError,
                             "In [%s::%s Line %d] error checking response from masterserver elapsed seconds = %.2f "
                             "/ %d\nResponse:\n%s\n",
                             __FILE__, __FUNCTION__, __LINE__, std::difftime(now, masterServerErrorStart),
                             static_cast<int>(masterServerErrorGraceSeconds), reply.c_str());
    needToRepublishToMasterserver = true;
}

}}  // namespace Zorvan::Game
