// Reading a map file onto the grid: the header checks, the layers and the
// objects and resources standing on the surface cells.

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/particle_math.h"
#include "map/map_file_header.h"
#include "type_instances/object.h"
#include "types/resource_type.h"
#include "types/tech_tree.h"
#include "util/byte_order.h"
#include "util/formatted_text.h"
#include "util/system_flags.h"
#include "util/talvor_runtime_error.h"
#include "world/map.h"
#include "world/tileset.h"

using Shared::Graphics::truncateDecimal;
using Shared::Graphics::Vec3f;
using Shared::Map::MapFileHeader;
using Shared::Platform::talvor_runtime_error;
using Shared::Util::PlatformByteOrder;
using Shared::Util::SystemFlags;
using Shared::Util::formatText;

namespace Zorvan { namespace Game {

namespace {

const int minMapSide = Shared::Map::MAP_MIN_SIZE;
const int maxMapSide = Shared::Map::MAP_MAX_SIZE;
// Object bytes 1..10 are the tileset's kinds, bytes above them tech resources.
const int tilesetObjectBytes = Tileset::objCount;
// Cliff and camera values of a version 2 header outside 1..4999 mean none.
const int maxHeaderLevel = 4999;
// Far above any ground a map is made with, and low enough that the sums of
// the terrain's smoothing stay finite and every height the terrain derives
// keeps its six-decimal truncation inside a 64-bit integer.
const float maxCellHeight = 1000000.0f;

// The inner texts carry no trace of their own: the wrapping error has one.
[[noreturn]] void fail(const std::string &text) { throw talvor_runtime_error(text, true); }

// 1 passes; 0 and negative values do not.
bool isPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

// Everything the game asks of a header before it trusts its counts.
void checkHeader(const MapFileHeader &header, FILE *file) {
    if (!isPowerOfTwo(header.width)) fail("Map width is not a power of 2");
    if (!isPowerOfTwo(header.height)) fail("Map height is not a power of 2");
    if (header.width < minMapSide || header.height < minMapSide || header.width > maxMapSide ||
        header.height > maxMapSide) {
        fail(formatText("Map size %d x %d is outside %d-%d", header.width, header.height, minMapSide, maxMapSide));
    }
    if (header.maxFactions < 1 || header.maxFactions > Shared::Map::MAX_MAP_FACTIONCOUNT) {
        fail(formatText("Max Players must be in the range 1-%d, found: %d", Shared::Map::MAX_MAP_FACTIONCOUNT,
                        header.maxFactions));
    }
    // Heights and levels are divided by it.
    if (header.heightFactor <= 0) fail(formatText("Map height factor must be above 0, found: %d", header.heightFactor));
    const int64_t promised = Shared::Map::mapFileSizePromised(header);
    const int64_t actual = Shared::Map::mapFileSize(file);
    if (actual < promised) {
        fail(formatText("Map file is shorter than its header says: %lld bytes of %lld", static_cast<long long>(actual),
                        static_cast<long long>(promised)));
    }
}

// A height that is no number, infinite or huge turns the terrain's sums and
// comparisons into noise that differs from machine to machine.
void checkHeights(const std::vector<float> &heights, int width) {
    for (size_t i = 0; i < heights.size(); ++i) {
        const float height = heights[i];
        if (!(height >= -maxCellHeight && height <= maxCellHeight)) {
            fail(formatText("Height of surface cell %d,%d must be a number from %.0f to %.0f, found: %g",
                            static_cast<int>(i % static_cast<size_t>(width)),
                            static_cast<int>(i / static_cast<size_t>(width)), -maxCellHeight, maxCellHeight,
                            static_cast<double>(height)));
        }
    }
}

float headerLevel(int value, float heightFactor) {
    return truncateDecimal((static_cast<float>(value) - 0.01f) / heightFactor);
}

// What a map file holds, each count checked before it is trusted.
struct MapFileLayers {
    MapFileHeader header;
    std::vector<Vec2i> starts;
    std::vector<float> heights;
    std::vector<int8_t> surfaces;
    std::vector<int8_t> objectBytes;
};

MapFileLayers readLayers(const std::string &path) {
    Shared::Map::MapFileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file) fail("Can't open file");

    MapFileLayers layers;
    MapFileHeader &header = layers.header;
    if (std::fread(&header, sizeof(MapFileHeader), 1, file.get()) != 1) {
        fail("Invalid map header detected for file: " + path);
    }
    Shared::Map::fromEndianMapFileHeader(header);
    checkHeader(header, file.get());

    layers.starts.resize(static_cast<size_t>(header.maxFactions));
    int player = 0;
    for (Vec2i &start : layers.starts) {
        int32_t position[2];
        Shared::Map::readMapValues(file.get(), position, 2, __LINE__);
        Shared::Map::checkMapStartLocation(++player, position[0], position[1], header.width, header.height);
        start = Vec2i(2 * position[0], 2 * position[1]);
    }
    const size_t count = static_cast<size_t>(header.width) * static_cast<size_t>(header.height);
    layers.heights.resize(count);
    Shared::Map::readMapValues(file.get(), layers.heights.data(), count, __LINE__);
    checkHeights(layers.heights, header.width);
    layers.surfaces.resize(count);
    Shared::Map::readMapValues(file.get(), layers.surfaces.data(), count, __LINE__);
    layers.objectBytes.resize(count);
    Shared::Map::readMapValues(file.get(), layers.objectBytes.data(), count, __LINE__);
    return layers;
}

}  // namespace

void Map::checkReads(const std::string &path) { readLayers(path); }

Shared::Util::Checksum Map::load(const std::string &path, const TechTree *techTree, const Tileset *tileset) {
    try {
        const MapFileLayers layers = readLayers(path);
        if (techTree == nullptr || tileset == nullptr) fail("A map loads with a tech tree and a tileset");
        const MapFileHeader &header = layers.header;
        const std::vector<float> &heights = layers.heights;
        const std::vector<int8_t> &surfaces = layers.surfaces;
        const std::vector<int8_t> &objectBytes = layers.objectBytes;

        float factor = static_cast<float>(header.heightFactor);
        if (factor > 100.0f) factor = truncateDecimal(factor / 100.0f);
        int loadedCameraHeight = 0;
        float loadedCliffLevel = 0.0f;
        if (header.version == Shared::Map::mapver_2) {
            const int cliff = PlatformByteOrder::fromCommonEndian(header.version2.cliffLevel);
            const int camera = PlatformByteOrder::fromCommonEndian(header.version2.cameraHeight);
            if (cliff >= 1 && cliff <= maxHeaderLevel) loadedCliffLevel = headerLevel(cliff, factor);
            if (camera >= 1 && camera <= maxHeaderLevel) loadedCameraHeight = camera;
        }

        const int sw = header.width;
        const int sh = header.height;
        const size_t count = static_cast<size_t>(sw) * static_cast<size_t>(sh);

        // The tileset resources standing on each object kind, in tech tree
        // order (a later one replaces an earlier one on the object).
        std::vector<const ResourceType *> kindResources[tilesetObjectBytes + 1];
        for (int i = 0; i < techTree->getResourceTypeCount(); ++i) {
            const ResourceType *resourceType = techTree->getResourceType(i);
            const int kind = resourceType->getTilesetObject();
            if (resourceType->getClass() == rcTileset && kind >= 1 && kind <= tilesetObjectBytes) {
                kindResources[kind].push_back(resourceType);
            }
        }

        // Objects are made before the grid is replaced, so that a failing
        // resource lookup leaves the map as it was.
        std::vector<std::unique_ptr<Object>> objects(count);
        for (int sy = 0; sy < sh; ++sy) {
            for (int sx = 0; sx < sw; ++sx) {
                const size_t index = static_cast<size_t>(sy) * static_cast<size_t>(sw) + static_cast<size_t>(sx);
                const int value = objectBytes[index];
                if (value <= 0) continue;
                const Vec2i cellPos(sx * cellScale, sy * cellScale);
                const Vec3f worldPos(static_cast<float>(cellPos.x), heights[index] / factor,
                                     static_cast<float>(cellPos.y));
                if (value <= tilesetObjectBytes) {
                    objects[index].reset(new Object(tileset->getObjectType(value - 1), worldPos, cellPos));
                    for (const ResourceType *resourceType : kindResources[value]) {
                        objects[index]->setResource(resourceType, cellPos);
                    }
                } else {
                    objects[index].reset(new Object(nullptr, worldPos, cellPos));
                    objects[index]->setResource(techTree->getTechResourceType(value - tilesetObjectBytes), cellPos);
                }
            }
        }

        initGrid(sw, sh);
        for (int sy = 0; sy < sh; ++sy) {
            for (int sx = 0; sx < sw; ++sx) {
                const size_t index = static_cast<size_t>(sy) * static_cast<size_t>(sw) + static_cast<size_t>(sx);
                SurfaceCell &surfaceCell = surfaceCellAt(sx, sy);
                surfaceCell.setVertex(Vec3f(static_cast<float>(sx * cellScale), heights[index] / factor,
                                            static_cast<float>(sy * cellScale)));
                // Kept as the file says; users of the tileset's surface lists
                // check the range.
                surfaceCell.setSurfaceType(surfaces[index] - 1);
                surfaceCell.setObject(std::move(objects[index]));
            }
        }
        heightFactor = factor;
        waterLevel = headerLevel(header.waterLevel, factor);
        // The cells' heights come with the terrain's set-up; until then
        // they stand at 0, as initGrid made them.
        refreshUnderWaterCellsOfFreshGrid();
        title = Shared::Map::mapHeaderText(header.title, Shared::Map::MAP_TITLE_LENGTH);
        cliffLevel = loadedCliffLevel;
        cameraHeight = loadedCameraHeight;
        startLocations = layers.starts;
        maxMapHeight = 0.0f;
        mapFile = path;
        checksumValue.addFile(path);
        Shared::Util::Checksum checksum;
        checksum.addFile(path);
        return checksum;
    } catch (const std::exception &error) {
        if (SystemFlags::getFlagsForType(SystemFlags::debugError).enabled) {
            SystemFlags::handleDebug(SystemFlags::debugError, "In [%s::%s Line: %d] Error [%s]\n", __FILE__,
                                     "Zorvan::Game::Map::load", __LINE__, error.what());
        }
        throw talvor_runtime_error("Error loading map: " + path + "\n" + error.what());
    }
}

}}  // namespace Zorvan::Game
