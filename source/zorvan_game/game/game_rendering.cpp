// Drawing the match: the 3D scene, then the interface, then the swap. On a
// host without a player nothing is drawn.

#include <algorithm>
#include <ctime>

#include "game/game.h"
#include "global/core_data.h"
#include "graphics/font2d.h"
#include "global/metrics.h"
#include "graphics/renderer.h"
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
    reportMatchTexts();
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

void Game::render2d() {
    Renderer &renderer = *Renderer::getInitialised();
    renderer.reset2d();
    renderer.renderDisplay(*gui.getDisplay());
    const Display *display = gui.getDisplay();
    if (!photoModeEnabled) {
        renderer.renderMinimap(*display);
    }
    renderer.renderSelectionBox();
    if (!debugText.empty()) {
        if (auto *font = dynamic_cast<Shared::Graphics::Font2D *>(CoreData::getInstance().getDisplayFontSmall())) {
            renderer.renderText(debugText, font, display->getColor(), 10, Metrics::getInstance().getVirtualH() - 120,
                                false);
        }
    }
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
