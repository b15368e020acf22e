// The joining player's mouse and keys: the message boxes first, then leaving,
// then the own slot's choices sent to the host, the administrator's edits and
// the chat line.
#include "menu/lobby/menu_state_connected_game.h"

#include "facilities/game_util.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "menu/lobby/host_settings_check.h"
#include "network/client_interface.h"
#include "network/switch_setup_request.h"
#include "sound/sound_renderer.h"
#include "network/player_name.h"

namespace Zorvan { namespace Game {

namespace {

// The map picture's small rectangle, and the virtual screen it may fill.
const int smallMapPreviewX = 5;
const int smallMapPreviewY = 260;
const int smallMapPreviewSide = 150;
const int virtualScreenW = 1000;
const int virtualScreenH = 750;

}  // namespace

int MenuStateConnectedGame::getSelectedPlayerStatus() const {
    switch (listBoxPlayerStatus.getSelectedItemIndex()) {
    case 0:
        return npstSetup;
    case 1:
        return npstBeRightBack;
    case 2:
        return npstReady;
    default:
        return npstNone;
    }
}

// Red while setting up, yellow while away, green and unlit once ready.
void MenuStateConnectedGame::showPlayerStatusColour() {
    switch (listBoxPlayerStatus.getSelectedItemIndex()) {
    case 0:
        listBoxPlayerStatus.setTextColor(Shared::Graphics::Vec3f(1.0f, 0.0f, 0.0f));
        listBoxPlayerStatus.setLighted(true);
        break;
    case 1:
        listBoxPlayerStatus.setTextColor(Shared::Graphics::Vec3f(1.0f, 1.0f, 0.0f));
        listBoxPlayerStatus.setLighted(true);
        break;
    case 2:
        listBoxPlayerStatus.setTextColor(Shared::Graphics::Vec3f(0.0f, 1.0f, 0.0f));
        listBoxPlayerStatus.setLighted(false);
        break;
    default:
        break;
    }
}

// A new status goes to the host with the own slot's faction and team.
bool MenuStateConnectedGame::mouseClickPlayerStatus(int x, int y) {
    if (!listBoxPlayerStatus.mouseClick(x, y, "")) return false;
    SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundC());
    showPlayerStatusColour();
    const int own = shownSettings.getThisFactionIndex();
    if (own < 0 || own >= shownSettings.getFactionCount() ||
        !HostSettingsCheck::isSlotUsable(shownSettings, own, nullptr)) {
        return true;
    }
    const int slot = shownSettings.getStartLocationIndex(own);
    requestOwnSlotChange(slot, listBoxTeams[slot].getSelectedItemIndex());
    return true;
}

void MenuStateConnectedGame::requestOwnSlotChange(int slot, int toTeam, int toSlot) {
    ClientInterface *client = clientInterface();
    if (client == nullptr || !shownSettingsValid) return;
    // The host's faction list holds the names as they are shown
    // ("Highguard" for the folder "highguard"): the request names the
    // faction as that list does, or the host finds no such entry and drops
    // the whole request, the team with it.
    const int faction = listBoxFactions[slot].getSelectedItemIndex();
    const std::string factionName = faction >= 0 && faction < static_cast<int>(factionFiles.size())
                                        ? formatNameForDisplay(factionFiles[faction])
                                        : std::string();
    client->sendSwitchSetupRequest(factionName, ownSlot(), toSlot, toTeam, ownPlayerName(), getSelectedPlayerStatus(),
                                   switchRequestFlags, Lang::getInstance().getLanguage());
    switchRequestFlags = 0;
}

std::string MenuStateConnectedGame::ownPlayerName() const {
    const int slot = ownSlot();
    if (slot < 0 || activeInputLabel != &labelPlayerNames[slot]) return chosenPlayerName;
    std::string typed = labelPlayerNames[slot].getText();
    // The label being edited shows its cursor after the text.
    if (!typed.empty() && typed.back() == cursorMark) typed.pop_back();
    // A row emptied, made only of spaces or a mark such as "???" names
    // nobody: the name the edit began with stands.
    return fittedPlayerNameOr(typed, nameBeforeEdit);
}

void MenuStateConnectedGame::noteTypedText() {
    switchRequestFlags |= SwitchSetupRequest::ssrft_NetworkPlayerName;
    chosenPlayerName = ownPlayerName();
}

bool MenuStateConnectedGame::canGrabSlot(int slot) const {
    const int own = ownSlot();
    if (own < 0 || slot == own || slot >= mapPlayers) return false;
    const int control = listBoxControls[slot].getSelectedItemIndex();
    if (control == ctNetwork && labelNetStatus[slot].getText() == "???") return true;
    ClientInterface *client = clientInterface();
    return client != nullptr && client->isJoiningGameInProgress() && control != ctClosed && control != ctNetwork &&
           control != ctHuman;
}

// The own row: faction, team and the name; another open seat is taken with
// its button. Every change is a request: the host's next settings show it.
bool MenuStateConnectedGame::mouseClickOwnSlot(int x, int y) {
    const int own = ownSlot();
    if (own < 0) return false;
    if (listBoxFactions[own].getEditable() && listBoxFactions[own].mouseClick(x, y, "")) {
        SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundA());
        requestOwnSlotChange(own, -1);
        return true;
    }
    if (listBoxTeams[own].getEditable() && listBoxTeams[own].mouseClick(x, y, "")) {
        SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundA());
        requestOwnSlotChange(own, listBoxTeams[own].getSelectedItemIndex());
        return true;
    }
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        if (!canGrabSlot(slot) || !grabSlotButton[slot].mouseClick(x, y)) continue;
        SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundB());
        requestOwnSlotChange(own, listBoxTeams[own].getSelectedItemIndex(), slot);
        if (activeInputLabel == &labelPlayerNames[own]) switchActiveInputLabel(nullptr, &activeInputLabel);
        labelPlayerNames[own].setText("");
        labelPlayerNames[slot].setText("");
        return true;
    }
    if (activeInputLabel != &labelPlayerNames[own] && labelPlayerNames[own].mouseClick(x, y)) {
        nameBeforeEdit = chosenPlayerName;
        switchActiveInputLabel(&labelPlayerNames[own], &activeInputLabel);
        return true;
    }
    return false;
}

// Sent at the next update after the own name changed: no faction and no
// team, so that only the name changes at the host.
void MenuStateConnectedGame::sendNameChange(ClientInterface &client) {
    if ((switchRequestFlags & SwitchSetupRequest::ssrft_NetworkPlayerName) == 0 || !shownSettingsValid ||
        !client.getIntroReplySent() || ownSlot() < 0) {
        return;
    }
    client.sendSwitchSetupRequest("", ownSlot(), -1, -1, ownPlayerName(), getSelectedPlayerStatus(),
                                  switchRequestFlags, Lang::getInstance().getLanguage());
    switchRequestFlags = 0;
}

// A running match is joined only on the player's word, and only with the
// host's content: a CRC this player has that differs from the host's stops
// it.
void MenuStateConnectedGame::requestJoinPlay() {
    SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundC());
    contentCheck.refresh(shownSettings, factionFiles);
    const auto differs = [](uint32_t local, uint32_t host) { return local != 0 && local != host; };
    if (differs(contentCheck.getMapCRC(), shownSettings.getMapCRC()) ||
        differs(contentCheck.getTilesetCRC(), shownSettings.getTilesetCRC()) ||
        differs(contentCheck.getTechCRC(), shownSettings.getTechCRC())) {
        showErrorBox("You cannot start the game because\none or more clients do not have the same game data!");
        mainMessageBox.setHeader("Data Mismatch Error");
        return;
    }
    joinPlayRequested = true;
}

bool MenuStateConnectedGame::mouseClickMapPreview(int x, int y) {
    // While the map list is open, the click is the list's: it closes.
    if (mapPreviewTexture == nullptr || listBoxMap.getDropDownOpen()) return false;
    const bool inside =
        x >= mapPreviewX && x <= mapPreviewX + mapPreviewW && y >= mapPreviewY && y <= mapPreviewY + mapPreviewH;
    // While enlarged, nothing under the picture takes a click.
    if (!inside) return zoomedMapPreview;
    zoomedMapPreview = !zoomedMapPreview;
    mapPreviewX = zoomedMapPreview ? 0 : smallMapPreviewX;
    mapPreviewY = zoomedMapPreview ? 0 : smallMapPreviewY;
    mapPreviewW = zoomedMapPreview ? virtualScreenW : smallMapPreviewSide;
    mapPreviewH = zoomedMapPreview ? virtualScreenH : smallMapPreviewSide;
    return true;
}

void MenuStateConnectedGame::mouseClick(int x, int y, Shared::Platform::MouseButton) {
    if (mouseClickMapPreview(x, y)) return;
    if (mouseClickErrorBox(x, y)) return;
    if (ftpMessageBox.getEnabled()) {
        int button = -1;
        if (ftpMessageBox.mouseClick(x, y, button)) {
            SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundA());
            answerDownload(button);
        }
        return;
    }
    // The open map list lies over what is under it.
    if (mouseClickMapList(x, y)) return;
    if (hasRunningDownloads() && buttonCancelDownloads.mouseClick(x, y)) {
        SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundA());
        cancelDownloads();
        return;
    }
    if (buttonDisconnect.mouseClick(x, y)) {
        SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundA());
        returnToJoinMenu();
        return;
    }
    if (!shownSettingsValid) return;
    const bool admin = isHeadlessAdmin();
    if (activeInputLabel != nullptr && !activeInputLabel->mouseClick(x, y)) {
        switchActiveInputLabel(nullptr, &activeInputLabel);
    }
    if (mouseClickPlayerStatus(x, y)) return;
    if (admin && buttonPlayNow.mouseClick(x, y)) {
        playNow();
        return;
    }
    ClientInterface *client = clientInterface();
    if (!admin && client != nullptr && client->isJoiningGameInProgress() && joinInProgress == nullptr &&
        buttonPlayNow.mouseClick(x, y)) {
        requestJoinPlay();
        return;
    }
    if (admin && (mouseClickSetups(x, y) || mouseClickAdmin(x, y))) return;
    mouseClickOwnSlot(x, y);
}

void MenuStateConnectedGame::mouseMove(int x, int y, const void *mouseState) {
    const auto *buttons = static_cast<const Shared::Platform::MouseState *>(mouseState);
    const bool leftHeld = buttons != nullptr && buttons->get(Shared::Platform::mbLeft);
    if (ftpMessageBox.getEnabled()) ftpMessageBox.mouseMove(x, y);
    if (mainMessageBox.getEnabled()) mainMessageBox.mouseMove(x, y);
    listBoxMap.mouseMoveOrDrag(x, y, leftHeld);
    previewHoveredMap();
    comboBoxLoadSetup.mouseMoveOrDrag(x, y, leftHeld);
    buttonDisconnect.mouseMove(x, y);
    buttonPlayNow.mouseMove(x, y);
    buttonCancelDownloads.mouseMove(x, y);
    listBoxPlayerStatus.mouseMove(x, y);
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        listBoxControls[slot].mouseMove(x, y);
        listBoxFactions[slot].mouseMove(x, y);
        listBoxTeams[slot].mouseMove(x, y);
        grabSlotButton[slot].mouseMove(x, y);
        listBoxRMultiplier[slot].mouseMove(x, y);
    }
    for (GraphicComponent *widget : std::initializer_list<GraphicComponent *>{
             &listBoxMapFilter, &listBoxTechTree, &listBoxTileset, &listBoxFogOfWar,
             &checkBoxAllowObservers, &checkBoxEnableSwitchTeamMode, &listBoxAISwitchTeamAcceptPercent,
             &listBoxFallbackCpuMultiplier, &checkBoxAllowTeamUnitSharing, &checkBoxAllowTeamResourceSharing,
             &checkBoxAllowNativeLanguageTechtree, &buttonSaveSetup, &buttonLoadSetup, &buttonDeleteSetup}) {
        widget->mouseMove(x, y);
    }
}

void MenuStateConnectedGame::eventMouseWheel(int x, int y, int zDelta) {
    listBoxMap.mouseWheel(x, y, zDelta);
    comboBoxLoadSetup.mouseWheel(x, y, zDelta);
    previewHoveredMap();
}

bool MenuStateConnectedGame::textInput(const std::string &typed) {
    if (chatManager.getEditEnabled()) return chatManager.textInput(typed);
    if (activeInputLabel == nullptr || !editLabelTextInput(typed, &activeInputLabel)) return false;
    noteTypedText();
    return true;
}

// The setup name being typed takes the keys first, then an open chat line;
// otherwise the exit key leaves and the chat key opens the chat line.
void MenuStateConnectedGame::keyDown(SDL_KeyboardEvent key) {
    if (activeInputLabel != nullptr) {
        if (editLabelKeyDown(key, &activeInputLabel)) noteTypedText();
        return;
    }
    if (chatManager.getEditEnabled()) {
        chatManager.keyDown(key);
        return;
    }
    if (isBoundKey("ExitKey", key)) {
        returnToJoinMenu();
        return;
    }
    if (handleLayoutSaveKey(key)) return;
    chatManager.keyDown(key);
    if (chatManager.getEditEnabled() || (SDL_GetModState() & KMOD_SHIFT) != 0) return;
    if (isBoundKey("ShowFullConsole", key)) {
        showFullConsole = true;
    } else if (isBoundKey("ToggleMusic", key)) {
        const std::string line = toggleMenuMusic();
        if (!line.empty()) console.addLine(line, false, -1, Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f));
    }
}

void MenuStateConnectedGame::keyPress(SDL_KeyboardEvent key) {
    if (activeInputLabel != nullptr) {
        if (editLabelKeyPress(key, &activeInputLabel)) noteTypedText();
        return;
    }
    chatManager.keyPress(key);
}

void MenuStateConnectedGame::keyUp(SDL_KeyboardEvent key) {
    if (activeInputLabel != nullptr) return;
    chatManager.keyUp(key);
    if (!chatManager.getEditEnabled() && isBoundKey("ShowFullConsole", key)) showFullConsole = false;
}

}}  // namespace Zorvan::Game
