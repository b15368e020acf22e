// Drawing the match: the 3D scene, then the interface, then the swap. On a
// host without a player nothing is drawn.

#include <algorithm>
#include <ctime>

#include "game/game.h"
#include "global/core_data.h"
#include "graphics/renderer.h"
#include "platform/common/file_utils.h"
#include "main/program.h"
#include "type_instances/faction.h"
#include "util/headless_mode.h"
#include "world/time_flow.h"
#include "world/world.h"

namespace Zorvan { namespace Game {

namespace {

// Health-bar mode bits of the extra team-colour markers.
const int extraTeamColorRings = 1;
const int extraTeamColorPlanes = 2;

}  // namespace

void Game::render() {
    if (isFirstRender) {
        isFirstRender = false;
        // A saved game brings its own camera and pointer back.
        if (!loadedFromSavedGame) {
            gameCamera.setState(0);
            restoreMousePosition();
        }
    }
    checkFrameCap(true);
    countFrame();
    ++renderFps;
    ++renderFrameCount;
    updateRenderStatistics();
    if (!headlessServerMode && !Shared::Util::headlessMode) {
        renderWorker();
    }
}

void Game::updateRenderStatistics() {
    if (world == nullptr) {
        return;
    }
    Stats *stats = world->getStats();
    stats->setWorldTimeElapsed(world->getTimeFlow()->getTime());
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    if (now - lastMaxUnitCalcTime < 1) {
        return;
    }
    lastMaxUnitCalcTime = now;
    int unitCount = 0;
    for (int i = 0; i < world->getFactionCount(); ++i) {
        unitCount += world->getFaction(i)->getUnitCount();
    }
    stats->setMaxConcurrentUnitCount(std::max(stats->getMaxConcurrentUnitCount(), unitCount));
    stats->setTotalEndGameConcurrentUnitCount(unitCount);
    stats->setFramesPlayed(world->getFrameCount());
}

void Game::renderWorker() {
    Renderer *renderer = Renderer::getInitialised();
    if (renderer == nullptr) {
        return;
    }
    showQueuedErrorMessages();
    render3d();
    render2d();
    renderer->swapBuffers();
}

void Game::render3d() {
    Renderer &renderer = *Renderer::getInitialised();
    renderer.reset3d();
    renderer.loadGameCameraMatrix();
    renderer.computeVisibleQuad();
    renderer.setupLighting();
    renderer.renderShadowsToTexture();
    renderer.clearBuffers();
    renderer.renderSurface();
    renderer.renderSelectionEffects(healthbarMode, gui.getWorldMarkTargets());
    if ((renderExtraTeamColor & extraTeamColorRings) != 0) {
        renderer.renderTeamColorRings();
    }
    // The renderer takes its own copy.
    renderer.renderHighlightedUnits(getUnitHighlights());
    renderer.renderMorphMarkers();
    renderer.renderObjects();
    renderer.renderUnits(false);
    renderer.renderWater();
    renderer.renderWaterSplashes();
    renderer.renderUnits(true);
    renderer.renderParticleManager(rsGame);
    if (!photoModeEnabled) {
        renderer.renderUnitStatusBars(healthbarMode);
    }
    if ((renderExtraTeamColor & extraTeamColorPlanes) != 0) {
        renderer.renderTeamColorPlanes();
    }
    renderer.renderMouse3d();
    renderer.renderUnitsToBuild();
    renderer.noteRenderFps(lastRenderFps);
}

// The marker and highlight pictures are read once per match, on its first
// 2D pass; a picture missing from the installation is not drawn.
void Game::loadMarkerTextures(Renderer &renderer) {
    markerTexturesLoaded = true;
    const std::string folder = CoreData::getDataPath() + "data/core/misc_textures/";
    const auto load = [&renderer, &folder](const char *file) -> const Shared::Graphics::Texture2D * {
        const std::string path = folder + file;
        return Shared::PlatformCommon::fileExists(path) ? renderer.findTexture(path) : nullptr;
    };
    markCellTexture = load("mark_cell.png");
    unmarkCellTexture = load("unmark_cell.png");
    highlightTexture = load("pointer.png");
}

void Game::render2d() {
    Renderer &renderer = *Renderer::getInitialised();
    renderer.reset2d();
    if (!markerTexturesLoaded) {
        loadMarkerTextures(renderer);
    }
    renderer.renderDisplay(*gui.getDisplay());
    const Display *display = gui.getDisplay();
    if (!photoModeEnabled) {
        renderer.renderMinimap(*display);
    }
    renderer.renderMarkedCells(0, -1, -1, markCellTexture);
    renderer.renderMarkedCells(1, lastMousePos.x, lastMousePos.y, markCellTexture);
    renderer.renderSelectionBox();
    renderer.renderHighlightedCellsOnMinimap(highlightTexture);
    if (program != nullptr) {
        program->renderProgramMessageBox();
    }
    renderer.renderChatManager(&chatManager, display);
    if (!photoModeEnabled) {
        if (timeDisplay) {
            renderer.renderClock(*display);
        }
        if (!headlessServerMode) {
            renderer.renderResourceStatus(*display);
        }
        renderer.renderConsole(&console, Renderer::consoleVisibleLines, -1, display);
    }
    renderer.renderMouse2d(mouseX, mouseY, mouse2dAnim, gui.isSelectingPos() ? 1.0f : 0.0f, display);
}

}}  // namespace Zorvan::Game
