// The map's saved form: only what differs from the map file. Each team's
// visible and explored flags of every surface cell go in batches of list
// texts; the cells whose height or object changed get a node each.

#include <string>
#include <string_view>
#include <vector>

#include "global/config.h"
#include "platform/common/file_utils.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/world.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;
using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

namespace {

// The map's path relative to its content root ("maps/" and the path below
// the maps folder it was found in), as the content is found again on any
// machine: a save, a host's join save above all, never carries this
// machine's install folder. A map from no content folder keeps its name.
std::string savedMapFile(const std::string &path) {
    for (const std::string &folder : Config::getInstance().getPathListForType(ptMaps)) {
        const std::string root = Shared::PlatformCommon::withTrailingSlash(folder);
        if (!folder.empty() && path.compare(0, root.size(), root) == 0) {
            return "maps/" + path.substr(root.size());
        }
    }
    const size_t marker = path.rfind("maps/");
    if (marker != std::string::npos && (marker == 0 || path[marker - 1] == '/')) {
        return path.substr(marker);
    }
    return path.substr(path.rfind('/') + 1);
}


const char *const batchNodeName = "SurfaceCell";
const int cellsPerBatch = 100;
// The observer team (8) is set up by the world, never saved.
const int savedTeams = 8;

std::string savedFloat(float value) { return Shared::Util::formatFloat(value, 6); }

void appendFlags(std::string &list, const SurfaceCell &cell, bool (SurfaceCell::*flag)(int) const) {
    // A comma before every cell but the first, then "1|0|..." team by team:
    // made in place and appended at once, as a map has tens of thousands.
    char entry[2 * savedTeams];
    char *at = entry;
    if (!list.empty()) *at++ = ',';
    for (int team = 0; team < savedTeams; ++team) {
        if (team > 0) *at++ = '|';
        *at++ = (cell.*flag)(team) ? '1' : '0';
    }
    list.append(entry, static_cast<size_t>(at - entry));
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

// The entries of a list text between its commas, as the text's tokens: none
// for an empty text, an empty one after a last comma. Read in place, as a
// saved game holds thousands of them.
class SavedList {
public:
    explicit SavedList(std::string_view text) : rest(text), more(!text.empty()) {}

    bool hasMore() const { return more; }

    std::string_view next() {
        const size_t comma = rest.find(',');
        const std::string_view entry = rest.substr(0, comma);
        if (comma == std::string_view::npos) {
            more = false;
        } else {
            rest.remove_prefix(comma + 1);
        }
        return entry;
    }

private:
    std::string_view rest;
    bool more;
};

// A cell's flags of one list entry ("1|0|..."), team by team; pieces past the
// saved teams are not read. Each must be a whole number, non-zero for set.
template <typename SetFlag>
void forEachTeamFlag(std::string_view entry, SetFlag setFlag) {
    for (int team = 0; team < savedTeams; ++team) {
        const size_t bar = entry.find('|');
        const std::string_view piece = entry.substr(0, bar);
        const bool plain = piece.size() == 1 && (piece[0] == '0' || piece[0] == '1');
        setFlag(team, plain ? piece[0] == '1' : Shared::Util::parseInt(std::string(piece)) != 0);
        if (bar == std::string_view::npos) return;
        entry.remove_prefix(bar + 1);
    }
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
    mapNode->addAttribute("mapFile", savedMapFile(mapFile));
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
    const std::string &exploredText = batchNode->getAttribute("exploredList")->getValue();
    const std::string &visibleText = batchNode->getAttribute("visibleList")->getValue();
    SavedList explored(exploredText);
    SavedList visible(visibleText);
    while (explored.hasMore() || visible.hasMore()) {
        // A saved game is outside input: it never reaches past the grid.
        if (cellIndex >= surfaceSize) {
            throw talvor_runtime_error("Saved map lists more surface cells than the map has: " +
                                       std::to_string(surfaceSize));
        }
        SurfaceCell &cell = surfaceCells[cellIndex];
        if (explored.hasMore()) {
            forEachTeamFlag(explored.next(), [&cell](int team, bool value) { cell.setExplored(team, value); });
        }
        if (visible.hasMore()) {
            forEachTeamFlag(visible.next(), [&cell](int team, bool value) { cell.setVisible(team, value); });
        }
        ++cellIndex;
    }
}

}}  // namespace Zorvan::Game
