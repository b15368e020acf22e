// The host lobby's frame: what is drawn in which situation, and in which
// order, so that the open drop-down lists lie over everything else.
#include "menu/lobby/menu_state_custom_game.h"

#include <algorithm>
#include <exception>

#include "graphics/font.h"
#include "graphics/font_metrics.h"
#include "graphics/renderer.h"
#include "graphics/scoped_resource_renderer.h"
#include "main/program/program.h"
#include "network/connection_slot.h"
#include "network/network_manager.h"
#include "network/server_interface.h"
#include "util/headless_mode.h"
#include "util/talvor_runtime_error.h"

namespace Zorvan { namespace Game {

namespace {

constexpr int factionPreviewX = 800;
constexpr int factionPreviewY = 600;
constexpr int factionPreviewW = 200;
constexpr int factionPreviewH = 150;
constexpr int fogOfWarDisabledIndex = 2;
// The gap between the longest slot label and the player names it pushes.
constexpr int nameLabelGap = 2;
// The room a player's name leaves before the Control list.
constexpr int nameMargin = 4;

const Shared::Graphics::Vec3f white(1.0f, 1.0f, 1.0f);

float labelTextWidth(const GraphicLabel &label) {
    const Shared::Graphics::Font *font = font3DRenderingEnabled ? label.getFont3D() : label.getFont();
    if (font == nullptr || font->getMetrics() == nullptr) {
        throw Shared::Platform::talvor_runtime_error("fontMetrics == NULL");
    }
    return font->getMetrics()->getTextWidth(label.getText());
}

}  // namespace

void MenuStateCustomGame::render() {
    if (Shared::Util::headlessMode || headlessServerMode) return;
    try {
        Renderer &renderer = Renderer::getInstance();
        readPlayerColours();
        const bool boxShown = mainMessageBox.getEnabled();
        if (!boxShown && factionTexture != nullptr) {
            renderer.renderTexturedQuad(factionPreviewX, factionPreviewY, factionPreviewW, factionPreviewH,
                                        factionTexture, 1.0f);
        }
        if (boxShown) {
            // Nothing else of the screen shows under the box, which is drawn
            // last, over every widget.
            renderer.renderButton(&buttonReturn);
        } else {
            if (mapPreviewTexture != nullptr) {
                renderer.renderTexturedQuad(mapPreviewX, mapPreviewY, mapPreviewW, mapPreviewH, mapPreviewTexture,
                                            1.0f);
                // The enlarged map is all there is.
                if (zoomedMap) return;
            }
            renderer.renderButton(&buttonReturn);
            if (!serverInitError) renderScreen(renderer);
        }
        // The whole history while its key is held.
        renderer.renderConsole(&console,
                               showFullConsole ? Renderer::consoleStoredLinesOnBand
                                               : Renderer::consoleVisibleThenStoredLines,
                               -1);
        if (!boxShown && hasNetworkGameSettings()) renderer.renderChatManager(&chatManager);
        // An open list lies over the console and the chat line; the boxes
        // lie over everything.
        if (!boxShown && !serverInitError) {
            renderer.renderComboBox(&comboBoxMap);
            renderer.renderComboBox(&comboBoxLoadSetup);
        }
        renderMapPreviewOnce(renderer);
        if (boxShown) renderer.renderMessageBox(&mainMessageBox);
        if (program != nullptr) program->renderProgramMessageBox();
    } catch (const std::exception &error) {
        storeGeneralError(__FUNCTION__, __LINE__, error.what());
    }
}

void MenuStateCustomGame::renderScreen(Renderer &renderer) {
    renderer.renderButton(&buttonPlayNow);
    renderer.renderLabelWithBackground(&labelSaveSetupName);
    for (GraphicButton *button : {&buttonSaveSetup, &buttonLoadSetup, &buttonDeleteSetup}) {
        renderer.renderButton(button);
    }
    const int namesX = playerNamesX();
    const bool networkGame = hasNetworkGameSettings();
    ServerInterface *server = NetworkManager::getInstance().getServerInterface(false);
    if (networkGame) {
        renderer.renderListBox(&listBoxPlayerStatus);
        if (server != nullptr && buttonClearBlockedPlayers.getEditable()) {
            renderer.renderButton(&buttonClearBlockedPlayers);
        }
    }
    for (int slot = 0; slot < slotCount; ++slot) renderSlotRow(renderer, server, networkGame, namesX, slot);
    renderOptions();
}

// The colours are loaded with the program and stay; looking them up in
// the cache by name would cost a frame its allocations.
void MenuStateCustomGame::readPlayerColours() {
    if (playerColoursRead) return;
    playerColoursRead = true;
    for (int slot = 0; slot < slotCount; ++slot) {
        playerColourKnown[slot] = Renderer::findPlayerColour(slot, playerColours[slot]);
    }
}

// The player names stand right of the longest slot label that reaches them,
// all at one x; 0 leaves them where the layout put them.
int MenuStateCustomGame::playerNamesX() const {
    int furthest = 0;
    for (int slot = 0; slot < slotCount; ++slot) {
        const int right = labelPlayers[slot].getX() + static_cast<int>(labelTextWidth(labelPlayers[slot]));
        if (right >= labelPlayerNames[slot].getX()) furthest = std::max(furthest, right + nameLabelGap);
    }
    return furthest;
}

void MenuStateCustomGame::renderSlotRow(Renderer &renderer, ServerInterface *server, bool networkGame, int namesX,
                                        int slot) {
    const int control = controlOf(slot);
    // A player waiting for a slot is shown, whatever hid the row before.
    if (control == ctNetworkUnassigned) {
        for (GraphicComponent *part : {static_cast<GraphicComponent *>(&labelPlayers[slot]),
                                       static_cast<GraphicComponent *>(&labelPlayerNames[slot]),
                                       static_cast<GraphicComponent *>(&listBoxControls[slot]),
                                       static_cast<GraphicComponent *>(&listBoxFactions[slot]),
                                       static_cast<GraphicComponent *>(&listBoxTeams[slot]),
                                       static_cast<GraphicComponent *>(&labelNetStatus[slot])}) {
            part->setVisible(true);
        }
    }
    const bool open = control != ctClosed;
    if (networkGame && open) renderer.renderLabelWithBackground(&labelPlayerStatus[slot]);
    renderer.renderLabelRgb(&labelPlayers[slot], playerColourKnown[slot] ? &playerColours[slot] : nullptr);
    if (namesX > 0) labelPlayerNames[slot].setX(namesX);
    shownPlayerNames[slot].apply(labelPlayerNames[slot],
                                 listBoxControls[slot].getX() - labelPlayerNames[slot].getX() - nameMargin,
                                 activeInputLabel == &labelPlayerNames[slot]);
    renderer.renderLabel(&labelPlayerNames[slot]);
    renderer.renderListBox(&listBoxControls[slot]);
    if (networkGame && open) {
        renderer.renderLabelWithBackground(&labelPlayerStatus[slot]);
        if (connectedClientOf(server, slot) != nullptr) renderer.renderButton(&buttonBlockPlayers[slot]);
    }
    if (!open) return;
    renderer.renderListBox(&listBoxRMultiplier[slot]);
    renderer.renderListBox(&listBoxFactions[slot]);
    // A team shows in the colour of the player of its number; the
    // observers' team has none and stays white.
    const int team = listBoxTeams[slot].getSelectedItemIndex();
    const bool teamColoured = team >= 0 && team < slotCount && playerColourKnown[team];
    listBoxTeams[slot].setTextColor(teamColoured ? playerColours[team] : white);
    renderer.renderListBox(&listBoxTeams[slot]);
    renderer.renderLabel(&labelNetStatus[slot]);
}

// What is drawn is what takes clicks: the advanced options only while
// their box is ticked, the scenario list only while its box is.
void MenuStateCustomGame::renderOptions() {
    Renderer &renderer = Renderer::getInstance();
    renderer.renderLabel(&labelMap);
    const bool advanced = checkBoxAdvanced.getValue();
    if (advanced) {
        renderer.renderLabel(&labelFogOfWar);
        renderer.renderListBox(&listBoxFogOfWar);
        renderer.renderLabel(&labelAllowTeamUnitSharing);
        renderer.renderCheckBox(&checkBoxAllowTeamUnitSharing);
        renderer.renderButton(&buttonShowLanInfo);
        renderer.renderLabel(&labelAllowTeamResourceSharing);
        renderer.renderCheckBox(&checkBoxAllowTeamResourceSharing);
        renderer.renderLabel(&labelAllowNativeLanguageTechtree);
        renderer.renderCheckBox(&checkBoxAllowNativeLanguageTechtree);
        renderer.renderLabel(&labelAllowObservers);
        renderer.renderCheckBox(&checkBoxAllowObservers);
        renderer.renderCheckBox(&checkBoxEnableSwitchTeamMode);
        renderer.renderLabel(&labelEnableSwitchTeamMode);
        renderer.renderListBox(&listBoxAISwitchTeamAcceptPercent);
        renderer.renderLabel(&labelAISwitchTeamAcceptPercent);
        renderer.renderCheckBox(&checkBoxScenario);
        renderer.renderLabel(&labelScenario);
        if (checkBoxScenario.getValue()) renderer.renderListBox(&listBoxScenario);
    }
    renderer.renderLabel(&labelAllowInGameJoinPlayer);
    renderer.renderCheckBox(&checkBoxAllowInGameJoinPlayer);
    for (GraphicLabel *label : {&labelTileset, &labelMapFilter, &labelTechTree, &labelControl, &labelFaction,
                                &labelTeam, &labelMapInfo, &labelAdvanced}) {
        renderer.renderLabel(label);
    }
    for (GraphicListBox *list : {&listBoxTileset, &listBoxMapFilter, &listBoxTechTree}) renderer.renderListBox(list);
    renderer.renderCheckBox(&checkBoxAdvanced);
    if (!checkBoxPublishServer.getEditable()) return;
    renderer.renderCheckBox(&checkBoxPublishServer);
    renderer.renderLabel(&labelPublishServer);
    renderer.renderLabel(&labelGameName);
    if (!advanced) return;
    renderer.renderLabel(&labelNetworkPauseGameForLaggedClients);
    renderer.renderCheckBox(&checkBoxNetworkPauseGameForLaggedClients);
    renderer.renderListBox(&listBoxFallbackCpuMultiplier);
    renderer.renderLabel(&labelFallbackCpuMultiplier);
}

// Drawn into a texture once per map where the driver can, and shown as one
// quad from the next frame on; else drawn straight onto the screen into the
// same square (the renderer takes its top-left corner; the rectangle here
// is kept by its bottom-left one).
void MenuStateCustomGame::renderMapPreviewOnce(Renderer &renderer) {
    if (!enableMapPreview || !mapPreview.hasFileLoaded() || mapPreviewTexture != nullptr) return;
    const int side = std::min(mapPreviewW, mapPreviewH);
    renderer.renderMapPreview(&mapPreview, listBoxFogOfWar.getSelectedItemIndex() == fogOfWarDisabledIndex,
                              mapPreviewX, mapPreviewY + side, &mapPreviewTexture, side);
}

}}  // namespace Zorvan::Game
