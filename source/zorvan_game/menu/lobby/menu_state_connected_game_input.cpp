// The joining player's mouse and keys: the message boxes first, then leaving,
// then the own slot's choices sent to the host, the administrator's edits and
// the chat line.
#include "menu/lobby/menu_state_connected_game.h"

#include "facilities/game_util.h"
#include "global/core_data.h"
#include "global/lang.h"
#include "menu/lobby/host_settings_check.h"
#include "network/client_interface.h"
#include "sound/sound_renderer.h"

namespace Zorvan { namespace Game {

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

void MenuStateConnectedGame::requestOwnSlotChange(int slot, int toTeam) {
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
    const int own = shownSettings.getThisFactionIndex();
    const std::string name = own >= 0 && own < shownSettings.getFactionCount()
                                 ? shownSettings.getNetworkPlayerName(own)
                                 : client->getHumanPlayerName();
    client->sendSwitchSetupRequest(factionName, slot, -1, toTeam, name, getSelectedPlayerStatus(), 0,
                                   Lang::getInstance().getLanguage());
}

void MenuStateConnectedGame::mouseClick(int x, int y, Shared::Platform::MouseButton) {
    if (mouseClickErrorBox(x, y)) return;
    if (ftpMessageBox.getEnabled()) {
        int button = -1;
        if (ftpMessageBox.mouseClick(x, y, button)) {
            SoundRenderer::getInstance().playFx(CoreData::getInstance().getClickSoundA());
            answerDownload(button);
        }
        return;
    }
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
    if (mouseClickPlayerStatus(x, y)) return;
    if (isHeadlessAdmin() && buttonPlayNow.mouseClick(x, y)) {
        playNow();
        return;
    }
    if (isHeadlessAdmin() && (mouseClickSetups(x, y) || mouseClickAdmin(x, y))) return;
    const int own = shownSettings.getThisFactionIndex();
    if (own < 0 || own >= shownSettings.getFactionCount() ||
        !HostSettingsCheck::isSlotUsable(shownSettings, own, nullptr)) {
        return;
    }
    const int slot = shownSettings.getStartLocationIndex(own);
    if (listBoxFactions[slot].mouseClick(x, y, "")) {
        requestOwnSlotChange(slot, -1);
    } else if (listBoxTeams[slot].mouseClick(x, y, "")) {
        requestOwnSlotChange(slot, listBoxTeams[slot].getSelectedItemIndex());
    }
}

void MenuStateConnectedGame::mouseMove(int x, int y, const void *) {
    if (ftpMessageBox.getEnabled()) ftpMessageBox.mouseMove(x, y);
    if (mainMessageBox.getEnabled()) mainMessageBox.mouseMove(x, y);
    buttonDisconnect.mouseMove(x, y);
    buttonPlayNow.mouseMove(x, y);
    buttonCancelDownloads.mouseMove(x, y);
    listBoxPlayerStatus.mouseMove(x, y);
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        listBoxFactions[slot].mouseMove(x, y);
        listBoxTeams[slot].mouseMove(x, y);
    }
}

bool MenuStateConnectedGame::textInput(const std::string &typed) {
    if (chatManager.getEditEnabled()) return chatManager.textInput(typed);
    return activeInputLabel != nullptr && editLabelTextInput(typed, &activeInputLabel);
}

// The setup name being typed takes the keys first, then an open chat line;
// otherwise the exit key leaves and the chat key opens the chat line.
void MenuStateConnectedGame::keyDown(SDL_KeyboardEvent key) {
    if (activeInputLabel != nullptr) {
        editLabelKeyDown(key, &activeInputLabel);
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
}

void MenuStateConnectedGame::keyPress(SDL_KeyboardEvent key) {
    if (activeInputLabel != nullptr) {
        editLabelKeyPress(key, &activeInputLabel);
        return;
    }
    chatManager.keyPress(key);
}

void MenuStateConnectedGame::keyUp(SDL_KeyboardEvent key) {
    if (activeInputLabel == nullptr) chatManager.keyUp(key);
}

}}  // namespace Zorvan::Game
