// The host's settings on the joining player's screen: content names checked
// before they index a list or name a folder, the slot rows, the faction lists
// and the previews of the shown map and the own faction.
#include "menu/lobby/menu_state_connected_game.h"

#include <algorithm>
#include <exception>

#include "facilities/game_util.h"
#include "game/game.h"
#include "global/config.h"
#include "graphics/renderer.h"
#include "map/map_preview.h"
#include "menu/lobby/host_settings_check.h"
#include "network/client_interface.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "types/tech_tree.h"
#include "util/string_utils.h"

namespace Zorvan { namespace Game {

namespace {

bool hasContentFolder(PathType type, const std::string &name) {
    for (const std::string &folder : Config::getInstance().getPathListForType(type, "")) {
        std::string path = folder;
        if (!path.empty() && path.back() != '/') path += '/';
        if (Shared::PlatformCommon::isdir(path + name)) return true;
    }
    return false;
}

}  // namespace

void MenuStateConnectedGame::takeOverSettings(const GameSettings &settings) {
    std::string problem;
    if (!HostSettingsCheck::isUsable(settings, &problem)) {
        // The last good settings stay on screen.
        logRefusal("the host's settings were not taken over: " + problem);
        return;
    }
    shownSettings = settings;
    shownSettingsValid = true;
    hostError.clear();
    synchTextsPending = true;
    contentCheckDue = true;
    // The open map list is the administrator's until it closes: refilled,
    // it would lose the entry under the pointer, and the hovered map's
    // picture and summary stay.
    const bool mapListOpen = listBoxMap.getDropDownOpen();
    if (!mapListOpen) showContentName(listBoxMap, settings.getMap());
    showContentName(listBoxTileset, settings.getTileset());
    showContentName(listBoxTechTree, settings.getTech());
    listBoxFogOfWar.setSelectedItemIndex(!settings.getFogOfWar()                          ? 2
                                         : (settings.getFlagTypes1() & flagMapExplored) ? 1
                                                                                         : 0);
    checkBoxAllowObservers.setValue(settings.getAllowObservers());
    reloadFactions(settings.getTech());
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        listBoxControls[slot].setSelectedItemIndex(ctClosed);
        listBoxFactions[slot].setSelectedItemIndex(listBoxFactions[slot].getItemCount() > 0 ? 0 : -1, false);
        // The name being typed stays as it is typed.
        if (activeInputLabel != &labelPlayerNames[slot]) labelPlayerNames[slot].setText("");
        labelPlayerNames[slot].setEditable(false);
        labelNetStatus[slot].setText("");
        labelPlayerStatus[slot].setTexture(nullptr);
    }
    for (int factionIndex = 0; factionIndex < settings.getFactionCount(); ++factionIndex) {
        if (!HostSettingsCheck::isSlotUsable(settings, factionIndex, &problem)) {
            logRefusal("a faction of the host's settings was skipped: " + problem);
            continue;
        }
        showSlot(settings, factionIndex);
    }
    // Only the random pick (and the observer entry): the tech tree is missing.
    if (factionFiles.size() <= (factionsWithObserver ? 2u : 1u)) {
        listBoxTechTree.setItems({text("DataMissing")});
        showMissing(LobbyDownloads::techTree, settings.getTech());
    }
    if (!HostSettingsCheck::isPlainContentName(settings.getTileset()) ||
        !hasContentFolder(ptTilesets, settings.getTileset())) {
        listBoxTileset.setItems({text("DataMissing")});
        showMissing(LobbyDownloads::tileset, settings.getTileset());
    }
    if (Config::getMapPath(settings.getMap(), "", false).empty()) {
        if (!mapListOpen) listBoxMap.setItems({text("DataMissing")});
        showMissing(LobbyDownloads::map, settings.getMap());
    }
    showScenario(settings);
    showOptions(settings);
    showAdminLists(settings);
    if (!mapListOpen) showMapInfo(settings.getMap());
    refreshWaitingForPlayers();
    tellMapKeptByServer(settings);
    if (!mapListOpen) {
        showMapPreview(settings.getMap());
        lastPreviewedMapFile = settings.getMap();
    }
    showFactionPreview(settings);
}

// Looked up only for a faction of a tech tree this player has: the names come
// from the host, and only a listed one is a folder here. The random pick has
// no picture of its own.
void MenuStateConnectedGame::showFactionPreview(const GameSettings &settings) {
    std::string picture;
    const int own = settings.getThisFactionIndex();
    if (factionPreviewEnabled && own >= 0 && own < settings.getFactionCount()) {
        const std::string &faction = settings.getFactionTypeName(own);
        const auto listed = std::find(factionFiles.begin(), factionFiles.end(), faction);
        if (listed != factionFiles.end() && faction != randomFactionName) {
            picture = Game::chooseLoadingScreenFile(&settings, nullptr, "preview_screen*.*");
            if (picture.empty()) picture = Game::chooseLoadingScreenFile(&settings, nullptr, "loading_screen*.*");
        }
    }
    if (picture == factionPreviewFile) return;
    factionPreviewFile = picture;
    factionTexture = picture.empty() ? nullptr : Renderer::getInstance().findTexture(picture);
}

// A map file is read once, when the shown map changes; a map this player
// lacks shows no picture.
void MenuStateConnectedGame::showMapPreview(const std::string &map) {
    const std::string file = mapPreviewEnabled ? Config::getMapPath(map, "", false) : std::string();
    if (file == previewMapFile) return;
    previewMapFile.clear();
    forgetMapPreviewTexture();
    if (file.empty()) return;
    try {
        mapPreview.readMapFile(file);
        previewMapFile = file;
    } catch (const std::exception &error) {
        logRefusal("the map picture could not be read: " + std::string(error.what()));
    }
}

// The administrator picks from the local content; everyone else only sees
// the host's choice.
void MenuStateConnectedGame::showAdminLists(const GameSettings &settings) {
    const bool admin = isHeadlessAdmin();
    for (GraphicComponent *list : std::initializer_list<GraphicComponent *>{&listBoxMap, &listBoxTechTree,
                                                                             &listBoxTileset, &listBoxFogOfWar}) {
        list->setEditable(admin);
    }
    // A player no longer the administrator sees the list closed.
    if (!admin && listBoxMap.getDropDownOpen()) {
        listBoxMap.toggleDropDown();
        placeMapInfo();
    }
    checkBoxAllowObservers.setEditable(admin);
    for (bool &edited : adminFactionEdited) edited = false;
    if (!admin) {
        showAdminSlotControls(settings);
        return;
    }
    const Config &config = Config::getInstance();
    if (!listBoxMap.getDropDownOpen()) {
        mapFiles = Shared::Map::MapPreview::listMapFiles(config.getPathListForType(ptMaps, ""), "", false, true);
        buildMapGroups();
        showMapGroup(settings.getMapFilterIndex(), settings.getMap());
    }
    tilesetFiles.clear();
    Shared::PlatformCommon::findFoldersInPaths(config.getPathListForType(ptTilesets, ""), tilesetFiles, false);
    techTreeFiles.clear();
    Shared::PlatformCommon::findFoldersInPaths(config.getPathListForType(ptTechs, ""), techTreeFiles, false);
    showLocalList(listBoxTileset, tilesetFiles, settings.getTileset());
    showLocalList(listBoxTechTree, techTreeFiles, settings.getTech());
    const int own = settings.getThisFactionIndex();
    for (int faction = 0; faction < settings.getFactionCount(); ++faction) {
        if (faction == own || !HostSettingsCheck::isSlotUsable(settings, faction, nullptr)) continue;
        const int slot = settings.getStartLocationIndex(faction);
        listBoxFactions[slot].setEditable(true);
        listBoxTeams[slot].setEditable(true);
    }
    showAdminSlotControls(settings);
}

// The local names with the host's choice selected; a choice this player
// lacks stays shown as missing, after the local names.
template <class List>
void MenuStateConnectedGame::showLocalList(List &list, const std::vector<std::string> &names,
                                           const std::string &chosen) {
    std::vector<std::string> display;
    for (const std::string &name : names) display.push_back(formatNameForDisplay(name));
    const auto found = std::find(names.begin(), names.end(), chosen);
    if (found == names.end()) display.push_back(text("DataMissing"));
    list.setItems(display);
    list.setSelectedItemIndex(found == names.end() ? static_cast<int>(names.size())
                                                   : static_cast<int>(found - names.begin()));
}

void MenuStateConnectedGame::showSlot(const GameSettings &settings, int factionIndex) {
    const int slot = settings.getStartLocationIndex(factionIndex);
    const bool own = factionIndex == settings.getThisFactionIndex();
    ControlType control = settings.getFactionControl(factionIndex);
    if (own && control == ctNetwork) control = ctHuman;
    listBoxControls[slot].setSelectedItemIndex(control);
    listBoxTeams[slot].setSelectedItemIndex(settings.getTeam(factionIndex));
    const std::string &name = settings.getNetworkPlayerName(factionIndex);
    const ControlType sent = settings.getFactionControl(factionIndex);
    if (sent == ctNetwork || sent == ctNetworkUnassigned) labelNetStatus[slot].setText(name);
    if (sent == ctNetwork || sent == ctNetworkUnassigned || sent == ctHuman) {
        showPlayerStatusIcon(slot, settings.getNetworkPlayerStatuses(factionIndex));
    }
    // An open seat's "???" is its status, not a name.
    if (activeInputLabel != &labelPlayerNames[slot] && name != "???") labelPlayerNames[slot].setText(name);
    labelPlayerNames[slot].setEditable(own);
    const std::string faction = settings.getFactionTypeName(factionIndex);
    const auto found = std::find(factionFiles.begin(), factionFiles.end(), faction);
    if (found != factionFiles.end()) {
        listBoxFactions[slot].setSelectedItemIndex(static_cast<int>(found - factionFiles.begin()));
    }
    listBoxFactions[slot].setEditable(own);
    listBoxTeams[slot].setEditable(own);
}

template <class List>
void MenuStateConnectedGame::showContentName(List &list, const std::string &name) {
    const bool present = !name.empty() && HostSettingsCheck::isPlainContentName(name);
    list.setItems({present ? formatNameForDisplay(name) : text("DataMissing")});
    list.setSelectedItemIndex(0);
}

// The map list is a combo box, the other content lists step.
template void MenuStateConnectedGame::showLocalList(GraphicListBox &, const std::vector<std::string> &,
                                                    const std::string &);
template void MenuStateConnectedGame::showLocalList(GraphicComboBox &, const std::vector<std::string> &,
                                                    const std::string &);

void MenuStateConnectedGame::reloadFactions(const std::string &tech) {
    const bool withObserver = checkBoxAllowObservers.getValue();
    if (tech == currentFactionName && withObserver == factionsWithObserver) return;
    currentFactionName = tech;
    factionsWithObserver = withObserver;
    factionFiles.clear();
    // A tech tree name that is not one plain folder name is never looked up:
    // "../x" would list factions outside the data folders.
    if (HostSettingsCheck::isPlainContentName(tech)) {
        for (std::string folder : Config::getInstance().getPathListForType(ptTechs, "")) {
            if (!folder.empty() && folder.back() != '/') folder += '/';
            Shared::PlatformCommon::findFoldersInPath(folder + tech + "/factions/", factionFiles, false);
            if (!factionFiles.empty()) break;
        }
    }
    // A faction whose tech tree names it otherwise in this language shows
    // both names.
    std::vector<std::string> display;
    for (const std::string &faction : factionFiles) {
        const std::string shown = formatNameForDisplay(faction);
        const std::string translated = techTree->getTranslatedFactionName(tech, faction);
        display.push_back(translated.empty() || Shared::Util::toLowerCase(translated) == Shared::Util::toLowerCase(shown)
                              ? shown
                              : shown + " (" + translated + ")");
    }
    factionFiles.push_back(randomFactionName);
    display.push_back("*" + text("Random") + "*");
    if (withObserver) {
        factionFiles.push_back(observerFactionName);
        display.push_back("*" + text("Observer") + "*");
    }
    for (GraphicListBox &list : listBoxFactions) {
        list.setItems(factionFiles, display);
        list.setSelectedItemIndex(0);
    }
}

}}  // namespace Zorvan::Game
