// The headless server's administrator keeps set-ups as the host's lobby does:
// "setups/" + name + ".qvg" below the user data root, listed, saved, loaded
// against the local content and deleted.
#include "menu/lobby/menu_state_connected_game.h"

#include <algorithm>
#include <memory>

#include "global/config.h"
#include "global/core_data.h"
#include "menu/lobby/host_settings_check.h"
#include "menu/lobby/menu_state_custom_game.h"
#include "network/client_interface.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "sound/sound_renderer.h"
#include "util/path_component.h"

namespace Zorvan { namespace Game {

// Keeps the administrator's setup files and the list that shows them in step. Saving and deleting
// change a file first, then refill the list here and choose an entry again by name or index.
// Loading merges a file over the host's current settings, checks the result against the local
// content lists and only then shows it and marks it as an administrator's change. The list's first
// entry is reserved: it stands for the last headless settings, not for a file in the setups
// folder.
void MenuStateConnectedGame::refreshSavedSetupNames() {
    const std::string folder =
        MenuStateCustomGame::savedSetupFolderFor(Config::getInstance().getString("UserData_Root", ""));
    // Cleared even when the folder is missing, so the list then holds the reserved first entry
    // alone and no stale names.
    savedSetupNames.clear();
    if (Shared::PlatformCommon::isdir(folder)) {
        Shared::PlatformCommon::findAll(folder + "*.qvg", savedSetupNames, true, false);
    }
    // Sorted before the reserved entry goes in, since a later sort would move that entry away from
    // the top.
    std::sort(savedSetupNames.begin(), savedSetupNames.end());
    savedSetupNames.insert(savedSetupNames.begin(), text("LastSetup"));
    comboBoxLoadSetup.setItems(savedSetupNames);
}

void MenuStateConnectedGame::saveGameSettings(const std::string &fileName) const {
    ClientInterface *client = clientInterface();
    // The base is the client's current settings, or the ones last shown when there is no client;
    // the screen's controls are then written over it.
    GameSettings settings = client != nullptr ? *client->getGameSettings() : shownSettings;
    copyToGameSettings(settings);
    CoreData::getInstance().saveGameSettingsToFile(fileName, settings, 1);
}

// Compares names exactly and reports the first mismatch in the order map, tileset, tech tree. An
// empty result means all three are known here.
std::string MenuStateConnectedGame::unknownContentOf(const GameSettings &settings) const {
    const auto lacks = [](const std::vector<std::string> &list, const std::string &name) {
        return std::find(list.begin(), list.end(), name) == list.end();
    };
    if (lacks(mapFiles, settings.getMap())) return "map unknown ('" + settings.getMap() + "')";
    if (lacks(tilesetFiles, settings.getTileset())) return "tileset unknown ('" + settings.getTileset() + "')";
    if (lacks(techTreeFiles, settings.getTech())) return "techtree unknown ('" + settings.getTech() + "')";
    return "";
}

// A setup names only content of the local lists and indexes only rows that
// exist; anything else leaves the screen as it was, with one console line.
bool MenuStateConnectedGame::loadGameSettings(const std::string &fileName) {
    ClientInterface *client = clientInterface();
    if (client == nullptr) return false;
    // The file is read over a copy of the current settings, so a failed load or a refused setup
    // changes nothing on screen.
    GameSettings loaded = *client->getGameSettings();
    if (!CoreData::getInstance().loadGameSettingsFromFile(fileName, loaded)) {
        console.addLine("Cannot load '" + fileName + "'");
        return false;
    }
    if (loaded.getMap().empty()) copyToGameSettings(loaded);
    std::string problem = unknownContentOf(loaded);
    // The check for usable settings runs only once the content is known, so the console line names
    // one problem, the first one found.
    if (problem.empty() && !HostSettingsCheck::isUsable(loaded, &problem)) {
        problem = "settings refused (" + problem + ")";
    }
    if (!problem.empty()) {
        console.addLine("Cannot load '" + fileName + "', " + problem);
        return false;
    }
    // Which faction is this player's own belongs to the running connection, so the live value
    // replaces whatever the file brought.
    loaded.setThisFactionIndex(client->getGameSettings()->getThisFactionIndex());
    // A set-up file holds no checksums: those of the settings it was loaded
    // over belong to their map and would read as a mismatch.
    setContentChecksums(loaded);
    takeOverSettings(loaded);
    loadedSetup = std::make_unique<GameSettings>(loaded);
    markAdminChange();
    return true;
}

bool MenuStateConnectedGame::mouseClickSetups(int x, int y) {
    // An open list takes every click: a pick, or a close.
    if (comboBoxLoadSetup.getDropDownOpen()) {
        comboBoxLoadSetup.mouseClick(x, y);
        return true;
    }
    if (comboBoxLoadSetup.mouseClick(x, y)) return true;
    if (labelSaveSetupName.mouseClick(x, y)) {
        switchActiveInputLabel(&labelSaveSetupName, &activeInputLabel);
        return true;
    }
    GraphicButton *const buttons[] = {&buttonSaveSetup, &buttonLoadSetup, &buttonDeleteSetup};
    for (GraphicButton *button : buttons) {
        if (!button->mouseClick(x, y)) continue;
        SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundA());
        // Text input ends before the action, because saving reads the name label and writes the
        // cleaned name back into it.
        if (activeInputLabel != nullptr) switchActiveInputLabel(nullptr, &activeInputLabel);
        if (button == &buttonSaveSetup) saveSetupFromLabel();
        if (button == &buttonLoadSetup) loadSelectedSetup();
        if (button == &buttonDeleteSetup) deleteSelectedSetup();
        return true;
    }
    return false;
}

void MenuStateConnectedGame::saveSetupFromLabel() {
    GameSettings settings = shownSettings;
    copyToGameSettings(settings);
    int players = 0;
    for (int faction = 0; faction < settings.getFactionCount(); ++faction) {
        const ControlType control = settings.getFactionControl(faction);
        if (control == ctNetwork || control == ctNetworkUnassigned || control == ctHuman) ++players;
    }
    const std::string typed = MenuStateCustomGame::safeSetupName(labelSaveSetupName.getText());
    labelSaveSetupName.setText(typed);
    // With nothing typed the name comes from human and network slots plus the map: two such slots
    // on a map called "valley" give "2_valley".
    const std::string name = typed.empty() ? std::to_string(players) + "_" + settings.getMap() : typed;
    // The reserved name is refused because choosing it would load another file, and a name that is
    // no plain path component could lead out of the setups folder.
    if (name == text("LastSetup") || !Shared::Util::isSafePathComponent(name)) return;
    const std::string file = "setups/" + name + ".qvg";
    saveGameSettings(file);
    console.addLine("--> " + file);
    refreshSavedSetupNames();
    comboBoxLoadSetup.setSelectedItem(name, false);
}

void MenuStateConnectedGame::loadSelectedSetup() {
    const std::string name = comboBoxLoadSetup.getSelectedItem();
    if (name.empty()) return;
    // The reserved entry maps to a file outside "setups/"; other entries are file names without
    // their extension.
    const std::string file = name == text("LastSetup") ? "lastHeadlessGameSettings.qvg" : "setups/" + name + ".qvg";
    if (loadGameSettings(file)) console.addLine("<-- " + file);
}

void MenuStateConnectedGame::deleteSelectedSetup() {
    const std::string name = comboBoxLoadSetup.getSelectedItem();
    if (name.empty() || name == text("LastSetup") || !Shared::Util::isSafePathComponent(name)) return;
    // Taken before the refill, so the entry that moves up is chosen next. With four entries,
    // deleting index 2 selects the former index 3; deleting index 3 leaves three entries, so the
    // choice falls back to the first one.
    const int index = comboBoxLoadSetup.getSelectedItemIndex();
    Shared::PlatformCommon::removeFile(
        MenuStateCustomGame::savedSetupFolderFor(Config::getInstance().getString("UserData_Root", "")) + name + ".qvg");
    refreshSavedSetupNames();
    if (index < comboBoxLoadSetup.getItemCount()) {
        comboBoxLoadSetup.setSelectedItemIndex(index);
    } else {
        comboBoxLoadSetup.setSelectedItem(text("LastSetup"), false);
    }
    console.addLine("X " + name + ".qvg");
}

}}  // namespace Zorvan::Game
