// Drawing the match: the 3D scene, then the interface, then the swap. On a
// host without a player nothing is drawn.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>

#include "facilities/game_constants.h"
#include "game/console/debug_info_text.h"
#include "game/game.h"
#include "game/console/performance_warnings.h"
#include "global/config.h"
#include "global/core_data.h"
#include "graphics/base_color_pick_entity.h"
#include "graphics/font2d.h"
#include "graphics/font3d.h"
#include "graphics/renderer.h"
#include "graphics/scoped_resource_renderer.h"
#include "game/script/script_manager.h"
#include "network/game_network_interface.h"
#include "global/metrics.h"
#include "platform/common/file_utils.h"
#include "main/program/program.h"
#include "main/program/program_rates.h"
#include "network/network_manager.h"
#include "network/server_interface.h"
#include "type_instances/faction.h"
#include "util/headless_mode.h"
#include "util/system_flags.h"
#include "world/map.h"
#include "world/time_flow.h"
#include "world/unit_updater.h"
#include "world/world.h"
#include "menu/main_menu.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// Health-bar mode bits of the extra team-colour markers.
const int extraTeamColorRings = 1;
const int extraTeamColorPlanes = 2;

// A faction's colour as the statistics keep it from its team-colour texture
// (the texture's pixels are gone once the match runs).
Shared::Graphics::Vec4f factionColour(const Stats &stats, int factionIndex) {
    const Shared::Graphics::Vec3f colour = stats.getPlayer(factionIndex).playerColor;
    return Shared::Graphics::Vec4f(colour.x, colour.y, colour.z, 1.0f);
}

}  // namespace

void Game::render() {
    if (currentUIState != nullptr) {
        // The key set-up covers the match, which is not drawn behind it.
        currentUIState->render();
        return;
    }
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
    if (headlessServerMode) {
        renderHeadlessDuties();
    } else if (!Shared::Util::headlessMode) {
        renderWorker();
    }
}

// A host without a player draws nothing: it watches whether anybody still
// plays and reports the match's state at its interval.
void Game::renderHeadlessDuties() {
    if (world == nullptr) {
        return;
    }
    // A match with no server (a local headless run) has nobody to lose.
    if (ServerInterface *server = NetworkManager::getInstance().getServerInterface(false)) {
        int connected = 0;
        for (int i = 0; i < world->getFactionCount(); ++i) {
            const int slot = world->getFaction(i)->getStartLocationIndex();
            if (slot >= 0 && slot < GameConstants::maxPlayers && server->isClientConnected(slot)) {
                ++connected;
            }
        }
        if (connected == 0) {
            // The last player left: the program loop ends the match.
            quitTriggeredIndicator = true;
            return;
        }
    }
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    if (now - lastMasterServerGameStatsDump < gameStatsDumpIntervalSeconds) {
        return;
    }
    lastMasterServerGameStatsDump = now;
    std::map<int, std::string> factionTexts;
    const std::string text = buildDebugStatsText(factionTexts);
    std::printf("== Current in-game stats (interval %d) ==\n%s\n", gameStatsDumpIntervalSeconds, text.c_str());
    std::fflush(stdout);
}

std::string Game::buildDebugStatsText(std::map<int, std::string> &factionTexts) {
    DebugInfoValues values;
    values.headless = headlessServerMode || Shared::Util::headlessMode;
    values.mouseX = mouseX;
    values.mouseY = mouseY;
    values.mouseCellPos = mouseCellPos;
    values.pointerCellPos = gui.getPosObjWorld();
    values.cameraPos = gameCamera.getPos();
    values.renderFps = lastRenderFps;
    values.renderFpsAverage = avgRenderFps;
    values.updateFps = lastUpdateFps;
    values.updateFpsAverage = avgUpdateFps;
    values.framesPerSecond = ProgramRates::updateFps;
    values.logWriterRunning = SystemFlags::isThreadLoggerRunning();
    values.logLinesWaiting = SystemFlags::getLogEntryBufferCount();
    values.selectionType = Config::getInstance().getString("SelectionType", "color");
    values.colorPickListSize = Shared::Graphics::BaseColorPickEntity::getUsedColorIDListSize();
    values.mapName = gameSettings.getMap();
    values.tilesetName = gameSettings.getTileset();
    values.techTreeName = gameSettings.getTech();
    if (world != nullptr) {
        values.surfaceSize = Vec2i(world->getMap()->getSurfaceW(), world->getMap()->getSurfaceH());
        values.timeOfDay = world->getTimeFlow()->getTime();
        values.framesToCalculatePlaytime = world->getStats()->getFramesToCalculatePlaytime();
        values.unitRangeCellsReport = world->getUnitUpdater()->getUnitRangeCellsLookupItemCacheStats();
        values.exploredCellsReport = world->getExploredCellsCacheStats();
        values.fowAlphaCellsReport = world->getFowAlphaCellsCacheStats();
        values.frameCount = world->getFrameCount();
        for (int i = 0; i < world->getFactionCount(); ++i) {
            values.totalUnitCount += world->getFaction(i)->getUnitCount();
            DebugInfoValues::Faction faction;
            faction.networkPlayerName = gameSettings.getNetworkPlayerName(i);
            faction.control = gameSettings.getFactionControl(i);
            faction.resourceMultiplier = world->getStats()->getPlayer(i).resourceMultiplier;
            faction.factionTypeName = gameSettings.getFactionTypeName(i);
            faction.team = gameSettings.getTeam(i);
            values.factions.push_back(faction);
        }
    }
    Renderer *renderer = Renderer::getInitialised();
    if (!values.headless && renderer != nullptr) {
        values.triangleCount = renderer->getTriangleCount();
        values.vertexCount = renderer->getPointCount();
        values.visibleQuad = renderer->getVisibleQuad();
        VisibleAreaCache &visible = renderer->getVisibleAreaCache();
        values.visibleUnitCount = static_cast<int>(visible.getQuadUnits().size());
        values.visibleObjectCount = static_cast<int>(visible.getVisibleObjects().size());
    }
    return buildDebugInfoText(values, factionTexts);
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
    if (visibleHUD && !photoModeEnabled) {
        renderer.renderHudTexture(gui.getHudTexture());
    }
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
    renderScenarioMessages(renderer);
    if (program != nullptr) {
        program->renderProgramMessageBox();
    }
    renderer.renderChatManager(&chatManager, display);
    renderDebugText();
    if (renderInGamePerformance) {
        renderer.renderPerformanceInfo(*display, [this]() { return reportPerformanceCounts(true); });
    } else {
        reportSlowSteps();
    }
    renderNetworkStatusText();
    if (!photoModeEnabled) {
        if (timeDisplay) {
            renderer.renderClock(*display);
        }
        if (!headlessServerMode) {
            renderer.renderResourceStatus(*display);
        }
        renderer.renderConsole(&console,
                               showFullConsole ? Renderer::consoleStoredLinesOnBand : Renderer::consoleVisibleLines,
                               -1, display);
    }
    renderInGameWidgets();
    renderer.renderMouse2d(mouseX, mouseY, mouse2dAnim, gui.isSelectingPos() ? 1.0f : 0.0f, display);
}

// A text of the match's interface in the process's font variant, with the
// drop shadow the colour's alpha asks for.
void Game::drawMatchText(const std::string &text, Shared::Graphics::Font *font, const Shared::Graphics::Vec4f &colour,
                         int x, int y) {
    Renderer &renderer = *Renderer::getInitialised();
    if (font3DRenderingEnabled) {
        renderer.renderTextShadow3D(text, static_cast<Shared::Graphics::Font3D *>(font), colour, x, y, false);
    } else {
        renderer.renderTextShadow(text, static_cast<Shared::Graphics::Font2D *>(font), colour, x, y, false);
    }
}

Shared::Graphics::Font *Game::matchNormalFont() const {
    const CoreData &coreData = CoreData::getInstance();
    return font3DRenderingEnabled ? coreData.getMenuFontNormal3D() : coreData.getMenuFontNormal();
}

// The scenario's message box while its queue holds a message and no box of
// the match's own is up; its display text once every message is read.
void Game::renderScenarioMessages(Renderer &renderer) {
    ScriptManager *scripts = world != nullptr ? world->getScriptManager() : nullptr;
    if (scripts == nullptr) {
        return;
    }
    if (!scripts->getMessageQueue().empty()) {
        if (scenarioMessageBoxShown()) {
            renderer.renderMessageBox(&scripts->getMessageBox());
        }
        return;
    }
    Shared::Graphics::Font *font = matchNormalFont();
    if (!scripts->getDisplayText().empty() && font != nullptr) {
        drawMatchText(scripts->getDisplayText(), font, gui.getDisplay()->getColor(), 200, 660);
    }
}

// The connections' state of a network match while its key has it on: right
// of the minimap's column, below the clock line (virtual height - 160) and
// the resource bar, so that both stay readable. A match of this machine
// alone has no connections to show.
void Game::renderNetworkStatusText() {
    if (!renderNetworkStatus || !gameSettings.isNetworkMatch()) {
        return;
    }
    GameNetworkInterface *network = NetworkManager::getInstance().getGameNetworkInterface(false);
    Shared::Graphics::Font *font = matchNormalFont();
    if (network == nullptr || font == nullptr) {
        return;
    }
    const Metrics &metrics = Metrics::getInstance();
    drawMatchText(network->getStatusText(), font, gui.getDisplay()->getColor(),
                  metrics.getMinimapX() + metrics.getMinimapW() + 5, metrics.getVirtualH() - networkStatusDrop);
}

// The debug text at the top left over the minimap's height while the
// renderer's debug display is on, each faction's line in its team colour
// above it; written to the performance log once a second while that logs.
void Game::renderDebugText() {
    Renderer &renderer = *Renderer::getInitialised();
    const bool logging = SystemFlags::getFlagsForType(SystemFlags::debugPerformance).enabled ||
                         SystemFlags::getFlagsForType(SystemFlags::debugWorldSynch).enabled;
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    const bool logDue = logging && now - lastRenderLog2d >= 1;
    if (!renderer.getShowDebugUI() && !logDue) {
        return;
    }
    std::map<int, std::string> factionTexts;
    const std::string text = buildDebugStatsText(factionTexts);
    if (logDue) {
        lastRenderLog2d = now;
        SystemFlags::handleDebug(SystemFlags::debugPerformance, "In [%s::%s Line: %d] Statistics: %s\n",
                                 __FILE_NAME__, __FUNCTION__, __LINE__, text.c_str());
    }
    if (!renderer.getShowDebugUI()) {
        return;
    }
    CoreData &coreData = CoreData::getInstance();
    // The process's font variant: the 3D fonts drawn by the 2D operation
    // would put every line on the screen's bottom edge.
    const bool text3D = font3DRenderingEnabled;
    Shared::Graphics::Font *normal = matchNormalFont();
    Shared::Graphics::Font *big = text3D ? coreData.getMenuFontBig3D() : coreData.getMenuFontBig();
    if (normal == nullptr || big == nullptr) {
        return;
    }
    const Metrics &metrics = Metrics::getInstance();
    // The performance overlay's lines stand above the minimap.
    const int height = metrics.getMinimapH() +
                       (renderInGamePerformance ? 14 * static_cast<int>(performanceCounts.size()) : 0);
    drawMatchText(text, normal, gui.getDisplay()->getColor(), 10, metrics.getVirtualH() - height - 60);
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    const int normalHeight = static_cast<int>(normal->getMetrics()->getHeight("W"));
    const int bigHeight = static_cast<int>(big->getMetrics()->getHeight("W"));
    for (int i = 0; world != nullptr && i < world->getFactionCount(); ++i) {
        const std::map<int, std::string>::const_iterator found = factionTexts.find(i);
        const std::string &line = found != factionTexts.end() ? found->second : std::string();
        const int y = metrics.getVirtualH() - (i + 1) * bigHeight - lines * normalHeight - height - 60;
        drawMatchText(line, big, factionColour(*world->getStats(), i), 10, y);
    }
    if ((renderer.getDebugUILevel() & 2) != 0) {
        renderer.setAllowRenderUnitTitles(true);
        if (text3D) {
            renderer.renderUnitTitleTexts3D(static_cast<Shared::Graphics::Font3D *>(normal),
                                            Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f));
        } else {
            renderer.renderUnitTitleTexts(static_cast<Shared::Graphics::Font2D *>(normal),
                                          Shared::Graphics::Vec3f(1.0f, 1.0f, 1.0f));
        }
    }
}

}}  // namespace Zorvan::Game
