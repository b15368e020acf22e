// The match's debug text and its performance report, as the 2D pass draws
// and logs them and as a headless host prints them.

#include <cstdio>
#include <ctime>
#include <map>
#include <string>

#include "game/debug_info_text.h"
#include "game/game.h"
#include "game/performance_warnings.h"
#include "global/config.h"
#include "graphics/renderer.h"
#include "graphics/visible_area_cache.h"
#include "main/program_rates.h"
#include "type_instances/faction.h"
#include "util/system_flags.h"
#include "world/map.h"
#include "world/time_flow.h"
#include "world/world.h"

using Shared::Util::SystemFlags;

namespace Zorvan { namespace Game {

namespace {

// The 2D pass reports the slow steps this often at most.
const int64_t performanceReportSeconds = 3;

int64_t nowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace

std::string Game::getDebugInfoText(std::map<int, std::string> &factionTexts) {
    DebugInfoValues values;
    values.headless = headlessServerMode;
    Renderer *renderer = headlessServerMode ? nullptr : Renderer::getInitialised();
    if (!headlessServerMode) {
        values.mouseX = mouseX;
        values.mouseY = mouseY;
        values.mouseCellPos = mouseCellPos;
        values.pointerCellPos = mouseCellPos;
        values.cameraPos = gameCamera.getPos();
        if (renderer != nullptr) {
            values.triangleCount = renderer->getTriangleCount();
            values.vertexCount = renderer->getPointCount();
            values.visibleQuad = renderer->getVisibleQuad();
            const VisibleAreaCache &cache = renderer->getVisibleAreaCache();
            values.visibleUnitCount = static_cast<int>(cache.getQuadUnits().size());
            values.visibleObjectCount = static_cast<int>(cache.getVisibleObjects().size());
        }
    }
    values.renderFps = lastRenderFps;
    values.renderFpsAverage = avgRenderFps;
    values.updateFps = lastUpdateFps;
    values.updateFpsAverage = avgUpdateFps;
    values.framesPerSecond = ProgramRates::updateFps;
    const Config &config = Config::getInstance();
    values.selectionType = config.getString("SelectionType", "color");
    values.mapName = gameSettings.getMap();
    values.tilesetName = gameSettings.getTileset();
    values.techTreeName = gameSettings.getTech();
    if (world != nullptr) {
        values.surfaceSize = Vec2i(world->getMap()->getSurfaceW(), world->getMap()->getSurfaceH());
        values.timeOfDay = world->getTimeFlow()->getTime();
        values.framesToCalculatePlaytime = world->getStats()->getFramesToCalculatePlaytime();
        values.frameCount = world->getFrameCount();
        for (int i = 0; i < world->getFactionCount(); ++i) {
            const Faction *faction = world->getFaction(i);
            values.totalUnitCount += faction->getUnitCount();
            DebugInfoValues::Faction entry;
            entry.networkPlayerName = gameSettings.getNetworkPlayerName(i);
            entry.control = gameSettings.getFactionControl(i);
            entry.resourceMultiplier =
                GameSettings::resourceMultiplierFromIndex(gameSettings.getResourceMultiplierIndex(i));
            entry.factionTypeName = gameSettings.getFactionTypeName(i);
            entry.team = gameSettings.getTeam(i);
            values.factions.push_back(entry);
        }
    }
    return buildDebugInfoText(values, factionTexts);
}

std::string Game::reportPerformanceCounts(bool displayWarnings) {
    return Zorvan::Game::reportPerformanceCounts(performanceCounts, Config::getInstance(), displayWarnings,
                                                  world != nullptr ? world->getFrameCount() : 0);
}

// Called by every render of the match, drawn or not.
void Game::reportMatchTexts() {
    if (Renderer *shown = Renderer::getInitialised()) {
        if (!shown->getShowDebugUI()) {
            debugText.clear();
        }
    }
    const int64_t now = nowSeconds();
    if (headlessServerMode) {
        const int interval = Config::getInstance().getInt("GameStatsDumpIntervalSeconds", "600");
        if (interval > 0 && now - lastDebugTextSeconds >= interval) {
            lastDebugTextSeconds = now;
            std::map<int, std::string> factionTexts;
            const std::string text = getDebugInfoText(factionTexts);
            std::printf("%s", text.c_str());
            for (const auto &entry : factionTexts) {
                std::printf("%s\n", entry.second.c_str());
            }
        }
        return;
    }
    Renderer *renderer = Renderer::getInitialised();
    const bool performanceLogged = SystemFlags::getFlagsForType(SystemFlags::debugPerformance).enabled;
    if (renderer != nullptr && (renderer->getShowDebugUI() || performanceLogged) && now != lastDebugTextSeconds) {
        lastDebugTextSeconds = now;
        std::map<int, std::string> factionTexts;
        const std::string text = getDebugInfoText(factionTexts);
        if (renderer->getShowDebugUI()) {
            debugText = text;
            for (const auto &entry : factionTexts) {
                debugText += entry.second + "\n";
            }
        }
        if (performanceLogged) {
            SystemFlags::handleDebug(SystemFlags::debugPerformance, "In [%s::%s Line: %d] Statistics: %s\n",
                                     __FILE_NAME__, __FUNCTION__, __LINE__, text.c_str());
        }
    }
    if (lastPerformanceReportSeconds == 0) {
        lastPerformanceReportSeconds = now;
    } else if (now - lastPerformanceReportSeconds >= performanceReportSeconds) {
        lastPerformanceReportSeconds = now;
        reportPerformanceCounts(true);
    }
}

}}  // namespace Zorvan::Game
