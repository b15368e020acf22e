// The joining player's lobby on screen: what is drawn and in which order, the
// map picture made once per map, and the bars of running downloads.
#include "menu/lobby/menu_state_connected_game.h"

#include <algorithm>
#include <ctime>

#include "global/core_data.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "main/program/program.h"
#include "network/client_interface.h"
#include "util/headless_mode.h"

namespace Zorvan { namespace Game {

namespace {

// The own faction's picture.
const int factionPreviewX = 800;
const int factionPreviewY = 600;
const int factionPreviewWidth = 200;
const int factionPreviewHeight = 150;

// The download bars stand above Cancel downloads, each the next one's step
// lower, so that they never cover the status lines.
const int downloadBarsAboveCancel = 20;
const int downloadBarWidth = 300;
const int downloadBarStep = 20;
const int consoleGapBeforeDownloads = 10;
// The room a player's name leaves before the Control list.
const int nameMargin = 4;

const Shared::Graphics::Vec3f white(1.0f, 1.0f, 1.0f);

// The blink cycle: lit while less than a second passed since its start, begun
// anew once more than two did.
const int blinkLitSeconds = 1;
const int blinkCycleSeconds = 2;
const Shared::Graphics::Vec4f litDataSynchColour(1.0f, 0.0f, 0.0f, 1.0f);
const Shared::Graphics::Vec4f litWaitingColour(1.0f, 1.0f, 0.0f, 1.0f);
const Shared::Graphics::Vec4f unlitColour(1.0f, 1.0f, 1.0f, 1.0f);
const float unlitAdminNumberAlpha = 0.45f;

}  // namespace

void MenuStateConnectedGame::render() {
    if (Shared::Util::headlessMode) return;
    Renderer &renderer = Renderer::getInstance();
    if (zoomedMapPreview && mapPreviewTexture != nullptr) {
        // The enlarged map is all there is.
        renderMapPreview(renderer);
        return;
    }
    if (joinInProgress == nullptr) renderer.renderListBox(&listBoxPlayerStatus);
    renderer.renderButton(&buttonDisconnect);
    for (const GraphicLabel *label :
         {&labelMap, &labelTechTree, &labelTileset, &labelStatus}) {
        renderer.renderLabel(label);
    }
    for (const GraphicListBox *list : {&listBoxTechTree, &listBoxTileset, &listBoxFogOfWar}) {
        renderer.renderListBox(list);
    }
    renderer.renderLabel(&labelFogOfWar);
    renderer.renderLabel(&labelAllowObservers);
    renderer.renderCheckBox(&checkBoxAllowObservers);
    renderMapPreview(renderer);
    if (factionTexture != nullptr) {
        renderer.renderTexturedQuad(factionPreviewX, factionPreviewY, factionPreviewWidth, factionPreviewHeight,
                                    factionTexture, 1.0f);
    }
    readPlayerColours();
    stepBlink();
    renderOptions(renderer);
    renderStatusLabels(renderer);
    const int shownSlots = shownSettingsValid ? GameSettings::slotCount : 1;
    for (int slot = 0; slot < shownSlots; ++slot) renderSlotRow(renderer, slot);
    ClientInterface *client = clientInterface();
    const bool joiningMatch = client != nullptr && client->isJoiningGameInProgress();
    if (isHeadlessAdmin() || (joiningMatch && joinInProgress == nullptr)) renderer.renderButton(&buttonPlayNow);
    if (isHeadlessAdmin()) {
        renderer.renderButton(&buttonSaveSetup);
        renderer.renderButton(&buttonLoadSetup);
        renderer.renderButton(&buttonDeleteSetup);
        renderer.renderLabelWithBackground(&labelSaveSetupName);
    }
    renderScenario();
    renderDownloads();
    // Late, so that an open list lies over the other widgets.
    renderer.renderComboBox(&listBoxMap);
    if (isHeadlessAdmin()) renderer.renderComboBox(&comboBoxLoadSetup);
    renderer.renderChatManager(&chatManager);
    renderer.renderConsole(&console,
                           showFullConsole ? Renderer::consoleStoredLinesOnBand : Renderer::consoleVisibleLines, -1);
    // One box at a time, the one that takes the clicks: the error box, and
    // the download question once it is closed.
    if (mainMessageBox.getEnabled()) {
        renderer.renderMessageBox(&mainMessageBox);
    } else if (ftpMessageBox.getEnabled()) {
        renderer.renderMessageBox(&ftpMessageBox);
    }
    if (program != nullptr) program->renderProgramMessageBox();
}

// The colours are loaded with the program and stay; looking them up in the
// cache by name would cost a frame its allocations.
void MenuStateConnectedGame::readPlayerColours() {
    if (playerColoursRead) return;
    playerColoursRead = true;
    for (int slot = 0; slot < GameSettings::slotCount; ++slot) {
        playerColourKnown[slot] = Renderer::findPlayerColour(slot, playerColours[slot]);
    }
}

// An open seat shows its take-over button in place of its player's name.
void MenuStateConnectedGame::renderSlotRow(Renderer &renderer, int slot) {
    const int control = listBoxControls[slot].getSelectedItemIndex();
    if (control != ctClosed) renderer.renderLabelWithBackground(&labelPlayerStatus[slot]);
    renderPlayerNumber(renderer, slot);
    const bool held = control == ctNetwork || control == ctNetworkUnassigned || control == ctHuman;
    const bool open = held && labelNetStatus[slot].getText() == "???";
    if (!open) {
        shownPlayerNames[slot].apply(labelPlayerNames[slot],
                                     listBoxControls[slot].getX() - labelPlayerNames[slot].getX() - nameMargin,
                                     activeInputLabel == &labelPlayerNames[slot]);
        renderer.renderLabel(&labelPlayerNames[slot]);
    }
    renderer.renderListBox(&listBoxControls[slot]);
    if (control == ctClosed) return;
    renderer.renderListBox(&listBoxRMultiplier[slot]);
    renderer.renderListBox(&listBoxFactions[slot]);
    // A team shows in the colour of the player of its number; the
    // observers' team has none and stays white.
    const int team = listBoxTeams[slot].getSelectedItemIndex();
    const bool teamColoured = team >= 0 && team < GameSettings::slotCount && playerColourKnown[team];
    listBoxTeams[slot].setTextColor(teamColoured ? playerColours[team] : white);
    renderer.renderListBox(&listBoxTeams[slot]);
    // An open seat shows its button once the map says it may be taken; until
    // then (the map still missing) it shows as open, never as the host's mark.
    if (canGrabSlot(slot)) {
        renderer.renderButton(&grabSlotButton[slot]);
    } else if (held && control != ctHuman && !open) {
        renderer.renderLabel(&labelNetStatus[slot]);
    }
}

void MenuStateConnectedGame::stepBlink() {
    const std::time_t now = std::time(nullptr);
    blinkLit = now - blinkStartTime < blinkLitSeconds;
    // The next cycle begins with the frame after the last unlit one.
    if (now - blinkStartTime > blinkCycleSeconds) blinkStartTime = now;
}

void MenuStateConnectedGame::renderStatusLabels(Renderer &renderer) {
    renderer.renderLabel(&labelDataSynchInfo, blinkLit ? &litDataSynchColour : &unlitColour);
    renderer.renderLabel(&labelWaitingForPlayers, blinkLit ? &litWaitingColour : &unlitColour);
    // The administrator's waiting line lies over the info line.
    if (!labelWaitingForPlayers.getVisible()) renderer.renderLabel(&labelInfo);
}

void MenuStateConnectedGame::renderPlayerNumber(Renderer &renderer, int slot) {
    const Shared::Graphics::Vec3f *colour = playerColourKnown[slot] ? &playerColours[slot] : nullptr;
    const bool adminSlot = shownSettings.getMasterserver_admin() > 0 &&
                           shownSettings.getMasterserver_admin_factionIndex() == slot;
    if (colour == nullptr || !adminSlot || blinkLit) {
        renderer.renderLabelRgb(&labelPlayers[slot], colour);
        return;
    }
    // Faint within the screen's own fade-in as well.
    const Shared::Graphics::Vec4f faded(colour->x, colour->y, colour->z,
                                        unlitAdminNumberAlpha * GraphicComponent::getFade());
    renderer.renderLabel(&labelPlayers[slot], &faded);
}

void MenuStateConnectedGame::renderMapPreview(Renderer &renderer) {
    if (previewMapFile.empty()) return;
    // Without a texture (a driver that cannot draw into one) the picture is
    // drawn onto the screen on every frame, into the same square: the
    // renderer takes its top-left corner.
    if (mapPreviewTexture == nullptr) {
        const int side = std::min(mapPreviewW, mapPreviewH);
        renderer.renderMapPreview(&mapPreview, true, mapPreviewX, mapPreviewY + side, &mapPreviewTexture, side);
    }
    if (mapPreviewTexture != nullptr) {
        renderer.renderTexturedQuad(mapPreviewX, mapPreviewY, mapPreviewW, mapPreviewH, mapPreviewTexture, 1.0f);
    }
}

std::array<int, 4> MenuStateConnectedGame::getMapPreviewArea() const {
    return {mapPreviewX, mapPreviewY, mapPreviewW, mapPreviewH};
}

void MenuStateConnectedGame::forgetMapPreviewTexture() {
    if (mapPreviewTexture == nullptr) return;
    Renderer::getInstance().endTexture(Shared::Graphics::rsGlobal, mapPreviewTexture, false);
    mapPreviewTexture = nullptr;
}

// One bar per running download, under the status lines.
void MenuStateConnectedGame::renderDownloads() {
    if (downloads == nullptr) return;
    downloads->copyProgress(shownProgress);
    // The bars reach down into the console's rows: while any shows, the
    // console's rows end left of their column (drawn after this).
    console.setRightEdge(shownProgress.empty() ? 0 : buttonCancelDownloads.getX() - consoleGapBeforeDownloads);
    if (!shownProgress.empty()) Renderer::getInstance().renderButton(&buttonCancelDownloads);
    // The menus draw with 2D or 3D fonts, as the settings choose.
    Shared::Graphics::Font *font = CoreData::getInstance().getDisplayFontSmall();
    auto *font2D = dynamic_cast<Shared::Graphics::Font2D *>(font);
    auto *font3D = dynamic_cast<Shared::Graphics::Font3D *>(font);
    Renderer &renderer = Renderer::getInstance();
    const int x = buttonCancelDownloads.getX();
    int y = buttonCancelDownloads.getY() - downloadBarsAboveCancel;
    // The captions' strings are kept, so that a frame only copies into them.
    if (shownCaptions.size() < shownProgress.size()) shownCaptions.resize(shownProgress.size());
    for (size_t at = 0; at < shownProgress.size(); ++at) {
        const LobbyDownloads::Progress &running = shownProgress[at];
        std::string &caption = shownCaptions[at];
        caption.assign(downloadingText);
        caption += ' ';
        caption += running.name;
        caption += ' ';
        if (font2D != nullptr) {
            renderer.renderProgressBar(running.percent, x, y, font2D, downloadBarWidth, caption, false);
        } else if (font3D != nullptr) {
            renderer.renderProgressBar3D(running.percent, x, y, font3D, downloadBarWidth, caption, false);
        }
        y -= downloadBarStep;
    }
}

}}  // namespace Zorvan::Game
