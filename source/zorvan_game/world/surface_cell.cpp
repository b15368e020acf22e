/*
 * Handles a map cell's object, its resource and its part in saved games. The cell owns the object,
 * while objectSlot and the sight flags mirror it for quick lookup, so each replacement or removal
 * here is followed by objectChanged. Changes to the resource mark the cell as differing from the
 * loaded map, and saveGame writes only marked cells, which loadGame then applies on top of the
 * map's own state.
 */
#include "world/surface_cell.h"

#include <cstdio>

#include "type_instances/object.h"
#include "util/talvor_runtime_error.h"
#include "xml/xml_node.h"

using Shared::Xml::XmlNode;

namespace Zorvan { namespace Game {

SurfaceCell::SurfaceCell() : normal(0.0f, 1.0f, 0.0f) {
    for (bool &flag : ownSightFlags) {
        flag = false;
    }
}

SurfaceCell::~SurfaceCell() = default;

// Takes ownership and destroys the previous object. This does not mark the cell as changed, so on
// its own it does not get the cell saved.
void SurfaceCell::setObject(std::unique_ptr<Object> value) {
    object = std::move(value);
    objectChanged();
}

// Needs objectSlot and sightFlags to point at valid storage. A cell's flags lie sightStride
// elements apart, so with a stride of 1000, flag number 2 would be element 2000. An empty cell or
// a walkable object clears the solid flag.
void SurfaceCell::objectChanged() {
    *objectSlot = object.get();
    sightFlags[solidObjectFlag * sightStride] = object != nullptr && !object->getWalkable();
}

void SurfaceCell::throwInvalidTeam(int teamIndex) {
    const std::string text = "Invalid value for teamIndex [" + std::to_string(teamIndex) + "]";
    std::printf("%s\n", text.c_str());
    throw Shared::Platform::talvor_runtime_error(text);
}

namespace {

// The values follow each other without separators, as in "isVisibleList = truefalsefalse".
std::string flagListText(const char *label, bool (*flag)(const SurfaceCell &, int), const SurfaceCell &cell) {
    std::string text = label;
    for (int team = 0; team < SurfaceCell::teamCount; ++team) {
        text += flag(cell, team) ? "true" : "false";
    }
    return text;
}

}  // namespace

std::string SurfaceCell::getVisibleListText() const {
    return flagListText(
        "isVisibleList = ", [](const SurfaceCell &cell, int team) { return cell.isVisible(team); }, *this);
}

std::string SurfaceCell::getExploredListText() const {
    return flagListText(
        "isExploredList = ", [](const SurfaceCell &cell, int team) { return cell.isExplored(team); }, *this);
}

// Passes on the resource's own result and leaves the object in place; taking it off the map is a
// separate call to deleteResource.
bool SurfaceCell::decAmount(int amount) {
    cellChangedFromOriginalMapLoad = true;
    if (object == nullptr || object->getResource() == nullptr) {
        throw Shared::Platform::talvor_runtime_error("decAmount on a surface cell without a resource");
    }
    return object->getResource()->decAmount(amount);
}

void SurfaceCell::deleteResource() {
    cellChangedFromOriginalMapLoad = true;
    object.reset();
    objectChanged();
}

void SurfaceCell::saveGame(XmlNode *mapNode, int index) const {
    if (!cellChangedFromOriginalMapLoad) {
        return;
    }
    XmlNode *node = mapNode->addChild("SurfaceCell" + std::to_string(index));
    node->addAttribute("index", std::to_string(index));
    // Cell heights decide flattening and water for the simulation: a game
    // resumed from this node must see the very floats it was saved with.
    node->addAttribute("vertex", vertex.getExactString());
    if (object != nullptr) {
        object->saveGame(node);
    } else {
        // An explicit marker is needed because loading starts from the map's objects: without it a
        // removed object would reappear.
        node->addChild("Object")->addAttribute("isDeleted", "1");
    }
}

void SurfaceCell::loadGame(const XmlNode *cellNode, const TechTree *techTree) {
    if (cellNode->hasAttribute("vertex")) {
        vertex = Shared::Graphics::Vec3f::strToVec3(cellNode->getAttribute("vertex")->getValue());
    }
    const XmlNode *objectNode = cellNode->getChild("Object");
    // Only the attribute's presence counts; its value is not read.
    if (objectNode->hasAttribute("isDeleted")) {
        object.reset();
        objectChanged();
    } else if (object != nullptr) {
        object->loadGame(cellNode, techTree);
    }
    // Marks the cell again so that the next save includes it; otherwise the restored changes would
    // be lost on a second save and load.
    cellChangedFromOriginalMapLoad = true;
}

}}  // namespace Zorvan::Game
