// The lobby's saved setups, and the points where the clients' slot requests
// and the master-server announcement meet the lobby.
#include "menu/lobby/menu_state_custom_game.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>

#include "facilities/game_paths.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "network/connection_slot.h"
#include "network/network_manager.h"
#include "network/player_name.h"
#include "network/server_interface.h"
#include "network/switch_setup_request.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "util/error_reason.h"

using Shared::Platform::MutexLocker;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

const char *const setupsFolderName = "setups/";
const char *const setupExtension = ".qvg";
const char *const lastSetupFile = "lastCustomGameSettings.qvg";

Shared::Graphics::Vec3f white() { return Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f); }

// Names the file systems the game runs on refuse or treat as devices,
// whatever follows a dot.
bool isReservedDeviceName(const std::string &name) {
    std::string stem = name.substr(0, name.find('.'));
    for (char &c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char *reserved : {"CON", "PRN", "AUX", "NUL"}) {
        if (stem == reserved) return true;
    }
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
           stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

std::string MenuStateCustomGame::savedSetupFolderFor(const std::string &userDataRoot) {
    std::string folder = userDataRoot;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder + setupsFolderName;
}

std::string MenuStateCustomGame::safeSetupName(const std::string &typed) {
    const std::string::size_type first = typed.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    std::string name = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
    for (char &c : name) {
        const unsigned char code = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || code < 0x20 || code == 0x7f) c = '_';
    }
    if (name[0] == '.') name[0] = '_';
    if (isReservedDeviceName(name)) name.insert(0, "_");
    return name;
}

bool MenuStateCustomGame::loadGameSettings(const std::string &fileName) {
    GameSettings settings;
    const SetupLoad outcome = loadGameSettingsFromFile(fileName, settings);
    if (outcome == SetupLoad::refused) return false;
    if (settings.getMap().empty()) copyToGameSettings(&settings, false);
    // A lobby without its server has nobody to hand a setup to.
    if (ServerInterface *server = NetworkManager::getInstance().getServerInterface(false)) {
        server->setGameSettings(&settings, false);
    }
    TaskLocks locks = lockTaskThreads(CODE_AT_LINE);
    if (checkBoxPublishServer.getValue()) needToRepublishToMasterserver = true;
    if (hasNetworkGameSettings()) {
        needToSetChangedGameSettings = true;
        lastSetChangedGameSettings = std::time(nullptr);
    }
    releaseLocks(locks);
    return outcome == SetupLoad::applied;
}

MenuStateCustomGame::SetupLoad MenuStateCustomGame::loadGameSettingsFromFile(const std::string &fileName,
                                                                             GameSettings &settings) {
    GameSettings backup;
    copyToGameSettings(&backup, false);
    try {
        if (!CoreData::getInstance().loadGameSettingsFromFile(fileName, settings)) {
            console.addLine("Cannot load '" + fileName + "'", false, -1, white());
            return SetupLoad::refused;
        }
        keepHostHumanSlot(settings);
        if (headlessServerMode) {
            for (int index = 0; index < slotCount; ++index) {
                if (settings.getFactionControl(index) == ctHuman) settings.setFactionControl(index, ctNetwork);
            }
        }
        const std::string unknown = unknownContentOf(settings);
        if (!unknown.empty()) {
            console.addLine("Cannot load '" + fileName + "', " + unknown, false, -1, white());
            return SetupLoad::refused;
        }
        setupUIFromGameSettings(settings);
        return SetupLoad::applied;
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__,
                                 __FUNCTION__, __LINE__, error.what());
        showMessageBox("Cannot load '" + fileName + "': " + Shared::Util::errorReason(error), "Error", false);
        setupUIFromGameSettings(backup);
        settings = backup;
        return SetupLoad::restored;
    }
}

// A setup saved with the host on another slot keeps the host a player here:
// unless the file's Human entry lands on a slot this lobby also plays at.
void MenuStateCustomGame::keepHostHumanSlot(GameSettings &settings) {
    bool fileHumanFits = false;
    for (int index = 0; index < slotCount; ++index) {
        if (settings.getFactionControl(index) != ctHuman) continue;
        if (!isNetworkControl(index) || labelPlayerNames[index].getText().empty()) fileHumanFits = true;
    }
    if (fileHumanFits) return;
    for (int slot = 0; slot < slotCount; ++slot) {
        if (controlOf(slot) != ctHuman) continue;
        settings.setFactionControl(slot, ctHuman);
        settings.setNetworkPlayerName(slot, getHumanPlayerName(-1));
    }
}

std::string MenuStateCustomGame::unknownContentOf(const GameSettings &settings) const {
    const auto lacks = [](const std::vector<std::string> &list, const std::string &name) {
        return std::find(list.begin(), list.end(), name) == list.end();
    };
    if (lacks(playerSortedMaps[0], settings.getMap())) return "map unknown ('" + settings.getMap() + "')";
    if (lacks(tilesetFiles, settings.getTileset())) return "tileset unknown ('" + settings.getTileset() + "')";
    if (lacks(techTreeFiles, settings.getTech())) return "techtree unknown ('" + settings.getTech() + "')";
    return "";
}

void MenuStateCustomGame::saveGameSettings(const std::string &fileName) {
    GameSettings settings;
    copyToGameSettings(&settings);
    CoreData::getInstance().saveGameSettingsToFile(fileName, settings, checkBoxAdvanced.getValue() ? 1 : 0);
}

void MenuStateCustomGame::refreshSavedSetupList() {
    savedSetupFilenames.clear();
    if (Shared::PlatformCommon::isdir(savedSetupFolder)) {
        Shared::PlatformCommon::findAll(savedSetupFolder + "*" + setupExtension, savedSetupFilenames, true, false);
    }
    std::sort(savedSetupFilenames.begin(), savedSetupFilenames.end());
    savedSetupFilenames.insert(savedSetupFilenames.begin(), text("LastSetup"));
    comboBoxLoadSetup.setItems(savedSetupFilenames);
}

void MenuStateCustomGame::saveSetupFromLabel() {
    GameSettings settings;
    copyToGameSettings(&settings, false);
    int players = 0;
    for (int index = 0; index < settings.getFactionCount(); ++index) {
        const ControlType control = settings.getFactionControl(index);
        if (control == ctNetwork || control == ctNetworkUnassigned || control == ctHuman) ++players;
    }
    const std::string typed = safeSetupName(labelSaveSetupName.getText());
    labelSaveSetupName.setText(typed);
    const std::string name = typed.empty() ? safeSetupName(std::to_string(players) + "_" + settings.getMap()) : typed;
    if (name.empty() || name == text("LastSetup")) return;
    const std::string file = setupsFolderName + name + setupExtension;
    saveGameSettings(file);
    console.addLine("--> " + file, false, -1, white());
    refreshSavedSetupList();
    comboBoxLoadSetup.setSelectedItem(name, false);
}

void MenuStateCustomGame::loadSelectedSetup() {
    const std::string name = comboBoxLoadSetup.getSelectedItem();
    if (name.empty()) return;
    const std::string file = name == text("LastSetup") ? std::string(lastSetupFile)
                                                       : setupsFolderName + name + setupExtension;
    if (loadGameSettings(file)) console.addLine("<-- " + file, false, -1, white());
}

void MenuStateCustomGame::deleteSelectedSetup() {
    const std::string name = comboBoxLoadSetup.getSelectedItem();
    if (name.empty() || name == text("LastSetup")) return;
    const int index = comboBoxLoadSetup.getSelectedItemIndex();
    const std::string file = name + setupExtension;
    const bool removed = Shared::PlatformCommon::removeFile(savedSetupFolder + file);
    refreshSavedSetupList();
    if (static_cast<int>(savedSetupFilenames.size()) > index) {
        comboBoxLoadSetup.setSelectedItemIndex(index, false);
    } else {
        comboBoxLoadSetup.setSelectedItem(text("LastSetup"), false);
    }
    console.addLine(removed ? "X " + file : "Cannot delete '" + file + "'", false, -1, white());
}

bool MenuStateCustomGame::isSwitchRequestInScope(int slot, bool onlyNetworkUnassigned) const {
    if (!onlyNetworkUnassigned) return true;
    return controlOf(slot) == ctNetworkUnassigned || (slot >= mapInfo.players && controlOf(slot) == ctNetwork);
}

// The faction a client asks for, or "" when it asks for none or for one it
// lacks itself ("DataMissing" in its own language).
std::string MenuStateCustomGame::requestedFaction(const SwitchSetupRequest &request, ConnectionSlot *slot) {
    const std::string faction = request.getSelectedFactionName();
    if (faction.empty() || slot == nullptr || faction == "???DataMissing???") return "";
    if (faction == Lang::getInstance().getString("DataMissing", slot->getLanguage())) return "";
    return faction;
}

void MenuStateCustomGame::switchSetupForSlots(SwitchSetupRequest **switchSetupRequests,
                                              ServerInterface *serverInterface, int startIndex, int endIndex,
                                              bool onlyNetworkUnassigned) {
    if (switchSetupRequests == nullptr || serverInterface == nullptr) return;
    startIndex = std::max(startIndex, 0);
    endIndex = std::min(endIndex, static_cast<int>(slotCount));
    // The server stores new requests under this lock from its own threads:
    // the ones taken are taken out whole, and applied after it is dropped.
    std::unique_ptr<SwitchSetupRequest> taken[slotCount];
    {
        MutexLocker requestsLock(serverInterface->getSwitchSetupRequestsMutex(), CODE_AT_LINE);
        for (int slot = startIndex; slot < endIndex; ++slot) {
            if (switchSetupRequests[slot] == nullptr || !isSwitchRequestInScope(slot, onlyNetworkUnassigned)) continue;
            taken[slot].reset(switchSetupRequests[slot]);
            switchSetupRequests[slot] = nullptr;
        }
    }
    for (int slot = startIndex; slot < endIndex; ++slot) {
        if (taken[slot] == nullptr || !isNetworkControl(slot)) continue;
        try {
            applySwitchRequest(slot, *taken[slot]);
        } catch (const std::exception &error) {
            SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__,
                                     __FUNCTION__, __LINE__, error.what());
        }
    }
}

// A request speaks for the player of the slot it arrived on, and only for
// it: everything it names is checked before any control changes.
void MenuStateCustomGame::applySwitchRequest(int slot, const SwitchSetupRequest &request) {
    ServerInterface *server = NetworkManager::getInstance().getServerInterface(true);
    const int target = request.getToSlotIndex() == -1 ? slot : request.getToSlotIndex();
    // A peer's request that the controls cannot hold is one line in the log,
    // not a program fault with its stack.
    if (target < 0 || target >= slotCount) throw Shared::Platform::talvor_runtime_error("slot out of range", true);
    const std::string faction = requestedFaction(request, server->getSlot(slot, true));
    if (!faction.empty() && !listBoxFactions[target].hasItem(faction)) {
        throw Shared::Platform::talvor_runtime_error("faction not in the list: " + faction, true);
    }
    const int team = request.getToTeam();
    if (team != -1 && (team < 0 || team >= listBoxTeams[target].getItemCount())) {
        throw Shared::Platform::talvor_runtime_error("team out of range: " + std::to_string(team), true);
    }
    // A request without a name of its own keeps the one the row shows.
    const std::string name = requestedPlayerName(request.getNetworkPlayerName(), otherRowNames(target, slot));

    if (target != slot) {
        if (!isNetworkControl(target) || !server->switchSlot(slot, target)) return;
        if (!faction.empty()) listBoxFactions[target].setSelectedItem(faction);
        if (team != -1) listBoxTeams[target].setSelectedItemIndex(team);
        if (!name.empty()) labelPlayerNames[target].setText(name);
        if (controlOf(slot) == ctNetworkUnassigned) {
            server->removeSlot(slot, -1);
            listBoxControls[slot].setSelectedItemIndex(ctClosed);
            setSlotRowVisible(slot, slot + 1 <= mapInfo.players);
        }
        return;
    }
    if (!faction.empty()) listBoxFactions[slot].setSelectedItem(faction);
    if (team != -1) listBoxTeams[slot].setSelectedItemIndex(team);
    if ((request.getSwitchFlags() & SwitchSetupRequest::ssrft_NetworkPlayerName) != 0 && !name.empty()) {
        labelPlayerNames[slot].setText(name);
    }
}

// A name a joiner asks for or brings, as the host shows it: within the name
// rule, and numbered when another player's row already shows it (the row the
// player moves from is its own). A joiner whose name names nobody (empty,
// only spaces, a mark such as "???") is shown as "Player", numbered.
std::string MenuStateCustomGame::hostedPlayerName(const std::string &asked, int slot, int fromSlot) const {
    return shownPlayerName(asked, otherRowNames(slot, fromSlot), Lang::getInstance().getString("Player"));
}

// The names the other rows show: all but the row's own and the one its
// player moves from.
std::vector<std::string> MenuStateCustomGame::otherRowNames(int slot, int fromSlot) const {
    std::vector<std::string> others;
    for (int other = 0; other < slotCount; ++other) {
        if (other != slot && other != fromSlot && !labelPlayerNames[other].getText().empty()) {
            others.push_back(labelPlayerNames[other].getText());
        }
    }
    return others;
}

// A headless server whose last client left starts the next group of players
// from the shipped network setup, not from what the last administrator left.
void MenuStateCustomGame::resetHeadlessSetupWhenEmpty() {
    if (!headlessServerMode) return;
    ServerInterface *server = NetworkManager::getInstance().getServerInterface(true);
    bool clientPresent = false;
    for (int slot = 0; slot < slotCount && !clientPresent; ++slot) {
        if (!isNetworkControl(slot)) continue;
        ConnectionSlot *connection = server->getSlot(slot, true);
        clientPresent = connection != nullptr && connection->isConnected();
    }
    if (!clientPresent && headlessHadClients) {
        const std::string file = getGameReadWritePath(gamePathKindData) + "data/defaultNetworkGameSetup.qvg";
        if (Shared::PlatformCommon::isFileReadable(file)) loadGameSettings(file);
    }
    headlessHadClients = clientPresent;
}

}}  // namespace Zorvan::Game
