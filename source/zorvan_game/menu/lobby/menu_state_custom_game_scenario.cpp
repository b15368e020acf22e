// A network scenario in the host's lobby: the scenario's content and slots
// go onto the controls, which it then keeps locked until the box is cleared.
#include "menu/lobby/menu_state_custom_game.h"

#include <cstdio>
#include <ctime>
#include <exception>

#include "facilities/game_util.h"
#include "global/config.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/scenario.h"
#include "util/error_reason.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Relies on the computer controls standing together in the enumeration; a new one has to lie
// between these two to be recognised.
bool isComputerControl(int control) { return control >= ctCpuEasy && control <= ctCpuMega; }

// "2.0", "0.5": the multiplier list's text of a scenario's value.
std::string multiplierItemOf(float value) {
    // One decimal, because the text has to match a list entry exactly: 2 gives "2.0" and 0.75
    // gives "0.8". snprintf cuts a longer number to the buffer and still ends the text.
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(value));
    return text;
}

}  // namespace

// Both the scenario box and the scenario list lead here, so the box's value alone decides between
// taking a scenario on and leaving it.
void MenuStateCustomGame::processScenario() {
    try {
        if (checkBoxScenario.getValue()) {
            applyChosenScenario();
        } else {
            leaveScenario();
        }
        // Runs after the content is in place; an error in the steps above skips it and leaves the
        // editable state of the controls as it was.
        SetupUIForScenarios();
    } catch (const std::exception &error) {
        // What the steps before the error set stays; nothing is locked.
        reportError(__FUNCTION__, __LINE__, error.what());
        showMessageBox(Shared::Util::errorReason(error), "Error detected", false);
    }
}

// The steps build on each other: the scenario's record first, then the content lists and their
// selections, then the map information, whose player count limits the slots filled last. An error
// on the way is shown by processScenario.
void MenuStateCustomGame::applyChosenScenario() {
    const int chosen = listBoxScenario.getSelectedItemIndex();
    // Also catches an empty scenario list, where no index is valid.
    if (chosen < 0 || chosen >= static_cast<int>(scenarioFiles.size())) {
        throw talvor_runtime_error("No network scenario is chosen");
    }
    loadScenarioInfo(Scenario::getScenarioPath(scenarioFolders, scenarioFiles[chosen]), &scenarioInfo);
    // A reference into scenarioInfo, not a copy: loading another record before the end of this
    // method would change the name under it.
    const std::string &scenario = scenarioInfo.name;
    const std::string scenarioDir = Scenario::findScenarioFolder(scenarioFolders, scenario);

    const bool explored = scenarioInfo.fogOfWarExplored;
    // Entry 1 is chosen whenever the map starts explored, whatever fogOfWar says. Otherwise fog
    // gives entry 0 and no fog entry 2.
    listBoxFogOfWar.setSelectedItemIndex(!scenarioInfo.fogOfWar && !explored ? 2 : explored ? 1 : 0);
    checkBoxAllowTeamUnitSharing.setValue(scenarioInfo.allowTeamUnitSharing);
    checkBoxAllowTeamResourceSharing.setValue(scenarioInfo.allowTeamResourceSharing);

    // Each selection by name fails when the scenario names content the lists
    // do not hold.
    setupTechList(scenario, false);
    // The lists hold display names while the record holds file names, so the name is converted
    // before it is looked up.
    listBoxTechTree.setSelectedItem(formatNameForDisplay(scenarioInfo.techTreeName));
    // Must follow the choice of the tech tree, which the factions belong to.
    reloadFactions(false, scenario);
    setupTilesetList(scenario);
    listBoxTileset.setSelectedItem(formatNameForDisplay(scenarioInfo.tilesetName));
    setupMapList(scenario);
    comboBoxMap.setSelectedItem(formatNameForDisplay(scenarioInfo.mapName));
    // getCurrentMapFile goes by the selection just made, so the map has to be chosen first.
    loadMapInfo(Config::getMapPath(getCurrentMapFile(), scenarioDir, true), &mapInfo, true, true);
    labelMapInfo.setText(mapInfo.desc);
    lastPreviewedMapFile = getCurrentMapFile();

    // The second pass settles what the first left: a slot made the host's on
    // the way may have been closed again by a later human slot.
    for (int pass = 0; pass < 2; ++pass) {
        // Say slot 0 held the host and the scenario wants Network there and Human in slot 2. In
        // the first pass slot 0 leaves no Human, is made Human again, and is closed when slot 2
        // becomes Human. In the second pass slot 0 gets Network and keeps it, as slot 2 is Human
        // already.
        for (int slot = 0; slot < mapInfo.players && slot < slotCount; ++slot) applyScenarioSlot(slot);
    }
    updateControlers();
    updateNetworkSlots();
    TaskLocks locks = lockTaskThreads(CODE_AT_LINE);
    markScenarioChange();
    releaseLocks(locks);
}

void MenuStateCustomGame::applyScenarioSlot(int slot) {
    const std::string multiplier = multiplierItemOf(scenarioInfo.resourceMultipliers[slot]);
    listBoxRMultiplier[slot].setSelectedItem(multiplier);
    listBoxControls[slot].setSelectedItemIndex(scenarioInfo.factionControls[slot]);
    // May change this slot's control, so the control is read only afterwards.
    keepOneHumanSlot(slot);

    const int control = controlOf(slot);
    // A closed slot keeps the faction and team it had; only its multiplier and control are set.
    if (control != ctClosed) {
        applyDefaultResourceMultiplier(slot);
        // Set a second time because the default for the control has just replaced the scenario's
        // value.
        listBoxRMultiplier[slot].setSelectedItem(multiplier);
        GraphicListBox &factions = listBoxFactions[slot];
        factions.setSelectedItem(formatNameForDisplay(scenarioInfo.factionTypeNames[slot]));
        // A computer player cannot watch.
        if (factions.getSelectedItem() == observerFactionName && isComputerControl(control)) {
            factions.setSelectedItemIndex(0);
        }
        listBoxTeams[slot].setSelectedItem(std::to_string(scenarioInfo.teams[slot]));
        const int team = listBoxTeams[slot].getSelectedItemIndex();
        if (factions.getSelectedItem() == observerFactionName) {
            lastSelectedTeamIndex[slot] = -1;
        } else if (team != observerTeamIndex || isComputerControl(control)) {
            // Unlike rememberTeam, this stores a computer player's team even when it is the
            // observer team.
            lastSelectedTeamIndex[slot] = team;
        }
    }
    markScenarioChange();
}

// With no Human slot the given one becomes the host's, with one nothing changes, and with two the
// given slot wins and the other is closed.
void MenuStateCustomGame::keepOneHumanSlot(int slot) {
    int firstHuman = -1;
    int lastHuman = -1;
    // Looks at all slots, not just those of the map, so a Human slot beyond the map's player count
    // is found too.
    for (int other = 0; other < slotCount; ++other) {
        if (controlOf(other) != ctHuman) continue;
        if (firstHuman < 0) {
            firstHuman = other;
        } else {
            lastHuman = other;
        }
    }
    if (SystemFlags::getFlagsForType(SystemFlags::debugSystem).enabled) {
        SystemFlags::handleDebug(SystemFlags::debugSystem, "In [%s::%s Line %d] humanIndex1 = %d, humanIndex2 = %d\n",
                                 __FILE__, __FUNCTION__, __LINE__, firstHuman, lastHuman);
    }
    if (firstHuman < 0) {
        makeSlotHuman(slot);
        return;
    }
    if (lastHuman < 0) return;
    // With Human in slots 1 and 4, a call for 4 closes 1, and a call for 1 closes 4. If the given
    // slot is neither, the first is closed and the last stays.
    const int closed = firstHuman == slot ? lastHuman : firstHuman;
    const int stays = closed == firstHuman ? lastHuman : firstHuman;
    // Taken before the slot is closed, and without the cursor that a name under edit carries in
    // its text.
    const std::string hostName = withoutEditCursor(labelPlayerNames[closed].getText());
    listBoxControls[closed].setSelectedItemIndex(ctClosed);
    // The host's name, and the editing of it, move to the slot that stays.
    for (GraphicLabel &label : labelPlayerNames) label.setEditable(false);
    // Comes after all name labels were locked, so exactly one of them is editable afterwards.
    labelPlayerNames[stays].setEditable(true);
    labelPlayerNames[stays].setText(hostName.empty() ? getHumanPlayerName(-1) : hostName);
}

void MenuStateCustomGame::markScenarioChange() { markSettingsChanged(false); }

void MenuStateCustomGame::leaveScenario() {
    // The slots, fog of war and sharing keep what the scenario gave them;
    // only the content lists come back whole.
    setupMapList("");
    // With no maps in the first group the selection is left as setupMapList made it.
    if (!formattedPlayerSortedMaps[0].empty()) comboBoxMap.setSelectedItem(formattedPlayerSortedMaps[0].front());
    loadMapInfo(Config::getMapPath(getCurrentMapFile(), "", true), &mapInfo, true, true);
    labelMapInfo.setText(mapInfo.desc);
    lastPreviewedMapFile = getCurrentMapFile();
    const int techTree = setupTechList("", false);
    // setupTechList returns the entry to select; an empty list has none to take it.
    if (listBoxTechTree.getItemCount() > 0) listBoxTechTree.setSelectedItemIndex(techTree);
    reloadFactions(false, "");
    setupTilesetList("");
    updateControlers();
}

// Runs both ways: a ticked box locks these controls, a cleared one frees them. The scenario box
// and list are not among them, so the player can still choose another scenario or leave.
void MenuStateCustomGame::SetupUIForScenarios() {
    try {
        const bool editable = !checkBoxScenario.getValue();
        const auto setEditable = [editable](GraphicComponent &control) { control.setEditable(editable); };
        // Includes slots beyond the current map's player count, so they do not keep an old state
        // when a larger map shows them.
        for (int slot = 0; slot < slotCount; ++slot) {
            setEditable(listBoxControls[slot]);
            setEditable(listBoxFactions[slot]);
            setEditable(listBoxRMultiplier[slot]);
            setEditable(listBoxTeams[slot]);
        }
        setEditable(listBoxFogOfWar);
        setEditable(checkBoxAllowObservers);
        setEditable(checkBoxAllowTeamUnitSharing);
        setEditable(checkBoxAllowTeamResourceSharing);
        setEditable(checkBoxEnableSwitchTeamMode);
        setEditable(listBoxAISwitchTeamAcceptPercent);
        setEditable(listBoxFallbackCpuMultiplier);
        setEditable(comboBoxMap);
        setEditable(listBoxTileset);
        setEditable(listBoxMapFilter);
        setEditable(listBoxTechTree);
    } catch (const std::exception &error) {
        // Passed on as an error of its own, so that processScenario can show it in the message
        // box.
        throw talvor_runtime_error(reportError(__FUNCTION__, __LINE__, error.what()));
    }
}

}}  // namespace Zorvan::Game
