// The lobby's content lists (maps by player count, tech trees, tilesets),
// the chosen map's information, the faction lists and the faction preview.
#include "menu/lobby/menu_state_custom_game.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "facilities/game_util.h"
#include "game/game.h"
#include "global/checked_text_format.h"
#include "global/config.h"
#include "global/lang.h"
#include "graphics/renderer.h"
#include "network/connection_slot.h"
#include "network/network_manager.h"
#include "network/server_interface.h"
#include "platform/common/file_utils.h"
#include "platform/common/folder_listing.h"
#include "types/tech_tree.h"
#include "util/string_utils.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/scenario.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Only the bytes 'A' to 'Z' change, for example 'C' - 'A' + 'a' gives 'c'. All other bytes,
// including those of multi-byte characters, pass through untouched, and the result does not depend
// on the current locale.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Strict "comes before" order for map names, ignoring ASCII case, as std::stable_sort requires.
// Names that differ only in case are equal: neither is less than the other. "Arena" comes before
// "arena2" because the five common letters match and 5 < 6.
bool MenuStateCustomGame::mapNameLess(const std::string &left, const std::string &right) {
    const size_t common = std::min(left.size(), right.size());
    for (size_t i = 0; i < common; ++i) {
        // The unsigned type makes bytes above 127 sort after ASCII on every platform, whether
        // plain char is signed there or not.
        const unsigned char a = static_cast<unsigned char>(asciiLower(left[i]));
        const unsigned char b = static_cast<unsigned char>(asciiLower(right[i]));
        if (a != b) return a < b;
    }
    return left.size() < right.size();
}

// Rebuilds mapFiles and the groups by player count, then fills the map combo box. Returns the
// position in mapFiles of the configured initial map, or 0 when no display name matches. Errors
// leave as talvor_runtime_error.
int MenuStateCustomGame::setupMapList(const std::string &scenario) {
    try {
        Config &config = Config::getInstance();
        const std::string scenarioDir = Scenario::findScenarioFolder(scenarioFolders, scenario);
        std::vector<std::string> invalidMaps;
        std::vector<std::string> maps = Shared::Map::MapPreview::listMapFiles(
            config.getPathListForType(ptMaps, scenarioDir), scenarioDir, false, true, &invalidMaps);
        if (!scenario.empty()) {
            const std::vector<std::string> normalMaps =
                Shared::Map::MapPreview::listMapFiles(config.getPathListForType(ptMaps, ""), "", false, true,
                                                      &invalidMaps);
            // The normal maps go in front of the scenario's own. As the sort below is stable, a
            // normal map stays ahead of a scenario map whose name compares equal.
            maps.insert(maps.begin(), normalMaps.begin(), normalMaps.end());
        }
        tellInvalidMaps(invalidMaps);
        std::stable_sort(maps.begin(), maps.end(), mapNameLess);
        if (maps.empty()) throw talvor_runtime_error("No maps were found!");

        // Replaced only after the empty check, so a search that finds nothing throws with the
        // former list still in place.
        mapFiles = maps;
        // The loop below only appends, so without clearing, a second call would list the maps
        // twice.
        for (int filter = 0; filter < mapFilterCount; ++filter) {
            playerSortedMaps[filter].clear();
            formattedPlayerSortedMaps[filter].clear();
        }
        const std::string initialMap = config.getString("InitialMap", "Conflict");
        int initialMapIndex = 0;
        // Each map is read into a record of its own: the chosen map's
        // information and its slot rows stay as they are.
        Shared::Map::MapInfo listed;
        for (size_t i = 0; i < mapFiles.size(); ++i) {
            const std::string display = formatNameForDisplay(mapFiles[i]);
            // Group 0 holds every map, in the order of mapFiles. The plain and the formatted group
            // must grow together, because an entry's position links the shown name to its file.
            playerSortedMaps[0].push_back(mapFiles[i]);
            formattedPlayerSortedMaps[0].push_back(display);
            loadMapInfo(Config::getMapPath(mapFiles[i], scenarioDir, false), &listed, false, false);
            // The player count serves as an index into the groups below, so it must lie between 1
            // and mapFilterCount - 1. Zero is refused too, since group 0 stands for all maps.
            if (listed.players < 1 || listed.players >= mapFilterCount) {
                char message[8096];
                std::snprintf(message, sizeof(message),
                              "Sorted map list [%d] does not match\ncurrent map playercount [%d]\nfor file [%s]\nmap [%s]",
                              mapFilterCount, listed.players, Config::getMapPath(mapFiles[i], "", false).c_str(),
                              listed.desc.c_str());
                throw talvor_runtime_error(message);
            }
            // A map for 4 players thus appears twice: in group 0 and in group 4.
            playerSortedMaps[listed.players].push_back(mapFiles[i]);
            formattedPlayerSortedMaps[listed.players].push_back(display);
            // The setting is compared with the display name, not the file name. If several maps
            // share that display name, the last one wins.
            if (display == initialMap) initialMapIndex = static_cast<int>(i);
        }
        if (!scenario.empty()) {
            // The scenario must be read first: the next line takes the map's name from it. That
            // call also updates the slot rows, and its player count then picks the filter and the
            // group shown.
            loadScenarioInfo(Scenario::getScenarioPath(scenarioFolders, scenario), &scenarioInfo);
            loadMapInfo(Config::getMapPath(scenarioInfo.mapName, scenarioDir, true), &mapInfo, false, true);
            listBoxMapFilter.setSelectedItem(std::to_string(mapInfo.players));
            comboBoxMap.setItems(formattedPlayerSortedMaps[mapInfo.players]);
        } else {
            listBoxMapFilter.setSelectedItemIndex(0);
            comboBoxMap.setItems(formattedPlayerSortedMaps[0]);
        }
        return initialMapIndex;
    } catch (const std::exception &error) {
        throw talvor_runtime_error(reportError(__FUNCTION__, __LINE__, error.what()));
    }
}

void MenuStateCustomGame::tellInvalidMaps(const std::vector<std::string> &invalidMaps) {
    for (const std::string &path : invalidMaps) {
        // insert() reports true only for a path not yet in the set, so each unreadable map is
        // announced once, however often the list is rebuilt.
        if (path.empty() || !toldInvalidMaps.insert(path).second) continue;
        console.addLine(CheckedTextFormat::formatLanguageText(Lang::getInstance(), "MapUnreadableLeftOut", "",
                                                              "The map %s cannot be read and is left out.", {path}));
    }
}

// Fills the tech tree list and returns the index of the configured initial tree, or 0 when none
// matches. Finding no tree is not an error here, unlike for maps and tilesets; reloadFactions
// handles the empty list and raises the message.
int MenuStateCustomGame::setupTechList(const std::string &scenario, bool forceLoad) {
    try {
        const std::string scenarioDir = Scenario::findScenarioFolder(scenarioFolders, scenario);
        std::vector<std::string> techs;
        Shared::PlatformCommon::findFoldersInPaths(Config::getInstance().getPathListForType(ptTechs, scenarioDir),
                                                   techs, false);
        if (techs.empty()) std::printf("No tech-trees were found (custom)!\n");
        // techTreeFiles and the list box items share their positions. reloadFactions relies on
        // this to turn the selected index back into a folder name.
        techTreeFiles = techs;
        const std::string initialTechTree = Config::getInstance().getString("InitialTechTree", "Corepack");
        int initialIndex = 0;
        std::vector<std::string> items;
        std::vector<std::string> translated;
        for (size_t i = 0; i < techTreeFiles.size(); ++i) {
            items.push_back(formatNameForDisplay(techTreeFiles[i]));
            // The untranslated display name is compared, so the setting works the same in every
            // language.
            if (items.back() == initialTechTree) initialIndex = static_cast<int>(i);
            translated.push_back(formatNameForDisplay(techTree->getTranslatedName(techTreeFiles[i], forceLoad)));
        }
        listBoxTechTree.setItems(items, translated);
        return initialIndex;
    } catch (const std::exception &error) {
        throw talvor_runtime_error(reportError(__FUNCTION__, __LINE__, error.what()));
    }
}

void MenuStateCustomGame::setupTilesetList(const std::string &scenario) {
    try {
        const std::string scenarioDir = Scenario::findScenarioFolder(scenarioFolders, scenario);
        std::vector<std::string> tilesets;
        Shared::PlatformCommon::findFoldersInPaths(
            Config::getInstance().getPathListForType(ptTilesets, scenarioDir), tilesets, false);
        // Thrown before tilesetFiles is touched, so the former list survives a failed search.
        if (tilesets.empty()) throw talvor_runtime_error("No tile-sets were found!");
        tilesetFiles = tilesets;
        std::vector<std::string> items;
        for (const std::string &name : tilesetFiles) items.push_back(formatNameForDisplay(name));
        listBoxTileset.setItems(items);
    } catch (const std::exception &error) {
        throw talvor_runtime_error(reportError(__FUNCTION__, __LINE__, error.what()));
    }
}

// Shows or hides all widgets of one player row together. The slot is not range checked, so callers
// must pass 0 to slotCount - 1.
void MenuStateCustomGame::setSlotRowVisible(int slot, bool visible) {
    for (GraphicComponent *widget : std::initializer_list<GraphicComponent *>{
             &labelPlayers[slot], &labelPlayerNames[slot], &listBoxControls[slot], &listBoxFactions[slot],
             &listBoxTeams[slot], &labelNetStatus[slot]}) {
        widget->setVisible(visible);
    }
}

// Reads a map's header into info. updateSlots fits the player rows to its player count, and
// loadMapPreview also reads the whole map for the preview. With both false, as in the map listing,
// only info is written.
void MenuStateCustomGame::loadMapInfo(const std::string &file, Shared::Map::MapInfo *info, bool loadMapPreview,
                                      bool updateSlots) {
    try {
        Lang &lang = Lang::getInstance();
        if (!Shared::Map::MapPreview::loadMapInfo(file, info, lang.getString("MaxPlayers"), lang.getString("Size"),
                                                  true)) {
            // When the map cannot be read, neither the slot rows nor the preview change, and the
            // caller gets no exception.
            return;
        }
        if (updateSlots) {
            ServerInterface *server = NetworkManager::getInstance().getServerInterface(false);
            for (int slot = 0; slot < slotCount; ++slot) {
                // Slots count from 0 and players from 1, hence the + 1: on a map for 4 players,
                // slot 4 is the fifth row and falls outside.
                if (server != nullptr && isNetworkControl(slot) && slot + 1 > info->players &&
                    controlOf(slot) != ctNetworkUnassigned) {
                    ConnectionSlot *connection = server->getSlot(slot, true);
                    if (connection != nullptr && connection->isConnected()) {
                        // The enum value is used directly as the list index, so the items of the
                        // control list must keep the order of the control types.
                        listBoxControls[slot].setSelectedItemIndex(ctNetworkUnassigned);
                    }
                }
                // Done for each slot, with or without a server: 4 players show rows 0 to 3 and
                // hide the rest.
                setSlotRowVisible(slot, slot + 1 <= info->players);
            }
        }
        if (loadMapPreview) {
            mapPreview.readMapFile(file);
            // Comes after the read, so a map file that throws while being read leaves the present
            // texture alone.
            cleanupMapPreviewTexture();
        }
    } catch (const std::exception &error) {
        SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s] loading map [%s]\n",
                                 __FILE__, __FUNCTION__, __LINE__, error.what(), file.c_str());
        // The file name is added because the inner message may not tell which map failed.
        throw talvor_runtime_error("Error loading map file: [" + file + "] msg: " + error.what());
    }
}

void MenuStateCustomGame::loadScenarioInfo(const std::string &file, ScenarioInfo *info) {
    Scenario::loadScenarioInfo(file, info, Scenario::isTutorialPath(file));
}

// Rebuilds factionFiles for the selected tech tree and gives every slot the same faction list.
// With keepSelections each slot keeps its position in the list; otherwise the slots are spread
// over the entries.
void MenuStateCustomGame::reloadFactions(bool keepSelections, const std::string &scenario) {
    try {
        const std::string scenarioDir = Scenario::findScenarioFolder(scenarioFolders, scenario);
        const std::vector<std::string> techPaths = Config::getInstance().getPathListForType(ptTechs, scenarioDir);
        const bool haveTechTrees = listBoxTechTree.getItemCount() > 0;
        const int techIndex = listBoxTechTree.getSelectedItemIndex();
        // An empty name stands for "no tech tree": the folder search below is then skipped and the
        // error branch is taken.
        const std::string tech = haveTechTrees && techIndex >= 0 && techIndex < static_cast<int>(techTreeFiles.size())
                                     ? techTreeFiles[techIndex]
                                     : std::string();
        std::vector<std::string> results;
        if (!tech.empty()) {
            for (std::string folder : techPaths) {
                // The folder is a copy, so the slash can be added without changing the path list.
                if (!folder.empty() && folder.back() != '/') folder += '/';
                Shared::PlatformCommon::findFoldersInPath(folder + tech + "/factions/", results, false);
                // The first path that holds factions for this tree wins; folders from several
                // paths are not merged.
                if (!results.empty()) break;
            }
        }
        if (results.empty()) {
            // The error is only flagged for display and the method goes on, so the lists still
            // receive their special entries below.
            showGeneralError = true;
            generalErrorToShow = haveTechTrees ? "[#2] There are no factions for the tech tree [" + tech + "]"
                                               : "[#2] There are no factions since there is no tech tree!";
        }
        factionFiles = results;
        std::vector<std::string> items;
        std::vector<std::string> translated;
        for (const std::string &faction : factionFiles) {
            const std::string display = formatNameForDisplay(faction);
            const std::string name = haveTechTrees ? techTree->getTranslatedFactionName(tech, faction) : "";
            items.push_back(display);
            // The translation is added in brackets only when it differs by more than case: "Magic"
            // with "magic" stays "Magic", while "Magic" with "Magie" becomes "Magic (Magie)".
            translated.push_back(Shared::Util::toLowerCase(name) == Shared::Util::toLowerCase(display)
                                     ? display
                                     : display + " (" + name + ")");
            if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
                SystemFlags::handleDebug(SystemFlags::debugSystem, "Tech [%s] has faction [%s]\n", tech.c_str(),
                                         display.c_str());
            }
        }
        Lang &lang = Lang::getInstance();
        // Random is always added, so itemCount is at least 1 and the modulo below never divides by
        // zero. All three vectors must receive each entry to stay in step.
        items.push_back(randomFactionName);
        factionFiles.push_back(randomFactionName);
        translated.push_back("*" + lang.getString("Random") + "*");
        const bool observers = checkBoxAllowObservers.getValue();
        if (observers) {
            // The observer entry comes last, so switching observers on or off does not shift the
            // positions of the others.
            items.push_back(observerFactionName);
            factionFiles.push_back(observerFactionName);
            translated.push_back("*" + lang.getString("Observer") + "*");
        }
        const int itemCount = static_cast<int>(items.size());
        for (int slot = 0; slot < slotCount; ++slot) {
            GraphicListBox &list = listBoxFactions[slot];
            // Index and text are read before setItems replaces the entries they refer to.
            const int previousIndex = list.getSelectedItemIndex();
            const std::string previous = list.getItemCount() > 0 ? list.getSelectedItem() : std::string();
            list.setItems(items, translated);
            const bool wasObserver = previous == observerFactionName;
            // A slot set to observer cannot keep that choice once observers are off, so it gets a
            // default even when selections are kept.
            if (!keepSelections || (!observers && wasObserver)) {
                // With 3 factions and Random there are 4 items: slots 0 to 3 take items 0 to 3,
                // and slot 4 starts again at 0.
                list.setSelectedItemIndex(slot % itemCount);
                // A slot that stops being an observer must also leave team "9"; a slot on any
                // other team keeps it.
                if (wasObserver && list.getSelectedItem() != observerFactionName &&
                    listBoxTeams[slot].getItemCount() > 0 && listBoxTeams[slot].getSelectedItem() == "9") {
                    listBoxTeams[slot].setSelectedItem("1");
                }
            } else if (previousIndex >= 0 && previousIndex < itemCount) {
                list.setSelectedItemIndex(previousIndex);
            }
        }
    } catch (const std::exception &error) {
        throw talvor_runtime_error(reportError(__FUNCTION__, __LINE__, error.what()));
    }
}

// Picks the picture for the current settings, trying the preview screens first and the loading
// screens as fallback.
void MenuStateCustomGame::refreshFactionPreview(const GameSettings &gameSettings) {
    // No video playback here: a faction's preview is its picture.
    std::string picture = Game::chooseLoadingScreenFile(&gameSettings, nullptr, "preview_screen*.*");
    if (picture.empty()) picture = Game::chooseLoadingScreenFile(&gameSettings, nullptr, "loading_screen*.*");
    // An unchanged choice ends here, which spares a texture lookup on repeated calls.
    if (picture == currentFactionVideoFile) return;
    currentFactionVideoFile = picture;
    if (!enableFactionTexturePreview) return;
    // Without a picture the pointer is cleared, so the former faction's image does not linger.
    factionTexture = picture.empty() ? nullptr : Renderer::getInstance().findTexture(picture);
}

}}  // namespace Zorvan::Game
