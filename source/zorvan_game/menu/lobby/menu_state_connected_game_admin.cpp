// The headless server's administrator edits the server's settings from the
// joining player's lobby: the shared choices, the slot control rows with the
// resource multipliers that follow them, the slot table written into the
// settings sent to the server, and the start.
#include "menu/lobby/menu_state_connected_game.h"

#include <exception>

#include "facilities/game_util.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "map/map_preview.h"
#include "menu/lobby/host_settings_check.h"
#include "network/client_interface.h"
#include "sound/sound_renderer.h"
#include "util/system_flags.h"

namespace Zorvan { namespace Game {

using Shared::Util::SystemFlags;

namespace {

// The resource multiplier list runs from "0.5" in steps of 0.1.
constexpr int multiplierIndexOfOne = 5;
// The name the host gives a network slot nobody holds.
const char *const unheldNetworkName = "???";

bool isComputerControl(int control) {
    return control != ctClosed && control != ctNetwork && control != ctNetworkUnassigned && control != ctHuman;
}

// The faction of the settings at a slot, or -1.
int factionAtSlot(const GameSettings &settings, int slot) {
    for (int faction = 0; faction < settings.getFactionCount() && faction < GameSettings::slotCount; ++faction) {
        if (settings.getStartLocationIndex(faction) == slot) return faction;
    }
    return -1;
}

}  // namespace

int MenuStateConnectedGame::defaultResourceMultiplierIndex(int control) {
    // The host's defaults: a weaker computer gathers less, a stronger more.
    switch (control) {
    case ctCpuEasy:
    case ctNetworkCpuEasy:
        return 0;
    case ctCpuUltra:
    case ctNetworkCpuUltra:
        return 10;
    case ctCpuMega:
    case ctNetworkCpuMega:
        return 20;
    default:
        return multiplierIndexOfOne;
    }
}

int MenuStateConnectedGame::ownSlot() const {
    const int own = shownSettings.getThisFactionIndex();
    if (!shownSettingsValid || own < 0 || own >= shownSettings.getFactionCount() ||
        !HostSettingsCheck::isSlotUsable(shownSettings, own, nullptr)) {
        return -1;
    }
    return shownSettings.getStartLocationIndex(own);
}

bool MenuStateConnectedGame::isHeldByPerson(const GameSettings &settings, int slot) {
    const int faction = factionAtSlot(settings, slot);
    if (faction < 0) return false;
    // A player beyond a smaller map stays connected as "NetworkUnassigned".
    const ControlType control = settings.getFactionControl(faction);
    if (control != ctNetwork && control != ctNetworkUnassigned) return false;
    const std::string &name = settings.getNetworkPlayerName(faction);
    return !name.empty() && name != unheldNetworkName;
}

// The player count of the map the administrator has chosen (or the host's
// map): only that many slots may hold players. The header is read once per
// map file.
void MenuStateConnectedGame::refreshMapPlayerCount() {
    const std::string map = chosenMapFile();
    const std::string file = HostSettingsCheck::isPlainContentName(map) ? Config::getMapPath(map, "", false) : "";
    if (file == mapPlayersFile) return;
    mapPlayersFile = file;
    mapPlayers = 0;
    if (file.empty()) return;
    try {
        Shared::Map::MapInfo info;
        if (Shared::Map::MapPreview::loadMapInfo(file, &info, "", "", false)) mapPlayers = info.players;
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "Lobby: the map's header could not be read: %s\n",
                                 error.what());
    }
}

void MenuStateConnectedGame::showAdminSlotControls(const GameSettings &settings) {
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        const int faction = factionAtSlot(settings, slot);
        const int multiplier = faction >= 0 ? settings.getResourceMultiplierIndex(faction) : multiplierIndexOfOne;
        slotResourceMultiplier[slot] =
            multiplier >= 0 && multiplier < listBoxRMultiplier[slot].getItemCount() ? multiplier : multiplierIndexOfOne;
        listBoxRMultiplier[slot].setSelectedItemIndex(slotResourceMultiplier[slot]);
        listBoxRMultiplier[slot].setVisible(faction >= 0 && isComputerControl(settings.getFactionControl(faction)));
    }
    showSlotControlsEditable();
}

// The administrator steps the control of any free slot of the map; the own
// slot and a slot a connected person holds stay as they are (the host
// refuses such a change too).
void MenuStateConnectedGame::showSlotControlsEditable() {
    const bool admin = isHeadlessAdmin();
    // The map's player count also bounds the seats anyone may take.
    refreshMapPlayerCount();
    const int own = ownSlot();
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        listBoxControls[slot].setEditable(admin && slot < mapPlayers && slot != own &&
                                          !isHeldByPerson(shownSettings, slot));
    }
}

void MenuStateConnectedGame::updateResourceMultiplier(int slot) {
    slotResourceMultiplier[slot] = defaultResourceMultiplierIndex(listBoxControls[slot].getSelectedItemIndex());
    listBoxRMultiplier[slot].setSelectedItemIndex(slotResourceMultiplier[slot]);
    listBoxRMultiplier[slot].setVisible(isComputerControl(listBoxControls[slot].getSelectedItemIndex()));
}

// A click on another slot's control row. The same arrow is clicked again to
// step over "NetworkUnassigned" (only the host gives it, to a player beyond
// the map) and "Human" (the administrator is a player of its own slot only),
// in either direction.
bool MenuStateConnectedGame::mouseClickAdminControls(int x, int y) {
    for (int slot = 0; slot < mapPlayers && slot < GameSettings::slotCount; ++slot) {
        GraphicListBox &list = listBoxControls[slot];
        if (!list.getEditable() || !list.mouseClick(x, y, "")) continue;
        if (list.getSelectedItemIndex() == ctNetworkUnassigned) list.mouseClick(x, y, "");
        if (list.getSelectedItemIndex() == ctHuman) list.mouseClick(x, y, "");
        if (list.getSelectedItemIndex() == ctNetworkUnassigned) list.mouseClick(x, y, "");
        updateResourceMultiplier(slot);
        markAdminChange();
        return true;
    }
    return false;
}

// Before the settings go out: a slot a connected person holds stays a
// network slot whatever a loaded setup put there (the server would refuse the
// whole change), an open network slot of the map is "Network", one beyond the
// map's player count "NetworkUnassigned".
void MenuStateConnectedGame::fitSlotControlsToMap() {
    refreshMapPlayerCount();
    ClientInterface *client = clientInterface();
    const int own = ownSlot();
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        GraphicListBox &list = listBoxControls[slot];
        const int control = list.getSelectedItemIndex();
        if (slot != own && client != nullptr && isHeldByPerson(*client->getGameSettings(), slot) &&
            control != ctNetwork && control != ctNetworkUnassigned) {
            list.setSelectedItemIndex(ctNetwork);
        }
        if (slot < mapPlayers && list.getSelectedItemIndex() == ctNetworkUnassigned) {
            list.setSelectedItemIndex(ctNetwork);
        } else if (slot >= mapPlayers && list.getSelectedItemIndex() == ctNetwork) {
            list.setSelectedItemIndex(ctNetworkUnassigned);
        }
    }
}

// The slot table as the rows show it: the occupied slots first, in slot
// order, then the closed ones. What a row does not show (a network player's
// name and identity, a faction nobody chose) comes from the same slot of the
// settings written over, never from whatever faction index held it before.
void MenuStateConnectedGame::copySlotsToGameSettings(GameSettings &settings) const {
    const GameSettings base = settings;
    Config &config = Config::getInstance();
    Lang &lang = Lang::getInstance();
    const std::string computerName = text("AI");
    int faction = 0;
    int computers = 0;
    int own = -1;
    const auto writeCommon = [&](int slot, int baseFaction, bool observerRule) {
        const int chosen = listBoxFactions[slot].getSelectedItemIndex();
        const bool listed = chosen >= 0 && chosen < static_cast<int>(factionFiles.size());
        std::string type = baseFaction >= 0 ? base.getFactionTypeName(baseFaction) : std::string(randomFactionName);
        if (listed && (adminFactionEdited[slot] || baseFaction < 0)) type = factionFiles[chosen];
        settings.setFactionTypeName(faction, type);
        const int team = listBoxTeams[slot].getSelectedItemIndex();
        settings.setTeam(faction, team >= 0 && team <= observerTeamIndex ? team
                                  : baseFaction >= 0                     ? base.getTeam(baseFaction)
                                                                         : slot);
        if (observerRule && type == observerFactionName) settings.setTeam(faction, observerTeamIndex);
        settings.setStartLocationIndex(faction, slot);
    };
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        const int control = listBoxControls[slot].getSelectedItemIndex();
        if (!isValidControlType(control) || control == ctClosed) continue;
        const int baseFaction = factionAtSlot(base, slot);
        const bool wasNetwork = baseFaction >= 0 && (base.getFactionControl(baseFaction) == ctNetwork ||
                                                     base.getFactionControl(baseFaction) == ctNetworkUnassigned);
        settings.setFactionControl(faction, static_cast<ControlType>(control));
        writeCommon(slot, baseFaction, true);
        settings.setResourceMultiplierIndex(faction, slotResourceMultiplier[slot]);
        settings.setNetworkPlayerName(faction, "");
        settings.setNetworkPlayerUUID(faction, "");
        settings.setNetworkPlayerPlatform(faction, "");
        settings.setNetworkPlayerStatuses(faction, npstNone);
        settings.setNetworkPlayerLanguages(faction, "");
        if (control == ctHuman) {
            own = faction;
            ClientInterface *client = clientInterface();
            settings.setNetworkPlayerName(faction, client != nullptr ? client->getHumanPlayerName()
                                                                     : base.getNetworkPlayerName(baseFaction));
            settings.setNetworkPlayerUUID(faction, config.getString("PlayerId", ""));
            settings.setNetworkPlayerPlatform(faction, getPlatformNameString());
            settings.setNetworkPlayerStatuses(faction, getSelectedPlayerStatus());
            settings.setNetworkPlayerLanguages(faction, lang.getLanguage());
            settings.setResourceMultiplierIndex(faction, multiplierIndexOfOne);
        } else if (isComputerControl(control)) {
            settings.setNetworkPlayerName(faction, computerName + std::to_string(++computers));
        } else if (wasNetwork) {
            // The player (or the open seat) of this slot stays as the host
            // named it.
            settings.setNetworkPlayerName(faction, base.getNetworkPlayerName(baseFaction));
            settings.setNetworkPlayerUUID(faction, base.getNetworkPlayerUUID(baseFaction));
            settings.setNetworkPlayerPlatform(faction, base.getNetworkPlayerPlatform(baseFaction));
            settings.setNetworkPlayerStatuses(faction, base.getNetworkPlayerStatuses(baseFaction));
            settings.setNetworkPlayerLanguages(faction, base.getNetworkPlayerLanguages(baseFaction));
        }
        ++faction;
    }
    const int occupied = faction;
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        const int control = listBoxControls[slot].getSelectedItemIndex();
        if (isValidControlType(control) && control != ctClosed) continue;
        settings.setFactionControl(faction, ctClosed);
        writeCommon(slot, factionAtSlot(base, slot), false);
        settings.setResourceMultiplierIndex(faction, multiplierIndexOfOne);
        settings.setNetworkPlayerStatuses(faction, npstNone);
        settings.setNetworkPlayerName(faction, "Closed");
        settings.setNetworkPlayerUUID(faction, "");
        settings.setNetworkPlayerPlatform(faction, "");
        settings.setNetworkPlayerLanguages(faction, "");
        ++faction;
    }
    settings.setFactionCount(occupied);
    if (own >= 0) settings.setThisFactionIndex(own);
    // The server sees its clients' own slots as network slots.
    for (int index = 0; index < occupied; ++index) {
        if (settings.getFactionControl(index) == ctHuman) settings.setFactionControl(index, ctNetwork);
    }
}

bool MenuStateConnectedGame::isHeadlessAdmin() const {
    ClientInterface *client = clientInterface();
    return client != nullptr && client->isConnected() && client->getGameSettingsReceived() &&
           client->isMasterserverAdmin();
}

void MenuStateConnectedGame::markAdminChange() {
    adminSettingsPending = true;
    adminChangeTime = std::time(nullptr);
}

// An administrator's click on the shared choices or on another player's row.
bool MenuStateConnectedGame::mouseClickAdmin(int x, int y) {
    if (mouseClickAdminOptions(x, y)) return true;
    if (listBoxTileset.mouseClick(x, y, "") || listBoxFogOfWar.mouseClick(x, y, "")) {
        showSlotControlsEditable();
        markAdminChange();
        return true;
    }
    if (checkBoxAllowObservers.mouseClick(x, y)) {
        // The faction lists gain or lose the observer entry; an observer
        // row nobody changed goes back to the server's faction.
        const std::string tech = currentFactionName;
        std::vector<int> selected;
        for (const GraphicListBox &list : listBoxFactions) selected.push_back(list.getSelectedItemIndex());
        reloadFactions(tech);
        for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
            if (selected[slot] >= 0 && selected[slot] < static_cast<int>(factionFiles.size())) {
                listBoxFactions[slot].setSelectedItemIndex(selected[slot]);
            }
        }
        markAdminChange();
        return true;
    }
    if (listBoxTechTree.mouseClick(x, y, "")) {
        const int chosen = listBoxTechTree.getSelectedItemIndex();
        if (chosen >= 0 && chosen < static_cast<int>(techTreeFiles.size())) reloadFactions(techTreeFiles[chosen]);
        for (bool &edited : adminFactionEdited) edited = true;
        markAdminChange();
        return true;
    }
    if (mouseClickAdminControls(x, y)) return true;
    const int own = shownSettings.getThisFactionIndex();
    for (int faction = 0; faction < shownSettings.getFactionCount(); ++faction) {
        if (faction == own || !HostSettingsCheck::isSlotUsable(shownSettings, faction, nullptr)) continue;
        const int slot = shownSettings.getStartLocationIndex(faction);
        if (listBoxFactions[slot].mouseClick(x, y, "")) {
            // A computer player cannot observe.
            const ControlType control = shownSettings.getFactionControl(faction);
            if (listBoxFactions[slot].getSelectedItem() == observerFactionName && control >= ctCpuEasy &&
                control <= ctCpuMega) {
                listBoxFactions[slot].setSelectedItemIndex(0);
            }
            adminFactionEdited[slot] = true;
            markAdminChange();
            return true;
        }
        if (listBoxTeams[slot].mouseClick(x, y, "")) {
            markAdminChange();
            return true;
        }
    }
    return false;
}

void MenuStateConnectedGame::sendAdminSettingsToServer(ClientInterface &client) {
    adminSettingsPending = false;
    if (!isHeadlessAdmin()) return;
    GameSettings settings = loadedSetup != nullptr ? *loadedSetup : *client.getGameSettings();
    loadedSetup.reset();
    fitSlotControlsToMap();
    copyToGameSettings(settings);
    sentAdminMap = settings.getMap();
    sentAdminDescription = settings.getDescription();
    client.broadcastGameSetup(&settings);
    adminEditAnswer.editSent(settings, std::time(nullptr));
    // The host's answer is compared afresh.
    contentCheck.forget();
}

// The administrator's start: the server launches with the screen's choices.
// The screen stays a lobby until the server's launch arrives, so that a start
// the server refuses (too few players yet) leaves it working.
void MenuStateConnectedGame::playNow() {
    ClientInterface *client = clientInterface();
    if (client == nullptr || !isHeadlessAdmin()) return;
    SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundC());
    // The start goes out at once, with the slots fitted to the chosen map.
    fitSlotControlsToMap();
    GameSettings settings = loadedSetup != nullptr ? *loadedSetup : *client->getGameSettings();
    copyToGameSettings(settings);
    if (adminSettingsPending) sendAdminSettingsToServer(*client);
    CoreData::getInstance().saveGameSettingsToFile("lastHeadlessGameSettings.qvg", settings, 1);
    client->broadcastGameStart(&settings);
}

void MenuStateConnectedGame::copyToGameSettings(GameSettings &settings) const {
    const auto chosen = [](const GraphicListBox &list, const std::vector<std::string> &names,
                           const std::string &kept) {
        const int index = list.getSelectedItemIndex();
        return index >= 0 && index < static_cast<int>(names.size()) ? names[index] : kept;
    };
    if (isHeadlessAdmin()) {
        settings.setMap(chosenMapFile());
        settings.setDescription(formatNameForDisplay(settings.getMap()));
        settings.setTileset(chosen(listBoxTileset, tilesetFiles, settings.getTileset()));
        settings.setTech(chosen(listBoxTechTree, techTreeFiles, settings.getTech()));
        const int fog = listBoxFogOfWar.getSelectedItemIndex();
        settings.setFogOfWar(fog == 0 || fog == 1);
        const uint32_t flags = settings.getFlagTypes1() & ~static_cast<uint32_t>(flagMapExplored);
        settings.setFlagTypes1(fog == 1 || fog == 2 ? flags | flagMapExplored : flags);
        settings.setAllowObservers(checkBoxAllowObservers.getValue());
        copyOptionsToGameSettings(settings);
    }
    copySlotsToGameSettings(settings);
    setContentChecksums(settings);
}

// The checksums of the content the settings name, as this player has it.
void MenuStateConnectedGame::setContentChecksums(GameSettings &settings) const {
    LobbyContentCheck named;
    named.refresh(settings, factionFiles);
    settings.setMapCRC(named.getMapCRC());
    settings.setTilesetCRC(named.getTilesetCRC());
    settings.setTechCRC(named.getTechCRC());
    settings.setFactionCRCList(named.getFactionCRCList());
}

}}  // namespace Zorvan::Game
