// A click on the host lobby: offered to the widgets in one fixed order, and
// handled by the first that takes it. Widgets overlap (an open drop-down
// list lies over the slot rows), so a click that one widget took must never
// reach another.
#include "menu/lobby/menu_state_custom_game.h"

#include <exception>
#include <string>
#include <vector>

#include "global/config.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "network/connection_slot.h"
#include "network/network_manager.h"
#include "network/server_interface.h"
#include "platform/posix/socket.h"
#include "platform/sdl/key_codes.h"
#include "sound/sound_renderer.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

namespace {

// The preview's place on the lobby, and the whole virtual screen it grows to.
constexpr int smallPreviewX = 5;
constexpr int smallPreviewY = 260;
// toggleMapPreviewZoom compares the preview with these values exactly. A preview that is off by
// one unit counts as not small, and the next click on it brings it back to this place and size.
constexpr int smallPreviewSize = 150;
constexpr int screenW = 1000;
constexpr int screenH = 750;

void playClick(Shared::Sound::StaticSound *sound) { SoundRenderer::getInstance().playFx(sound); }

bool ctrlHeld() { return Shared::Platform::isKeyStateModPressed(KMOD_LCTRL | KMOD_RCTRL); }

}  // namespace

// The button is not looked at, so any mouse button works the widgets. An error thrown by a
// widget's handler ends the click: it is stored as the general error, and the player-status list
// is then not offered the click either.
void MenuStateCustomGame::mouseClick(int x, int y, Shared::Platform::MouseButton) {
    if (headlessServerMode) return;
    try {
        // False comes back after the preview was clicked or is zoomed, after the lobby is left and
        // after a game is started. In those cases nothing more is done with the click.
        if (handleClick(x, y)) offerPlayerStatusClick(x, y);
    } catch (const std::exception &error) {
        storeGeneralError(__FUNCTION__, __LINE__, error.what());
    }
}

// True when the click is done (the player-status list is still offered it),
// false when the handler ends at once.
bool MenuStateCustomGame::handleClick(int x, int y) {
    CoreData &coreData = CoreData::getInstance();
    // While the message box is up it holds back the whole lobby: a click beside its buttons ends
    // here too. Only the player-status list is still offered the click, because the result is
    // true.
    if (mainMessageBox.getEnabled()) {
        // Stays -1 unless the box names a button, so a click that names none cannot be taken for
        // button 0, which closes the box.
        int button = -1;
        if (mainMessageBox.mouseClick(x, y, button)) {
            playClick(coreData.getClickSoundA());
            if (button == 0) mainMessageBox.setEnabled(false);
        }
        return true;
    }
    // Opening, choosing and closing the map list all end with the chosen
    // map's information, whatever the hover preview showed.
    if (comboBoxMap.mouseClick(x, y)) {
        // The locks live until the return, so the new map and the flags for the publishing task
        // change together.
        TaskLocks locks = lockTaskThreads(CODE_AT_LINE);
        changeMap();
        markSettingsChanged(true);
        return true;
    }
    // An open list covers what lies under it.
    if (comboBoxMap.getDropDownOpen()) return true;
    // The order of the two tests matters: the list must get the click before its state is asked. A
    // click the open list did not take is still swallowed, so it cannot reach a widget underneath.
    // Choosing a setup loads nothing yet; that waits for buttonLoadSetup.
    if (comboBoxLoadSetup.mouseClick(x, y) || comboBoxLoadSetup.getDropDownOpen()) return true;
    // Read once for the whole click. Only the tileset, tech tree and faction lists are given it;
    // the other list boxes get an empty text.
    const std::string jump = jumpLetter();
    if (mapPreviewTexture != nullptr) {
        // Both edges belong to the preview: at its small place it takes x from 5 to 155 and y from
        // 260 to 410.
        const bool inside = x >= mapPreviewX && x <= mapPreviewX + mapPreviewW && y >= mapPreviewY &&
                            y <= mapPreviewY + mapPreviewH;
        if (inside) {
            toggleMapPreviewZoom();
            return false;
        }
        // A zoomed preview covers the widgets, so a click that missed it must not go on to them.
        if (zoomedMap) return false;
    }
    // A click outside the label being edited ends the edit but is not used up by that. It goes on
    // to the widgets below, so one click can finish a name and press a button.
    if (activeInputLabel != nullptr && !activeInputLabel->mouseClick(x, y)) {
        // Kept before the switch, which is given the address of activeInputLabel and may change
        // it; the ended label is still needed for its name.
        GraphicLabel *edited = activeInputLabel;
        switchActiveInputLabel(nullptr, &activeInputLabel);
        showNameOfEndedEdit(edited);
    }
    // After a failed server start any click that gets this far leaves the lobby, wherever it
    // lands.
    if (buttonReturn.mouseClick(x, y) || serverInitError) {
        playClick(coreData.getClickSoundA());
        {
            // Both flags are cleared under the locks, so the publishing task finds no announcement
            // left to send. The inner block ends before returnToParentMenu, so the lobby is not
            // left with these locks held.
            TaskLocks locks = lockTaskThreads(CODE_AT_LINE);
            needToRepublishToMasterserver = false;
            needToBroadcastServerSettings = false;
            lastNetworkPing = std::time(nullptr);
        }
        returnToParentMenu();
        return false;
    }
    // The button is offered the click before it is asked whether it is enabled. A click on the
    // disabled button starts nothing and goes on to the options and slots.
    if (buttonPlayNow.mouseClick(x, y) && buttonPlayNow.getEnabled()) {
        PlayNow(true);
        return false;
    }
    // The slots see the click only when no option took it. The result is true either way, even if
    // nothing was hit.
    if (!clickOption(x, y, jump)) clickSlots(x, y, jump);
    return true;
}

// Switches between two fixed rectangles: 5, 260 with 150 by 150 becomes 0, 0 with 1000 by 750, and
// anything other than the small rectangle goes back to it. zoomedMap must change with the
// rectangle, as handleClick uses it to hold back clicks. The texture belongs to the old size and
// is dropped.
void MenuStateCustomGame::toggleMapPreviewZoom() {
    const bool small = mapPreviewX == smallPreviewX && mapPreviewY == smallPreviewY &&
                       mapPreviewW == smallPreviewSize && mapPreviewH == smallPreviewSize;
    mapPreviewX = small ? 0 : smallPreviewX;
    mapPreviewY = small ? 0 : smallPreviewY;
    mapPreviewW = small ? screenW : smallPreviewSize;
    mapPreviewH = small ? screenH : smallPreviewSize;
    zoomedMap = small;
    cleanupMapPreviewTexture();
}

// Only sets flags and times; nothing is sent from here. The announcement is flagged before the
// early return, so a published lobby without network settings is still announced anew.
void MenuStateCustomGame::markSettingsChanged(bool delayed) {
    if (checkBoxPublishServer.getValue()) needToRepublishToMasterserver = true;
    if (!hasNetworkGameSettings()) return;
    if (delayed) {
        // Each further delayed change moves the start on: changes at seconds 10 and 12 leave it at
        // 12, so a player stepping through maps keeps pushing the broadcast back.
        needToBroadcastDelayed = true;
        broadcastDelayStart = std::time(nullptr);
    } else {
        needToSetChangedGameSettings = true;
        lastSetChangedGameSettings = std::time(nullptr);
    }
}

// The lobby's options in the order they are tested; the first that takes
// the click handles it. Advanced options take clicks only while drawn.
bool MenuStateCustomGame::clickOption(int x, int y, const std::string &jump) {
    CoreData &coreData = CoreData::getInstance();
    // Read once before the chain, so a click that toggles the advanced box takes effect on the
    // options from the next click on.
    const bool advanced = checkBoxAdvanced.getValue();
    // For options whose widget already holds the new value after its own mouseClick, so that only
    // the flags remain to be set. The locks end with the call.
    auto markUnderLocks = [this] {
        TaskLocks locks = lockTaskThreads(CODE_AT_LINE);
        markSettingsChanged(false);
    };
    if (advanced && listBoxFogOfWar.mouseClick(x, y, "")) {
        TaskLocks locks = lockTaskThreads(CODE_AT_LINE);
        // The preview drawn under the old fog setting no longer fits and is dropped.
        cleanupMapPreviewTexture();
        markSettingsChanged(false);
    } else if (labelSaveSetupName.mouseClick(x, y)) {
        switchActiveInputLabel(&labelSaveSetupName, &activeInputLabel);
    } else if (buttonSaveSetup.mouseClick(x, y)) {
        playClick(coreData.getClickSoundA());
        TaskLocks locks = lockTaskThreads(CODE_AT_LINE);
        saveSetupFromLabel();
    } else if (buttonLoadSetup.mouseClick(x, y)) {
        playClick(coreData.getClickSoundA());
        loadSelectedSetup();
    } else if (buttonDeleteSetup.mouseClick(x, y)) {
        playClick(coreData.getClickSoundA());
        TaskLocks locks = lockTaskThreads(CODE_AT_LINE);
        deleteSelectedSetup();
    } else if (advanced && buttonShowLanInfo.mouseClick(x, y)) {
        playClick(coreData.getClickSoundA());
        addLanInformationLine();
    } else if (advanced && checkBoxAllowObservers.mouseClick(x, y)) {
        TaskLocks locks = lockTaskThreads(CODE_AT_LINE);
        reloadFactions(true, selectedScenarioName());
        markSettingsChanged(false);
    } else if (checkBoxAllowInGameJoinPlayer.mouseClick(x, y)) {
        TaskLocks locks = lockTaskThreads(CODE_AT_LINE);
        markSettingsChanged(false);
        // A running server is told at once, besides the flagged settings. Without a server the
        // pointer is null and the flags are all that changes.
        if (ServerInterface *server = NetworkManager::getInstance().getServerInterface(false)) {
            server->setAllowInGameJoin(checkBoxAllowInGameJoinPlayer.getValue());
        }
    } else if ((advanced && (checkBoxAllowTeamUnitSharing.mouseClick(x, y) ||
                             checkBoxAllowTeamResourceSharing.mouseClick(x, y))) ||
               checkBoxAllowNativeLanguageTechtree.mouseClick(x, y) ||
               (advanced && (checkBoxEnableSwitchTeamMode.mouseClick(x, y) ||
                             (listBoxAISwitchTeamAcceptPercent.getEnabled() &&
                              listBoxAISwitchTeamAcceptPercent.mouseClick(x, y, "")) ||
                             (listBoxFallbackCpuMultiplier.getEditable() &&
                              listBoxFallbackCpuMultiplier.mouseClick(x, y, ""))))) {
        // The tests above stop at the first widget that takes the click, so one click changes one
        // of these options. The two lists among them are asked only while enabled or editable,
        // which keeps a locked value from moving.
        markUnderLocks();
    } else if (checkBoxAdvanced.mouseClick(x, y)) {
        // The box toggles itself.
    } else if (listBoxTileset.mouseClick(x, y, jump)) {
        TaskLocks locks = lockTaskThreads(CODE_AT_LINE);
        // Delayed as for the map, while a new tech tree is flagged for sending at once.
        markSettingsChanged(true);
    } else if (clickMapFilter(x, y)) {
    } else if (listBoxTechTree.mouseClick(x, y, jump)) {
        reloadFactions(listBoxTechTree.getItemCount() <= 1, selectedScenarioName());
        markUnderLocks();
    } else if (checkBoxPublishServer.getEditable() && checkBoxPublishServer.mouseClick(x, y)) {
        TaskLocks locks = lockTaskThreads(CODE_AT_LINE);
        // Set directly, because markSettingsChanged would pass over it when this click has just
        // cleared the box. Players in the lobby get no broadcast for it.
        needToRepublishToMasterserver = true;
        playClick(coreData.getClickSoundC());
    } else if (checkBoxPublishServer.getEditable() && labelGameName.mouseClick(x, y)) {
        switchActiveInputLabel(&labelGameName, &activeInputLabel);
    } else if (advanced && checkBoxNetworkPauseGameForLaggedClients.mouseClick(x, y)) {
        markUnderLocks();
        playClick(coreData.getClickSoundC());
    } else if (advanced && ((checkBoxScenario.getValue() && listBoxScenario.mouseClick(x, y, "")) ||
                            checkBoxScenario.mouseClick(x, y))) {
        // The scenario takes the locks itself where it needs them.
        processScenario();
    } else {
        // No option took the click, which sends handleClick on to the slots.
        return false;
    }
    return true;
}

bool MenuStateCustomGame::clickMapFilter(int x, int y) {
    // Must be read before the click, which changes the selection; the direction of the step is
    // found from the two values.
    const int filterBefore = listBoxMapFilter.getSelectedItemIndex();
    if (!listBoxMapFilter.mouseClick(x, y, "")) return false;
    TaskLocks locks = lockTaskThreads(CODE_AT_LINE);
    // A filter without maps is stepped over in the direction the player was going. changeMap has
    // to come after it, so that it works from the filter finally chosen.
    stepToNonEmptyMapFilter(filterStepDirection(filterBefore, listBoxMapFilter.getSelectedItemIndex()));
    changeMap();
    markSettingsChanged(false);
    return true;
}

void MenuStateCustomGame::addLanInformationLine() {
    const std::vector<std::string> addresses = Shared::Platform::Socket::getLocalIPAddressList();
    std::string joined;
    // The separator goes before each address except the first: two addresses a and b give "a, b".
    for (const std::string &address : addresses) joined += (joined.empty() ? "" : ", ") + address;
    if (joined.empty()) joined = "none";
    const Config &config = Config::getInstance();
    const std::string port = config.getString("PortServer", "61357");
    // The external port falls back to the server port, so with neither key set the line ends in
    // "61357 / 61357".
    const std::string external = config.getString("PortExternal", port.c_str());
    console.addLine(Lang::getInstance().getString("LanIP") + " " + joined + "  ( " + port + " / " + external + " )");
}

// Slot by slot, under the locks for one slot at a time; the first widget of
// a slot that takes the click ends the pass.
void MenuStateCustomGame::clickSlots(int x, int y, const std::string &jump) {
    CoreData &coreData = CoreData::getInstance();
    ServerInterface *server = NetworkManager::getInstance().getServerInterface(false);
    // The player count comes from the map and the widget arrays hold slotCount entries, so both
    // limits are needed.
    for (int slot = 0; slot < mapInfo.players && slot < slotCount; ++slot) {
        TaskLocks locks = lockTaskThreads(CODE_AT_LINE);
        if (listBoxRMultiplier[slot].getEditable() && listBoxRMultiplier[slot].mouseClick(x, y, "")) return;
        // Read before the control list gets the click, so changeSlotControl is handed the control
        // the slot had before.
        const int control = controlOf(slot);
        // A slot with a person in it does not change its control by a click. The host moves by
        // choosing Human on another slot, and keepOneHumanSlot then closes the old one.
        const bool playerHere = control == ctHuman || (control == ctNetwork && connectedClientOf(server, slot));
        if (!playerHere && listBoxControls[slot].getEditable() && listBoxControls[slot].mouseClick(x, y, "")) {
            changeSlotControl(slot, control, x, y);
            return;
        }
        // One button for the whole lobby, though it is tested in the turn of each slot. The return
        // keeps a single click from being offered to it again for the next slot.
        if (server != nullptr && buttonClearBlockedPlayers.getEditable() && buttonClearBlockedPlayers.mouseClick(x, y)) {
            playClick(coreData.getClickSoundB());
            server->clearBlockedAddresses();
            return;
        }
        if (connectedClientOf(server, slot) != nullptr && buttonBlockPlayers[slot].mouseClick(x, y)) {
            playClick(coreData.getClickSoundB());
            blockPlayer(slot);
            return;
        }
        if (listBoxFactions[slot].mouseClick(x, y, jump)) {
            // Corrected before the change is marked, so the settings that go out carry the faction
            // the slot ends on.
            keepComputerOffObserverFaction(slot);
            markSettingsChanged(false);
            return;
        }
        if (listBoxTeams[slot].mouseClick(x, y, "")) {
            rememberTeam(slot);
            markSettingsChanged(false);
            return;
        }
        if (control == ctHuman && labelPlayerNames[slot].mouseClick(x, y)) {
            switchActiveInputLabel(&labelPlayerNames[slot], &activeInputLabel);
            return;
        }
    }
}

// Keeps the team a slot last played in. An observer faction clears it to -1, while choosing the
// observer team leaves it alone: index 2 followed by the observer team still remembers 2. A
// faction index outside the list counts as no observer.
void MenuStateCustomGame::rememberTeam(int slot) {
    const int faction = listBoxFactions[slot].getSelectedItemIndex();
    const bool observer = faction >= 0 && faction < static_cast<int>(factionFiles.size()) &&
                          factionFiles[faction] == observerFactionName;
    const int team = listBoxTeams[slot].getSelectedItemIndex();
    if (observer) {
        lastSelectedTeamIndex[slot] = -1;
    } else if (team != observerTeamIndex) {
        lastSelectedTeamIndex[slot] = team;
    }
}

// With Ctrl held a new control other than Human goes to every slot of the
// map. The clicked slot goes first, so that the others take the control it
// ends on; there is always exactly one Human slot afterwards.
void MenuStateCustomGame::changeSlotControl(int slot, int controlBefore, int x, int y) {
    // The clicked list has already moved, so controlOf gives the new control here. Decided once,
    // before keepOneHumanSlot below can change any slot.
    const bool everySlot = ctrlHeld() && controlOf(slot) != ctHuman;
    // On a map for four, a Ctrl click on slot 2 gives the order 2, 0, 1, 3.
    std::vector<int> range{slot};
    for (int other = 0; everySlot && other < mapInfo.players && other < slotCount; ++other) {
        if (other != slot) range.push_back(other);
    }
    for (int target : range) {
        // The host's own slot is passed over, so changing all the others does not take the place
        // away from the host.
        if (target != slot && controlOf(target) != ctHuman) {
            listBoxControls[target].setSelectedItemIndex(controlOf(slot));
        }
        // Nobody chooses to wait unassigned: the click steps on past it.
        if (target == slot && controlOf(target) == ctNetworkUnassigned && controlBefore != ctNetworkUnassigned) {
            // The same point is clicked again, so the list moves one more step the same way. A
            // slot that was already unassigned before the click is left as it is.
            listBoxControls[target].mouseClick(x, y, "");
        }
        // The order matters: this may change the controls once more, and both the network slots
        // and the default multiplier must follow the final ones.
        keepOneHumanSlot(target);
        updateNetworkSlots();
        markSettingsChanged(false);
        applyDefaultResourceMultiplier(target);
    }
}

// Without network settings the list is not even offered the click, so its selection cannot change.
void MenuStateCustomGame::offerPlayerStatusClick(int x, int y) {
    if (!hasNetworkGameSettings() || !listBoxPlayerStatus.mouseClick(x, y, "")) return;
    playClick(CoreData::getInstance().getClickSoundC());
    switch (getSelectedPlayerStatus()) {
        case npstSetup:
            listBoxPlayerStatus.setTextColor(Shared::Graphics::Vec3f(1.0f, 0.0f, 0.0f));
            listBoxPlayerStatus.setLighted(true);
            break;
        case npstBeRightBack:
            listBoxPlayerStatus.setTextColor(Shared::Graphics::Vec3f(1.0f, 1.0f, 0.0f));
            listBoxPlayerStatus.setLighted(true);
            break;
        // Any status without a case of its own is shown green and unlit.
        default:
            listBoxPlayerStatus.setTextColor(Shared::Graphics::Vec3f(0.0f, 1.0f, 0.0f));
            listBoxPlayerStatus.setLighted(false);
            break;
    }
    markSettingsChanged(false);
}

}}  // namespace Zorvan::Game
