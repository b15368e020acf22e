#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "facilities/game_constants.h"
#include "graphics/vec.h"
#include "world/quad_cell_iterator.h"

namespace Zorvan { namespace Game {

// What the match's debug text shows, gathered by the match from its owners
// (mouse, camera, frame counters, world, settings, renderer), so that the
// text itself depends on nothing but these values.
struct DebugInfoValues {
    struct Faction {
        std::string networkPlayerName;
        int control = 0;
        float resourceMultiplier = 1.0f;
        std::string factionTypeName;  // as the settings name it
        int team = 0;
    };

    bool headless = false;
    // Not headless only: the pointer, the camera and the renderer.
    int mouseX = 0;
    int mouseY = 0;
    Shared::Graphics::Vec2i mouseCellPos;
    Shared::Graphics::Vec2i surfaceSize;  // the map's surface grid
    Shared::Graphics::Vec2i pointerCellPos;
    Shared::Graphics::Vec3f cameraPos;
    int triangleCount = 0;
    int vertexCount = 0;
    Quad2i visibleQuad;
    int visibleUnitCount = 0;
    int visibleObjectCount = 0;

    // Last second's counts and their averages.
    int renderFps = 0;
    int renderFpsAverage = 0;
    int updateFps = 0;
    int updateFpsAverage = 0;
    float timeOfDay = 0.0f;
    int framesToCalculatePlaytime = 0;
    int framesPerSecond = GameConstants::updateFps;
    bool logWriterRunning = false;
    std::size_t logLinesWaiting = 0;
    std::string unitRangeCellsReport;
    std::string exploredCellsReport;
    std::string fowAlphaCellsReport;
    std::string selectionType = "color";  // the setting as written
    std::size_t colorPickListSize = 0;
    std::string mapName;
    std::string tilesetName;
    std::string techTreeName;
    int frameCount = 0;
    int totalUnitCount = 0;
    std::vector<Faction> factions;  // in faction order
};

// The debug text, each line ended by "\n"; the line of each faction goes into
// factionTexts under its index (replacing what was there).
std::string buildDebugInfoText(const DebugInfoValues &values, std::map<int, std::string> &factionTexts);

// Twice the signed area of the quad with its corners in the view's order
// (left corners first, each pair top then bottom), halved: positive for that
// order.
float visibleQuadArea(const Quad2i &quad);

}}  // namespace Zorvan::Game
