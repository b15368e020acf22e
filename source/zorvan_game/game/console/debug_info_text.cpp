/*
 * Turns a set of already gathered values into the lines of a debug display. The general text is
 * returned as one string, while the faction texts go into a map owned by the caller. In headless
 * mode the lines about mouse, camera, visible area and drawn geometry are left out, and the unit
 * count is reduced to the total.
 */
#include "game/console/debug_info_text.h"

#include <algorithm>
#include <cctype>

#include "facilities/game_util.h"
#include "util/conversion.h"

using Shared::Util::formatFloat;

namespace Zorvan { namespace Game {

namespace {

// Works on its own copy of the text. The lambda takes an unsigned char because std::tolower is
// undefined for negative values, which a plain char above 127 can have.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The empty text for other values also tells factionText to leave out the resource multiplier.
std::string computerLevelText(int control) {
    switch (control) {
    case 1:
        return " CPU Easy";
    case 2:
        return " CPU Normal";
    case 3:
        return " CPU Ultra";
    case 4:
        return " CPU Mega";
    default:
        return "";
    }
}

std::string factionText(const DebugInfoValues::Faction &faction) {
    std::string text = faction.networkPlayerName;
    const std::string level = computerLevelText(faction.control);
    if (!level.empty()) {
        // Control 2 with a multiplier of 1.5 adds " CPU Normal[1.5]" after the player name.
        text += level + "[" + formatFloat(faction.resourceMultiplier, 1) + "]";
    }
    return text + " [" + formatNameForDisplay(faction.factionTypeName) + " team: " + std::to_string(faction.team) +
           "]";
}

// Two cells span one surface step in each direction, hence the halving: with a surface 64 wide,
// cell 127 gives 63 and is inside, while 128 gives 64 and is outside.
bool insideSurface(const DebugInfoValues &values) {
    const int x = values.mouseCellPos.x / 2;
    const int y = values.mouseCellPos.y / 2;
    return x >= 0 && y >= 0 && x < values.surfaceSize.x && y < values.surfaceSize.y;
}

std::string pair(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

}  // namespace

// Half the cross product of the diagonals p0-p3 and p1-p2, so the corners must not be given in
// order round the outline. For (0,0), (0,10), (10,0), (10,10) it is (100 + 100) / 2 = 100;
// swapping p1 and p2 gives -100, as the sign follows the orientation.
float visibleQuadArea(const Quad2i &quad) {
    const Shared::Graphics::Vec2i *p = quad.p;
    const int twiceArea = (p[1].y - p[2].y) * (p[3].x - p[0].x) - (p[1].x - p[2].x) * (p[3].y - p[0].y);
    return 0.5f * static_cast<float>(twiceArea);
}

std::string buildDebugInfoText(const DebugInfoValues &values, std::map<int, std::string> &factionTexts) {
    std::string text;
    const bool shown = !values.headless;
    if (shown) {
        text += "MouseXY: " + pair(values.mouseX, values.mouseY) + "\n";
        if (insideSurface(values)) {
            text += "MouseXY cell coords: " + pair(values.mouseCellPos.x, values.mouseCellPos.y) + "\n";
        }
        text += "PosObjWord: " + pair(values.pointerCellPos.x, values.pointerCellPos.y) + "\n";
    }
    text += "Render FPS: " + std::to_string(values.renderFps) + "[" + std::to_string(values.renderFpsAverage) + "]\n";
    text += "Update FPS: " + std::to_string(values.updateFps) + "[" + std::to_string(values.updateFpsAverage) + "]\n";
    if (shown) {
        text += "GameCamera pos: " + formatFloat(values.cameraPos.x, 2) + "," + formatFloat(values.cameraPos.y, 2) +
                "," + formatFloat(values.cameraPos.z, 2) + "\n";
    }
    // Frames become seconds and then minutes: 2400 frames at 40 per second are 60 seconds, or 1
    // minute. A rate of 0 shows 0 instead of dividing by it.
    const double playedMinutes =
        values.framesPerSecond > 0 ? values.framesToCalculatePlaytime / static_cast<double>(values.framesPerSecond) / 60.0
                                   : 0.0;
    text += "Time: " + formatFloat(values.timeOfDay, 2) + " [" + formatFloat(static_cast<float>(playedMinutes), 2) +
            "]\n";
    if (values.logWriterRunning) {
        text += "Log buffer count: " + std::to_string(values.logLinesWaiting) + "\n";
    }
    text += "UnitRangeCellsLookupItemCache: " + values.unitRangeCellsReport + "\n";
    text += "ExploredCellsLookupItemCache: " + values.exploredCellsReport + "\n";
    text += "FowAlphaCellsLookupItemCache: " + values.fowAlphaCellsReport + "\n";
    // Lowered once for both the display and the comparison below, so that "Color" also brings up
    // the list size.
    const std::string selectionType = lowerCase(values.selectionType);
    text += "Selection type: " + selectionType + "\n";
    if (selectionType == "color") {
        text += "Color picking used color list size: " + std::to_string(values.colorPickListSize) + "\n";
    }
    text += "Map: " + values.mapName + "\n";
    text += "Tileset: " + values.tilesetName + "\n";
    text += "Techtree: " + values.techTreeName + "\n";
    if (shown) {
        text += "Triangle count: " + std::to_string(values.triangleCount) + "\n";
        text += "Vertex count: " + std::to_string(values.vertexCount) + "\n";
    }
    text += "Frame count:" + std::to_string(values.frameCount) + "\n";
    if (shown) {
        text += "Visible quad:        ";
        for (const Shared::Graphics::Vec2i &corner : values.visibleQuad.p) {
            text += "(" + pair(corner.x, corner.y) + ") ";
        }
        text += "\n";
        text += "Visible quad area:        " + formatFloat(visibleQuadArea(values.visibleQuad), 2) + "\n";
        text += "Visible unit count: " + std::to_string(values.visibleUnitCount) +
                " total: " + std::to_string(values.totalUnitCount) + "\n";
        text += "Visible object count: " + std::to_string(values.visibleObjectCount) + "\n";
    } else {
        text += "Total unit count: " + std::to_string(values.totalUnitCount) + "\n";
    }
    for (std::size_t index = 0; index < values.factions.size(); ++index) {
        // Keys are positions in the faction list, counted from 0. An existing entry is
        // overwritten, and entries beyond the current number of factions stay as the caller left
        // them.
        factionTexts[static_cast<int>(index)] = factionText(values.factions[index]);
    }
    return text;
}

}}  // namespace Zorvan::Game
