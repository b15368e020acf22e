// The host's options on the joining player's screen: the column headers,
// the map groups by player count with the shown map's summary, the sharing,
// team-switch, computer takeover and language options, the resource
// multipliers and status icons of the rows. Everyone sees them; only the
// administrator of a headless server changes them, and its changes go to
// the server with the rest of its settings.
#include "menu/lobby/menu_state_connected_game.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "facilities/game_util.h"
#include "facilities/text_fit.h"
#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "global/metrics.h"
#include "graphics/renderer.h"
#include "map/map_preview.h"
#include "menu/lobby/host_settings_check.h"
#include "menu/lobby/map_list_hover.h"
#include "menu/lobby/menu_state_custom_game.h"
#include "network/client_interface.h"

namespace Zorvan { namespace Game {

namespace {

const Shared::Graphics::Vec3f yellow(1.0f, 1.0f, 0.0f);
// The percentages a computer accepts a team switch with, in steps of ten.
// The room a label of the right column leaves before the screen's edge.
const int rightMargin = 4;
// An item's index times this step is its percentage, so "30" is item 3. showOptions divides by the
// step and copyOptionsToGameSettings multiplies by it; both must keep using the same one.
const int percentStep = 10;
// Eleven items, because both ends count: 0, 10 and so on up to 100.
const int percentItemCount = 11;
// The three defaults are selected by their text, so each must be spelled exactly as an item of its
// list.
const char *const defaultAcceptPercent = "30";
const char *const defaultFallbackMultiplier = "1.5";
const char *const defaultResourceMultiplier = "1.0";
// Group 0 holds the maps of every size and group n those for n players, hence one more than there
// are slots. The filter list's items are written out by hand in placeOptionWidgets and must agree
// with this count.
const int mapGroupCount = GameSettings::slotCount + 1;
// The map summary's place, and where it goes while the open map list lies
// over that place.
const int mapInfoX = 165;
// placeMapInfo switches between this place and the one beside the list, so a new place for the
// summary is set here and not only at its init call.
const int mapInfoY = 356;
const int mapInfoBesideListX = 0;
const int mapInfoBesideListY = 220;

// Both fonts are set together because the menus may draw with either kind; setting one alone would
// leave the widget in its old font under the other setting.
void useFont(GraphicComponent &widget, Shared::Graphics::Font *font, Shared::Graphics::Font *font3D) {
    widget.setFont(font);
    widget.setFont3D(font3D);
}

// The settings carry the fallback multiplier as an index into this list, not as its text. Changing
// the order of the items would therefore change what an index already sent or stored means.
std::vector<std::string> multiplierItems() {
    std::vector<std::string> items;
    for (int index = 0; index < MenuStateCustomGame::multiplierItemCount; ++index) {
        items.push_back(MenuStateCustomGame::multiplierText(index));
    }
    return items;
}

// Touches the named bit alone: with flags 5, switching flag 4 off gives 1, and switching it on
// again gives 5.
void setFlag(uint32_t &flags, uint32_t flag, bool on) { flags = on ? flags | flag : flags & ~flag; }

}  // namespace

// The name labels must have their places before this runs, since each row's multiplier and status
// icon take their height from them. It ends with every option locked; showOptions unlocks them for
// an administrator.
void MenuStateConnectedGame::placeOptionWidgets() {
    CoreData &data = CoreData::getInstance();
    labelControl.init(165, 650, 50, 22, true);
    labelRMultiplier.init(315, 650, 50, 22, true);
    labelFaction.init(416, 650, 50, 22, true);
    labelTeam.init(565, 650, 50, 22, true);
    // The multiplier's header is left out of this loop and keeps the font it has from init.
    for (GraphicLabel *header : {&labelControl, &labelFaction, &labelTeam}) {
        useFont(*header, data.getMenuFontBig(), data.getMenuFontBig3D());
    }
    labelMapFilter.init(590, 410, 70, 20);
    labelMapFilter.setVisible(false);
    listBoxMapFilter.init(325, 410, 60, 22);
    // An item's index is also its group's number: "-" is group 0 with all maps, and "4" is group 4
    // with the maps for four players.
    listBoxMapFilter.setItems({"-", "1", "2", "3", "4", "5", "6", "7", "8"});
    listBoxMapFilter.setSelectedItemIndex(0);
    labelMapInfo.init(mapInfoX, mapInfoY, 200, 40);
    labelWaitingForPlayers.init(0, 703);
    useFont(labelWaitingForPlayers, data.getMenuFontBig(), data.getMenuFontBig3D());
    labelWaitingForPlayers.setTextColor(yellow);
    labelWaitingForPlayers.setVisible(false);
    labelEnableSwitchTeamMode.init(770, 338, 70, 20);
    checkBoxEnableSwitchTeamMode.init(750, 340, 16, 16);
    labelAllowTeamUnitSharing.init(770, 410, 80, 20);
    checkBoxAllowTeamUnitSharing.init(750, 412, 16, 16);
    labelAllowTeamResourceSharing.init(770, 392, 80, 20);
    checkBoxAllowTeamResourceSharing.init(750, 394, 16, 16);
    // The host's places and font: the list wide enough for "100", the label
    // in the small font, which holds it whole before the screen's edge.
    labelAISwitchTeamAcceptPercent.init(770, 320, 80, 20);
    useFont(labelAISwitchTeamAcceptPercent, data.getDisplayFontSmall(), data.getDisplayFontSmall3D());
    listBoxAISwitchTeamAcceptPercent.init(686, 322, 80, 16);
    std::vector<std::string> percents;
    for (int item = 0; item < percentItemCount; ++item) percents.push_back(std::to_string(item * percentStep));
    listBoxAISwitchTeamAcceptPercent.setItems(percents);
    listBoxAISwitchTeamAcceptPercent.setSelectedItem(defaultAcceptPercent);
    labelFallbackCpuMultiplier.init(410, 680, 80, 20);
    listBoxFallbackCpuMultiplier.init(346, 682, 60, 16);
    listBoxFallbackCpuMultiplier.setItems(multiplierItems());
    listBoxFallbackCpuMultiplier.setSelectedItem(defaultFallbackMultiplier);
    labelAllowNativeLanguageTechtree.init(770, 374, 80, 20);
    checkBoxAllowNativeLanguageTechtree.init(750, 376, 16, 16);
    const std::vector<std::string> multipliers = multiplierItems();
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        const int y = labelPlayerNames[slot].getY();
        listBoxRMultiplier[slot].init(341, y, 70, 22);
        listBoxRMultiplier[slot].setItems(multipliers);
        listBoxRMultiplier[slot].setSelectedItem(defaultResourceMultiplier);
        labelPlayerStatus[slot].init(19, y + 2, 12, 16);
        // The row's status is a picture, given later by showPlayerStatusIcon, so the label itself
        // stays without words.
        labelPlayerStatus[slot].setText("");
        useFont(labelPlayers[slot], data.getMenuFontVeryBig(), data.getMenuFontVeryBig3D());
    }
    setOptionsEditable(false);
}

// The map summary and the waiting line get no text here; showMapInfo and refreshWaitingForPlayers
// fill them from the map and the settings.
void MenuStateConnectedGame::setOptionTexts() {
    labelControl.setText(text("Control"));
    labelFaction.setText(text("Faction"));
    labelTeam.setText(text("Team"));
    labelMapFilter.setText(text("MapFilter"));
    labelFallbackCpuMultiplier.setText(text("FallbackCpuMultiplier"));
    // The right column's labels end at the screen's edge.
    setTextsEndingBefore({{&labelEnableSwitchTeamMode, text("EnableSwitchTeamMode")},
                          {&labelAllowTeamUnitSharing, text("AllowTeamUnitSharing")},
                          {&labelAllowTeamResourceSharing, text("AllowTeamResourceSharing")},
                          {&labelAISwitchTeamAcceptPercent, text("AISwitchTeamAcceptPercent")},
                          {&labelAllowNativeLanguageTechtree, text("AllowNativeLanguageTechtree")}},
                         Metrics::getInstance().getVirtualW() - rightMargin);
}

// Locks or frees just the options placed by this file's code. The map list is not among them:
// mouseClickMapList asks for the administrator itself.
void MenuStateConnectedGame::setOptionsEditable(bool editable) {
    for (GraphicComponent *widget : std::initializer_list<GraphicComponent *>{
             &listBoxMapFilter, &checkBoxEnableSwitchTeamMode, &listBoxAISwitchTeamAcceptPercent,
             &listBoxFallbackCpuMultiplier, &checkBoxAllowTeamUnitSharing, &checkBoxAllowTeamResourceSharing,
             &checkBoxAllowNativeLanguageTechtree}) {
        widget->setEditable(editable);
    }
    for (GraphicListBox &multiplier : listBoxRMultiplier) multiplier.setEditable(editable);
}

// A value the host sends outside a list leaves that list as it was.
void MenuStateConnectedGame::showOptions(const GameSettings &settings) {
    const uint32_t flags = settings.getFlagTypes1();
    checkBoxEnableSwitchTeamMode.setValue((flags & flagAllowTeamSwitching) != 0);
    checkBoxAllowTeamUnitSharing.setValue((flags & flagSharedTeamUnits) != 0);
    checkBoxAllowTeamResourceSharing.setValue((flags & flagSharedTeamResources) != 0);
    checkBoxAllowNativeLanguageTechtree.setValue(settings.getNetworkAllowNativeLanguageTechtree());
    const int percent = settings.getAiAcceptSwitchTeamPercentChance();
    // The sign is tested first because -10 also divides evenly by 10 and would give index -1. 30
    // selects item 3, 35 is no multiple of the step, and 110 would be item 11, one past the last.
    if (percent >= 0 && percent % percentStep == 0 && percent / percentStep < percentItemCount) {
        listBoxAISwitchTeamAcceptPercent.setSelectedItemIndex(percent / percentStep);
    }
    const int group = settings.getMapFilterIndex();
    // This moves only the filter. The map list keeps its contents until showMapGroup fills it, and
    // chosenMapFile reads the two together.
    if (group >= 0 && group < mapGroupCount) listBoxMapFilter.setSelectedItemIndex(group);
    const int fallback = settings.getFallbackCpuMultiplier();
    if (fallback >= 0 && fallback < listBoxFallbackCpuMultiplier.getItemCount()) {
        listBoxFallbackCpuMultiplier.setSelectedItemIndex(fallback);
    }
    // Asked anew whenever settings are shown, so a player who gains or loses the administrator's
    // role finds the options freed or locked accordingly.
    setOptionsEditable(isHeadlessAdmin());
}

// The slot is the row on the screen, not the faction's index in the settings; a caller holding a
// faction index converts it with getStartLocationIndex first.
void MenuStateConnectedGame::showPlayerStatusIcon(int slot, int status) {
    labelPlayerStatus[slot].setTexture(CoreData::getInstance().getPlayerStatusTexture(status));
}

// Shown to the administrator alone: what the server waits for before a
// start makes sense.
void MenuStateConnectedGame::refreshWaitingForPlayers() {
    ClientInterface *client = clientInterface();
    if (!isHeadlessAdmin() || client == nullptr) {
        // Hiding matters as much as clearing: renderStatusLabels draws the info line only while
        // this label is invisible.
        labelWaitingForPlayers.setText("");
        labelWaitingForPlayers.setVisible(false);
        return;
    }
    const GameSettings &settings = *client->getGameSettings();
    const int own = ownSlot();
    bool otherSeat = false;
    bool otherJoined = false;
    // Factions are numbered by their order in the settings, rows by start location. The second
    // bound keeps the loop within the slots even if the settings name more factions.
    for (int faction = 0; faction < settings.getFactionCount() && faction < GameSettings::slotCount; ++faction) {
        const int slot = settings.getStartLocationIndex(faction);
        // The administrator's own seat does not count, or the server would seem to have company as
        // soon as the administrator joined.
        if (settings.getFactionControl(faction) != ctNetwork || slot == own) continue;
        otherSeat = true;
        const std::string &name = settings.getNetworkPlayerName(faction);
        if (name != "???" && name != "Closed" && !name.empty()) otherJoined = true;
    }
    // Three outcomes: with another player joined the line is hidden, with a free network seat it
    // asks to wait, and with no other network seat it asks to open one. One joined player is
    // enough, even if further seats are free.
    labelWaitingForPlayers.setText(otherJoined ? "" : text(otherSeat ? "WaitingForPlayers" : "OpenANetworkSLot"));
    labelWaitingForPlayers.setVisible(!otherJoined);
}

// ---- The map groups ----

// Each local map once in group 0 and once in the group of its player count;
// a map whose header cannot be read stays out of the groups.
void MenuStateConnectedGame::buildMapGroups() {
    // Emptied first, so that building the groups again does not list each map twice.
    for (std::vector<std::string> &group : mapGroups) group.clear();
    Shared::Map::MapInfo info;
    for (const std::string &map : mapFiles) {
        // Added before the header is read, so a map with a damaged header can still be chosen from
        // the full list.
        mapGroups[0].push_back(map);
        // The try stands inside the loop so that one bad file costs only its own place in a group
        // and the remaining maps are still sorted.
        try {
            // The players are looked at only after a successful load, so values left from the
            // previous map do not count. A count of 0 would list the map twice in group 0, and one
            // above the last group would write past the array.
            if (Shared::Map::MapPreview::loadMapInfo(Config::getMapPath(map, "", false), &info, "", "", false) &&
                info.players >= 1 && info.players < mapGroupCount) {
                mapGroups[info.players].push_back(map);
            }
        } catch (const std::exception &error) {
            logRefusal("a map's header could not be read: " + std::string(error.what()));
        }
    }
}

// The map list holds one group; a chosen map the group lacks is shown missing
// after the group's maps.
void MenuStateConnectedGame::showMapGroup(int group, const std::string &chosen) {
    // An empty or unknown group falls back to all maps. Group 0 itself may be empty when the
    // player has no maps.
    if (group < 0 || group >= mapGroupCount || (group > 0 && mapGroups[group].empty())) group = 0;
    // Set before the list is filled, so that chosenMapFile, which looks the list's index up in the
    // filter's group, reads the group actually shown.
    listBoxMapFilter.setSelectedItemIndex(group);
    showLocalList(listBoxMap, mapGroups[group], chosen);
}

// The arrows step one group and wrap; an empty group is stepped over in the
// same direction.
void MenuStateConnectedGame::stepMapFilter(int before) {
    // The click has already moved the filter, so the direction is worked out from the index before
    // it.
    const int after = listBoxMapFilter.getSelectedItemIndex();
    const int change = after - before;
    // A jump of more than one is a wrap. With nine groups, 0 to 8 is a change of 8 and means a
    // step back; 8 to 0 is -8 and means a step forward.
    const int step = change == -1 || change > 1 ? -1 : 1;
    int group = after;
    // The count of tries ends the search when all groups are empty; otherwise it would never stop.
    for (int tried = 0; tried < mapGroupCount && mapGroups[group].empty(); ++tried) {
        // Adding the count first keeps the remainder from going negative: stepping back from 0
        // gives (0 - 1 + 9) % 9 = 8.
        group = (group + step + mapGroupCount) % mapGroupCount;
    }
    // Used only if every group is empty. No index fits an empty group, so this is then the host's
    // map.
    const std::string shown = chosenMapFile();
    showMapGroup(group, mapGroups[group].empty() ? shown : mapGroups[group].front());
}

// The map the administrator's list selects, or the host's.
std::string MenuStateConnectedGame::chosenMapFile() const {
    const int group = listBoxMapFilter.getSelectedItemIndex();
    const int chosen = listBoxMap.getSelectedItemIndex();
    // A missing map stands one past the group's own: in a group of four it is item 4, which has no
    // file name here, so the name comes from the host's settings.
    if (group < 0 || group >= mapGroupCount || chosen < 0 || chosen >= static_cast<int>(mapGroups[group].size())) {
        return shownSettings.getMap();
    }
    return mapGroups[group][chosen];
}

// The summary's two lines, read from the map's header; a map this player
// lacks has none.
void MenuStateConnectedGame::showMapInfo(const std::string &map, bool fitRows) {
    // The name may come from the host, so it must pass as a plain name before it becomes part of a
    // path. A refused name ends like a map that was not found.
    const std::string file = HostSettingsCheck::isPlainContentName(map) ? Config::getMapPath(map, "", false) : "";
    if (file.empty()) {
        // The rows stay as they are, since without the header the number of players is unknown.
        labelMapInfo.setText(text("DataMissing"));
        return;
    }
    try {
        Shared::Map::MapInfo info;
        if (Shared::Map::MapPreview::loadMapInfo(file, &info, text("MaxPlayers"), text("Size"), false)) {
            labelMapInfo.setText(info.desc);
            // A map that is merely hovered over must not change the rows, which belong to the
            // chosen map.
            if (!fitRows) return;
            for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
                // For a four-player map rows 0 to 3 are shown and the later ones hidden.
                const bool shown = slot < info.players;
                for (GraphicComponent *widget : std::initializer_list<GraphicComponent *>{
                         &labelPlayers[slot], &labelPlayerNames[slot], &listBoxControls[slot],
                         &listBoxFactions[slot], &listBoxTeams[slot], &labelNetStatus[slot]}) {
                    widget->setVisible(shown);
                }
                // Only a computer's row has a multiplier to show.
                const int control = listBoxControls[slot].getSelectedItemIndex();
                // This reads the control lists, so they must already show the current settings.
                // mouseClickAdminOptions tests the same visibility, so a hidden multiplier takes
                // no click.
                listBoxRMultiplier[slot].setVisible(shown && control != ctClosed && control != ctNetwork &&
                                                    control != ctNetworkUnassigned && control != ctHuman);
            }
            return;
        }
    } catch (const std::exception &error) {
        logRefusal("the map's header could not be read: " + std::string(error.what()));
    }
    // Reached when the load reports failure as well as when it throws.
    labelMapInfo.setText("???");
}

void MenuStateConnectedGame::placeMapInfo() {
    const bool open = listBoxMap.getDropDownOpen();
    labelMapInfo.setX(open ? mapInfoBesideListX : mapInfoX);
    labelMapInfo.setY(open ? mapInfoBesideListY : mapInfoY);
}

// Opening, choosing and closing all end with the chosen map's picture and
// summary, whatever the hover showed; only a new choice goes to the server.
bool MenuStateConnectedGame::mouseClickMapList(int x, int y) {
    if (!shownSettingsValid || !isHeadlessAdmin()) return false;
    const bool wasOpen = listBoxMap.getDropDownOpen();
    const int before = listBoxMap.getSelectedItemIndex();
    // A click the list did not take is still used up if the list was open before it, so that it
    // does not also press something underneath.
    if (!listBoxMap.mouseClick(x, y)) return wasOpen;
    placeMapInfo();
    const std::string map = chosenMapFile();
    // Noted for previewHoveredMap, which compares the hovered map with the one last shown.
    lastPreviewedMapFile = map;
    showMapInfo(map);
    showMapPreview(map);
    // Opening the list or choosing the same map again leaves the index alone and sends nothing.
    if (listBoxMap.getSelectedItemIndex() != before) {
        showSlotControlsEditable();
        markAdminChange();
    }
    return true;
}

// Runs on every mouse move and wheel turn, so it must stop early when there is no new map to show;
// otherwise the picture and the header would be loaded each time.
void MenuStateConnectedGame::previewHoveredMap() {
    const std::string map = MapListHover::takeNewHover(listBoxMap, mapGroups, mapGroupCount,
                                                       listBoxMapFilter.getSelectedItemIndex(), lastPreviewedMapFile);
    if (map.empty()) return;
    showMapPreview(map);
    showMapInfo(map, false);
}

void MenuStateConnectedGame::tellMapKeptByServer(const GameSettings &settings) {
    // An empty name means that no map change is awaiting the server's answer.
    if (sentAdminMap.empty() || !isHeadlessAdmin()) return;
    // Settings with neither the sent map nor the sent description are older ones still arriving,
    // and the wait goes on. With the sent description but another map, the server has answered and
    // kept its own map.
    const bool answer = settings.getMap() == sentAdminMap || settings.getDescription() == sentAdminDescription;
    if (!answer) return;
    if (settings.getMap() != sentAdminMap) {
        console.addLine(text("HeadlessServerDoesNotHaveMap"), false, -1, Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f));
    }
    // Cleared after either answer, so the player is told at most once per map sent.
    sentAdminMap.clear();
}

// ---- The administrator's clicks and the settings they make ----

bool MenuStateConnectedGame::mouseClickAdminOptions(int x, int y) {
    // Must be read before the click, which moves the filter; stepMapFilter needs it to tell the
    // direction.
    const int filterBefore = listBoxMapFilter.getSelectedItemIndex();
    if (listBoxMapFilter.mouseClick(x, y, "")) {
        stepMapFilter(filterBefore);
        showMapInfo(chosenMapFile());
        showSlotControlsEditable();
        markAdminChange();
        return true;
    }
    for (GraphicCheckBox *box : {&checkBoxEnableSwitchTeamMode, &checkBoxAllowTeamUnitSharing,
                                 &checkBoxAllowTeamResourceSharing, &checkBoxAllowNativeLanguageTechtree}) {
        if (box->mouseClick(x, y)) {
            markAdminChange();
            return true;
        }
    }
    // The percentage list is drawn only while team switching is on, and takes clicks under the
    // same condition.
    if ((checkBoxEnableSwitchTeamMode.getValue() && listBoxAISwitchTeamAcceptPercent.mouseClick(x, y, "")) ||
        listBoxFallbackCpuMultiplier.mouseClick(x, y, "")) {
        markAdminChange();
        return true;
    }
    // Rows beyond the map's players are not tried, and the slot count guards the array should a
    // map claim more.
    for (int slot = 0; slot < mapPlayers && slot < GameSettings::slotCount; ++slot) {
        if (listBoxRMultiplier[slot].getVisible() && listBoxRMultiplier[slot].mouseClick(x, y, "")) {
            slotResourceMultiplier[slot] = listBoxRMultiplier[slot].getSelectedItemIndex();
            markAdminChange();
            return true;
        }
    }
    return false;
}

// The counterpart of showOptions: whatever is added to one belongs in the other, or the
// administrator's change is lost on the way out or not shown when it returns. The rows'
// multipliers are not copied here.
void MenuStateConnectedGame::copyOptionsToGameSettings(GameSettings &settings) const {
    // Starts from the flags already set, so that bits without a box on this screen survive.
    uint32_t flags = settings.getFlagTypes1();
    setFlag(flags, flagAllowTeamSwitching, checkBoxEnableSwitchTeamMode.getValue());
    setFlag(flags, flagSharedTeamUnits, checkBoxAllowTeamUnitSharing.getValue());
    setFlag(flags, flagSharedTeamResources, checkBoxAllowTeamResourceSharing.getValue());
    settings.setFlagTypes1(flags);
    settings.setNetworkAllowNativeLanguageTechtree(checkBoxAllowNativeLanguageTechtree.getValue());
    // Back from index to percentage: item 3 becomes 30.
    settings.setAiAcceptSwitchTeamPercentChance(listBoxAISwitchTeamAcceptPercent.getSelectedItemIndex() *
                                                percentStep);
    settings.setFallbackCpuMultiplier(listBoxFallbackCpuMultiplier.getSelectedItemIndex());
    // With nothing selected the index is negative; the settings then name group 0, all maps.
    settings.setMapFilterIndex(std::max(0, listBoxMapFilter.getSelectedItemIndex()));
}

// ---- Drawing ----

void MenuStateConnectedGame::renderOptions(Renderer &renderer) {
    for (const GraphicLabel *label :
         {&labelControl, &labelRMultiplier, &labelFaction, &labelTeam, &labelMapFilter, &labelMapInfo,
          &labelFallbackCpuMultiplier, &labelEnableSwitchTeamMode, &labelAllowTeamUnitSharing,
          &labelAllowTeamResourceSharing, &labelAllowNativeLanguageTechtree}) {
        renderer.renderLabel(label);
    }
    renderer.renderListBox(&listBoxMapFilter);
    renderer.renderListBox(&listBoxFallbackCpuMultiplier);
    for (const GraphicCheckBox *box : {&checkBoxEnableSwitchTeamMode, &checkBoxAllowTeamUnitSharing,
                                       &checkBoxAllowTeamResourceSharing, &checkBoxAllowNativeLanguageTechtree}) {
        renderer.renderCheckBox(box);
    }
    // The percentage matters only while players may switch teams.
    if (checkBoxEnableSwitchTeamMode.getValue()) {
        renderer.renderLabel(&labelAISwitchTeamAcceptPercent);
        renderer.renderListBox(&listBoxAISwitchTeamAcceptPercent);
    }
}

}}  // namespace Zorvan::Game
