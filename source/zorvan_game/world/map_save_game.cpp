// The map's saved form: only what differs from the map file. Each team's
// visible and explored flags of every surface cell go in batches of list
// texts; the cells whose height or object changed get a node each.

#include <string>
#include <vector>

#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "util/text_search.h"
#include "world/map.h"
#include "world/world.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

const char *const batchNodeName = "SurfaceCell";
const int cellsPerBatch = 100;
// The observer team (8) is set up by the world, never saved.
const int savedTeams = 8;

std::string savedFloat(float value) { return Shared::Util::formatFloat(value, 6); }

void appendFlags(std::string &list, const SurfaceCell &cell, bool (SurfaceCell::*flag)(int) const) {
    if (!list.empty()) list += ",";
    for (int team = 0; team < savedTeams; ++team) {
        if (team > 0) list += "|";
        list += (cell.*flag)(team) ? "1" : "0";
    }
}

void addBatch(XmlNode *mapNode, int batchIndex, std::string &exploredList, std::string &visibleList) {
    XmlNode *batch = mapNode->addChild(batchNodeName);
    batch->addAttribute("batchIndex", std::to_string(batchIndex));
    batch->addAttribute("exploredList", exploredList);
    batch->addAttribute("visibleList", visibleList);
    exploredList.clear();
    visibleList.clear();
}

// The cell index of a changed cell's node name "SurfaceCell<index>" in its
// plain decimal form; -1 for every other name.
int changedCellIndex(const std::string &name) {
    const size_t prefix = std::char_traits<char>::length(batchNodeName);
    if (name.size() <= prefix || name.size() > prefix + 9 || name.compare(0, prefix, batchNodeName) != 0) return -1;
    int index = 0;
    for (size_t i = prefix; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        index = index * 10 + (name[i] - '0');
    }
    return std::to_string(index) == name.substr(prefix) ? index : -1;
}

}  // namespace

void Map::saveGame(XmlNode *rootNode) const {
    XmlNode *mapNode = rootNode->addChild("Map");
    mapNode->addAttribute("title", title);
    mapNode->addAttribute("waterLevel", savedFloat(waterLevel));
    mapNode->addAttribute("heightFactor", savedFloat(heightFactor));
    mapNode->addAttribute("cliffLevel", savedFloat(cliffLevel));
    mapNode->addAttribute("cameraHeight", std::to_string(cameraHeight));
    mapNode->addAttribute("w", std::to_string(w));
    mapNode->addAttribute("h", std::to_string(h));
    mapNode->addAttribute("surfaceW", std::to_string(surfaceW));
    mapNode->addAttribute("surfaceH", std::to_string(surfaceH));
    mapNode->addAttribute("maxPlayers", std::to_string(startLocations.size()));

    std::string exploredList;
    std::string visibleList;
    for (int i = 0; i < surfaceSize; ++i) {
        appendFlags(exploredList, surfaceCells[i], &SurfaceCell::isExplored);
        appendFlags(visibleList, surfaceCells[i], &SurfaceCell::isVisible);
        surfaceCells[i].saveGame(mapNode, i);
        if (i > 0 && i % cellsPerBatch == 0) {
            addBatch(mapNode, i, exploredList, visibleList);
        }
    }
    if (!exploredList.empty()) {
        addBatch(mapNode, surfaceSize, exploredList, visibleList);
    }
    for (const Vec2i &location : startLocations) {
        mapNode->addChild("startLocations")->addAttribute("location", cellPosText(location));
    }
    mapNode->addAttribute("maxMapHeight", savedFloat(maxMapHeight));
    mapNode->addAttribute("mapFile", mapFile);
}

void Map::loadGame(const XmlNode *rootNode, const World *world) {
    const XmlNode *mapNode = rootNode->getChild("Map");
    const TechTree *techTree = world != nullptr ? world->getTechTree() : nullptr;
    // One pass over the children: the first node of each changed cell, as a
    // lookup by name would find it, and the batches in order.
    std::vector<const XmlNode *> changedCells(static_cast<size_t>(surfaceSize), nullptr);
    std::vector<const XmlNode *> batches;
    for (unsigned int c = 0; c < mapNode->getChildCount(); ++c) {
        const XmlNode *child = mapNode->getChildAt(c);
        if (child->getName() == batchNodeName) {
            batches.push_back(child);
            continue;
        }
        const int index = changedCellIndex(child->getName());
        if (index >= 0 && index < surfaceSize && changedCells[static_cast<size_t>(index)] == nullptr) {
            changedCells[static_cast<size_t>(index)] = child;
        }
    }
    for (int i = 0; i < surfaceSize; ++i) {
        if (const XmlNode *cellNode = changedCells[static_cast<size_t>(i)]) {
            surfaceCells[i].loadGame(cellNode, techTree);
        }
    }
    int cellIndex = 0;
    for (const XmlNode *batch : batches) {
        loadVisibilityBatch(batch, cellIndex);
    }
    computeNormals();
    computeInterpolatedHeights();
}

void Map::loadVisibilityBatch(const XmlNode *batchNode, int &cellIndex) {
    std::vector<std::string> explored;
    std::vector<std::string> visible;
    const std::string &exploredText = batchNode->getAttribute("exploredList")->getValue();
    const std::string &visibleText = batchNode->getAttribute("visibleList")->getValue();
    if (!exploredText.empty()) Shared::Util::tokenizeText(exploredText, explored, ",");
    if (!visibleText.empty()) Shared::Util::tokenizeText(visibleText, visible, ",");
    std::vector<std::string> flags;
    for (size_t n = 0; n < explored.size() || n < visible.size(); ++n, ++cellIndex) {
        // A saved game is outside input: it never reaches past the grid.
        if (cellIndex >= surfaceSize) {
            throw talvor_runtime_error("Saved map lists more surface cells than the map has: " +
                                       std::to_string(surfaceSize));
        }
        SurfaceCell &cell = surfaceCells[cellIndex];
        if (n < explored.size()) {
            flags.clear();
            Shared::Util::tokenizeText(explored[n], flags, "|");
            for (size_t k = 0; k < flags.size() && k < static_cast<size_t>(savedTeams); ++k) {
                cell.setExplored(static_cast<int>(k), Shared::Util::parseInt(flags[k]) != 0);
            }
        }
        if (n < visible.size()) {
            flags.clear();
            Shared::Util::tokenizeText(visible[n], flags, "|");
            for (size_t k = 0; k < flags.size() && k < static_cast<size_t>(savedTeams); ++k) {
                cell.setVisible(static_cast<int>(k), Shared::Util::parseInt(flags[k]) != 0);
            }
        }
    }
}

}}  // namespace Zorvan::Game
