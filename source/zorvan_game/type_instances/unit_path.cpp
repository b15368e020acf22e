/*
 * Keeps the cells a unit still has to walk in a vector, next cell at index 0, beside a count of
 * failed moves. Cells come in one by one through add or all together through loadGame, and both
 * pass them through checkOnMap, which needs setMap to have been called first to have any effect.
 * They leave from the front through pop, or all at once when the path is cleared or a move fails.
 */
#include "type_instances/unit_path.h"

#include "facilities/game_constants.h"
#include "platform/sdl/thread.h"
#include "util/conversion.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "xml/xml_attribute.h"
#include "xml/xml_node.h"

using Shared::Platform::talvor_runtime_error;

namespace Zorvan { namespace Game {

namespace {

const int unitUpdateFps = GameConstants::updateFps;

std::string threadText(const char *operation) {
    return std::string("Invalid access to UnitPathBasic ") + operation +
           " from outside main thread current id = " + std::to_string(Shared::Platform::currentThreadId()) +
           " main = " + std::to_string(Shared::Platform::getMainThreadId());
}

}  // namespace

// Integer division rounds down: a rate of 40 gives blocked from 20 and stuck from 40, a rate of 25
// gives 12 and 24.
const int UnitPathBasic::maxBlockCount = unitUpdateFps / 2;

UnitPathBasic::~UnitPathBasic() {
    blockCount = 0;
    pathQueue.clear();
    map = nullptr;
}

void UnitPathBasic::clear() {
    pathQueue.clear();
    blockCount = 0;
}

// A failed move drops the planned cells but keeps the count, so failures add up across new paths;
// add and pop leave the count alone, and clear, clearPath or clearBlockCount must reset it.
void UnitPathBasic::incBlockCount() {
    pathQueue.clear();
    ++blockCount;
}

void UnitPathBasic::clearPath() {
    blockCount = 0;
    pathQueue.clear();
}

void UnitPathBasic::checkOnMap(const Vec2i &pos) const {
    if (map == nullptr) {
        return;
    }
    if (!map->isInside(pos)) {
        throw talvor_runtime_error("Invalid map path position = " + cellPosText(pos) + " map w x h = " +
                                   std::to_string(map->getW()) + " " + std::to_string(map->getH()));
    }
    if (!map->isInsideSurface(Map::toSurfCoords(pos))) {
        throw talvor_runtime_error("Invalid map surface path position = " + cellPosText(pos) +
                                   " map surface w x h = " + std::to_string(map->getSurfaceW()) + " " +
                                   std::to_string(map->getSurfaceH()));
    }
}

// Both checks come before the queue is touched, so a throw leaves the path as it was.
void UnitPathBasic::add(const Vec2i &pos) {
    checkOnMap(pos);
    if (!Shared::Platform::isMainThread()) {
        throw talvor_runtime_error(threadText("add"));
    }
    // Clearing a vector keeps its capacity, so this mostly runs once per unit; it is no limit, as
    // a 41st cell is still appended.
    if (pathQueue.capacity() < maxKeptCells) {
        pathQueue.reserve(maxKeptCells);
    }
    pathQueue.push_back(pos);
}

// An empty path throws even when the caller only peeks, so test isEmpty first.
Vec2i UnitPathBasic::pop(bool removeFrontPos) {
    if (pathQueue.empty()) {
        throw talvor_runtime_error("pathQueue.size() = " + std::to_string(pathQueue.size()));
    }
    const Vec2i front = pathQueue.front();
    if (removeFrontPos) {
        if (!Shared::Platform::isMainThread()) {
            throw talvor_runtime_error(threadText("delete"));
        }
        pathQueue.erase(pathQueue.begin());
    }
    return front;
}

std::string UnitPathBasic::toString() const {
    std::string text = "unit path blockCount = " + std::to_string(blockCount) +
                       "\npathQueue size = " + std::to_string(pathQueue.size());
    for (std::size_t i = 0; i < pathQueue.size(); ++i) {
        text += " index = " + std::to_string(i) + " value = " + cellPosText(pathQueue[i]);
    }
    return text;
}

void UnitPathBasic::saveGame(Shared::Xml::XmlNode *unitNode) const {
    Shared::Xml::XmlNode *node = unitNode->addChild("UnitPathBasic");
    node->addAttribute("blockCount", Shared::Util::formatInt64(blockCount));
    for (const Vec2i &pos : pathQueue) {
        node->addChild("pathQueue")->addAttribute("vec", cellPosText(pos));
    }
}

// Replaces the path instead of extending it. Cells gather in a local vector and are swapped in
// last, so a bad cell throws with the old path and count intact.
void UnitPathBasic::loadGame(const Shared::Xml::XmlNode *unitNode) {
    const Shared::Xml::XmlNode *node = unitNode->getChild("UnitPathBasic");
    const int loadedBlockCount = node->getAttribute("blockCount")->getIntValue();
    std::vector<Vec2i> loaded;
    for (const Shared::Xml::XmlNode *posNode : node->getChildList("pathQueue")) {
        const Vec2i pos = cellPosFromText(posNode->getAttribute("vec")->getValue());
        // The checks of add: a saved path never walks off the map.
        checkOnMap(pos);
        loaded.push_back(pos);
    }
    blockCount = loadedBlockCount;
    pathQueue.swap(loaded);
}

// Covers the count and the path's length, not the cells themselves.
Shared::Util::Checksum UnitPathBasic::getCRC() const {
    Shared::Util::Checksum crc;
    crc.addInt(blockCount);
    crc.addInt(static_cast<int32_t>(pathQueue.size()));
    return crc;
}

}}  // namespace Zorvan::Game
