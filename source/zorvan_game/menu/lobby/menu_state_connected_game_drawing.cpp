// The joining player's lobby on screen: what is drawn and in which order, the
// map picture made once per map, and the bars of running downloads.
#include "menu/lobby/menu_state_connected_game.h"

#include "global/core_data.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/renderer.h"
#include "graphics/texture2d.h"
#include "main/program/program.h"
#include "util/headless_mode.h"

namespace Zorvan { namespace Game {

namespace {

// The map's picture, left of the map's name: its top-left corner and its side.
const int mapPreviewX = 5;
const int mapPreviewY = 440;
const int mapPreviewSize = 128;
// The own faction's picture.
const int factionPreviewX = 800;
const int factionPreviewY = 600;
const int factionPreviewWidth = 200;
const int factionPreviewHeight = 150;

// The download bars: the first one's place, their width and their spacing.
const int downloadBarsLeft = 10;
const int downloadBarsTop = 700;
const int downloadBarWidth = 300;
const int downloadBarStep = 25;

}  // namespace

void MenuStateConnectedGame::render() {
    if (Shared::Util::headlessMode) return;
    Renderer &renderer = Renderer::getInstance();
    if (joinInProgress == nullptr) renderer.renderListBox(&listBoxPlayerStatus);
    renderer.renderButton(&buttonDisconnect);
    for (const GraphicLabel *label :
         {&labelMap, &labelTechTree, &labelTileset, &labelStatus, &labelInfo, &labelDataSynchInfo}) {
        renderer.renderLabel(label);
    }
    for (const GraphicListBox *list : {&listBoxMap, &listBoxTechTree, &listBoxTileset, &listBoxFogOfWar}) {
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
    const int shownSlots = shownSettingsValid ? GameSettings::slotCount : 1;
    for (int slot = 0; slot < shownSlots; ++slot) {
        renderer.renderLabel(&labelPlayers[slot]);
        renderer.renderLabel(&labelPlayerNames[slot]);
        renderer.renderListBox(&listBoxControls[slot]);
        if (listBoxControls[slot].getSelectedItemIndex() != ctClosed) {
            renderer.renderListBox(&listBoxFactions[slot]);
            renderer.renderListBox(&listBoxTeams[slot]);
        }
    }
    if (isHeadlessAdmin()) {
        renderer.renderButton(&buttonPlayNow);
        renderer.renderButton(&buttonSaveSetup);
        renderer.renderButton(&buttonLoadSetup);
        renderer.renderButton(&buttonDeleteSetup);
        renderer.renderLabel(&labelSaveSetupName);
        renderer.renderComboBox(&comboBoxLoadSetup);
    }
    renderScenario();
    renderDownloads();
    renderer.renderChatManager(&chatManager);
    renderer.renderConsole(&console, Renderer::consoleVisibleLines, -1);
    if (ftpMessageBox.getEnabled()) renderer.renderMessageBox(&ftpMessageBox);
    if (mainMessageBox.getEnabled()) renderer.renderMessageBox(&mainMessageBox);
    if (program != nullptr) program->renderProgramMessageBox();
}

void MenuStateConnectedGame::renderMapPreview(Renderer &renderer) {
    if (previewMapFile.empty()) return;
    // Without a texture (a driver that cannot draw into one) the picture is
    // drawn onto the screen on every frame.
    if (mapPreviewTexture == nullptr) {
        renderer.renderMapPreview(&mapPreview, true, mapPreviewX, mapPreviewY, &mapPreviewTexture);
    }
    if (mapPreviewTexture != nullptr) {
        renderer.renderTexturedQuad(mapPreviewX, mapPreviewY - mapPreviewSize, mapPreviewSize, mapPreviewSize,
                                    mapPreviewTexture, 1.0f);
    }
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
    if (!shownProgress.empty()) Renderer::getInstance().renderButton(&buttonCancelDownloads);
    // The menus draw with 2D or 3D fonts, as the settings choose.
    Shared::Graphics::Font *font = CoreData::getInstance().getDisplayFontSmall();
    auto *font2D = dynamic_cast<Shared::Graphics::Font2D *>(font);
    auto *font3D = dynamic_cast<Shared::Graphics::Font3D *>(font);
    Renderer &renderer = Renderer::getInstance();
    int y = downloadBarsTop;
    for (const LobbyDownloads::Progress &running : shownProgress) {
        if (font2D != nullptr) {
            renderer.renderProgressBar(running.percent, downloadBarsLeft, y, font2D, downloadBarWidth, running.name,
                                       false);
        } else if (font3D != nullptr) {
            renderer.renderProgressBar3D(running.percent, downloadBarsLeft, y, font3D, downloadBarWidth,
                                         running.name, false);
        }
        y -= downloadBarStep;
    }
}

}}  // namespace Zorvan::Game
